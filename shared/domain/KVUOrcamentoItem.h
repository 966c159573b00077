#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/domain/KVUAmbiente.h"
#include "shared/domain/KVUECF.h"
#include "shared/domain/KVUEndereco.h"
#include "shared/domain/KVUEquipamento.h"
#include "shared/domain/KVUEstoque.h"
#include "shared/domain/KVUListaPresenteItem.h"
#include "shared/domain/KVULote.h"
#include "shared/domain/KVUParceiro.h"
#include "shared/domain/KVUProdutoServico.h"
#include "shared/domain/KVUResultadoOS.h"
#include "shared/domain/KVUTerminal.h"
#include "shared/domain/KVUUsuario.h"
#include "shared/domain/KVUUsuarioID.h"
#include "shared/domain/KVUValorArredondado.h"
#include "shared/enums/KVUEnumeradores.h"
#include "shared/json/KVUJSONFwd.h"

#include <memory>
#include <string>

class TOrcamento;
class TDocEmitidoItem;

// One line of a DAV. Its sub-objects are created empty on first read and held by shared
// ownership, so that the parts made by Clone share them safely with the item they came from.
class TOrcamentoItem : public TKorvelObject {
public:
    // pOrcamento is the quote that holds the item (it must outlive it), or nullptr; another
    // class is refused.
    TOrcamentoItem(TKorvelObject* pOrcamento, bool pDestruirObjetos, bool pCriaObjetosVinculados);
    // An item outside any item list that keeps its quote alive itself (linked items).
    TOrcamentoItem(std::shared_ptr<TOrcamento> pOrcamento, bool pDestruirObjetos, bool pCriaObjetosVinculados);
    ~TOrcamentoItem() override;

    // Raises "Atributo FOrcamento não definido." when the item has no quote.
    TOrcamento* Orcamento() const;
    bool TemOrcamento() const { return FOrcamento != nullptr; }

