/*
 * Implements the quote item: its links to other objects, its split by quantity and its JSON form.
 * Linked objects are mostly created on first use by their getters, or put in place by the SetObj
 * setters. Clone makes a new item for part of the quantity, sharing the linked objects and
 * prorating the money fields listed in three member-pointer tables through VlrRateado. JSON
 * reading goes through LeItem for the item and for its nested linked items alike, and writing uses
 * the getters, so it can create objects on the item being written. An item either borrows its
 * quote or keeps it alive through FOrcamentoMantido.
 */
#include "shared/domain/KVUOrcamentoItem.h"

#include "platform/rtl/Format.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/domain/KVUCriacaoTardia.h"
#include "shared/domain/KVUDocEmitido.h"
#include "shared/domain/KVUDocEmitidoItem.h"
#include "shared/domain/KVUJSONDominio.h"
#include "shared/domain/KVUOrcamento.h"

namespace {

// Shared by Orcamento() and both link setters, so a missing quote is reported with the same text
// wherever it is noticed.
const char* const MsgSemOrcamento = "Atributo FOrcamento não definido.";

// The values a split prorates to two decimals, stored through their rounding setters.
TValor2 TOrcamentoItem::*const ValoresRateados[] = {
    &TOrcamentoItem::vTotal,
    &TOrcamentoItem::DescAcresc,
    &TOrcamentoItem::vTotalSemDesc,
    &TOrcamentoItem::VlrAbatimentoLote,
    &TOrcamentoItem::VlrIsencaoICMS,
    &TOrcamentoItem::BaseICMS,
    &TOrcamentoItem::VlrICMS,
    &TOrcamentoItem::BaseST,
    &TOrcamentoItem::VlrST,
    &TOrcamentoItem::VlrICMSIsento,
    &TOrcamentoItem::VlrFrete,
    &TOrcamentoItem::VlrDescAcrescRateado,
    &TOrcamentoItem::VlrSeguro,
    &TOrcamentoItem::BaseIPI,
    &TOrcamentoItem::VlrIPI,
    &TOrcamentoItem::VlrIPIFrete,
    &TOrcamentoItem::VlrFreteOriginal,
    &TOrcamentoItem::BasePIS,
    &TOrcamentoItem::BaseCOFINS,
    &TOrcamentoItem::VlrPIS,
    &TOrcamentoItem::VlrCOFINS,
    &TOrcamentoItem::VlrIRRF,
    &TOrcamentoItem::VlrCSLL,
    &TOrcamentoItem::VlrComissao,
    &TOrcamentoItem::VlrDespesaOperacional,
    &TOrcamentoItem::VlrDespOperFixa,
    &TOrcamentoItem::VlrLucro,
};

// Prorated to two decimals too, but stored as computed (no rounding setter).
Currency TOrcamentoItem::*const ValoresRateadosSemSetter[] = {
    &TOrcamentoItem::BaseSTCompra,
    &TOrcamentoItem::VlrSTCompra,
};

// Prorated to four decimals, stored as computed.
Currency TOrcamentoItem::*const MargensRateadas[] = {
    &TOrcamentoItem::VlrMargemContribPro,
    &TOrcamentoItem::VlrMargemContribOrc,
};

} // namespace

// Null is accepted here and only reported when Orcamento() is called. A non-null object of another
// class fails at once, because the item stores the pointer already cast to TOrcamento.
TOrcamento* TOrcamentoItem::ValidaOrcamento(TKorvelObject* pOrcamento) {
    if (pOrcamento == nullptr)
        return nullptr;
    auto* orcamento = dynamic_cast<TOrcamento*>(pOrcamento);
    if (orcamento == nullptr)
        throw TKorvelException("TOrcamentoItem.Create - Classe Inválida esperado TOrcamento");
    return orcamento;
}

// Borrows the quote: only the raw pointer is kept and FOrcamentoMantido stays empty, so the caller
// must keep the quote alive as long as the item.
TOrcamentoItem::TOrcamentoItem(TKorvelObject* pOrcamento, bool pDestruirObjetos, bool pCriaObjetosVinculados)
    : DestruirObjetos(pDestruirObjetos), CriaObjetosVinculados(pCriaObjetosVinculados),
      FOrcamento(ValidaOrcamento(pOrcamento)) {}

// Keeps the quote alive together with the item. Members are initialised in the order the class
// declares them, so FOrcamento has to be declared ahead of FOrcamentoMantido; otherwise get()
// would run on a pointer that has already been moved from.
TOrcamentoItem::TOrcamentoItem(std::shared_ptr<TOrcamento> pOrcamento, bool pDestruirObjetos,
                               bool pCriaObjetosVinculados)
    : DestruirObjetos(pDestruirObjetos), CriaObjetosVinculados(pCriaObjetosVinculados), FOrcamento(pOrcamento.get()),
      FOrcamentoMantido(std::move(pOrcamento)) {}

TOrcamentoItem::~TOrcamentoItem() = default;

// Never returns null, so callers can use the result directly; TemOrcamento() is the way to ask
// without risking the exception.
TOrcamento* TOrcamentoItem::Orcamento() const {
    if (FOrcamento == nullptr)
        throw TKorvelException(MsgSemOrcamento);
    return FOrcamento;
}

