/*
 * Fixes the sequence of a conversion and leaves the reading to derived classes: document first,
 * then payments, then validation. The finished transaction is returned only if it passes.
 */
#include "fiscal/edocs/exchange/KVUConversorDocE.h"

#include "shared/base/KVUKorvelException.h"
#include "shared/domain/KVUDocEmitidoEletronico.h"
#include "shared/domain/KVUTransacao.h"

TConversorDocE::TConversorDocE(const std::string& pCodfil, const std::string& pNumecf, const std::string& pCodser)
    : FCodfil(pCodfil), FNumecf(pNumecf), FCodser(pCodser) {}

TConversorDocE::~TConversorDocE() = default;

// LePagamentos receives a transaction that already owns its document. An exception at any step
// destroys both.
std::unique_ptr<TTransacao> TConversorDocE::NewTransacao() {
    auto transacao = std::make_unique<TTransacao>();
    transacao->AssumeDocEmitido(NewDocEmitidoEletronico());
    LePagamentos(transacao.get());
    ValidaTransacao(transacao.get());
    return transacao;
}

void TConversorDocE::ValidaTransacao(const TTransacao* pTransacao) {
    if (pTransacao == nullptr) {
        throw TKorvelException("Transação não foi extraída do arquivo.");
    }
    // The cast also yields null when there is no document, which makes the Modelo access below
    // valid.
    if (dynamic_cast<const TDocEmitidoEletronico*>(pTransacao->DocEmitido) == nullptr) {
        throw TKorvelException("Documento emitido da transação não é eletrônico.");
    }
    const TEnumModeloDocumento modelo = pTransacao->DocEmitido->Modelo;
    // Only these two consumer models must have a payment.
    if ((modelo == TEnumModeloDocumento::mdNFCe || modelo == TEnumModeloDocumento::mdCFeSAT) &&
        pTransacao->ListaPagamentos.Count() == 0) {
        throw TKorvelException("Transação não possui meios de pagamento.");
    }
}
