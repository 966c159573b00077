// A mode-0 label search over 100 000 purchase items of today (2 000 purchases of 50 items over 500 cells) through
// the screen's dataset, every row read, against its floor: the work no statement can leave out, through raw libpq
// PQexecParams: the items grouped per purchase and cell with their prices, stock and quantity, each joined once to
// the catalogue row and to the supplier, address, credit, free-field, user and product rows whose every column the
// rows carry.
// The two take turns inside each repetition.
// Server: a fresh database of the test cluster (start one with `scripts/pgcluster start build/ci/pg db`;
// KORVEL_PG_ENV may name its env file). The ratio run / floor is printed at the end with its limit (1.3).
#include "platform/db/TDbConnection.h"
#include "platform/rtl/Format.h"
#include "platform/testsupport/PgHandle.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RatioReporter.h"
#include "platform/testsupport/RawQueryFloor.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/products/KVDETQPR.h"
#include "shared/db/KVUSQLAD.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Times the label search as the screen issues it against a hand-written statement that fetches the
// same rows straight through libpq. The main function seeds the database, fills the shared
// connection and filters, and checks that both sides return the same number of rows before any
// timing starts. Both benchmarks then call the same two one-pass functions, differing only in
// which one they hand over first. The connection and the filters are globals, so they must be set
// before either function runs.
TDbConnection* gConn = nullptr;
// Read by both sides, so the selection and the floor search the same dates and price tables.
TFiltrosEtiquetas gFiltros;

// The rows and the columns the selection must fetch, without its look-ups.
std::string TextoFloor() {
    // Joins a table to the purchase item on the four columns that identify a cell; the alias
    // passed in must be one that the FROM clause declares.
    auto grade = [](const std::string& a) {
        return a + ".FILMAT = ICO.FILMAT AND " + a + ".CODMAT = ICO.CODMAT AND " + a + ".CODCOR = ICO.CODCOR AND " + a +
               ".CODTAM = ICO.CODTAM";
    };
    // The inner query reduces the items to one row per price row, purchase and cell, and the wide
    // tables join only after that, so their columns stay out of the GROUP BY. TV_CMP appears
    // twice: inside to filter the purchases, outside to lead to the supplier and the user. An item
    // without a stock row stays, through the LEFT JOIN and the COALESCEs, while one without a
    // price in either table drops out. With the seeded data QTDETI is GETMIN of 3 bought and 7 + 1
    // in stock.
    return "SELECT PRES.*, IPR.*, CLI.*, ENE.*, SPC.*, PCLI.*, PPRO.*, PEND.*, USU.*"
           " FROM (SELECT PRE.FILPRE, PRE.SEQUEN, ICO.FILMAT, ICO.CODMAT, ICO.CODCOR, ICO.CODTAM,"
           " MAX(PRE.PRECOV) AS PRECOV, MAX(PRE2.PRECOV) AS PRECOV2, MAX(ICO.NUMITE) AS NUMITE,"
           " GETMIN(SUM(COALESCE(ICO.QTDCOM,0)), SUM(COALESCE(SAL.QTDEST,0)+COALESCE(SAL.RESERV,0))) AS QTDETI,"
           " COM.CODFIL AS FILCOM, COM.SEQUEN AS SEQCOM"
           " FROM KV_ICO ICO"
           " LEFT JOIN KV_SAL SAL ON " +
           grade("SAL") + " AND SAL.CODFIL = ICO.CODFIL AND SAL.CODMUL = ICO.CODMUL INNER JOIN KV_PRE PRE ON " +
           grade("PRE") + " INNER JOIN KV_PRE PRE2 ON " + grade("PRE2") +
           " INNER JOIN TV_CMP COM ON COM.CODFIL = ICO.CODFIL AND COM.SEQUEN = ICO.SEQUEN"
           " WHERE ICO.SITMOV != 'C' AND ICO.LANEST = 'S' AND ICO.COM_DATOPE BETWEEN :DATINI AND :DATFIM"
           " AND PRE.FILPRE = :T1FIL AND PRE.CODPRE = :T1COD AND PRE2.FILPRE = :T2FIL AND PRE2.CODPRE = :T2COD"
           " AND COM.FLGEST != 'C' AND COALESCE(COM.FINNFE,'0') <> '2'"
           " GROUP BY PRE.FILPRE, PRE.SEQUEN, COM.CODFIL, COM.SEQUEN, ICO.FILMAT, ICO.CODMAT, ICO.CODCOR,"
           " ICO.CODTAM) PRES"
           " LEFT JOIN TV_IPR_FAST IPR ON IPR.FILMAT = PRES.FILMAT AND IPR.CODMAT = PRES.CODMAT"
           " AND IPR.CODCOR = PRES.CODCOR AND IPR.CODTAM = PRES.CODTAM"
           " LEFT JOIN TV_CMP COM ON COM.CODFIL = PRES.FILCOM AND COM.SEQUEN = PRES.SEQCOM"
           " LEFT JOIN KV_CLI CLI ON CLI.FILCLI = COM.FILFOR AND CLI.CODCLI = COM.CODFOR"
           " LEFT JOIN KV_END ENE ON ENE.FILCLI = CLI.FILCLI AND ENE.CODCLI = CLI.CODCLI AND ENE.NUMEND = COM.NUMEND"
           " LEFT JOIN KV_SPC SPC ON SPC.FILCLI = CLI.FILCLI AND SPC.CODCLI = CLI.CODCLI"
           " LEFT JOIN TP_CLI PCLI ON PCLI.FILCLI = CLI.FILCLI AND PCLI.CODCLI = CLI.CODCLI"
           " LEFT JOIN TP_END PEND ON PEND.FILCLI = CLI.FILCLI AND PEND.CODCLI = CLI.CODCLI"
           " AND PEND.CODFIL = ENE.FILEND AND PEND.NUMEND = ENE.NUMEND"
           " LEFT JOIN KV_USU USU ON USU.FILUSU = COM.FILUSU AND USU.CODUSU = COM.CODUSU"
           " LEFT JOIN TP_PRO PPRO ON PPRO.FILMAT = IPR.FILMAT AND PPRO.CODMAT = IPR.CODMAT";
}

