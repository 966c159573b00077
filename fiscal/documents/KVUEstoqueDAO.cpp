/*
 * Looks up a stock in TD_MUL by its description; of several matches the first row returned is
 * used.
 */
#include "fiscal/documents/KVUEstoqueDAO.h"

#include "fiscal/dataaccess/KVUConsultaLojane.h"
#include "shared/base/KVUKorvelException.h"

std::unique_ptr<TEstoque> TEstoqueDAO::ConsultaEstoquePelaDescricao(const std::string& pDescricao) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT CODTAB, MULATI, DESMUL, SUGEST, MULWEB FROM TD_MUL WHERE DESMUL = :DESMUL");
        sql.SetParam("DESMUL", pDescricao);
    });
    if (q->IsEmpty())
        throw TKorvelException("Estoque \"" + pDescricao + "\" não encontrado.");
    // CODTAB is read twice, as text for the key and as a number for Codigo.
    auto estoque = std::make_unique<TEstoque>(q->FieldByName("CODTAB").AsString());
    estoque->Codigo = q->FieldByName("CODTAB").AsInteger();
    estoque->Descricao = q->FieldByName("DESMUL").AsString();
    return estoque;
}
