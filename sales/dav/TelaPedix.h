#pragma once

#include "sales/foundation/KVUTipoMensagem.h"

#include <string>
#include <vector>

class TDataSet;
class TDbConnection;
class TDbDataSet;
class TStringList;

// The pages the DAV's rules bring forward: the main tabs, then the address tabs of the data page.
enum class TPaginaPedix { Itens, Dados, Parcelas, Outros, Destino, Veiculo };

// The fields the DAV's rules put the cursor in. The address and freight fields are reached through their pages:
// when they can be edited, the data page (and the address tab) come forward first.
enum class TCampoPedix {
    GradeItens,
    Cliente,
    CodigoCliente,
    Entrega,
    Plano,
    PrimeiraParcela,
    Frete,
    Adiantamento,
    Placas,
    QuantidadeTotal,
    Serie,
    FilialIndicador,
    CodigoIndicador,
    EnderecoDestino,
    EnderecoCobranca,
    EnderecoFatura,
    Veiculo,
};

// What the authorisation of a save is told of the DAV.
struct TPedidoAutorizacao {
    bool PodeGravar = false, NovoPedido = false;
    // The DAV holds tint items and whether they are already in the dispensing queue.
    bool ImprimeTinta = false, TintasNaFila = false;
};

// The answer: 1 save, 2 go back, 3 the customer gave up; with 1, the remote approval and the dispensing queue
// asked for, and for any answer whether the items are reserved.
struct TRespostaAutorizacao {
    int Resultado = 0;
    bool SolicitacaoRemota = false, EnviarTintasFila = false, ReservaSolicitada = false;
};

// The authorisation's cached rows of the DAV: its requests (KV_AUT) and its sellers (KV_VDD).
struct TLinhasAutorizacao {
    TDbDataSet& Solicitacoes;
    TDbDataSet& Vendedores;
};

// What the DAV's rules ask of the screen that shows them; a test or another program answers it in the window's
// place.
class TTelaPedix {
public:
    virtual ~TTelaPedix() = default;

