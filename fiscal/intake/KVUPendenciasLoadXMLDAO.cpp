/*
 * Converts a collection of pending-item elements into a list of domain objects. The three
 * overloads that take a collection differ only in its type and forward to the Carrega template.
 * The operations without an argument raise, as they have no collection to read.
 */
#include "fiscal/intake/KVUPendenciasLoadXMLDAO.h"

#include "shared/base/KVUFuncoes.h"
#include "shared/enums/KVUEnumeradores.h"

TPendenciasLoadXMLDAO::TPendenciasLoadXMLDAO(TTransacao* pTransacao) : FTransacao(pTransacao) {}

std::unique_ptr<TListaObjetos<TPendencia>> TPendenciasLoadXMLDAO::NewPendencias() {
    throw Exception("TPendenciasLoadXMLDAO.NewPendencias não implementado.");
}

void TPendenciasLoadXMLDAO::CarregaLista() {
    throw Exception("TPendenciasLoadXMLDAO.CarregaLista não implementado.");
}

// L needs only Count() and an Items(i) that yields IXMLPendenciaType*. The definition can stay out
// of the header because its callers are in this file.
template <class L> std::unique_ptr<TListaObjetos<TPendencia>> TPendenciasLoadXMLDAO::Carrega(L* pXml) {
    auto lista = std::make_unique<TListaObjetos<TPendencia>>();
    for (int i = 0, n = pXml->Count(); i < n; ++i) {
        IXMLPendenciaType* x = pXml->Items(i);
        auto p = std::make_unique<TPendencia>();
        p->Id = StrParaInt64(x->Id());
        p->FinanceiroOriginalId = StrParaInt64(x->FinanceiroOriginalId());
        p->TransacaoOriginalId = StrParaInt64(x->TransacaoOriginalId());
        p->Valor = TextoPontoParaCurr(x->Valor());
        p->Solucao = TEnum::SolucaoPendenciaFromStr(x->Solucao());
        // Not read from the element: an item starts at instalment 1 with its whole value open, so
        // a value of 30 leaves 30 remaining.
        p->UltimaParcela = 1;
        p->ValorRestante = p->Valor;
        lista->push_back(std::move(p));
    }
    return lista;
}

std::unique_ptr<TListaObjetos<TPendencia>> TPendenciasLoadXMLDAO::NewPendencias(IXMLCaixaPendenciasType* pXml) {
    return Carrega(pXml);
}

std::unique_ptr<TListaObjetos<TPendencia>> TPendenciasLoadXMLDAO::NewPendencias(IXMLRecebimentosPendenciasType* pXml) {
    return Carrega(pXml);
}

std::unique_ptr<TListaObjetos<TPendencia>>
TPendenciasLoadXMLDAO::NewPendencias(IXMLCancelamentoDevolucaoPendenciasType* pXml) {
    return Carrega(pXml);
}
