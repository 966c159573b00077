// Parsing and binding a "Transacoes" document of 1 000 sales of five items and reading every value
// through the binding, against the floor of libxml2 alone: the same text read with xmlReadMemory and
// every element and attribute visited.

#include "fiscal/intake/KVUXMLTransacoes.h"
#include "fiscal/intake/TransacoesDump.h"
#include "platform/testsupport/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int Transacoes = 1000;
constexpr int ItensPorVenda = 5;

// Every value of the elements that stand, given a text of its own.
void Fill(TXMLElement e, int& counter) {
    for (const auto& [name, value] : e.Attributes())
        e.SetAttribute(name, "A" + std::to_string(++counter));
    std::vector<TXMLElement> children = e.Elements();
    if (children.empty())
        e.SetText("V" + std::to_string(++counter));
    for (TXMLElement c : children)
        Fill(c, counter);
}

// One sale: the header and partner, the issued document with its parts and items, a card posting.
void Venda(IXMLTransacaoType* t) {
    t->Participante();
    t->Enderecos()->Add();
    IXMLDocEmitidoType* doc = t->Operacao()->DocEmitido();
    doc->Frete();
    doc->Emitente();
    doc->Destinatario();
    doc->Entrega();
    doc->OS();
    for (int i = 0; i < ItensPorVenda; ++i)
        doc->DocEmitidoItens()->Add();
    doc->DocEmitidoComissoes()->Add();
    t->LancamentosFinanceiros()->Add()->Detalhamento()->TEF();
}

std::string Documento() {
    TXMLDocument doc;
    IXMLTransacoesType* root = GetTransacoes(doc);
    Venda(root->Transacao()->Add());
    // The reads of a writable document make every value of the elements that stand.
    TTransacoesDump dump;
    dump.Lines = false;
    dump.PresentOnly = true;
    DumpTransacoes(root, dump);
    int counter = 0;
    Fill(doc.DocumentElement().FirstElement("Transacao"), counter);
    const std::string one = doc.SaveToText(false);
    const size_t open = one.find("<Transacao ");
    const size_t close = one.rfind("</Transacoes>");
    std::string text = one.substr(0, open);
    for (int i = 0; i < Transacoes; ++i)
        text += one.substr(open, close - open);
    return text + "</Transacoes>";
}

const std::string& Texto() {
    static const std::string text = Documento();
    return text;
}

void BM_Binding(benchmark::State& state) {
    const std::string& text = Texto();
    size_t values = 0;
    for (auto _ : state) {
        TXMLDocument doc = TXMLDocument::Parse(text, true);
        TTransacoesDump dump;
        dump.Lines = false;
        dump.PresentOnly = true;
        DumpTransacoes(GetTransacoes(doc), dump);
        values = dump.Values;
        benchmark::DoNotOptimize(dump.Bytes);
    }
    state.counters["valores"] = static_cast<double>(values);
}
BENCHMARK(BM_Binding)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

size_t Walk(xmlNode* n) {
    size_t bytes = 0;
    for (; n != nullptr; n = n->next) {
        if (n->type == XML_TEXT_NODE && n->content != nullptr)
            bytes += std::strlen(reinterpret_cast<const char*>(n->content));
        if (n->type != XML_ELEMENT_NODE)
            continue;
        for (xmlAttr* a = n->properties; a != nullptr; a = a->next)
            if (a->children != nullptr && a->children->content != nullptr)
                bytes += std::strlen(reinterpret_cast<const char*>(a->children->content));
        bytes += Walk(n->children);
    }
    return bytes;
}

void BM_Floor(benchmark::State& state) {
    const std::string& text = Texto();
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_NONET);
        benchmark::DoNotOptimize(Walk(xmlDocGetRootElement(doc)));
        xmlFreeDoc(doc);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Made before any run, so that its work leaves no mark on the heap that one run meets and the other not.
    Texto();
    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double x = reporter.Ratio("BM_Binding", "BM_Floor"); x > 0)
        std::printf("BM_Binding %.3f x BM_Floor (limit 3.00) %s\n", x, x <= 3.0 ? "ok" : "OVER");
    benchmark::Shutdown();
    return 0;
}
