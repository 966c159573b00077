#pragma once

#include "fiscal/intake/KVUSangriaOuReforcoLoadDAO.h"
#include "fiscal/intake/KVUXMLTransacoes.h"
#include "shared/domain/KVUTransacao.h"

// The cash withdrawal or reinforcement of one "SangriaOuReforco" element of the checkout's document. It reads
// the element and the transaction only and opens no query; neither is its own, and the element's document
// must outlive it.
class TSangriaOuReforcoLoadXMLDAO final : public TSangriaOuReforcoLoadDAO {
public:
    TSangriaOuReforcoLoadXMLDAO(TTransacao* pTransacao, IXMLSangriaOuReforcoType* pXmlSangriaOuReforco);

    // A new movement on every call, pointing to the transaction's user. A use number outside its table raises
    // EEnumeradorInvalido, a value that does not convert its converter's error; no movement then.
    std::unique_ptr<TSangriaOuReforco> newSangriaOuReforco() override;

    // Raises: the loader reads one element, not rows.
    void CarregaLista() override;

private:
    IXMLSangriaOuReforcoType* FXmlSangriaOuReforco;
    TTransacao* FTransacao;
};
