/*
 * Loads each row of configuracao that has a document into a TCfgMiddleware, with
 * TCfgMiddlewareHelper doing the conversion and the base class running the query.
 */
#include "fiscal/middleware/KVUCfgMiddlewareLoadDAO.h"

#include "fiscal/middleware/KVUCfgMiddlewareHelper.h"
#include "platform/rtl/Exception.h"
#include "shared/json/KVUJSON.h"
#include "shared/json/KVUJSONUtil.h"

TCfgMiddlewareLoadDAO::TCfgMiddlewareLoadDAO(TTransacaoBancoDAO* pTransacao) {
    List = std::make_unique<TLista>();
    Conn = pTransacao->Conn();
    Query = std::make_unique<TDbQuery>(Conn);
    Inicia();
}

void TCfgMiddlewareLoadDAO::AbreQuery() {
    Query->SQL().Clear();
    Query->SQL().Add("select cfg_id, cfg_config from configuracao");
    TListDAO::AbreQuery();
}

void TCfgMiddlewareLoadDAO::CarregaLista() {
    if (Query->IsEmpty())
        return;
    for (First(); !Eof(); Next()) {
        const std::string texto = Query->FieldByName("cfg_config").AsString();
        if (texto.empty())
            continue;
        const TJSONValue json = TJSONUtil::Analisa(texto);
        // Valid JSON of another kind, such as [], raises and ends the load, while unparsable text
        // goes on as null and becomes defaults.
        if (!json.is_discarded() && !json.is_object())
            throw EInvalidCast("Invalid class typecast");
        auto cfg = TCfgMiddlewareHelper::fromJSON(json.is_discarded() ? nullptr : &json);
        // The identity comes from the row: cfg_id 7 gives Id 7 and Chave "7".
        cfg->Id = Query->FieldByName("cfg_id").AsInteger();
        cfg->Chave = std::to_string(cfg->Id);
        List->Add(std::move(cfg));
    }
}
