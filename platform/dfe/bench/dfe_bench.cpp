/*
 * Times two operations, each as a pair of sides handed to RunPaired: the component's call and the
 * direct library calls on the same text. Keys, schemas and first-use costs are prepared before the
 * pairs run, so they stay out of the comparison. Report then reads the paired counter and fails a
 * benchmark whose ratio passes the limit. The direct side owns raw libxml2 and xmlsec objects and
 * has to free them itself.
 */
#include "platform/dfe/NFeComponent.h"
#include "platform/dfe/tests/support/AssinaturaDireta.h"
#include "platform/rtl/Streams.h"
#include "platform/testsupport/RatioReporter.h"
#include "platform/testsupport/TestCertificates.h"
#include "platform/xml/XmlLibrary.h"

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

#include <stdexcept>
#include <string>

// Signing and validating a 100-item NF-e through the component against the same work done by calling xmlsec1
// and libxml2 directly on the same document and certificate, the two taking turns in one run: the counter "ratio"
// is ours over the floor; the limit is 1.5 for both. The time reported is ours.

namespace {

// Ends in a slash because the schema file name is appended directly to it.
const std::string Schemas = std::string(KORVEL_SOURCE_DIR) + "/var/schemas/PL_010b_V1.30/";

// The 3-item test note with its first item repeated to 100 items.
std::string Note100() {
    // Everything before the first det and from the total group on is kept, so items 2 and 3 of the
    // source note fall away and the copies of item 1 take their place.
    const std::string base = ReadFileBytes(KORVEL_SOURCE_DIR "/platform/dfe/tests/data/nfe_3itens.xml");
    const size_t first = base.find("<det nItem=\"1\">");
    const size_t end = base.find("<total>");
    const std::string item = base.substr(first, base.find("<det nItem=\"2\">") - first);
    std::string items;
    for (int i = 1; i <= 100; ++i) {
        std::string one = item;
        // 15 is the length of the opening tag with a one-digit number, which the copied item has;
        // the new tag may be longer, as with item 100.
        one.replace(0, 15, "<det nItem=\"" + std::to_string(i) + "\">");
        items += one;
    }
    return base.substr(0, first) + items + base.substr(end);
}

// The paired ratio of the repetition, ours over the floor, against its limit.
void Report(benchmark::State& state, double limit) {
    // The counter is looked up by name because RunPaired is what stores it; call this after the
    // paired run. Without the counter the ratio is shown as 0.
    const auto c = state.counters.find(korvel::test::PairedCounter);
    const double ratio = c != state.counters.end() ? c->second.value : 0;
    state.counters["ratio"] = ratio;
    state.counters["limit"] = limit;
    if (ratio > limit)
        state.SkipWithError("ratio above its limit");
}

// Both benchmarks use the same certificate and schema folder; signing needs the first and
// validation the second.
void Configure(TACBrNFe& nfe) {
    const auto& certs = korvel::test::TestCertificates::Get();
    nfe.Configuracoes().Certificados.ArquivoPFX = certs.CompanyPkcs12;
    nfe.Configuracoes().Certificados.Senha = certs.CompanyPkcs12Password;
    nfe.Configuracoes().Arquivos.PathSchemas = Schemas;
}

void BM_Assinar_versus_xmlsec1(benchmark::State& state) {
    EnsureXmlLibrary();
    const std::string text = Note100();
    const auto& certs = korvel::test::TestCertificates::Get();
    // The key is loaded once before the pairs, matching the component, which has already read its
    // certificate by the time it is measured.
    xmlSecKeyPtr key = xmlSecCryptoAppKeyLoad(certs.CompanyPkcs12.c_str(), xmlSecKeyDataFormatPkcs12,
                                              certs.CompanyPkcs12Password.c_str(), nullptr, nullptr);
    TACBrNFe nfe;
    Configure(nfe);
    nfe.NotasFiscais.LoadFromString(text);
    nfe.NotasFiscais.Assinar(); // the certificate is read once, as a running component keeps it
    xmlDocPtr doc = nullptr;
    xmlChar* out = nullptr;
    // Signing changes the loaded note, so each turn starts again from the unsigned text.
    const korvel::test::PairedSide ours{.SetUp =
                                            [&] {
                                                nfe.NotasFiscais.Clear();
                                                nfe.NotasFiscais.LoadFromString(text);
                                            },
                                        .Call =
                                            [&] {
                                                nfe.NotasFiscais.Assinar();
                                                // Fetching the signed XML belongs to the measured
                                                // call, as the floor's call also dumps its document
                                                // to text.
                                                benchmark::DoNotOptimize(nfe.NotasFiscais[0].XMLOriginal());
                                                return true;
                                            }};
    const korvel::test::PairedSide floor{
        .SetUp =
            [&] { doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_NONET); },
        .Call =
            [&] {
                korvel::test::AssinaNFeDireto(doc, key);
                int size = 0;
                xmlDocDumpMemoryEnc(doc, &out, &size, "UTF-8");
                benchmark::DoNotOptimize(out);
                return true;
            },
        .Check =
            [&] {
                // Each turn overwrites doc and out, so both are released here before the next
                // SetUp parses a new document.
                xmlFree(out);
                xmlFreeDoc(doc);
                return true;
            }};
    korvel::test::RunPaired(state, ours, floor);
    // The floor's lambda uses the key by reference, so it can go only after the paired run.
    xmlSecKeyDestroy(key);
    Report(state, 1.5);
}
// Manual time takes the duration the code sets for each iteration, not the loop's own clock, which
// would count both sides together.
BENCHMARK(BM_Assinar_versus_xmlsec1)->Unit(benchmark::kMillisecond)->Iterations(50)->UseManualTime();

