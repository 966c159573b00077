// The data part of the financial postings of a document (the update, the postings, the note, the net per account and
// the inconsistency count, without the window) for a sale of 40 postings, against the same statements with the same
// parameters through raw PQexecParams, side by side in one run (limit 3).
// Server: the test cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its
// env file). On a busy machine use --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
// (medians are compared).
#include "platform/db/SqlScanner.h"
#include "platform/db/TDbConnection.h"
#include "platform/testsupport/PgHandle.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RatioReporter.h"
#include "platform/testsupport/RawQueryFloor.h"
#include "sales/finance/KVDVisualisaLctosFinanceiros.h"
#include "sales/foundation/KVUDialetoBanco.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<korvel::test::PgTestDatabase> gDb;
std::unique_ptr<TDbConnection> gConn;
std::unique_ptr<TdmVisualisaLctosFinanceiros> gDm;
const TDocumentoFinanceiro kDoc{"REC", "001", "0000090001", "", ""};

void Prepara() {
    gDb = std::make_unique<korvel::test::PgTestDatabase>();
    gConn = std::make_unique<TDbConnection>();
    gConn->SetProviderName("PostgreSQL");
    gConn->SetServer(gDb->Host());
    gConn->SetPort(std::atoi(gDb->Port().c_str()));
    gConn->SetUsername(gDb->User());
    gConn->SetDatabase(gDb->Name());
    gConn->Open();
    gConn->ExecSQL("SELECT carrega_demo_dav_clientes()");
    gConn->ExecSQL("INSERT INTO KV_CFG (NATVEN) SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM KV_CFG)");
    gConn->ExecSQL("INSERT INTO KV_CTA (CODFIL, SEQUEN, TIPCTA, TITCTA) VALUES ('001', '80', 'N', 'Caixa'),"
                   " ('001', '81', 'G', 'Receita'), ('001', '82', 'N', 'Banco') ON CONFLICT DO NOTHING");
    // other documents' postings around the sale's 40
    gConn->ExecSQL("INSERT INTO TL_FIN (ORIGEM, FILORI, SEQORI, NUMPAR, SUBPAR, FILCTA, SEQCTA, TIPCTA, FILCRT, SEQCRT,"
                   " TIPCRT, FILCLI, CODCLI, DATLAN, VLRLAN, TIPLAN, HISTOR)"
                   " SELECT 'REC', '001', CASE WHEN n <= 40 THEN '0000090001' ELSE lpad(n::text, 10, '0') END, n % 10,"
                   " ' 0', '001', CASE WHEN n % 2 = 0 THEN '80' ELSE '82' END, 'N', '001', '81', 'G', '001', ' 41230',"
                   " TIMESTAMP '2026-03-10' + n * interval '1 hour', n, 'REC', 'Parcela ' || n"
                   " FROM generate_series(1, 20000) n");
    gConn->ExecSQL("SELECT AtualizaFinanceiro()");
    gConn->ExecSQL("ANALYZE");
    gDm = std::make_unique<TdmVisualisaLctosFinanceiros>(gConn.get());
}

void Dados() {
    gDm->AtualizaLancamentos(kDoc);
    gDm->AbreLancamentos(kDoc);
    gDm->AbreObservacao(kDoc);
    gDm->AbreResultados(kDoc);
    gDm->ContaInconsistentes(kDoc);
}

void LancamentosRun(benchmark::State& state) {
    for (auto _ : state)
        Dados();
    state.counters["linhas"] = gDm->qrLancamentos.RecordCount();
}

void LancamentosFloor(benchmark::State& state) {
    Dados();
    const std::map<std::string, std::string> valores = {{"ORIGEM", "REC"},           {"CODFIL", "001"},
                                                        {"SEQUEN", "0000090001"},    {"FILORI", "001"},
                                                        {"SEQORI", "0000090001"},    {"TIPO_REC", "Recebimentos"},
                                                        {"TIPN_REC", "Recebimentos"}};
    struct TComando {
        TParsedSql Sql;
        std::vector<const char*> Valores;
        std::vector<Oid> Tipos;
    };
    std::vector<TComando> comandos;
    const auto adiciona = [&](const std::string& pTexto) {
        TComando c{ParseSqlParams(pTexto), {}, {}};
        for (const std::string& n : c.Sql.Names) {
            const auto v = valores.find(n);
            c.Valores.push_back(v == valores.end() ? nullptr : v->second.c_str());
            c.Tipos.push_back(1043);
        }
        comandos.push_back(std::move(c));
    };
    adiciona("SELECT COUNT(*) AS QTD FROM KV_CTB WHERE CHETRO = 'T'");
    adiciona("BEGIN");
    adiciona(vendalo::SqlExpressaoBanco("AtualizaFinanceiro(:ORIGEM, :CODFIL, :SEQUEN)"));
    adiciona("COMMIT");
    for (TDbDataSet* q : {&gDm->qrLancamentos, &gDm->qrObservacao, &gDm->qrResultados, &gDm->qrInconsis})
        adiciona(q->SQL().Text());
    PGconn* con = korvel::test::PgHandle(gConn);
    int linhas = 0;
    for (auto _ : state)
        for (const TComando& c : comandos)
            linhas = korvel::test::RunRawQuery(con, c.Sql.Text, c.Valores, c.Tipos);
    state.counters["linhas"] = linhas;
}

} // namespace

// Iterations are counted by the wall clock: the program mostly waits for the server, whose work its CPU time
// misses.
BENCHMARK(LancamentosFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();
BENCHMARK(LancamentosRun)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
    Prepara();
    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double x = reporter.Ratio("LancamentosRun", "LancamentosFloor"); x > 0)
        std::printf("LancamentosRun %.3f x LancamentosFloor (limit 3.00) %s\n", x, x <= 3.0 ? "ok" : "OVER");
    gDm.reset();
    gConn.reset();
    gDb.reset();
    benchmark::Shutdown();
    return 0;
}
