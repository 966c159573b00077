#pragma once

#include "fiscal/middleware/KVUBase.h"
#include "fiscal/middleware/KVUMiddlewareDAO.h"
#include "platform/rtl/TDateTime.h"

#include <memory>
#include <string>

// Creates the middleware store in an empty database and brings an older one up to the current schema
// version, one step at a time; answers the version record.
class TBaseDAO : public TMiddlewareDAO {
public:
    using TMiddlewareDAO::TMiddlewareDAO;

    // Raises on failure, leaving the store at the last step that went through whole.
    void MigraBase();
    // 0 without table base.
    int GetVersaoBase();
    // 0, 0, 0 without table base.
    std::unique_ptr<TBase> GetBase();
    // The moment of the last NFS-e update, in the store's controls; true, or raises.
    bool AtualizaDataProcessaNFSe(TDateTime pData);

    TScriptErrorAction TrataErroScript(const EDbError& E, const std::string& pSQL) override;

private:
    bool TabelaExiste(const std::string& pSchema, const std::string& pTabela);
    bool ViewExiste(const std::string& pSchema, const std::string& pView);
    void MigraVersao(int pVersao);
    void RemoveFuncoesLog();
    void RecriaGatilhosControle();
    void GeraGatilhosLog();
};