    virtual void MostraPagina(TPaginaPedix pPagina) = 0;
    // A field that cannot take the cursor (disabled or hidden) is left alone; the items grid always takes it.
    virtual void Foca(TCampoPedix pCampo) = 0;
    // The button chosen (idYes, idNo…) for a question of kind pTipo.
    virtual int Pergunta(const std::string& pTexto, const std::string& pTitulo, TTipoMensagem pTipo) = 0;
    virtual void Informa(const std::string& pTexto, const std::string& pTitulo, TTipoMensagem pTipo) = 0;
    // The authorisation of a save; an error leaves the save, which undoes its marks.
    virtual TRespostaAutorizacao PedeAutorizacao(const TPedidoAutorizacao& pPedido) = 0;
    // A supervisor's password for permission pPermissao; true when granted.
    virtual bool AutorizaPermissao(int pPermissao) = 0;
    // The lost-sale dialog of the DAV; true when it was closed with OK.
    virtual bool MostraVendasPerdidas() = 0;
    // The authorisation's rows, and the connection the authorisation and the separation look-ups work on.
    virtual TLinhasAutorizacao LinhasAutorizacao() = 0;
    virtual TDbConnection& ConexaoAutorizacao() = 0;
    // The user the authorisation identified last; the pending requests are written as his.
    virtual void UltimoAutorizador(std::string& pFilial, std::string& pCodigo) = 0;
    // The authorisation's notice of the customer's restriction cleared.
    virtual void LimpaRestricaoAutorizacao() = 0;
    // The text the delivery-period box shows for a period code.
    virtual std::string DescricaoPeriodoEntrega(const std::string& pPeriodo) = 0;
    // The name the reserve-branch box shows for a branch code; the code when the box lacks it.
    virtual std::string NomeFilialReserva(const std::string& pFilRes) = 0;
    // The two observations within the configuration's limits, blank lines dropped; false once one was refused
    // (its notice told).
    virtual bool ConfereObservacoes() = 0;
    // The product suggestion dialog (pModo: an item's NUMITE, 0 every item, < 0 every item without the filter);
    // true when it was shown and closed with OK.
    virtual bool MostraSugestaoProdutos(int pModo) = 0;
    // The price table box shows the table of that description; none when no table has it.
    virtual void MostraTabelaPreco(const std::string& pDescricao) = 0;
    // The price table box lists the tables of the DAV's table list (qr_TabPre), in their order.
    virtual void ListaTabelasPreco() = 0;
    // The plan box shows the plan of that key (FILCODPLA).
    virtual void MostraPlano(const std::string& pPlano) = 0;
    // The services' total of the installments, shown with the services.
    virtual void MostraTotalServicos(double pTotal) = 0;
    // The customer's commercial agreement for an item, as the agreement search finds or chooses it: 1 with an
    // agreement, then its kind, value and plan.
    virtual int BuscaAcordoComercial(const std::string& FilCli, const std::string& CodCli, const std::string& RefPro,
                                     const std::string& DesMat, const std::string& EspMat, double VlrEnt,
                                     const std::string& FilMat, const std::string& CodMat, const std::string& CodCor,
                                     const std::string& CodTam, const std::string& Class1, const std::string& Class2,
                                     const std::string& Class3, const std::string& Class4, const std::string& CodFil,
                                     const std::string& FilPgt, const std::string& CodPgt, std::string& Tipo,
                                     double& Valor, std::string& FilPgtAcordo, std::string& CodPgtAcordo) = 0;
    // What the items' field rules ask: a preference of the main menu is ticked; the current item's lot chosen in the
    // lot search, from its lot field (pCampoLote) or from the items grid; the items grid's field event kept away
    // (false) and given back (true) while a rule writes its fields; the current item took its first quantity (the
    // grid takes new rows again); its row shown again; its observation editor opened.
    virtual bool MenuMarcado(const char* pNome) const = 0;
    virtual void EscolheLoteItem(bool pCampoLote) = 0;
    virtual void EventoItens(bool pLigado) = 0;
    virtual void ItemComQuantidade() = 0;
    virtual void MostraItem() = 0;
    virtual void AbreObservacaoItem() = 0;
    // The services dialog of a product and quantity: true when the product has linked services, pLista the ones
    // the seller chose (empty when none was confirmed).
    virtual bool SugestaoServicosAdicionais(const std::string& FILMAT, const std::string& CODMAT,
                                            const std::string& CODTAM, const std::string& CODCOR,
                                            const std::string& QTDITE, std::vector<std::string>& pLista) = 0;
    // The items grid's column of field pCampo becomes the current one.
    virtual void SelecionaColunaItens(const std::string& pCampo) = 0;
    // The cancel button of the additional services follows the current service (enabled on an active one); the
    // services' total in the grid's footer follows the header's.
    virtual void HabilitaCancelaServico(bool pHabilita) = 0;
    virtual void MostraRodapeServicos() = 0;
    // The screen's title, which the freight's question is asked under.
    virtual std::string Titulo() = 0;
    // The freight field follows the header's freight policy: read-only, with its explanation, while there is one.
    virtual void HabilitaEdicaoFrete() = 0;
    // The vehicle and freight policy boxes show none.
    virtual void LimpaVeiculo() = 0;
    // The plan's fields after a change of plan: the finance company unless the plan is the consumer sale's, the
    // payment fields unless the DAV is invoiced, the instalments and the installments grid only on a special plan.
    virtual void HabilitaCamposPlano(bool pPlanoConsumidor, bool pFaturado, bool pEspecial) = 0;
    // The second due date's field, enabled only while the DAV has installments.
    virtual void HabilitaSegundoVencimento(bool pHabilita) = 0;
    // A new DAV starts: the stored DAV's picture is forgotten, the save menu offers a new DAV's options and the NFP
    // document is sent; the pharmacy panel shown or hidden.
    virtual void MostraNovoPedido() = 0;
    virtual void MostraFarmacia(bool pVisivel) = 0;
    // A new DAV took its number (written in the header): the number field and the date of inclusion show it.
    virtual void MostraNumeroPedido(const std::string& pNumero) = 0;
    // The consumer-sale customer's typed name, phone and e-mail fields follow the DAV's customer.
    virtual void VerificaVendaConsumidor() = 0;
    // What the customer's change asks: whether the save button takes a DAV (a DAV is being typed); the customer
    // boxes show the customer; the price table box offers only these tables, none chosen; the plan box lists the
    // plan list again, none chosen; the referrer's name, and the referrer boxes its key; the debt label, or the
    // exempt-entity label in its place; the item's payment-kind box enabled.
    virtual bool GravacaoLiberada() = 0;
    virtual void MostraParceiro(const std::string& pFilCli, const std::string& pCodCli) = 0;
    virtual void MostraTabelasPreco(const std::vector<std::string>& pDescricoes) = 0;
    virtual void LimpaPlano() = 0;
    virtual void MostraNomeIndicador(const std::string& pNome) = 0;
    virtual void MostraIndicador(const std::string& pFilGui, const std::string& pCodGui) = 0;
    virtual void MostraDivida(bool pDevedor) = 0;
    virtual void MostraEntidadeIsenta(bool pIsenta) = 0;
    virtual void HabilitaTipoPagamento(bool pHabilita) = 0;
    // The address box of a kind (EnderecoDestino, EnderecoCobranca, EnderecoFatura) offers pLista (its rows read
    // again with pRecarrega) on row pIndice (none at -1); the three boxes enabled; the region captions shown.
    virtual void MostraEndereco(TCampoPedix pCampo, TDataSet* pLista, int pIndice, bool pRecarrega) = 0;
    virtual void HabilitaEnderecos(bool pHabilita) = 0;
    virtual void MostraRegioesEndereco(bool pMostra) = 0;
    // What the copy of a DAV asks: the current item's reference entered in the code field (true when its product
    // was placed on the row, which stays current); the header's customer confirmed in the customer field; the items
    // grid taking new rows.
    virtual bool EntraCodigoCopiado() = 0;
    virtual void ConfirmaClienteCopiado() = 0;
    virtual void PermiteNovosItens() = 0;
    // What the gift-list entry asks: the field holding the cursor lets it go (its exit runs); the gift-list search
    // (true when closed with OK, pLista then holding the chosen lines); a new item's lot chosen in the lot search as
    // the item holds it; the reference field emptied.
    virtual void LiberaFoco() = 0;
    virtual bool SelecionaItensListaPresente(TStringList& pLista) = 0;
    virtual void EscolheLoteNovoItem() = 0;
    virtual void LimpaReferencia() = 0;
};

// The items grid's field event kept away while a rule writes the fields it answers.
class TSemEventoItens {
public:
    explicit TSemEventoItens(TTelaPedix& pTela) : tela_(pTela) { tela_.EventoItens(false); }
    ~TSemEventoItens() { tela_.EventoItens(true); }
    TSemEventoItens(const TSemEventoItens&) = delete;
    TSemEventoItens& operator=(const TSemEventoItens&) = delete;

private:
    TTelaPedix& tela_;
};
