// The debts summary's search of a customer with 500 current-account debits and 100 invoices (its ten statements,
// the walks of the totals and the formats), and the receivable simulation's search of 200 instalments (the list with
// CALCRECATU and OPERACAOCAIXA per row, and the totals over the auxiliary list), each against the same statements with
// the same values through raw PQexecParams, side by side in one run (limit 3).
// Server: the test cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its
// env file). On a busy machine use --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
// (medians are compared).
#include "platform/db/SqlScanner.h"
#include "platform/db/TDbConnection.h"
#include "platform/rtl/Format.h"
#include "platform/testsupport/PgHandle.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RatioReporter.h"
#include "platform/testsupport/RawQueryFloor.h"
#include "sales/finance/KVDDebitos.h"
#include "sales/finance/KVDSimulaRec.h"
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
std::unique_ptr<TdmDebitos> gDebitos;
std::unique_ptr<TdmSimulaRec> gSimula;
// Later than the last due date of the simulated instalments (2027-02-07), so all 200 are overdue
// on it.
const TDateTime kData = EncodeDate(2027, 3, 1);

// The order matters: the demo loads and inserts come first, then the statistics, then the data
// modules, which work on the filled tables through the one shared connection.
void Prepara() {
    gDb = std::make_unique<korvel::test::PgTestDatabase>();
    gConn = std::make_unique<TDbConnection>();
    gConn->SetProviderName("PostgreSQL");
    gConn->SetServer(gDb->Host());
    gConn->SetPort(std::atoi(gDb->Port().c_str()));
    gConn->SetUsername(gDb->User());
    gConn->SetDatabase(gDb->Name());
    gConn->Open();
    gConn->ExecSQL("SELECT carrega_demo_financeiro()");
    gConn->ExecSQL("SELECT carrega_demo_renegociacao()");
    gConn->ExecSQL("INSERT INTO kv_cli (filcli, codcli, nomcli, numdoc, estran) VALUES"
                   " ('001', ' 80001', 'FROTA', '55555555000191', 'F'), ('001', ' 80002', 'CARNE', NULL, 'F')");
    // 100 invoices of the fleet (60 open, 40 paid), four debits each, 100 debits not invoiced, 30 cash sales
    gConn->ExecSQL("INSERT INTO kv_ven (codfil, sequen, numecf, codser, numnot, dathor, vlrliq, flgest, filcli, codcli)"
                   " SELECT '001', lpad((980000 + n)::text, 10, '0'), '001', 'FT', lpad(n::text, 6), TIMESTAMP"
                   " '2026-01-01' + n * interval '1 day', 400, CASE WHEN n <= 130 THEN 'A' ELSE 'Q' END, '001',"
                   " ' 80001' FROM generate_series(1, 130) n");
    // Shares its SEQUEN with the sale of the same n, so sales 1 to 100 get one instalment of 400
    // and sales 101 to 130 get none.
    gConn->ExecSQL("INSERT INTO kv_rec (codfil, sequen, numpar, subpar, flgest, vlrpar, vlrpgt, datven)"
                   " SELECT '001', lpad((980000 + n)::text, 10, '0'), 1, ' 0', CASE WHEN n <= 60 THEN 'A' ELSE 'P' END,"
                   " 400, CASE WHEN n <= 60 THEN NULL ELSE 400 END, TIMESTAMP '2026-02-01' + n * interval '1 day'"
                   " FROM generate_series(1, 100) n");
    // Integer division groups the debits by four: n = 1 to 4 gives invoice 1, n = 5 gives invoice
    // 2 and n = 400 gives invoice 100. Four debits of 100 add up to the invoice's 400. Past 400
    // both CASEs yield NULL, which leaves the debit without an invoice.
    gConn->ExecSQL("INSERT INTO kv_ccc (codfil, sequen, filcli, codcli, tipccc, vlrlan, status, datope, placas,"
                   " filfat, seqfat) SELECT '001', lpad((8000000 + n)::text, 10, '0'), '001', ' 80001', 61, -100, 'A',"
                   " TIMESTAMP '2026-01-01' + n * interval '1 hour', 'AAA0001', CASE WHEN n <= 400 THEN '001' END,"
                   " CASE WHEN n <= 400 THEN lpad((980000 + (n + 3) / 4)::text, 10, '0') END"
                   " FROM generate_series(1, 500) n");
    // Every fourth cheque gets 'V', so 5 of the 20 do and 15 stay 'A'.
    gConn->ExecSQL("INSERT INTO kv_chr (codfil, sequen, flgest, codbco, codage, numcon, numche, datven, vlrche, filcli,"
                   " codcli) SELECT '001', lpad((9800000 + n)::text, 10, '0'), CASE WHEN n % 4 = 0 THEN 'V' ELSE 'A'"
                   " END, '341', '0100', '999', n::text, TIMESTAMP '2027-01-01', 50, '001', ' 80001'"
                   " FROM generate_series(1, 20) n");
    gConn->ExecSQL("INSERT INTO kv_lim (filcli, codcli, tipccc, limccc, vsaldo) VALUES ('001', ' 80001', 61, 90000, "
                   "40000)");
    // 40 sales of five open instalments each
    gConn->ExecSQL("INSERT INTO kv_ven (codfil, sequen, numecf, codser, numnot, cnt_ro, dathor, vlrliq, flgest, filcli,"
                   " codcli, filpgt, codpgt) SELECT '001', lpad((990000 + n)::text, 10, '0'), '001', 'D1',"
                   " lpad(n::text, 6), n % 3, TIMESTAMP '2026-06-01' + n * interval '1 day', 500, 'A', '001', ' 80002',"
                   " '001', '000901' FROM generate_series(1, 40) n");
    // The two series are crossed, 40 x 5 = 200 rows, and five parts of 100 make up each sale's
    // 500. Due dates run from 31 days (v = 1, p = 1) to 190 days (v = 40, p = 5) after 2026-08-01.
    gConn->ExecSQL("INSERT INTO kv_rec (codfil, sequen, numpar, subpar, flgest, vlrpar, datven)"
                   " SELECT '001', lpad((990000 + v)::text, 10, '0'), p, ' 0', 'A', 100, TIMESTAMP '2026-08-01' +"
                   " (v + p * 30) * interval '1 day' FROM generate_series(1, 40) v, generate_series(1, 5) p");
    // Refreshes the planner's statistics after the bulk inserts, so that neither side is measured
    // on plans made from outdated row estimates.
    gConn->ExecSQL("ANALYZE");
    gDebitos = std::make_unique<TdmDebitos>(gConn.get());
    // Done once, outside the timing: the searches measured later pass no customer and rely on this
    // one.
    gDebitos->AbreCliente("001", " 80001");
    gSimula = std::make_unique<TdmSimulaRec>(gConn.get());
}

