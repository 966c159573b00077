#pragma once

#include "fiscal/intake/KVULancamentosFinanceirosLoadDAO.h"
#include "fiscal/intake/KVUXMLTransacoes.h"
#include "shared/domain/KVUTransacao.h"

#include <memory>

// The financial postings of one "LancamentosFinanceiros" element of the checkout's document: one posting
// per "LancamentoFinanceiro", of the kind its means letter and its detail give. It reads the element only,
// and opens no query; neither the element nor the transaction is its own, and the element's document must
// outlive it.
class TLancamentosFinanceirosLoadXMLDAO final : public TLancamentosFinanceirosLoadDAO {
public:
    TLancamentosFinanceirosLoadXMLDAO(TTransacao* pTransacao,
                                      IXMLLancamentosFinanceirosType* pXmlLancamentosFinanceiros);

    // A new list on every call. An element of no kind raises "Lançamento financeiro inválido.", an unknown
    // means letter EEnumeradorInvalido, a value that does not convert its converter's error; no list then.
    std::unique_ptr<TKorvelList<TLancamentoFinanceiro>> newLancamentosFinanceiros() override;

    // Raises: the loader reads one element, not rows.
    void CarregaLista() override;

private:
    using TLancamento = std::unique_ptr<TLancamentoFinanceiro>;
    static TLancamento newLancamentoDinheiro(IXMLLancamentoFinanceiroType* pXml);
    static TLancamento newLancamentoCambio(IXMLLancamentoFinanceiroType* pXml);
    static TLancamento newLancamentoCartaoManual(IXMLLancamentoFinanceiroType* pXml);
    static TLancamento newLancamentoCarne(IXMLLancamentoFinanceiroType* pXml);
    static TLancamento newLancamentoContaCorrente(IXMLLancamentoFinanceiroType* pXml);
    static TLancamento newLancamentoCheques(IXMLLancamentoFinanceiroType* pXml);
    static TLancamento newLancamentoOutrosMeios(IXMLLancamentoFinanceiroType* pXml);
    static TLancamento newLancamentoTEF(IXMLLancamentoFinanceiroType* pXml);
    static TLancamento newLancamentoTitulos(IXMLLancamentoFinanceiroType* pXml);
    // The posting of the last kind whose test holds, or null.
    static TLancamento newLancamento(IXMLLancamentoFinanceiroType* pXml);
    static void PreencheLancamento(TLancamentoFinanceiro& pLancamento, IXMLLancamentoFinanceiroType* pXml);

    IXMLLancamentosFinanceirosType* FXmlLancamentosFinanceiros;
    [[maybe_unused]] TTransacao* FTransacao;
};