// Rebuilds the statement on each call, so the cost of composing it counts as part of the search.
// The dataset is left open on return, and the next call closes it before changing its SQL.
bool SelecaoUmaVez(TDbDataSet& d, double& linhas) {
    d.Close();
    d.SQL().Clear();
    TSqlAdd sql(&d.Query(), false);
    MontaSelecaoEtiquetas(sql, gFiltros);
    d.Open();
    double soma = 0;
    // Reading one field per row makes the loop visit the whole result, and the sum handed to
    // DoNotOptimize keeps the compiler from dropping the reads.
    for (d.First(); !d.Eof(); d.Next())
        soma += d.FieldByName("QTDETI").AsFloat();
    benchmark::DoNotOptimize(soma);
    linhas = d.RecordCount();
    return true;
}

// The floor's values as the search binds them.
std::string ValorFloor(const std::string& pNome) {
    // The milliseconds matter: the end of the period is 23:59:59.999.
    if (pNome == "DATINI" || pNome == "DATFIM")
        return FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", pNome == "DATINI" ? gFiltros.Inicio : gFiltros.Fim);
    if (pNome == "T1FIL" || pNome == "T2FIL")
        return pNome == "T1FIL" ? gFiltros.FilialTabela1 : gFiltros.FilialTabela2;
    // T2COD is whatever remains after the other names, so a new :NAME in TextoFloor needs its own
    // branch above or it would be bound to the second table's code.
    return std::to_string(pNome == "T1COD" ? gFiltros.CodigoTabela1 : gFiltros.CodigoTabela2);
}

bool FloorUmaVez(PGconn* c, const korvel::test::TRawStatement& floor) {
    benchmark::DoNotOptimize(floor.Run(c));
    return true;
}

const korvel::test::TRawStatement& SentencaFloor() {
    // Built once, on the first call, which main makes after filling the filters and before the
    // benchmarks start. Oid 0 leaves each parameter's type for the server to infer.
    static const korvel::test::TRawStatement floor(TextoFloor(), ValorFloor, [](const std::string&) { return Oid(0); });
    return floor;
}

void Run(benchmark::State& state) {
    TDbDataSet d(gConn);
    PGconn* c = korvel::test::PgHandle(gConn);
    double linhas = 0;
    // The side passed first is the one this benchmark reports; Floor passes the same two the other
    // way round.
    korvel::test::RunPaired(
        state, [&] { return SelecaoUmaVez(d, linhas); }, [&] { return FloorUmaVez(c, SentencaFloor()); });
    state.counters["linhas"] = linhas;
}

void Floor(benchmark::State& state) {
    TDbDataSet d(gConn);
    PGconn* c = korvel::test::PgHandle(gConn);
    // Only receives the count that SelecaoUmaVez writes; the row counter is published by Run
    // alone.
    double linhas = 0;
    korvel::test::RunPaired(
        state, [&] { return FloorUmaVez(c, SentencaFloor()); }, [&] { return SelecaoUmaVez(d, linhas); });
}

} // namespace

// Each side takes turns with the other inside each repetition, timed by the wall clock.
BENCHMARK(Floor)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseManualTime();
BENCHMARK(Run)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseManualTime();

