#pragma once

#include "platform/data/TDbDataSet.h"
#include "sales/customers/ServicosParceiro.h"
#include "sales/shell/ServicosTelas.h"

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class TDbConnection;

// "Autorização": a user or a supervisor identifies himself by name (nickname or external code) and system
// password before an action that needs a permission the logged user may lack.
class TfrmAutoriza : public QDialog {
public:
    // The users are looked up on pConexao, or on the main window's DBGeral when null.
    explicit TfrmAutoriza(TDbConnection* pConexao = nullptr, QWidget* pParent = nullptr);

    QLabel* Label1;
    QLineEdit* edNome;
    QLineEdit* edSenha;
    // The optional salesman field; callers that want it show both and the prompt hides nothing itself.
    QLabel* lbVendedor;
    QLineEdit* edVendedor;
    QPushButton* btnOk;
    QPushButton* btnSai;

    // The salesman of the last leaving of edVendedor (FILUSU, CODUSU, PERMIS); stays open after the prompt.
    TDbDataSet qrDinVendedor;

    // 0 allowed, 1 refused (the prompt showed why), 2 cancelled. The outputs are set only after OK.
    int SolicitaAutorizacao(std::string& pFilial, std::string& pCodigo, std::string& pPermissoes, int pPermissao,
                            bool pSupervisor);
    int SolicitaAutorizacao(std::string& pFilial, std::string& pCodigo, int pPermissao, bool pSupervisor);

    // 0 identified (the user's branch, code and permission string filled), 2 cancelled.
    int IdentificaUsuario(std::string& pFilial, std::string& pCodigo, std::string& pPermissoes, bool pSupervisor);

    void FormShow();
    void edNomeExit();
    void edVendedorExit();
    void btnOKClick();
    void btnSaiClick();

    // The name and the salesman of the last accepted identification, proposed at the next showing; the
    // session keeps them and the shell clears both when the user is changed.
    static std::string& NomeLembrado();
    static std::string& VendedorLembrado();

protected:
    void showEvent(QShowEvent* pEvento) override;
    void keyPressEvent(QKeyEvent* pEvento) override;

private:
    TDbConnection& Conexao();

    TDbConnection* conexao_;
    std::string filial_, codigo_, permissoes_;
};

// The authorisation dialogs in the form registry.
void RegistraServicosDialogos();
// What the dialogs offer the shell and the customer screens, for the composition root.
IDialogosParceiro& DialogosParceiro();
IIdentificacaoUsuario& IdentificacaoUsuarioDialogos();
ISolicitacaoAutorizacao& SolicitacaoAutorizacaoDialogos();
IDataPromessa& DataPromessaDialogos();
