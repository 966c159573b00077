/*
 * Keeps the last used note number of a branch and series in numeronota and hands out blocks above
 * it. SetProximaNota creates or raises a counter and confirms it, GetProximaNota reserves from it,
 * and ZerarNumeroNota takes the confirmation away again. Prepara fills the members FCodFil,
 * FCodSer and FQuery that the later steps rely on, so it has to run first. The public operations
 * work in a transaction and hand failures to DesfazComMensagem; the two Get methods then raise,
 * the other two return the error.
 */
#include "fiscal/edocs/vault/KVUServicoConsultaProximoCodigoGuarda.h"

#include "fiscal/middleware/KVUArquivoConfiguracaoFiscora.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TIniFile.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/db/KVUSQLAD.h"

#include <exception>

namespace {

constexpr const char* Confirmado = "T";
constexpr const char* NaoConfirmado = "F";

// Appends its own WHERE, so the text before it must not have one; the callers go on with an AND or
// with the closing bracket of a subquery.
void ChaveContador(TSqlAdd& pSql, const std::string& pCodFil, const std::string& pCodSer) {
    pSql.Add(" WHERE numnot_codfil = :numnot_codfil AND numnot_codser = :numnot_codser");
    pSql.SetParam("numnot_codfil", pCodFil);
    pSql.SetParam("numnot_codser", pCodSer);
}

// The reservation's two statements, each one whole text, so that its parameters are looked up once per run.
const std::string kIncrementaContador =
    "UPDATE numeronota SET numnot_ultcod = numnot_ultcod + :qtd WHERE numnot_codfil = :numnot_codfil AND "
    "numnot_codser = :numnot_codser AND numnot_confirmado = :numnot_confirmado";
// Runs after the increment and computes the block's first number from its last. With the counter
// at 100 and qtd 5 the update stores 105, and 105 - 5 + 1 gives 101, so the caller owns 101 to
// 105.
const std::string kLeReserva =
    "SELECT numnot_ultcod - :qtd + 1 AS codigo FROM numeronota WHERE numnot_codfil = :numnot_codfil AND "
    "numnot_codser = :numnot_codser AND numnot_confirmado = :numnot_confirmado";

// Serves both statements, which therefore must keep the same four parameter names.
void ParamsReserva(TSqlAdd& pSql, const std::string& pCodFil, const std::string& pCodSer, int pQtd) {
    pSql.SetParam("qtd", pQtd);
    pSql.SetParam("numnot_codfil", pCodFil);
    pSql.SetParam("numnot_codser", pCodSer);
    pSql.SetParam("numnot_confirmado", Confirmado);
}

// The statement's first column of its first row, 0 for no row or NULL.
int Codigo(TDbQuery& pQuery) {
    pQuery.Open();
    const int codigo = pQuery.IsEmpty() ? 0 : pQuery.Fields(0).AsInteger();
    pQuery.Close();
    return codigo;
}

} // namespace

TServicoConsultaProximoCodigoGuarda::TServicoConsultaProximoCodigoGuarda(TConexaoMiddlewareBancoDAO* In_DB,
                                                                         TIniGuardaLocal* In_GuardaLocal)
    : TServicoMiddleware(In_DB, In_GuardaLocal) {}

TServicoConsultaProximoCodigoGuarda::~TServicoConsultaProximoCodigoGuarda() = default;

std::string TServicoConsultaProximoCodigoGuarda::ChaveLiberacaoNumeracao() {
    const TIniFile ini(CaminhoConfiguracaoFiscora());
    return ini.ReadString("Middleware", "ChaveLiberacaoNumeracao", "");
}

// True means that the vault check has to be made. Without local settings it stays on; a release
// needs both a configured code and an equal local key.
bool TServicoConsultaProximoCodigoGuarda::VerificaGuarda() {
    const TIniMiddleware* local = GetMiddleware().Ini();
    if (local && local->VersaoBeta)
        return false;
    const std::string liberacao = ChaveLiberacaoNumeracao();
    // An empty code never releases, not even an empty key.
    return liberacao.empty() || !local || local->Chave != liberacao;
}

