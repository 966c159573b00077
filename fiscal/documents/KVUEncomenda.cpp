/*
 * Holds a supplier order in memory and normalises its key. The constructor gives it an empty DAV
 * item and an empty purchase order of its own, so both references can be followed before real ones
 * are set.
 */
#include "fiscal/documents/KVUEncomenda.h"

#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/domain/KVUOrcamento.h"

namespace {

// SetSituacaoEncomenda recognises only the statuses listed here.
constexpr TEnumSituacaoEncomenda kSituacoes[] = {
    TEnumSituacaoEncomenda::seAEncomendar,
    TEnumSituacaoEncomenda::seCancelado,
    TEnumSituacaoEncomenda::seEncomendado,
    TEnumSituacaoEncomenda::seRecebido,
};

} // namespace

TEncomenda::TEncomenda(const std::string& pChave)
    : TKorvelObject(pChave),
      FItemOrcamento(std::make_shared<TOrcamentoItem>(std::make_shared<TOrcamento>(), false, false)),
      FPedidoProprio(std::make_unique<TPedidoDeCompra>()) {
    FItemProprio = &TPedidoDeCompraItem::Cria({}, FPedidoProprio.get());
    FPedidoDeCompraItem = FItemProprio;
}

TEncomenda::~TEncomenda() = default;

void TEncomenda::SetFilial(const std::string& Value) {
    // "7" becomes "007", and a blank branch "000".
    FFilial = PreencheEsquerda(Trim(Value), U'0', 3);
}

void TEncomenda::SetSequen(const std::string& Value) {
    const std::string v = Trim(Value);
    // "42" becomes eight blanks plus "42"; criaEncomenda relies on a blank one staying empty.
    FSequen = v.empty() ? v : PreencheEsquerda(v, U' ', 10);
}

std::string TEncomenda::getSituacaoEncomendaStr() const {
    return TEnum::SituacaoEncomendaToStr(SituacaoEncomenda);
}

void TEncomenda::SetSituacaoEncomenda(const std::string& pSituacao) {
    for (TEnumSituacaoEncomenda s : kSituacoes)
        if (pSituacao == TEnum::SituacaoEncomendaToStr(s))
            SituacaoEncomenda = s;
}

std::unique_ptr<TEncomenda> TEncomenda::Clone() const {
    // The constructor gives the copy its own empty purchase-order item.
    auto c = std::make_unique<TEncomenda>(Chave);
    c->FFilial = FFilial;
    c->FSequen = FSequen;
    c->QtdEncomenda = QtdEncomenda;
    c->FItemOrcamento = FItemOrcamento;
    c->SituacaoEncomenda = SituacaoEncomenda;
    c->DataAlteracao = DataAlteracao;
    c->DataInclusao = DataInclusao;
    return c;
}
