/*
 * Inserts one credit request into KV_ACR, taking the branch and customer from the transaction and
 * the amount and remark from the request. PersisteSolicitacao prepares the statement, has the
 * private method bind its parameters, and runs it. Errors derived from std::exception are turned
 * into a result, so the caller must check the returned type.
 */
#include "fiscal/documents/KVUSolicitaCreditoDAO.h"

#include "shared/base/KVUFuncoes.h"
#include "shared/dao/KVUConexaoLojaneBancoDAO.h"
#include "shared/db/KVUSQLAD.h"
#include "shared/domain/KVUSolicitaCredito.h"
#include "shared/domain/KVUTransacao.h"

#include <exception>
#include <string>

TRetorno TSolicitaCreditoDAO::PersisteSolicitacao(const TSolicitaCredito& pSolicitaCredito,
                                                  const TTransacao& pTransacao) {
    // Step 1.
    TRetorno r{tfOk, {}};
    // Creating the query and binding are inside the try as well, so their failures are reported
    // just like those of the insert.
    try {
        // Step 2.
        auto q = FDB->NewQuery();
        TSqlAdd sql(q.get(), true);
        sql.Add("INSERT INTO KV_ACR (CODFIL, FILCLI, CODCLI, NUMDOC, FLGACR, VLRPRE, OBSERV)");
        sql.Add(" VALUES (:CODFIL, :FILCLI, :CODCLI, :NUMDOC, :FLGACR, :VLRPRE, :OBSERV)");
        // The text goes to the query before the parameters are bound by name.
        sql.MoveToQuery();
        PreencheParametrosSolicitacao(sql, pSolicitaCredito, pTransacao);
        q->ExecSQL();
    } catch (const std::exception& e) {
        // Step 3.
        r.Tipo = tfErro;
        // Branch, ECF and transaction id are included so that the log entry can be traced to its
        // sale.
        r.Mensagem = "Erro ao persistir Análise de Crédito.\r\nFilial: " + pTransacao.Filial +
                     "\r\nECF: " + pTransacao.NumeroECF + "\r\nID: " + std::to_string(pTransacao.Id) +
                     "\r\nMensagem: " + e.what() + ".";
        GravaLog(r.Mensagem, true);
    }
    return r;
}

// Each name here must match a placeholder of the INSERT; a new column needs changes in both
// places.
void TSolicitaCreditoDAO::PreencheParametrosSolicitacao(TSqlAdd& pSqlAdd, const TSolicitaCredito& pSolicitaCredito,
                                                        const TTransacao& pTransacao) {
    // Without a participant the customer is NULL, which the table refuses.
    const TParceiro* participante = pTransacao.Participante;
    pSqlAdd.SetParam("CODFIL", pTransacao.Filial);
    pSqlAdd.SetParam("FILCLI", participante ? participante->FilCli : std::string());
    pSqlAdd.SetParam("CODCLI", participante ? participante->CodCli : std::string());
    pSqlAdd.SetParam("NUMDOC", participante ? participante->Documento : std::string());
    // A new request starts as open, whatever the caller passes.
    pSqlAdd.SetParam(
        "FLGACR", TEnum::SituacaoAnaliseCreditoToStr(TEnumSituacaoAnaliseCredito::TEnumSituacaoAnaliseCreditoAberto));
    pSqlAdd.SetParam("VLRPRE", pSolicitaCredito.ValorSolicitado);
    pSqlAdd.SetParam("OBSERV", pSolicitaCredito.Observacao);
}