// Discount and surcharge share the one signed field DescAcresc, negative meaning discount. With
// DescAcresc at -5.00 this gives 5.00 and vAcrescimo gives 0; at 3.00 this gives 0 and vAcrescimo
// gives 3.00.
Currency TOrcamentoItem::vDesconto() const {
    const Currency v = DescAcresc;
    return v < Currency() ? -v : Currency();
}

Currency TOrcamentoItem::vAcrescimo() const {
    const Currency v = DescAcresc;
    return v > Currency() ? v : Currency();
}

// This getter and those below it fill their field on first use, so a mere read can change the
// item. The field keeps ownership of the object behind the returned pointer; do not hold on to
// that pointer across a call that replaces the field.
TAmbiente* TOrcamentoItem::Ambiente() {
    return CriaSeAusente(FAmbiente);
}
TUsuario* TOrcamentoItem::Usuario() {
    return CriaSeAusente(FUsuario);
}
TUsuarioID* TOrcamentoItem::UsuarioID() {
    return CriaSeAusente(FUsuarioID);
}
TProdutoServico* TOrcamentoItem::ProdutoServico() {
    return CriaSeAusente(FProdutoServico);
}
TEstoque* TOrcamentoItem::Estoque() {
    return CriaSeAusente(FEstoque);
}
TParceiro* TOrcamentoItem::Fornecedor() {
    return CriaSeAusente(FFornecedor);
}
TLote* TOrcamentoItem::Lote() {
    return CriaSeAusente(FLote);
}
TEndereco* TOrcamentoItem::Endereco() {
    return CriaSeAusente(FEndereco);
}
TEquipamento* TOrcamentoItem::Equipamento() {
    return CriaSeAusente(FEquipamento);
}
TResultadoOS* TOrcamentoItem::Resultado() {
    return CriaSeAusente(FResultado);
}
TTerminal* TOrcamentoItem::Terminal() {
    return CriaSeAusente(FTerminal);
}
TECF* TOrcamentoItem::ECFVenda() {
    return CriaSeAusente(FECFVenda);
}
TListaPresenteItem* TOrcamentoItem::ItemListaPresente() {
    return CriaSeAusente(FItemListaPresente);
}

// The new item holds the only reference to its empty quote, so the quote lives exactly as long as
// something needs it. The last argument turns off creation of further links; without that, each
// linked item could produce another one and walking the links would never end.
std::shared_ptr<TOrcamentoItem> TOrcamentoItem::NovoItemVinculado() {
    return std::make_shared<TOrcamentoItem>(std::make_shared<TOrcamento>(), true, false);
}

// Can return null: an item made with CriaObjetosVinculados off creates nothing and gives back only
// what was set. ServicoVinculado follows the same rule.
TOrcamentoItem* TOrcamentoItem::Origem() {
    if (!FOrigem && CriaObjetosVinculados)
        FOrigem = NovoItemVinculado();
    return FOrigem.get();
}

TOrcamentoItem* TOrcamentoItem::ServicoVinculado() {
    if (!FServicoVinculado && CriaObjetosVinculados)
        FServicoVinculado = NovoItemVinculado();
    return FServicoVinculado.get();
}

// Creates the sale item together with a document for it, regardless of CriaObjetosVinculados.
TDocEmitidoItem* TOrcamentoItem::ItemVenda() {
    if (!FItemVenda) {
        auto documento = std::make_shared<TDocEmitido>();
        // The sale item is handed only a raw pointer to the document, so the document has to be
        // held separately. get() must come before the move below, which empties the local pointer.
        FItemVenda = std::make_shared<TDocEmitidoItem>(std::string(), documento.get());
        FDocumentoItemVenda = std::move(documento);
    }
    return FItemVenda.get();
}

// Item and document are replaced as a pair, so a null pDocumento drops the document held so far.
// The old item is let go first, while the document it may point to is still held.
void TOrcamentoItem::SetObjItemVenda(std::shared_ptr<TDocEmitidoItem> Value,
                                     std::shared_ptr<TKorvelObject> pDocumento) {
    FItemVenda = std::move(Value);
    FDocumentoItemVenda = std::move(pDocumento);
}

// Null is allowed and clears the link. A non-null item must already have a quote, and the check
// comes before the assignment, so a rejected value leaves the current link in place.
void TOrcamentoItem::SetObjOrigem(std::shared_ptr<TOrcamentoItem> Value) {
    if (Value && !Value->TemOrcamento())
        throw TKorvelException(MsgSemOrcamento);
    FOrigem = std::move(Value);
}

void TOrcamentoItem::SetObjServicoVinculado(std::shared_ptr<TOrcamentoItem> Value) {
    if (Value && !Value->TemOrcamento())
        throw TKorvelException(MsgSemOrcamento);
    FServicoVinculado = std::move(Value);
}

