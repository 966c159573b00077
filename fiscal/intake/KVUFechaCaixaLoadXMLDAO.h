#pragma once

#include "fiscal/intake/KVUFechaCaixaLoadDAO.h"
#include "fiscal/intake/KVUXMLTransacoes.h"
#include "shared/domain/KVUTransacao.h"

// The cash closing of one "FechaCaixa" element of the checkout's document, with its counts and summary
// lines. It reads the element and the transaction only and opens no query; neither is its own, and the
// element's document must outlive it.
class TFechaCaixaLoadXMLDAO final : public TFechaCaixaLoadDAO {
public:
    TFechaCaixaLoadXMLDAO(TTransacao* pTransacao, IXMLFechaCaixaType* pXmlFechaCaixa);

    // A new closing on every call, with a user of its own. An unknown means code raises EEnumeradorInvalido,
    // a value that does not convert its converter's error; no closing then.
    std::unique_ptr<TFechaCaixa> newFechaCaixa() override;

    // Raises: the loader reads one element, not rows.
    void CarregaLista() override;

private:
    IXMLFechaCaixaType* FXmlFechaCaixa;
    TTransacao* FTransacao;
};
