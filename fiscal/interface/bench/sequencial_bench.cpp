// One counter number through the export's steps against the same steps through raw libpq: connect, the
// signed access row, the locked select, the update and the commit, side by side in one run.
// Server: a fresh database of the test cluster (start one with `scripts/pgcluster start build/default/pg db`;
// KORVEL_PG_ENV may name its env file). At the end the ratio is printed with its limit (1.3); the repetitions run
// interleaved in random order, and on a busy machine use --benchmark_repetitions=5 (medians are compared).
#include "fiscal/interface/KVUConexaoFiscora.h"
#include "fiscal/interface/KVUNumeroSequencial.h"
#include "fiscal/interface/KVUResultadoFiscora.h"
#include "platform/db/PgValues.h"
#include "platform/db/TDbConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RatioReporter.h"
#include "shared/dao/KVURegistroAcesso.h"
#include "signing/tests/support/SigningTestSupport.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Points at a local of main, which sets it before the first call; the benchmark functions take
// just a state.
korvel::test::PgTestDatabase* gDb = nullptr;

// Owns one libpq result and clears it at scope end. PQclear accepts null, so an empty holder is
// fine. It must not be copied, or both copies would clear the same result.
struct TResultado {
    PGresult* r;
    explicit TResultado(PGresult* p) : r(p) {}
    ~TResultado() { PQclear(r); }
    bool Ok() const {
        const auto s = PQresultStatus(r);
        return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
    }
};

// Runs one statement with text parameters whose types the server infers; a null entry in valores
// is sent as SQL NULL. primeiro receives the given column of the first row, "" when there is no
// row, and stays untouched when the statement fails.
bool Executa(PGconn* c, const char* sql, int n = 0, const char* const* valores = nullptr,
             std::string* primeiro = nullptr, int coluna = 0) {
    TResultado r(PQexecParams(c, sql, n, nullptr, valores, nullptr, nullptr, 0));
    if (!r.Ok())
        return false;
    if (primeiro != nullptr)
        *primeiro = PQntuples(r.r) > 0 ? PQgetvalue(r.r, 0, coluna) : "";
    return true;
}

// The statements the export sends, in its order, with the same signed access row.
bool PassosRaw() {
    const std::string info =
        gDb->ConnInfo() + " options='-c datestyle=ISO -c search_path=public,dialeto,oracle,pg_catalog'";
    PGconn* c = PQconnectdb(info.c_str());
    // The chain stops at the first failure, and the later blocks are skipped through ok.
    // PQsetClientEncoding answers 0 on success.
    bool ok = PQstatus(c) == CONNECTION_OK && PQsetClientEncoding(c, "UTF8") == 0 && Executa(c, "BEGIN");
    std::string coduid, verbas, sessao, datope, assins;
    if (ok) {
        // Starts empty because ConectaUid has to run first; the result is put in afterwards and
        // cleared with the holder.
        TResultado idf(nullptr);
        ok = Executa(c, "SELECT ConectaUid() as CODUID FROM dual", 0, nullptr, &coduid);
        idf.r = PQexec(c, "SELECT VERBAS, VERSEG, USERENV('SESSIONID') AS SESSION_ID, Agora() AS DATOPE FROM KV_IDF");
        ok = ok && idf.Ok();
        if (ok) {
            // Copied into strings because the result is cleared at the end of this block. Row 0
            // exists because main inserts one into KV_IDF.
            verbas = PQgetvalue(idf.r, 0, 0);
            sessao = PQgetvalue(idf.r, 0, 2);
            datope = PQgetvalue(idf.r, 0, 3);
        }
    }
    if (ok) {
        const std::string usuario = ObtemUsuarioWindows(), maquina = ObtemNomeComputador(),
                          versao = ObtemVersaoFiscora();
        // Signs the same values the insert below writes, so a change to one must be made in the
        // other. The time is signed as a converted value but inserted as the text received.
        const std::string assina =
            AssinaRegistroUid(std::atoi(coduid.c_str()), usuario, maquina, std::atoi(sessao.c_str()), "FISCORA.DLL",
                              versao, std::atoi(verbas.c_str()), pgtext::ToDateTime(datope), PerfilFiscora());
        // The order must match $1 to $9. The pointers borrow from the strings above, which have to
        // outlive the call.
        const char* uid[] = {usuario.c_str(), datope.c_str(), maquina.c_str(), verbas.c_str(), versao.c_str(),
                             "FISCORA.DLL",   sessao.c_str(), coduid.c_str(),  assina.c_str()};
        // The explicit NULL is stored as such; the column's default 'T' applies only when the
        // column is left out.
        const char* tmp[] = {coduid.c_str(), nullptr};
        const char* fun[] = {"ASSINS"};
        // The access row gets its own transaction, ended by this COMMIT; the counter is taken in a
        // second one. The count read into assins decides nothing afterwards.
        ok = Executa(c,
                     "INSERT INTO KV_UID (USEROS, DATOPE, NOMMAQ, VERBAS, VERSIS, NOMSIS, SESSION_ID, CODUID, ASSINA)"
                     " SELECT $1, $2, $3, $4, $5, $6, $7, $8, $9 FROM DUAL",
                     9, uid) &&
             Executa(c, "SELECT COUNT(*) AS EXISTE FROM KV_FUN WHERE NOMFUN = CAST(TRIM($1) AS CHAR(10))", 1, fun,
                     &assins) &&
             Executa(c, "CREATE TEMPORARY TABLE IF NOT EXISTS TMP_UID (CODUID NUMERIC, APEUSU VARCHAR(10), "
                        "ASSINS VARCHAR(1) DEFAULT 'T' )") &&
             Executa(c, "INSERT INTO TMP_UID (CODUID, ASSINS) VALUES ($1, $2)", 2, tmp) && Executa(c, "COMMIT");
    }
    std::string codigo;
    const char* chave[] = {"BEN", "001"};
    // FOR UPDATE holds the row until the commit, so no other session can take the same number:
    // with ULTCOD 7 the select answers 8 and the update stores 8. Without a matching row both
    // statements still succeed, and the empty codigo is what turns ok false.
    ok = ok && Executa(c, "BEGIN") &&
         Executa(c,
                 "SELECT ULTCOD + 1 AS CODIGO FROM KV_COD WHERE CODTAB = $1 AND FILCOD = $2 AND CODSER IS NULL"
                 " AND CODCHV IS NULL FOR UPDATE",
                 2, chave, &codigo) &&
         Executa(c,
                 "UPDATE KV_COD SET ULTCOD = ULTCOD + 1 WHERE CODTAB = $1 AND FILCOD = $2 AND CODSER IS NULL"
                 " AND CODCHV IS NULL",
                 2, chave) &&
         Executa(c, "COMMIT") && !codigo.empty();
    // libpq requires this even after a failed connection. A transaction left open by a failed step
    // is rolled back by the server.
    PQfinish(c);
    return ok;
}

