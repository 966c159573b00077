// Calculating a document grows linearly with its items: compare the 100- and 1000-item runs.
#include "shared/tax/KVUImpostos.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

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
    doc->DescAcres = -7.77;
    doc->ValorFrete = 13.13;
    for (int i = 0; i < pItens; ++i) {
        TImpostosItemDocumento* item = doc->ItemDocumentoList.Novo();
        item->SetPrecoVenda(10 + i % 7);
        item->SetQuantidadeVendida(1);
        item->SetPrecoUnitarioSemVariacoes(10 + i % 7);
        item->Promocao = i % 5 == 0;
        auto prod = std::make_unique<TImpostosProduto>();
        prod->ImpostosFederais = std::make_unique<TImpostosFederais>();
        prod->ImpostosFederais->SitIPI = "2";
        prod->ImpIufOrigem = std::make_unique<TImpostosEstaduais>();
        prod->ImpIufOrigem->AliqICMS = 18;
        prod->ImpIufOrigem->SitTrib = i % 3 == 0 ? TEnumRegraTipoTributacao::TEnumRegraTipoTributacao_Substituido
                                                 : TEnumRegraTipoTributacao::TEnumRegraTipoTributacao_Tributado;
        prod->ImpIufDestino = std::make_unique<TImpostosEstaduais>(*prod->ImpIufOrigem);
        item->ProdutoServico = std::move(prod);
    }
    imp->Documento = std::move(doc);
    return imp;
}

void BM_CalculaImpostos(benchmark::State& state) {
    auto imp = Documento(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        imp->CalculaImpostos();
        benchmark::DoNotOptimize(imp->Documento->ValorICMS);
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_CalculaImpostos)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