void DebitosRun(benchmark::State& state) {
    for (auto _ : state)
        gDebitos->Pesquisa({});
    // Read after the loop, so it shows the rows of the last search and costs no measured time.
    state.counters["debitos"] = gDebitos->qr_NaoFat.RecordCount() + gDebitos->qr_DetFatPago.RecordCount();
}

// Textos and Nulos run parallel to Sql.Names: entry i of each belongs to parameter i.
struct TComando {
    TParsedSql Sql;
    std::vector<std::string> Textos;
    std::vector<bool> Nulos;
};

// The statement of a dataset as it stands, its parameters' values as text (none for empty ones).
TComando Comando(TDbDataSet& pQuery, const std::map<std::string, std::string>& pValores) {
    TComando c{ParseSqlParams(pQuery.SQL().Text()), {}, {}};
    for (const std::string& n : c.Sql.Names) {
        const auto v = pValores.find(n);
        c.Textos.push_back(v == pValores.end() ? std::string() : v->second);
        // A name without a value is sent as NULL, not as an empty text; the flag keeps the two
        // apart.
        c.Nulos.push_back(v == pValores.end());
    }
    return c;
}

// Sends the whole list once per iteration, which matches one full search on the other side. The
// value pointers are built before the loop to keep that work out of the timing; they point into
// the strings of pComandos, which must stay unchanged until the loop ends.
void Executa(benchmark::State& state, const std::vector<TComando>& pComandos) {
    std::vector<std::vector<const char*>> valores;
    for (const TComando& c : pComandos) {
        valores.emplace_back();
        for (size_t i = 0; i < c.Textos.size(); ++i)
            valores.back().push_back(c.Nulos[i] ? nullptr : c.Textos[i].c_str());
    }
    PGconn* con = korvel::test::PgHandle(gConn);
    int linhas = 0;
    for (auto _ : state)
        for (size_t i = 0; i < pComandos.size(); ++i)
            linhas += korvel::test::RunRawQuery(con, pComandos[i].Sql.Text, valores[i]);
    // Keeps the row total in use, so the compiler cannot drop it as a dead value.
    benchmark::DoNotOptimize(linhas);
}

