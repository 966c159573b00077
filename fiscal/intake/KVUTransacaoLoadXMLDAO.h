#pragma once

#include "fiscal/intake/KVUTransacaoLoadDAO.h"
#include "fiscal/intake/KVUXMLTransacoes.h"
#include "platform/xml/TXMLDocument.h"

#include <memory>
#include <string>

// The transactions of the checkout's "Transacoes" document, each with its participant, addresses, blocks,
// postings and the object of its operation, built by the operation loaders. Creating it opens no query.
class TTransacaoLoadXMLDAO final : public TTransacaoLoadDAO {
public:
    TTransacaoLoadXMLDAO();
    ~TTransacaoLoadXMLDAO() override;

    // Parses the text into the loader's document: false for an empty or malformed text, whose cause goes to
    // the plain log with the text masked (passwords emptied, typed-in card numbers cut to their last four).
    bool addXML(const std::string& pXml);
    // A document whose root is not "Transacoes" gives an empty list and a log entry; an error while a
    // transaction is read propagates unchanged and hands nothing back.
    std::unique_ptr<TKorvelList<TTransacao>> newTransacoes() override;

    // Raises: the loader reads a document, not rows.
    void CarregaLista() override;

private:
    std::unique_ptr<TTransacao> LeTransacao(IXMLTransacoesType* pXmlTransacoes, IXMLTransacaoType* x);

    std::unique_ptr<TXMLDocument> FXmlDoc;
};
