/*
 * Reads formulas from KV_QRY by key and writes them to the table that the formula's use calls for.
 * PersisteFormula drives the writing: MontaSqlFormula picks the statement by use, and
 * PreencheParametrosFormula then fills its parameters by the same use. The two must stay in step,
 * since each parameter name in the text has to be the one set afterwards. Errors raised on the way
 * are turned into a tfErro result instead of leaving PersisteFormula.
 */
#include "fiscal/dataaccess/KVUFormulaDAO.h"

#include "fiscal/dataaccess/KVUConsultaLojane.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/domain/KVUFormula.h"

#include <exception>

std::unique_ptr<TFormula> TFormulaDAO::GetFormula(const std::string& pChave) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT QRYCHV, QRYDES, QRYATI, QRYEXP FROM KV_QRY WHERE QRYCHV = :QRYCHV");
        sql.SetParam("QRYCHV", pChave);
    });
    if (q->IsEmpty())
        return nullptr;
    auto f = std::make_unique<TFormula>();
    f->Chave = q->FieldByName("QRYCHV").AsString();
    f->Descricao = q->FieldByName("QRYDES").AsString();
    // Upper or lower case "T" means active; blank or any other text means inactive.
    f->Ativa = SameText(q->FieldByName("QRYATI").AsString(), "T");
    f->Conteudo = q->FieldByName("QRYEXP").AsString();
    return f;
}

bool TFormulaDAO::ExisteFormula(const std::string& pChave) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT COUNT(*) AS QTD FROM KV_QRY WHERE QRYCHV = :QRYCHV");
        sql.SetParam("QRYCHV", pChave);
    });
    // A COUNT without GROUP BY gives one row even when nothing matches, so the field can be read
    // without testing IsEmpty.
    return q->FieldByName("QTD").AsInteger() == 1;
}

TRetorno TFormulaDAO::PersisteFormula(const TFormula& pFormula) {
    // Step 1.
    TRetorno r{tfOk, {}};
    if (pFormula.Validacao)
        return r;
    try {
        // Steps 2 to 4.
        auto q = FDB->NewQuery();
        // The statement is built and moved to the query before its parameters are set. An
        // unsupported use raises inside this try as well, so it also ends as tfErro.
        TSqlAdd sql(q.get(), true);
        MontaSqlFormula(sql, pFormula);
        sql.MoveToQuery();
        PreencheParametrosFormula(sql, pFormula);
        q->ExecSQL();
    } catch (const std::exception& e) {
        r = {tfErro, std::string("Erro ao persistir fórmula: ") + e.what()};
        GravaLog(r.Mensagem, true);
    }
    return r;
}

void TFormulaDAO::MontaSqlFormula(TSqlAdd& pSqlAdd, const TFormula& pFormula) {
    switch (pFormula.Uso) {
    case TEnumFormulaUso::TEnumFormulaUsoDiversas:
        MontaSqlFormulaDiversas(pSqlAdd, pFormula);
        break;
    case TEnumFormulaUso::TEnumFormulaUsoServicoAdicionalImpressao:
        MontaSqlServicoAdicional(pSqlAdd, "FORIMP_VQ7T");
        break;
    case TEnumFormulaUso::TEnumFormulaUsoServicoAdicionalNumero:
        MontaSqlServicoAdicional(pSqlAdd, "FORNUM_VQ7T");
        break;
    case TEnumFormulaUso::TEnumFormulaUsoServicoAdicionalCancelamento:
        MontaSqlServicoAdicional(pSqlAdd, "FORCAN_VQ7T");
        break;
    case TEnumFormulaUso::TEnumFormulaUsoContaCorrenteImpressao:
        MontaSqlContaCorrenteImpressao(pSqlAdd);
        break;
    default:
        throw TKorvelException("Opção de enumerador não implementada para TEnumFormulaUso.");
    }
}

void TFormulaDAO::MontaSqlFormulaDiversas(TSqlAdd& pSqlAdd, const TFormula& pFormula) {
    // Both branches use the same four parameters, QRYCHV, QRYDES, QRYATI and CONTEUDO, so
    // PreencheParametrosFormula need not know which statement was chosen.
    if (ExisteFormula(pFormula.Chave)) {
        pSqlAdd.Add("UPDATE KV_QRY SET QRYDES = :QRYDES, QRYATI = :QRYATI, QRYEXP = :CONTEUDO");
        pSqlAdd.Add(" WHERE QRYCHV = :QRYCHV");
    } else {
        pSqlAdd.Add(
            "INSERT INTO KV_QRY (QRYCHV, QRYDES, QRYATI, QRYEXP) VALUES (:QRYCHV, :QRYDES, :QRYATI, :CONTEUDO)");
    }
}

// pColuna is one of the three formula columns of TD_SAD.
void TFormulaDAO::MontaSqlServicoAdicional(TSqlAdd& pSqlAdd, const char* pColuna) {
    // The column is joined into the text because a column name cannot be a bound parameter;
    // MontaSqlFormula passes fixed names only.
    pSqlAdd.Add(std::string("UPDATE TD_SAD SET ") + pColuna + " = :CONTEUDO WHERE CODTAB = :CODTAB");
}

void TFormulaDAO::MontaSqlContaCorrenteImpressao(TSqlAdd& pSqlAdd) {
    pSqlAdd.Add("UPDATE TD_CCC SET SQLCCC = :CONTEUDO WHERE CODTAB = :CODTAB");
}

void TFormulaDAO::PreencheParametrosFormula(TSqlAdd& pSqlAdd, const TFormula& pFormula) {
    // A new use that is stored in KV_QRY must be added to this test too, or it would receive
    // CODTAB in place of the key, description and active flag.
    if (pFormula.Uso == TEnumFormulaUso::TEnumFormulaUsoDiversas) {
        pSqlAdd.SetParam("QRYCHV", pFormula.Chave);
        pSqlAdd.SetParam("QRYDES", pFormula.Descricao);
        pSqlAdd.SetParam("QRYATI", pFormula.Ativa ? "T" : "F");
        // The stored text is never NULL.
        pSqlAdd.SetParam("CONTEUDO", Trim(pFormula.Conteudo).empty() ? std::string(" ") : pFormula.Conteudo);
        return;
    }
    // For these uses the key holds the number of the configuration row: "12" becomes 12, and an
    // empty key becomes 0 without reaching StrToInt.
    pSqlAdd.SetParam("CODTAB", pFormula.Chave.empty() ? 0 : StrToInt(pFormula.Chave));
    pSqlAdd.SetParam("CONTEUDO", pFormula.Conteudo);
}
