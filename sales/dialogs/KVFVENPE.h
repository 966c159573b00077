#pragma once

#include <QDialog>

#include <string>

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TComboDlg;
class TDbConnection;
class TDbEdit;
class TdmVendPerd;
class TMappedComboBox;

// "Vendas Não Efetivadas": one lost sale typed at the counter (a product or a complement, the customer, the
// reason, the quantity and the business unit), confirmed by a user's name and system password and written as
// one KV_VPE row.
class TfrmVendasPerdidas : public QDialog {
public:
    // The queries and the transaction on pConexao, or on the main window's DBGeral when null.
    explicit TfrmVendasPerdidas(TDbConnection* pConexao = nullptr, QWidget* pParent = nullptr);

    // Whether the last OK wrote the row.
    static bool VendaGravada;

    TComboDlg *RefPro, *CodigoCliente;
    QLineEdit *edComplemento, *edNome, *edSenha;
    TMappedComboBox *dbFilCli, *dbMotivo, *DBCODCTR;
    TDbEdit* edQTDPerd;
    QPlainTextEdit* dbObs;
    QGroupBox* GroupVendas;
    QPushButton *btDesfaz, *btOk;

    void FormShow();
    void FormClose();
    // True when the dialog may close.
    bool FormCloseQuery();
    void RefProExit();
    void RefProCustomDlg();
    void CodigoClienteExit();
    void CodigoClienteCustomDlg();
    void edComplementoExit();
    void edQTDPerdExit();
    void edNomeExit();
    void btOkClick();
    void btDesfazClick();

    void ConfirmaCliente();
    void ConfirmaProduto(const std::string& pReferencia);
    void HabilitaVenda(bool pHabilita);
    void CarregaClientePadrao();
    static std::string NormalizaUsuario(const std::string& pUsuario);
    // Closing by Esc or the window's button goes through FormCloseQuery.
    void reject() override;

protected:
    void showEvent(QShowEvent* pEvento) override;
    void keyPressEvent(QKeyEvent* pEvento) override;
    void closeEvent(QCloseEvent* pEvento) override;

private:
    TDbConnection& Conexao();
    bool LinhaAlterada();
    void NovaLinha();
    void LimpaCampos();

    TDbConnection* conexao_;
    TdmVendPerd& dm_;
};
