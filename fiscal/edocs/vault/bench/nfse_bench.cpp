// EnviaRPSsParaPrefeitura of 50 pending RPS against the city stand-in, against a floor measured in the same
// run: the same 50 batches signed with xmlsec1, the same 50 requests through raw libcurl with the same client
// certificate to the same stand-in, and through raw libpq on the same database what the service must do for
// each row: the next pending id, the row, the batch number and the row's update, committed. The 50 rows are
// written, untimed, before each iteration. The ratio is printed at the end with its limit (1.5).
#include "fiscal/edocs/vault/KVUServicoNFSe.h"
#include "fiscal/edocs/vault/KVUServicoProximoLote.h"
#include "fiscal/middleware/KVUArquivoConfiguracaoFiscora.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUControlesDAO.h"
#include "fiscal/middleware/KVUFabricaMiddlewareDAO.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/crypto/Pkcs12Certificate.h"
#include "platform/dfe/tests/support/NFSeStandIn.h"
#include "platform/dfe/tests/support/PostagemCrua.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RatioReporter.h"
#include "platform/testsupport/RawQueryFloor.h"
#include "platform/testsupport/TestCertificates.h"
#include "platform/xml/XmlLibrary.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <xmlsec/app.h>
#include <xmlsec/crypto.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmltree.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* CNPJ = "11222333000181";
// Rows per call, and also the exact number of requests the service's side must produce to pass its
// check.
constexpr int Quantidade = 50;

std::unique_ptr<korvel::test::TNFSeStandIn> Cidade;
// The floor's own connection. It also writes the pending rows for both sides.
PGconn* Raw = nullptr;
std::string Rps;
std::vector<std::string> Lotes; // the signed batches of the first run, signed again by the floor
// Request bodies of the first run, posted by the floor unchanged: the signature Assina makes anew
// isn't put into them. They are indexed together with Lotes, so there must be at least as many of
// them.
std::vector<std::string> Envelopes;
// Loaded once in main. Each signature works on a duplicate, so this one stays valid until main
// destroys it.
xmlSecKeyPtr Chave = nullptr;
std::unique_ptr<TConexaoMiddlewareBancoDAO> Conexao;
std::unique_ptr<TGuardaDAO> Guarda;
std::unique_ptr<TControlesDAO> Controles;
std::unique_ptr<TServicoProximoLote> Lote;
// Never reset, so each row gets a note number of its own: the first call writes 1 to 50, the next
// 51 to 100.
int Numero = 0;

void Exec(const char* pSql) {
    PGresult* r = PQexec(Raw, pSql);
    PQclear(r);
}

// 50 rows waiting to be sent, each with its RPS.
void Pendentes() {
    // One transaction for all the rows, so the inserts share a single commit and become visible to
    // the service's connection together.
    Exec("BEGIN");
    for (int i = 0; i < Quantidade; ++i) {
        const std::string n = std::to_string(++Numero);
        // Situation 'N' and model 'SE' are what the floor's query looks for. It also wants
        // gua_mensageria = 0, which isn't set here and comes from the column's default. The RPS
        // goes into gua_xmltrn, while gua_xml starts empty and is filled by the floor's last
        // update.
        korvel::test::RunRawQuery(Raw,
                                  "INSERT INTO guarda (gua_cnpj, gua_codfil, gua_numecf, gua_codser, gua_numnot, "
                                  "gua_xml, gua_xmltrn, gua_situacao, gua_modfis, gua_operacao) VALUES ($1, '001', "
                                  "'5', '1', $2, '', $3, 'N', 'SE', 'V') RETURNING gua_id",
                                  {CNPJ, n.c_str(), Rps.c_str()});
    }
    Exec("COMMIT");
}

// The service's send of the pending rows.
void EnviaPeloServico() {
    // A new service for each call, with its collaborators lent as plain pointers. The globals own
    // them and must outlive the call, and everything is set before the send starts.
    TServicoNFSe s;
    s.SetDB(Conexao.get());
    s.SetGuardaDAO(Guarda.get());
    s.SetCNPJ(CNPJ);
    s.SetControlesDAO(Controles.get());
    s.SetServicoProximoLote(Lote.get());
    s.EnviaRPSsParaPrefeitura();
}

