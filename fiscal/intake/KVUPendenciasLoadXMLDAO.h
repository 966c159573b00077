#pragma once

#include "fiscal/intake/KVUPendenciasLoadDAO.h"
#include "fiscal/intake/KVUXMLTransacoes.h"
#include "shared/domain/KVUTransacao.h"

// The pending items of a cash closing, of a pending-item receipt or of a cancellation of the checkout's
// document, each collection given to its own operation. It opens no query; the transaction is not its own.
class TPendenciasLoadXMLDAO final : public TPendenciasLoadDAO {
public:
    explicit TPendenciasLoadXMLDAO(TTransacao* pTransacao);

    // A new list on every call. A solution letter outside its table raises EEnumeradorInvalido, a value that
    // does not convert its converter's error; no list then.
    std::unique_ptr<TListaObjetos<TPendencia>> NewPendencias(IXMLCaixaPendenciasType* pXmlCaixaPendencias);
    std::unique_ptr<TListaObjetos<TPendencia>>
    NewPendencias(IXMLRecebimentosPendenciasType* pXmlRecebimentosPendencias);
    std::unique_ptr<TListaObjetos<TPendencia>>
    NewPendencias(IXMLCancelamentoDevolucaoPendenciasType* pXmlCancelamentoDevolucaoPendencias);

    // Raise: the loader is given its collection with each call, and reads no rows.
    std::unique_ptr<TListaObjetos<TPendencia>> NewPendencias() override;
    void CarregaLista() override;

private:
    template <class L> static std::unique_ptr<TListaObjetos<TPendencia>> Carrega(L* pXml);

    [[maybe_unused]] TTransacao* FTransacao;
};
