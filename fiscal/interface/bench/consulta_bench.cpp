// A script query of 100 000 rows answered as an XML file, against its floor: through raw libpq a new session with
// the same settings, the script's transaction around the same select, the rows fetched, the same answer bytes
// written in one write and the session closed, side by side in one run.
// Server: a fresh database of the test cluster (start one with `scripts/pgcluster start build/default/pg db`;
// KORVEL_PG_ENV may name its env file). At the end the ratio is printed with its limit (2.0); on a busy
// machine use --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true (medians are compared).
#include "fiscal/interface/KVUConsultaBanco.h"
#include "fiscal/interface/KVUResultadoFiscora.h"
#include "platform/db/TDbConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

const char* const kSelect = "SELECT CODIGO, NOME, DESCRICAO, VALOR, QTD, DATA FROM T_BENCH ORDER BY CODIGO";

korvel::test::PgTestDatabase* gDb = nullptr;
std::string gArqSQL, gResposta, gRespostaRaw, gBytes, gConnInfo;

bool Comando(PGconn* c, const char* sql, benchmark::State& state) {
    PGresult* r = PQexec(c, sql);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok)
        state.SkipWithError(PQresultErrorMessage(r));
    PQclear(r);
    return ok;
}

bool ConsultaRawUmaVez(benchmark::State& state) {
    PGconn* c = PQconnectdb(gConnInfo.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        state.SkipWithError(PQerrorMessage(c));
        PQfinish(c);
        return false;
    }
    if (!Comando(c, "BEGIN", state)) {
        PQfinish(c);
        return false;
    }
    PGresult* r = PQexecParams(c, kSelect, 0, nullptr, nullptr, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        state.SkipWithError(PQresultErrorMessage(r));
        PQclear(r);
        PQfinish(c);
        return false;
    }
    int64_t sum = 0;
    const int rows = PQntuples(r), cols = PQnfields(r);
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col)
            sum += PQgetisnull(r, row, col) ? 0 : PQgetlength(r, row, col) + *PQgetvalue(r, row, col);
    benchmark::DoNotOptimize(sum);
    PQclear(r);
    const bool fechou = Comando(c, "COMMIT", state);
    PQfinish(c);
    if (!fechou)
        return false;
    std::FILE* f = std::fopen(gRespostaRaw.c_str(), "wb");
    std::fwrite(gBytes.data(), 1, gBytes.size(), f);
    std::fclose(f);
    return true;
}

std::string Consulta() {
    return ExecutaPassos("ConsultarNoBanco", "ERRO: [Consultar no Banco]", true, [] {
        return ConsultarNoBanco(gDb->Host() + ":" + gDb->Port(), gDb->Name(), "PG", gDb->User(), "", gArqSQL, gResposta,
                                "F");
    });
}

bool ConsultaUmaVez(benchmark::State& state) {
    const std::string r = Consulta();
    if (r != "100000 linhas retornadas.") {
        state.SkipWithError(r.c_str());
        return false;
    }
    return true;
}

// Each side runs the other, untimed, before each of its own calls: both meet the same load call by call.
void ConsultaRaw(benchmark::State& state) {
    korvel::test::RunPaired(
        state, [&] { return ConsultaRawUmaVez(state); }, [&] { return ConsultaUmaVez(state); });
}

void ConsultaScript(benchmark::State& state) {
    korvel::test::RunPaired(
        state, [&] { return ConsultaUmaVez(state); }, [&] { return ConsultaRawUmaVez(state); });
}

} // namespace

BENCHMARK(ConsultaRaw)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ConsultaScript)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    korvel::test::InterleaveRepetitions(argc, argv);
    benchmark::Initialize(&argc, argv);
    korvel::test::PgTestDatabase db;
    TDbConnection conn;
    conn.SetServer(db.Host());
    conn.SetPort(std::atoi(db.Port().c_str()));
    conn.SetUsername(db.User());
    conn.SetDatabase(db.Name());
    conn.Open();
    conn.ExecSQL("CREATE TABLE T_BENCH (CODIGO INT PRIMARY KEY, NOME VARCHAR(40), DESCRICAO TEXT, "
                 "VALOR NUMERIC(15,2), QTD INT, DATA TIMESTAMP)");
    conn.ExecSQL("INSERT INTO T_BENCH SELECT g, 'Produto ' || g, 'Descrição do produto ' || g, g * 1.25, g % 97, "
                 "TIMESTAMP '2024-01-01 08:00:00' + g * INTERVAL '1 minute' FROM generate_series(1, 100000) g");
    gDb = &db;
    // The settings the library's sessions start with.
    gConnInfo = db.ConnInfo() + " client_encoding=UTF8"
                                " options='-c datestyle=ISO -c search_path=public,dialeto,oracle,pg_catalog'";

    const auto pasta = std::filesystem::temp_directory_path() / ("consulta_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(pasta);
    gArqSQL = (pasta / "consulta.sql").string();
    gResposta = (pasta / "resposta.xml").string();
    gRespostaRaw = (pasta / "resposta_raw.xml").string();
    std::ofstream(gArqSQL, std::ios::binary) << kSelect << ";\r\n";
    const std::string primeira = Consulta();
    if (primeira != "100000 linhas retornadas.") {
        std::fprintf(stderr, "%s\n", primeira.c_str());
        return 1;
    }
    std::ostringstream bytes;
    bytes << std::ifstream(gResposta, std::ios::binary).rdbuf();
    gBytes = bytes.str();

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double r = reporter.Ratio("ConsultaScript", "ConsultaRaw"); r >= 0) {
        std::printf("%-16s %.3f x raw (limit 2.00) %s\n", "ConsultaScript", r, r <= 2.0 ? "ok" : "OVER");
    }
    benchmark::Shutdown();
    std::filesystem::remove_all(pasta);
    return 0;
}
