// AutenticaSEFAZ of a 50-item NFC-e answered 100 by the stand-in, against a floor measured in the same run: the
// same document signed with xmlsec1 and validated with libxml2 against the installed schema, the same SOAP request
// through raw libcurl with the same client certificate to the same stand-in, and through raw libpq on the same
// database what the operation must do in the store: a connection of its own, the key's state, the insert, the
// batch number, the answer row and the two updates, each write committed. The stand-in's own checks are off. The ratio
// is printed at the end with its limit (1.5).
#include "fiscal/edocs/api/KVUNFeAPIImpl.h"
#include "fiscal/edocs/api/bench/AmbienteNFeAPI.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "fiscal/middleware/KVUFabricaMiddlewareDAO.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/dfe/tests/support/AssinaturaDireta.h"
#include "platform/dfe/tests/support/SefazStandIn.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RatioReporter.h"
#include "platform/testsupport/RawQueryFloor.h"
#include "platform/testsupport/TestCertificates.h"
#include "platform/xml/XmlLibrary.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <libpq-fe.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xmlschemas.h>
#include <xmlsec/app.h>
#include <xmlsec/crypto.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmltree.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr const char* CNPJ = "11222333000181";
const std::string Schemas = std::string(KORVEL_SOURCE_DIR) + "/var/schemas/PL_010b_V1.30/";

std::unique_ptr<korvel::test::TSefazStandIn> StandIn;
std::string ConnInfo;
std::string Envelope;
xmlSchemaPtr Schema = nullptr;
xmlSecKeyPtr Chave = nullptr;
int Numero = 0;
int NumeroFloor = 1000000;

// The 3-item NFC-e of the tests with its first item repeated to 50 items, numbered n.
std::string Nota50(int n) {
    std::string base;
    for (char c : ReadFileBytes(KORVEL_SOURCE_DIR "/platform/dfe/tests/data/nfe_3itens.xml"))
        if (c != '\n' && c != '\r')
            base += c;
    base.replace(base.find("<mod>55</mod>"), 13, "<mod>65</mod>");
    base.replace(base.find("<nNF>1234</nNF>"), 15, "<nNF>" + std::to_string(n) + "</nNF>");
    const size_t first = base.find("<det nItem=\"1\">");
    const size_t end = base.find("<total>");
    const std::string item = base.substr(first, base.find("<det nItem=\"2\">") - first);
    std::string itens;
    for (int i = 1; i <= 50; ++i) {
        std::string um = item;
        um.replace(0, 15, "<det nItem=\"" + std::to_string(i) + "\">");
        itens += um;
    }
    return base.substr(0, first) + itens + base.substr(end);
}

korvel::test::PairedSide LadoRun(TNFeAPIImpl& api, int& n, std::string& xml, benchmark::State& state) {
    return {.SetUp =
                [&n, &xml] {
                    n = ++Numero;
                    xml = Nota50(n);
                },
            .Call =
                [&api, &n, &xml, &state] {
                    auto r = api.AutenticaSEFAZ("001", CNPJ, "001", "1", n, xml, "", 0, "", "", "", false, false, "");
                    if (r->Controle().Err || r->Conteudo().Int != 100) {
                        state.SkipWithError(r->Controle().Msg.c_str());
                        return false;
                    }
                    return true;
                }};
}

