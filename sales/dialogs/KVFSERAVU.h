#pragma once

#include <QWidget>

#include <string>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class TComboDlg;
class TDbConnection;
class TDbEdit;
class TDbMemo;
class TdmSERAVU;
class TMappedComboBox;

// "Venda de Serviços Adicionais Avulsos": sells an additional service to a registered customer without a DAV,
// as a KV_SAV row marked by its standalone code CODAVU; a screen of the main window's area.
class TfrmSERAVU : public QWidget {
public:
    // The queries and the transaction on pConexao, or on the main window's DBGeral when null.
    explicit TfrmSERAVU(TDbConnection* pConexao = nullptr, QWidget* pParent = nullptr);
    ~TfrmSERAVU() override;

    QLineEdit* ed_CodigoAvulso;
    QLabel* img_FLGEST;
    QToolButton *bt_Busca, *bt_Novo, *bt_Desfaz, *bt_OK;
    QMenu* pp_Imprimir;
    QAction *mi_Salva, *mi_SalvaImprime;
    QGroupBox *pn_Dados, *gb_Cliente;
    QComboBox* lb_CODSAD;
    TDbEdit *ed_VALSADORI, *ed_VALIDADE, *ed_VALSAD, *ed_NUMSER, *ed_DATINI, *ed_DATFIM, *ed_PERIOF, *ed_VLRIOF,
        *ed_NOMCLI, *ed_ULTNOM;
    TDbMemo* ed_OBSERV;
    TMappedComboBox* cb_FilCli;
    TComboDlg* cb_CodCli;

    void FormCreate();
    void HabilitaEdicaoCliente(bool pHabilita);
    void HabilitaEdicaoDados(bool pHabilita);
    void bt_NovoClick();
    void cb_CodCliExit();
    void cb_CodCliCustomDlg();
    // The customer of the branch and code, refused when not found or the consumer-sale customer.
    bool ConfirmaCliente(const std::string& pFilCli, const std::string& pCodCli);
    void lb_CODSADChange();
    void CalculaDataFim();
    void CalculaIOF();
    void ed_CodigoAvulsoExit();
    void bt_BuscaClick();
    // The messages of a sale that cannot be saved, each followed by a line break; empty when it can.
    std::string ValidaServicoAvulso();
    bool GravaServicoAvulso();
    void SalvaImprime();
    void bt_DesfazClick();
    // True when the screen may close (the question about unsaved changes answered).
    bool FormCloseQuery();

protected:
    void keyPressEvent(QKeyEvent* pEvento) override;
    void closeEvent(QCloseEvent* pEvento) override;
    bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;

private:
    TDbConnection& Conexao();
    void DefineFormatos();
    // Makes the service definition of the sale current in the look-up, without its change handler.
    void MostraDefinicao();
    void LimpaCliente();
    void FocaCodigo();

    TDbConnection* conexao_;
    TdmSERAVU& dm_;
    bool ignoraSaidaCodigo_ = false;
    bool ignoraServico_ = false;
};
