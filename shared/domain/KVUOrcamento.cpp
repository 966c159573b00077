/*
 * Implements the quote's number formats, its sums over items, its parts made on demand and its
 * conversion to and from JSON. Numbers are stored as given and padded on reading, and the DAV and
 * PAF numbers are two views of one field. The sums share SomaItens, which decides which items
 * count. The JSON reader fills the header first and then passes the quote to each item, change and
 * payment it reads. The writer goes through the creating getters, so it may add empty parts to the
 * quote it writes.
 */
#include "shared/domain/KVUOrcamento.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/domain/KVUJSONDominio.h"
#include "shared/domain/KVUTransacao.h"

TOrcamento::TOrcamento(const std::string& pChave) : TKorvelObject(pChave) {}

TOrcamento::~TOrcamento() = default;

std::string TOrcamento::NumeroPedido() const {
    // "1234" reads as "00001234". An unset number reads as eight zeros, so a test for an empty
    // result does not detect it.
    return PadLeft(FNumeroPedido, 8, U'0');
}

std::string TOrcamento::NumeroPedidoPaf() const {
    return PadLeft(FNumeroPedidoPaf, 8, U'0');
}

std::string TOrcamento::NumeroPedidoRE() const {
    return PadLeft(FNumeroPedidoRE, 8, U'0');
}

std::string TOrcamento::NumeroDAV() const {
    // Reads the same field as NumeroPedidoPaf, only wider: a stored "0000001234" reads here as
    // "0000000001234".
    return PadLeft(FNumeroPedidoPaf, 13, U'0');
}

void TOrcamento::SetNumeroDAV(const std::string& Value) {
    // Positions count from 1. "0010000001234" stores "0000001234"; the first three characters are
    // not kept, and NumeroDAV shows zeros in their place.
    FNumeroPedidoPaf = Copy(Value, 4, 10);
}

void TOrcamento::SetSeqNSU(const std::string& Value) {
    int numero = 0;
    // The text is tested before it is stored, so a failure leaves the old value. The text itself
    // is kept, not the number: "007" stays "007".
    if (!Value.empty() && !TryStrToInt(Value, numero))
        throw TKorvelException("Valor atribuído a SeqNSU ('" + Value + "') não é um inteiro válido.");
    FSeqNSU = Value;
}

Currency TOrcamento::ValorDesconto() const {
    // Discount and surcharge share one signed field. With -15.00 this returns 15.00 and
    // ValorAcrescimo returns 0; with 15.00 it is the other way round.
    const Currency v = ValorDescAcresc;
    return v < Currency() ? -v : Currency();
}

Currency TOrcamento::ValorAcrescimo() const {
    const Currency v = ValorDescAcresc;
    return v > Currency() ? v : Currency();
}

// The argument is a function that picks the amount to add from an item. Both cancellation tests
// sit here, so a sum written outside this method would have to repeat them.
template <class F> Currency TOrcamento::SomaItens(F valor) const {
    Currency soma;
    // FItens is read directly because Itens() would create the list, which a const method may not
    // do.
    if (SituacaoOrc == TEnumSituacaoOrc::TEnumSituacaoOrc_Cancelado || !FItens)
        return soma;
    for (const auto& item : *FItens)
        if (item->SituacaoItemOrcamento != TEnumSituacaoItemOrc::soCancelado)
            soma += valor(*item);
    return soma;
}

Currency TOrcamento::ValorFreteProduto() const {
    return SomaItens([](const TOrcamentoItem& i) { return Currency(i.VlrFrete); });
}

Currency TOrcamento::ValorSeguroProduto() const {
    return SomaItens([](const TOrcamentoItem& i) { return Currency(i.VlrSeguro); });
}

Currency TOrcamento::ValorDescAcrescProduto() const {
    return SomaItens([](const TOrcamentoItem& i) { return Currency(i.VlrDescAcrescRateado); });
}

