// The small updates of a sale already in KV_VEN: stock flag, row version, electronic status, NFS-e data, reprint
// note, ICMS-credit note, and the cancellation by number.
#include "fiscal/documents/KVUDocEmitidoSaveDAO.h"

#include "platform/db/TDbQuery.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/db/KVUSQLAD.h"
#include "shared/domain/KVUDocEmitido.h"

#include <string>

namespace {

// Builds the key text that AtualizaFlgEst and AtualizaSigNat put in their messages, from the
// document object itself. The methods that are addressed by loose strings use PartesNota instead.
std::string Partes(const TDocEmitido& d) {
    return d.Filial.Texto() + "-" + d.NumeroECF.Texto() + "-" + d.SerieInterna.Texto() + "-" +
           std::to_string(d.Documento);
}

// Labels the four values exactly as the caller passed them, before any padding is applied for the
// WHERE clause. A message can therefore show number "123" while the query compared it padded to
// six positions.
std::string PartesNota(const std::string& pCodfil, const std::string& pNumecf, const std::string& pCodser,
                       const std::string& pNumnot) {
    return "Filial: " + pCodfil + " - " + "ECF: " + pNumecf + " - " + "Série: " + pCodser + " - " +
           "Número: " + pNumnot;
}

// Binds a zero date as an empty Variant, so the column becomes NULL instead of holding the zero
// date as if it were a real moment. AtualizaNFSe needs this because its statement names both date
// columns unconditionally.
void Data(TSqlAdd& sql, const std::string& pNome, TDateTime v) {
    if (v.Val == 0)
        sql.SetParam(pNome, Variant());
    else
        sql.SetParam(pNome, v);
}

} // namespace

// Writes a fixed literal to FLGEST; the situation held by the document is not consulted. Failure
// is reported through the returned TRetorno and the log rather than by an exception, so the caller
// has to look at the result.
TRetorno TDocEmitidoSaveDAO::AtualizaFlgEst(const TDocEmitido& pDocumento) {
    // The result starts as success and is replaced only in the catch block.
    TRetorno r{tfOk, {}};
    try {
        auto q = CriaQuery();
        TSqlAdd sql(q.get(), false);
        sql.Add("UPDATE KV_VEN SET FLGEST = '?' WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN");
        sql.SetParam("CODFIL", pDocumento.Filial.Texto());
        sql.SetParam("SEQUEN", pDocumento.Sequen.Texto());
        q->ExecSQL();
    } catch (const std::exception& e) {
        r = {tfErro, "Erro ao atualizar situação da venda " + Partes(pDocumento) + ": " + e.what()};
        GravaLog(r.Mensagem, true);
    }
    return r;
}

// Touches the row without changing its data. Errors derived from std::exception come back as
// tfErro, as in AtualizaFlgEst, and are not rethrown.
TRetorno TDocEmitidoSaveDAO::AtualizaSigNat(const TDocEmitido& pDocumento) {
    TRetorno r;
    try {
        auto q = CriaQuery();
        TSqlAdd sql(q.get(), false);
        // Assigning the column to itself keeps its value in this statement, yet the database still
        // treats the row as updated, with the locking and any update triggers that follow.
        // Removing it as a no-op would lose that effect.
        sql.Add("UPDATE KV_VEN SET SIGNAT = SIGNAT WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN");
        sql.SetParam("CODFIL", pDocumento.Filial.Texto());
        sql.SetParam("SEQUEN", pDocumento.Sequen.Texto());
        q->ExecSQL();
        // Success is set only after ExecSQL has returned, so the tfOk result cannot precede the
        // update.
        r = {tfOk, {}};
    } catch (const std::exception& e) {
        r = {tfErro,
             "Erro ao atualizar controle de alteração da nota de origem " + Partes(pDocumento) + ": " + e.what()};
        GravaLog(r.Mensagem, true);
    }
    return r;
}

