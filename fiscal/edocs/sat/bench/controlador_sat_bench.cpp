// EnviaVenda of a 20-item CF-e through the controller, against the floor of the same conversation done by
// hand: dlopen, dlsym, the same call, the answer checked for UTF-8 and split into its fields, the CF-e
// base64-decoded and parsed by libxml2 with its key and number read, dlclose. Both talk to the same stand-in library
// with the same scenario.

#include "fiscal/edocs/sat/KVUControladorSAT.h"
#include "fiscal/middleware/KVUArquivoConfiguracaoFiscora.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/devices/tests/support/SATStandInTest.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/testsupport/RatioReporter.h"
#include "platform/testsupport/TestCertificates.h"
#include "platform/xml/TXMLSigner.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <libxml/parser.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

const char* const Emitente = "11222333000181";
std::unique_ptr<korvel::test::TSATStandIn> StandIn;
std::string Biblioteca;
std::string Venda; // the signed 20-item CF-e: what is sent and what comes back
TCfgSAT Sat;

std::string Venda20Itens() {
    std::string xml = ReadFileBytes(std::string(KORVEL_SOURCE_DIR) + "/fiscal/edocs/sat/tests/data/cfe_sat_venda.xml");
    const std::size_t inicio = xml.find("<det nItem=\"1\">");
    const std::size_t fim = xml.find("</det>") + 6;
    const std::string item = xml.substr(inicio, fim - inicio);
    std::string itens;
    for (int i = 1; i <= 20; ++i)
        itens += StringReplace(item, "nItem=\"1\"", "nItem=\"" + std::to_string(i) + "\"");
    xml.replace(inicio, fim - inicio, itens);
    TXMLDocument doc = TXMLDocument::Parse(xml);
    const auto& c = korvel::test::TestCertificates::Get();
    TXMLSigner::FromPkcs12File(c.CompanyPkcs12, c.CompanyPkcs12Password)
        .SignElement(doc, doc.DocumentElement().FirstElementNS("infCFe", ""));
    return doc.SaveToText();
}

void Prepara() {
    StandIn = std::make_unique<korvel::test::TSATStandIn>();
    if (::chdir(StandIn->Folder().c_str()) != 0)
        std::abort();
    Biblioteca = StandIn->Install("SAT/SAT.dll");
    Venda = Venda20Itens();
    WriteFileBytes(StandIn->Folder() + "venda.xml", Venda);
    // Written without the stand-in's "dados" file: rewriting it on every call would put a disk flush into
    // each conversation of both sides.
    WriteFileBytes(StandIn->Folder() + "cenario.txt", "venda=06000\ncfe=" + StandIn->Folder() + "venda.xml\n");
    WriteFileBytes(StandIn->Folder() + "fiscora.ini", "[Caminhos]\nRaizUnidade=" + StandIn->Folder() + "\n");
    ::setenv(VariavelConfiguracaoFiscora, (StandIn->Folder() + "fiscora.ini").c_str(), 1);
    // The record file would grow with every call.
    ::unsetenv("KORVEL_SAT_REGISTRO");
    auto cfg = std::make_unique<TCfgMiddleware>();
    auto e = std::make_unique<TCfgEmpresa>();
    e->CNPJ = Emitente;
    e->PathSalvar = StandIn->Folder();
    cfg->ListaCfgEmpresa.push_back(std::move(e));
    GetMiddleware().SetConfig(std::move(cfg));
    Sat.CodigoAtivacao = "12345678";
    Sat.NumeroSerie = 900004019;
}

bool EnviaVenda(benchmark::State& state, TControladorSAT& c) {
    const TRetornoEnviaVenda r = c.EnviaVenda();
    const bool ok = r.EnviadoComSucesso && r.NumeroCFe == 123;
    if (!ok)
        state.SkipWithError("venda não enviada");
    benchmark::DoNotOptimize(r.XMLRetorno.data());
    return ok;
}

