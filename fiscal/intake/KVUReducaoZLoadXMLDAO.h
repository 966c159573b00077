#pragma once

#include "fiscal/intake/KVUReducaoZLoadDAO.h"
#include "fiscal/intake/KVUXMLTransacoes.h"
#include "shared/domain/KVUTransacao.h"

// The reduction Z of one "LeituraZ" element of the checkout's document, with the day's totalisers and the
// three fixed ones. It reads the element and the transaction only and opens no query; neither is its own,
// and the element's document must outlive it.
class TReducaoZLoadXMLDAO final : public TReducaoZLoadDAO {
public:
    TReducaoZLoadXMLDAO(TTransacao* pTransacao, IXMLLeituraZType* pXmlReducaoZ);

    // Branch, ECF, "Data" and "CRO" joined as they stand.
    std::string GetChaveAtual() override;
    // A new reduction on every call; a value that does not convert raises its converter's error.
    std::unique_ptr<TReducaoZ> newReducaoZ() override;

    // Raises: the loader reads one element, not rows.
    void CarregaLista() override;

private:
    IXMLLeituraZType* FXmlLeituraZ;
    TTransacao* FTransacao;
};
