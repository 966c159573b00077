#pragma once

#include "sales/finance/KVDRenegocia.h"

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QTabWidget;
class QToolButton;
class TDbEdit;
class TDbGrid;
class TMappedComboBox;

// "Manutenção de Renegociação": a customer's open sales ticked for renegotiation, a plan and its conditions,
// and the new schedule.
class TfrmRenegocia : public QDialog {
public:
    explicit TfrmRenegocia(QWidget* pParent = nullptr);

    std::vector<TDataSet*> DataSets() { return dm().DataSets(); }
    TdmRenegocia& dm();
    void UsaConexao(TDbConnection* pConexao) { dm().UsaConexao(pConexao); }

    void SeriePadrao();
    void CarregaCliente(const std::string& pFilial, const std::string& pCodigo);
    // A tick of RENEG changed.
    void SelecaoAlterada();
    void cb_PlanoClick();
    void MontaSituacaoApos();
    void DBVLRDESExit();
    void dbVTAXDESExit();
    void DBVLRENTExit();
    void DBQTDPARExit();
    void DBVLRPARExit();
    void btDesfazClick();
    void LimpaTela();
    double TotalAtual() const { return totalAtual_; }

    // The renegotiated sale of the save; until then the new rows carry no sale.
    virtual void CriaVendaRenegociada() {}

    TMappedComboBox *edParFil, *cb_Codser, *cb_Codctr;
    QLineEdit *ComboDlgPar, *DBNOMPAR, *DBULTNOM, *edTotal;
    QToolButton *btImprimir, *btDesfaz, *btOk;
    QGroupBox* GroupBoxCondicao;
    QComboBox* cb_Plano;
    TDbEdit *DBVLRDES, *dbVTAXDES, *DBVLRENT, *DBQTDPAR, *DBVLRPAR, *ed_PriPar, *ed_SegPar;
    TDbGrid *grdVendas, *grdAposReneg, *grdRenegociacao, *grdParcelas, *grdItens;
    QTabWidget* pcDividas;

protected:
    void showEvent(QShowEvent* pEvento) override;
    void keyPressEvent(QKeyEvent* pEvento) override;
    void closeEvent(QCloseEvent* pEvento) override;

private:
    void Rodapes();
    void HabilitaSelecao(bool pLigado);
    void MostraTotal();
    // Writes the entry and instalment of an accepted change, with their OLD_ columns, and rebuilds.
    void GravaEntradaParcela(double pVlrEnt, double pVlrPar, int pQtdPar);
    // Puts the field back from its OLD_ column.
    void Restaura(const char* pCampo);
    std::unique_ptr<TdmRenegocia> dm_;
    TSomasRenegociacao somas_;
    std::string filPgt_, codPgt_;
    double totalAtual_ = 0;
    bool recalcula_ = true;
    bool carregando_ = false;
};

TfrmRenegocia& frmRenegocia();
void RegistraJanelaRenegocia();
