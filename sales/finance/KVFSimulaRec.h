/*
 * Declares the dialog that simulates paying instalments on another date, as a thin layer over its
 * data module, which is reached through dm(). The click and exit handlers are public, so they can
 * be called directly as well as through the signals. The private state methods decide which
 * controls are usable.
 */
#pragma once

#include "sales/finance/KVDSimulaRec.h"

#include <QDialog>

#include <string>
#include <vector>

class QDateEdit;
class QLineEdit;
class QToolButton;
class QPushButton;
class QTreeWidget;
class QWidget;
class TComboDlg;
class TDbGrid;
class TMappedComboBox;

// "Simulação de Recebimento em Datas Futuras": a customer's open instalments and what the ticked ones would cost if
// paid on a chosen date. Nothing is written.
class TFrmSimulaRec : public QDialog {
public:
    explicit TFrmSimulaRec(QWidget* pParent = nullptr);

    std::vector<TDataSet*> DataSets() { return dm().DataSets(); }
    TdmSimulaRec& dm();
    void UsaConexao(TDbConnection* pConexao) { dm().UsaConexao(pConexao); }

    void cb_ParceiroExit();
    void cb_ParceiroCustomDlg();
    void bt_PesquisarClick();
    void bt_CancelarClick();
    void bt_InvRecClick();
    void bt_MarcarTodosClick();
    void bt_DesmarcarTodosClick();
    void ed_DataChange();
    void btnFinanceiroClick();
    // Sums the ticked instalments into lv_Totais.
    void Totaliza();
    bool EmResultados() const { return resultados_; }
    TDateTime DataPretendida() const;

    TMappedComboBox* cb_Filial;
    TComboDlg* cb_Parceiro;
    // Name of the partner found; when empty, the search is refused.
    QLineEdit* ed_Parceiro;
    QToolButton *bt_Pesquisar, *bt_Cancelar;
    // Holds the grid and its buttons, so enabling or disabling it acts on them together.
    QWidget* pnGrade;
    TDbGrid* gd_Parcelas;
    QPushButton *bt_InvRec, *bt_MarcarTodos, *bt_DesmarcarTodos, *btnFinanceiro;
    QDateEdit* ed_Data;
    QTreeWidget* lv_Totais;

protected:
    void showEvent(QShowEvent* pEvento) override;
    void keyPressEvent(QKeyEvent* pEvento) override;
    void closeEvent(QCloseEvent* pEvento) override;

private:
    void EscolheParceiro(std::string pFilial, std::string pCodigo);
    void Marca(TdmSimulaRec::TMarcacao pMarcacao);
    void EstadoPesquisa();
    void EstadoResultados();
    void LimpaTotais();
    std::string Filial() const;
    // Key of the last partner accepted by the lookup, used for searching and totalling.
    std::string filCli_, codCli_;
    // True from a search that found instalments until EstadoPesquisa runs.
    bool resultados_ = false;
    bool carregado_ = false;
    // Up while the form itself changes or sums the ticks, to silence the grid's handler.
    bool totalizando_ = false;
};

TFrmSimulaRec& FrmSimulaRec();
void RegistraJanelaSimulaRec();
