// The second copy of a 300-item issued document rendered to PDF (its print datasets opened and the built-in layout
// drawn), against the floor: the same ten print statements through raw PQexecParams plus the same item texts drawn
// through QPainter on a QPdfWriter, side by side in one run (limit 2).
// Server: the test cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its
// env file). On a busy machine use --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
// (medians are compared).
#include "platform/db/TDbConnection.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/PgHandle.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/PositionalStatement.h"
#include "platform/testsupport/RatioReporter.h"
#include "platform/testsupport/RawQueryFloor.h"
#include "sales/followup/KVDCONNT.h"
#include "sales/followup/KVRCONNT.h"
#include "sales/foundation/KVUDialetoBanco.h"

#include <QFont>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The demo sale already prints four items, so Prepara adds a series from 8 to 300 + 7 - 4 = 303,
// which is 296 rows, and 4 + 296 = 300.
constexpr int kItens = 300;

std::unique_ptr<korvel::test::PgTestDatabase> gDb;
std::unique_ptr<TDbConnection> gConn;
std::unique_ptr<TDmConsultaNota> gDm;
std::unique_ptr<TTempDirectory> gPasta;
// Written by SegundaViaRun after its loop and read by SegundaViaFloor to spread its rows over as
// many pages. It stays 0 until the first has run.
int gPaginas = 0;

void Prepara() {
    gDb = std::make_unique<korvel::test::PgTestDatabase>();
    gConn = std::make_unique<TDbConnection>();
    gConn->SetProviderName("PostgreSQL");
    gConn->SetServer(gDb->Host());
    gConn->SetPort(std::atoi(gDb->Port().c_str()));
    gConn->SetUsername(gDb->User());
    gConn->SetDatabase(gDb->Name());
    gConn->Open();
    // Loads the sale that the item INSERT below extends, so it has to come first.
    gConn->ExecSQL("SELECT carrega_demo_notas_manutencao()");
    // The UPDATE that follows needs a row to change; this adds one only when KV_CFG is empty.
    gConn->ExecSQL("INSERT INTO KV_CFG (NATVEN) SELECT 51 WHERE NOT EXISTS (SELECT 1 FROM KV_CFG)");
    gConn->ExecSQL("UPDATE KV_CFG SET SINGULINT = 'real', PLURALINT = 'reais', SINGULDEC = 'centavo',"
                   " PLURALDEC = 'centavos'");
    // the demo sale of 1 234,56 (four printed items) grown to 300 printed items
    gConn->ExecSQL("INSERT INTO KV_IVE (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDMOV, VLRMOV, SITKIT,"
                   " SITMOV, ICMTIP, TAXICM) SELECT '001', '      4810', n, '001', '004802', '00', 'UN', 2, 10, '2',"
                   " 'V', 'T', 18 FROM generate_series(8, " +
                   std::to_string(kItens + 7 - 4) + ") n");
    gConn->ExecSQL("ANALYZE");
    gDm = std::make_unique<TDmConsultaNota>(gConn.get());
    // The sale is opened once here, outside the timing, and both benchmarks take its items from
    // gDm.
    if (!gDm->AbreVenda("001", "1 ", "001", "  4810", 1))
        std::fprintf(stderr, "sale 4810 not found\n");
    gPasta = std::make_unique<TTempDirectory>("segunda_via_bench");
}

// The report object is built once, outside the timed loop. Each iteration then opens the branch
// and the additional services again, configures the report and prints it over the same PDF file.
void SegundaViaRun(benchmark::State& state) {
    TfrmReportConNot formulario(*gDm);
    formulario.rpConNot.DeviceType = "PDFFile";
    formulario.rpConNot.TextFileName = gPasta->Path() + "/segunda_via.pdf";
    for (auto _ : state) {
        gDm->AbreFilial("001");
        gDm->AbreServicosAdicionais();
        benchmark::DoNotOptimize(gDm->ConfigRelatorio(false));
        formulario.rpConNot.Print();
    }
    // Read after the loop, so it is the page count of the last print.
    gPaginas = formulario.rpConNot.PageCount();
    state.counters["itens"] = gDm->qrItensPedido.RecordCount();
    state.counters["paginas"] = gPaginas;
}

