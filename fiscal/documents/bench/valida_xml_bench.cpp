// The return service's pre-validation (ValidaXML pass 0) of one return note of 50 items, against the floor of the
// same run: the XML it generated signed with the same key through xmlsec1's library and validated against the
// same parsed NF-e schema through libxml2, called directly (limit 1.5). Server: a fresh database of the test cluster
// (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its env file).
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/documents/KVUDocEmitidoSaveDAO.h"
#include "fiscal/documents/KVUServicoDevolucao.h"
#include "fiscal/documents/tests/support/DocumentosTeste.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "fiscal/middleware/KVUFabricaMiddlewareDAO.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/dfe/tests/support/AssinaturaDireta.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RatioReporter.h"
#include "platform/testsupport/TestCertificates.h"
#include "platform/xml/XmlLibrary.h"
#include "shared/base/KVUFuncoes.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>
#include <xmlsec/app.h>
#include <xmlsec/crypto.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// The final slash is needed, as file names are appended directly. Both the service's schema folder
// and the floor's parser start from this path, so the two sides validate against the same files.
const std::string Schemas = std::string(KORVEL_SOURCE_DIR) + "/var/schemas/PL_010b_V1.30/";

// Set by main once the service has passed a first pre-validation, and cleared before the service
// is destroyed.
TServicoDevolucao* gServico = nullptr;
std::string gXML; // the note the service pre-validated, without its signature

// Does not return, so callers can use the checked value right after it. Nothing here catches the
// exception: a failed preparation ends the program before a benchmark runs.
void Falha(const std::string& pMensagem) {
    throw std::runtime_error(pMensagem);
}

// The settings of the run: the company of the test certificate, the schemas in the current folder.
void Configura(const std::string& pasta) {
    // The current folder belongs to the whole process, so main keeps the former one and puts it
    // back. pasta must end in a slash, since the names below are joined to it without one.
    std::filesystem::current_path(pasta);
    std::filesystem::create_directories(pasta + "Schemas");
    std::filesystem::create_directory_symlink(Schemas, pasta + "Schemas/ve400");
    const std::string ini = pasta + "fiscora.ini";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before Recarrega is called below.
    std::ofstream(ini) << "[DFe]\nCAFile=" << korvel::test::TestCertificates::Get().CaCert << "\n";
    ::setenv(TConfiguracaoFiscora::EnvironmentVariable, ini.c_str(), 1);
    TConfiguracaoFiscora::Recarrega();
    auto cfg = std::make_unique<TCfgMiddleware>();
    cfg->BancodeDados->FTipo = 1;
    auto e = std::make_unique<TCfgEmpresa>();
    e->CNPJ = "11222333000181";
    e->Ativo = true;
    // The floor loads its key from this same file with the same password, so both sides sign with
    // one key.
    e->Certificado->Caminho = korvel::test::TestCertificates::Get().CompanyPkcs12;
    e->Certificado->Senha = korvel::test::TestCertificates::Get().CompanyPkcs12Password;
    e->WebService->UF = "SP";
    e->WebService->Ambiente = 1;
    cfg->ListaCfgEmpresa.push_back(std::move(e));
    GetMiddleware().SetConfig(std::move(cfg));
    GetMiddleware().SetIni(std::make_unique<TIniMiddleware>());
}