// Makes a new item for pQtd units of this one; this item itself is not changed, so reducing or
// closing it is up to the caller. pItemRateado, when given, is the part already split off, and the
// new part then receives what remains of each prorated value.
std::unique_ptr<TOrcamentoItem> TOrcamentoItem::Clone(Currency pQtd, const TOrcamentoItem* pItemRateado,
                                                      TEnumSituacaoItemOrc pNewSituacao) const {
    // Zero or a negative quantity means the whole item: with QtdItem 5 and pQtd 0, q is 5 and the
    // prorated values come over in full.
    const Currency q = pQtd > Currency() ? pQtd : QtdItem;
    // The part holds its quote the same way as the source: shared if the source keeps it alive,
    // borrowed otherwise. In the borrowed case Orcamento() throws when there is no quote, so an
    // item without one cannot be cloned.
    auto n = FOrcamentoMantido ? std::make_unique<TOrcamentoItem>(FOrcamentoMantido, false, true)
                               : std::make_unique<TOrcamentoItem>(Orcamento(), false, true);

    // Fields in this block are copied as they are, whatever the quantity. A new field must be
    // added here or, if it has to be split between the parts, to one of the three tables; left out
    // of both, it keeps its initial value in the clone.
    n->vUnitario = vUnitario;
    n->NumeroItem = NumeroItem;
    n->OrdemItem = OrdemItem;
    n->vEntregue = vEntregue;
    n->Encomendado = Encomendado;
    n->Promocao = Promocao;
    n->FilialReserva = FilialReserva;
    n->Montagem = Montagem;
    n->DataEntrega = DataEntrega;
    n->NumeroExterno = NumeroExterno;
    n->Dummy = Dummy;
    n->Observacao = Observacao;
    n->TipoPagamento = TipoPagamento;
    n->PercIPI = PercIPI;
    n->TipoEntrega = TipoEntrega;
    n->Concluido = Concluido;
    n->NumeroItemPAF = NumeroItemPAF;
    n->MVAVenda = MVAVenda;
    n->PercICMS = PercICMS;
    n->PercST = PercST;
    n->RedBaseICMS = RedBaseICMS;
    n->RedBaseICMSST = RedBaseICMSST;
    n->VlrSubsidioFrete = VlrSubsidioFrete;
    n->TipoTributacao = TipoTributacao;
    n->ProdutoSugerido = ProdutoSugerido;
    n->CustoProduto = CustoProduto;
    n->PercLucro = PercLucro;
    n->CustoMarkup = CustoMarkup;
    n->TipoDetalhe = TipoDetalhe;
    n->SubsidioTabelaFrete = SubsidioTabelaFrete;
    n->PercDespOperFixa = PercDespOperFixa;
    n->PercMargemContribPro = PercMargemContribPro;
    n->PercMargemContribOrc = PercMargemContribOrc;
    n->Assinatura = Assinatura;
    n->QtdOrigem = QtdOrigem;
    n->PeriodoEntrega = PeriodoEntrega;
    n->CasasDecimaisValor = CasasDecimaisValor;
    n->CasasDecimaisQuantidade = CasasDecimaisQuantidade;
    n->RegistroValido = RegistroValido;
    n->QtdItem = q;
    n->SituacaoItemOrcamento = pNewSituacao;
    // Starts as open whatever pNewSituacao says; only SituacaoItemOrcamento takes the requested
    // status.
    n->SituacaoItemOrcamentoPAF = TEnumSituacaoItemOrc::soEmAberto;
    // The clock is read once and reused below, so both timestamps of a new part are identical.
    n->AtualizadoEm = Now();
    n->DataInclusao = n->AtualizadoEm;

    // Shared, not copied: the part holds them as long as it lives.
    n->FProdutoServico = FProdutoServico;
    // The fields are copied directly and not through the getters, which would create missing
    // objects on the source. A link that is absent here stays absent in the part, and each item
    // then creates its own on first use. Where a link exists, a change made through one item is
    // visible in the other.
    n->FUsuario = FUsuario;
    n->FResultado = FResultado;
    n->FEstoque = FEstoque;
    n->FAmbiente = FAmbiente;
    n->FTerminal = FTerminal;
    n->FEquipamento = FEquipamento;
    n->FUsuarioID = FUsuarioID;
    n->FEndereco = FEndereco;
    n->FLote = FLote;
    n->FItemListaPresente = FItemListaPresente;
    n->FFornecedor = FFornecedor;
    n->FOrigem = FOrigem;
    n->FServicoVinculado = FServicoVinculado;

    // A part that is not open counts as delivered for its full quantity and takes over the sale
    // references, including the document that keeps FItemVenda's raw pointer valid. An open part
    // gets none of these, so it does not appear tied to a sale.
    if (pNewSituacao != TEnumSituacaoItemOrc::soEmAberto) {
        n->QtdEntregue = q;
        n->COOVenda = COOVenda;
        n->FECFVenda = FECFVenda;
        n->FDocumentoItemVenda = FDocumentoItemVenda;
        n->FItemVenda = FItemVenda;
    }

    // The second part takes the remainder so that two parts add up to the original. Take 0.05 over
    // 2 units: each half is 0.025, and rounding both the same way would total 0.04 or 0.06.
    // Passing the first part here makes the second 0.05 minus the first share, which restores
    // 0.05. Only one earlier part can be passed, so for a split into three it would have to carry
    // the sum of the first two.
    for (TValor2 TOrcamentoItem::*v : ValoresRateados)
        (*n).*v = TOrcamentoItemHelper::VlrRateado(this->*v, QtdItem, q, CasasDecimaisValor,
                                                   pItemRateado ? Currency(pItemRateado->*v) : Currency());
    // The tables are separate because the member types differ: these are plain Currency members
    // and cannot be reached through a TValor2 member pointer.
    for (Currency TOrcamentoItem::*v : ValoresRateadosSemSetter)
        (*n).*v = TOrcamentoItemHelper::VlrRateado(this->*v, QtdItem, q, CasasDecimaisValor,
                                                   pItemRateado ? pItemRateado->*v : Currency());
    // The precision is fixed at 4 here and does not follow CasasDecimaisValor, so margins keep
    // their extra decimals in items priced with two.
    for (Currency TOrcamentoItem::*v : MargensRateadas)
        (*n).*v =
            TOrcamentoItemHelper::VlrRateado(this->*v, QtdItem, q, 4, pItemRateado ? pItemRateado->*v : Currency());
    return n;
}