Currency TOrcamento::ValorDescontoProduto() const {
    return SomaItens([](const TOrcamentoItem& i) {
        const Currency v = i.DescAcresc;
        // The sign is kept, unlike in ValorDesconto: items of -2.00, 3.00 and -1.00 give -3.00
        // here and 3.00 in ValorAcrescimoProduto.
        return v < Currency() ? v : Currency();
    });
}

Currency TOrcamento::ValorAcrescimoProduto() const {
    return SomaItens([](const TOrcamentoItem& i) {
        const Currency v = i.DescAcresc;
        return v > Currency() ? v : Currency();
    });
}

Currency TOrcamento::ValorTotalProduto() const {
    return SomaItens([](const TOrcamentoItem& i) { return Currency(i.vTotal); });
}

TKorvelList<TOrcamentoItem>* TOrcamento::Itens() {
    // The quote keeps ownership of the list; the pointer stops being valid once SetObjItens
    // replaces it or the quote is destroyed.
    return CriaSeAusente(FItens);
}

TKorvelList<TOrcamentoAlteracao>* TOrcamento::Alteracoes() {
    return CriaSeAusente(FAlteracoes);
}

TKorvelList<TOrcamentoPagamento>* TOrcamento::Pagamentos() {
    return CriaSeAusente(FPagamentos);
}

TKorvelObject* TOrcamento::Transacao() {
    // The field has the base type and the concrete type is named only here, so the header does
    // without KVUTransacao.h.
    if (!FTransacao)
        FTransacao = std::make_unique<TTransacao>();
    return FTransacao.get();
}

std::string TOrcamentoHelper::MontaChave(const std::string& pFilial, const std::string& pTipoPedido,
                                         const std::string& pNumeroPedido) {
    // Parts are joined without padding. Pass the number as NumeroPedido() returns it when keys
    // must agree in length.
    return pFilial.empty() ? std::string() : pFilial + pTipoPedido + pNumeroPedido;
}

