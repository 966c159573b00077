#pragma once

#include "sales/finance/KVDRenegocia.h"

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;
class QStandardItemModel;
class QGroupBox;
class QLineEdit;
class QTabWidget;
class QToolButton;
class TDbEdit;
class TDbGrid;
class TMappedComboBox;
class TRBPopupMenu;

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
    // The first due date typed: the second follows it. Left: checked against today and the plan's limits.
    void ed_PriParChange(const QString& pTexto);
    void ed_PriParExit();
    void ed_SegParExit();
    // VLRBASE of the instalments to renegotiate, shown for plans on the updated values.
    void MostraColunaBase(bool pMostra);
    bool ColunaBaseVisivel() const;
    void LimpaTela();
    double TotalAtual() const { return totalAtual_; }

    // The renegotiated sale the new schedule's rows belong to; an error is shown and the build goes on without it.
    void CriaVendaRenegociada();
    // ed_SegPar enabled only with instalments after the entry; while the plan row is edited DATSEG follows the
    // first date when it is empty or pForca.
    void AjustaSegundoVencimento(TDateTime pPrimeira, bool pForca);
    // The checks of the new schedule, then the save.
    void btOKClick();
    // "Salva e Imprime › Padrão": from now on every save also prints.
    void PadraoClick();
    // The print alone: nothing is written.
    void btImprimirClick();
    void GravaRenegociacao();
    static bool SalvaEImprime();
    // The save-and-print flag off again. The program never turns it off; a test program, whose cases share one
    // run, does before each case.
    static void EsqueceSalvaEImprime();

    TMappedComboBox *edParFil, *cb_Codser, *cb_Codctr;
    QLineEdit *ComboDlgPar, *DBNOMPAR, *DBULTNOM, *edTotal;
    QToolButton *btImprimir, *btDesfaz, *btOk;
    QGroupBox* GroupBoxCondicao;
    QComboBox* cb_Plano;
    TDbEdit *DBVLRDES, *dbVTAXDES, *DBVLRENT, *DBQTDPAR, *DBVLRPAR, *ed_PriPar, *ed_SegPar;
    TDbGrid *grdVendas, *grdAposReneg, *grdRenegociacao, *grdParcelas, *grdItens;
    QTabWidget* pcDividas;
    TRBPopupMenu* MenuSalva;
    TDbDataSet qr_CFG;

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
    TGravacaoRenegociacao Gravacao();
    // The plans with their conditions in the columns of the plan drop-down.
    void ListaPlanos();
    QStandardItemModel* modeloPlanos_;
    void ImprimeRenegociacao();
    std::unique_ptr<TdmRenegocia> dm_;
    TSomasRenegociacao somas_;
    std::string filPgt_, codPgt_;
    double totalAtual_ = 0;
    bool recalcula_ = true;
    bool carregando_ = false;
    bool somenteImprime_ = false;
};

TfrmRenegocia& frmRenegocia();
void RegistraJanelaRenegocia();
