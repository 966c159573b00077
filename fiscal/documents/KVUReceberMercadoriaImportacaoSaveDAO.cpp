/*
 * Moves the items of an issued import document from in transit to received. The document is found
 * by its four outer keys, checked for its nature and situation, and its items are then updated by
 * branch and SEQUEN. A refusal or database error inside travels as an exception through the
 * savepoint, which is settled first, and reaches the caller as a tfErro result. Nothing is
 * committed here.
 */
#include "fiscal/documents/KVUReceberMercadoriaImportacaoSaveDAO.h"

#include "fiscal/documents/KVUPontoDeSalvamento.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/dao/KVUConexaoLojaneBancoDAO.h"
#include "shared/db/KVUSQLAD.h"

// pDB is used at once and must not be null; Conn is the connection whose transaction the savepoint
// belongs to.
TReceberMercadoriaImportacaoSaveDAO::TReceberMercadoriaImportacaoSaveDAO(TConexaoLojaneBancoDAO* pDB)
    : FDB(pDB), FTransacao(pDB->TransacaoBancoDAO()) {
    Conn = pDB->Conn();
}

TReceberMercadoriaImportacaoSaveDAO::~TReceberMercadoriaImportacaoSaveDAO() = default;

TRetorno TReceberMercadoriaImportacaoSaveDAO::ReceberMercadoriaImportacao(const std::string& pCODFIL,
                                                                          const std::string& pNUMECF,
                                                                          const std::string& pCODSER,
                                                                          const std::string& pNUMNOT) {
    try {
        // The return type is spelled out because a braced list such as {tfOk, "OK"} gives a lambda
        // nothing to deduce it from.
        return GravaSobPontoDeSalvamento(Conn, [&]() -> TRetorno {
            // Step 1.
            const auto nota = CarregaNota(pCODFIL, pNUMECF, pCODSER, pNUMNOT);
            // Steps 2 and 3.
            if (nota->TipoNatureza != TEnumTipoNatureza::TEnumTipoNatureza_Importacao)
                throw TKorvelException("Nota informada não é de importação");
            // Both checks come before the update, so a refused document has no item changed.
            if (nota->Situacao == TEnumSituacaoDocEmitido::tfCancelada)
                throw TKorvelException("Nota informada encontra-se cancelada");
            // Step 4.
            AtualizaTransito(*nota);
            // The number of rows changed is not looked at: a second call for the same document
            // finds nothing in transit and still answers OK.
            return {tfOk, "OK"};
        });
    } catch (const std::exception& e) {
        // Step 5.
        return {tfErro, std::string("**ABORTE** ") + e.what()};
    }
}

std::unique_ptr<TReceberMercadoriaImportacao>
TReceberMercadoriaImportacaoSaveDAO::CarregaNota(const std::string& pCODFIL, const std::string& pNUMECF,
                                                 const std::string& pCODSER, const std::string& pNUMNOT) {
    auto q = CriaQuery();
    {
        TSqlAdd sql(q.get(), false);
        // The inner join supplies TIPNAT, so a document whose nature is not in TD_NAT counts as
        // not found.
        sql.Add("SELECT VEN.CODFIL, VEN.SEQUEN, VEN.CODNAT, VEN.NUMECF, VEN.CODSER, VEN.NUMNOT, VEN.FLGEST,");
        sql.Add("       DNAT.TIPNAT");
        sql.Add("  FROM KV_VEN VEN");
        sql.Add("  JOIN TD_NAT DNAT ON DNAT.CODTAB = VEN.CODNAT");
        sql.Add(
            " WHERE VEN.CODFIL = :CODFIL AND VEN.NUMECF = :NUMECF AND VEN.CODSER = :CODSER AND VEN.NUMNOT = :NUMNOT");
        sql.SetParam("CODFIL", pCODFIL);
        sql.SetParam("NUMECF", pNUMECF);
        sql.SetParam("CODSER", pCODSER);
        sql.SetParam("NUMNOT", pNUMNOT);
    }
    q->Open();
    if (q->IsEmpty())
        throw TKorvelException("Nota não encontrada: Filial: " + pCODFIL + " ECF: " + pNUMECF + " Série: " + pCODSER +
                               " Número: " + pNUMNOT);
    return MontaNota(*q);
}

// Reads the current row, so the query must be open and not empty, as CarregaNota makes sure.
std::unique_ptr<TReceberMercadoriaImportacao> TReceberMercadoriaImportacaoSaveDAO::MontaNota(TDbQuery& q) {
    auto nota = std::make_unique<TReceberMercadoriaImportacao>();
    nota->Filial = q.FieldByName("CODFIL").AsString();
    nota->Sequen = q.FieldByName("SEQUEN").AsString();
    nota->NumeroECF = q.FieldByName("NUMECF").AsString();
    nota->Serie = q.FieldByName("CODSER").AsString();
    nota->NumeroNota = q.FieldByName("NUMNOT").AsString();
    nota->TipoNatureza = TEnum::TipoNaturezaFromStr(q.FieldByName("TIPNAT").AsString());
    nota->Situacao = TEnum::SituacaoDocEmitidoFromStr(q.FieldByName("FLGEST").AsString());
    return nota;
}

void TReceberMercadoriaImportacaoSaveDAO::AtualizaTransito(const TReceberMercadoriaImportacao& pNota) {
    auto q = CriaQuery();
    TSqlAdd sql(q.get(), false);
    sql.Add("UPDATE KV_IVE SET TRAIMP = :NEWTRAIMP");
    // Of three items, one in transit, one already received and one in transit with SITMOV 'C',
    // only the first changes. A null SITMOV is left out too, since <> is not true for null.
    sql.Add(" WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN AND TRAIMP = :OLDTRAIMP AND SITMOV <> 'C'");
    // TRAIMP is both set and tested, so the two values need parameters with different names.
    sql.SetParam("NEWTRAIMP",
                 TEnum::SituacaoTransitoImportacaoToStr(TEnumSituacaoTransitoImportacao::tiImportacaoRecebida));
    sql.SetParam("OLDTRAIMP",
                 TEnum::SituacaoTransitoImportacaoToStr(TEnumSituacaoTransitoImportacao::tiImportacaoEmTransito));
    sql.SetParam("CODFIL", pNota.Filial);
    sql.SetParam("SEQUEN", pNota.Sequen);
    q->ExecSQL();
}