korvel::test::PairedSide LadoRun(benchmark::State& state) {
    return {.SetUp =
                [] {
                    Pendentes();
                    Cidade->LimpaPedidos();
                },
            .Call =
                [] {
                    EnviaPeloServico();
                    return true;
                },
            .Check =
                [&state] {
                    // Exactly 50: a row sent twice fails the check just as a missing one does.
                    const bool ok = Cidade->Pedidos().size() == Quantidade;
                    if (!ok)
                        state.SkipWithError("not every RPS was sent");
                    return ok;
                }};
}

bool Posta(const std::string& pEnvelope) {
    const auto resposta = korvel::test::PostaCru(
        Cidade->Url(), pEnvelope,
        {"Content-Type: text/xml; charset=utf-8", "SOAPAction: \"http://nfse.abrasf.org.br/RecepcionarLoteRps\""});
    // An answer alone isn't enough. It must carry a protocol, so a reply that reports an error
    // counts as a failure.
    return resposta && resposta->find("Protocolo") != std::string::npos;
}

// Signs the batch's signature template in place, the key of the certificate read once.
bool Assina(const std::string& pLote) {
    xmlDocPtr doc = xmlReadMemory(pLote.data(), static_cast<int>(pLote.size()), nullptr, nullptr, XML_PARSE_NONET);
    xmlNodePtr lote =
        xmlSecFindNode(xmlDocGetRootElement(doc), BAD_CAST "LoteRps", BAD_CAST "http://www.abrasf.org.br/nfse.xsd");
    // Without a DTD, libxml2 doesn't know that the attribute Id is an identifier. It is registered
    // by hand so that a signature reference of the form "#..." can find the batch. The list ends
    // with a null pointer.
    const xmlChar* ids[] = {BAD_CAST "Id", nullptr};
    xmlSecAddIDs(doc, lote, ids);
    xmlNodePtr assinatura = xmlSecFindNode(xmlDocGetRootElement(doc), xmlSecNodeSignature, xmlSecDSigNs);
    xmlSecDSigCtxPtr ctx = xmlSecDSigCtxCreate(nullptr);
    // The context destroys its signKey along with itself, so it gets a duplicate. Handing over
    // Chave would leave the next signature with a freed key.
    ctx->signKey = xmlSecKeyDuplicate(Chave);
    const bool ok = assinatura && xmlSecDSigCtxSign(ctx, assinatura) == 0;
    xmlChar* out = nullptr;
    int tamanho = 0;
    // Writing the signed document out is part of the work being measured. The text itself is
    // dropped, and the buffer belongs to the caller, who frees it with xmlFree.
    xmlDocDumpMemoryEnc(doc, &out, &tamanho, "UTF-8");
    benchmark::DoNotOptimize(tamanho);
    xmlFree(out);
    xmlSecDSigCtxDestroy(ctx);
    xmlFreeDoc(doc);
    return ok;
}

