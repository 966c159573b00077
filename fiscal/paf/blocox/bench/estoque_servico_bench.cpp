// The month-end stock document of a branch of 10 000 stocked cells through the service, against running its
// stock statement through raw PQexecParams and writing the same elements with libxml2's xmlTextWriter into
// a file, side by side on one database. Server: a fresh database of the test cluster (start one with
// `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its env file). At the end the ratio is
// printed with its limit (2.0); on a busy machine use --benchmark_repetitions=5
// --benchmark_enable_random_interleaving=true (medians are compared).
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/paf/blocox/KVUServicoBlocoX.h"
#include "platform/rtl/TDateTime.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/PgHandle.h"
#include "platform/testsupport/RatioReporter.h"
#include "shared/dao/tests/support/DaoTestDatabase.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <libxml/xmlwriter.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Number of products generated in main. Each gets a single colour and size, so products and
// stocked cells are equal in number.
constexpr int kCelulas = 10000;

// The stock statement of the service's DAO, with its parameters in place: branch, stock date, stock code,
// first and last instant of the month.
const char* const kConsulta =
    "SELECT X.CODFIS, X.REFPRO, X.NOMPRO, X.ARRTRU, X.IIPTPR, X.MEDUNI, X.TIPPRO, X.VLRUNI, X.SITTRI, "
    "X.PERICM AS PERTAX, X.QTDEST AS QTDTOT, CAST(NULL AS VARCHAR(10)) AS TOTALI, 0.00 AS VLRDES, 0.00 AS VLRACR, "
    "0.00 AS VLRCAN, 0.00 AS VLRLIQ, X.CODNCM, X.CODCES, X.VLRTOT_COM, X.QTDTOT_COM, X.VLRICM_COM, X.BAS_ST_COM, "
    "X.VLR_ST_COM FROM (SELECT IPR.CODFIS, IPR.REFPRO, IPR.NOMPRO, IPR.TIPPRO, IPR.CODNCM, IPR.CODCES, "
    "IPR.PRECOV AS VLRUNI, IPR.MEDUNI, IPR.ARRTRU, IPR.IIPTPR, CAST(CASE WHEN IPR.TIPPRO = 0 THEN CASE IUF.SUBTRI "
    "WHEN '0' THEN 'T' WHEN '1' THEN 'N' WHEN '2' THEN 'I' WHEN '4' THEN 'I' WHEN '3' THEN 'F' END ELSE 'S' END "
    "AS VARCHAR(1)) AS SITTRI, CASE WHEN IUF.SUBTRI = '0' AND ICM.RESICM > 0 THEN ICM.RESICM ELSE 0 END AS PERICM, "
    "SALDODAFILIAL($2, IPR.FILMAT, IPR.CODMAT, IPR.CODCOR, IPR.CODTAM, DFIL.CODFIL, $3) AS QTDEST, "
    "ICO.VLRMOV AS VLRTOT_COM, ICO.QTDMOV AS QTDTOT_COM, ICO.VLRICM AS VLRICM_COM, ICO.BASSUB AS BAS_ST_COM, "
    "ICO.VLR_ST AS VLR_ST_COM FROM KV_IUF IUF INNER JOIN TD_FIL DFIL ON DFIL.UFLOJA = IUF.ESTADO AND "
    "DFIL.REGESP = IUF.REGESP INNER JOIN TV_IPR IPR ON IPR.FILMAT = IUF.FILMAT AND IPR.CODMAT = IUF.CODMAT "
    "INNER JOIN TD_ICM ICM ON ICM.CODTAB = IUF.RESICM LEFT JOIN (SELECT ICO.CODFIL, ICO.FILMAT, ICO.CODMAT, "
    "ICO.CODCOR, ICO.CODTAM, SUM(ICO.VLRMOV) AS VLRMOV, SUM(ICO.QTDMOV) AS QTDMOV, SUM(ICO.VLRICM) AS VLRICM, "
    "SUM(ICO.BASSUB) AS BASSUB, SUM(ICO.VLR_ST) AS VLR_ST FROM KV_ICO ICO WHERE ICO.COM_DATOPE BETWEEN $4 AND $5 "
    "AND ICO.SITMOV <> 'C' GROUP BY ICO.CODFIL, ICO.FILMAT, ICO.CODMAT, ICO.CODCOR, ICO.CODTAM) ICO "
    "ON ICO.CODFIL = DFIL.CODFIL AND ICO.FILMAT = IPR.FILMAT AND ICO.CODMAT = IPR.CODMAT "
    "AND ICO.CODCOR = IPR.CODCOR AND ICO.CODTAM = IPR.CODTAM WHERE IPR.SIGNAT >= 0 AND DFIL.CODFIL = $1 "
    "AND IPR.GRAATI = 'T' AND IPR.TIPPRO = 0 AND (IPR.CODFPS IS NULL OR IPR.CODFPS IN ('00', '04', '05', '99')) "
    "OFFSET 0 ROWS) X WHERE X.QTDEST <> 0";

