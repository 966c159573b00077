// Writing the technical production index through the service against fetching the same rows with raw libpq
// and writing the same bytes, on one database and the service's own session. Server: a fresh database of the test
// cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its env file). The two
// sides take turns inside each repetition and the ratio is printed at the end with its limit (1.5); on a busy
// machine use --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true (medians are compared).
#include "fiscal/middleware/KVUArquivoConfiguracaoFiscora.h"
#include "fiscal/paf/services/KVUServicoArquivoFiscora.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/PgHandle.h"
#include "platform/testsupport/RatioReporter.h"
#include "shared/dao/tests/support/DaoTestDatabase.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

constexpr int kProdutos = 5000;
constexpr int kInsumosPorProduto = 10; // 50 000 index rows
// Inputs share the product table and take the codes right after the products: 005001 to 006000.
constexpr int kInsumos = 1000;

// The rows the service's DAO reads, as it reads them.
const char* const kConsulta =
    "SELECT GRA.REFPRO, PRO.DESMAT, PRO.REFBAS, GRAINS.REFPRO AS REFINS, PROINS.DESMAT AS DESINS, "
    "CAST(MED.UNIMED AS VARCHAR(2)) AS UNIINS, ITP.QTDINS FROM KV_ITP ITP "
    "INNER JOIN KV_GRA GRA ON GRA.FILMAT = ITP.FILMAT AND GRA.CODMAT = ITP.CODMAT AND GRA.CODCOR = ITP.CODCOR "
    "AND GRA.CODTAM = ITP.CODTAM INNER JOIN KV_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT "
    "INNER JOIN KV_GRA GRAINS ON GRAINS.FILMAT = ITP.FILINS AND GRAINS.CODMAT = ITP.CODINS "
    "AND GRAINS.CODCOR = ITP.CORINS AND GRAINS.CODTAM = ITP.TAMINS "
    "INNER JOIN KV_PRO PROINS ON PROINS.FILMAT = GRAINS.FILMAT AND PROINS.CODMAT = GRAINS.CODMAT "
    "LEFT JOIN TD_MED MED ON MED.CODTAB = GRAINS.UNIDAD "
    "ORDER BY PRO.DESMAT, GRA.REFPRO, PROINS.DESMAT, GRAINS.REFPRO";

// Set by main before the benchmarks run and pointing at its locals. Both sides go through this one
// connection, so neither gains from a different session or its settings.
TConexaoLojaneBancoDAO* gLojane = nullptr;
TServicoArquivoFiscora* gServico = nullptr;
std::string gBytes; // the file the service writes, for the floor to write again
std::string gDestinoRaw, gDestinoRun;
// Collects something from every fetched cell, so that the raw side's reading has a result and
// cannot be optimised away.
int64_t gSoma = 0;

bool BuscaLibpqEscreveUmaVez(benchmark::State& state) {
    PGconn* c = korvel::test::PgHandle(gLojane->Conn());
    // The final 0 asks for text format. The call returns once the whole result is in client
    // memory, so the loop below measures reading cells and no network waits.
    PGresult* r = PQexecParams(c, kConsulta, 0, nullptr, nullptr, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        // The message belongs to the result, so it has to be used before PQclear frees it.
        state.SkipWithError(PQresultErrorMessage(r));
        PQclear(r);
        return false;
    }
    const int n = PQntuples(r);
    // Touches the length and first byte of the seven columns in each row. A NULL, which the LEFT
    // JOIN can give for UNIINS, is returned by libpq as an empty string, so reading its first byte
    // is valid and adds 0.
    for (int row = 0; row < n; ++row)
        for (int f = 0; f < 7; ++f)
            gSoma += PQgetlength(r, row, f) + static_cast<unsigned char>(*PQgetvalue(r, row, f));
    PQclear(r);
    std::FILE* out = std::fopen(gDestinoRaw.c_str(), "wb");
    std::fwrite(gBytes.data(), 1, gBytes.size(), out);
    std::fclose(out);
    return true;
}

bool TabelaUmaVez(benchmark::State& state) {
    try {
        gServico->TabelaIndiceTecnicoProducao(gDestinoRun);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return false;
    }
    return true;
}

void BuscaLibpqEscreve(benchmark::State& state) {
    // The lambda order decides which side is this benchmark's own; TabelaIndiceTecnicoProducao
    // passes the same pair reversed.
    korvel::test::RunPaired(
        state, [&] { return BuscaLibpqEscreveUmaVez(state); }, [&] { return TabelaUmaVez(state); });
    benchmark::DoNotOptimize(gSoma);
}

