#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QPushButton;
class QWidget;

// "Sistema Tintométrico": what the salesperson sees while the DAV's tints go to the dispensing queue of the
// tint web application, the error of a failed sending with the choice to retry or give up, and a link that
// opens the web application.
class TfrmConsultaLojaneWeb : public QDialog {
public:
    // The modal result of "&Atualizar": try the sending again.
    static constexpr int mrRetry = 4;

    explicit TfrmConsultaLojaneWeb(QWidget* pParent = nullptr);

    // The address the link opens; the link shows only with an address.
    void DefineEndereco(const std::string& pEndereco);
    const std::string& Endereco() const { return endereco_; }

    void FormCreate();
    void FormShow();
    void lLinkLojaneWebClick();
    void lLinkLojaneWebMouseEnter();
    void lLinkLojaneWebMouseLeave();
    void btCancelarClick();
    void btAtualizarClick();

    QWidget *pnMensagemEnvio, *pnMensagemErro;
    QLabel *lbMensagemEnvio, *ImageErro, *lbMensagemErro, *lLinkLojaneWeb;
    QPushButton *btCancelar, *btAtualizar;

protected:
    void showEvent(QShowEvent* pEvento) override;
    bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;
    void keyPressEvent(QKeyEvent* pEvento) override;

private:
    std::string endereco_;
};
