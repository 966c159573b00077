/*
 * Registers voided number ranges in KV_INU and tells whether an identical one is already there.
 * GravaInutilizacao is the entry for writing: it opens a transaction or a savepoint, lets Grava
 * complete, validate, look up and insert, and turns an exception into a tfErro result. The look-up
 * goes through CarregaInutilizacao, which builds a whole object from the row it finds. Grava has
 * to run inside that frame, since it raises its errors and undoes nothing itself.
 */
#include "fiscal/documents/KVUInutilizacaoLojaneDAO.h"

#include "fiscal/dataaccess/KVUConsultaLojane.h"
#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"

namespace {

// Savepoint, release and rollback must all use this one name, or the undo would not find its
// point.
constexpr const char* PontoInutilizacao = "grava_inutilizacao";

// The status code of a voiding the tax authority accepted.
constexpr int CStatInutilizacaoHomologada = 102;

} // namespace

// NovaInutilizacao reads these columns by name, so one dropped here breaks the reading there.
std::string TInutilizacaoLojaneDAO::CamposInutilizacao() {
    return "CODFIL, SEQUEN, DATINC, NUMDOC, JUSTIF, NUMINI, NUMFIM, MODNOT, PROINU, TIPAMB, CODSER";
}

bool TInutilizacaoLojaneDAO::ExisteInutilizacao(const std::string& pCODFIL, int pSerie, int pNumIni, int pNumFim,
                                                TEnumModeloDocumento pModeloFiscal) {
    // Series 0 is a series like any other: the validation accepts it, and refusing it here let the same range be
    // inserted again on every call.
    if (Trim(pCODFIL).empty() || pSerie < 0 || pNumIni <= 0 || pNumFim <= 0 ||
        pModeloFiscal == TEnumModeloDocumento::mdInvalido || pModeloFiscal == TEnumModeloDocumento::mdVazio)
        return false;
    // No row comes back as null, so the pointer alone answers the question.
    return CarregaInutilizacao(pCODFIL, pSerie, pNumIni, pNumFim, pModeloFiscal) != nullptr;
}

std::unique_ptr<TInutilizacao> TInutilizacaoLojaneDAO::CarregaInutilizacao(const std::string& pCODFIL, int pSerie,
                                                                           int pNumIni, int pNumFim,
                                                                           TEnumModeloDocumento pModeloFiscal) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT " + CamposInutilizacao() + " FROM KV_INU");
        // Both ends have to match. With 10 to 20 stored, a look-up for 10 to 15 finds nothing.
        sql.Add(" WHERE CODFIL = :CODFIL AND CODSER = :CODSER AND NUMINI = :NUMINI AND NUMFIM = :NUMFIM");
        sql.Add("   AND MODNOT = :MODNOT");
        sql.SetParam("CODFIL", pCODFIL);
        sql.SetParam("CODSER", pSerie);
        sql.SetParam("NUMINI", pNumIni);
        sql.SetParam("NUMFIM", pNumFim);
        sql.SetParam("MODNOT", TEnum::ModeloDocumentoToCodigo(pModeloFiscal));
    });
    if (q->IsEmpty())
        return nullptr;
    return NovaInutilizacao(*q);
}

std::unique_ptr<TInutilizacao> TInutilizacaoLojaneDAO::NovaInutilizacao(TDbQuery& q) {
    // The key is branch and sequence joined without a separator: "01" and "000005" give
    // "01000005".
    auto inu = std::make_unique<TInutilizacao>(q.FieldByName("CODFIL").AsString() + q.FieldByName("SEQUEN").AsString());
    inu->Filial = q.FieldByName("CODFIL").AsString();
    inu->DataInclusao = q.FieldByName("DATINC").AsDateTime();
    // One date is read, DATINC, and it fills both date fields.
    inu->DataInutilizacao = inu->DataInclusao;
    inu->CNPJ = q.FieldByName("NUMDOC").AsString();
    inu->Justificativa = q.FieldByName("JUSTIF").AsString();
    inu->NumIni = q.FieldByName("NUMINI").AsInteger();
    inu->NumFim = q.FieldByName("NUMFIM").AsInteger();
    inu->ModeloFiscal = TEnum::ModeloDocumentoFromCodigo(q.FieldByName("MODNOT").AsString());
    inu->Protocolo = q.FieldByName("PROINU").AsString();
    inu->AmbienteSEFAZ = TEnum::AmbienteSEFAZFromCodigo(q.FieldByName("TIPAMB").AsInteger());
    inu->Serie = q.FieldByName("CODSER").AsInteger();
    // The select brings no status code, so a stored row is given the accepted one.
    inu->CStat = CStatInutilizacaoHomologada;
    return inu;
}

// Raises at the first rule broken, so one message is reported at a time. It expects the branch
// already filled in by Grava.
void TInutilizacaoLojaneDAO::ValidaInutilizacao(const TInutilizacao& p) {
    if (Trim(p.Filial).empty())
        throw TKorvelException("Código da Filial não informada.");
    if (Trim(p.CNPJ).empty())
        throw TKorvelException("CNPJ da Filial não informada.");
    if (p.Serie < 0)
        throw TKorvelException("Série não informada.");
    if (p.NumIni == 0)
        throw TKorvelException("Número Inicial não informada.");
    if (p.NumFim == 0)
        throw TKorvelException("Número Final não informada.");
    // Stricter than ExisteInutilizacao, which turns away just the invalid and empty models: a
    // range is written for NF-e or NFC-e and nothing else.
    if (p.ModeloFiscal != TEnumModeloDocumento::mdNFCe && p.ModeloFiscal != TEnumModeloDocumento::mdNFe)
        throw TKorvelException("Modelo Fiscal não é válido para inutilização.");
}

