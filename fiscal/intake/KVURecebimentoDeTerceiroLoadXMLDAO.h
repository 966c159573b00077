#pragma once

#include "fiscal/intake/KVURecebimentoDeTerceiroLoadDAO.h"
#include "fiscal/intake/KVUXMLTransacoes.h"
#include "shared/domain/KVUTransacao.h"

// The receipt on behalf of others of a bill, a phone top-up, a gas voucher or a gift voucher of the
// checkout's document, each given to its own operation. It opens no query; the transaction is not its own.
class TRecebimentoDeTerceiroLoadXMLDAO final : public TRecebimentoDeTerceiroLoadDAO {
public:
    explicit TRecebimentoDeTerceiroLoadXMLDAO(TTransacao* pTransacao);

    // A new one-element list on every call; a value that does not convert raises its converter's error.
    std::unique_ptr<TKorvelList<TRecebimentoDeTerceiro>>
    NewRecebimento(IXMLRecebimentoDeTerceiroType* pXmlRecebimentoDeTerceiro);
    std::unique_ptr<TKorvelList<TRecebimentoDeTerceiro>> NewRecebimento(IXMLRecargaTelefoneType* pXmlRecargaTelefone);
    std::unique_ptr<TKorvelList<TRecebimentoDeTerceiro>> NewRecebimento(IXMLValeGasType* pXmlValeGas);
    // A gift voucher becomes a gas-voucher receipt.
    std::unique_ptr<TKorvelList<TRecebimentoDeTerceiro>> NewRecebimento(IXMLValePresenteType* pXmlValePresente);

    // Raise: the loader is given its element with each call, and reads no rows.
    std::unique_ptr<TKorvelList<TRecebimentoDeTerceiro>> NewRecebimento() override;
    void CarregaLista() override;

private:
    // The receipt of the transaction, paid at its end, in a new list.
    std::unique_ptr<TKorvelList<TRecebimentoDeTerceiro>> Lista(std::unique_ptr<TRecebimentoDeTerceiro> pRecebimento);
    // A top-up or voucher: its value is the document's and the charged one.
    static void PreencheValor(TRecebimentoDeTerceiro& pRecebimento, const std::string& pCorrespondente,
                              const std::string& pValor);

    TTransacao* FTransacao;
};
