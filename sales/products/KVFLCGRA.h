#pragma once

#include "sales/products/KVDLCGRA.h"
#include "sales/ui/DialogoPesquisa.h"

#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TDbGrid;
class TMappedComboBox;
class TStringList;
class TfreLotes;
class TkvSplitter;

// The grade search ("Pesquisa grade"): finds grade cells by their reference or by criteria and hands the chosen
// ones to the caller, one reference in single choice or several with quantities in the DAV's multi-select.
class TfrmAchaGra : public TDialogoPesquisa {
public:
    explicit TfrmAchaGra(QWidget* pParent = nullptr);
    ~TfrmAchaGra() override;

    // Single choice. True when the reference was found or chosen: a typed grade reference (with try-all also a
    // basic reference or an EAN) is taken as typed without the dialog; otherwise the dialog's chosen REFPRO goes
    // into pReferencia. pTipo is empty, "E" or "B"; pBonus empty, "T" or "F".
    bool PesquisaGrade(std::string& pReferencia, const std::string& pTipo = "", bool pTentaTodos = false,
                       bool pProducaoPropria = false, bool pExcluiTipo1 = false, bool pSomenteTipo1 = false,
                       const std::string& pBonus = "");
    // True when the reference names a cell (the look-up stays open): by grade reference, with pTentaTodos also by
    // basic reference or EAN (compared with LIKE as typed).
    bool LocalizaReferencia(const std::string& pReferencia, const std::string& pTipo = "",
                            const std::string& pBonus = "", bool pTentaTodos = false);
    // True when the trimmed reference is a KV_GRA.REFPRO: the four keys then take the cell's values; otherwise
    // they are left as they are. Colour and size are the cell's texts ("01", "18L").
    static bool ObtemPKGrade(const std::string& pReferencia, std::string& FILMAT, std::string& CODMAT,
                             std::string& CODCOR, std::string& CODTAM);
    // Multi-select. True when the dialog closed with OK: pReferencias then holds the chosen REFPROs and, with
    // quantities, pQuantidades the quantity of each by index. Empty branches and plan keys and a negative pCodPre
    // keep the values of the previous call. pNumLot presets a batch: the search runs at once.
    bool SelecionaItensGrade(TStringList& pReferencias, TStringList& pQuantidades, const std::string& pQtdInicial,
                             bool pProducaoPropria, const std::string& pCodFil, const std::string& pFilPre, int pCodPre,
                             const std::string& pFilPgt, const std::string& pCodPgt, bool pSemQuantidades,
                             bool pExcluiTipo1, bool pSomenteTipo1, const std::string& pFilFor,
                             const std::string& pCodFor, const std::string& pNumLot);

    // The dialog's steps (the tests drive them headless).
    void FormShow();
    void FormClose();
    void btPesquisarClick();
    void btOKClick();
    void btCancelarClick();
    void btSimilarClick();
    void btPlanoClick();
    void bt_MostraSaldoClick();
    void bt_MostraLoteClick();
    void GridItensChanged();
    // Invert (0), mark all (1) or unmark all (2).
    void MarcaLinhas(int pComo);
    void AlternaMarca();
    // Double click and Enter on the grid: in the multi-select the row is marked, then the OK step runs.
    void GridItensDblClick();
    std::string CampoDaColuna(int pColuna) const;
    void LimpaFiltros(bool pCompleto);
    void CarregaIni(QWidget* pContainer);
    void SalvaIni(QWidget* pContainer);
    // The key table; true when the key was handled (and swallowed).
    bool TrataTecla(int pTecla, Qt::KeyboardModifiers pModificadores);
    int Modo() const { return modo_; }
    bool MultiSelecao() const { return multiSelecao_; }
    const std::string& ReferenciaEscolhida() const { return referencia_; }

