// Repricing of a DAV against its floor, measured side by side in one run: AtualizaTodosPrecos over 100 items,
// a third of them under a promotion with a quota, against the statements it sends (the promotion of every item, the
// quota counts), recorded from one repricing and sent again with the same values through raw libpq, each prepared
// once (limit 1.5).
// Server: the test cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its
// env file). On a busy machine use --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true.
#include "platform/testsupport/PgHandle.h"
#include "sales/dav/KVFPEDIX.h"
#include "sales/dav/bench/LeiturasFloor.h"
#include "sales/dav/bench/PedixBench.h"
#include "sales/shell/ConfiguracaoEstacao.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Costs and agreements belong to their own area; the pricing runs alone.
class TPedixBench : public TfrmPedix {
public:
    void CalculaMargemProjetada(TDataSet&, TDataSet*) override {}
    void AplicaAcordoComercial(TDataSet&, TDataSet&) override {}
};

TPedixBench* gTela = nullptr;
pedix_bench::TLeiturasFloor gFloor;

void Prepara() {
    dmGeral().Db.ExecSQL("SELECT gera_catalogo_dav(10000)");
    dmGeral().Db.ExecSQL("UPDATE KV_PRE SET SEQUEN = CODMAT || CODCOR || CODTAM WHERE FILMAT = '002'");
    dmGeral().Db.ExecSQL(
        "INSERT INTO KV_ORC (CODFIL, TIPPED, NUMPED, FILCLI, CODCLI, FLGEST, FILPGT, CODPGT, TIPENT,"
        " FILVEN, CODVEN, FILUSU, CODUSU, FILPRE, CODPRE, SIGNAT)"
        " SELECT '001', 'O', n, '001', '000100', 'A', '001', '000001', '1', '001', '000010', '001', '000011',"
        " '001', 1, 1 FROM (VALUES ('00000100'), ('00000200')) AS d (n)");
    // Every third product of the DAV has a promotion with a quota, part of it taken by other DAVs.
    dmGeral().Db.ExecSQL(
        "INSERT INTO KV_CPM (CODFIL, SEQUEN, FILMAT, CODMAT, CODCOR, CODTAM, DATINI, DATFIM, PRECPM, FILPRE, SEQPRE,"
        " QTDCPM) SELECT '001', 'B' || n, '002', lpad(n::text, 6, '0'), '01', '01', TRUNC(AGORA()) - 3,"
        " TRUNC(AGORA()) + 3, 9, '001', lpad(n::text, 6, '0') || '0101', 1000"
        " FROM generate_series(3, 100, 3) n");
    dmGeral().Db.ExecSQL(
        "INSERT INTO KV_IOR (CODFIL, TIPPED, NUMPED, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDITE, FLGEST, PROMOC,"
        " DATINC) SELECT '001', 'O', '00000200', n, '002', lpad(n::text, 6, '0'), '01', '01', 2, 'R', 'Q',"
        " localtimestamp(0) FROM generate_series(3, 100, 3) n");
    dmGeral().Db.ExecSQL(
        "INSERT INTO KV_IOR (CODFIL, TIPPED, NUMPED, NUMITE, ORDITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDITE,"
        " VLRITE, VLRENT, FLGEST, PROMOC, FLGENC, TIPENT, FILRES, CODMUL, SIGNAT)"
        " SELECT '001', 'O', '00000100', n, n, '002', lpad(n::text, 6, '0'), '01', '01', 1 + n % 3, 10, 11, 'A', 'N',"
        " 'F', '1', '001', 0, 1 FROM generate_series(1, 100) n");
    dmGeral().Db.ExecSQL("ANALYZE");
    DefineConfig("Preco", "FilialPreco", std::string("001"));
    DefineConfig("Preco", "CodigoPreco", std::string("1"));
    TdmPedix& dm = dmPedix();
    dm.qr_TabPre.Close();
    dm.qr_TabPre.ParamByName("CODFIL").SetAsString("001");
    dm.qr_TabPre.Open();
    dm.AbreQueryPedido("001", "O", "00000100");
    dm.AbreQueryItens("001", "O", "00000100", "001", "1", "001", "IOR.NUMITE", false);
    gFloor.Captura(korvel::test::PgHandle(dmGeral().Db), dmGeral().Db,
                   [] { gTela->AtualizaTodosPrecos("PRECOV", false, true); });
}

bool RepricaUmaVez() {
    gTela->AtualizaTodosPrecos("PRECOV", false, true);
    return true;
}

bool EnviaFloor() {
    gFloor.Envia();
    return true;
}

void RepricingRun(benchmark::State& state) {
    korvel::test::RunPaired(state, RepricaUmaVez, EnviaFloor);
    state.counters["itens"] = dmPedix().qr_Item.RecordCount();
}

void RepricingFloor(benchmark::State& state) {
    korvel::test::RunPaired(state, EnviaFloor, RepricaUmaVez);
    state.counters["comandos"] = static_cast<double>(gFloor.Quantidade());
    state.counters["textos"] = static_cast<double>(gFloor.Textos());
}

} // namespace

// Each side runs the other before each of its calls, timed by the wall clock.
BENCHMARK(RepricingFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseManualTime();
BENCHMARK(RepricingRun)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseManualTime();

int main(int argc, char** argv) {
    return pedix_bench::Roda(argc, argv, gTela, Prepara, "RepricingRun", "RepricingFloor", 1.5);
}
