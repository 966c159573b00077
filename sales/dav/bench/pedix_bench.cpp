// The DAV data module against its floors, measured side by side in one run:
// - a changed header and one changed item applied by their modify statements in one committed transaction,
//   against the same two changes, each with its row version, through raw libpq prepared statements in one
//   committed transaction on the other database's DAV of the same shape (limit 3);
// - AbreQueryItens of a 50-item DAV against the statement it sends, recorded from one opening and sent again with
//   the same values through raw libpq, prepared once, every value of every row read (limit 1.3);
// - the items query of that DAV and qr_Detalhe of one cell on a catalogue of 100 000 cells against the same on
//   one of 10 000 (limit 1.5).
// Server: the test cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its
// env file). Iterations are timed by wall clock. The ratios are printed at the end with their limits; on a busy
// machine use --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true (medians are compared).
#include "platform/db/TDbConnection.h"
#include "platform/testsupport/PgHandle.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RatioReporter.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/bench/LeiturasFloor.h"
#include "sales/foundation/KVUDialetoBanco.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct TBase {
    std::unique_ptr<korvel::test::PgTestDatabase> db;
    std::unique_ptr<TDbConnection> conn;
    std::unique_ptr<TdmPedix> dm;
};

TBase gPequena, gGrande; // catalogues of 10 000 and 100 000 cells

void Prepara(TBase& b, int celulas) {
    b.db = std::make_unique<korvel::test::PgTestDatabase>();
    b.conn = std::make_unique<TDbConnection>();
    b.conn->SetProviderName("PostgreSQL");
    b.conn->SetServer(b.db->Host());
    b.conn->SetPort(std::atoi(b.db->Port().c_str()));
    b.conn->SetUsername(b.db->User());
    b.conn->SetDatabase(b.db->Name());
    b.conn->Open();
    b.conn->ExecSQL("SELECT carrega_demo_dav()");
    b.conn->ExecSQL("SELECT gera_catalogo_dav(" + std::to_string(celulas) + ")");
    b.conn->ExecSQL("INSERT INTO KV_ORC (CODFIL, TIPPED, NUMPED, FILCLI, CODCLI, FLGEST, VLRTOT, VLRFRE, VLRDES,"
                    " FILPGT, CODPGT, TIPENT, FILVEN, CODVEN, FILUSU, CODUSU, FILPRE, CODPRE, FILENT, NUMENT, SIGNAT)"
                    " VALUES ('001', 'O', '00000050', '001', '000100', 'A', 500, 0, 0, '001', '000001', '1', '001',"
                    " '000010', '001', '000011', '001', 1, '001', 1, 1)");
    b.conn->ExecSQL(
        "INSERT INTO KV_IOR (CODFIL, TIPPED, NUMPED, NUMITE, ORDITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDITE,"
        " VLRITE, VLRENT, FLGEST, PROMOC, FLGENC, TIPENT, FILRES, CODMUL, SIGNAT)"
        " SELECT '001', 'O', '00000050', n, n, '002', lpad((n * 2)::text, 6, '0'), '01', '01', 1, 10, 11, 'A',"
        " 'N', 'F', '1', '001', 0, 1 FROM generate_series(1, 50) n");
    b.conn->ExecSQL("ANALYZE");
    b.dm = std::make_unique<TdmPedix>(b.conn.get());
    b.dm->AbreQueryPedido("001", "O", "00000050");
}

void AbreItens(TdmPedix& dm) {
    dm.AbreQueryItens("001", "O", "00000050", "001", "1", "001", "IOR.NUMITE", false);
}

void AbreDetalhe(TdmPedix& dm) {
    TDbDataSet& d = dm.qr_Detalhe;
    d.Close();
    const std::pair<const char*, const char*> params[] = {
        {"CODFIL", "001"},    {"FILPRE", "001"}, {"FILPGT", "001"}, {"CODPGT", "000001"}, {"FILMAT", "002"},
        {"CODMAT", "000010"}, {"CODCOR", "05"},  {"CODTAM", "07"},  {"DCODFIL", "001"},   {"UFCLIENTE", "RJ"}};
    for (const auto& [n, v] : params)
        d.ParamByName(n).SetAsString(v);
    d.ParamByName("CODPRE").SetAsInteger(1);
    d.ParamByName("CODMUL").SetAsInteger(0);
    d.Open();
}

