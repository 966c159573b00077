#pragma once

#include "fiscal/intake/KVUPagamentosLoadDAO.h"
#include "fiscal/intake/KVUXMLTransacoes.h"
#include "shared/domain/KVUTransacao.h"

#include <memory>
#include <string>

// The payments of one "LancamentosFinanceiros" element of the checkout's document: one payment per
// "LancamentoFinanceiro", with the card data of a TEF or hand-typed card. It reads the element only and
// opens no query; neither the element nor the transaction is its own, and the element's document must
// outlive it.
class TPagamentosLoadXMLDAO final : public TPagamentosLoadDAO {
public:
    TPagamentosLoadXMLDAO(TTransacao* pTransacao, IXMLLancamentosFinanceirosType* pXmlLancamentosFinanceiros);

    // A new list on every call, and the transaction's Valor and ValorEntrada grow by the elements' values on
    // every call. An unknown means letter raises EEnumeradorInvalido, a value that does not convert its
    // converter's error; the list is not handed back then and the transaction keeps its values.
    std::unique_ptr<TKorvelList<TPagamento>> newPagamentos() override;

    // Raises: the loader reads one element, not rows.
    void CarregaLista() override;

private:
    static void PreencheCartao(TPagamento& pPagamento, const std::string& pBandeira, const std::string& pDocumento,
                               const std::string& pCodigo, const std::string& pAutorizacao,
                               TEnumTipoIntegracaoPagamento pIntegracao);

    IXMLLancamentosFinanceirosType* FXmlLancamentosFinanceiros;
    TTransacao* FTransacao;
};
