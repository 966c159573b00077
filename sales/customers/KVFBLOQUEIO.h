#pragma once

#include "sales/shell/ServicosTelas.h"

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class TDbConnection;

// The lock of the program: "Impede acesso" asks who locks it, "Libera acesso" keeps it blocked until that
// user or a supervisor types a name and password the user register accepts.
class TfrmBloqueio : public QDialog {
public:
    // The users are looked up on pConexao, or on the main window's DBGeral when null.
    explicit TfrmBloqueio(TDbConnection* pConexao = nullptr, QWidget* pParent = nullptr);

    QLineEdit* edNome;
    QLineEdit* edSenha;
    QLabel* laLibera;
    QPushButton* btCancelar;
    QPushButton* btOk;

    // True when name and password were accepted: the name comes back trimmed and upper-cased, in place of the
    // password its digest (ResumoSenhaBloqueio of the trimmed password), so that no password leaves the dialog.
    bool ImpedeAcesso(std::string& pUsuario, std::string& pSenha);
    // Shown until released: by the locker pUsuario typing the password whose digest pResumo is (in any letter
    // case, without asking the register), or by a supervisor the register accepts.
    int LiberaAcesso(const std::string& pUsuario, const std::string& pResumo);

    void edNomeExit();
    void btOkClick();
    // Esc and Cancel: nothing while a release is pending.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* pEvento) override;

private:
    TDbConnection& Conexao();
    bool Preenchido();
    void ConfereBloqueio();
    void ConfereLiberacao();
    bool Supervisor(const std::string& pNome);

    TDbConnection* conexao_;
    bool liberando_ = false;
    std::string bloqueador_, resumo_;
};

bool ImpedeAcesso(std::string& pUsuario, std::string& pSenha);
int LiberaAcesso(const std::string& pUsuario, const std::string& pResumo);

// The SHA-256 digest, in hexadecimal, of the password upper-cased (its Windows-1252 bytes).
std::string ResumoSenhaBloqueio(const std::string& pSenha);

// The shell's lock services, for the composition root.
IBloqueioAcesso& BloqueioAcessoClientes();
