/*
 * Supplies the query that selects one stock count by branch and sequence, then leaves opening and
 * reading to the base classes.
 */
#include "fiscal/documents/KVUInventarioLoadQueryDAO.h"

#include "shared/db/KVUFuncoesUniDAC.h"
#include "shared/db/KVUSQLAD.h"

TInventarioLoadQueryDAO::TInventarioLoadQueryDAO(const std::string& pFilial, TTransacaoBancoDAO* pTransacao,
                                                 const std::string& pSequencia)
    : TInventarioLoadDAO(pFilial, pSequencia) {
    // Query must exist before Inicia, because AbreQuery writes its statement into it.
    Query = TFuncoesUniDAC::CriaQuery(pTransacao->Conn());
    Inicia();
}

void TInventarioLoadQueryDAO::AbreQuery() {
    {
        TSqlAdd sql(Query.get(), false);
        sql.Add("SELECT INV.* FROM KV_INV INV");
        sql.Add(" WHERE INV.CODFIL = :CODFIL AND INV.SEQUEN = :SEQUEN");
        sql.SetParam("CODFIL", FFilial);
        sql.SetParam("SEQUEN", FSequencia);
    }
    TInventarioLoadDAO::AbreQuery();
}