// A sale of 50 items and the branch as a return of it needs them.
std::string Cadastra(korvel::test::DaoTestDatabase& d, TConexaoLojaneBancoDAO& con) {
    // The updates below touch rows such as branch 001 and customer 77, so the base records have to
    // be in place first.
    korvel::test::CadastroDocumentos(d);
    korvel::test::CadastroLeitura(d);
    d.Exec(R"(
INSERT INTO td_nat (codtab, natden, natfor, natred, natref, natesd, natesf, tribut, movest, financ, tipnat)
VALUES (30, 3102, 3102, '1201', '2201', '1949', '2949', 'T', 'T', 'T', NULL),
       (31, 1201, 2201, NULL, NULL, NULL, NULL, 'T', 'T', 'T', 'D');
INSERT INTO td_dev (codtab, desdev, muldev) VALUES (1, 'Defeito', 0);
UPDATE td_fil SET serdev = '1 ', regtri = 'N', razsoc = 'Loja Centro Ltda', codcid = '3550308',
       ie_fil = '110042490114', endere = 'Rua B', numero = '20', bairro = 'Centro', codcep = '01310100'
 WHERE codfil = '001';
INSERT INTO kv_cli (filcli, codcli, nomcli) VALUES ('001', '     0', 'Loja Centro');
INSERT INTO kv_mun (codigo, nomcid, sigest, codibg) VALUES ('3550308', 'Sao Paulo', 'SP', 3550308);
UPDATE kv_cli SET numdoc = '12345678909' WHERE codcli = '    77';
UPDATE kv_end SET codcid = '3550308', numdoc = '12345678909' WHERE codcli = '    77';
UPDATE kv_gra SET codfis = 'P' || trim(codmat);
)");
    // The item count must match the loop in main, which returns items 1 to 50 of this sale.
    auto t = korvel::test::NovaNFeImportacao(50);
    con.StartTransaction();
    const TRetorno r = TFabricaLojaneDAO::GetDocEmitidoEletronicoSaveDAO(&con, TEnumModeloDocumento::mdNFe)
                           ->PersisteDocumentoEmitido(*t->Doc, &t->Configuracoes, nullptr, false);
    con.Commit();
    if (r.Tipo != tfOk)
        Falha(r.Mensagem);
    const std::string sequen = t->Doc->Sequen.Texto();
    // These corrections come after the save because they change the rows it has just written. This
    // one has no WHERE and sets the code on every row of the table.
    d.Exec("UPDATE kv_ive SET codcst = '000'");
    d.Exec("UPDATE kv_ven SET chavea = '35260311222333000181550010000004561000004567', filcob = '001', endcob = 2, "
           "filfat = '001', endfat = 2, filent = '001', endent = 2 WHERE sequen = '" +
           sequen + "'");
    return sequen;
}

// The signed XML of the last pre-validation, as the plain log holds it, without its signature.
std::string UltimaPreValidacao() {
    // The log is converted to UTF-8 first because the marker searched next has accented letters;
    // in Windows-1252 bytes it would not be found.
    const std::string log = Win1252ToUtf8(ReadFileBytes(DiretorioLog("") + NomeArquivoLog()));
    // Searching from the end finds the latest entry, whatever earlier passes have logged.
    const size_t p = log.rfind("XML Pré-Validação: ");
    if (p == std::string::npos)
        Falha("no pre-validation in the log");
    const size_t a = log.find('<', p), fim = log.find("</NFe>", a);
    // The 6 is the length of the closing NFe tag, which keeps that tag in the cut text.
    const std::string xml = log.substr(a, fim + 6 - a);
    // The floor signs the note itself, so the block is cut out here. The opening tag is searched
    // without its closing bracket, as attributes may follow the name. The 12 is the length of the
    // end tag: with s = 100 and e = 900, characters 0 to 99 and those from 912 on remain.
    const size_t s = xml.find("<Signature"), e = xml.find("</Signature>");
    return xml.substr(0, s) + xml.substr(e + 12);
}

void ValidaXMLRun(benchmark::State& state) {
    // Only pass 0 is repeated, on the notes main had the service create once; loading and creating
    // them stay out of the time.
    for (auto _ : state) {
        gServico->ValidaXML(0);
        if (gServico->Out_RetornoDevolucao().ValidacaoXMLStatus != "OK")
            state.SkipWithError("pre-validation failed");
    }
}
// A fixed count gives both sides 20 iterations instead of letting the library choose a number for
// each.
BENCHMARK(ValidaXMLRun)->Unit(benchmark::kMillisecond)->Iterations(20);

