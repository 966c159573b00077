/*
 * Turns the receipt items of one XML element into a list of domain objects. For each item,
 * newRecebimento hands the text of "Tipo" to NovoRecebimento, which finds the class in a fixed
 * table, and then fills the new object from the item's texts. Amounts pass through
 * TextoPontoParaCurr. The list is returned after the last item, so an error on one item discards
 * those already read.
 */
#include "fiscal/intake/KVURecebimentosDeClientesLoadXMLDAO.h"

#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"

#include <string_view>

namespace {

// The class of each receipt kind, by the text of "Tipo"; a kind not listed has none.
struct TClasseRecebimento {
    std::string_view Tipo;
    std::unique_ptr<TRecebimentoDeCliente> (*Novo)();
};

template <class T> std::unique_ptr<TRecebimentoDeCliente> Novo() {
    return std::make_unique<T>();
}

// Matched by exact text and not by number: "1" finds its row, while "01" or an empty text finds
// none and ends in the exception of NovoRecebimento.
constexpr TClasseRecebimento Classes[] = {
    {"1", Novo<TRecebimentoDeClienteParcela>}, {"3", Novo<TRecebimentoDeClienteParcela>},
    {"2", Novo<TRecebimentoDeClienteCheque>},  {"6", Novo<TRecebimentoDeClienteCheque>},
    {"5", Novo<TRecebimentoDeClienteCC>},      {"7", Novo<TRecebimentoDeClienteLimiteDeCredito>},
};

std::unique_ptr<TRecebimentoDeCliente> NovoRecebimento(const std::string& pTipo) {
    for (const TClasseRecebimento& c : Classes)
        if (c.Tipo == pTipo)
            return c.Novo();
    throw TKorvelException("Tipo de Recebimento não implementado.");
}

} // namespace

TRecebimentosDeClientesLoadXMLDAO::TRecebimentosDeClientesLoadXMLDAO(
    TTransacao* pTransacao, IXMLRecebimentosDeClientesType* pXMLRecebimentosDeClientes)
    : FXmlRecebimentosDeClientes(pXMLRecebimentosDeClientes), FTransacao(pTransacao) {}

void TRecebimentosDeClientesLoadXMLDAO::CarregaLista() {
    throw Exception("TRecebimentosDeClientesLoadXMLDAO.CarregaLista não implementado.");
}

std::unique_ptr<TListaObjetos<TRecebimentoDeCliente>> TRecebimentosDeClientesLoadXMLDAO::newRecebimento() {
    auto lista = std::make_unique<TListaObjetos<TRecebimentoDeCliente>>();
    for (int i = 0, n = FXmlRecebimentosDeClientes->Count(); i < n; ++i) {
        IXMLRecebimentoType* x = FXmlRecebimentosDeClientes->Items(i);
        std::unique_ptr<TRecebimentoDeCliente> r = NovoRecebimento(x->Tipo());
        r->Documento = x->Documento();
        // The kind has to be stored besides the class, because two kinds can share one: "1" and
        // "3" both give a TRecebimentoDeClienteParcela.
        r->SetTipoStr(x->Tipo());
        r->Chave = x->Chave();
        r->ValorOriginal = TextoPontoParaCurr(x->ValorOriginal());
        r->Desconto = TextoPontoParaCurr(x->Desconto());
        r->Multa = TextoPontoParaCurr(x->Multa());
        r->Juros = TextoPontoParaCurr(x->Juros());
        r->Abatimento = TextoPontoParaCurr(x->Abatimento());
        r->Acrescimos = TextoPontoParaCurr(x->Acrescimos());
        r->ValorRecebido = TextoPontoParaCurr(x->ValorRecebido());
        r->SaldoDevedor = TextoPontoParaCurr(x->SaldoDevedor());
        // Starts at the full original amount; neither ValorRecebido nor the discount read above is
        // taken off here.
        r->ValorRestante = r->ValorOriginal;
        r->Observacao = x->Observacao();
        lista->push_back(std::move(r));
    }
    return lista;
}