using TEnviarDadosVenda = const char* (*)(int, const char*, const char*);

xmlNodePtr Filho(xmlNodePtr pai, const char* nome) {
    for (xmlNodePtr n = pai ? pai->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, BAD_CAST nome))
            return n;
    return nullptr;
}

// What the sale's answer is read for: the access key (the Id of infCFe) and the CF-e number.
int NumeroCFe(xmlDocPtr doc) {
    xmlNodePtr inf = Filho(xmlDocGetRootElement(doc), "infCFe");
    xmlChar* id = inf ? xmlGetProp(inf, BAD_CAST "Id") : nullptr;
    xmlChar* n = xmlNodeGetContent(Filho(Filho(inf, "ide"), "nCFe"));
    const int numero = id && n ? std::atoi(reinterpret_cast<const char*>(n)) : -1;
    xmlFree(id);
    xmlFree(n);
    return numero;
}

bool EnviaVendaFloor(benchmark::State& state) {
    void* h = dlopen(Biblioteca.c_str(), RTLD_NOW | RTLD_LOCAL);
    const auto f = reinterpret_cast<TEnviarDadosVenda>(dlsym(h, "EnviarDadosVenda"));
    const char* bruta = f(123456, "12345678", Venda.c_str());
    // The answer is taken as UTF-8 only when it is valid UTF-8.
    if (xmlCheckUTF8(reinterpret_cast<const unsigned char*>(bruta)) == 0) {
        state.SkipWithError("resposta fora de UTF-8");
        dlclose(h);
        return false;
    }
    const std::string resposta = bruta;
    std::vector<std::string> campos;
    std::size_t inicio = 0, fim;
    while ((fim = resposta.find('|', inicio)) != std::string::npos) {
        campos.push_back(resposta.substr(inicio, fim - inicio));
        inicio = fim + 1;
    }
    campos.push_back(resposta.substr(inicio));
    const std::string& b64 = campos.at(6);
    std::string xml(b64.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(xml.data()),
                                  reinterpret_cast<const unsigned char*>(b64.data()), static_cast<int>(b64.size()));
    xmlDocPtr doc = xmlReadMemory(xml.data(), n, nullptr, nullptr, XML_PARSE_NONET);
    const bool ok = doc != nullptr && std::atoi(campos[1].c_str()) == 6000 && NumeroCFe(doc) == 123;
    if (!ok)
        state.SkipWithError("resposta inválida");
    xmlFreeDoc(doc);
    dlclose(h);
    return ok;
}

// Each side runs the other before each of its calls, timed by the wall clock.
void BM_EnviaVenda(benchmark::State& state) {
    TControladorSAT c(&Sat, Emitente);
    c.AddCFe(Venda);
    korvel::test::RunPaired(
        state, [&] { return EnviaVenda(state, c); }, [&] { return EnviaVendaFloor(state); });
}
BENCHMARK(BM_EnviaVenda)->Unit(benchmark::kMicrosecond)->UseManualTime();

void BM_EnviaVendaFloor(benchmark::State& state) {
    TControladorSAT c(&Sat, Emitente);
    c.AddCFe(Venda);
    korvel::test::RunPaired(
        state, [&] { return EnviaVendaFloor(state); }, [&] { return EnviaVenda(state, c); });
}

BENCHMARK(BM_EnviaVendaFloor)->Unit(benchmark::kMicrosecond)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    korvel::test::InterleaveRepetitions(argc, argv);
    benchmark::Initialize(&argc, argv);
    Prepara();
    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double x = reporter.Ratio("BM_EnviaVenda", "BM_EnviaVendaFloor"); x > 0)
        std::printf("BM_EnviaVenda %.3f x BM_EnviaVendaFloor (limit 1.30) %s\n", x, x <= 1.3 ? "ok" : "OVER");
    GetMiddleware().SetConfig(nullptr);
    StandIn.reset();
    benchmark::Shutdown();
    return 0;
}