// Stops at ExecutaPassos, which returns a string; ExecutaExportacao would add a lasting arena
// block per call. The counter is the one PassosRaw uses, so both sides draw from the same
// sequence.
std::string Proximo() {
    return ExecutaPassos("GeraProximoNumeroSequencial", "ERRO [Gera Proximo Numero Sequencial]", true, [] {
        return GeraProximoNumeroSequencial(gDb->Host() + ":" + gDb->Port(), gDb->Name(), "PG", gDb->User(), "", "001",
                                           "BEN", "", "");
    });
}

bool RawUmaVez(benchmark::State& state) {
    const bool ok = PassosRaw();
    if (!ok)
        state.SkipWithError("raw steps failed");
    return ok;
}

bool ExportacaoUmaVez(benchmark::State& state) {
    const std::string r = Proximo();
    // Failure texts begin with "ERRO", whereas a number begins with a digit.
    const bool ok = !r.empty() && r[0] != 'E';
    if (!ok)
        state.SkipWithError(r.c_str());
    return ok;
}

// Each side takes a number through the other, untimed, before each of its own: both meet the same load.
void SequencialRaw(benchmark::State& state) {
    korvel::test::RunPaired(
        state, [&] { return RawUmaVez(state); }, [&] { return ExportacaoUmaVez(state); });
}

void SequencialExportacao(benchmark::State& state) {
    korvel::test::RunPaired(
        state, [&] { return ExportacaoUmaVez(state); }, [&] { return RawUmaVez(state); });
}

} // namespace

// With manual time, the untimed partner call does not count towards the result.
BENCHMARK(SequencialRaw)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SequencialExportacao)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Must come before Initialize, which reads the arguments.
    korvel::test::InterleaveRepetitions(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Needed before the first access row is signed, on either side.
    korvel::test::UseDevelopmentSigningSettings();
    korvel::test::PgTestDatabase db;
    gDb = &db;
    {
        TDbConnection conn;
        conn.SetServer(db.Host());
        conn.SetPort(std::atoi(db.Port().c_str()));
        conn.SetUsername(db.User());
        conn.SetDatabase(db.Name());
        conn.Open();
        conn.ExecSQL("INSERT INTO KV_IDF (VERBAS, VERSEG, MANUT, RELEASE) VALUES (220, '5,11', 'F', 0)");
        // Starting at 0 makes 1 the first number handed out, which the trial call below expects.
        conn.ExecSQL("INSERT INTO KV_COD (FILCOD, CODTAB, ULTCOD) VALUES ('001', 'BEN', 0)");
    }
    // One untimed trial of each side before measuring: the export must give 1, and the raw steps
    // then take 2.
    const std::string primeiro = Proximo();
    if (primeiro != "1" || !PassosRaw()) {
        std::fprintf(stderr, "%s\n", primeiro.c_str());
        return 1;
    }

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A negative ratio prints nothing. 1.25 prints "ok" and 1.31 "OVER", but the exit code is 0 in
    // both cases.
    if (const double r = reporter.Ratio("SequencialExportacao", "SequencialRaw"); r >= 0) {
        std::printf("%-20s %.3f x raw (limit 1.30) %s\n", "SequencialExportacao", r, r <= 1.3 ? "ok" : "OVER");
    }
    benchmark::Shutdown();
    return 0;
}
