#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class TDbConnection;

// The direct connection of the newer data modules (dmGeral().Db) beside the main window's session
// (DBGeral): opened on the same database, proved to be the same through the access rows of both, and
// remembered in the branch row. The dialog asks for server and database only when no stored value works.
class TfrmConexaoSemBde : public QDialog {
public:
    explicit TfrmConexaoSemBde(QWidget* pParent = nullptr);

    QLabel* lbServidor;
    QLabel* lbDataBase;
    QLineEdit* edServidor;
    QLineEdit* edDataBase;
    QPushButton* btn_Ok;
    QPushButton* btn_Sair;

    // pServidor and pBanco come in with the session's values and go out with those that connected.
    // Kind 0 Oracle, 1 PostgreSQL. Raises EAbort when the dialog is left without OK.
    bool ValidaConexaoSemBDE(std::string& pServidor, std::string& pBanco, std::string pFilial,
                             const std::string& pSenha, const std::string& pUsuario, int pTipoBanco);
    // Connects dmGeral().Db and checks it reaches the session's database; empty pErro is success.
    void ConectaSemBDE(const std::string& pServidor, const std::string& pBanco, std::string& pErro, int pTipoBanco,
                       const std::string& pSenha, const std::string& pUsuario);

    void FormShow();
    void btn_OkClick();
    void btn_SairClick();

protected:
    void showEvent(QShowEvent* pEvento) override;
    void keyPressEvent(QKeyEvent* pEvento) override;

private:
    TDbConnection& SessaoBDE() const;

    bool verificaAcesso_ = true;
    int tipoBanco_ = 1;
    std::string usuario_, senha_;
};
