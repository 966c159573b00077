#pragma once

#include <QDialog>

#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TComboDlg;
class TDataSet;
class TDbConnection;
class TDbDataSet;
class TDbEdit;
class TDbGrid;
class TdmConsultaServicosAdicionais;
class TMappedComboBox;
class TOptionalDateEdit;

// The criteria panel of the additional-services queries: each criterion switched on by its own check box, the
// checks of a search and the query they build. The standalone screen has fewer criteria and its own wordings.
class TConsultaServicosAdicionaisBase : public QDialog {
public:
    ~TConsultaServicosAdicionaisBase() override;

    QGroupBox* pn_Criterios;
    QCheckBox *ck_Parceiro, *ck_Venda, *ck_DAV, *ck_CodigoAvulso, *ck_DataInclusao, *ck_TipoServico, *ck_NumSer,
        *ck_NumSeq, *ck_Valor;
    TMappedComboBox *cb_FilPar, *cb_FilVen, *cb_FilDav, *cb_TipoServico;
    TComboDlg *ed_CodPar, *ed_NumDav;
    QLineEdit *ed_NomPar, *ed_CodSer, *ed_NumEcf, *ed_NumNot, *ed_CodigoAvulso, *ed_NumSer, *ed_NumSeq;
    TOptionalDateEdit *dt_De, *dt_Ate;
    TDbEdit *ed_ValorDe, *ed_ValorAte;
    QComboBox* rg_Ordenacao;
    QPushButton *bt_Pesquisar, *bt_Desfaz;
    TDbGrid* gd_Resultado;

    // On show: the lists filled, criteria mode, the value range at 0.
    void FormShow();
    // The search; false when a check stopped it or nothing was found.
    bool bt_PesquisarClick();
    void bt_DesfazClick();
    void ed_CodParExit();
    void ed_CodParCustomDlg();
    void ed_NumDavExit();
    void ed_NumDavCustomDlg();
    void ed_NumNotExit();
    // Enables and colours the fields of every criterion by its check box.
    void AtualizaCriterios();

protected:
    TConsultaServicosAdicionaisBase(bool pAvulsos, TDbConnection* pConexao, QWidget* pParent);
    TDbConnection& Conexao();
    // The result query the search rebuilds.
    virtual TDbDataSet& Resultado() = 0;
    // After a search that found rows, and after undo.
    virtual void ModoResultado(bool pResultado);
    void keyPressEvent(QKeyEvent* pEvento) override;
    void closeEvent(QCloseEvent* pEvento) override;
    void showEvent(QShowEvent* pEvento) override;

private:
    // The first failed check's message, with the focus on its field; empty when the search may run.
    bool Verifica();
    void MontaConsulta(TDbDataSet& pConsulta);

    bool avulsos_;
    TDbConnection* conexao_;
    TdmConsultaServicosAdicionais& dmValores_;
};

// "Consulta de Serviços Adicionais": the services sold in DAVs, sales and receipts of third parties with the
// change log of the selected one; a screen of the main window's area.
class TfrmConsultaServicosAdicionais final : public TConsultaServicosAdicionaisBase {
public:
    explicit TfrmConsultaServicosAdicionais(TDbConnection* pConexao = nullptr, QWidget* pParent = nullptr);
    ~TfrmConsultaServicosAdicionais() override;

    TDbGrid* gd_LogSAV;
    // The log of the selected service only.
    void FiltraLog();

protected:
    TDbDataSet& Resultado() override;
    void ModoResultado(bool pResultado) override;

private:
    TdmConsultaServicosAdicionais& dm_;
    int observador_ = -1;
};