void ValidaXMLFloor(benchmark::State& state) {
    EnsureXmlLibrary();
    const auto& certs = korvel::test::TestCertificates::Get();
    // The key and the schema are loaded before the loop, which the library does not time, so the
    // floor counts only the work done per note.
    xmlSecKeyPtr key = xmlSecCryptoAppKeyLoad(certs.CompanyPkcs12.c_str(), xmlSecKeyDataFormatPkcs12,
                                              certs.CompanyPkcs12Password.c_str(), nullptr, nullptr);
    xmlSchemaPtr schema = nullptr;
    {
        // The guard lasts only for this block, around the one step that reads schema files;
        // validation later works on the parsed schema in memory.
        TLocalFilesAllowed files;
        xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt((Schemas + "nfe_v4.00.xsd").c_str());
        schema = xmlSchemaParse(parser);
        xmlSchemaFreeParserCtxt(parser);
    }
    for (auto _ : state) {
        // Parsed anew in each iteration because signing works on the tree, and every round must
        // start from the unsigned note.
        xmlDocPtr doc = xmlReadMemory(gXML.data(), static_cast<int>(gXML.size()), nullptr, nullptr, XML_PARSE_NONET);
        korvel::test::AssinaNFeDireto(doc, key);
        xmlChar* out = nullptr;
        int size = 0;
        // The text is not used afterwards, but writing it out counts as part of the floor. libxml2
        // allocates the buffer, hence xmlFree.
        xmlDocDumpMemoryEnc(doc, &out, &size, "UTF-8");
        benchmark::DoNotOptimize(out);
        xmlFree(out);
        xmlSchemaValidCtxtPtr ctxt = xmlSchemaNewValidCtxt(schema);
        // Zero means valid; a positive value is a validation error and -1 an internal one, so this
        // test catches both.
        if (xmlSchemaValidateDoc(ctxt, doc) != 0)
            state.SkipWithError("the note is not valid");
        xmlSchemaFreeValidCtxt(ctxt);
        xmlFreeDoc(doc);
    }
    xmlSchemaFree(schema);
    xmlSecKeyDestroy(key);
}
BENCHMARK(ValidaXMLFloor)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    korvel::test::PreparaAmbienteDocumentos();
    TTempDirectory pasta("valida_xml_bench");
    // Read before Configura moves the process into the temporary folder.
    const auto antes = std::filesystem::current_path();
    korvel::test::DaoTestDatabase d;
    // A second database for the service's local guard. It starts empty, so MigraBase runs on it
    // before the service is given its address.
    korvel::test::PgTestDatabase loja{korvel::test::PgTestTemplate::Empty};
    const std::string guarda = loja.Host() + ":" + loja.Port();
    TFabricaMiddlewareDAO::GetBaseDAO(
        TFabricaMiddlewareDAO::NewConexao(bdPostGreSQL, guarda, loja.Name(), loja.User(), "")->TransacaoBancoDAO())
        ->MigraBase();
    auto con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
    Configura(pasta.Path());
    const std::string sequen = Cadastra(d, *con);

    // The key is the branch followed by the sale's number, and each item's key adds the item
    // number: item 7 of sale S gets 001S7.
    auto devolucao = std::make_unique<TDevolucao>("001" + sequen);
    for (int i = 1; i <= 50; ++i) {
        auto item = std::make_unique<TDevolucaoItem>("001" + sequen + std::to_string(i));
        item->FilialDocOrigem = "001";
        item->SequenDocOrigem = sequen;
        item->NumiteDocOrigem = i;
        item->QtdDevolver = Currency(1);
        devolucao->Itens.Add(std::move(item));
    }
    TServicoDevolucao servico(con.get(), nullptr);
    // A plain pointer: devolucao stays owned by main and, being declared before the service, is
    // destroyed after it.
    servico.In_Devolucao = devolucao.get();
    servico.In_FilialEmissao = "001";
    servico.In_ECFEmissao = "001";
    servico.In_FilialUsuario = "001";
    servico.In_CodigoUsuario = "  1";
    servico.In_MotivoDevolucaoChave = 1;
    servico.In_GeraFinanceiro = false;
    servico.In_ControleAlteracao = TEnumControleAlteracaoDev::caTabelaLock;
    servico.In_GuardaLocal.host = guarda;
    servico.In_GuardaLocal.database = loja.Name();
    servico.In_GuardaLocal.usuario = loja.User();
    // The inputs above are set before this call, and the steps build on one another: load the
    // source notes, validate the return, create its notes and transactions, then pre-validate the
    // XML.
    servico.Inicializa();
    servico.CarregaNotasOrigem(devolucao.get());
    servico.ValidaDevolucao();
    servico.CriaNotasDevolucao();
    servico.CriaTransacoes();
    // This first pass writes the log entry that UltimaPreValidacao reads, and stops the program
    // with the service's message if the note is not accepted.
    servico.ValidaXML(0);
    if (servico.Out_RetornoDevolucao().ValidacaoXMLStatus != "OK")
        Falha(servico.Out_RetornoDevolucao().ValidacaoXMLMsg);
    gServico = &servico;
    gXML = UltimaPreValidacao();

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double x = reporter.Ratio("ValidaXMLRun", "ValidaXMLFloor"); x > 0)
        std::printf("ValidaXMLRun %.3f x ValidaXMLFloor (limit 1.50) %s\n", x, x <= 1.5 ? "ok" : "OVER");
    gServico = nullptr;
    // Leaves the temporary folder before pasta goes out of scope at the end of main.
    std::filesystem::current_path(antes);
    GetMiddleware().SetIni(nullptr);
    korvel::test::LiberaAmbienteDocumentos();
    benchmark::Shutdown();
    return 0;
}