// The floor's 50 rows, written untimed.
korvel::test::PairedSide LadoFloor(benchmark::State& state) {
    using korvel::test::RunRawQuery;
    return {
        .SetUp = [] { Pendentes(); },
        .Call =
            [&state] {
                // Walks the pending rows by id: each round takes the smallest id above the last
                // one. With rows 101 to 150 pending, "0" gives 101, then "101" gives 102, and so
                // on. It is kept as text because the parameters are passed as text.
                std::string ultimo = "0";
                for (int i = 0; i < Quantidade; ++i) {
                    // The temporary vector lives until the end of the whole statement, so its
                    // pointers hold during the call.
                    PGresult* r = PQexecParams(
                        Raw,
                        "SELECT MIN(gua_id) FROM guarda WHERE gua_cnpj = $1 AND gua_modfis = 'SE' AND "
                        "gua_situacao = 'N' AND gua_mensageria = 0 AND gua_id > $2",
                        2, nullptr, std::vector<const char*>{CNPJ, ultimo.c_str()}.data(), nullptr, nullptr, 0);
                    // Copied into the string before PQclear frees the result. With no row left MIN
                    // still returns one row holding NULL, which PQgetvalue gives as an empty text,
                    // the same as for a failed query.
                    ultimo = PQresultStatus(r) == PGRES_TUPLES_OK ? PQgetvalue(r, 0, 0) : "";
                    PQclear(r);
                    RunRawQuery(Raw, "SELECT * FROM guarda WHERE gua_id = $1", {ultimo.c_str()});
                    // The batch number has its own short transaction, committed before signing and
                    // posting, so the lock on the counter's row isn't held while waiting for the
                    // city. The new number isn't written into the batch, which keeps the one from
                    // the first run.
                    Exec("BEGIN");
                    RunRawQuery(
                        Raw,
                        "UPDATE numerolote SET numlot_ultcod = numlot_ultcod + 1 WHERE numlot_modfis = 'SE' AND "
                        "numlot_codfil = '001' AND numlot_codser = '1' RETURNING numlot_ultcod",
                        {});
                    Exec("COMMIT");
                    // main goes on only with exactly 50 batches, so k equals i here, and the
                    // remainder merely keeps the index in range.
                    const size_t k = static_cast<size_t>(i) % Lotes.size();
                    if (!Assina(Lotes[k]) || !Posta(Envelopes[k])) {
                        state.SkipWithError("floor failed");
                        return false;
                    }
                    // Runs outside an explicit transaction and so commits by itself. Leaving
                    // situation 'N' matters: the next call starts again from id 0 and would
                    // otherwise pick this row up once more.
                    RunRawQuery(
                        Raw,
                        "UPDATE guarda SET gua_xml = $1, gua_situacao = '9', gua_protocolo = 'PROT1', gua_lote = '1', "
                        "gua_datenv = now() WHERE gua_id = $2 RETURNING gua_id",
                        {Lotes[k].c_str(), ultimo.c_str()});
                }
                return true;
            }};
}

void EnviaRPSsParaPrefeitura(benchmark::State& state) {
    korvel::test::RunPaired(state, LadoRun(state), LadoFloor(state));
}

// The same two sides in swapped order, the first being the one this benchmark is named after.
void EnviaRPSsParaPrefeituraFloor(benchmark::State& state) {
    korvel::test::RunPaired(state, LadoFloor(state), LadoRun(state));
}

