/*
 * Writes one e-mail to KV_MAI as Operacao asks. PersisteEmail looks the row up by branch and
 * sequence, then answers tfJaExiste or tfNaoExiste or calls the insert, update or delete method.
 * Update and delete throw, so their refusal reaches the caller through the same catch as a
 * database error. Operacao has to be set before the call, since SetParamEmail tests it again.
 */
#include "fiscal/documents/KVUEmailSaveDAO.h"

#include "fiscal/documents/KVUEmail.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/dao/KVUTransacaoBancoDAO.h"
#include "shared/db/KVUSQLAD.h"

#include <exception>

namespace {

// An empty text is stored as NULL, as on Oracle.
void Texto(TDbParam& p, const std::string& v) {
    // The type is set first, because a cleared parameter has no value from which it could be told.
    p.SetDataType(ftString);
    if (v.empty())
        p.Clear();
    else
        p.SetAsString(v);
}

} // namespace

TEmailSaveDAO::TEmailSaveDAO(TTransacaoBancoDAO* pTransacao) : Transacao(pTransacao) {
    Conn = pTransacao->Conn();
}

bool TEmailSaveDAO::ExisteEmail(const TEmail& pEmail) {
    auto q = CriaQuery(Transacao);
    TSqlAdd sql(q.get(), false);
    sql.Add("SELECT COUNT(*) AS QTD FROM KV_MAI WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN");
    sql.SetParam("CODFIL", pEmail.Filial);
    sql.SetParam("SEQUEN", pEmail.Sequencia);
    q->Open();
    // COUNT(*) yields one row even for an empty table, so no Eof test is needed.
    return q->FieldByName("QTD").AsInteger() > 0;
}

void TEmailSaveDAO::PersisteEmail(TEmail& pEmail, TRetorno& pRetorno) {
    // Step 1.
    pRetorno = {tfOk, {}};
    try {
        // Step 2.
        const bool existe = ExisteEmail(pEmail);
        // Step 3.
        switch (Operacao) {
        case TEnumTipoOperacaoDAO::todInsert:
            // A blank Sequencia goes straight to the insert; only a filled one that is already in
            // the branch gives tfJaExiste, without an exception or a log entry.
            if (existe && !Trim(pEmail.Sequencia).empty())
                pRetorno.Tipo = tfJaExiste;
            else
                InsereEmail(pEmail);
            break;
        case TEnumTipoOperacaoDAO::todUpdate:
            if (!existe)
                pRetorno.Tipo = tfNaoExiste;
            else
                AlteraEmail(pEmail);
            break;
        case TEnumTipoOperacaoDAO::todDelete:
            if (!existe)
                pRetorno.Tipo = tfNaoExiste;
            else
                ExcluiEmail(pEmail);
            break;
        // Any other operation writes nothing and leaves tfOk.
        default:
            break;
        }
    } catch (const std::exception& e) {
        // Step 4.
        pRetorno.Mensagem = "Erro ao " + TEnum::TipoOperacaoDAO(Operacao) + " o e-mail (" + pEmail.Filial + "-" +
                            pEmail.Sequencia + "): " + e.what();
        GravaLog(pRetorno.Mensagem, true);
        pRetorno.Tipo = tfErro;
    }
}

void TEmailSaveDAO::SetParamEmail(TDbQuery& pQuery, const TEmail& pEmail) {
    if (Operacao != TEnumTipoOperacaoDAO::todInsert)
        return;
    // Sequencia is not bound: the insert has no such column and leaves the number to the database.
    Texto(pQuery.ParamByName("CODFIL"), pEmail.Filial);
    Texto(pQuery.ParamByName("EXCLUI"), pEmail.Excluido ? "T" : "F");
    pQuery.ParamByName("DATSOL").SetAsDateTime(pEmail.DataSolucao);
    Texto(pQuery.ParamByName("ASSUNT"), pEmail.Assunto);
    Texto(pQuery.ParamByName("MAI_FR"), pEmail.De);
    Texto(pQuery.ParamByName("MAI_TO"), pEmail.Para);
    Texto(pQuery.ParamByName("TEXTOS"), pEmail.Corpo);
    Texto(pQuery.ParamByName("TIPMSG"), pEmail.GetTipoMensagemStr());
}

void TEmailSaveDAO::InsereEmail(TEmail& pEmail) {
    auto q = CriaQuery(Transacao);
    // Each name here needs its parameter in SetParamEmail, so a new column means changing both.
    q->SQL().Add("INSERT INTO KV_MAI (CODFIL, EXCLUI, DATSOL, ASSUNT, MAI_FR, MAI_TO, TEXTOS, TIPMSG)");
    q->SQL().Add(" VALUES (:CODFIL, :EXCLUI, :DATSOL, :ASSUNT, :MAI_FR, :MAI_TO, :TEXTOS, :TIPMSG)");
    SetParamEmail(*q, pEmail);
    q->ExecSQL();
}

void TEmailSaveDAO::AlteraEmail(TEmail&) {
    throw TKorvelException("Operação de alteração não suportada");
}

void TEmailSaveDAO::ExcluiEmail(TEmail&) {
    throw TKorvelException("Operação de exclusão não suportada");
}
