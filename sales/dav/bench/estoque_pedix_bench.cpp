// The stock validation before saving against its floor, measured side by side in one run: ValidaEstoqueItens with
// the items kind over a DAV of 100 items at 20 stock positions (all covered), against the statements it sends (per
// position the component check, the kit check, the balance and the DAV's own reservation), recorded from one
// validation and sent again with the same values through raw libpq, each prepared once (limit 1.3).
// Server: the test cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its
// env file). On a busy machine use --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true.
#include "sales/dav/KVFPEDIX.h"

#include "platform/testsupport/PgHandle.h"
#include "platform/testsupport/RatioReporter.h"
#include "sales/dav/bench/LeiturasFloor.h"
#include "sales/dav/bench/PedixBench.h"
#include "sales/foundation/KVUValidacaoEstoque.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

namespace {

TfrmPedix* gTela = nullptr;
pedix_bench::TLeiturasFloor gFloor;

void Prepara() {
    TDbConnection& db = dmGeral().Db;
    db.ExecSQL("SELECT gera_catalogo_dav(2000)");
    db.ExecSQL("UPDATE KV_PRO SET VALEST = 'T' WHERE FILMAT = '002'");
    db.ExecSQL("INSERT INTO KV_ORC (CODFIL, TIPPED, NUMPED, FILCLI, CODCLI, FLGEST, VLRTOT, VLRFRE, VLRDES, FILPGT,"
               " CODPGT, TIPENT, FILVEN, CODVEN, FILUSU, CODUSU, FILPRE, CODPRE, SIGNAT)"
               " VALUES ('001', 'O', '00000441', '001', '000100', 'A', 0, 0, 0, '001', '000001', '1', '001',"
               " '000010', '001', '000011', '001', 1, 1)");
    db.ExecSQL("INSERT INTO KV_IOR (CODFIL, TIPPED, NUMPED, NUMITE, ORDITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDITE,"
               " VLRITE, VLRENT, FLGEST, PROMOC, FLGENC, TIPENT, FILRES, CODMUL, SIGNAT)"
               " SELECT '001', 'O', '00000441', n, n, '002', lpad((n % 20 + 1)::text, 6, '0'), '01', '01',"
               " 1 + n % 3, 10, 10, 'A', 'N', 'F', '1', '001', 0, 1 FROM generate_series(1, 100) n");
    db.ExecSQL("ANALYZE");
    TdmPedix& dm = dmPedix();
    dm.AbreQueryPedido("001", "O", "00000441");
    dm.AbreQueryItens("001", "O", "00000441", "001", "1", "001", "IOR.NUMITE", false);
    gFloor.Captura(korvel::test::PgHandle(db), db, [] {
        const TStringList autorizacoes;
        TValidacaoEstoqueRetorno r;
        gTela->ValidaEstoqueItens(autorizacoes, TfrmPedix::veItens, r);
    });
}

bool ValidaUmaVez(benchmark::State& state) {
    static const TStringList autorizacoes;
    TValidacaoEstoqueRetorno r;
    gTela->ValidaEstoqueItens(autorizacoes, TfrmPedix::veItens, r);
    if (!r.Valido)
        state.SkipWithError("a position is short");
    return r.Valido;
}

bool EnviaFloor() {
    gFloor.Envia();
    return true;
}

void ValidaRun(benchmark::State& state) {
    korvel::test::RunPaired(
        state, [&] { return ValidaUmaVez(state); }, EnviaFloor);
}

void ValidaFloor(benchmark::State& state) {
    korvel::test::RunPaired(state, EnviaFloor, [&] { return ValidaUmaVez(state); });
    state.counters["comandos"] = static_cast<double>(gFloor.Quantidade());
    state.counters["textos"] = static_cast<double>(gFloor.Textos());
}

} // namespace

// Each side runs the other before each of its calls, timed by the wall clock.
BENCHMARK(ValidaFloor)->Unit(benchmark::kMicrosecond)->MinTime(0.5)->UseManualTime();
BENCHMARK(ValidaRun)->Unit(benchmark::kMicrosecond)->MinTime(0.5)->UseManualTime();

int main(int argc, char** argv) {
    return pedix_bench::Roda(argc, argv, gTela, Prepara, "ValidaRun", "ValidaFloor", 1.3);
}
