#pragma once

#include "sales/products/KVDETQPR.h"

#include <QWidget>

#include <functional>
#include <string>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class TComboDlg;
class TDbGrid;
class TMappedComboBox;
class TkvFiltroData;

// "Etiquetas de Produtos": gathers grade cells with a number of labels each, in one of seven selection modes, and
// prints them in a label format.
class TfrmEtiquetasProd : public QWidget {
public:
    explicit TfrmEtiquetasProd(QWidget* pParent = nullptr);
    ~TfrmEtiquetasProd() override;

    void FormCreate();
    void FormShow();
    void FormClose();
    void btPesquisaClick();
    void btCancelaClick();
    void DesativaPesquisa(bool Ativa);
    void ConfiguraSelecao(int Modo);
    int ModoSelecao() const;
    void SelecionaModo(int Modo);
    void rbSelecaoClick();

    void chkFilialClick();
    void ckFormatoClick();
    void CheckBoxMarcaClick();
    void CheckBoxClick(QCheckBox* pCaixa);
    void chkHorasClick();
    void ch_NaturezaClick();
    void ch_CodProClick();
    void ChkFilPromoClick();
    void ck_PromoSemFilialClick();
    void ckREFBASClick();
    void rbQTDinformadaClick();
    void rbQTDestoqueClick();
    void cb_OrdenaChange();

    void ComboDlgMarcaCustomDlg();
    void ComboDlgMarcaExit();
    void cd_CodProCustomDlg();
    void cd_CodProExit();
    void DB_com_codforCustomDlg();
    void DB_com_codforExit();
    void DBNUMORCCustomDlg();
    void DBNUMORCExit();
    void ed_NumNotExit();
    void ed_NumEcfExit();
    void ed_com_SubSerExit();
    void ed_com_NumNotExit();

    // Print: the print button previews, any other sender prints straight to the default queue.
    void btImprimeClick(QObject* pSender);
    // F4 while the search is done: the grade search of the current label row, the row completed at once.
    void F4Linha();
    // Leaving the reference of a label row being edited: the row completed from the typed reference.
    void DBREFPROExit();
    void PesquisaReferenciaGrade();
    void btnApagaRegistroClick();
    void btZoomClick();
    void AtualizaDetalhe();
    // Prints Quantidade labels of one reference in the format straight to the default queue, on this instance,
    // which stays hidden; the application's own label screen is left alone.
    void ImprimeEtiquetaReferencia(const std::string& Referencia, const std::string& Formato, int Quantidade);
    // The two price tables chosen (T1, T2).
    TFiltrosEtiquetas Tabelas() const;

    // The inputs of the next search as the search reads them (steps 2 to 4 applied).
    TFiltrosEtiquetas LeFiltros();

    QSize sizeHint() const override { return {1000, 640}; }

    TdmEtiquetasProd& dm;
    const TListasCaracterizacao& Caracterizacoes() const { return caracterizacoes_; }
    QWidget *pn_Esquerda, *pnlGrid;
    QTabWidget* nb_Filtros;
    QWidget *TabSheet0, *TabSheet1, *TabSheet2, *TabSheet3;
    QGroupBox *rbSelecao, *gbPeriodo, *gbQuantidade, *gbNFEmitida, *gbNFCompra, *gbDAV, *gbProduto, *gbProdutor,
        *gbReferencia, *gbNome, *gbEspecificacao, *gbMarca, *gbPromocao, *gbValidade, *rgDataEntre;
    QButtonGroup* grupoSelecao;
    QRadioButton *rbQTDcomprada, *rbQTDestoque, *rbQTDinformada, *rbQTDmenorvalor, *rbDentro, *rbFora;
    QDateEdit *DateDe, *DateAte;
    QCheckBox *chkHoras, *chkFilial, *ch_CodPro, *CheckBoxMarca, *CheckBoxDepto, *CheckBoxClasse[4], *ckREFBAS,
        *ChkFilPromo, *ck_PromoSemFilial, *ch_Natureza, *ckFormato;
    QLineEdit *HoraDe, *HoraAte, *edMarIni, *edMarCon, *edREFBAS, *edProdutoInicia, *edProdutoContem,
        *edEspecificacaoInicia, *edEspecificacaoContem, *ed_DesPro, *DBNOMMAR, *ed_CodSer, *ed_NumEcf, *ed_NumNot,
        *ed_com_CodSer, *ed_com_SubSer, *ed_com_NumNot;
    QSpinBox* QtdInformada;
    TMappedComboBox *edFilial, *cb_FilPro, *edMarcaFil, *ComboDepto, *ComboClasse[4], *DBFilialPromo, *cbFilOrc,
        *ed_CodFil, *ed_com_CodFil, *ed_com_filfor, *cb_Nature, *cbGridFormato, *cbFormato, *cb_Ordena;
    QComboBox *luTabelaPreco, *luTabelaSegundoPreco, *cbReferencia;
    QLabel* DBTextClass[4];
    TComboDlg *cd_CodPro, *ComboDlgMarca, *DB_com_codfor, *DBNUMORC;
    TkvFiltroData* FiltroData;
    TDbGrid* grdProduto;
    QPushButton *btPesquisa, *btCancela, *btImprime;
    QToolBar* ToolBar3;
    QToolButton *btZoom, *btnApagaRegistro;
    QWidget* pnlZoom;
    QTreeWidget* lvProduto;

protected:
    void showEvent(QShowEvent* pEvento) override;
    void closeEvent(QCloseEvent* pEvento) override;
    bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;

private:
    void CriaFiltros();
    void CriaProdutos();
    void CriaPromocao();
    void CriaOutros();
    void CriaGrade();
    void ConectaEventos();
    bool TrataTecla(QWidget* pAlvo, int pTecla);
    void PesquisaProdutor(const std::string& pFilial, const std::string& pCodigo);
    void PesquisaProdutoFiltro(const std::string& pFilial, const std::string& pCodigo);
    void PesquisaFornecedorCompra(const std::string& pFilial, const std::string& pCodigo);
    void AjustaOrdenacao(int Modo);
    void PreencheTabela(QComboBox* pLista, TDbDataSet& pTabelas);
    bool PeriodoValido(TDateTime& pInicio, TDateTime& pFim);
    void SemResultado(const TFiltrosEtiquetas& f);
    void Selecionado();

    bool mostrado_ = false, criado_ = false, completando_ = false;
    // this screen's characterisation lists, loaded when it is first shown and freed when it closes
    TListasCaracterizacao caracterizacoes_;
};

void RegistraJanelaEtiquetasProd();