// Connection shared by both benchmarks, so they run against the same session and data. It is owned
// by a local of main, which sets this before the run.
TConexaoLojaneBancoDAO* gLojane = nullptr;

// Takes a plain pointer so that values can go from the query result to the writer without a string
// copy.
void Elemento(xmlTextWriterPtr w, const char* nome, const char* valor) {
    xmlTextWriterWriteElement(w, BAD_CAST nome, BAD_CAST valor);
}

// Results arrive as text and are parsed before being formatted again. A SQL NULL comes from libpq
// as an empty string, which strtod turns into 0, so a product without purchases gets "0.000" and
// "0.00". With absoluto the sign is dropped.
void Numero(xmlTextWriterPtr w, const char* nome, const char* formato, const char* valor, bool absoluto = false) {
    char texto[64];
    const double v = std::strtod(valor, nullptr);
    std::snprintf(texto, sizeof texto, formato, absoluto ? std::fabs(v) : v);
    xmlTextWriterWriteElement(w, BAD_CAST nome, BAD_CAST texto);
}

// The baseline: each pass runs the statement, looks up the columns, writes the whole file and
// releases the result, so query and writing are timed together as they are for the service.
void ConsultaLibpqEscreve(benchmark::State& state) {
    TTempFile destino("estoque_bench", ".xml");
    // Borrowed from the shared connection, so it must not be closed here.
    PGconn* c = korvel::test::PgHandle(gLojane->Conn());
    // Types and values pair up by position with $1 to $5 of kConsulta; a change to the statement's
    // parameters needs the same change in both arrays.
    const Oid tipos[] = {1043, 1082, 23, 1114, 1114};
    // Branch and month must agree with the arguments of GeracaoFiscoEstoque and with the rows
    // inserted in main. BETWEEN includes both ends, so the last instant reaches almost to midnight
    // of 30 April.
    const char* valores[] = {"001", "2024-04-30", "0", "2024-04-01 00:00:00.000", "2024-04-30 23:59:59.999"};
    for (auto _ : state) {
        // With null lengths and formats libpq reads all parameters as null-terminated text, and
        // the final 0 asks for text results, which the sign and letter tests below depend on.
        PGresult* r = PQexecParams(c, kConsulta, 5, tipos, valores, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            // The message belongs to the result, so it is handed over before PQclear. The loop
            // must be left after an error.
            state.SkipWithError(PQresultErrorMessage(r));
            PQclear(r);
            break;
        }
        const auto col = [&](const char* nome) { return PQfnumber(r, nome); };
        // Column positions are looked up once per result, which keeps the search by name out of
        // the row loop.
        const int codfis = col("codfis"), nompro = col("nompro"), meduni = col("meduni"), vlruni = col("vlruni"),
                  sittri = col("sittri"), pertax = col("pertax"), qtdtot = col("qtdtot"), arrtru = col("arrtru"),
                  iiptpr = col("iiptpr"), codncm = col("codncm"), codces = col("codces"), refpro = col("refpro"),
                  vlrtot = col("vlrtot_com"), qtdcom = col("qtdtot_com"), vlricm = col("vlricm_com"),
                  basst = col("bas_st_com"), vlrst = col("vlr_st_com");
        // Opens the same path in every pass, replacing the previous document; 0 means no
        // compression.
        xmlTextWriterPtr w = xmlNewTextWriterFilename(destino.Path().c_str(), 0);
        xmlTextWriterStartDocument(w, "1.0", "UTF-8", nullptr);
        xmlTextWriterStartElement(w, BAD_CAST "Estoque");
        xmlTextWriterWriteAttribute(w, BAD_CAST "Versao", BAD_CAST "1.0");
        xmlTextWriterStartElement(w, BAD_CAST "Mensagem");
        xmlTextWriterStartElement(w, BAD_CAST "Estabelecimento");
        Elemento(w, "Ie", "110042490114");
        xmlTextWriterEndElement(w);
        xmlTextWriterStartElement(w, BAD_CAST "PafEcf");
        Elemento(w, "NumeroCredenciamento", "CRED0001");
        xmlTextWriterEndElement(w);
        xmlTextWriterStartElement(w, BAD_CAST "DadosEstoque");
        Elemento(w, "DataReferencia", "2024-04-30");
        xmlTextWriterStartElement(w, BAD_CAST "Produtos");
        const int n = PQntuples(r);
        for (int i = 0; i < n; ++i) {
            // The returned pointers belong to the result, so PQclear may only follow after the
            // last row has been written.
            const auto v = [&](int f) { return PQgetvalue(r, i, f); };
            xmlTextWriterStartElement(w, BAD_CAST "Produto");
            Elemento(w, "Descricao", v(nompro));
            Elemento(w, "CodigoGTIN", v(refpro));
            Elemento(w, "CodigoCEST", v(codces));
            Elemento(w, "CodigoNCMSH", v(codncm));
            Elemento(w, "CodigoProprio", v(codfis));
            // Only the stock quantity drops its sign, since SituacaoEstoque reports it separately.
            Numero(w, "Quantidade", "%.3f", v(qtdtot), true);
            Numero(w, "QuantidadeTotalAquisicao", "%.3f", v(qtdcom));
            Elemento(w, "Unidade", v(meduni));
            Numero(w, "ValorUnitario", "%.3f", v(vlruni));
            Numero(w, "ValorTotalAquisicao", "%.2f", v(vlrtot));
            Numero(w, "ValorTotalICMSDebitoFornecedor", "%.2f", v(vlricm));
            Numero(w, "ValorBaseCalculoICMSST", "%.2f", v(basst));
            Numero(w, "ValorTotalICMSST", "%.2f", v(vlrst));
            Elemento(w, "SituacaoTributaria", v(sittri));
            Numero(w, "Aliquota", "%.2f", v(pertax));
            Elemento(w, "IsArredondado", *v(arrtru) == 'A' ? "true" : "false");
            // Anything other than T, an empty value included, is written as P.
            Elemento(w, "Ippt", *v(iiptpr) == 'T' ? "T" : "P");
            // The first character of the text is enough to tell the sign: "-2.5" gives "Negativo".
            // Zero cannot occur, because the statement drops rows with no stock.
            Elemento(w, "SituacaoEstoque", *v(qtdtot) == '-' ? "Negativo" : "Positivo");
            xmlTextWriterEndElement(w);
        }
        xmlTextWriterEndDocument(w);
        // Freeing the writer flushes and closes the file, so the disk output is part of the timed
        // pass.
        xmlFreeTextWriter(w);
        PQclear(r);
    }
}

