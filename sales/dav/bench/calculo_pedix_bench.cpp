// The DAV's recalculation against its floor, measured side by side in one run: CalculeTotal and a pending
// CalculaPlano on a DAV of 100 items, 30 plans and 12 installments, against one single-row insert and commit
// through raw libpq (limit 2).
// Server: the test cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its
// env file). On a busy machine use --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true.
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RatioReporter.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/KVFPEDIX.h"
#include "sales/dav/tests/PedixTesteBanco.h"
#include "sales/foundation/KVDDB.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/tests/AmbienteShell.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The promotion totals of the plan's prices keep the item totals as they are.
class TPedixBench : public TfrmPedix {
public:
    void TotaisProdutoPromocao(const std::string&, const std::string&, double&, double&, bool) override {}
};

TPedixBench* gTela = nullptr;
PGconn* gConexao = nullptr;

void Prepara() {
    dmGeral().Db.ExecSQL("SELECT gera_catalogo_dav(10000)");
    dmGeral().Db.ExecSQL("SELECT carrega_demo_planos()");
    dmGeral().Db.ExecSQL(
        "INSERT INTO KV_PLA (FILPGT, CODPGT, DESPGT, APEPGT, APLICA, PROPOR, RENEGO, SIGNAT, PRAIDE, PARIDE, PRIIDE,"
        " DE1IDE, JURTOT, ENTVLR, PERIOD) SELECT '002', lpad(n::text, 6, '0'), 'Plano ' || n, 'P' || n, 2, 'F', 'F', 2,"
        " 30, 1 + n % 12, CASE WHEN n % 3 = 0 THEN 0 ELSE 20 END, n % 5 - 2, n % 2, 'F', 0"
        " FROM generate_series(1, 20) n");
    dmGeral().Db.ExecSQL("INSERT INTO KV_ORC (CODFIL, TIPPED, NUMPED, FILCLI, CODCLI, FLGEST, VLRTOT, VLRFRE, VLRDES,"
                         " FILPGT, CODPGT, TIPENT, FILVEN, CODVEN, FILUSU, CODUSU, FILPRE, CODPRE, FILENT, NUMENT,"
                         " SIGNAT, SINAL, QTDPAR, VLRPAR, DATPRI, DATSEG)"
                         " VALUES ('001', 'O', '00000100', '001', '000100', 'A', 1000, 0, 0, '002', '000011', '1',"
                         " '001', '000010', '001', '000011', '001', 1, '001', 1, 1, 250, 11, 250, TRUNC(AGORA()) + 30,"
                         " TRUNC(AGORA()) + 60)");
    dmGeral().Db.ExecSQL(
        "INSERT INTO KV_IOR (CODFIL, TIPPED, NUMPED, NUMITE, ORDITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDITE,"
        " VLRITE, VLRENT, FLGEST, PROMOC, FLGENC, TIPENT, FILRES, CODMUL, SIGNAT)"
        " SELECT '001', 'O', '00000100', n, n, '002', lpad((n % 100 + 1)::text, 6, '0'), '01', '01', 1 + n % 3, 10,"
        " 11, CASE WHEN n % 10 = 0 THEN 'C' ELSE 'A' END, CASE WHEN n % 7 = 0 THEN 'Q' ELSE 'N' END, 'F', '1',"
        " '001', 0, 1 FROM generate_series(1, 100) n");
    dmGeral().Db.ExecSQL("ANALYZE");
    TdmPedix& dm = dmPedix();
    dm.AbreQueryPedido("001", "O", "00000100");
    dm.AbreQueryItens("001", "O", "00000100", "001", "1", "001", "IOR.NUMITE", false);
    dm.qr_Plano.Close();
    dm.qr_Plano.SetFiltered(false);
    dm.qr_Plano.Open();
    gTela->AbreQueryParcelas();
}

void RecalculaRun(benchmark::State& state) {
    gTela->FRecalcula = true;
    for (auto _ : state) {
        gTela->CalculeTotal();
        gTela->FPlanoPendente = true;
        gTela->CalculaPlano();
    }
    state.counters["itens"] = dmPedix().qr_Item.RecordCount();
    state.counters["planos"] = dmPedix().qr_Plano.RecordCount();
    state.counters["parcelas"] = dmPedix().qr_Parcelas.RecordCount();
}

void Exec(const char* sql) {
    PQclear(PQexec(gConexao, sql));
}

void RecalculaFloor(benchmark::State& state) {
    Exec("CREATE TABLE IF NOT EXISTS bench_linha (id INTEGER, texto VARCHAR(20), valor NUMERIC(15,4))");
    int id = 0;
    for (auto _ : state) {
        const std::string sid = std::to_string(++id);
        const char* valores[3] = {sid.c_str(), "linha", "10.5"};
        Exec("BEGIN");
        PGresult* r =
            PQexecParams(gConexao, "INSERT INTO bench_linha (id, texto, valor) VALUES ($1::int, $2, $3::numeric)", 3,
                         nullptr, valores, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            std::fprintf(stderr, "%s", PQresultErrorMessage(r));
        PQclear(r);
        Exec("COMMIT");
    }
}

} // namespace

BENCHMARK(RecalculaFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(RecalculaRun)->Unit(benchmark::kMillisecond)->MinTime(0.5);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    {
        korvel::test::TAmbienteShell ambiente;
        TDUMMY dummy;
        TfrmMenu frm;
        korvel::test::PgTestDatabase db;
        AbreBancosPedix(db, frm);
        Sessao().FilialAtual = "001";
        auto tela = std::make_unique<TPedixBench>();
        gTela = tela.get();
        gConexao = dmGeral().Db.Handle();
        Prepara();

        korvel::test::RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        if (const double x = reporter.Ratio("RecalculaRun", "RecalculaFloor"); x >= 0) {
            std::printf("RecalculaRun %.3f x RecalculaFloor (limit 2.00) %s\n", x, x <= 2 ? "ok" : "OVER");
        }
        gTela = nullptr;
        tela.reset();
        dmGeral().Db.Close();
    }
    benchmark::Shutdown();
    return 0;
}