// An empty branch gives an empty key whatever the other parts hold. The parts are joined with no
// separator or padding: "01", "D", "000123" and 4 give "01D0001234".
std::string TOrcamentoItemHelper::MontaChave(const std::string& pFilial, const std::string& pTipped,
                                             const std::string& pNumped, int pNumite) {
    return pFilial.empty() ? std::string() : pFilial + pTipped + pNumped + IntToStr(pNumite);
}

// Returns the share of pValor for pQtdRateio out of pQtdTotal units, or the remainder when an
// earlier share is given. For 10.00 over 3 units, 1 unit gives 3.33; the other 2 units, called
// with pVlrRateado 3.33, give 10.00 - 3.33 = 6.67.
Currency TOrcamentoItemHelper::VlrRateado(Currency pValor, Currency pQtdTotal, Currency pQtdRateio, int pDecimais,
                                          Currency pVlrRateado) {
    // Guards the division below. A zero or negative total gives zero even when an earlier share
    // was passed.
    if (!(pQtdTotal > Currency()))
        return Currency();
    // Worked out in double because Currency keeps only four decimals and would lose precision in
    // the quotient: 100.00 / 30000 would become 0.0033, and for 15000 units that yields 49.50
    // where 50.00 is due.
    const double parte = ArredondaValor(pValor.ToDouble() / pQtdTotal.ToDouble() * pQtdRateio.ToDouble(), pDecimais);
    // The remainder is returned without looking at pQtdRateio, so it is right only for the last
    // part. An earlier share of zero counts as no earlier share, and the proportional value is
    // used.
    if (pVlrRateado != Currency())
        return pValor - pVlrRateado;
    return Currency(parte);
}