void TServicoConsultaProximoCodigoGuarda::Prepara(const std::string& pCodfil, const std::string& pCodser) {
    // Pads to the three characters that the key is searched with: "1" becomes "001".
    FCodFil = PreencheEsquerda(Trim(pCodfil), U'0', 3);
    FCodSer = Trim(pCodser);
    FQuery = DB()->NewQuery();
    // Tests the argument and not FCodFil, because a blank branch has already been padded to "000"
    // and would look filled.
    if (Trim(pCodfil).empty())
        throw Exception("Filial não informada.");
    if (FCodSer.empty())
        throw Exception("Série não informada.");
    // the counter's columns hold three characters: a longer code would be cut on insert and then never matched
    if (Length(FCodFil) > 3)
        throw Exception("Filial informada tem mais de 3 caracteres: " + FCodFil + ".");
    if (Length(FCodSer) > 3)
        throw Exception("Série informada tem mais de 3 caracteres: " + FCodSer + ".");
}

// Puts the original error first and then rolls back. A failing rollback adds its own text on a new
// line instead of replacing the cause, and does not escape.
void TServicoConsultaProximoCodigoGuarda::DesfazComMensagem(TRetorno& pRetorno, const std::string& pPrefixo,
                                                            const std::exception& pErro) {
    pRetorno.Tipo = tfErro;
    pRetorno.Mensagem = pPrefixo + pErro.what();
    try {
        Rollback();
    } catch (const std::exception& e) {
        pRetorno.Mensagem += std::string("\r\n") + e.what();
    }
}

int TServicoConsultaProximoCodigoGuarda::GetProximaNota(const std::string& pCodfil, const std::string& pCodser,
                                                        int pQtdNotas) {
    try {
        // 1.
        Prepara(pCodfil, pCodser);
        FQtdNotas = pQtdNotas;
        // With zero or a negative amount the update would leave the counter in place or move it
        // backwards.
        if (FQtdNotas < 1)
            throw Exception("Quantidade de notas deve ser maior que zero.");
        // Asked for every note issued: its two statements are prepared once per session.
        FQuery->SetAutoPrepare(true);
        // 2. and 3. The increment locks the row, so concurrent reservations get disjoint blocks.
        StartTransaction();
        {
            TSqlAdd sql(FQuery.get(), false);
            sql.Add(kIncrementaContador);
            ParamsReserva(sql, FCodFil, FCodSer, FQtdNotas);
            // Without a confirmed counter this changes no row; the read below then finds none
            // either, and the method returns 0 without an error.
            FQuery->ExecSQL();
        }
        // 4.
        int codigo = 0;
        {
            TSqlAdd sql(FQuery.get(), false);
            sql.Add(kLeReserva);
            ParamsReserva(sql, FCodFil, FCodSer, FQtdNotas);
            // Read before the commit: once the row lock is released, another reservation could
            // raise the counter and this block would be computed from the wrong end.
            codigo = Codigo(*FQuery);
        }
        // 5.
        Commit();
        return codigo;
    } catch (const std::exception& e) {
        // 6.
        TRetorno r;
        DesfazComMensagem(r, "Erro ao consultar próxima nota: ", e);
        throw Exception(r.Mensagem);
    }
}

int TServicoConsultaProximoCodigoGuarda::GetUltimaNota(const std::string& pCodfil, const std::string& pCodser) {
    try {
        Prepara(pCodfil, pCodser);
        StartTransaction();
        TSqlAdd sql(FQuery.get(), false);
        sql.Add("SELECT numnot_ultcod AS codigo FROM numeronota");
        ChaveContador(sql, FCodFil, FCodSer);
        sql.Add(" AND numnot_confirmado = :numnot_confirmado");
        sql.SetParam("numnot_confirmado", Confirmado);
        // A result of 0 has two meanings: there is no confirmed counter, or there is one that
        // stands at 0.
        const int codigo = Codigo(*FQuery);
        Commit();
        return codigo;
    } catch (const std::exception& e) {
        TRetorno r;
        DesfazComMensagem(r, "Erro ao consultar última nota: ", e);
        throw Exception(r.Mensagem);
    }
}

// Needs FCodFil, FCodSer, FQuery and FUltCod from SetProximaNota and runs inside its transaction.
void TServicoConsultaProximoCodigoGuarda::VerificaMaiorNotaGuarda() {
    TSqlAdd sql(FQuery.get(), false);
    sql.Add("SELECT max(gua_numnot) AS maior FROM guarda");
    sql.Add(" WHERE gua_codfil = :gua_codfil AND gua_codser = :gua_codser");
    sql.SetParam("gua_codfil", FCodFil);
    sql.SetParam("gua_codser", FCodSer);
    // An empty vault gives NULL, which Codigo reads as 0, so any accepted number passes. An equal
    // number passes too: with 50 as the highest note, 50 is accepted and 49 raises.
    if (FUltCod < Codigo(*FQuery))
        throw Exception("Número de nota informado menor que a última nota emitida para essa Filial/Série [" + FCodFil +
                        "/" + FCodSer + "]");
}

