// ProcessaXMLs over 50 pending NFC-e issued off line, answered 100 by the stand-in, against a floor measured in the
// same run: the same 50 SOAP requests through raw libcurl with the same client certificate to the same stand-in,
// and through raw libpq on the same database what the run must do in the store: a connection of its own, the
// pending rows read in one statement, then per row its answers' count, the batch number, the answer insert and the
// update, committed at the end. The stand-in's own checks are off. The ratio is printed at the end with its limit
// (1.5).
#include "fiscal/edocs/api/KVUNFeAPIImpl.h"
#include "fiscal/edocs/api/bench/AmbienteNFeAPI.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "fiscal/middleware/KVUFabricaMiddlewareDAO.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/dfe/tests/support/SefazStandIn.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RatioReporter.h"
#include "platform/testsupport/RawQueryFloor.h"
#include "platform/testsupport/TestCertificates.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* CNPJ = "11222333000181";
constexpr int Notas = 50;

std::unique_ptr<korvel::test::TSefazStandIn> StandIn;
PGconn* Raw = nullptr;
std::string ConnInfo;
std::string Envelope;
std::string XMLPendente;
int Numero = 1;

// The NFC-e of the tests issued off line (tpEmis 9), number 1.
std::string NotaOffLine() {
    std::string s;
    for (char c : ReadFileBytes(std::string(KORVEL_SOURCE_DIR) + "/platform/dfe/tests/data/nfe_3itens.xml"))
        if (c != '\n' && c != '\r')
            s += c;
    s.replace(s.find("<mod>55</mod>"), 13, "<mod>65</mod>");
    s.replace(s.find("<tpEmis>1</tpEmis>"), 18, "<tpEmis>9</tpEmis>");
    s.replace(s.find("<nNF>1234</nNF>"), 15, "<nNF>1</nNF>");
    return s;
}

// 50 rows in pSituacao with the signed off-line note, numbered after the last ones; their first number.
int InsereLinhas(const char* pSituacao) {
    const int primeiro = Numero + 1;
    Numero += Notas;
    const std::string de = std::to_string(primeiro), ate = std::to_string(Numero);
    korvel::test::RunRawQuery(
        Raw,
        "INSERT INTO guarda (gua_cnpj, gua_codfil, gua_numecf, gua_codser, gua_numnot, gua_xml, gua_situacao, "
        "gua_modfis, gua_datcont) SELECT $1, '001', '001', '1', n, $2, $3, '65', now() "
        "FROM generate_series($4::int, $5::int) n RETURNING gua_id",
        {CNPJ, XMLPendente.c_str(), pSituacao, de.c_str(), ate.c_str()});
    return primeiro;
}

korvel::test::PairedSide LadoRun(TNFeAPIImpl& api, benchmark::State& state) {
    return {.SetUp = [] { InsereLinhas("I"); },
            .Call =
                [&api, &state] {
                    const std::string r = api.ProcessaXMLs();
                    if (r != "OK")
                        state.SkipWithError(r.c_str());
                    return r == "OK";
                }};
}

bool Posta() {
    return korvel::test::PostaAutorizacaoCrua(StandIn->Url("NFeAutorizacao"), Envelope);
}

bool Executa(PGconn* c, const char* pSql) {
    PGresult* r = PQexec(c, pSql);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    return ok;
}

// The pending rows of the floor (state N), as the run reads its own (state I): every column, oldest first.
std::vector<std::string> Pendentes(PGconn* c) {
    PGresult* r = PQexec(c, "SELECT * FROM (SELECT guarda.* FROM guarda WHERE gua_situacao = 'N' AND gua_modfis = "
                            "'65' AND gua_propria = 'T' AND gua_datcont IS NOT NULL UNION ALL SELECT guarda.* FROM "
                            "guarda WHERE gua_situacao = 'N' AND gua_modfis = '55' AND gua_propria = 'T') pendentes "
                            "ORDER BY gua_datinc");
    std::vector<std::string> ids;
    if (PQresultStatus(r) == PGRES_TUPLES_OK) {
        const int id = PQfnumber(r, "gua_id");
        size_t total = 0;
        for (int i = 0; i < PQntuples(r); ++i) {
            ids.emplace_back(PQgetvalue(r, i, id));
            for (int j = 0; j < PQnfields(r); ++j)
                total += static_cast<size_t>(PQgetlength(r, i, j));
        }
        benchmark::DoNotOptimize(total);
    } else {
        std::fprintf(stderr, "%s", PQresultErrorMessage(r));
    }
    PQclear(r);
    return ids;
}

