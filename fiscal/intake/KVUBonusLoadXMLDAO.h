#pragma once

#include "fiscal/intake/KVUBonusLoadDAO.h"
#include "fiscal/intake/KVUXMLTransacoes.h"
#include "shared/domain/KVUTransacao.h"

// The bonus entries of one "BonusDaTransacao" element of the checkout's document. It reads the element and
// the transaction only and opens no query; neither is its own, and the element's document must outlive it.
class TBonusLoadXMLDAO final : public TBonusLoadDAO {
public:
    TBonusLoadXMLDAO(TTransacao* pTransacao, IXMLBonusDaTransacaoType* pXmlListaBonus);

    // A new list on every call. Each bonus owns a new partner and a new user of the transaction's key, and
    // points to the transaction's document and current-account movement. A transaction without user raises
    // "Usuário do bônus não informado.", a value that does not convert its converter's error; no list then.
    std::unique_ptr<TListaObjetos<TBonus>> NewListaBonus() override;

    // Raises: the loader reads one element, not rows.
    void CarregaLista() override;

private:
    IXMLBonusDaTransacaoType* FXmlListaBonus;
    TTransacao* FTransacao;
};
