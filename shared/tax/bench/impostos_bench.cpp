// Calculating a document grows linearly with its items: compare the 100- and 1000-item runs.
// Floor: the same 1000 items calculated as ten documents of 100 (pure in-process arithmetic, so no raw library
// does this work); the ratio of the one 1000-item document to it is printed at the end with its limit (1.50).
#include "platform/testsupport/RatioReporter.h"
#include "shared/tax/KVUImpostos.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Builds an engine whose document depends only on pItens, so two calls with the same count give
// equal work. The caller still has to run CalculaImpostos.
std::unique_ptr<TImpostos> Documento(int pItens) {
    auto imp = std::make_unique<TImpostos>();
    imp->Configuracoes = std::make_unique<TImpostosConfiguracoes>();
    imp->Configuracoes->SetChaveParceiroVendaAoConsumidor("001000001");
    auto doc = std::make_unique<TImpostosDocumento>();
    doc->Filial = std::make_unique<TImpostosFilial>();
    doc->Filial->UFLoja = "SP";
    doc->Filial->RegimeTributario = EnumRegimeTributario::rtReal;
    doc->Parceiro = std::make_unique<TImpostosParceiro>();
    doc->Parceiro->SetChaveParceiro("001000123");
    doc->Natureza = std::make_unique<TImpostosNatureza>();
    doc->Natureza->NaturezaDentro = "510200";
    doc->Natureza->NaturezaFora = "610200";
    doc->UFOrigem = std::make_unique<TImpostosUF>();
    doc->UFOrigem->SetSiglaUF("SP");
    doc->UFOrigem->AliqICMSInterno = 18;
    // Two whole-document amounts that do not come out in whole cents per item: -7.77 over 100
    // items is -0.0777 each.
    doc->DescAcres = -7.77;
    doc->ValorFrete = 13.13;
    for (int i = 0; i < pItens; ++i) {
        TImpostosItemDocumento* item = doc->ItemDocumentoList.Novo();
        // Both prices use the same expression and so stay equal. They cycle from 10 to 16; index 8
        // gets 11.
        item->SetPrecoVenda(10 + i % 7);
        item->SetQuantidadeVendida(1);
        item->SetPrecoUnitarioSemVariacoes(10 + i % 7);
        item->Promocao = i % 5 == 0;
        auto prod = std::make_unique<TImpostosProduto>();
        prod->ImpostosFederais = std::make_unique<TImpostosFederais>();
        prod->ImpostosFederais->SitIPI = "2";
        prod->ImpIufOrigem = std::make_unique<TImpostosEstaduais>();
        prod->ImpIufOrigem->AliqICMS = 18;
        // Every third item, counting from index 0, is substituted: 34 of 100 and 334 of 1000.
        prod->ImpIufOrigem->SitTrib = i % 3 == 0 ? TEnumRegraTipoTributacao::TEnumRegraTipoTributacao_Substituido
                                                 : TEnumRegraTipoTributacao::TEnumRegraTipoTributacao_Tributado;
        // Copies the origin record, so its rate and situation must be filled in first; afterwards
        // the two are separate objects.
        prod->ImpIufDestino = std::make_unique<TImpostosEstaduais>(*prod->ImpIufOrigem);
        item->ProdutoServico = std::move(prod);
    }
    imp->Documento = std::move(doc);
    return imp;
}

void BM_CalculaImpostos(benchmark::State& state) {
    // Built before the timed loop, so only the calculation is measured. From the second iteration
    // on it recalculates a document that already holds results.
    auto imp = Documento(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        imp->CalculaImpostos();
        benchmark::DoNotOptimize(imp->Documento->ValorICMS);
    }
    // The fit to oN needs the item count of each run.
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_CalculaImpostos)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);

// Ten separate documents per iteration, 1000 items in total to match Run. The index restarts in
// each, so 340 items are substituted here against 334 in Run.
void Floor(benchmark::State& state) {
    std::vector<std::unique_ptr<TImpostos>> docs;
    for (int i = 0; i < 10; ++i)
        docs.push_back(Documento(100));
    for (auto _ : state)
        for (auto& imp : docs) {
            imp->CalculaImpostos();
            benchmark::DoNotOptimize(imp->Documento->ValorICMS);
        }
}
BENCHMARK(Floor);

// Same work as the 1000-item case above, under the bare name that main looks up.
void Run(benchmark::State& state) {
    auto imp = Documento(1000);
    for (auto _ : state) {
        imp->CalculaImpostos();
        benchmark::DoNotOptimize(imp->Documento->ValorICMS);
    }
}
BENCHMARK(Run);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A negative ratio prints nothing. Going over the limit changes only the printed word; the
    // exit code stays 0.
    if (const double r = reporter.Ratio("Run", "Floor"); r >= 0)
        std::printf("Tax calculation %.3f x floor (limit 1.50) %s\n", r, r <= 1.5 ? "ok" : "OVER");
    benchmark::Shutdown();
    return 0;
}
