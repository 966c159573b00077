#pragma once

#include <QWidget>

#include <string>

class QLabel;

// The waiting form shown while the program starts: logo, module name and version, no frame.
class TfrmEspera : public QWidget {
public:
    explicit TfrmEspera(QWidget* pParent = nullptr);

    QLabel* im_LogoKorvel;
    QLabel* lb_Titulo;
    QLabel* lb_Versao;

    // The version line: detail, " ", major, ".", minor (digits 2 to 4, "0" when none), the suffix of the
    // personalised version, " " and the release text.
    static std::string TextoVersao(const std::string& pVersaoExecutavel, const std::string& pDetalhe,
                                   const std::string& pPersonalizada, const std::string& pRelease);

private:
    void FormCreate();
};
