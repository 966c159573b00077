// The customer history's sales print of 5 000 instalments to PDF (the print query opened, the built-in layout
// rendered and written), against its floor: the same statement through raw PQexecParams, every row fetched, and the
// same texts drawn straight through QPainter on a QPdfWriter, side by side in one run (limit 2).
// Server: the test cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its
// env file). The repetitions of the run and its floor are taken in random turns (medians are compared).
#include "platform/db/SqlScanner.h"
#include "platform/db/TDbConnection.h"
#include "platform/report/TReport.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/PgHandle.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RatioReporter.h"
#include "sales/customers/KVDHIPAR.h"
#include "sales/customers/KVFRBUSH.h"
#include "sales/foundation/KVUDialetoBanco.h"

#include <QFont>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Fills a database with sales and instalments, then times two ways of turning the same print query
// into a PDF: the report of the data module, and raw libpq rows drawn by hand. Prepara builds the
// shared connection, data module and output folder before either benchmark runs. The floor takes
// its SQL and parameter values from the query the data module has built, so both sides ask the
// server for the same rows. The ratio of the two is printed at the end.
constexpr int kVendas = 2500; // two instalments each

std::unique_ptr<korvel::test::PgTestDatabase> gDb;
std::unique_ptr<TDbConnection> gConn;
std::unique_ptr<TdmHistParc> gDm;
std::unique_ptr<TTempDirectory> gPasta;

TFiltroHistorico Filtro() {
    TFiltroHistorico f;
    f.Visao = "EVE_VEN";
    f.FilCli = "001";
    f.CodCli = "48";
    return f;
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
    // Sale 7 gets SEQUEN '0000000007'; the instalments below pad n the same way, which ties them
    // to their sale.
    gConn->ExecSQL(
        "INSERT INTO KV_VEN (CODFIL, SEQUEN, NUMECF, CODSER, NUMNOT, DATHOR, VLRLIQ, VLRNOT, FLGEST, FILCLI,"
        " CODCLI, FILPGT, CODPGT, FILUSU, CODUSU, FILFAT, ENDFAT) SELECT '002', lpad(n::text, 10, '0'),"
        " '001', 'D1', lpad(n::text, 6, ' '), TIMESTAMP '2026-01-01' + n * INTERVAL '7 minutes', 20 + n % 90,"
        " 20 + n % 90, 'A', '001', '    48', '001', '004801', '001', '000001', '001', 1"
        " FROM generate_series(1, " +
        std::to_string(kVendas) + ") n");
    // The cross join with p gives 2500 x 2 = 5000 rows. Instalment 1 is paid, with VLRPGT and
    // PAGAME filled; instalment 2 is open and leaves both NULL.
    gConn->ExecSQL(
        "INSERT INTO KV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, FLGEST, VLRPAR, VLRPGT, DATVEN, PAGAME, FILUSU,"
        " CODUSU) SELECT '002', lpad(n::text, 10, '0'), p, ' 0', CASE p WHEN 1 THEN 'P' ELSE 'A' END,"
        " 10 + n % 45, CASE p WHEN 1 THEN 10 + n % 45 END, TIMESTAMP '2026-02-01' + n * INTERVAL '7 minutes',"
        " CASE p WHEN 1 THEN TIMESTAMP '2026-02-01' END, '001', '000001'"
        " FROM generate_series(1, " +
        std::to_string(kVendas) + ") n, generate_series(1, 2) p");
    // Refreshes the planner's statistics after the bulk inserts, so that plans fit the new row
    // counts.
    gConn->ExecSQL("ANALYZE");
    gDm = std::make_unique<TdmHistParc>(gConn.get());
    gDm->AbreResumo("001", "    48");
    gDm->AbreContatos("001", "48");
    gDm->MontaDivida("", "001", "48");
    gDm->AbreDivida();
    gPasta = std::make_unique<TTempDirectory>("impressao");
}