namespace {

// Declared ahead because LeItem and LeItemVinculado call each other: an item may contain linked
// items, which are read with the same code.
std::shared_ptr<TOrcamentoItem> LeItemVinculado(const TJSONValue* pJsonObj);

// The JSON helpers return unique pointers while the item's setters take shared ones; T is deduced
// from the argument. A null result becomes an empty shared pointer, so the setter still runs and
// the link is set to nothing.
template <class T> std::shared_ptr<T> Compartilhado(std::unique_ptr<T> p) {
    return std::shared_ptr<T>(std::move(p));
}

// Fills an item that already exists, so the callers decide how it holds its quote and whether it
// creates links. o must not be null; both callers check that first. A field added here needs its
// counterpart in toJSON to survive a round trip.
void LeItem(const TJSONValue* o, TOrcamentoItem& i) {
    i.NumeroItem = TJSONUtil::GetInt(o, "NumeroItem");
    i.OrdemItem = TJSONUtil::GetInt(o, "OrdemItem");
    i.QtdItem = TJSONUtil::GetCurr(o, "QtdItem");
    i.vUnitario = TJSONUtil::GetCurr(o, "vUnitario");
    i.vTotal = TJSONUtil::GetCurr(o, "vTotal");
    // Enumerations are read with the text of their current value as fallback, so an absent key
    // leaves the initial value of the class in place. The other enumerations below follow the same
    // pattern.
    i.SituacaoItemOrcamento = TEnum::SituacaoItemOrcamentoFromStr(
        TJSONUtil::GetStr(o, "SituacaoItemOrcamento", TEnum::SituacaoItemOrcamentoToStr(i.SituacaoItemOrcamento)));
    i.QtdEntregue = TJSONUtil::GetCurr(o, "QtdEntregue");
    i.vEntregue = TJSONUtil::GetCurr(o, "vEntregue");
    i.vTotalSemDesc = TJSONUtil::GetCurr(o, "vTotalSemDesc");
    i.SituacaoSeparacao = TEnum::SituacaoSeparacaoOrcFromStr(
        TJSONUtil::GetStr(o, "SituacaoSeparacao", TEnum::SituacaoSeparacaoOrcToStr(i.SituacaoSeparacao)));
    i.Encomendado = TJSONUtil::GetBool(o, "Encomendado");
    i.Promocao =
        TEnum::PromocaoItemOrcFromStr(TJSONUtil::GetStr(o, "Promocao", TEnum::PromocaoItemOrcToStr(i.Promocao)));
    i.SetObjProdutoServico(Compartilhado(TProdutoServicoHelper::fromJSON(TJSONUtil::GetObj(o, "ProdutoServico"))));
    i.FilialReserva = TJSONUtil::GetStr(o, "FilialReserva");
    i.AtualizadoEm = TJSONUtil::GetDateTime(o, "AtualizadoEm");
    i.Montagem =
        TEnum::MontagemItemOrcFromStr(TJSONUtil::GetStr(o, "Montagem", TEnum::MontagemItemOrcToStr(i.Montagem)));
    i.SetObjUsuario(Compartilhado(TUsuarioHelper::fromJSON(TJSONUtil::GetObj(o, "Usuario"))));
    i.SetObjFornecedor(Compartilhado(TParceiroHelper::fromJSON(TJSONUtil::GetObj(o, "Fornecedor"))));
    i.DataEntrega = TJSONUtil::GetDateTime(o, "DataEntrega");
    i.NumeroExterno = TJSONUtil::GetStr(o, "NumeroExterno");
    i.SetObjEstoque(Compartilhado(TEstoqueHelper::fromJSON(TJSONUtil::GetObj(o, "Estoque"))));
    i.Dummy = TJSONUtil::GetStr(o, "Dummy");
    // Linked items are read whenever the JSON has them, even on an item that would not create them
    // itself. The setter accepts the result because LeItemVinculado gives each one an empty quote;
    // a missing object comes back as null and clears the link.
    i.SetObjServicoVinculado(LeItemVinculado(TJSONUtil::GetObj(o, "ServicoVinculado")));
    i.Observacao = TJSONUtil::GetStr(o, "Observacao");
    i.SetObjOrigem(LeItemVinculado(TJSONUtil::GetObj(o, "Origem")));
    i.TipoPagamento = TEnum::TipoPagamentoItemOrcFromStr(
        TJSONUtil::GetStr(o, "TipoPagamento", TEnum::TipoPagamentoItemOrcToStr(i.TipoPagamento)));
    i.DataInclusao = TJSONUtil::GetDateTime(o, "DataInclusao");
    i.PercIPI = TJSONUtil::GetCurr(o, "PercIPI");
    i.TipoEntrega = TEnum::TipoEntregaItemOrcFromStr(
        TJSONUtil::GetStr(o, "TipoEntrega", TEnum::TipoEntregaItemOrcToStr(i.TipoEntrega)));
    i.SetObjEndereco(Compartilhado(TEnderecoHelper::fromJSON(TJSONUtil::GetObj(o, "Endereco"))));
    i.COOVenda = TJSONUtil::GetStr(o, "COOVenda");
    i.QtdOrigem = TJSONUtil::GetCurr(o, "QtdOrigem");
    i.Concluido = TJSONUtil::GetBool(o, "Concluido");
    i.Assinatura = TJSONUtil::GetStr(o, "Assinatura");
    i.SetObjUsuarioID(Compartilhado(TUsuarioIDHelper::fromJSON(TJSONUtil::GetObj(o, "UsuarioID"))));
    i.VlrIsencaoICMS = TJSONUtil::GetCurr(o, "VlrIsencaoICMS");
    // This signed value is the only source for discount and surcharge; the vDesconto and
    // vAcrescimo keys written by toJSON are not read back.
    i.DescAcresc = TJSONUtil::GetCurr(o, "DescAcresc");
    i.SetObjECFVenda(Compartilhado(TECFHelper::fromJSON(TJSONUtil::GetObj(o, "ECFVenda"))));
    i.NumeroItemPAF = TJSONUtil::GetInt(o, "NumeroItemPAF");
    i.BaseICMS = TJSONUtil::GetCurr(o, "BaseICMS");
    i.VlrICMS = TJSONUtil::GetCurr(o, "VlrICMS");
    i.BaseST = TJSONUtil::GetCurr(o, "BaseST");
    i.VlrST = TJSONUtil::GetCurr(o, "VlrST");
    i.BaseSTCompra = TJSONUtil::GetCurr(o, "BaseSTCompra");
    i.VlrSTCompra = TJSONUtil::GetCurr(o, "VlrSTCompra");
    i.MVAVenda = TJSONUtil::GetCurr(o, "MVAVenda");
    i.PercICMS = TJSONUtil::GetCurr(o, "PercICMS");
    i.PercST = TJSONUtil::GetCurr(o, "PercST");
    i.RedBaseICMS = TJSONUtil::GetCurr(o, "RedBaseICMS");
    i.RedBaseICMSST = TJSONUtil::GetCurr(o, "RedBaseICMSST");
    i.VlrICMSIsento = TJSONUtil::GetCurr(o, "VlrICMSIsento");
    i.SituacaoItemOrcamentoPAF = TEnum::SituacaoItemOrcamentoFromStr(TJSONUtil::GetStr(
        o, "SituacaoItemOrcamentoPAF", TEnum::SituacaoItemOrcamentoToStr(i.SituacaoItemOrcamentoPAF)));
    i.SetObjLote(Compartilhado(TLoteHelper::fromJSON(TJSONUtil::GetObj(o, "Lote"))));
    i.VlrFrete = TJSONUtil::GetCurr(o, "VlrFrete");
    i.VlrSubsidioFrete = TJSONUtil::GetCurr(o, "VlrSubsidioFrete");
    i.TipoTributacao = TEnum::TipoTributacaoFromStr(
        TJSONUtil::GetStr(o, "TipoTributacao", TEnum::TipoTributacaoToStr(i.TipoTributacao)));
    i.VlrDescAcrescRateado = TJSONUtil::GetCurr(o, "VlrDescAcrescRateado");
    i.VlrSeguro = TJSONUtil::GetCurr(o, "VlrSeguro");
    i.BaseIPI = TJSONUtil::GetCurr(o, "BaseIPI");
    i.VlrIPI = TJSONUtil::GetCurr(o, "VlrIPI");
    i.VlrIPIFrete = TJSONUtil::GetCurr(o, "VlrIPIFrete");
    i.VlrFreteOriginal = TJSONUtil::GetCurr(o, "VlrFreteOriginal");
    i.VlrAbatimentoLote = TJSONUtil::GetCurr(o, "VlrAbatimentoLote");
    i.ProdutoSugerido = TJSONUtil::GetBool(o, "ProdutoSugerido");
    i.CustoProduto = TJSONUtil::GetCurr(o, "CustoProduto");
    i.BasePIS = TJSONUtil::GetCurr(o, "BasePIS");
    i.BaseCOFINS = TJSONUtil::GetCurr(o, "BaseCOFINS");
    i.VlrPIS = TJSONUtil::GetCurr(o, "VlrPIS");
    i.VlrCOFINS = TJSONUtil::GetCurr(o, "VlrCOFINS");
    i.VlrIRRF = TJSONUtil::GetCurr(o, "VlrIRRF");
    i.VlrCSLL = TJSONUtil::GetCurr(o, "VlrCSLL");
    i.VlrComissao = TJSONUtil::GetCurr(o, "VlrComissao");
    i.VlrDespesaOperacional = TJSONUtil::GetCurr(o, "VlrDespesaOperacional");
    i.VlrDespOperFixa = TJSONUtil::GetCurr(o, "VlrDespOperFixa");
    i.VlrLucro = TJSONUtil::GetCurr(o, "VlrLucro");
    i.PercLucro = TJSONUtil::GetCurr(o, "PercLucro");
    i.CustoMarkup = TJSONUtil::GetCurr(o, "CustoMarkup");
    i.TipoDetalhe = TEnum::TipoDetalheItemOrcFromStr(
        TJSONUtil::GetStr(o, "TipoDetalhe", TEnum::TipoDetalheItemOrcToStr(i.TipoDetalhe)));
    i.SubsidioTabelaFrete = TJSONUtil::GetCurr(o, "SubsidioTabelaFrete");
    i.PercDespOperFixa = TJSONUtil::GetCurr(o, "PercDespOperFixa");
    i.PercMargemContribPro = TJSONUtil::GetCurr(o, "PercMargemContribPro");
    i.VlrMargemContribPro = TJSONUtil::GetCurr(o, "VlrMargemContribPro");
    i.PercMargemContribOrc = TJSONUtil::GetCurr(o, "PercMargemContribOrc");
    i.VlrMargemContribOrc = TJSONUtil::GetCurr(o, "VlrMargemContribOrc");
    i.PeriodoEntrega = TEnum::PeriodoEntregaFromStr(
        TJSONUtil::GetStr(o, "PeriodoEntrega", TEnum::PeriodoEntregaToStr(i.PeriodoEntrega)));
    // Overwrites the value given to the constructor, so the flag passed by fromJSON or
    // LeItemVinculado lasts only until this line. CriaObjetosVinculados has no key and stays as
    // constructed.
    i.DestruirObjetos = TJSONUtil::GetBool(o, "DestruirObjetos");
    i.CasasDecimaisValor = TJSONUtil::GetInt(o, "CasasDecimaisValor");
    i.CasasDecimaisQuantidade = TJSONUtil::GetInt(o, "CasasDecimaisQuantidade");
    i.RegistroValido = TJSONUtil::GetBool(o, "RegistroValido");
    i.ContadorRequisicaoExterna = TJSONUtil::GetStr(o, "ContadorRequisicaoExterna");
    i.OrigemRequisicaoExterna = TEnum::OrigemRequisicaoExternaFromStr(TJSONUtil::GetStr(
        o, "OrigemRequisicaoExterna", TEnum::OrigemRequisicaoExternaToStr(i.OrigemRequisicaoExterna)));
}

// A linked item is read as the lazy getter makes one: with an empty quote of its own, so that it
// can be stored, and without creating linked items itself, so that its JSON reads back the same.
std::shared_ptr<TOrcamentoItem> LeItemVinculado(const TJSONValue* pJsonObj) {
    // This is also where the recursion stops: the nesting ends at the first level whose linked
    // object is missing.
    const TJSONValue* o = jsondominio::Objeto(pJsonObj);
    if (o == nullptr)
        return nullptr;
    auto item = std::make_shared<TOrcamentoItem>(std::make_shared<TOrcamento>(), true, false);
    LeItem(o, *item);
    return item;
}

} // namespace

