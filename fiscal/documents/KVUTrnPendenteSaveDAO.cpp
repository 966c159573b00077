/*
 * Parks a checkout transaction in KV_TRN under a new sequence, unless a row with the same key is
 * already there. TTrnPendente takes what it needs from a TTransacao, and PersisteTrnPendente runs
 * the check, the numbering and the insert through GravaSobPontoDeSalvamento, turning an exception
 * into a logged tfErro. Nothing is committed here, so the row lasts only if the caller commits.
 */
#include "fiscal/documents/KVUTrnPendenteSaveDAO.h"

#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "fiscal/documents/KVUCopiaTransacaoGravada.h"
#include "fiscal/documents/KVUPontoDeSalvamento.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/dao/KVUConexaoLojaneBancoDAO.h"
#include "shared/db/KVUSQLAD.h"
#include "shared/domain/KVUCupomFiscal.h"
#include "shared/domain/KVUDocEmitidoEletronico.h"
#include "shared/domain/KVUTransacao.h"

#include <array>
#include <string_view>

namespace {

struct TCodigoSituacao {
    TEnumSituacaoTrnPendente Situacao;
    std::string_view Codigo;
};

// Read in both directions, by value when writing and by code when reading back, so codes must stay
// unique. A new situation needs a row here, or it is written as an empty string.
constexpr std::array<TCodigoSituacao, 3> CodigosSituacao{{
    {TEnumSituacaoTrnPendente::stpPendente, "P"},
    {TEnumSituacaoTrnPendente::stpCancelado, "C"},
    {TEnumSituacaoTrnPendente::stpOK, "1"},
}};

std::string SerieDoDocumento(const TDocEmitido* pDoc) {
    if (!pDoc)
        return "--";
    if (dynamic_cast<const TCupomFiscal*>(pDoc))
        return "CF";
    if (dynamic_cast<const TDocEmitidoEletronico*>(pDoc))
        return pDoc->SerieInterna.Texto();
    return std::string();
}

} // namespace

// The COO becomes plain text without padding, so 456 gives "456", and it is this text that the
// duplicate check compares with CUPFIS. The markup is held whole in memory; it is reduced to its
// storable copy only in Grava.
TTrnPendente::TTrnPendente(const TTransacao& pTransacao)
    : Filial(pTransacao.Filial), NumeroECF(pTransacao.NumeroECF), Transacao_id(pTransacao.IdNoServidor),
      Serie(SerieDoDocumento(pTransacao.DocEmitido)), Documento(std::to_string(pTransacao.COO)),
      XMLTransacao(pTransacao.XML), DataInclusao(Now()) {}

std::string TTrnPendente::getSituacaoTrnPendenteStr() const {
    for (const auto& c : CodigosSituacao)
        if (c.Situacao == SituacaoTrnPendente)
            return std::string(c.Codigo);
    return std::string();
}

// The comparison is exact, so "p" does not match "P" and changes nothing.
void TTrnPendente::SetSituacaoTrnPendenteStr(const std::string& pSituacao) {
    for (const auto& c : CodigosSituacao)
        if (c.Codigo == pSituacao)
            SituacaoTrnPendente = c.Situacao;
}

// pDB is read before the body runs, so it must not be null.
TTrnPendenteSaveDAO::TTrnPendenteSaveDAO(TConexaoLojaneBancoDAO* pDB) : DB(pDB), Transacao(pDB->TransacaoBancoDAO()) {
    Conn = pDB->Conn();
}

TTrnPendenteSaveDAO::~TTrnPendenteSaveDAO() = default;

// FLGEST is not part of the match: a cancelled or finished row also counts, and the same
// transaction is not parked a second time.
bool TTrnPendenteSaveDAO::ExisteTrnPendente(const TTrnPendente& pTrnPendente) {
    auto q = CriaQuery();
    TSqlAdd sql(q.get(), false);
    sql.Add("SELECT COUNT(*) AS QTD FROM KV_TRN");
    // an empty series is stored as null: compared so that it finds its own row again
    sql.Add(" WHERE CODFIL = :CODFIL AND NUMECF = :NUMECF AND TRN_ID = :TRN_ID AND COALESCE(CODSER, ' ') = "
            "COALESCE(:CODSER, ' ')");
    sql.Add("   AND CUPFIS = :CUPFIS");
    sql.SetParam("CODFIL", pTrnPendente.Filial);
    sql.SetParam("NUMECF", pTrnPendente.NumeroECF);
    sql.SetParam("TRN_ID", static_cast<long long>(pTrnPendente.Transacao_id));
    sql.SetParam("CODSER", pTrnPendente.Serie);
    sql.SetParam("CUPFIS", pTrnPendente.Documento);
    q->Open();
    return q->FieldByName("QTD").AsInteger() > 0;
}

TRetorno TTrnPendenteSaveDAO::PersisteTrnPendente(TTrnPendente& pTrnPendente) {
    TRetorno r;
    try {
        // Sequen is set on the object before the insert, so after a failure it may hold a number
        // that has no row. If the failure came before the numbering, a fresh object adds nothing
        // to the message: branch "001" gives "Financeiro001:".
        r = GravaSobPontoDeSalvamento(Conn, [&] { return Grava(pTrnPendente); });
    } catch (const std::exception& e) {
        // Step 4: the parts joined as they are.
        r = {tfErro, "Erro ao gravar Financeiro" + pTrnPendente.Filial + pTrnPendente.Sequen + ":" + e.what()};
        GravaLog(r.Mensagem, true);
    }
    return r;
}

TRetorno TTrnPendenteSaveDAO::Grava(TTrnPendente& pTrnPendente) {
    // Step 1.
    if (ExisteTrnPendente(pTrnPendente))
        return {tfJaExiste, {}};
    // Step 2: the copy of the markup never holds passwords or card data.
    pTrnPendente.Sequen = GetLojaneUtilDAO(Controlador())->ProximoCodigo("KV_TRN", pTrnPendente.Filial);
    auto q = CriaQuery();
    TSqlAdd sql(q.get(), false);
    sql.Add("INSERT INTO KV_TRN (CODFIL, SEQUEN, NUMECF, TRN_ID, CODSER, CUPFIS, TXTTRN, MSGERR, FLGEST, DATINC)");
    sql.Add(" VALUES (:CODFIL, :SEQUEN, :NUMECF, :TRN_ID, :CODSER, :CUPFIS, :TXTTRN, :MSGERR, :FLGEST, :DATINC)");
    sql.SetParam("CODFIL", pTrnPendente.Filial);
    sql.SetParam("SEQUEN", pTrnPendente.Sequen);
    sql.SetParam("NUMECF", pTrnPendente.NumeroECF);
    sql.SetParam("TRN_ID", static_cast<long long>(pTrnPendente.Transacao_id));
    sql.SetParam("CODSER", pTrnPendente.Serie);
    sql.SetParam("CUPFIS", pTrnPendente.Documento);
    // Set through the parameter itself because this is a long text; the statement must already be
    // in the query for the name to be found.
    q->ParamByName("TXTTRN").SetAsMemo(CopiaTransacaoGravada(pTrnPendente.XMLTransacao));
    sql.SetParam("MSGERR", pTrnPendente.MgErro);
    sql.SetParam("FLGEST", pTrnPendente.getSituacaoTrnPendenteStr());
    sql.SetParam("DATINC", pTrnPendente.DataInclusao);
    q->ExecSQL();
    // Step 3.
    return {tfOk, {}};
}