// The service is built once, outside the timing, with only the back-office connection. The date
// passed is the last day of April 2024, as the service demands a month's end, and it selects the
// same stock as the baseline's parameters.
void GeracaoFiscoEstoque(benchmark::State& state) {
    TTempFile destino("estoque_bench", ".xml");
    TServicoBlocoX s(nullptr, nullptr, gLojane, nullptr);
    for (auto _ : state)
        s.GeracaoFiscoEstoque("11222333000181", "", "", "Software House Ltda", "PAF", "1.0", "CRED0001", "001",
                              EncodeDate(2024, 4, 30), destino.Path(), false);
}

} // namespace

// Iterations are counted by the wall clock: the program mostly waits for the server, whose work its CPU time
// misses.
BENCHMARK(ConsultaLibpqEscreve)->Unit(benchmark::kMillisecond)->UseRealTime();
// The function names given to BENCHMARK are the ones main passes to the reporter, so renaming one
// means changing both places.
BENCHMARK(GeracaoFiscoEstoque)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Declared before the connection, so it is destroyed after it and the database outlives its
    // user.
    korvel::test::DaoTestDatabase d;
    const std::string n = std::to_string(kCelulas);
    // Runs before the inserts below, which use branch '001' without creating it.
    d.Exec("SELECT carrega_demo_retaguarda()");
    d.Exec("INSERT INTO TD_MED (CODTAB, UNIMED) VALUES (1, 'UN')");
    // Code 1 carries 18 percent and code 2 zero; the tax rows below choose between them through
    // RESICM.
    d.Exec("INSERT INTO TD_ICM (CODTAB, RESICM) VALUES (1, 18), (2, 0)");
    // TIPPRO 0, CODFPS '00' and SIGNAT 1 are values that the statement's WHERE lets through. Codes
    // are padded to six digits, so 10000 becomes '010000', and the following inserts must build
    // them the same way to join.
    d.Exec("INSERT INTO KV_PRO (FILMAT, CODMAT, DESMAT, UNIDAD, ARRTRU, IIPTPR, TIPPRO, CODNCM, CODCES, CODFPS, "
           "SIGNAT) SELECT '001', lpad(g::text, 6, '0'), 'Produto de teste ' || g, 1, 'A', 'P', 0, '22011000', "
           "'0300100', '00', 1 FROM generate_series(1, " +
           n + ") g");
    d.Exec("INSERT INTO KV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIS, PRECOV) SELECT '001', "
           "lpad(g::text, 6, '0'), '1', '1', '789' || (1000000000 + g), (100000 + g)::text, 1.2 + g % 100 "
           "FROM generate_series(1, " +
           n + ") g");
    d.Exec("INSERT INTO KV_IUF (FILMAT, CODMAT, ESTADO, REGESP, SUBTRI, RESICM) SELECT '001', lpad(g::text, 6, '0'), "
           "'SP', 0, CASE WHEN g % 2 = 0 THEN '0' ELSE '2' END, 1 + g % 2 FROM generate_series(1, " +
           n + ") g");
    // Opening balances run from -2.5 to 3.5 without ever being zero, and the movement quantities
    // are zero. The dates spread from 22 March to 10 April, all before the stock date.
    d.Exec("INSERT INTO TR_MOV (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, DATMOV, SALANT, QTDVEN, QTDCOM, "
           "QTDOUT, VENFIS) SELECT '001', '001', lpad(g::text, 6, '0'), '1', '1', 0, TIMESTAMP '2024-04-10 10:00:00' "
           "- (g % 20) * INTERVAL '1 day', (g % 7) - 2.5, 0, 0, 0, 0 FROM generate_series(1, " +
           n + ") g");
    d.Exec("INSERT INTO KV_COM (CODFIL, SEQUEN, DATOPE) VALUES ('001', 'C1', TIMESTAMP '2024-04-02 00:00:00')");
    // The step of 3 gives purchases to products 1, 4, 7 and so on up to 10000, 3334 in all; the
    // others reach the LEFT JOIN without a match and have NULL purchase sums. COM_DATOPE lies in
    // April and SITMOV is not 'C', so each item passes the statement's filter.
    d.Exec("INSERT INTO KV_ICO (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDMOV, VLRMOV, VLRICM, "
           "BASSUB, VLR_ST, SITMOV, COM_DATOPE) SELECT '001', 'C1', g, '001', lpad(g::text, 6, '0'), '1', '1', "
           "12 + g % 5, 14.4 + g % 1000, 1.73, 0, 0, 'N', TIMESTAMP '2024-04-02 00:00:00' "
           "FROM generate_series(1, " +
           n + ", 3) g");
    // Gives the planner statistics on the freshly loaded tables, so that plans do not rest on
    // default estimates or change midway when they are gathered automatically.
    d.Exec("ANALYZE");
    auto lojane = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
    gLojane = lojane.get();

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A negative ratio prints nothing; a ratio over the limit is shown as OVER while the program
    // still returns 0.
    if (const double r = reporter.Ratio("GeracaoFiscoEstoque", "ConsultaLibpqEscreve"); r >= 0)
        std::printf("%-20s %.3f x raw (limit 2.00) %s\n", "GeracaoFiscoEstoque", r, r <= 2.0 ? "ok" : "OVER");
    benchmark::Shutdown();
    return 0;
}