void TabelaIndiceTecnicoProducao(benchmark::State& state) {
    korvel::test::RunPaired(
        state, [&] { return TabelaUmaVez(state); }, [&] { return BuscaLibpqEscreveUmaVez(state); });
}

} // namespace

BENCHMARK(BuscaLibpqEscreve)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TabelaIndiceTecnicoProducao)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ::setenv(VariavelConfiguracaoFiscora, KORVEL_SOURCE_DIR "/fiscal/paf/services/tests/data/fiscora.ini", 1);
    korvel::test::DaoTestDatabase d;
    d.Exec("INSERT INTO TD_MED (CODTAB, UNIMED) VALUES (1, 'UN'), (2, 'KG')");
    // Creates 6000 rows: the first 5000 are products and the last 1000 their inputs. The
    // zero-padded number in the description makes the text order equal the numeric order.
    d.Exec("INSERT INTO KV_PRO (FILMAT, CODMAT, DESMAT) SELECT '001', lpad(g::text, 6, '0'), "
           "'Produto ' || lpad(g::text, 6, '0') FROM generate_series(1, " +
           std::to_string(kProdutos + kInsumos) + ") g");
    // The unit alternates with the code: g = 1 gets 2 (KG) and g = 2 gets 1 (UN), so each row
    // finds its match in TD_MED.
    d.Exec("INSERT INTO KV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, UNIDAD) SELECT '001', lpad(g::text, 6, '0'), "
           "'1', '1', 'REF' || g, 1 + g % 2 FROM generate_series(1, " +
           std::to_string(kProdutos + kInsumos) + ") g");
    // For product p, k runs over ten consecutive values modulo 1000, so its ten inputs are
    // distinct. With p = 1 and k = 0 the input is 5000 + 1 + 7 = 005008; with p = 143 the
    // remainder wraps to 1 and gives 005002. Quantities mix whole and fractional values: p = 1, k
    // = 3 gives 1.75.
    d.Exec("INSERT INTO KV_ITP (FILMAT, CODMAT, CODCOR, CODTAM, FILINS, CODINS, CORINS, TAMINS, QTDINS) "
           "SELECT '001', lpad(p::text, 6, '0'), '1', '1', '001', lpad((" +
           std::to_string(kProdutos) + " + 1 + (p * 7 + k) % " + std::to_string(kInsumos) +
           ")::text, 6, '0'), '1', '1', (p % 97) + k / 4.0 "
           "FROM generate_series(1, " +
           std::to_string(kProdutos) + ") p, generate_series(0, " + std::to_string(kInsumosPorProduto - 1) + ") k");
    // The query joins seven table references, so fresh statistics matter for a stable plan on both
    // sides.
    d.Exec("ANALYZE");
    TConexaoLojaneBancoDAO lojane(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
    gLojane = &lojane;
    {
        // Runs the service once outside the measurement to obtain the exact bytes the raw side
        // will write. The scope ends before the benchmarks, so this first file and service are
        // gone by then.
        TTempFile arquivo("itp_bench", ".txt");
        TServicoArquivoFiscora s(nullptr, nullptr, gLojane, nullptr);
        s.TabelaIndiceTecnicoProducao(arquivo.Path());
        std::ifstream f(arquivo.Path(), std::ios::binary);
        std::stringstream t;
        t << f.rdbuf();
        gBytes = t.str();
    }
    // Each side has its own destination, held here so that the paths kept in the globals stay
    // usable through the run.
    TTempFile destinoRaw("itp_bench", ".txt");
    TTempFile destinoRun("itp_bench", ".txt");
    gDestinoRaw = destinoRaw.Path();
    gDestinoRun = destinoRun.Path();
    TServicoArquivoFiscora servico(nullptr, nullptr, gLojane, nullptr);
    gServico = &servico;

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The service is the numerator, so 1.50 means it takes half as long again as the raw fetch and
    // write. A negative value is not reported.
    if (const double r = reporter.Ratio("TabelaIndiceTecnicoProducao", "BuscaLibpqEscreve"); r >= 0) {
        std::printf("%-28s %.3f x raw (limit 1.50) %s\n", "TabelaIndiceTecnicoProducao", r, r <= 1.5 ? "ok" : "OVER");
    }
    benchmark::Shutdown();
    return 0;
}
