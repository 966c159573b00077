/*
 * Updates one KV_IED row and turns the outcome into a TRetorno. PersisteControleImpExp runs Grava
 * through the savepoint helper; Grava looks the row up and lets Operacao choose the step. Just
 * todUpdate writes: the insert and delete steps throw, which reaches the caller as tfErro.
 * Operacao starts as todInsert, so it has to be set before the call.
 */
#include "fiscal/documents/KVUControleImpExpSaveDAO.h"

#include "fiscal/documents/KVUPontoDeSalvamento.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/db/KVUSQLAD.h"

namespace {

std::string TF(bool p) {
    return p ? "T" : "F";
}

} // namespace

TControleImpExpSaveDAO::TControleImpExpSaveDAO(TTransacaoBancoDAO* pTransacao) : Transacao(pTransacao) {
    Conn = pTransacao->Conn();
}

TControleImpExpSaveDAO::~TControleImpExpSaveDAO() = default;

void TControleImpExpSaveDAO::PersisteControleImpExp(TControleImpExp& pCtrlIE, TRetorno& result) {
    result = {tfOk, {}};
    try {
        // Grava's own result passes through unchanged; the log is written in the catch branch, so
        // a tfNaoExiste is returned without a log entry.
        result = GravaSobPontoDeSalvamento(Conn, [&] { return Grava(pCtrlIE); });
    } catch (const std::exception& e) {
        result = {tfErro, "Erro ao " + TEnum::TipoOperacaoDAO(Operacao) + " o controle de importação e exportação \"" +
                              pCtrlIE.Tabela() + "\": " + e.what()};
        GravaLog(result.Mensagem, true);
    }
}

TRetorno TControleImpExpSaveDAO::Grava(TControleImpExp& pCtrlIE) {
    const bool existe = ExisteControleImpExp(pCtrlIE);
    switch (Operacao) {
    case TEnumTipoOperacaoDAO::todInsert:
        InsereControle(pCtrlIE);
        break;
    case TEnumTipoOperacaoDAO::todUpdate:
        // A missing row is an answer and not an error: the UPDATE is not run, as it would match no
        // row and still look like a success.
        if (!existe)
            return {tfNaoExiste, {}};
        AtualizaControle(pCtrlIE);
        break;
    case TEnumTipoOperacaoDAO::todDelete:
        if (!existe)
            return {tfNaoExiste, {}};
        ExcluiControle(pCtrlIE);
        break;
    }
    return {tfOk, {}};
}

bool TControleImpExpSaveDAO::ExisteControleImpExp(const TControleImpExp& pCtrlIE) {
    auto q = CriaQuery();
    {
        TSqlAdd sql(q.get(), false);
        sql.Add("SELECT COUNT(*) AS QTD FROM KV_IED WHERE TABELA = :TABELA");
        sql.SetParam("TABELA", pCtrlIE.Tabela());
    }
    q->Open();
    return q->FieldByName("QTD").AsInteger() > 0;
}

void TControleImpExpSaveDAO::PreencheParametros(TDbQuery& pDataSet, const TControleImpExp& pCtrlIE) {
    // The parameters below exist in the UPDATE text alone, so under another operation there is
    // nothing to fill.
    if (Operacao != TEnumTipoOperacaoDAO::todUpdate)
        return;
    pDataSet.ParamByName("TABELA").SetAsString(pCtrlIE.Tabela());
    pDataSet.ParamByName("IMPORT").SetAsString(TF(pCtrlIE.Importa));
    pDataSet.ParamByName("EXPORT").SetAsString(TF(pCtrlIE.Exporta));
    pDataSet.ParamByName("INCLUI").SetAsString(TF(pCtrlIE.Inclui));
    pDataSet.ParamByName("EXCLUI").SetAsString(TF(pCtrlIE.Exclui));
    pDataSet.ParamByName("ALTERA").SetAsString(TF(pCtrlIE.Altera));
    pDataSet.ParamByName("MANTEM").SetAsString(TF(pCtrlIE.MantemDadosImportados));
    auto& ultimp = pDataSet.ParamByName("ULTIMP");
    // A zero date means there is no import date to store, so ULTIMP goes out as null. The type is
    // set before Clear because a null value carries none from which it could be inferred.
    if (pCtrlIE.UltimaImportacao.Val == 0) {
        ultimp.SetDataType(ftDateTime);
        ultimp.Clear();
    } else {
        ultimp.SetAsDateTime(pCtrlIE.UltimaImportacao);
    }
    pDataSet.ParamByName("QTDIMP").SetAsLargeInt(pCtrlIE.QuantUltimaImportacao);
    pDataSet.ParamByName("TOTIMP").SetAsLargeInt(pCtrlIE.QuantTotalImportacao);
    pDataSet.ParamByName("CNTIMP").SetAsLargeInt(pCtrlIE.ContadorImportacao);
    pDataSet.ParamByName("DIALIM").SetAsInteger(pCtrlIE.DiaLimite);
    // TABELA and OLD_TABELA get the same code, so the update keeps the row's key: "SEP" is set to
    // "SEP" where TABELA is "SEP".
    pDataSet.ParamByName("OLD_TABELA").SetAsString(pCtrlIE.Tabela());
}

void TControleImpExpSaveDAO::InsereControle(TControleImpExp&) {
    throw TKorvelException("Operação de inserção não suportada");
}

void TControleImpExpSaveDAO::AtualizaControle(TControleImpExp& pCtrlIE) {
    auto q = CriaQuery();
    {
        TSqlAdd sql(q.get(), false);
        // The EXPORT switch is written, but ULTEXP, QTDEXP, TOTEXP and CNTEXP are left out, so
        // figures loaded earlier cannot overwrite newer ones.
        sql.Add("UPDATE KV_IED SET TABELA = :TABELA, IMPORT = :IMPORT, EXPORT = :EXPORT, INCLUI = :INCLUI,");
        sql.Add("       EXCLUI = :EXCLUI, ALTERA = :ALTERA, MANTEM = :MANTEM, ULTIMP = :ULTIMP, QTDIMP = :QTDIMP,");
        sql.Add("       TOTIMP = :TOTIMP, CNTIMP = :CNTIMP, DIALIM = :DIALIM");
        sql.Add(" WHERE TABELA = :OLD_TABELA");
    }
    PreencheParametros(*q, pCtrlIE);
    q->ExecSQL();
}

void TControleImpExpSaveDAO::ExcluiControle(TControleImpExp&) {
    throw TKorvelException("Operação de exclusão não suportada");
}
