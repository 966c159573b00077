#pragma once

#include "sales/shell/KVFPRINC.h"

#include <QDialog>

#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TMappedComboBox;

// The password change, forced right after a login whose password breaks the rules or has expired, or
// chosen from the menu. One password serves the program and the user's database login.
class TfrmAlterarSenha : public QDialog, public TAlteracaoSenha {
public:
    explicit TfrmAlterarSenha(QWidget* pParent = nullptr);

    QGroupBox* gb_Korvel;
    TMappedComboBox* cb_Usuario;
    QLineEdit* ed_SenhaAntiga;
    QLineEdit* ed_SenhaNova;
    QLineEdit* ed_ConfirmaSenha;
    QWidget* pn_Botoes;
    QPushButton* bt_Ok;
    QPushButton* bt_Cancela;
    QGroupBox* gb_Motivo;
    QLabel* lb_Motivo;
    QLabel* pn_CapsLock;

    // Prepares the form for the logged-in user and answers whether it must be shown.
    bool AbreAlterarSenha(const std::string& pSenha) override;
    // The voluntary change from the menu: starts with the user list enabled for the owner.
    void PreparaVoluntaria();
    bool Forcada() const;

    void FormShow();
    void bt_OkClick();
    void bt_CancelaClick();
    void VerificaCapsLock();

    // The flag of the forced change, for the whole run.
    static bool& TrocaForcadaConcluida();

protected:
    void showEvent(QShowEvent* pEvento) override;
    void done(int pResultado) override;
    bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;

private:
    bool EhDono(const std::string& pApelido);
};

// The menu's "Alteração de Senha": creates, shows and frees the form.
void AbreAlteracaoSenhaVoluntaria();