std::unique_ptr<TOrcamento> TOrcamentoHelper::fromJSON(const TJSONValue* pJsonObj) {
    const TJSONValue* o = jsondominio::Objeto(pJsonObj);
    if (o == nullptr)
        return nullptr;
    auto q = std::make_unique<TOrcamento>(jsondominio::Chave(o));
    q->Filial = TJSONUtil::GetStr(o, "Filial");
    // The current value, turned into text, serves as the default, so an absent member leaves the
    // enumeration as the constructor set it. The other enumerations below are read the same way.
    q->TipoPedido = TEnum::TipoPedidoFromStr(TJSONUtil::GetStr(o, "TipoPedido", TEnum::TipoPedidoToStr(q->TipoPedido)));
    q->SetNumeroPedido(TJSONUtil::GetStr(o, "NumeroPedido"));
    // This fills the PAF number, as both names share one field.
    q->SetNumeroDAV(TJSONUtil::GetStr(o, "NumeroDAV"));
    q->PedidoEm = TJSONUtil::GetDateTime(o, "DataPedido");
    // The first due date and the validity are not read from the JSON; both start as the order
    // date.
    q->DataPrimeiroVencimento = q->PedidoEm;
    q->DataValidade = q->PedidoEm;
    // Wrapping the result in a shared_ptr makes the quote an owner; the overload taking a plain
    // pointer would leave the customer with nobody to free it.
    q->SetObjParceiroCliente(std::shared_ptr<TParceiro>(TParceiroHelper::fromJSON(TJSONUtil::GetObj(o, "Cliente"))));
    q->ValorTotalOrc = TJSONUtil::GetCurr(o, "ValorTotal");
    // A positive discount wins and is stored negated, and the surcharge is then not read: a
    // discount of 10.00 with a surcharge of 5.00 stores -10.00. With a discount of 0 the surcharge
    // is stored as it comes.
    const Currency desconto = TJSONUtil::GetCurr(o, "ValorDesconto");
    if (desconto > Currency())
        q->ValorDescAcresc = -desconto;
    else
        q->ValorDescAcresc = TJSONUtil::GetCurr(o, "ValorAcrescimo");
    q->ValorDemaisParcelas = TJSONUtil::GetCurr(o, "ValorParcela");
    q->NumeroParcelas = TJSONUtil::GetInt(o, "QuantidadeParcelas");
    q->ValorSeguro = TJSONUtil::GetCurr(o, "ValorSeguro");
    q->ValorFrete = TJSONUtil::GetCurr(o, "ValorFrete");
    q->SetObjECFImpressao(TECFHelper::fromJSON(TJSONUtil::GetObj(o, "ECFImpressao")));
    q->NumeroCOO = TJSONUtil::GetStr(o, "COOImpressaoDAV");
    q->COOVendaDAV = TJSONUtil::GetStr(o, "COOVendaDAV");
    q->NumeroECFVendaDAV = TJSONUtil::GetStr(o, "NumeroECFVendaDAV");
    q->RegistroValido = TJSONUtil::GetBool(o, "RegistroValido");
    q->SetNumeroPedidoRE(TJSONUtil::GetStr(o, "NumeroPedidoRE"));
    q->SituacaoOrc =
        TEnum::SituacaoOrcFromStr(TJSONUtil::GetStr(o, "Situacao", TEnum::SituacaoOrcToStr(q->SituacaoOrc)));
    q->PendenteEnvioEcommerce = TJSONUtil::GetBool(o, "PendenteEnvioEcommerce");
    q->SituacaoEcommerce = TEnum::SituacaoEcommerceFromStr(
        TJSONUtil::GetStr(o, "SituacaoEcommerce", TEnum::SituacaoEcommerceToStr(q->SituacaoEcommerce)));
    q->TipoEntrega =
        TEnum::TipoEntregaFromStr(TJSONUtil::GetStr(o, "TipoEntrega", TEnum::TipoEntregaToStr(q->TipoEntrega)));
    if (auto plano = TPlanoDePagamentoHelper::fromJSON(TJSONUtil::GetObj(o, "PlanoDePagamento")))
        q->SetObjPlanoDePagamento(std::move(plano));
    if (auto tabela = TTabelaDePrecosHelper::fromJSON(TJSONUtil::GetObj(o, "TabelaDePrecos")))
        q->SetObjTabelaDePrecosOrc(std::move(tabela));
    if (auto e = TEnderecoHelper::fromJSON(TJSONUtil::GetObj(o, "EnderecoCobranca")))
        q->SetObjEnderecoCobranca(std::shared_ptr<TEndereco>(std::move(e)));
    if (auto e = TEnderecoHelper::fromJSON(TJSONUtil::GetObj(o, "EnderecoEntrega")))
        q->SetObjEnderecoEntrega(std::shared_ptr<TEndereco>(std::move(e)));
    if (auto e = TEnderecoHelper::fromJSON(TJSONUtil::GetObj(o, "EnderecoFatura")))
        q->SetObjEnderecoFatura(std::shared_ptr<TEndereco>(std::move(e)));

    // The item list is set even when the array is missing, whereas the lists of changes and
    // payments are created only when a first element is added. The three arrays are looked up by
    // their exact key, without the other spellings TJSONUtil accepts.
    auto itens = std::make_unique<TKorvelList<TOrcamentoItem>>();
    if (const TJSONValue* a = jsondominio::ArrayExato(o, "Itens"))
        for (const TJSONValue& e : *a)
            if (auto item = TOrcamentoItemHelper::fromJSON(&e, q.get()))
                itens->Add(std::move(item));
    q->SetObjItens(std::move(itens));
    // Each child receives the quote's address, which stays valid after the return: moving the
    // unique_ptr does not move the object.
    if (const TJSONValue* a = jsondominio::ArrayExato(o, "Alteracoes"))
        for (const TJSONValue& e : *a)
            if (auto alteracao = TOrcamentoAlteracaoHelper::fromJSON(&e, q.get()))
                q->Alteracoes()->Add(std::move(alteracao));
    if (const TJSONValue* a = jsondominio::ArrayExato(o, "Pagamentos"))
        for (const TJSONValue& e : *a)
            if (auto pagamento = TOrcamentoPagamentoHelper::fromJSON(&e, q.get()))
                q->Pagamentos()->Add(std::move(pagamento));
    return q;
}