void BM_Validar_versus_libxml2(benchmark::State& state) {
    EnsureXmlLibrary();
    TACBrNFe nfe;
    Configure(nfe);
    nfe.NotasFiscais.LoadFromString(Note100());
    nfe.NotasFiscais.Assinar();
    // The signed text is taken out and loaded again, so the component validates a note read from
    // the same bytes the floor parses below.
    const std::string text = nfe.NotasFiscais[0].XMLOriginal();
    nfe.NotasFiscais.Clear();
    nfe.NotasFiscais.LoadFromString(text);
    nfe.NotasFiscais.Validar(); // the schema is compiled once per process

    xmlSchemaPtr schema = nullptr;
    {
        // The block ends the file guard right after the compilation; the compiled schema doesn't
        // depend on the parser context and outlives it.
        TLocalFilesAllowed files;
        xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt((Schemas + "nfe_v4.00.xsd").c_str());
        schema = xmlSchemaParse(parser);
        xmlSchemaFreeParserCtxt(parser);
    }
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_NONET);
    int rc = 0;
    const korvel::test::PairedSide ours{.Call = [&] {
        nfe.NotasFiscais.Validar();
        return true;
    }};
    // The compiled schema and the parsed document are shared by all turns, while the validation
    // context is made and freed inside the measured call.
    const korvel::test::PairedSide floor{.Call =
                                             [&] {
                                                 xmlSchemaValidCtxtPtr ctxt = xmlSchemaNewValidCtxt(schema);
                                                 rc = xmlSchemaValidateDoc(ctxt, doc);
                                                 xmlSchemaFreeValidCtxt(ctxt);
                                                 return true;
                                             },
                                         .Check =
                                             [&] {
                                                 // xmlSchemaValidateDoc returns 0 for a valid
                                                 // document, a positive code for an invalid one and
                                                 // -1 for an internal error. Testing it here keeps a
                                                 // failed validation from counting as a measurement.
                                                 if (rc == 0)
                                                     return true;
                                                 state.SkipWithError("the note is not valid");
                                                 return false;
                                             }};
    korvel::test::RunPaired(state, ours, floor);
    // The document and the schema are used by every floor call, so they are freed once the run is
    // over.
    xmlFreeDoc(doc);
    xmlSchemaFree(schema);
    Report(state, 1.5);
}
BENCHMARK(BM_Validar_versus_libxml2)->Unit(benchmark::kMillisecond)->Iterations(50)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
