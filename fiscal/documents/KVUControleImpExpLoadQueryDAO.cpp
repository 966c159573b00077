/*
 * Selects the control rows in a fixed working order, given by the computed column ORDEM and not by
 * the code itself: ROM 001, SEP 002, INV 003, IIN 004, so stock counts come before their items.
 */
#include "fiscal/documents/KVUControleImpExpLoadQueryDAO.h"

#include "shared/db/KVUFuncoesUniDAC.h"
#include "shared/db/KVUSQLAD.h"

TControleImpExpLoadQueryDAO::TControleImpExpLoadQueryDAO(TTransacaoBancoDAO* pTransacao) {
    // AbreQuery writes its SQL into Query, so the query must exist before Inicia starts the load.
    Query = TFuncoesUniDAC::CriaQuery(pTransacao->Conn());
    Inicia();
}

void TControleImpExpLoadQueryDAO::AbreQuery() {
    {
        TSqlAdd sql(Query.get(), false);
        sql.Add("SELECT TABELA, IMPORT, EXPORT, INCLUI, EXCLUI, ALTERA, MANTEM, ULTIMP, ULTEXP, QTDIMP, QTDEXP,");
        sql.Add("       TOTIMP, TOTEXP, CNTIMP, CNTEXP, DIALIM,");
        sql.Add("       CAST(CASE TABELA WHEN 'ROM' THEN '001' WHEN 'SEP' THEN '002' WHEN 'INV' THEN '003'");
        sql.Add("                        WHEN 'IIN' THEN '004' ELSE '999' END AS CHAR(3)) AS ORDEM");
        sql.Add("  FROM KV_IED");
        sql.Add(" WHERE IMPORT = 'T' AND TABELA IN ('SEP', 'INV', 'IIN', 'ROM')");
        sql.Add(" ORDER BY ORDEM, TABELA");
    }
    TControleImpExpLoadDAO::AbreQuery();
}