void Assina(xmlDocPtr doc) {
    korvel::test::AssinaNFeDireto(doc, Chave);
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

// The store's part of one authorisation as the operation must do it: a connection of its own, the state of
// the key, the new row, the batch number, the answer row, the row after the send and the row authorised,
// each write committed.
struct TGuardaFloor {
    PGconn* C;
    std::string Id;

    explicit TGuardaFloor(int n, const std::string& pXML) : C(PQconnectdb(ConnInfo.c_str())) {
        const std::string num = std::to_string(n);
        Executa(C, "BEGIN");
        korvel::test::RunRawQuery(C,
                                  "SELECT MIN(gua_situacao) FROM guarda WHERE gua_codfil = '001' AND gua_numecf = "
                                  "'001' AND gua_codser = '1' AND gua_numnot = $1",
                                  {num.c_str()});
        PGresult* ins = PQexecParams(C,
                                     "INSERT INTO guarda (gua_cnpj, gua_codfil, gua_numecf, gua_codser, gua_numnot, "
                                     "gua_xml, gua_situacao, gua_modfis) VALUES ($1, '001', '001', '1', $2, $3, 'N', "
                                     "'65') RETURNING gua_id",
                                     3, nullptr, std::vector<const char*>{CNPJ, num.c_str(), pXML.c_str()}.data(),
                                     nullptr, nullptr, 0);
        Id = PQresultStatus(ins) == PGRES_TUPLES_OK ? PQgetvalue(ins, 0, 0) : "";
        PQclear(ins);
        Executa(C, "COMMIT AND CHAIN");
    }
    ~TGuardaFloor() {
        Executa(C, "COMMIT");
        PQfinish(C);
    }
    void Lote() { korvel::test::RunRawQuery(C, "SELECT nextval('sq_lote_nfce')", {}); }
    void Autorizada(const std::string& pAssinada) {
        korvel::test::RunRawQuery(C,
                                  "INSERT INTO guardaretorno (guaret_gua_id, guaret_cstat, guaret_xmotivo) VALUES ($1, "
                                  "100, 'Autorizado o uso da NF-e') RETURNING guaret_id",
                                  {Id.c_str()});
        Executa(C, "COMMIT AND CHAIN");
        korvel::test::RunRawQuery(
            C, "UPDATE guarda SET gua_xml = $1, gua_datenv = now() WHERE gua_id = $2 RETURNING gua_id",
            {pAssinada.c_str(), Id.c_str()});
        Executa(C, "COMMIT AND CHAIN");
        korvel::test::RunRawQuery(C,
                                  "UPDATE guarda SET gua_situacao = '1', gua_protocolo = '135240000000001', "
                                  "gua_dataautorizacao = now() WHERE gua_id = $1 RETURNING gua_id",
                                  {Id.c_str()});
    }
};

// The floor on note n, its text built untimed.
korvel::test::PairedSide LadoFloor(int& n, std::string& xml, benchmark::State& state) {
    return {.SetUp =
                [&n, &xml] {
                    n = ++NumeroFloor;
                    xml = Nota50(n);
                },
            .Call =
                [&n, &xml, &state] {
                    TGuardaFloor guarda(n, xml);
                    if (guarda.Id.empty()) {
                        state.SkipWithError(PQerrorMessage(guarda.C));
                        return false;
                    }
                    xmlDocPtr doc =
                        xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
                    Assina(doc);
                    xmlSchemaValidCtxtPtr ctxt = xmlSchemaNewValidCtxt(Schema);
                    const int rc = xmlSchemaValidateDoc(ctxt, doc);
                    xmlSchemaFreeValidCtxt(ctxt);
                    xmlChar* out = nullptr;
                    int size = 0;
                    xmlDocDumpMemoryEnc(doc, &out, &size, "UTF-8");
                    const std::string assinada(reinterpret_cast<const char*>(out), static_cast<size_t>(size));
                    xmlFree(out);
                    xmlFreeDoc(doc);
                    guarda.Lote();
                    if (rc != 0 || !Posta()) {
                        state.SkipWithError("floor failed");
                        return false;
                    }
                    guarda.Autorizada(assinada);
                    return true;
                }};
}

void AutenticaSEFAZ(benchmark::State& state) {
    TNFeAPIImpl api;
    int n = 0, nFloor = 0;
    std::string xml, xmlFloor;
    korvel::test::RunPaired(state, LadoRun(api, n, xml, state), LadoFloor(nFloor, xmlFloor, state));
}

void AutenticaSEFAZFloor(benchmark::State& state) {
    TNFeAPIImpl api;
    int n = 0, nFloor = 0;
    std::string xml, xmlFloor;
    korvel::test::RunPaired(state, LadoFloor(nFloor, xmlFloor, state), LadoRun(api, n, xml, state));
}

// Timed by the wall clock (manual time); each side, its note built untimed, runs the other before every timed call
// of its own.
BENCHMARK(AutenticaSEFAZ)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseManualTime();
BENCHMARK(AutenticaSEFAZFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    korvel::test::InterleaveRepetitions(argc, argv);
    benchmark::Initialize(&argc, argv);

    TTempDirectory pasta("nfeapibench");
    const auto antes = std::filesystem::current_path();
    korvel::test::PgTestDatabase banco(korvel::test::PgTestTemplate::Empty);
    StandIn = korvel::test::PreparaAmbienteNFeAPI(pasta.Path(), CNPJ, banco);
    ConnInfo = banco.ConnInfo();

    // One call first: the envelope the floor posts, and the schema and certificate read once as a running
    // process keeps them.
    {
        TNFeAPIImpl api;
        const int primeiro = ++Numero;
        auto r = api.AutenticaSEFAZ("001", CNPJ, "001", "1", primeiro, Nota50(primeiro), "", 0, "", "", "", false,
                                    false, "");
        if (r->Controle().Err) {
            std::fprintf(stderr, "%s\n", r->Controle().Msg.c_str());
            return 1;
        }
        Envelope = StandIn->Servidor().Requests().back().Body;
    }
    EnsureXmlLibrary();
    const auto& certs = korvel::test::TestCertificates::Get();
    Chave = xmlSecCryptoAppKeyLoad(certs.CompanyPkcs12.c_str(), xmlSecKeyDataFormatPkcs12,
                                   certs.CompanyPkcs12Password.c_str(), nullptr, nullptr);
    {
        TLocalFilesAllowed arquivos;
        xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt((Schemas + "nfe_v4.00.xsd").c_str());
        Schema = xmlSchemaParse(parser);
        xmlSchemaFreeParserCtxt(parser);
    }

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double x = reporter.Ratio("AutenticaSEFAZ", "AutenticaSEFAZFloor"); x > 0)
        std::printf("AutenticaSEFAZ ratio %.3f x AutenticaSEFAZFloor (limit 1.50) %s\n", x, x <= 1.5 ? "ok" : "OVER");

    xmlSchemaFree(Schema);
    xmlSecKeyDestroy(Chave);
    GetMiddleware().SetIni(nullptr);
    GetMiddleware().SetConfig(nullptr);
    StandIn.reset();
    std::filesystem::current_path(antes);
    benchmark::Shutdown();
    return 0;
}
