#pragma once

#include "sales/followup/KVDHIORC.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolBar;
class TDbGrid;
class TMappedComboBox;
class TOptionalDateEdit;
class TRBPopupMenu;

// The DAV movement screen: lists DAVs by customer, situation, seller, period, number, delivery list, separation,
// region and title, and shows the items, linked documents, delivery lists and separations of the current one.
// It only reads.
class TfrmHistoricoOrcamento : public QWidget {
public:
    explicit TfrmHistoricoOrcamento(QWidget* pParent = nullptr);
    ~TfrmHistoricoOrcamento() override;

    // The steps, callable without a user.
    // Showing: print menu, lists, the hidden bars, the handed-over DAV searched at once.
    void Prepara();
    TFiltrosMovimentacao Filtros() const;
    // "&Pesquisar" and F4: false when a check stopped it or no DAV was found.
    bool Pesquisa();
    // "&Cancelar": back to the filters.
    void Cancela();
    void cbNUMPEDExit();
    void BuscaDav();
    void cdclienteExit();
    void BuscaCliente();
    // The footer under VLRTOT: each DAV once.
    void AtualizaRodape();
    // The invoice-consult button of the hidden bar.
    void ConsultaNota();
    // The marking buttons of the hidden bar: 'T' all, 'F' all, or inverted.
    void MarcaItens(char pModo);
    // The graphic DAV of the current DAV restricted to the marked items; pModelo a template file or empty.
    void ImprimeDav(const std::string& pModelo = {});

    TdmHistoricoOrcamento& Dm() { return dm_; }
    std::vector<TDataSet*> DataSets() { return dm_.DataSets(); }

    QWidget* pnFiltros;
    QCheckBox *ckSituacaoOrc, *ckSituacaoRom, *ckSituacaoSep, *ckVendedor, *ckPeriodo, *ckOrcamento, *ckRegiao,
        *ckTitulo;
    TMappedComboBox *cbSituacaoOrc, *cbSituacaoRom, *cbSituacaoSep, *cbvendedor, *cbfilcli, *cbFILORC, *cbregiao,
        *cbTitulo, *cb_IvoFlgest;
    TOptionalDateEdit *dtde, *dtate;
    QLineEdit *cdcliente, *ednome, *edsobrenome, *cbNUMPED;
    QPushButton *btCliente, *btNUMPED, *btPesquisar, *btCancelar, *btImprime, *btConsultaNota;
    QToolBar *ToolBar2, *ToolBar3;
    QWidget* pnlImprime;
    TRBPopupMenu* PopupImprime;
    TDbGrid *gridOrcamento, *gridItensOrcamento, *gridNotas, *gridRomaneios, *gdItemRomaneio, *gd_Ivo;
    QTabWidget* PageControl1;

protected:
    void showEvent(QShowEvent* pEvento) override;
    void closeEvent(QCloseEvent* pEvento) override;
    void keyPressEvent(QKeyEvent* pEvento) override;

private:
    void Modo(bool pResultado);
    void Habilita(QCheckBox* pCaixa);
    void Colunas();
    void FocaControle(const std::string& pNome);
    void FiltraItensRomaneio();
    void AoRolar();

    TdmHistoricoOrcamento dm_;
    TDbDataSet qr_CFG; // RBPATH of the print templates
    bool rolagem_ = true;
};

void RegistraJanelaHistoricoOrcamento();
