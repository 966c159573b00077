// Writing the stock document of 10 000 goods against writing the same elements with libxml2's
// xmlTextWriter into memory, side by side in one run. At the end the ratio is printed with its limit
// (2.0); the repetitions run interleaved in random order, and on a busy machine use --benchmark_repetitions=5
// (medians are compared).
#include "fiscal/paf/blocox/ACBrBlocoX.h"
#include "platform/rtl/TDateTime.h"
#include "platform/testsupport/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <libxml/xmlwriter.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Number of goods in the one document that both benchmarks write, so the two timings cover the
// same amount of output.
constexpr int kProdutos = 10000;

// Fills the component once, before any timing starts; both benchmarks then read the same entries.
// Descriptions, codes and amounts vary with i, so neighbouring entries differ in their text.
void Preenche(TACBrBlocoX& b) {
    b.Estabelecimento().Ie = "123456789";
    b.PafEcf().NumeroCredenciamento = "ABC1234567890";
    TACBrBlocoX_Estoque& e = b.Estoque();
    e.DataReferencia = EncodeDate(2016, 3, 31);
    e.Produtos.Reserve(kProdutos);
    for (int i = 0; i < kProdutos; ++i) {
        TACBrBlocoX_Produto& p = e.Produtos.Add();
        p.Descricao = "Produto de teste numero " + std::to_string(i);
        // Adding i to a ten-digit base keeps every code at 13 digits: i = 0 gives 7891000000000
        // and i = 9999 gives 7891000009999.
        p.Codigo.CodigoGTIN = "789" + std::to_string(1000000000 + i);
        p.Codigo.CodigoCEST = "0300100";
        p.Codigo.CodigoNCMSH = "22011000";
        p.Codigo.CodigoProprio = std::to_string(100000 + i);
        // Runs through -2.5 to 3.5 in steps of one and is never zero. Remainders 0 to 2 give
        // negative stock and 3 to 6 positive, so both stock situations occur in the document.
        p.Quantidade = (i % 7) - 2.5;
        p.QuantidadeTotalAquisicaoMercadoria = 12 + i % 5;
        p.Unidade = "UN";
        p.ValorUnitario = 1.2 + i % 100;
        p.ValorTotalAquisicaoMercadoria = 14.4 + i % 1000;
        p.ValorTotalICMSDebitoFornecedor = 1.73;
        p.SituacaoTributaria = i % 2 ? TACBrBlocoX_SitTributaria::stTributado : TACBrBlocoX_SitTributaria::stIsento;
        // The rate follows the situation set above: odd entries are taxed at 18, even ones are
        // exempt at 0.
        p.Aliquota = i % 2 ? 18 : 0;
        p.Ippt = TACBrBlocoX_Ippt::ipptProprio;
    }
}

// Benchmark functions receive only their state, so the filled component reaches them through this
// pointer. It does not own the component, which is a local of main, and it must be set before the
// benchmarks run.
TACBrBlocoX* gBlocoX = nullptr;

// Each pass generates the XML again from data that stays in place, so filling the entries is not
// timed. Reading the resulting text keeps the work from being optimized away.
void EstoqueBlocoX(benchmark::State& state) {
    for (auto _ : state) {
        gBlocoX->Estoque().GerarXML(false);
        benchmark::DoNotOptimize(gBlocoX->Estoque().XMLOriginal().data());
    }
}

void Elemento(xmlTextWriterPtr w, const char* nome, const std::string& valor) {
    xmlTextWriterWriteElement(w, BAD_CAST nome, BAD_CAST valor.c_str());
}

// The format must take exactly one double. A text longer than the buffer would be cut off by
// snprintf, not overflow it.
void Numero(xmlTextWriterPtr w, const char* nome, const char* formato, double valor) {
    char texto[64];
    std::snprintf(texto, sizeof texto, formato, valor);
    xmlTextWriterWriteElement(w, BAD_CAST nome, BAD_CAST texto);
}