// Opens the same datasets as one print, then copies their statements, values and item texts before
// the loop. Only the raw queries and the drawing are timed, not the reading of fields.
void SegundaViaFloor(benchmark::State& state) {
    gDm->AbreFilial("001");
    gDm->AbreServicosAdicionais();
    gDm->ConfigRelatorio(false);
    TDataSet& itens = gDm->qrItensPedido;
    // the statements the print sends, in its order, the currency names last
    std::vector<korvel::test::TPositionalStatement> comandos;
    // Each statement is captured together with its current parameter values, so the datasets must
    // already be set up by the three calls above.
    for (TDbDataSet* d : {&gDm->qr_fil, &gDm->qr_Consulta_SAV, &gDm->qrCliente, &gDm->qrRec1, &gDm->qrRec2,
                          &gDm->qrRec3, &gDm->qrBaseICMS, &gDm->qrTra, &gDm->qrItensPedido})
        comandos.push_back(korvel::test::PositionalStatement(*d));
    comandos.push_back({"SELECT SINGULINT, PLURALINT, SINGULDEC, PLURALDEC FROM KV_CFG", {}, {}});
    // Filled only once comandos is complete, because a growing vector moves its elements.
    std::vector<std::vector<const char*>> valores;
    for (const korvel::test::TPositionalStatement& c : comandos)
        valores.push_back(c.Pointers());
    // the nine columns of every item, as the layout shows them
    std::vector<std::array<QString, 9>> linhas;
    for (itens.First(); !itens.Eof(); itens.Next()) {
        std::array<QString, 9> l;
        const char* campos[] = {"REFPRO", "NOMPRO",   "SITUACAO", "MEDUNI", "QTDMOV",
                                "PRECOV", "DESCONTO", "TOTITE",   "ICMS"};
        // Takes the formatted text of the field, not its raw value, so that the floor draws
        // strings like those on the printed copy.
        for (int i = 0; i < 9; ++i)
            l[i] = QString::fromStdString(itens.FieldByName(campos[i]).DisplayText());
        linhas.push_back(l);
    }
    // Division rounded up: 300 items on 7 pages give (300 + 6) / 7 = 43 rows a page, with 42 on
    // the last. Without a page count yet, 50 rows a page are used.
    const int porPagina = gPaginas > 0 ? (static_cast<int>(linhas.size()) + gPaginas - 1) / gPaginas : 50;
    const QString caminho = QString::fromStdString(gPasta->Path() + "/piso.pdf");
    PGconn* con = korvel::test::PgHandle(gConn);
    // Left edges and widths of the nine columns in millimetres. Each edge is the previous edge
    // plus its width, as in 20 + 75 = 95, so a changed width moves all the edges after it.
    const double x[] = {0, 20, 95, 115, 125, 140, 160, 172, 188}, largura[] = {20, 75, 20, 10, 15, 20, 12, 16, 8};
    for (auto _ : state) {
        for (size_t i = 0; i < comandos.size(); ++i)
            benchmark::DoNotOptimize(korvel::test::RunRawQuery(con, comandos[i].Sql, valores[i]));
        QPdfWriter escritor(caminho);
        escritor.setResolution(600);
        // With no margins, the coordinates below count from the edge of the paper.
        escritor.setPageMargins(QMarginsF(0, 0, 0, 0));
        escritor.setPageSize(QPageSize(QSizeF(210, 297), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        QPainter p(&escritor);
        // Device units in a millimetre at 600 dots per inch, about 23.62. It must follow the
        // resolution set above.
        const double mm = 600 / 25.4;
        QFont fonte("DejaVu Sans");
        // mm * 25.4 is 600 again, so this gives 7 points when the writer's logical resolution is
        // also 600 and corrects the size if it differs.
        fonte.setPointSizeF(7 * mm * 25.4 / escritor.logicalDpiY());
        p.setFont(fonte);
        const int flags = Qt::AlignTop | Qt::AlignLeft | Qt::TextSingleLine | Qt::TextDontClip;
        for (size_t i = 0; i < linhas.size(); ++i) {
            // The writer starts with a page of its own, so the first row must not ask for another.
            if (i > 0 && i % porPagina == 0)
                escritor.newPage();
            // Rows are 4 mm high from 100 mm down and start again on each page: with 43 rows a
            // page, item 44 (i = 43) is back at 100.
            const double y = 100 + static_cast<double>(i % porPagina) * 4;
            for (int c = 0; c < 9; ++c)
                p.drawText(QRectF((6.35 + x[c]) * mm, y * mm, largura[c] * mm, 4 * mm), flags, linhas[i][c]);
        }
        // Completes the PDF, so that finishing the file falls inside the timed iteration.
        p.end();
    }
    state.counters["itens"] = static_cast<double>(linhas.size());
}

} // namespace

// Registered before the floor so that, in registration order, gPaginas is known when the floor
// lays out its pages.
BENCHMARK(SegundaViaRun)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(SegundaViaFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5);

int main(int argc, char** argv) {
    // The last argument 0 keeps a platform already set in the environment. Qt reads the variable
    // when the application object is created, so it must be set before that.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    korvel::test::InterleaveRepetitions(argc, argv);
    // Fonts and painting need this object, so it exists before any benchmark runs.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
    Prepara();
    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double x = reporter.Ratio("SegundaViaRun", "SegundaViaFloor"); x > 0)
        std::printf("SegundaViaRun %.3f x SegundaViaFloor (limit 2.00) %s\n", x, x <= 2.0 ? "ok" : "OVER");
    // The data module goes before its connection, and the connection before the database it is
    // open on.
    gDm.reset();
    gConn.reset();
    gPasta.reset();
    gDb.reset();
    benchmark::Shutdown();
    return 0;
}
