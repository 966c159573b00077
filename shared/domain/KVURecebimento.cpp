/*
 * Implements the instalment receivable, its ordering and its lookup. The Assume methods set a
 * plain pointer for readers and hand the object to a private store that lives as long as the
 * receivable. The setters bring instalment and coupon texts to a fixed form, on which the
 * comparers and the helper's searches then work.
 */
#include "shared/domain/KVURecebimento.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/domain/KVUCheque.h"
#include "shared/domain/KVUTEF.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Gives " 1" for "1", "12" for "12" and "12" for "123".
std::string ParcelaDuasPosicoes(const std::string& pValor) {
    return PreencheEsquerda(Copy(Trim(pValor), 1, 2), U' ', 2);
}

} // namespace

TRecebimento::TRecebimento(std::string pChave) : TKorvelObject(std::move(pChave)) {}

TRecebimento::~TRecebimento() = default;

// Nothing is released before the receivable goes: when a link is assumed again, the earlier object
// stays stored and old pointers to it remain valid.
void TRecebimento::Guarda(std::unique_ptr<TKorvelObject> pObjeto) {
    if (pObjeto)
        FProprios.push_back(std::move(pObjeto));
}

void TRecebimento::AssumeDocEmitido(std::unique_ptr<TKorvelObject> Value) {
    // The pointer must be taken before the move, which leaves Value empty. A null Value clears the
    // link.
    DocEmitido = Value.get();
    Guarda(std::move(Value));
}

void TRecebimento::AssumeUsuario(std::unique_ptr<TUsuario> Value) {
    Usuario = Value.get();
    Guarda(std::move(Value));
}

void TRecebimento::AssumeItemTEF(std::unique_ptr<TItemTEF> Value, std::unique_ptr<TKorvelObject> pTEF) {
    ItemTEF = Value.get();
    Guarda(std::move(Value));
    // No field here points to the operation; it is stored only so that the instalment's reference
    // to it stays valid.
    Guarda(std::move(pTEF));
}

void TRecebimento::AssumeCheque(std::unique_ptr<TCheque> Value) {
    Cheque = Value.get();
    Guarda(std::move(Value));
}

void TRecebimento::SetNumeroParcela(const std::string& Value) {
    FNumeroParcela = Trim(Value).empty() ? std::string() : ParcelaDuasPosicoes(Value);
}

void TRecebimento::SetNumeroSubParcela(const std::string& Value) {
    FNumeroSubParcela = Trim(Value).empty() ? std::string() : ParcelaDuasPosicoes(Value);
}

void TRecebimento::SetSubParcelaOriginal(const std::string& Value) {
    FSubParcelaOriginal = ParcelaDuasPosicoes(Value);
}

void TRecebimento::SetCupomFiscal(const std::string& Value) {
    FCupomFiscal = Copy(Trim(Value), 1, 8);
}

void TRecebimento::SetCodigoOutros(const std::string& Value) {
    FCodigoOutros = Copy(Trim(Value), 1, 5);
}

int TRecebimentoComparerVencimento::Compare(const TRecebimento* a, const TRecebimento* b) {
    // The whole part is the day, so 45000.25 and 45000.75 compare as equal.
    double da = std::trunc(static_cast<double>(a->DataVencimento));
    double db = std::trunc(static_cast<double>(b->DataVencimento));
    return da < db ? -1 : (da > db ? 1 : 0);
}

int TRecebimentoComparerParcela::Compare(const TRecebimento* a, const TRecebimento* b) {
    // The swapped arguments give the descending order: with " 1" as a and " 2" as b the result is
    // positive, so " 2" goes first.
    return AnsiCompareText(b->NumeroParcela() + b->NumeroSubParcela(), a->NumeroParcela() + a->NumeroSubParcela());
}

void TListaRecebimento::OrderByVencimento() {
    Sort<TRecebimentoComparerVencimento>();
}

void TListaRecebimento::Ordena(int (*pCompare)(const TRecebimento*, const TRecebimento*)) {
    std::vector<std::unique_ptr<TRecebimento>> itens;
    // Taking from the front keeps the current order, which the stable sort then preserves among
    // equal items. The objects only change holder, so pointers to them stay valid.
    while (Count() > 0)
        itens.push_back(Extract(0));
    std::stable_sort(itens.begin(), itens.end(),
                     [pCompare](const auto& a, const auto& b) { return pCompare(a.get(), b.get()) < 0; });
    for (auto& item : itens)
        Add(std::move(item));
}

std::string TRecebimentoHelper::ConcatenaChave(const std::string& pCodfil, const std::string& pSequen,
                                               const std::string& pNumpar, const std::string& pSubpar) {
    // Unlike the product and plan keys, an empty branch does not empty the result.
    return pCodfil + pSequen + pNumpar + pSubpar;
}

// Zero for a null or empty list.
int TRecebimentoHelper::GetNrUltimaSubParcela(const TListaRecebimento* pLista) {
    int maior = 0;
    if (pLista)
        for (const auto& r : *pLista)
            maior = std::max(maior, StrParaInt(r->NumeroSubParcela()));
    return maior;
}

TRecebimento* TRecebimentoHelper::GetRecebimentoPelaParcela(const TListaRecebimento* pLista, int pNumeroParcela,
                                                            int pNumeroSubParcela) {
    if (!pLista)
        throw Exception("Lista de recebimentos não foi informada. [GetRecebimentoPelaParcela]");
    // Numbers are compared, so the padded " 1" matches 1. The first match wins and still belongs
    // to the list.
    for (const auto& r : *pLista)
        if (StrParaInt(r->NumeroParcela()) == pNumeroParcela && StrParaInt(r->NumeroSubParcela()) == pNumeroSubParcela)
            return r.get();
    return nullptr;
}
