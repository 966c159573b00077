#pragma once

#include "sales/finance/KVDDebitos.h"

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class TComboDlg;
class TDbGrid;
class TMappedComboBox;
class TkvFiltroData;

// "Resumo de Débitos": the invoiced and not invoiced current-account debts, the cash sales, the pending cheques, the
// limits and the total debt of a customer and, unless told otherwise, of the other branches of its company. It
// only reads.
class TfrmDebitos : public QDialog {
public:
    explicit TfrmDebitos(QWidget* pParent = nullptr);

    std::vector<TDataSet*> DataSets() { return dm().DataSets(); }
    TdmDebitos& dm();
    void UsaConexao(TDbConnection* pConexao) { dm().UsaConexao(pConexao); }

    // The typed code of the branch of cbCliFil (ComboDlgCliExit), or the search with an empty key
    // (ComboDlgCliCustomDlg).
    void ComboDlgCliExit();
    void ComboDlgCliCustomDlg();
    void btPesquisarClick();
    void btDesfazClick();
    bool Travado() const { return travado_; }

    TMappedComboBox* cbCliFil;
    TComboDlg* ComboDlgCli;
    QLineEdit *DBNOMCLI, *DBULTNOM;
    QCheckBox* cb_IgnorarOutrasFiliais;
    TkvFiltroData *FiltroDataFat, *FiltroDataAVista;
    QComboBox* cbOrdem;
    QToolButton *btPesquisar, *btDesfaz;
    QTabWidget *pcDebitos, *pcAVista;
    TDbGrid *grdFatAberto, *grdDetFatAberto, *grdFatPago, *grdDetFatPago, *grdNaoFat, *grdAVista_A, *grdAVista_Q,
        *grdAVista_C, *grdCheques, *grdLimite;
    QLabel *lbPrxFat, *lbFatAbertos, *lbNaoFaturados, *lbChequesDevolvidos, *lbChequesPendentes, *lbVendasAbertas,
        *lbTotal;

protected:
    void showEvent(QShowEvent* pEvento) override;
    void keyPressEvent(QKeyEvent* pEvento) override;
    void closeEvent(QCloseEvent* pEvento) override;

private:
    void EscolheCliente(std::string pFilial, std::string pCodigo);
    void MostraCliente();
    void Rodapes();
    void MostraTotal();
    void Trava(bool pTravado);
    void MostraProximoFaturamento();
    bool travado_ = false;
    bool carregado_ = false;
    bool escolhendo_ = false;
};

TfrmDebitos& frmDebitos();
void RegistraJanelaDebitos();
