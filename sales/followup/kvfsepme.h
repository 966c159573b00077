#pragma once

#include "platform/ui/GridCell.h"
#include "sales/followup/kvdsepme.h"
#include "sales/shell/TelaSeparacao.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class QToolBar;
class QToolButton;
class QTreeWidget;
class TDbGrid;
class TField;
class TfrmCfgSeparacaoMer;
class TMaskEdit;
class TRBPopupMenu;

// What a separation row's colours depend on; an empty count is NULL.
struct TCorLinhaSeparacao {
    bool Conferencia = false;
    int Estado = 0;
    std::optional<double> Contem;
    double QtdFal = 0;
    double QtdIte = 0;
    std::optional<double> Conferido;
    bool ConferenciaSalva = false;
};
struct TCoresSeparacao {
    bool Padrao = false; // painted as the grid paints it
    QColor Texto, Fundo;
};
// The row colours of the separation grids (quantities compared rounded to 4 decimals).
TCoresSeparacao CoresSeparacao(const TCorLinhaSeparacao& pLinha);

// One separation row of a reference as a count sees it.
struct TLinhaContagem {
    double QtdIte = 0;
    std::optional<double> Contagem; // the count column of the mode
    double QtdFal = 0;
};
// Spreads a count (pQuantidade > 0), a missing quantity (pFalta, pQuantidade > 0) or a count taken back
// (pQuantidade < 0) over the rows in their order, every comparison rounded to 4 decimals; what does not fit is
// dropped. Returns the positions of the rows it changed.
std::vector<size_t> RegistraContagem(std::vector<TLinhaContagem>& pLinhas, double pQuantidade, bool pFalta);
// The quantity and code of a product entry: "[quantity X] code", "x" and "*" also separating; in partial
// separation mode "F quantity X code" is a missing quantity (negative here). A quantity that is not an integer is 0.
struct TEntradaProduto {
    double Quantidade = 1;
    bool Falta = false;
    std::string Codigo;
};
TEntradaProduto InterpretaEntrada(const std::string& pValor, bool pParcial);

// The goods separation ("Separação de Mercadorias") and checking ("Conferência de Mercadorias") of one invoice,
// DAV or replenishment order at a time.
class TfrmSeparacaoMer : public QWidget, public TTelaSeparacao {
public:
    enum class TTipoDocumento { Nenhum, Nota, Pedido, Reposicao };
    enum class TAguardando { Nada, Nota, Pedido, Reposicao, Senha };

    explicit TfrmSeparacaoMer(QWidget* pParent = nullptr);
    ~TfrmSeparacaoMer() override;

    void DefineModoConferencia(int pModo) override;
    bool ModoConferencia() const { return conferencia_; }

    // Loads from the entry's value (mask literals removed).
    void AbreNota();
    void AbrePedido();
    void AbreReposicao();
    bool DocumentoAberto();
    std::string SituacaoDocumento();
    void GeraSeparacaoPedido(const std::string& pFilial, const std::string& pTipo, const std::string& pNumero);
    void GeraSeparacaoNota(const std::string& pFilial, const std::string& pSequencia);
    void GeraSeparacaoReposicao(const std::string& pFilial, const std::string& pNumero);
    void CancelaSeparacaoPedido(const std::string& pFilial, const std::string& pTipo, const std::string& pNumero);
    void CancelaSeparacaoNota(const std::string& pFilial, const std::string& pSequencia);
    void CancelaSeparacaoReposicao(const std::string& pFilial, const std::string& pNumero);
    void AtualizaTela();
    void ExibeMensagemPainel(const std::string& pLinha1, const std::string& pLinha2, bool pAlerta);

    // Queues the write of a row's count on the event loop, in the order the counts were made.
    void GravaItem(const std::string& pFilial, const std::string& pSequencia, double pContagem);
    void CommitItem(const std::string& pFilial, const std::string& pSequencia, double pContagem, bool pConferencia);

    void FormataCampos();
    void DefineColunas();
    void MostraColuna(const std::string& pCampo, const std::string& pTitulo);
    void OcultaColuna(const std::string& pCampo);
    // The product panel for the current row; pGrade null after a count.
    void gd_ItemVolumeRowChanged(TDbGrid* pGrade);
    void AtualizaRodape();
    void MostraLegenda();
    // The open-only filter of the separation mode.
    void AplicaFiltro();
    void LeFiltro();
    void GravaFiltro();
    void AbreAjuda();
    // The document buttons: the awaiting-number mode of the entry.
    void Aguarda(TAguardando pModo);
    // Enter in the entry.
    void EntradaConfirmada();
    // The operator's badge and password checked against KV_USU; false with the alert shown.
    bool IdentificaUsuario();
    // Positions the rows on the code's row; the reference worked with from then on.
    bool LocalizaProduto(const std::string& pCodigo);
    std::string ObtemReferencia(const std::string& pCodigo);
    double QuantidadeRestante(const std::string& pReferencia);
    // Spreads the count over the reference's rows, posts and writes the changed ones.
    void RegistraContagemLinhas(const std::string& pReferencia, double pQuantidade, bool pFalta);
    void ZeraContagem(const std::string& pReferencia);
    // OK: a pending rebuild or cancellation, or the close of the separation or checking.
    void bt_SalvaClick();
    // "Atualizar" of the checking.
    void tbConferirClick();
    // The partial close: the items of the rows split into counted, remaining and missing quantities.
    void CriaSeparacoes();
    void DuplicaLinha();
    int DuplicaItemPedido(double pQuantidade);
    int DuplicaItemReposicao(double pQuantidade);
    // The DAV's hand-over file of the checkout; empty when none. Deleted only after the commit.
    std::string ArquivoCheckout();
    // The separation print of the rows as stored ("Salva e Imprime").
    void ImprimeSeparacao();
    bool SalvaImprime() const { return salvaImprime_; }
    void DefineSalvaImprime(bool v) { salvaImprime_ = v; }
    void bt_CancelaClick();
    void ModoSenha();
    const std::string& OperadorFilial() const { return operadorFilial_; }
    const std::string& OperadorCodigoUsuario() const { return operadorCodigoUsu_; }
    const std::string& OperadorPermissoes() const { return operadorPermissoes_; }
    // The label options of the workstation; pDialogo filled from them when given.
    void LeConfiguracaoEtiqueta(TfrmCfgSeparacaoMer* pDialogo);
    // The labels of a count, straight to the printer (after the printer choice when it is armed).
    void ImprimeEtiquetasContagem(const std::string& pReferencia, double pQuantidade);
    // Stores the dialog's options (false and no format without one) and takes them over.
    void GravaConfiguracaoEtiqueta(TfrmCfgSeparacaoMer* pDialogo);
    void bt_configuraClick();
    bool EtiquetasLigadas() const { return etiquetas_; }
    const std::string& FormatoEtiqueta() const { return formatoEtiqueta_; }
    bool EscolheImpressora() const { return escolheImpressora_; }