    int NumeroItem = 0;
    int OrdemItem = 0;
    Currency QtdItem;
    TEnumSituacaoItemOrc SituacaoItemOrcamento = TEnumSituacaoItemOrc::soEmAberto;
    std::string NumeroExterno;
    bool CobertoPelaGarantia = false;
    std::string ContadorRequisicaoExterna;
    TEnumOrigemRequisicaoExterna OrigemRequisicaoExterna =
        TEnumOrigemRequisicaoExterna::TEnumOrigemRequisicaoExterna_NaoDefinido;
    TDateTime AtualizadoEm;
    std::string Dummy;
    TDateTime DataInclusao;
    bool ProdutoSugerido = false;
    TEnumTipoDetalheItemOrc TipoDetalhe = TEnumTipoDetalheItemOrc::tdNulo;
    TEnumTipoOperacaoDAO TipoOperacao = TEnumTipoOperacaoDAO::todInsert;
    bool DestruirObjetos = false;
    int CasasDecimaisValor = 2;
    int CasasDecimaisQuantidade = 4;
    bool RegistroValido = true;
    bool CriaObjetosVinculados = false;
    int NumeroItemPAF = 0;
    TEnumSituacaoItemOrc SituacaoItemOrcamentoPAF = TEnumSituacaoItemOrc::soEmAberto;
    std::string Assinatura;
    Currency vEntregue;
    Currency vUnitario;
    TValor2 DescAcresc;
    TValor2 vTotal;
    TValor2 vTotalSemDesc;
    TEnumPromocaoItemOrc Promocao = TEnumPromocaoItemOrc::poNaoPromocional;
    TValor2 VlrDescAcrescRateado;
    TValor2 VlrFrete;
    TValor2 VlrSubsidioFrete;
    TValor2 VlrFreteOriginal;
    TValor2 SubsidioTabelaFrete;
    TValor2 VlrSeguro;
    std::string FilialReserva;
    TValor2 VlrAbatimentoLote;
    TEnumMontagemItemOrc Montagem = TEnumMontagemItemOrc::moNenhuma;
    TEnumSituacaoSeparacaoOrc SituacaoSeparacao = TEnumSituacaoSeparacaoOrc::ssNulo;
    bool Encomendado = false;
    Currency QtdEntregue;
    TDateTime DataEntrega;
    TEnumTipoEntregaItemOrc TipoEntrega = TEnumTipoEntregaItemOrc::teClienteLeva;
    TEnumPeriodoEntrega PeriodoEntrega = TEnumPeriodoEntrega::peNulo;
    TEnumTipoPagamentoItemOrc TipoPagamento = TEnumTipoPagamentoItemOrc::tpNulo;
    Currency QtdOrigem;
    bool Concluido = false;
    std::string COOVenda;
    std::string Observacao;
    TValor2 PercIPI;
    TValor2 VlrIsencaoICMS;
    TValor2 BaseICMS;
    TValor2 VlrICMS;
    TValor2 BaseST;
    TValor2 VlrST;
    Currency BaseSTCompra;
    Currency VlrSTCompra;
    Currency MVAVenda;
    Currency PercICMS;
    Currency PercST;
    Currency RedBaseICMS;
    Currency RedBaseICMSST;
    TValor2 VlrICMSIsento;
    TEnumRegraTipoTributacao TipoTributacao = TEnumRegraTipoTributacao::TEnumRegraTipoTributacao_Tributado;
    TValor2 BaseIPI;
    TValor2 VlrIPI;
    TValor2 VlrIPIFrete;
    Currency CustoProduto;
    TValor2 BasePIS;
    TValor2 BaseCOFINS;
    TValor2 VlrPIS;
    TValor2 VlrCOFINS;
    TValor2 VlrIRRF;
    TValor2 VlrCSLL;
    TValor2 VlrComissao;
    TValor2 VlrDespesaOperacional;
    TValor2 VlrDespOperFixa;
    TValor2 VlrLucro;
    Currency PercLucro;
    TValor2 CustoMarkup;
    Currency PercDespOperFixa;
    Currency PercMargemContribPro;
    Currency VlrMargemContribPro;
    Currency PercMargemContribOrc;
    Currency VlrMargemContribOrc;

    Currency vDesconto() const;
    Currency vAcrescimo() const;

    TAmbiente* Ambiente();
    TUsuario* Usuario();
    TUsuarioID* UsuarioID();
    TProdutoServico* ProdutoServico();
    TEstoque* Estoque();
    TParceiro* Fornecedor();
    TLote* Lote();
    TEndereco* Endereco();
    TEquipamento* Equipamento();
    TResultadoOS* Resultado();
    TTerminal* Terminal();
    TECF* ECFVenda();
    TListaPresenteItem* ItemListaPresente();
    // The linked items exist once set, or on first read when CriaObjetosVinculados is on; a new
    // one comes with an empty quote of its own and creates no linked items itself.
    TOrcamentoItem* Origem();
    TOrcamentoItem* ServicoVinculado();
    // The sale item that sold this item: created on first read together with an empty issued
    // document that holds it.
    TDocEmitidoItem* ItemVenda();