void TInutilizacaoLojaneDAO::PreencheParametrosInutilizacao(TDbQuery& q, const TInutilizacao& p) {
    TSqlAdd sql(&q, false);
    // Columns, placeholders and the SetParam calls below have to stay in step. A new column also
    // belongs in CamposInutilizacao and NovaInutilizacao if it is to be read back.
    sql.Add("INSERT INTO KV_INU (CODFIL, DATINC, NUMDOC, JUSTIF, NUMINI, NUMFIM, MODNOT, PROINU, TIPAMB, CODSER)");
    sql.Add(" VALUES (:CODFIL, :DATINC, :NUMDOC, :JUSTIF, :NUMINI, :NUMFIM, :MODNOT, :PROINU, :TIPAMB, :CODSER)");
    sql.SetParam("CODFIL", p.Filial);
    sql.SetParam("DATINC", p.DataInclusao, true);
    sql.SetParam("NUMDOC", p.CNPJ);
    sql.SetParam("JUSTIF", p.Justificativa);
    sql.SetParam("NUMINI", p.NumIni);
    sql.SetParam("NUMFIM", p.NumFim);
    sql.SetParam("MODNOT", TEnum::ModeloDocumentoToCodigo(p.ModeloFiscal));
    sql.SetParam("PROINU", p.Protocolo);
    sql.SetParam("TIPAMB", TEnum::AmbienteSEFAZToCodigo(p.AmbienteSEFAZ));
    sql.SetParam("CODSER", p.Serie);
}

void TInutilizacaoLojaneDAO::InsereInutilizacao(const TInutilizacao& pInutilizacao) {
    auto q = FDB->NewQuery();
    PreencheParametrosInutilizacao(*q, pInutilizacao);
    q->ExecSQL();
}

// Takes the object by non-const reference because a blank branch is looked up from the CNPJ and
// stays in the caller's object.
TRetorno TInutilizacaoLojaneDAO::Grava(TInutilizacao& p, TEnumTipoOperacaoDAO pOperacao) {
    // Step 2.
    if (Trim(p.Filial).empty())
        p.Filial = GetLojaneUtilDAO(Controlador)->GetCodFil(p.CNPJ);
    // Steps 3 to 6.
    ValidaInutilizacao(p);
    // The look-up needs the validated values and runs before the operation is checked, so an
    // update or delete raises whether or not the range exists.
    const bool existe = ExisteInutilizacao(p.Filial, p.Serie, p.NumIni, p.NumFim, p.ModeloFiscal);
    if (pOperacao != TEnumTipoOperacaoDAO::todInsert)
        throw TKorvelException("Não é permitido alteração/exclusão do registro.");
    // A duplicate is a normal result and not an exception, so GravaInutilizacao goes on to commit
    // or release with nothing inserted.
    if (existe)
        return {tfJaExiste, {}};
    InsereInutilizacao(p);
    return {tfOk, {}};
}

TRetorno TInutilizacaoLojaneDAO::GravaInutilizacao(TInutilizacao& pInutilizacao, TEnumTipoOperacaoDAO pOperacao) {
    TDbConnection* conn = FDB->Conn();
    // The caller's open transaction is never ended here: its work neither published nor discarded.
    const bool propria = !conn->InTransaction();
    TRetorno r{tfOk, {}};
    try {
        // Step 1.
        if (propria)
            conn->StartTransaction();
        else
            conn->Savepoint(PontoInutilizacao);
        // An exception from here skips the commit or release below and lands in the catch block.
        r = Grava(pInutilizacao, pOperacao);
        // Step 7.
        if (propria)
            conn->Commit();
        else
            conn->ReleaseSavepoint(PontoInutilizacao);
    } catch (const std::exception& e) {
        // The range is spelled as CNPJ, series, first number, last number and model: series 1 with
        // numbers 10 to 20 reads "-1-10-20-" in the middle.
        r = {tfErro, "Erro ao " + TEnum::TipoOperacaoDAO(pOperacao) + " o Inutilização (" + pInutilizacao.CNPJ + "-" +
                         IntToStr(pInutilizacao.Serie) + "-" + IntToStr(pInutilizacao.NumIni) + "-" +
                         IntToStr(pInutilizacao.NumFim) + "-" + TEnum::ModeloDocumento(pInutilizacao.ModeloFiscal) +
                         "): " + e.what()};
        // Logged before the undo, so the first error is on record even if the rollback fails too.
        GravaLog(r.Mensagem, true);
        try {
            // When starting the transaction is what failed, there is nothing to undo.
            if (conn->InTransaction()) {
                if (propria)
                    conn->Rollback();
                else
                    conn->RollbackToSavepoint(PontoInutilizacao);
            }
        } catch (const std::exception& e2) {
            // A failed undo is logged and goes no further; the caller still receives the first
            // error in r.
            GravaLog("Erro ao desfazer o Inutilização: " + std::string(e2.what()), true);
        }
    }
    return r;
}
