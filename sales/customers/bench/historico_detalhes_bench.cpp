// The customer history's detail refresh of a sale event: the dictionary reads of the items and instalments layouts,
// their field formats and the two pane statements, through the data module, against the same statements with the
// same values through raw PQexecParams, the two taking turns inside each repetition (limit 1.5). Two sales take
// turns, so that every refresh reopens both panes.
// Server: the test cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its
// env file). The repetitions of the run and its floor are taken in random turns (medians are compared).
#include "platform/db/StatementObserver.h"
#include "platform/db/TDbConnection.h"
#include "platform/testsupport/PgHandle.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RatioReporter.h"
#include "platform/testsupport/RawQueryFloor.h"
#include "sales/customers/KVDHIPAR.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVULayout.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<korvel::test::PgTestDatabase> gDb;
std::unique_ptr<TDbConnection> gConn;
std::unique_ptr<TdmHistParc> gDm;
const std::array<const char*, 2> kVendas = {"0000048001", "0000048004"};
// the statements of each sale's refresh as they went out
std::array<std::vector<TStatementSent>, 2> gEnviados;

// The panes of a sale event as the screen refreshes them.
void AtualizaVenda(const std::string& pChave) {
    const std::vector<std::pair<std::string, std::string>> p = {{"CODFIL", "001"}, {"CHVEVE", pChave}};
    gDm->AbreDetalhe(gDm->Itens, "IVE",
                     "IVE.CODFIL = :CODFIL AND IVE.SEQUEN = :CHVEVE AND COALESCE(IVE.SITKIT, ' ') <> '3'", p);
    AplicaLayoutCampos(*gConn, gDm->Itens, "IVE", "NOMUSU");
    gDm->AbreDetalhe(gDm->Parcelas, "REC", "REC.CODFIL = :CODFIL AND REC.SEQUEN = :CHVEVE", p);
    AplicaLayoutCampos(*gConn, gDm->Parcelas, "REC", "NOMUSU");
}

void Prepara() {
    gDb = std::make_unique<korvel::test::PgTestDatabase>();
    gConn = std::make_unique<TDbConnection>();
    gConn->SetProviderName("PostgreSQL");
    gConn->SetServer(gDb->Host());
    gConn->SetPort(std::atoi(gDb->Port().c_str()));
    gConn->SetUsername(gDb->User());
    gConn->SetDatabase(gDb->Name());
    gConn->Open();
    gConn->ExecSQL("SELECT carrega_demo_historico_parceiro()");
    gConn->ExecSQL("ANALYZE");
    gDm = std::make_unique<TdmHistParc>(gConn.get());
    // one round to warm up, one to record what goes out
    for (int volta = 0; volta < 2; ++volta)
        for (size_t i = 0; i < kVendas.size(); ++i) {
            if (volta == 1)
                SetStatementValuesObserver(*gConn, [i](const TStatementSent& s) { gEnviados[i].push_back(s); });
            AtualizaVenda(kVendas[i]);
            SetStatementValuesObserver(*gConn, {});
        }
}

bool FloorUmaVez(PGconn* c, size_t pVenda) {
    for (const TStatementSent& s : gEnviados[pVenda]) {
        std::vector<const char*> valores;
        for (const auto& v : s.Values)
            valores.push_back(v ? v->c_str() : nullptr);
        const std::vector<Oid> tipos(s.Types.begin(), s.Types.end());
        korvel::test::RunRawQuery(c, s.Sql, valores, tipos);
    }
    return true;
}

// Each side walks the two sales in turn.
void DetalhesRun(benchmark::State& state) {
    PGconn* c = korvel::test::PgHandle(gConn);
    size_t i = 0, j = 0;
    korvel::test::RunPaired(
        state,
        [&] {
            AtualizaVenda(kVendas[i++ % kVendas.size()]);
            return true;
        },
        [&] { return FloorUmaVez(c, j++ % kVendas.size()); });
    state.counters["itens"] = gDm->Itens.RecordCount();
    state.counters["parcelas"] = gDm->Parcelas.RecordCount();
}

void DetalhesFloor(benchmark::State& state) {
    PGconn* c = korvel::test::PgHandle(gConn);
    size_t i = 0, j = 0;
    korvel::test::RunPaired(
        state, [&] { return FloorUmaVez(c, j++ % kVendas.size()); },
        [&] {
            AtualizaVenda(kVendas[i++ % kVendas.size()]);
            return true;
        });
    state.counters["comandos"] = static_cast<double>(gEnviados[0].size());
}

} // namespace

// Each side takes turns with the other inside each repetition, timed by the wall clock.
BENCHMARK(DetalhesFloor)->Unit(benchmark::kMicrosecond)->MinTime(0.5)->UseManualTime();
BENCHMARK(DetalhesRun)->Unit(benchmark::kMicrosecond)->MinTime(0.5)->UseManualTime();

int main(int argc, char** argv) {
    korvel::test::InterleaveRepetitions(argc, argv);
    benchmark::Initialize(&argc, argv);
    vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
    Prepara();
    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double x = reporter.Ratio("DetalhesRun", "DetalhesFloor"); x > 0)
        std::printf("DetalhesRun %.3f x DetalhesFloor (limit 1.50) %s\n", x, x <= 1.5 ? "ok" : "OVER");
    gDm.reset();
    gConn.reset();
    gDb.reset();
    benchmark::Shutdown();
    return 0;
}