void GravaRun(benchmark::State& state) {
    TdmPedix& dm = *gPequena.dm;
    AbreItens(dm);
    double valor = 1;
    for (auto _ : state) {
        valor += 1;
        dm.qr_Pedido.Edit();
        dm.qr_Pedido.FieldByName("VLRFRE").SetAsFloat(valor);
        dm.qr_Pedido.Post();
        dm.qr_Item.First();
        dm.qr_Item.Edit();
        dm.qr_Item.FieldByName("VLRITE").SetAsFloat(valor);
        dm.qr_Item.Post();
        gPequena.conn->StartTransaction();
        dm.qr_Pedido.ApplyUpdates();
        dm.qr_Item.ApplyUpdates();
        gPequena.conn->Commit();
        dm.qr_Pedido.CommitUpdates();
        dm.qr_Item.CommitUpdates();
        // the server moved both row versions on; the screen's writer moves its copies likewise
        for (TDbDataSet* d : {&dm.qr_Pedido, &dm.qr_Item}) {
            d->Edit();
            d->FieldByName("SIGNAT").SetAsInteger((d->FieldByName("SIGNAT").AsInteger() + 1) % 100000);
            d->Post();
            d->CommitUpdates();
        }
    }
}

void Exec(PGconn* c, const char* sql) {
    PQclear(PQexec(c, sql));
}

// The run's own rows keep their versions: the floor writes the DAV of the large catalogue, which no run writes.
void GravaFloor(benchmark::State& state) {
    PGconn* c = korvel::test::PgHandle(gGrande.conn);
    const std::string chave = " WHERE codfil = '001' AND tipped = 'O' AND numped = '00000050'";
    const std::string cabecalho = "UPDATE kv_orc SET vlrfre = $1::numeric, signat = signat" + chave;
    const std::string item = "UPDATE kv_ior SET vlrite = $1::numeric, signat = signat" + chave + " AND numite = 1";
    PQclear(PQprepare(c, "floor_grava_orc", cabecalho.c_str(), 1, nullptr));
    PQclear(PQprepare(c, "floor_grava_ior", item.c_str(), 1, nullptr));
    double valor = 1;
    for (auto _ : state) {
        valor += 1;
        const std::string texto = std::to_string(valor);
        const char* valores[1] = {texto.c_str()};
        Exec(c, "BEGIN");
        for (const char* comando : {"floor_grava_orc", "floor_grava_ior"}) {
            PGresult* r = PQexecPrepared(c, comando, 1, valores, nullptr, nullptr, 0);
            if (PQresultStatus(r) != PGRES_COMMAND_OK || std::string(PQcmdTuples(r)) != "1")
                state.SkipWithError(PQresultErrorMessage(r));
            PQclear(r);
        }
        Exec(c, "COMMIT");
    }
    Exec(c, "DEALLOCATE floor_grava_orc");
    Exec(c, "DEALLOCATE floor_grava_ior");
}

void ItensRun(benchmark::State& state) {
    for (auto _ : state)
        AbreItens(*gPequena.dm);
    state.counters["linhas"] = gPequena.dm->qr_Item.RecordCount();
}

pedix_bench::TLeiturasFloor gItensFloor;

void ItensFloor(benchmark::State& state) {
    int linhas = 0;
    for (auto _ : state)
        linhas = gItensFloor.Envia();
    state.counters["linhas"] = linhas;
}

void Catalogo(benchmark::State& state, TBase& b) {
    for (auto _ : state) {
        AbreItens(*b.dm);
        AbreDetalhe(*b.dm);
    }
}
void Catalogo10k(benchmark::State& state) {
    Catalogo(state, gPequena);
}
void Catalogo100k(benchmark::State& state) {
    Catalogo(state, gGrande);
}

} // namespace

BENCHMARK(GravaFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();
BENCHMARK(GravaRun)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();
BENCHMARK(ItensFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();
BENCHMARK(ItensRun)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();
BENCHMARK(Catalogo10k)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();
BENCHMARK(Catalogo100k)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
    Prepara(gPequena, 10000);
    Prepara(gGrande, 100000);
    gItensFloor.Captura(korvel::test::PgHandle(gPequena.conn), *gPequena.conn, [] { AbreItens(*gPequena.dm); });

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    struct {
        const char *run, *floor;
        double limite;
    } razoes[] = {
        {"GravaRun", "GravaFloor", 3.0}, {"ItensRun", "ItensFloor", 1.3}, {"Catalogo100k", "Catalogo10k", 1.5}};
    for (const auto& r : razoes)
        if (const double x = reporter.Ratio(r.run, r.floor); x >= 0) {
            std::printf("%s %.3f x %s (limit %.2f) %s\n", r.run, x, r.floor, r.limite, x <= r.limite ? "ok" : "OVER");
        }
    gPequena = {};
    gGrande = {};
    benchmark::Shutdown();
    return 0;
}
