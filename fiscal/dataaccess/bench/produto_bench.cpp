// Resolving a bar code with GetProdutoByReferenciaUnica over a catalogue of 100 000 grade cells against its
// floor: one indexed select of KV_GRA by REFPRO, prepared once (PQprepare) and run through raw PQexecPrepared, on
// the same bar codes.
// Server: a fresh database of the test cluster (start one with `scripts/pgcluster start build/ci/pg db`;
// KORVEL_PG_ENV may name its env file). The ratio run / floor is printed at the end with its limit (1.3); the
// repetitions of the two run interleaved in random order, so that both meet the same load (medians are compared).
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "platform/testsupport/PgHandle.h"
#include "platform/testsupport/RatioReporter.h"
#include "shared/dao/tests/support/DaoTestDatabase.h"
#include "shared/domain/KVUProdutoServico.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int kCelulas = 100000;

TProdutoServicoDAO* gDAO = nullptr;
PGconn* gRaw = nullptr;

// The bar code of cell n: "789" and n in 10 digits.
std::string CodigoDeBarras(int n) {
    char b[16];
    std::snprintf(b, sizeof b, "789%010d", n);
    return b;
}

bool ReferenciaUnicaRawUmaVez(benchmark::State& state, int n) {
    const std::string codigo = CodigoDeBarras(n % kCelulas + 1);
    const char* v[1] = {codigo.c_str()};
    PGresult* r = PQexecPrepared(gRaw, "refpro", 1, v, nullptr, nullptr, 0);
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
    if (ok)
        benchmark::DoNotOptimize(PQgetvalue(r, 0, 0));
    else
        state.SkipWithError(PQresultErrorMessage(r));
    PQclear(r);
    return ok;
}

bool ReferenciaUnicaUmaVez(benchmark::State& state, int n) {
    auto p = gDAO->GetProdutoByReferenciaUnica(CodigoDeBarras(n % kCelulas + 1));
    if (p->Chave.empty()) {
        state.SkipWithError("bar code not found");
        return false;
    }
    benchmark::DoNotOptimize(p->Codtam);
    return true;
}

// Each side resolves the next code through the other, untimed, before its own: both meet the same load call by
// call and the same pages of the index.
void ReferenciaUnicaRaw(benchmark::State& state) {
    int n = 0;
    korvel::test::RunPaired(
        state, [&] { return ReferenciaUnicaRawUmaVez(state, n++); }, [&] { return ReferenciaUnicaUmaVez(state, n); });
}

void GetProdutoByReferenciaUnica(benchmark::State& state) {
    int n = 0;
    korvel::test::RunPaired(
        state, [&] { return ReferenciaUnicaUmaVez(state, n++); }, [&] { return ReferenciaUnicaRawUmaVez(state, n); });
}

} // namespace

BENCHMARK(ReferenciaUnicaRaw)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(GetProdutoByReferenciaUnica)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    korvel::test::InterleaveRepetitions(argc, argv);
    benchmark::Initialize(&argc, argv);
    korvel::test::DaoTestDatabase d;
    // 10 000 products of 10 cells each.
    d.Exec("INSERT INTO kv_pro (filmat, codmat, desmat, refbas)"
           " SELECT '001', lpad(p::text, 5), 'Produto ' || p, 'B' || p FROM generate_series(1, 10000) p;"
           "INSERT INTO kv_gra (filmat, codmat, codcor, codtam, sequen, refpro)"
           " SELECT '001', lpad(((n - 1) / 10 + 1)::text, 5), '1', ((n - 1) % 10 + 1)::text, lpad(n::text, 10, '0'),"
           "        '789' || lpad(n::text, 10, '0')"
           "   FROM generate_series(1, " +
           std::to_string(kCelulas) +
           ") n;"
           "ANALYZE kv_pro; ANALYZE kv_gra");
    auto con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
    auto dao = TFabricaLojaneDAO::GetProdutoServicoDAO(con.get());
    gDAO = dao.get();
    // The floor runs on the DAO's own session: both sides meet the same server process.
    gRaw = korvel::test::PgHandle(con->Conn());
    if (gRaw == nullptr) {
        std::fprintf(stderr, "no PostgreSQL session\n");
        return 1;
    }
    PGresult* preparo = PQprepare(gRaw, "refpro",
                                  "SELECT CONCAT(GRA.FILMAT, GRA.SEQUEN) AS CHAVE, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR,"
                                  " GRA.CODTAM FROM KV_GRA GRA WHERE GRA.REFPRO = $1",
                                  1, nullptr);
    const bool preparado = PQresultStatus(preparo) == PGRES_COMMAND_OK;
    if (!preparado)
        std::fprintf(stderr, "%s", PQresultErrorMessage(preparo));
    PQclear(preparo);
    if (!preparado)
        return 1;

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double r = reporter.Ratio("GetProdutoByReferenciaUnica", "ReferenciaUnicaRaw"); r >= 0)
        std::printf("GetProdutoByReferenciaUnica %.3f x floor (limit 1.30) %s\n", r, r <= 1.3 ? "ok" : "OVER");
    dao.reset();
    con.reset();
    benchmark::Shutdown();
    return 0;
}