// Searches once untimed, so that the statement texts are read as a search leaves them and the
// invoice lists have rows to take keys from.
void DebitosFloor(benchmark::State& state) {
    TdmDebitos& d = *gDebitos;
    d.Pesquisa({});
    // NUMDOC_PAR is the first eight digits of the customer's document 55555555000191 with the LIKE
    // wildcard.
    const std::map<std::string, std::string> cliente = {
        {"FILCLI", "001"}, {"CODCLI", " 80001"}, {"NUMDOC_PAR", "55555555%"}};
    std::vector<TComando> comandos;
    for (TDbDataSet* q : d.Listas()) {
        std::map<std::string, std::string> valores = cliente;
        // The two detail lists need the key of an invoice, taken from the first row of their own
        // master, paid or open. The other lists have no master and get only the customer's values.
        TDataSet* fatura = q == &d.qr_DetFatPago ? &d.qr_FatPago : q == &d.qr_DetFatAbertos ? &d.qr_FatAberto : nullptr;
        if (fatura) {
            fatura->First();
            valores["CODFIL"] = fatura->FieldByName("CODFIL").AsString();
            valores["SEQUEN"] = fatura->FieldByName("SEQUEN").AsString();
        }
        comandos.push_back(Comando(*q, valores));
    }
    Executa(state, comandos);
}

void SimulacaoRun(benchmark::State& state) {
    for (auto _ : state) {
        gSimula->AbreParcelas("001", " 80002", kData);
        gSimula->Totaliza("001", " 80002", kData);
    }
    state.counters["parcelas"] = gSimula->qr_Parcelas.RecordCount();
}

// Runs both steps once untimed, then takes the texts of the two datasets as they stand. The date
// goes as text, 2027-03-01 00:00:00.
void SimulacaoFloor(benchmark::State& state) {
    TdmSimulaRec& s = *gSimula;
    s.AbreParcelas("001", " 80002", kData);
    s.Totaliza("001", " 80002", kData);
    const std::map<std::string, std::string> valores = {
        {"FILCLI", "001"}, {"CODCLI", " 80002"}, {"DATA", FormatDateTime("yyyy-mm-dd hh:nn:ss", kData)}};
    std::vector<TComando> comandos = {Comando(s.qr_Parcelas, valores), Comando(s.qr_ParcelaAux, valores)};
    Executa(state, comandos);
}

} // namespace

// Iterations are counted by the wall clock: the program mostly waits for the server, whose work its CPU time
// misses.
BENCHMARK(DebitosFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();
BENCHMARK(DebitosRun)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();
BENCHMARK(SimulacaoFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();
BENCHMARK(SimulacaoRun)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();

// The dialect is set before Prepara, so it is in place when the connection and the data modules
// are created.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
    Prepara();
    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A ratio that is not above zero prints no verdict. With a floor of 2 ms, a run of 5 ms gives
    // 2.5 and "ok", one of 7 ms gives 3.5 and "OVER"; the exit code is 0 either way.
    if (const double x = reporter.Ratio("DebitosRun", "DebitosFloor"); x > 0)
        std::printf("DebitosRun %.3f x DebitosFloor (limit 3.00) %s\n", x, x <= 3.0 ? "ok" : "OVER");
    if (const double x = reporter.Ratio("SimulacaoRun", "SimulacaoFloor"); x > 0)
        std::printf("SimulacaoRun %.3f x SimulacaoFloor (limit 3.00) %s\n", x, x <= 3.0 ? "ok" : "OVER");
    // The data modules were given a plain pointer to the connection, so they go first, then the
    // connection, and last the database it was opened on.
    gDebitos.reset();
    gSimula.reset();
    gConn.reset();
    gDb.reset();
    benchmark::Shutdown();
    return 0;
}