// Qt keeps references to argc and argv for the application's whole life, hence the statics. Both
// benchmarks call this because either may run first; later calls find the application already
// made.
void App() {
    static int argc = 1;
    static char nome[] = "impressao_historico_bench";
    static char* argv[] = {nome, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

void VendasRun(benchmark::State& state) {
    App();
    TfrmReportBuilderShared formulario(*gDm);
    TReport& r = formulario.rpHisParVenda;
    r.DeviceType = "PDFFile";
    r.TextFileName = gPasta->Path() + "/vendas.pdf";
    r.ShowPrintDialog = false;
    for (auto _ : state) {
        // Reopened in every iteration, so the time covers the query as well as the rendering.
        gDm->AbreImpressao(1, Filtro(), {});
        r.Print();
    }
    state.counters["linhas"] = gDm->DimHistorico.RecordCount();
    state.counters["paginas"] = r.PageCount();
}

void VendasFloor(benchmark::State& state) {
    App();
    // Opened once outside the timing, only to have the statement and its parameter values to copy.
    gDm->AbreImpressao(1, Filtro(), {});
    TDbQuery& q = gDm->DimHistorico.Query();
    const TParsedSql s = ParseSqlParams(q.SQL().Text());
    std::vector<std::string> valores;
    for (const std::string& n : s.Names)
        valores.push_back(q.ParamByName(n).AsString());
    // Pointers are taken only once valores is complete, since a growing vector may move its
    // strings and leave earlier pointers dangling.
    std::vector<const char*> v;
    for (const std::string& x : valores)
        v.push_back(x.c_str());
    PGconn* c = korvel::test::PgHandle(gConn);
    const QString arquivo = QString::fromStdString(gPasta->Path() + "/chao.pdf");
    const char* colunas[] = {"DOCPAR", "DATVEN", "VLRPAR", "VLRPGT", "PAGAME", "USUNOM", "VLRAPG"};
    // Left edges and widths in millimetres, index for index with colunas. The last column ends at
    // 165 + 32 = 197, or 203.35 with the 6.35 offset, inside the 210 mm page.
    const double xs[] = {0, 22, 48, 78, 110, 135, 165}, ws[] = {20, 25, 28, 28, 24, 28, 32};
    int linhas = 0;
    for (auto _ : state) {
        PGresult* res =
            PQexecParams(c, s.Text.c_str(), static_cast<int>(v.size()), nullptr, v.data(), nullptr, nullptr, 0);
        if (PQresultStatus(res) != PGRES_TUPLES_OK)
            std::fprintf(stderr, "%s", PQresultErrorMessage(res));
        linhas = PQntuples(res);
        int indice[7];
        // Looked up once per result instead of per row. PQfnumber folds unquoted names to lower
        // case, so these match the server's lower-case column names.
        for (int k = 0; k < 7; ++k)
            indice[k] = PQfnumber(res, colunas[k]);
        const int documento = PQfnumber(res, "DOCUME");
        QPdfWriter writer(arquivo);
        writer.setResolution(600);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setPageSize(QPageSize(QSizeF(210, 297), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        QPainter p(&writer);
        // Device units per millimetre: 600 / 25.4 is about 23.62, so the 6.35 mm offset in rect
        // comes to 150 units.
        const double mm = 600 / 25.4;
        QFont fonte("DejaVu Sans");
        fonte.setPointSizeF(10 * mm * 25.4 / writer.logicalDpiY());
        p.setFont(fonte);
        auto rect = [&](double x, double y, double w, double h) {
            return QRectF((6.35 + x) * mm, (6.35 + y) * mm, w * mm, h * mm);
        };
        const int flags = Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
        double y = 40;
        std::string anterior;
        for (int i = 0; i < linhas; ++i) {
            // Checked before each row. At y = 270 a heading still fits, its row lands at 276 and
            // ends at 280.5, or 286.85 with the offset, short of the 297 mm page end.
            if (y > 270) {
                writer.newPage();
                y = 40;
            }
            // A heading is drawn only when the document differs from the previous row's, also
            // across a page break. A document of two rows takes 6 + 4.5 + 4.5 = 15 mm.
            if (const char* d = PQgetvalue(res, i, documento); anterior != d) {
                anterior = d;
                p.drawText(rect(0, y, 9, 4.5), flags, QStringLiteral("Doc:"));
                p.drawText(rect(9, y, 38, 4.5), flags, QString::fromUtf8(d));
                y += 6;
            }
            // A NULL comes from PQgetvalue as an empty string and leaves its cell blank.
            for (int k = 0; k < 7; ++k)
                p.drawText(rect(xs[k], y, ws[k], 4.5), flags, QString::fromUtf8(PQgetvalue(res, i, indice[k])));
            y += 4.5;
        }
        // Ending the painter finishes the PDF within the timed iteration. The result is cleared
        // only after the last text has been read from it.
        p.end();
        PQclear(res);
    }
    state.counters["linhas"] = linhas;
}

} // namespace

// Wall time, because the server's share of the work runs in another process and would not show in
// this one's CPU time.
BENCHMARK(VendasFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();
BENCHMARK(VendasRun)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();

int main(int argc, char** argv) {
    korvel::test::InterleaveRepetitions(argc, argv);
    benchmark::Initialize(&argc, argv);
    vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
    Prepara();
    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Going over the limit changes only the printed word; the exit code stays 0.
    if (const double x = reporter.Ratio("VendasRun", "VendasFloor"); x > 0)
        std::printf("VendasRun %.3f x VendasFloor (limit 2.00) %s\n", x, x <= 2.0 ? "ok" : "OVER");
    // The data module goes before the connection it was built on, and the connection before its
    // database.
    gDm.reset();
    gConn.reset();
    gPasta.reset();
    gDb.reset();
    benchmark::Shutdown();
    return 0;
}