// Reads a top-level item, which borrows pOrcamento and may create its linked items on demand. A
// non-null pOrcamento of the wrong class throws from the constructor, but only once the JSON has
// been found usable.
std::unique_ptr<TOrcamentoItem> TOrcamentoItemHelper::fromJSON(const TJSONValue* pJsonObj, TKorvelObject* pOrcamento) {
    const TJSONValue* o = jsondominio::Objeto(pJsonObj);
    if (o == nullptr)
        return nullptr;
    auto item = std::make_unique<TOrcamentoItem>(pOrcamento, true, true);
    LeItem(o, *item);
    return item;
}

// Takes a non-const item because the getters used below may create the objects they return, and
// those remain on the item afterwards. Ambiente, Equipamento, Resultado, Terminal,
// ItemListaPresente and ItemVenda have no key here, so they do not come back from a round trip.
TJSONValue TOrcamentoItemHelper::toJSON(TOrcamentoItem* pObject) {
    if (pObject == nullptr)
        return TJSONValue();
    TOrcamentoItem& i = *pObject;
    TJSONValue o = TJSONValue::object();
    o["NumeroItem"] = TJSONUtil::SetInt(i.NumeroItem);
    o["OrdemItem"] = TJSONUtil::SetInt(i.OrdemItem);
    o["QtdItem"] = TJSONUtil::SetCurr(i.QtdItem);
    o["vUnitario"] = TJSONUtil::SetCurr(i.vUnitario);
    o["vTotal"] = TJSONUtil::SetCurr(i.vTotal);
    // Derived from DescAcresc for whoever reads the JSON: -5.00 is written as vDesconto 5.00 and
    // vAcrescimo 0, next to DescAcresc itself.
    o["vDesconto"] = TJSONUtil::SetCurr(i.vDesconto());
    o["vAcrescimo"] = TJSONUtil::SetCurr(i.vAcrescimo());
    o["SituacaoItemOrcamento"] = TJSONUtil::SetStr(TEnum::SituacaoItemOrcamentoToStr(i.SituacaoItemOrcamento));
    o["QtdEntregue"] = TJSONUtil::SetCurr(i.QtdEntregue);
    o["vEntregue"] = TJSONUtil::SetCurr(i.vEntregue);
    o["vTotalSemDesc"] = TJSONUtil::SetCurr(i.vTotalSemDesc);
    o["SituacaoSeparacao"] = TJSONUtil::SetStr(TEnum::SituacaoSeparacaoOrcToStr(i.SituacaoSeparacao));
    o["Encomendado"] = TJSONUtil::SetBool(i.Encomendado);
    o["Promocao"] = TJSONUtil::SetStr(TEnum::PromocaoItemOrcToStr(i.Promocao));
    jsondominio::Poe(o, "ProdutoServico", TProdutoServicoHelper::toJSON(i.ProdutoServico()));
    o["FilialReserva"] = TJSONUtil::SetStr(i.FilialReserva);
    o["AtualizadoEm"] = jsondominio::Data(i.AtualizadoEm);
    o["Montagem"] = TJSONUtil::SetStr(TEnum::MontagemItemOrcToStr(i.Montagem));
    jsondominio::Poe(o, "Usuario", TUsuarioHelper::toJSON(i.Usuario()));
    jsondominio::Poe(o, "Fornecedor", TParceiroHelper::toJSON(i.Fornecedor()));
    o["DataEntrega"] = jsondominio::Data(i.DataEntrega);
    o["NumeroExterno"] = TJSONUtil::SetStr(i.NumeroExterno);
    jsondominio::Poe(o, "Estoque", TEstoqueHelper::toJSON(i.Estoque()));
    o["Dummy"] = TJSONUtil::SetStr(i.Dummy);
    // Recurses into the linked item. One created by the getter has creation switched off, so its
    // own links are null, toJSON returns an empty value for them and the descent ends there. Links
    // set by hand must not form a cycle, or this call would not return.
    jsondominio::Poe(o, "ServicoVinculado", toJSON(i.ServicoVinculado()));
    o["Observacao"] = TJSONUtil::SetStr(i.Observacao);
    // Same descent as for ServicoVinculado, so an item that creates its links writes both of them
    // even if neither was ever set.
    jsondominio::Poe(o, "Origem", toJSON(i.Origem()));
    o["TipoPagamento"] = TJSONUtil::SetStr(TEnum::TipoPagamentoItemOrcToStr(i.TipoPagamento));
    o["DataInclusao"] = jsondominio::Data(i.DataInclusao);
    o["PercIPI"] = TJSONUtil::SetCurr(i.PercIPI);
    o["TipoEntrega"] = TJSONUtil::SetStr(TEnum::TipoEntregaItemOrcToStr(i.TipoEntrega));
    jsondominio::Poe(o, "Endereco", TEnderecoHelper::toJSON(i.Endereco()));
    o["COOVenda"] = TJSONUtil::SetStr(i.COOVenda);
    o["QtdOrigem"] = TJSONUtil::SetCurr(i.QtdOrigem);
    o["Concluido"] = TJSONUtil::SetBool(i.Concluido);
    o["Assinatura"] = TJSONUtil::SetStr(i.Assinatura);
    jsondominio::Poe(o, "UsuarioID", TUsuarioIDHelper::toJSON(i.UsuarioID()));
    o["VlrIsencaoICMS"] = TJSONUtil::SetCurr(i.VlrIsencaoICMS);
    o["DescAcresc"] = TJSONUtil::SetCurr(i.DescAcresc);
    jsondominio::Poe(o, "ECFVenda", TECFHelper::toJSON(i.ECFVenda()));
    o["NumeroItemPAF"] = TJSONUtil::SetInt(i.NumeroItemPAF);
    o["BaseICMS"] = TJSONUtil::SetCurr(i.BaseICMS);
    o["VlrICMS"] = TJSONUtil::SetCurr(i.VlrICMS);
    o["BaseST"] = TJSONUtil::SetCurr(i.BaseST);
    o["VlrST"] = TJSONUtil::SetCurr(i.VlrST);
    o["BaseSTCompra"] = TJSONUtil::SetCurr(i.BaseSTCompra);
    o["VlrSTCompra"] = TJSONUtil::SetCurr(i.VlrSTCompra);
    o["MVAVenda"] = TJSONUtil::SetCurr(i.MVAVenda);
    o["PercICMS"] = TJSONUtil::SetCurr(i.PercICMS);
    o["PercST"] = TJSONUtil::SetCurr(i.PercST);
    o["RedBaseICMS"] = TJSONUtil::SetCurr(i.RedBaseICMS);
    o["RedBaseICMSST"] = TJSONUtil::SetCurr(i.RedBaseICMSST);
    o["VlrICMSIsento"] = TJSONUtil::SetCurr(i.VlrICMSIsento);
    o["SituacaoItemOrcamentoPAF"] = TJSONUtil::SetStr(TEnum::SituacaoItemOrcamentoToStr(i.SituacaoItemOrcamentoPAF));
    jsondominio::Poe(o, "Lote", TLoteHelper::toJSON(i.Lote()));
    o["VlrFrete"] = TJSONUtil::SetCurr(i.VlrFrete);
    o["VlrSubsidioFrete"] = TJSONUtil::SetCurr(i.VlrSubsidioFrete);
    o["TipoTributacao"] = TJSONUtil::SetStr(TEnum::TipoTributacaoToStr(i.TipoTributacao));
    o["VlrDescAcrescRateado"] = TJSONUtil::SetCurr(i.VlrDescAcrescRateado);
    o["VlrSeguro"] = TJSONUtil::SetCurr(i.VlrSeguro);
    o["BaseIPI"] = TJSONUtil::SetCurr(i.BaseIPI);
    o["VlrIPI"] = TJSONUtil::SetCurr(i.VlrIPI);
    o["VlrIPIFrete"] = TJSONUtil::SetCurr(i.VlrIPIFrete);
    o["VlrFreteOriginal"] = TJSONUtil::SetCurr(i.VlrFreteOriginal);
    o["VlrAbatimentoLote"] = TJSONUtil::SetCurr(i.VlrAbatimentoLote);
    o["ProdutoSugerido"] = TJSONUtil::SetBool(i.ProdutoSugerido);
    o["CustoProduto"] = TJSONUtil::SetCurr(i.CustoProduto);
    o["BasePIS"] = TJSONUtil::SetCurr(i.BasePIS);
    o["BaseCOFINS"] = TJSONUtil::SetCurr(i.BaseCOFINS);
    o["VlrPIS"] = TJSONUtil::SetCurr(i.VlrPIS);
    o["VlrCOFINS"] = TJSONUtil::SetCurr(i.VlrCOFINS);
    o["VlrIRRF"] = TJSONUtil::SetCurr(i.VlrIRRF);
    o["VlrCSLL"] = TJSONUtil::SetCurr(i.VlrCSLL);
    o["VlrComissao"] = TJSONUtil::SetCurr(i.VlrComissao);
    o["VlrDespesaOperacional"] = TJSONUtil::SetCurr(i.VlrDespesaOperacional);
    o["VlrDespOperFixa"] = TJSONUtil::SetCurr(i.VlrDespOperFixa);
    o["VlrLucro"] = TJSONUtil::SetCurr(i.VlrLucro);
    o["PercLucro"] = TJSONUtil::SetCurr(i.PercLucro);
    o["CustoMarkup"] = TJSONUtil::SetCurr(i.CustoMarkup);
    o["TipoDetalhe"] = TJSONUtil::SetStr(TEnum::TipoDetalheItemOrcToStr(i.TipoDetalhe));
    o["SubsidioTabelaFrete"] = TJSONUtil::SetCurr(i.SubsidioTabelaFrete);
    o["PercDespOperFixa"] = TJSONUtil::SetCurr(i.PercDespOperFixa);
    o["PercMargemContribPro"] = TJSONUtil::SetCurr(i.PercMargemContribPro);
    o["VlrMargemContribPro"] = TJSONUtil::SetCurr(i.VlrMargemContribPro);
    o["PercMargemContribOrc"] = TJSONUtil::SetCurr(i.PercMargemContribOrc);
    o["VlrMargemContribOrc"] = TJSONUtil::SetCurr(i.VlrMargemContribOrc);
    o["PeriodoEntrega"] = TJSONUtil::SetStr(TEnum::PeriodoEntregaToStr(i.PeriodoEntrega));
    o["DestruirObjetos"] = TJSONUtil::SetBool(i.DestruirObjetos);
    o["CasasDecimaisValor"] = TJSONUtil::SetInt(i.CasasDecimaisValor);
    o["CasasDecimaisQuantidade"] = TJSONUtil::SetInt(i.CasasDecimaisQuantidade);
    o["RegistroValido"] = TJSONUtil::SetBool(i.RegistroValido);
    o["ContadorRequisicaoExterna"] = TJSONUtil::SetStr(i.ContadorRequisicaoExterna);
    o["OrigemRequisicaoExterna"] = TJSONUtil::SetStr(TEnum::OrigemRequisicaoExternaToStr(i.OrigemRequisicaoExterna));
    return o;
}