    TdmSeparacaoMer& Dm() { return dm_; }
    TDbDataSet& Linhas();
    TDbGrid* GradeAtual() const;
    TTipoDocumento Documento() const { return documento_; }
    bool Carregado() const { return carregado_; }
    int EstadoSeparacao() const { return estado_; }
    bool SeparacaoParcial() const { return parcial_; }
    bool LinhasCriadas() const { return linhasCriadas_; }
    std::string ValorEntrada() const;

    QToolButton *bt_Pedido, *bt_Reposicao, *bt_NF, *bt_configura, *bt_imprime, *bt_Recontagem, *bt_Cancela, *tbConferir,
        *bt_Salva, *bt_sepleg, *btFiltrar;
    QToolBar *tbFiltro, *nv_Navegador;
    QLabel *lb_LabelCabecalho, *lb_DataCabecalho, *lb_NomeCliente, *lb_DesProduto, *lb_Especificacao, *lb_Divisao,
        *lb_SubDivisao, *lbLocalizacao, *lbSaldo, *IMGPRO, *lbAjuda;
    QWidget *pnMensagem, *pnDivisaoSubDivisao, *pnLocalizacaoSaldo;
    QGroupBox *gb_Mensagem, *grbProduto;
    QTreeWidget* lvProduto;
    TMaskEdit* ed_EntradaDado;
    TDbGrid *gd_ItemVolumePed, *gd_ItemVolumeNota, *gd_ItemVolumeRep;
    TRBPopupMenu* PopupMenuPrincipal;

protected:
    void showEvent(QShowEvent* pEvento) override;
    void closeEvent(QCloseEvent* pEvento) override;
    bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;

private:
    void MostraGrade(TTipoDocumento pTipo);
    void AbreLinhas(TDbDataSet& pLinhas, const std::vector<std::pair<std::string, std::string>>& pParametros);
    // Runs pPassos in a transaction on the shared connection; false (and the message) on failure.
    bool Transacao(const std::function<void(TDbConnection&)>& pPassos);
    void Reabre();
    void Recusa(const std::string& pLinha1, const std::string& pLinha2 = {});
    void CalculaCores(TDbGrid& pGrade, TField& pCampo, TCellStyle& pEstilo);
    std::string SecaoFiltro() const;
    bool Permissao176() const;

    TdmSeparacaoMer& dm_;
    TDbDataSet qr_CFG;            // RBPATH of the print templates
    std::string modeloImpressao_; // the template chosen in the menu; empty: the built-in one
    QAction* acConferir_ = nullptr;
    TTipoDocumento documento_ = TTipoDocumento::Nenhum;
    TAguardando aguardando_ = TAguardando::Nada;
    bool carregado_ = false;
    int estado_ = 0;
    bool conferencia_ = false;
    bool parcial_ = false;
    bool linhasCriadas_ = false;
    bool conferenciaSalva_ = false;
    bool salvaImprime_ = false;
    bool rodapeLigado_ = true;
    std::string mascaraLocal_;
    std::string operadorCodigo_, operadorSenha_;
    std::string operadorFilial_, operadorCodigoUsu_, operadorPermissoes_;
    bool modoSenha_ = false;
    bool etiquetas_ = false;
    bool escolheImpressora_ = false;
    std::string formatoEtiqueta_;
    std::string referencia_;
    std::string pendenteValor_;
    TAguardando pendenteModo_ = TAguardando::Nada;
    void EntradaProduto(const std::string& pValor);
    bool TeclaTratada(QObject* pObjeto, QKeyEvent* pTecla);
    void Comando(const std::string& pValor, bool& pTratado);
    void CarregaAguardado();
    void LimpaEntrada();
    std::string CampoContagem() const { return conferencia_ ? "CONFERIDO" : "CONTEM"; }
    std::string CampoBusca() const { return conferencia_ ? "BUSCAR_CNF" : "BUSCAR"; }
    // Key of the loaded document: DAV branch, kind, number; invoice branch, sequence; order branch, number.
    std::string chave1_, chave2_, chave3_;
};

void RegistraJanelaSeparacaoMer();
