#pragma once

#include "sales/products/KVDLCPRO.h"
#include "sales/ui/DialogoPesquisa.h"

#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;
class TDbGrid;
class TMappedComboBox;
class TkvSplitter;

// The product search ("Pesquisa produtos"): finds products of KV_PRO by their own columns and by properties of
// their grade cells and hands the chosen product's key to the caller. One instance for the application: the
// criteria stay between calls.
class TfrmAchaPro : public TDialogoPesquisa {
public:
    explicit TfrmAchaPro(QWidget* pParent = nullptr);
    ~TfrmAchaPro() override;

    // True when the typed key names a product (the dialog is not shown) or a product was chosen: the arguments
    // then hold its key (untouched otherwise).
    bool PesquisaProduto(std::string& FILMAT, std::string& CODMAT, bool excluiTipo1 = false, bool somenteTipo1 = false);
    // True when both trimmed texts are not empty and name a product other than the configured auxiliary one.
    bool LocalizaCodigo(const std::string& FILMAT, const std::string& CODMAT);

    // The dialog's steps (the tests drive them headless).
    void FormShow();
    void FormClose();
    void btPesquisarClick();
    void btOKClick();
    void bt_MostraSaldoClick();
    void GridProdutosChanged();
    void AtualizaSaldo();
    const std::string& FilMatEscolhido() const { return FILMAT_; }
    const std::string& CodMatEscolhido() const { return CODMAT_; }

    TdmAchaPro& dm;
    QTabWidget* Fichario;
    QWidget *pgGeral, *pgOutros, *pgGrade, *pnCriterios, *pn_Saldo;
    TkvSplitter* Splitter;
    QGroupBox *gbNome, *gbREFBAS, *gbMarca, *gbSituacao, *gbEspecificacao, *gbOutros, *gbReferencias, *gbPalavras,
        *gbGrade, *gbFornecedor;
    QLineEdit *edProdutoInicia, *edProdutoCom, *edREFBAS, *edMarIni, *edMarCon, *ed_EspIni, *ed_EspCon, *ComboDlgMarca,
        *DBNOMMAR, *cb_seqcla, *ed_descla, *edReferencia, *edREFEAN, *edFonetica, *edDivisao, *edSubdivisao, *edCodFor,
        *DBNOMCLI, *DBULTNOM;
    QCheckBox *ckREFBAS, *CheckBoxDepto, *CheckBoxClasse1, *CheckBoxClasse2, *CheckBoxClasse3, *CheckBoxClasse4,
        *CheckBoxMarca, *ck_cla, *ck_lpc, *Ck_estPos, *CheckBoxRef, *ckREFEAN, *ckGrafia, *ckFornecedor;
    QRadioButton *rbTodos, *rbAtivos, *rbDesativados;
    TMappedComboBox *ComboDepto, *ComboClasse1, *ComboClasse2, *ComboClasse3, *ComboClasse4, *edMarcaFil, *cb_filcla,
        *cb_lpc, *edFilFor;
    QLabel *DBTextClass1, *DBTextClass2, *DBTextClass3, *DBTextClass4;
    TDbGrid *GridProdutos, *gd_Saldo;
    QPushButton *btPesquisar, *btOK, *bt_MostraSaldo;

protected:
    void showEvent(QShowEvent* pEvento) override;
    // Every way of closing the dialog ends here (OK, Esc, the window's button).
    void done(int pResultado) override;

private:
    void CriaGeral();
    void CriaOutros();
    void CriaGrade();
    void CriaResultado();
    void LigaCaixaReferencia(QCheckBox* pCaixa, QLineEdit* pEdit, QCheckBox* pOutra, QLineEdit* pOutroEdit);
    void AtualizaGruposReferencia();
    bool ExibePesquisa();
    bool VerificaCriterios(bool pReferencia);
    TCriteriosProduto LeCriterios(bool pReferencia) const;
    void EscolheProdutor(const std::string& pFilial, const std::string& pCodigo);
    void EscolheFornecedor(const std::string& pFilial, const std::string& pCodigo);
    void EscolheClassificacao(const std::string& pFilial, const std::string& pSequencia);
    std::string NomeClasse(int pIndice) const;

    std::string FILMAT_, CODMAT_;
    bool excluiTipo1_ = false, somenteTipo1_ = false;
};

// The application's instance, created on first use.
TfrmAchaPro& frmAchaPro();
void RegistraJanelaAchaPro();