int main(int argc, char** argv) {
    korvel::test::InterleaveRepetitions(argc, argv);
    benchmark::Initialize(&argc, argv);
    korvel::test::PgTestDatabase scratch;
    TDbConnection& conn = dmGeral().Db;
    conn.SetProviderName("PostgreSQL");
    korvel::test::OpenTestConnection(conn, scratch);
    gConn = &conn;
    vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
    conn.ExecSQL("INSERT INTO td_fil (codfil, nomfil, filati) VALUES ('001', 'Loja', 'T') ON CONFLICT DO NOTHING");
    conn.ExecSQL("INSERT INTO kv_tpr (codfil, codpre, despre, signat) VALUES ('001', 1, 'Varejo', 2)");
    conn.ExecSQL("INSERT INTO kv_pro (filmat, codmat, desmat, refbas, tippro, signat, fatcon)"
                 " SELECT '001', lpad(p::text, 6, '0'), 'Produto ' || p, 'B' || p, 0, 1, 1"
                 " FROM generate_series(1, 100) p");
    // The cross join gives 100 products times 5 colours, the 500 cells that the item insert below
    // counts on.
    conn.ExecSQL("INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro) SELECT pro.filmat, pro.codmat,"
                 " lpad(t::text, 2, '0'), 'UN', pro.refbas || '-' || t FROM kv_pro pro, generate_series(1, 5) t");
    // One price row per cell: a second one in table 1 would multiply the grouped rows.
    conn.ExecSQL("INSERT INTO kv_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, sequen)"
                 " SELECT '001', 1, filmat, codmat, codcor, codtam, 10, 'P' || row_number() OVER () FROM kv_gra");
    conn.ExecSQL("INSERT INTO kv_sal (codfil, filmat, codmat, codcor, codtam, codmul, qtdest, reserv)"
                 " SELECT '001', filmat, codmat, codcor, codtam, 0, 7, 1 FROM kv_gra");
    conn.ExecSQL("INSERT INTO kv_com (codfil, sequen, numnot, datope, flgest, finnfe)"
                 " SELECT '001', lpad(c::text, 10, '0'), c::text, date_trunc('day', agora()), 'N', '1'"
                 " FROM generate_series(1, 2000) c");
    // Cells are numbered 0 to 499, and each purchase takes 50 consecutive ones, wrapping at 500:
    // purchase 1 gets 8 to 57, purchase 71 gets 498, 499 and then 0 to 47. No cell repeats within
    // a purchase, so the grouping merges nothing and all 100 000 items remain as rows.
    conn.ExecSQL("INSERT INTO kv_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdcom, sitmov,"
                 " com_datope, codmul, lanest)"
                 " SELECT '001', lpad(c::text, 10, '0'), i, gra.filmat, gra.codmat, gra.codcor, gra.codtam, 3, 'N',"
                 " date_trunc('day', agora()) + interval '9 hours', 0, 'S'"
                 " FROM generate_series(1, 2000) c, generate_series(1, 50) i,"
                 " (SELECT g.*, row_number() OVER (ORDER BY codmat, codcor) - 1 AS ordem FROM kv_gra g) gra"
                 " WHERE gra.ordem = (c * 7 + i) % 500");
    // Gives the planner statistics on the freshly loaded tables before any plan is timed.
    conn.ExecSQL("ANALYZE");

    gFiltros.Modo = meCompra;
    gFiltros.FilialLogin = "001";
    gFiltros.FilialTabela1 = gFiltros.FilialTabela2 = "001";
    gFiltros.CodigoTabela1 = gFiltros.CodigoTabela2 = 1;
    // The whole part of the date value is midnight today. The seeded rows take their day from the
    // database's agora(), so both clocks must agree on the day.
    const double hoje = std::floor(Now().Val);
    gFiltros.Inicio = TDateTime(hoje);
    gFiltros.Fim = TDateTime(hoje + 86399.999 / 86400.0);

    // both sides read the same rows
    TDbDataSet d(gConn);
    double linhas = 0;
    SelecaoUmaVez(d, linhas);
    // A differing row count ends the program with 1 before anything is timed, since the ratio
    // would compare unequal work.
    if (const int floor = SentencaFloor().Run(korvel::test::PgHandle(gConn)); floor != linhas) {
        std::fprintf(stderr, "the floor reads %d rows, the selection %.0f\n", floor, linhas);
        return 1;
    }

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A negative ratio prints nothing. Going over the limit only changes the printed word; the
    // exit code stays 0.
    if (const double r = reporter.Ratio("Run", "Floor"); r >= 0)
        std::printf("Label selection %.3f x floor (limit 1.30) %s\n", r, r <= 1.3 ? "ok" : "OVER");
    benchmark::Shutdown();
    return 0;
}
