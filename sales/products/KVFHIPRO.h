#pragma once

#include "platform/rtl/TDateTime.h"
#include "sales/products/KVDHIPRO.h"

#include <QWidget>

#include <array>
#include <string>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QTextEdit;
class TChart;
class TComboDlg;
class TDbGrid;
class TMappedComboBox;
class TOptionalDateEdit;
class TfreOrigemReservas;
class TfreSaldoNatureza;

// "Histórico do Produto": charts of the movements, balance and turnover of a grade cell over a period, its sale prices
// and their log, the balance per branch, pending balances and reservations, the registration log, the last
// purchases, competitors' prices and the average-cost history; each page loaded when first shown after a search.
class TFrmhispro : public QWidget {
public:
    explicit TFrmhispro(QWidget* pParent = nullptr);
    ~TFrmhispro() override;

    void FormShow();
    void FormClose();
    void btPesquisarClick();
    void btDesfazClick();
    void btimprimeClick();
    void PageControl1Change();
    void ComboCodRefExit();
    void ComboCodRefCustomDlg();
    // false when the user may not see the product's data
    bool VerificaPermissao();
    void CarregaPagina(int pPagina);
    void AjustaSeries();
    bool Carregada(int pPagina) const { return carregadas_[static_cast<size_t>(pPagina - 1)]; }
    bool ModoResultado() const { return resultado_; }
    // The period's end: the final day plus 0.999999 day.
    TDateTime FimPeriodo() const;
    // The connection of the average-cost recalculation: the main window's, else the data module's.
    TDbConnection* ConexaoRecalculo = nullptr;
    QSize sizeHint() const override { return {557, 455}; }

    TDmhispro& dm;
    TComboDlg* ComboCodRef;
    TOptionalDateEdit *DtInicial, *DtFinal;
    QLabel *lbDesmat, *lbEspmat, *lbNomdiv, *lbItediv, *lbNomsub, *lbItesub, *lbProdutor, *lbMarca, *lbSaldosDia;
    QCheckBox *ckFilial, *ckEstoque, *ckConsolidado;
    TMappedComboBox *cbFilial, *cbEstoque, *cbFilialCusto;
    QRadioButton *rbBarras, *rbLinhas, *rbMensal, *rbSemanal, *rbDiario, *rbValores, *rbQuantidades, *rbGiros;
    QPushButton *btDesfaz, *btPesquisar, *btimprime;
    QTabWidget *PageControl1, *pcSaldo;
    QStackedWidget* pcGraficos;
    TChart *GraficoBarras, *GraficoLinhas, *GiroBar, *GiroLin;
    TDbGrid *gdVenda, *gdTLPre, *gdSaldo, *gdAlteracoes, *gdCompras, *gdConcor, *gdCusMed;
    QTextEdit* reMensagem;
    TfreSaldoNatureza* freSaldoNatureza;
    TfreOrigemReservas* freOrigemReservas;
    QWidget *gbEntradas, *tsGrafico, *tsPrecos, *tsSaldo, *tsAlteracoes, *tsCompras, *tsConcorrencia, *tsCustoMedio;
    QWidget *tsPorFilial, *tsPorNatureza, *tsOrigem;

protected:
    void showEvent(QShowEvent* pEvento) override;
    void closeEvent(QCloseEvent* pEvento) override;
    bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;

private:
    void CriaGraficos(QWidget* pPai);
    void CriaPaginas();
    bool SelecionaProdutoHistorico(const std::string& pReferencia);
    void MostraProduto();
    void LimpaProduto();
    void MarcaPaginasCarregadas(bool pValor);
    void HalilitaGrid(bool pLigado);
    void HabilitaPaginas(bool pLigado);
    void CarregaSaldoFilial();
    void SomaTotaisSaldo();
    void MontaGraficos();
    void RecalculaCustoMedio();
    void FechaConsultas();
    void LeLayoutHistorico();
    void GravaLayoutHistorico();
    void CarregaAtiva();
    bool TrataTecla(QWidget* pAlvo, int pTecla);

    std::array<bool, 9> carregadas_{};
    std::string filial_, permitida_;
    bool resultado_ = false, mostrado_ = false, abrindo_ = false;
};

void RegistraJanelaHisPro();
