/*
 * Stores the whole configuration as one JSON text, choosing between update and insert by whether
 * configuracao already has a row.
 */
#include "fiscal/middleware/KVUCfgMiddlewareSaveDAO.h"

#include "fiscal/middleware/KVUCfgMiddlewareHelper.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/json/KVUJSON.h"

TCfgMiddlewareSaveDAO::TCfgMiddlewareSaveDAO(TTransacaoBancoDAO* pTransacao) : Transacao(pTransacao) {
    Conn = pTransacao ? pTransacao->Conn() : nullptr;
}

bool TCfgMiddlewareSaveDAO::ExisteConfiguracao() {
    auto q = CriaQuery(Transacao);
    q->SQL().Add("SELECT COUNT(*) as QTD from configuracao");
    q->Open();
    const bool existe = q->FieldByName("QTD").AsInteger() > 0;
    q->Close();
    return existe;
}

void TCfgMiddlewareSaveDAO::PersisteConfiguracoesMiddleware(const TCfgMiddleware& pCfg, TRetorno& pRetorno) {
    try {
        const bool existe = ExisteConfiguracao();
        auto q = CriaQuery(Transacao);
        // The update has no where clause and relies on the table holding a single row.
        q->SQL().Add(existe ? "UPDATE configuracao set cfg_config = :cfg_config"
                            : "INSERT INTO configuracao(cfg_config) VALUES (:cfg_config)");
        // Called without a CNPJ filter, as a filtered document would drop the other companies from
        // the stored one.
        q->ParamByName("cfg_config").SetAsString(TCfgMiddlewareHelper::toJSON(pCfg).dump());
        q->ExecSQL();
        pRetorno.Tipo = tfOk;
        pRetorno.Mensagem.clear();
    } catch (const std::exception& e) {
        // The exception ends here, so the caller has to check Tipo before committing.
        pRetorno.Tipo = tfErro;
        pRetorno.Mensagem = "Erro ao gravar as configurações do Middleware " + std::to_string(pCfg.Id) + ":" + e.what();
        GravaLog(pRetorno.Mensagem, true);
    }
}