    TdmAchaGra& dm;
    QTabWidget* Fichario;
    QWidget *pgGeral, *pgOutros, *pnCriterios, *pnDireita, *pn_Saldo;
    TkvSplitter* Splitter;
    QCheckBox *CheckBoxRef, *ckREFBAS, *ckREFEAN, *ckREFFOR, *ckAtivos, *ckGrafia, *CheckBoxProdutor, *CheckBoxDepto,
        *CheckBoxClasse1, *CheckBoxClasse2, *CheckBoxClasse3, *CheckBoxClasse4, *ck_cla, *ck_lpc, *ck_ProprioTerceiro,
        *ckFornecedor, *ckPrecoVenda;
    QLineEdit *edReferencia, *edREFBAS, *edREFEAN, *edREFFOR, *edGradeInicia, *edGradeCom, *edDivisao, *edSubdivisao,
        *edMarIni, *edMarCon, *edEspeIni, *edEspeCom, *edFonetica, *ComboDlgMarca, *DBNOMMAR, *cb_seqcla, *ed_descla,
        *edCodFor, *DBNOMCLI, *DBULTNOM, *edPrecoDe, *edPrecoAte;
    TMappedComboBox *edMarcaFil, *ComboDepto, *ComboClasse1, *ComboClasse2, *ComboClasse3, *ComboClasse4, *cb_filcla,
        *cb_lpc, *cb_ProprioTerceiro, *edFilFor;
    QGroupBox *gbNome, *gbEspecificacao, *gbMarca, *gbGrade, *gbOutros, *gbFornecedor, *gbPalavras, *gbValor;
    QComboBox* dbOrdenar;
    TDbGrid *GridItens, *gd_Saldo;
    TfreLotes* freLotes1;
    QWidget* tbGrid;
    QPushButton *btPesquisar, *btOk, *btOkDireita, *btCancelar, *btCancelarDireita, *btSimilar, *bt_InvSelecao,
        *bt_MarcaTodos, *bt_DesmarcaTodos, *bt_MostraSaldo, *bt_MostraLote, *btPlano;

protected:
    void showEvent(QShowEvent* pEvento) override;
    bool event(QEvent* pEvento) override;
    // Every way of closing the dialog ends here (OK, cancel, Esc, the window's button).
    void done(int pResultado) override;

private:
    void CriaCriterios();
    void CriaResultado();
    void LigaCaixaReferencia(QCheckBox* pCaixa, QLineEdit* pEdit);
    void AtualizaGruposReferencia();
    bool PreparaFiltros();
    bool ExibePesquisa();
    bool VerificaCriterios();
    TCriteriosGrade LeCriterios() const;
    bool OutroFiltro() const;
    void DefineColunas();
    void EscolheProdutor(const std::string& pFilial, const std::string& pCodigo);
    void EscolheFornecedor(const std::string& pFilial, const std::string& pCodigo);
    void EscolheClassificacao(const std::string& pFilial, const std::string& pSequencia);

    std::string referencia_, tipo_, numLot_, qtdInicial_ = "1";
    std::string CODFIL_, FILPRE_, FILPGT_, CODPGT_;
    int CODPRE_ = 0;
    int modo_ = 0;
    std::string marcaAoPressionar_ = "?"; // the mark of the row when a click in its cell began
    bool multiSelecao_ = false, producaoPropria_ = false, excluiTipo1_ = false, somenteTipo1_ = false, bonus_ = false;
    TStringList *referencias_ = nullptr, *quantidades_ = nullptr;
};

// The alias of the user whose grid layouts the logged-in user follows (KV_USU.FILINI, CODINI), read through
// pQuery; the user's own alias when there is none or the look-up fails.
std::string ObtemUsuarioLayout(TDbDataSet& pQuery);

// The multiple check of one marked row in hundredths: true when the quantity passes; otherwise the suggestion
// (the smallest multiple at or above the quantity) and, with pArredonda, the line for the error list.
struct TChecagemMultiplo {
    bool Passa = true;
    double Sugerida = 0;
    std::string Erro;
};
TChecagemMultiplo ChecaMultiplo(const std::string& DESMAT, double QTDITE, double QTDMUL, bool pArredonda);

// The application's instance, created on first use.
TfrmAchaGra& frmAchaGra();
void RegistraJanelaAchaGra();