// Updates the row found by branch, ECF, series and number, not by SEQUEN. The flag and CHAVEA are
// always overwritten, even by an empty key, while protocols and dates are written only when
// supplied. A later call without them keeps what an earlier one stored.
void TDocEmitidoSaveDAO::AtualizaStatusNFe(const std::string& pCodfil, const std::string& pNumecf,
                                           const std::string& pCodser, const std::string& pNumnot, TEnumFlagNfe pFlgNfe,
                                           const std::string& pChavea, const std::string& pProaut, TDateTime pDataut,
                                           const std::string& pProcan, TDateTime pDatcan) {
    try {
        auto q = CriaQuery();
        TSqlAdd sql(q.get(), false);
        sql.Add("UPDATE KV_VEN SET FLGNFE = :FLGNFE, CHAVEA = :CHAVEA");
        // Each optional fragment begins with its own comma because the SET list already has two
        // assignments. With only pProaut given, the list becomes FLGNFE, CHAVEA, PROAUT, and the
        // WHERE follows directly.
        if (!pProaut.empty())
            sql.Add(", PROAUT = :PROAUT");
        if (pDataut.Val != 0)
            sql.Add(", DATAUT = :DATAUT");
        if (!pProcan.empty())
            sql.Add(", PROCAN = :PROCAN");
        if (pDatcan.Val != 0)
            sql.Add(", DATCAN = :DATCAN");
        sql.Add(" WHERE CODFIL = :CODFIL AND NUMECF = :NUMECF AND CODSER = :CODSER AND NUMNOT = :NUMNOT");
        sql.SetParam("FLGNFE", TEnum::FlagNfeToStr(pFlgNfe));
        sql.SetParam("CHAVEA", pChavea);
        // These four tests must mirror the ones that built the text. If a pair drifts apart, a
        // placeholder is left without a value or a value is set for a parameter the statement
        // doesn't contain.
        if (!pProaut.empty())
            sql.SetParam("PROAUT", pProaut);
        if (pDataut.Val != 0)
            sql.SetParam("DATAUT", pDataut);
        if (!pProcan.empty())
            sql.SetParam("PROCAN", pProcan);
        if (pDatcan.Val != 0)
            sql.SetParam("DATCAN", pDatcan);
        sql.SetParam("CODFIL", pCodfil);
        sql.SetParam("NUMECF", pNumecf);
        // Series and number are compared in the padded form that Serie and Numero give them on
        // insert: "1" becomes "1 " and "123" becomes "123" behind three spaces. Changing one side
        // alone would stop the rows from matching.
        sql.SetParam("CODSER", PreencheDireita(pCodser, U' ', 2));
        sql.SetParam("NUMNOT", PreencheEsquerda(pNumnot, U' ', 6));
        q->ExecSQL();
    } catch (const std::exception&) {
        // Replaces the caught exception with one that names the note and the method. The text of
        // the original error is not carried along.
        throw TKorvelException("Erro ao atualizar status da NF-e no Lojane. " +
                               PartesNota(pCodfil, pNumecf, pCodser, pNumnot) +
                               " [TDocEmitidoSaveDAO.AtualizaStatusNFe]");
    }
}

// Rewrites the whole set of authorization and cancellation fields for the row identified by branch
// and SEQUEN. Unlike AtualizaStatusNFe, it skips nothing: an empty protocol or zero date in the
// object replaces the stored value, so the document must be fully loaded first. Exceptions reach
// the caller unchanged.
void TDocEmitidoSaveDAO::AtualizaNFSe(const TDocEmitido& pDocEmitido) {
    auto q = CriaQuery();
    TSqlAdd sql(q.get(), false);
    sql.Add("update kv_ven set flgnfe = :flgnfe, chavea = :chavea, proaut = :proaut, dataut = :dataut,");
    sql.Add(" numnfs = :numnfs, procan = :procan, datcan = :datcan where codfil = :codfil and sequen = :sequen");
    // The flag is taken straight from the document, without the fallbacks that FlagNfe applies
    // when the sale is inserted.
    sql.SetParam("flgnfe", TEnum::FlagNfeToStr(pDocEmitido.FlagNfe));
    sql.SetParam("chavea", pDocEmitido.ChaveAutorizacao.Texto());
    sql.SetParam("proaut", pDocEmitido.ProtocoloDeAutorizacao);
    Data(sql, "dataut", pDocEmitido.DataHoraDeAutorizacao);
    sql.SetParam("numnfs", pDocEmitido.NumeroNFSe);
    sql.SetParam("procan", pDocEmitido.ProtocoloDeCancelamento);
    Data(sql, "datcan", pDocEmitido.DataHoraDeCancelamento);
    sql.SetParam("codfil", pDocEmitido.Filial.Texto());
    sql.SetParam("sequen", pDocEmitido.Sequen.Texto());
    q->ExecSQL();
}

