// The direct update of the DAV header against its floor, measured side by side in one run: AtualizaCamposOrc on a
// stored DAV (its own transaction, the single-row update with the row-version check, the commit, the copy's
// version moved on), against the same single-row UPDATE of KV_ORC with the same parameters and its commit through
// raw PQexecParams (limit 1.5); the two sides take turns in each repetition.
// Server: the test cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its
// env file). On a busy machine use --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true.
#include "sales/dav/KVFPEDIX.h"

#include "platform/testsupport/PgHandle.h"
#include "platform/testsupport/RatioReporter.h"
#include "sales/dav/bench/PedixBench.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

TfrmPedix* gTela = nullptr;
PGconn* gConexao = nullptr;
// The stored version of the floor's row, followed as the screen follows its own.
int gVersaoPiso = 0;

// The demo DAV 00000012 on the screen; 00000013 for the floor.
void Prepara() {
    gConexao = korvel::test::PgHandle(dmGeral().Db);
    dmPedix().AbreQueryPedido("001", "O", "00000012");
    PGresult* r = PQexec(gConexao, "SELECT signat FROM kv_orc WHERE numped = '00000013'");
    gVersaoPiso = std::atoi(PQgetvalue(r, 0, 0));
    PQclear(r);
}

bool AtualizaUmaVez() {
    gTela->AtualizaCamposOrc();
    return true;
}

void Exec(const char* sql) {
    PQclear(PQexec(gConexao, sql));
}

bool AtualizaFloorUmaVez(benchmark::State& state) {
    const std::string versao = std::to_string(gVersaoPiso);
    const char* valores[8] = {"-5.00", "1000.00", "10.00", "F", versao.c_str(), "001", "O", "00000013"};
    Exec("BEGIN");
    PGresult* r = PQexecParams(gConexao,
                               "UPDATE KV_ORC SET VLRDES = $1::numeric, VLRTOT = $2::numeric, VLRFRE = $3::numeric,"
                               " EMIDES = $4, SIGNAT = $5::integer WHERE CODFIL = $6 AND TIPPED = $7 AND NUMPED = $8",
                               8, nullptr, valores, nullptr, nullptr, 0);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK && std::string(PQcmdTuples(r)) == "1";
    if (!ok)
        state.SkipWithError((std::string(PQcmdTuples(r)) + " " + PQresultErrorMessage(r)).c_str());
    PQclear(r);
    Exec("COMMIT");
    gVersaoPiso = (gVersaoPiso + 1) % 100000;
    return ok;
}

void AtualizaRun(benchmark::State& state) {
    korvel::test::RunPaired(state, AtualizaUmaVez, [&] { return AtualizaFloorUmaVez(state); });
}

void AtualizaFloor(benchmark::State& state) {
    korvel::test::RunPaired(
        state, [&] { return AtualizaFloorUmaVez(state); }, AtualizaUmaVez);
}

} // namespace

BENCHMARK(AtualizaFloor)->Unit(benchmark::kMicrosecond)->MinTime(0.5)->UseManualTime();
BENCHMARK(AtualizaRun)->Unit(benchmark::kMicrosecond)->MinTime(0.5)->UseManualTime();

int main(int argc, char** argv) {
    return pedix_bench::Roda(argc, argv, gTela, Prepara, "AtualizaRun", "AtualizaFloor", 1.5);
}