korvel::test::PairedSide LadoFloor(int& primeiro, benchmark::State& state) {
    using korvel::test::RunRawQuery;
    return {.SetUp = [&primeiro] { primeiro = InsereLinhas("N"); },
            .Call =
                [&primeiro, &state] {
                    PGconn* c = PQconnectdb(ConnInfo.c_str());
                    Executa(c, "BEGIN");
                    const std::vector<std::string> ids = Pendentes(c);
                    bool ok = ids.size() == static_cast<size_t>(Notas);
                    for (int i = 0; ok && i < Notas; ++i) {
                        RunRawQuery(c,
                                    "SELECT MAX(ocorrencias) AS ocorrencias FROM (SELECT COUNT(*) AS ocorrencias FROM "
                                    "guardaretorno WHERE guaret_gua_id = $1 GROUP BY guaret_cstat) contagem",
                                    {ids[static_cast<size_t>(i)].c_str()});
                        RunRawQuery(c, "SELECT nextval('sq_lote_nfce')", {});
                        if (!Posta()) {
                            ok = false;
                            break;
                        }
                        const std::string num = std::to_string(primeiro + i);
                        RunRawQuery(
                            c,
                            "INSERT INTO guardaretorno (guaret_gua_id, guaret_cstat, guaret_xmotivo) SELECT gua_id, "
                            "100, 'Autorizado o uso da NF-e' FROM guarda WHERE gua_codfil = '001' AND gua_numecf = "
                            "'001' AND gua_numnot = $1 RETURNING guaret_id",
                            {num.c_str()});
                        RunRawQuery(
                            c,
                            "UPDATE guarda SET gua_xml = $1, gua_situacao = '1', gua_msg = NULL WHERE gua_codfil = "
                            "'001' AND gua_numecf = '001' AND gua_numnot = $2 RETURNING gua_id",
                            {XMLPendente.c_str(), num.c_str()});
                    }
                    Executa(c, "COMMIT");
                    PQfinish(c);
                    if (!ok)
                        state.SkipWithError("floor failed");
                    return ok;
                }};
}

void ProcessaXMLs(benchmark::State& state) {
    TNFeAPIImpl api;
    int primeiro = 0;
    korvel::test::RunPaired(state, LadoRun(api, state), LadoFloor(primeiro, state));
}

void ProcessaXMLsFloor(benchmark::State& state) {
    TNFeAPIImpl api;
    int primeiro = 0;
    korvel::test::RunPaired(state, LadoFloor(primeiro, state), LadoRun(api, state));
}

// Timed by the wall clock (manual time); each side, its rows written untimed, runs the other before every timed call
// of its own.
BENCHMARK(ProcessaXMLs)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseManualTime();
BENCHMARK(ProcessaXMLsFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    korvel::test::InterleaveRepetitions(argc, argv);
    benchmark::Initialize(&argc, argv);

    TTempDirectory pasta("nfeapibenchprocessa");
    const auto antes = std::filesystem::current_path();
    korvel::test::PgTestDatabase banco(korvel::test::PgTestTemplate::Empty);
    StandIn = korvel::test::PreparaAmbienteNFeAPI(pasta.Path(), CNPJ, banco);
    ConnInfo = banco.ConnInfo();
    Raw = PQconnectdb(ConnInfo.c_str());

    // The signed off-line note as the vault keeps it, from one issue with SEFAZ down; one run first gives the
    // envelope the floor posts.
    {
        TNFeAPIImpl api;
        StandIn->Cenario("NFeAutorizacao", {.Derruba = true});
        StandIn->Cenario("NFeConsultaProtocolo", {.cStat = 217});
        auto a =
            api.AutenticaSEFAZ("001", CNPJ, "001", "1", Numero, NotaOffLine(), "", 0, "", "", "", false, false, "");
        StandIn->Cenario("NFeAutorizacao", {});
        StandIn->Cenario("NFeConsultaProtocolo", {});
        PGresult* r = PQexec(Raw, "SELECT gua_xml FROM guarda WHERE gua_situacao = 'I'");
        if (PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) != 1) {
            std::fprintf(stderr, "no pending note: %s %s\n", a->Controle().Msg.c_str(), PQerrorMessage(Raw));
            return 1;
        }
        XMLPendente = PQgetvalue(r, 0, 0);
        PQclear(r);
        korvel::test::RunRawQuery(Raw, "UPDATE guarda SET gua_datcont = now() RETURNING gua_id", {});
        const std::string resposta = api.ProcessaXMLs();
        if (resposta != "OK") {
            std::fprintf(stderr, "%s\n", resposta.c_str());
            return 1;
        }
        Envelope = StandIn->Servidor().Requests().back().Body;
    }

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double x = reporter.Ratio("ProcessaXMLs", "ProcessaXMLsFloor"); x > 0)
        std::printf("ProcessaXMLs ratio %.3f x ProcessaXMLsFloor (limit 1.50) %s\n", x, x <= 1.5 ? "ok" : "OVER");

    PQfinish(Raw);
    GetMiddleware().SetIni(nullptr);
    GetMiddleware().SetConfig(nullptr);
    StandIn.reset();
    std::filesystem::current_path(antes);
    benchmark::Shutdown();
    return 0;
}
