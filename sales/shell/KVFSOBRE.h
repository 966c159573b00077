#pragma once

#include <QDialog>

#include <string>

class QLabel;

// The about box: the program's title, version and the maker's address over the program's picture.
class TfrmSobre : public QDialog {
public:
    explicit TfrmSobre(QWidget* pParent = nullptr);

    QLabel *Image1, *lbCredito, *Version, *lbSistema, *Comments, *Label1, *lb_Link, *Label2, *lb_Aqui;

    // The captions and the version line of the moment (run whenever the box is shown).
    void FormShow();
    // "Versão: " and the parts of the version: the major digit, the next (at most three) digits or "0", then the
    // release, build and database texts, each after a blank, and a trailing blank.
    static std::string TextoVersao(const std::string& pVersaoExecutavel, const std::string& pRelease,
                                   const std::string& pBuild, const std::string& pBase);
    // The maker's web address (a workstation setting).
    static std::string EnderecoFabricante();

protected:
    void showEvent(QShowEvent* pEvento) override;
    bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;
};
