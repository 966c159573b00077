/*
 * Loads one payment plan from KV_PLA by splitting its joined key into branch and code, binding
 * both, and raising TKorvelException when no row matches.
 */
#include "fiscal/dataaccess/KVUPlanoPagamentoDAO.h"

#include "fiscal/dataaccess/KVUConsultaLojane.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/domain/KVUPlanoDePagamento.h"

std::unique_ptr<TPlanoDePagamento> TPlanoPagamentoDAO::carregaPlanoPagamento(const std::string& pChave) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT PLA.FILPGT, PLA.CODPGT, PLA.DESPGT FROM KV_PLA PLA");
        sql.Add(" WHERE PLA.FILPGT = :FILPGT AND PLA.CODPGT = :CODPGT");
        sql.SetParam("FILPGT", TPlanoDePagamentoHelper::ExtraiFilialDaChave(pChave));
        sql.SetParam("CODPGT", TPlanoDePagamentoHelper::ExtraiCodigoDaChave(pChave));
    });
    if (q->IsEmpty())
        throw TKorvelException("Não foi encontrado Plano de Pagamento com a chave: " + pChave);
    const std::string filial = q->FieldByName("FILPGT").AsString();
    const std::string codigo = q->FieldByName("CODPGT").AsString();
    // The key is joined again from the row's own columns, so it agrees with Filial and Codigo:
    // branch 001 and code 12 give 00112.
    auto plano = std::make_unique<TPlanoDePagamento>(filial + codigo);
    plano->Filial = filial;
    plano->Codigo = codigo;
    plano->Descricao = q->FieldByName("DESPGT").AsString();
    return plano;
}
