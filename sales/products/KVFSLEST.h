#pragma once

#include "sales/products/KVDSLEST.h"

#include <QWidget>

#include <string>
#include <vector>

class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class TComboDlg;
class TDbGrid;
class TMappedComboBox;
class TOptionalDateEdit;
class TfreSaldoNatureza;
class TDbConnection;

// "Saldo Estoque": the stock of one product in every active branch by stock type, today or at the end of a past
// day, with its detail, retail price, promotions, pending balances by nature and pending supplier deliveries.
class TfrmSalEst : public QWidget {
public:
    explicit TfrmSalEst(QWidget* pParent = nullptr);
    ~TfrmSalEst() override;

    void FormShow();
    void FormClose();
    void btPesquisarClick();
    void sbDesfazClick();
    void RecalculaSaldoClick();
    void PageControl1Change();
    void griditensRowChanged();
    void ComboDlgProdutoCustomDlg();
    void ComboDlgProdutoExit();
    void SelecionaProduto(const std::string& pTexto);
    void HabilitaPesquisa(bool pLigado);
    // Writing erases the section and writes "Filial"; reading returns it when the section exists.
    std::string LeGravaFilialIni(bool pGrava, const std::string& pValor);
    bool ModoResultado() const { return resultado_; }
    const std::string& FilialLembrada() const { return filial_; }
    QSize sizeHint() const override { return {980, 600}; }

    TdmSalEst& dm;
    // The connection the recalculation runs on: the main window's, else the data module's.
    TDbConnection* ConexaoRecalculo = nullptr;
    TComboDlg* ComboDlgProduto;
    TOptionalDateEdit* edFinal;
    QLabel *lbDesmat, *lbEspmat, *lbRefpro, *lbNomdiv, *lbItediv, *lbNomsub, *lbItesub, *lbDepart;
    QLabel *lbClasse[4], *lbValorClasse[4];
    QLabel *lbPreco, *lbValorPreco;
    QPushButton *sbDesfaz, *btPesquisar, *RecalculaSaldo;
    QTabWidget* PageControl1;
    TDbGrid *griditens, *gdEntregas, *gdPromocoes;
    TfreSaldoNatureza* freSaldoNatureza;
    QGroupBox* gbPromocoes;
    TMappedComboBox* cbFilialPromocao;

protected:
    void showEvent(QShowEvent* pEvento) override;
    void closeEvent(QCloseEvent* pEvento) override;
    void resizeEvent(QResizeEvent* pEvento) override;
    bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;

private:
    void DefineColunas();
    void FormataCampos();
    void CalculaTotais();
    void MostraDetalhe();
    void MostraPromocoes(bool pVisivel);
    bool TrataTecla(QWidget* pAlvo, int pTecla, Qt::KeyboardModifiers pModificadores);
    void FormResize();

    std::vector<TEstoqueAtivo> ativos_;
    std::string filial_;
    bool resultado_ = false, mostrado_ = false, ajustando_ = false;
};

void RegistraJanelaSalEst();