    void SetObjAmbiente(std::shared_ptr<TAmbiente> Value) { FAmbiente = std::move(Value); }
    void SetObjUsuario(std::shared_ptr<TUsuario> Value) { FUsuario = std::move(Value); }
    void SetObjUsuarioID(std::shared_ptr<TUsuarioID> Value) { FUsuarioID = std::move(Value); }
    void SetObjProdutoServico(std::shared_ptr<TProdutoServico> Value) { FProdutoServico = std::move(Value); }
    void SetObjEstoque(std::shared_ptr<TEstoque> Value) { FEstoque = std::move(Value); }
    void SetObjFornecedor(std::shared_ptr<TParceiro> Value) { FFornecedor = std::move(Value); }
    void SetObjLote(std::shared_ptr<TLote> Value) { FLote = std::move(Value); }
    void SetObjEndereco(std::shared_ptr<TEndereco> Value) { FEndereco = std::move(Value); }
    void SetObjEquipamento(std::shared_ptr<TEquipamento> Value) { FEquipamento = std::move(Value); }
    void SetObjResultado(std::shared_ptr<TResultadoOS> Value) { FResultado = std::move(Value); }
    void SetObjTerminal(std::shared_ptr<TTerminal> Value) { FTerminal = std::move(Value); }
    void SetObjECFVenda(std::shared_ptr<TECF> Value) { FECFVenda = std::move(Value); }
    void SetObjItemListaPresente(std::shared_ptr<TListaPresenteItem> Value) { FItemListaPresente = std::move(Value); }
    // pDocumento is the sale item's document, kept alive with it when given.
    void SetObjItemVenda(std::shared_ptr<TDocEmitidoItem> Value, std::shared_ptr<TKorvelObject> pDocumento = nullptr);
    // The item must have a quote ("Atributo FOrcamento não definido."); it stays alive as long
    // as this item or a part cloned from it holds it.
    void SetObjOrigem(std::shared_ptr<TOrcamentoItem> Value);
    void SetObjServicoVinculado(std::shared_ptr<TOrcamentoItem> Value);

    // A part of this item of quantity pQtd (the whole quantity when not above zero), of the same
    // quote, with the values prorated; pItemRateado is a part already split off, whose values the
    // new part completes to the item's.
    std::unique_ptr<TOrcamentoItem> Clone(Currency pQtd, const TOrcamentoItem* pItemRateado,
                                          TEnumSituacaoItemOrc pNewSituacao) const;

private:
    static TOrcamento* ValidaOrcamento(TKorvelObject* pOrcamento);
    static std::shared_ptr<TOrcamentoItem> NovoItemVinculado();

    TOrcamento* FOrcamento = nullptr;
    std::shared_ptr<TOrcamento> FOrcamentoMantido;

    std::shared_ptr<TAmbiente> FAmbiente;
    std::shared_ptr<TUsuario> FUsuario;
    std::shared_ptr<TUsuarioID> FUsuarioID;
    std::shared_ptr<TProdutoServico> FProdutoServico;
    std::shared_ptr<TEstoque> FEstoque;
    std::shared_ptr<TParceiro> FFornecedor;
    std::shared_ptr<TLote> FLote;
    std::shared_ptr<TEndereco> FEndereco;
    std::shared_ptr<TEquipamento> FEquipamento;
    std::shared_ptr<TResultadoOS> FResultado;
    std::shared_ptr<TTerminal> FTerminal;
    std::shared_ptr<TECF> FECFVenda;
    std::shared_ptr<TListaPresenteItem> FItemListaPresente;
    // The document before its item, so that the item goes first.
    std::shared_ptr<TKorvelObject> FDocumentoItemVenda;
    std::shared_ptr<TDocEmitidoItem> FItemVenda;
    std::shared_ptr<TOrcamentoItem> FOrigem;
    std::shared_ptr<TOrcamentoItem> FServicoVinculado;
};

class TOrcamentoItemHelper {
public:
    static std::string MontaChave(const std::string& pFilial, const std::string& pTipped, const std::string& pNumped,
                                  int pNumite);
    // pValor's share of pQtdRateio out of pQtdTotal, or, when pVlrRateado is not 0, what is
    // left of pValor after it.
    static Currency VlrRateado(Currency pValor, Currency pQtdTotal, Currency pQtdRateio, int pDecimais,
                               Currency pVlrRateado);
    // An item of pOrcamento; the linked items inside are read as items of quotes of their own.
    static std::unique_ptr<TOrcamentoItem> fromJSON(const TJSONValue* pJsonObj, TKorvelObject* pOrcamento);
    static TJSONValue toJSON(TOrcamentoItem* pObject);
};