// Timed by the wall clock (manual time): signing and the city's answers are mostly waiting, so CPU time would stretch
// every run. Each side runs the other before every timed call of its own, so that both meet the same load.
BENCHMARK(EnviaRPSsParaPrefeitura)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseManualTime();
BENCHMARK(EnviaRPSsParaPrefeituraFloor)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    korvel::test::InterleaveRepetitions(argc, argv);
    benchmark::Initialize(&argc, argv);

    TTempDirectory pasta("nfsebench");
    // Remembered because the run moves into the temporary folder and has to go back at the end.
    const auto antes = std::filesystem::current_path();
    korvel::test::PgTestDatabase banco(korvel::test::PgTestTemplate::Empty);
    Cidade = std::make_unique<korvel::test::TNFSeStandIn>();
    const std::string p = pasta.Path();
    std::filesystem::current_path(p);
    const auto& certs = korvel::test::TestCertificates::Get();
    std::filesystem::create_directories(p + "certs");
    // The copy goes into the folder that fiscora.ini names as PastaCertificados.
    std::filesystem::copy_file(certs.CompanyPkcs12, p + "certs/empresa.pfx");
    std::filesystem::create_directories(p + "NFSeConfig/ArqINI");
    WriteFileBytes(p + "NFSeConfig/ArqINI/Cidades.ini", Cidade->Cidades(4314902, "RS"));
    // Written before the service first runs, together with the environment variable that tells
    // where the file is.
    WriteFileBytes(p + "fiscora.ini", "[DFe]\nPastaCertificados=" + p + "certs/\nCAFile=" + certs.CaCert + "\n");
    ::setenv(VariavelConfiguracaoFiscora, (p + "fiscora.ini").c_str(), 1);
    auto cfg = std::make_unique<TCfgMiddleware>();
    auto e = std::make_unique<TCfgEmpresa>();
    e->CNPJ = CNPJ;
    e->Nome = "Serviços de Teste Ltda";
    e->PathSalvar = p + "salvar/";
    e->Certificado->Senha = certs.CompanyPkcs12Password;
    // Read from the same PKCS#12 file that was copied above, so the configured serial number fits
    // whatever certificate the test set provides.
    e->DadosNFSe->NumeroSerieDoCertificado =
        ReadPkcs12CertificateInfo(certs.CompanyPkcs12, certs.CompanyPkcs12Password).SerialNumber;
    e->DadosNFSe->InscricaoMunicipal = "998877";
    e->WebServiceNFSe->CodigoMunicipioIbge = "4314902";
    e->WebServiceNFSe->Ambiente = TEnumAmbienteSEFAZ::amHomologacao;
    cfg->ListaCfgEmpresa.push_back(std::move(e));
    GetMiddleware().SetConfig(std::move(cfg));
    auto ini = std::make_unique<TIniMiddleware>();
    // Points into the object that ini owns. Moving the unique_ptr into the middleware doesn't move
    // that object, so g can still be used below, until SetIni(nullptr) at the end.
    TIniGuardaLocal* g = ini->GuardaLocal();
    g->host = banco.Host() + ":" + banco.Port();
    g->database = banco.Name();
    g->usuario = banco.User();
    GetMiddleware().SetIni(std::move(ini));
    Conexao = TFabricaMiddlewareDAO::NewConexao(bdPostGreSQL, g->host, g->database, g->usuario, "");
    // The database starts empty, so the tables have to be created before the first row is written.
    TFabricaMiddlewareDAO::GetBaseDAO(Conexao->TransacaoBancoDAO())->MigraBase();
    Guarda = TFabricaMiddlewareDAO::GetGuardaDAO(Conexao->TransacaoBancoDAO());
    Controles = TFabricaMiddlewareDAO::GetControlesDAO(Conexao->TransacaoBancoDAO());
    Lote = std::make_unique<TServicoProximoLote>(g);
    Raw = PQconnectdb(banco.ConnInfo().c_str());
    Rps = ReadFileBytes(std::string(KORVEL_SOURCE_DIR) + "/fiscal/edocs/vault/tests/data/rps.xml");
    // Strips the line ends after the last tag, both LF and CR LF, before the text goes into the
    // rows.
    while (!Rps.empty() && (Rps.back() == '\n' || Rps.back() == '\r'))
        Rps.pop_back();

    // One run first: the batches and envelopes the floor signs and posts.
    {
        // Needs Raw, Rps and the whole configuration, so it comes after all of them. It is outside
        // the timing.
        Pendentes();
        EnviaPeloServico();
        // Requests holds the whole bodies, which are posted again, while Pedidos gives the batch
        // inside each, which is signed again.
        for (const auto& r : Cidade->Servidor().Requests())
            Envelopes.push_back(r.Body);
        for (const auto& pedido : Cidade->Pedidos())
            Lotes.push_back(pedido.Mensagem);
        // With any other number the floor wouldn't repeat the same work as the service, so the run
        // stops before measuring.
        if (Lotes.size() != Quantidade) {
            std::fprintf(stderr, "first run sent %zu batches\n", Lotes.size());
            return 1;
        }
    }
    // xmlsec has to be initialised before a key can be loaded.
    EnsureXmlLibrary();
    Chave = xmlSecCryptoAppKeyLoad(certs.CompanyPkcs12.c_str(), xmlSecKeyDataFormatPkcs12,
                                   certs.CompanyPkcs12Password.c_str(), nullptr, nullptr);

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Without a positive ratio there is nothing to compare, and no line is printed. A ratio of 1.6
    // prints OVER but doesn't change the exit code.
    if (const double x = reporter.Ratio("EnviaRPSsParaPrefeitura", "EnviaRPSsParaPrefeituraFloor"); x > 0)
        std::printf("EnviaRPSsParaPrefeitura ratio %.3f x EnviaRPSsParaPrefeituraFloor (limit 1.50) %s\n", x,
                    x <= 1.5 ? "ok" : "OVER");

    xmlSecKeyDestroy(Chave);
    PQfinish(Raw);
    // Taken down in the reverse order of creation: first what uses the connection or the settings
    // behind g, then the connection, and only then the middleware's settings.
    Lote.reset();
    Controles.reset();
    Guarda.reset();
    Conexao.reset();
    GetMiddleware().SetIni(nullptr);
    GetMiddleware().SetConfig(nullptr);
    Cidade.reset();
    // Goes back before pasta goes out of scope, so the process no longer stands in the temporary
    // folder.
    std::filesystem::current_path(antes);
    benchmark::Shutdown();
    return 0;
}