void TDocEmitidoSaveDAO::AtualizaNotaReimpressao(const std::string& pCodfil, const std::string& pNumecf,
                                                 const std::string& pCodser, const std::string& pNumnot,
                                                 const std::string& pSequenReimpressao) {
    try {
        auto q = CriaQuery();
        TSqlAdd sql(q.get(), false);
        // SEQFAT is the same column that the insert fills from the sequence of the document's
        // Fatura, so this call replaces any value stored there.
        sql.Add("UPDATE KV_VEN SET SEQFAT = :SEQFAT");
        sql.Add(" WHERE CODFIL = :CODFIL AND NUMECF = :NUMECF AND CODSER = :CODSER AND NUMNOT = :NUMNOT");
        sql.SetParam("SEQFAT", pSequenReimpressao);
        sql.SetParam("CODFIL", pCodfil);
        sql.SetParam("NUMECF", pNumecf);
        sql.SetParam("CODSER", PreencheDireita(pCodser, U' ', 2));
        sql.SetParam("NUMNOT", PreencheEsquerda(pNumnot, U' ', 6));
        q->ExecSQL();
    } catch (const std::exception&) {
        throw TKorvelException("Erro ao atualizar sequência da Nota de Reimpressão no Cupom no Lojane. " +
                               PartesNota(pCodfil, pNumecf, pCodser, pNumnot) +
                               " [TDocEmitidoSaveDAO.AtualizaNotaReimpressao]");
    }
}

// Stores the branch and sequence pair on the sale identified by pCodFil and pSequen. All four
// strings are bound as received, without padding, and errors are not translated into a
// TKorvelException here.
void TDocEmitidoSaveDAO::AtualizaDadosCreditoICMS(const std::string& pCodFil, const std::string& pSequen,
                                                  const std::string& pFilCre, const std::string& pSeqCre) {
    auto q = CriaQuery();
    TSqlAdd sql(q.get(), false);
    sql.Add("UPDATE KV_VEN SET FILCRE = :FILCRE, SEQCRE = :SEQCRE WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN");
    sql.SetParam("FILCRE", pFilCre);
    sql.SetParam("SEQCRE", pSeqCre);
    sql.SetParam("CODFIL", pCodFil);
    sql.SetParam("SEQUEN", pSequen);
    q->ExecSQL();
}

// Cancels by changing flags only. Protocol, cancellation date and reason columns keep their
// contents, so a caller that has those values must store them separately.
void TDocEmitidoSaveDAO::CancelaDocumentoEmitido(const std::string& pCodfil, const std::string& pNumecf,
                                                 const std::string& pCodser, const std::string& pNumnot,
                                                 bool pMarcarFLGNFE) {
    try {
        auto q = CriaQuery();
        TSqlAdd sql(q.get(), false);
        sql.Add("UPDATE KV_VEN SET FLGEST = 'C'");
        // When the argument is false, FLGNFE is left out of the statement and keeps its current
        // value.
        if (pMarcarFLGNFE)
            sql.Add(", FLGNFE = '3'");
        sql.Add(" WHERE CODFIL = :CODFIL AND NUMECF = :NUMECF AND CODSER = :CODSER AND NUMNOT = :NUMNOT");
        // Branch and ECF are filled with zeros to three positions here, so a caller may pass "1"
        // and match "001". The other two updates by number bind these two values as given.
        sql.SetParam("CODFIL", PreencheEsquerda(pCodfil, U'0', 3));
        sql.SetParam("NUMECF", PreencheEsquerda(pNumecf, U'0', 3));
        sql.SetParam("CODSER", PreencheDireita(pCodser, U' ', 2));
        sql.SetParam("NUMNOT", PreencheEsquerda(pNumnot, U' ', 6));
        q->ExecSQL();
    } catch (const std::exception&) {
        throw TKorvelException("Erro ao cancelar Nota no Lojane. " + PartesNota(pCodfil, pNumecf, pCodser, pNumnot) +
                               " [TDocEmitidoSaveDAO.CancelaDocumentoEmitido]");
    }
}