TJSONValue TOrcamentoHelper::toJSON(TOrcamento* pObject) {
    if (pObject == nullptr)
        return TJSONValue();
    TOrcamento& q = *pObject;
    TJSONValue o = TJSONValue::object();
    o["Filial"] = TJSONUtil::SetStr(q.Filial);
    o["TipoPedido"] = TJSONUtil::SetStr(TEnum::TipoPedidoToStr(q.TipoPedido));
    o["NumeroPedido"] = TJSONUtil::SetStr(q.NumeroPedido());
    o["NumeroDAV"] = TJSONUtil::SetStr(q.NumeroDAV());
    o["DataPedido"] = jsondominio::Data(q.PedidoEm);
    // The getter creates an empty customer when none is set; Poe leaves the member out only if the
    // conversion gives null.
    jsondominio::Poe(o, "Cliente", TParceiroHelper::toJSON(q.ParceiroCliente()));
    o["ValorTotal"] = TJSONUtil::SetCurr(q.ValorTotalOrc);
    // At most one of these two amounts differs from 0, so fromJSON restores the signed field from
    // the pair.
    o["ValorDesconto"] = TJSONUtil::SetCurr(q.ValorDesconto());
    o["ValorAcrescimo"] = TJSONUtil::SetCurr(q.ValorAcrescimo());
    o["ValorParcela"] = TJSONUtil::SetCurr(q.ValorDemaisParcelas);
    o["QuantidadeParcelas"] = TJSONUtil::SetInt(q.NumeroParcelas);
    o["ValorSeguro"] = TJSONUtil::SetCurr(q.ValorSeguro);
    o["ValorFrete"] = TJSONUtil::SetCurr(q.ValorFrete);
    jsondominio::Poe(o, "ECFImpressao", TECFHelper::toJSON(q.ECFImpressao()));
    o["COOImpressaoDAV"] = TJSONUtil::SetStr(q.NumeroCOO);
    o["COOVendaDAV"] = TJSONUtil::SetStr(q.COOVendaDAV);
    o["NumeroECFVendaDAV"] = TJSONUtil::SetStr(q.NumeroECFVendaDAV);
    o["RegistroValido"] = TJSONUtil::SetBool(q.RegistroValido);
    TJSONValue itens = TJSONValue::array();
    for (const auto& item : *q.Itens()) {
        TJSONValue j = TOrcamentoItemHelper::toJSON(item.get());
        if (!j.is_null())
            itens.push_back(std::move(j));
    }
    o["Itens"] = std::move(itens);
    TJSONValue alteracoes = TJSONValue::array();
    for (const auto& alteracao : *q.Alteracoes()) {
        TJSONValue j = TOrcamentoAlteracaoHelper::toJSON(alteracao.get());
        if (!j.is_null())
            alteracoes.push_back(std::move(j));
    }
    o["Alteracoes"] = std::move(alteracoes);
    return o;
}

std::unique_ptr<TKorvelList<TOrcamento>> TOrcamentoHelper::ListaFromJSON(const TJSONValue* pJsonObj,
                                                                         const std::string& ArrayName) {
    // Gives nullptr when the array is missing and an empty list when it has no usable element.
    const TJSONValue* a = jsondominio::ArrayExato(jsondominio::Objeto(pJsonObj), ArrayName);
    if (a == nullptr)
        return nullptr;
    auto lista = std::make_unique<TKorvelList<TOrcamento>>();
    for (const TJSONValue& e : *a)
        if (auto q = fromJSON(&e))
            lista->Add(std::move(q));
    return lista;
}