// The same elements and values through libxml2's streaming writer.
void EstoqueXmlTextWriter(benchmark::State& state) {
    const TACBrBlocoX_Estoque& e = gBlocoX->Estoque();
    for (auto _ : state) {
        // Buffer and writer are created anew in each pass, so their allocation and growth count
        // towards the measured time.
        xmlBufferPtr buf = xmlBufferCreate();
        xmlTextWriterPtr w = xmlNewTextWriterMemory(buf, 0);
        xmlTextWriterStartDocument(w, "1.0", "UTF-8", nullptr);
        xmlTextWriterStartElement(w, BAD_CAST "Estoque");
        xmlTextWriterWriteAttribute(w, BAD_CAST "Versao", BAD_CAST "1.0");
        xmlTextWriterStartElement(w, BAD_CAST "Mensagem");
        xmlTextWriterStartElement(w, BAD_CAST "Estabelecimento");
        Elemento(w, "Ie", gBlocoX->Estabelecimento().Ie);
        xmlTextWriterEndElement(w);
        xmlTextWriterStartElement(w, BAD_CAST "PafEcf");
        Elemento(w, "NumeroCredenciamento", gBlocoX->PafEcf().NumeroCredenciamento);
        xmlTextWriterEndElement(w);
        xmlTextWriterStartElement(w, BAD_CAST "DadosEstoque");
        // Written as fixed text, this must stay equal to the DataReferencia set in Preenche for
        // both documents to hold the same values.
        Elemento(w, "DataReferencia", "2016-03-31");
        xmlTextWriterStartElement(w, BAD_CAST "Produtos");
        for (const auto& item : e.Produtos) {
            const TACBrBlocoX_Produto& p = *item;
            xmlTextWriterStartElement(w, BAD_CAST "Produto");
            Elemento(w, "Descricao", p.Descricao);
            Elemento(w, "CodigoGTIN", p.Codigo.CodigoGTIN);
            Elemento(w, "CodigoCEST", p.Codigo.CodigoCEST);
            Elemento(w, "CodigoNCMSH", p.Codigo.CodigoNCMSH);
            Elemento(w, "CodigoProprio", p.Codigo.CodigoProprio);
            // The quantity goes out without its sign, which SituacaoEstoque below carries instead:
            // -2.5 becomes "2.500" with "Negativo".
            Numero(w, "Quantidade", "%.3f", std::fabs(p.Quantidade));
            Numero(w, "QuantidadeTotalAquisicao", "%.3f", p.QuantidadeTotalAquisicaoMercadoria);
            Elemento(w, "Unidade", p.Unidade);
            Numero(w, "ValorUnitario", "%.3f", p.ValorUnitario);
            Numero(w, "ValorTotalAquisicao", "%.2f", p.ValorTotalAquisicaoMercadoria);
            Numero(w, "ValorTotalICMSDebitoFornecedor", "%.2f", p.ValorTotalICMSDebitoFornecedor);
            Numero(w, "ValorBaseCalculoICMSST", "%.2f", p.ValorBaseCalculoICMSST);
            Numero(w, "ValorTotalICMSST", "%.2f", p.ValorTotalICMSST);
            Elemento(w, "SituacaoTributaria", SitTributariaToStr(p.SituacaoTributaria));
            Numero(w, "Aliquota", "%.2f", p.Aliquota);
            Elemento(w, "IsArredondado", p.IndicadorArredondamento ? "true" : "false");
            Elemento(w, "Ippt", IpptToStr(p.Ippt));
            Elemento(w, "SituacaoEstoque", p.Quantidade < 0 ? "Negativo" : "Positivo");
            xmlTextWriterEndElement(w);
        }
        // Closes all elements still open, from Produtos out to Estoque, so they need no end calls
        // of their own.
        xmlTextWriterEndDocument(w);
        // The writer does not own the buffer. Freeing it first flushes what it still holds, and
        // only then is the buffer read and released.
        xmlFreeTextWriter(w);
        benchmark::DoNotOptimize(xmlBufferContent(buf));
        xmlBufferFree(buf);
    }
}

} // namespace

BENCHMARK(EstoqueXmlTextWriter)->Unit(benchmark::kMillisecond);
BENCHMARK(EstoqueBlocoX)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Has to come before Initialize, which parses the benchmark flags out of the arguments.
    korvel::test::InterleaveRepetitions(argc, argv);
    benchmark::Initialize(&argc, argv);
    TACBrBlocoX blocoX;
    Preenche(blocoX);
    gBlocoX = &blocoX;
    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names must match the registered functions. A negative ratio prints nothing, and
    // exceeding the limit changes only the printed word, not the exit code.
    if (const double r = reporter.Ratio("EstoqueBlocoX", "EstoqueXmlTextWriter"); r >= 0)
        std::printf("%-20s %.3f x xmlTextWriter (limit 2.00) %s\n", "EstoqueBlocoX", r, r <= 2.0 ? "ok" : "OVER");
    benchmark::Shutdown();
    return 0;
}
