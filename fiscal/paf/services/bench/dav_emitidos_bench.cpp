// The issued-DAV report of 20 000 DAVs through the service against loading the same DAVs through
// LoadListOrcamento and writing the same bytes, on one database. Server: a fresh database of the test cluster
// (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its env file). The two sides take
// turns inside each repetition and the ratio is printed at the end with its limit (1.3); on a busy machine use
// --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true (medians are compared).
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/middleware/KVUArquivoConfiguracaoFiscora.h"
#include "fiscal/paf/services/KVUServicoDAVFiscora.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/RatioReporter.h"
#include "shared/dao/tests/support/DaoTestDatabase.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr int kDAVs = 20000;

// Benchmark functions receive only the State, so main hands them what they need through these
// globals. The pointers own nothing: they refer to locals of main, which stay alive until the
// benchmarks have run.
TConexaoLojaneBancoDAO* gLojane = nullptr;
TServicoDAVFiscora* gServico = nullptr;
TOrcamentoDAO* gDAO = nullptr;
std::string gBytes; // the file the service writes, for the floor to write again
std::string gDestinoCarrega, gDestinoGera;
// Must stay the day used in main's seed. The orders are stamped one second apart from 08:00:00, so
// number 20000 falls at 13:33:20 and the whole set lies inside this single day.
const TDateTime gDia = EncodeDate(2026, 3, 10);

bool CarregaEscreveUmaVez(benchmark::State& state) {
    try {
        auto lista = gDAO->LoadListOrcamento("001", gDia, gDia, TEnumTipoPedido::tpDAV, false, false);
        // Using the count keeps the compiler from treating the loaded list as unused work.
        benchmark::DoNotOptimize(lista->Count());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return false;
    }
    std::FILE* out = std::fopen(gDestinoCarrega.c_str(), "wb");
    std::fwrite(gBytes.data(), 1, gBytes.size(), out);
    std::fclose(out);
    return true;
}

bool GeraUmaVez(benchmark::State& state) {
    try {
        gServico->Gera_DAVEmitidos("001", gDia, gDia, TEnumTipoPedido::tpDAV, 48, gDestinoGera);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return false;
    }
    return true;
}

void CarregaEscreve(benchmark::State& state) {
    // Both benchmarks pass the same two steps in opposite order, own side first. UseManualTime
    // below makes the library report the time handed to it instead of timing the whole loop, which
    // also contains the other side's work.
    korvel::test::RunPaired(
        state, [&] { return CarregaEscreveUmaVez(state); }, [&] { return GeraUmaVez(state); });
}

void Gera_DAVEmitidos(benchmark::State& state) {
    korvel::test::RunPaired(
        state, [&] { return GeraUmaVez(state); }, [&] { return CarregaEscreveUmaVez(state); });
}

} // namespace

BENCHMARK(CarregaEscreve)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Gera_DAVEmitidos)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ::setenv(VariavelConfiguracaoFiscora, KORVEL_SOURCE_DIR "/fiscal/paf/services/tests/data/fiscora.ini", 1);
    // Declared before the connection, the DAO and the service, so it is destroyed after all of
    // them.
    korvel::test::DaoTestDatabase d;
    d.Exec("INSERT INTO td_fil (codfil, ufloja, regesp, codcid, cgcfil) VALUES ('001', 'SP', 0, '3550308', "
           "'11222333000181')");
    d.Exec("INSERT INTO kv_cli (filcli, codcli, nomcli, numdoc, flgtip) VALUES ('001', '     1', 'Ana', "
           "'12345678909', 0)");
    // Every third order has a NULL cooorc (n = 3, 6, 9), the others a number, so both cases are in
    // the measured data. Totals run from 1.25 to 25000.00.
    d.Exec("INSERT INTO kv_orc (codfil, tipped, numped, flgest, ped_em, vlrtot, cooorc, filcli, codcli, aprova, "
           "aprcli, tipent) "
           "SELECT '001', 'O', lpad(n::text, 8, '0'), 'A', TIMESTAMP '2026-03-10 08:00:00' + n * INTERVAL '1 second', "
           "n * 1.25, CASE WHEN n % 3 = 0 THEN NULL ELSE n % 999999 END, '001', '     1', 'A', '1', '0' "
           "FROM generate_series(1, " +
           std::to_string(kDAVs) + ") n");
    // One item per order. Its cooven is filled only above 100, that is from n = 81 (101.25); n =
    // 80 gives exactly 100 and stays NULL.
    d.Exec(
        "INSERT INTO kv_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, vlrite, cooven) "
        "SELECT codfil, tipped, numped, 1, '001', '   10', '1', '1', 1, vlrtot, "
        "CASE WHEN vlrtot > 100 THEN '000123' END FROM kv_orc");
    // Gives the planner statistics for the rows just inserted, so the plans do not depend on when
    // autovacuum gets to them.
    d.Exec("ANALYZE");
    TConexaoLojaneBancoDAO lojane(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
    gLojane = &lojane;
    {
        // An untimed run captures the report's bytes for the load side to write. The file is read
        // in binary so that the CR LF line ends survive.
        TTempFile arquivo("dav_bench", ".txt");
        TServicoDAVFiscora s(nullptr, nullptr, gLojane, nullptr);
        s.Gera_DAVEmitidos("001", gDia, gDia, TEnumTipoPedido::tpDAV, 48, arquivo.Path());
        std::ifstream f(arquivo.Path(), std::ios::binary);
        std::stringstream t;
        t << f.rdbuf();
        gBytes = t.str();
    }
    TTempFile destinoCarrega("dav_bench", ".txt");
    TTempFile destinoGera("dav_bench", ".txt");
    gDestinoCarrega = destinoCarrega.Path();
    gDestinoGera = destinoGera.Path();
    auto dao = TFabricaLojaneDAO::NewOrcamentoDAO(gLojane);
    gDAO = dao.get();
    TServicoDAVFiscora servico(nullptr, nullptr, gLojane, nullptr);
    gServico = &servico;

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A negative ratio prints nothing. Going over the limit changes only the printed word; the
    // exit code is still 0.
    if (const double r = reporter.Ratio("Gera_DAVEmitidos", "CarregaEscreve"); r >= 0)
        std::printf("%-28s %.3f x load and write (limit 1.30) %s\n", "Gera_DAVEmitidos", r, r <= 1.3 ? "ok" : "OVER");
    benchmark::Shutdown();
    return 0;
}
