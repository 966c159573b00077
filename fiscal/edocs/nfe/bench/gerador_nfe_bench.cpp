// Generating, signing and validating a 500-item NF-e through the generator, against the floor of the same run:
// the same XML signed with xmlsec1 and validated with libxml2 against the installed schema, called directly
// (limit 2).
#include "fiscal/edocs/nfe/tests/GeradorNfeTeste.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/dfe/tests/support/AssinaturaDireta.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/RatioReporter.h"
#include "platform/testsupport/TestCertificates.h"
#include "platform/xml/XmlLibrary.h"
#include "signing/SigningSettings.h"

#include <benchmark/benchmark.h>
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
#include <stdexcept>

namespace {

const std::string Schemas = std::string(KORVEL_SOURCE_DIR) + "/var/schemas/PL_010b_V1.30/";

// Both benchmarks read these three globals. Prepara fills them before the first benchmark runs,
// and main releases the generator and the note before it clears the middleware objects.
std::unique_ptr<geradorteste::TNotaTeste> gNota;
std::unique_ptr<TGeradorNfe> gGerador;
std::string gXML; // the generated note without its signature

// The folder name is joined to file names without a separator, so pasta must end with one. The
// process moves into it, and the schemas are linked below it as Schemas/ve400.
void Prepara(const std::string& pasta) {
    std::filesystem::current_path(pasta);
    std::filesystem::create_directories(pasta + "Schemas");
    std::filesystem::create_directory_symlink(Schemas, pasta + "Schemas/ve400");
    const std::string ini = pasta + "fiscora.ini";
    std::ofstream(ini) << "[DFe]\n";
    ::setenv(TConfiguracaoFiscora::EnvironmentVariable, ini.c_str(), 1);
    ::setenv(TSigningSettings::EnvironmentVariable, KORVEL_SOURCE_DIR "/signing/tests/data/guardela.keys", 1);
    // The reload comes after both variables are set, so that the configuration is read from the
    // new fiscora.ini.
    TConfiguracaoFiscora::Recarrega();
    GetMiddleware().SetConfig(std::make_unique<TCfgMiddleware>());
    GetMiddleware().SetIni(std::make_unique<TIniMiddleware>());
    gNota = std::make_unique<geradorteste::TNotaTeste>();
    for (int i = 1; i <= 500; ++i)
        gNota->Item(std::to_string(i), Currency(2), 10.5);
    gGerador = geradorteste::NovoGerador();
    const TRetorno r = gNota->Gera(*gGerador);
    if (r.Tipo != tfOk)
        throw std::runtime_error(r.Mensagem);
    // The floor adds its own signature, so it must start from an unsigned note. "</Signature>" has
    // 12 characters, so b + 12 is the first position after the block.
    const size_t a = r.Mensagem.find("<Signature");
    const size_t b = r.Mensagem.find("</Signature>");
    gXML = r.Mensagem.substr(0, a) + r.Mensagem.substr(b + 12);
}

void GeradorRun(benchmark::State& state) {
    for (auto _ : state) {
        const TRetorno r = gNota->Gera(*gGerador);
        if (r.Tipo != tfOk)
            state.SkipWithError("generation failed");
        benchmark::DoNotOptimize(r.Mensagem);
    }
}
BENCHMARK(GeradorRun)->Unit(benchmark::kMillisecond)->Iterations(20);

// Key and schema are loaded once, outside the timed loop. Each iteration then measures only
// parsing, signing, writing out and validating one note.
void GeradorFloor(benchmark::State& state) {
    EnsureXmlLibrary();
    const auto& certs = korvel::test::TestCertificates::Get();
    xmlSecKeyPtr key = xmlSecCryptoAppKeyLoad(certs.CompanyPkcs12.c_str(), xmlSecKeyDataFormatPkcs12,
                                              certs.CompanyPkcs12Password.c_str(), nullptr, nullptr);
    xmlSchemaPtr schema = nullptr;
    {
        // The object lives only around the schema parse, so whatever it permits has ended before
        // the timed loop.
        TLocalFilesAllowed files;
        xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt((Schemas + "nfe_v4.00.xsd").c_str());
        schema = xmlSchemaParse(parser);
        xmlSchemaFreeParserCtxt(parser);
    }
    for (auto _ : state) {
        // The document is parsed anew each time because signing changes the tree; a reused one
        // would already hold a signature.
        xmlDocPtr doc = xmlReadMemory(gXML.data(), static_cast<int>(gXML.size()), nullptr, nullptr, XML_PARSE_NONET);
        korvel::test::AssinaNFeDireto(doc, key);
        xmlChar* out = nullptr;
        int size = 0;
        xmlDocDumpMemoryEnc(doc, &out, &size, "UTF-8");
        benchmark::DoNotOptimize(out);
        xmlFree(out);
        xmlSchemaValidCtxtPtr ctxt = xmlSchemaNewValidCtxt(schema);
        // libxml2 returns 0 for a valid document, a positive code for an invalid one and a
        // negative code for an internal error.
        if (xmlSchemaValidateDoc(ctxt, doc) != 0)
            state.SkipWithError("the note is not valid");
        xmlSchemaFreeValidCtxt(ctxt);
        xmlFreeDoc(doc);
    }
    xmlSchemaFree(schema);
    xmlSecKeyDestroy(key);
}
BENCHMARK(GeradorFloor)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TTempDirectory pasta("gerador_nfe_bench");
    const auto antes = std::filesystem::current_path();
    Prepara(pasta.Path());
    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The limit is reported, not enforced: the exit code is 0 with either verdict, and nothing is
    // printed without a positive ratio.
    if (const double x = reporter.Ratio("GeradorRun", "GeradorFloor"); x > 0)
        std::printf("GeradorRun %.3f x GeradorFloor (limit 2.00) %s\n", x, x <= 2.0 ? "ok" : "OVER");
    gGerador.reset();
    gNota.reset();
    GetMiddleware().SetConfig(nullptr);
    GetMiddleware().SetIni(nullptr);
    // The process leaves the temporary folder here, before pasta is destroyed at the end of main.
    std::filesystem::current_path(antes);
    benchmark::Shutdown();
    return 0;
}