// The number given is stored as the last one used. After a call with 150 on a lower counter,
// reserving one note returns 151.
TRetorno TServicoConsultaProximoCodigoGuarda::SetProximaNota(const std::string& pCodfil, const std::string& pCodser,
                                                             int pProxima) {
    // 1.
    TRetorno r;
    r.Tipo = tfOk;
    try {
        Prepara(pCodfil, pCodser);
        FUltCod = pProxima;
        if (FUltCod < 0)
            throw Exception("Número da nota deve ser maior ou igual à zero.");
        // 2. and 3.
        StartTransaction();
        FQuery->SQL().Clear();
        // A row that does not exist yet cannot be locked, so the whole table is. It keeps two
        // calls from both finding no counter and inserting it twice, and holds reservations back
        // until the transaction ends.
        FQuery->SQL().Add("LOCK TABLE numeronota IN ACCESS EXCLUSIVE MODE");
        FQuery->ExecSQL();
        // 4.
        {
            TSqlAdd sql(FQuery.get(), false);
            // Makes sure that a row exists, starting at 0 and unconfirmed; an existing counter is
            // left as it is. The update below then has one row to work on in both cases.
            sql.Add("INSERT INTO numeronota (numnot_codfil, numnot_codser, numnot_ultcod, numnot_confirmado)");
            sql.Add(" SELECT cast(:numnot_codfil as char(3)), cast(:numnot_codser as varchar(3)), 0, :nao_confirmado");
            sql.Add(" FROM dual WHERE NOT EXISTS (SELECT 1 FROM numeronota");
            ChaveContador(sql, FCodFil, FCodSer);
            sql.Add(")");
            sql.SetParam("nao_confirmado", NaoConfirmado);
            FQuery->ExecSQL();
        }
        // 5.
        if (VerificaGuarda())
            VerificaMaiorNotaGuarda();
        // 6.
        {
            TSqlAdd sql(FQuery.get(), false);
            // A counter at 120 that is given 80 stays at 120, given 150 it becomes 150; either way
            // it is confirmed and may be reserved from.
            sql.Add("UPDATE numeronota SET numnot_ultcod = greatest(:numnot_ultcod, numnot_ultcod),");
            sql.Add(" numnot_confirmado = :numnot_confirmado");
            ChaveContador(sql, FCodFil, FCodSer);
            sql.SetParam("numnot_ultcod", FUltCod);
            sql.SetParam("numnot_confirmado", Confirmado);
            FQuery->ExecSQL();
            // No row, or more than one for the same key, raises and so undoes the insert and the
            // update together.
            if (FQuery->RowsAffected() != 1)
                throw Exception("Contador da série " + FCodSer + " da filial " + FCodFil + " não foi gravado.");
        }
        // 7.
        Commit();
        r.Mensagem = "OK";
    } catch (const std::exception& e) {
        // 8.
        DesfazComMensagem(r, "Erro ao inserir próxima nota: ", e);
    }
    return r;
}

TRetorno TServicoConsultaProximoCodigoGuarda::ZerarNumeroNota(const std::string& pCodfil) {
    // 1.
    TRetorno r;
    r.Tipo = tfOk;
    FCodFil = pCodfil;
    try {
        if (Trim(FCodFil).empty())
            throw Exception("Filial não informada.");
        // 2.
        FQuery = DB()->NewQuery();
        StartTransaction();
        TSqlAdd sql(FQuery.get(), false);
        // Clearing the confirmation along with the number stops reservations: GetProximaNota gives
        // 0 for these series until SetProximaNota confirms them again. As the counter is back at
        // 0, greatest no longer holds a lower number back then.
        sql.Add("UPDATE numeronota SET numnot_ultcod = 0, numnot_confirmado = :numnot_confirmado");
        sql.Add(" WHERE numnot_codfil = :numnot_codfil");
        sql.SetParam("numnot_confirmado", NaoConfirmado);
        sql.SetParam("numnot_codfil", FCodFil);
        FQuery->ExecSQL();
        Commit();
        r.Mensagem = "OK";
    } catch (const std::exception& e) {
        // 3.
        DesfazComMensagem(r, "Erro ao zerar numeração de nota da Filial " + FCodFil + ": ", e);
    }
    return r;
}
