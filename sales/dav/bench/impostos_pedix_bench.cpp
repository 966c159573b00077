// The DAV's tax calculation against its floor, the two taking turns in one run: CalculaImpostos over a DAV of 100
// items delivered in the branch's state (model, engine, write-back and totals) against the same work over plain
// structs read once: the two reads every run makes (the freight policy and the PIS_S_ICMS feature, recorded from
// one run and sent again through raw libpq, each prepared once), the model's document and items built from the
// plain values, the engine, each item's results copied into plain values and totalled (limit 3).
// Server: the test cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its
// env file). On a busy machine use --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true.
#include "sales/dav/KVFPEDIX.h"

#include "platform/testsupport/PgHandle.h"
#include "platform/testsupport/RatioReporter.h"
#include "sales/dav/bench/LeiturasFloor.h"
#include "sales/dav/bench/PedixBench.h"
#include "shared/tax/KVUImpostos.h"

#include "shared/base/KVUFuncoes.h"

#include <benchmark/benchmark.h>

#include <array>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

TfrmPedix* gTela = nullptr;
pedix_bench::TLeiturasFloor gLeituras;

// The header's values the model needs, read once.
struct TCabecalhoPlano {
    TImpostosConfiguracoes Configuracoes;
    TImpostosFilial Filial;
    TImpostosParceiro Parceiro;
    TImpostosNatureza Natureza;
    TImpostosUF UFOrigem, UFDestino;
    bool EfetuaRateio = false, UsaPoliticaFrete = false;
    double DescAcres = 0, ValorFrete = 0, ValorSeguro = 0, ValorEntrada = 0, ValorParcelas = 0;
};

// One item row's values the model needs, read once.
struct TItemPlano {
    std::string Chave;
    double PrecoVenda = 0, Quantidade = 0, PrecoSemVariacoes = 0, PrecoUnitario = 0, Frete = 0, Seguro = 0,
           DescAcresc = 0, BaseICMS = 0, ValorICMS = 0, BaseST = 0, ValorST = 0, CustoAquisicao = 0, CustoMarkup = 0,
           PercDesp = 0, PercDespFixa = 0;
    bool Promocao = false, Sugerido = false;
    TComissao Comissao;
    double BaseSTCompra = 0, ValorSTCompra = 0, BaseIpiCompra = 0, ValorIpiCompra = 0, FreteCompra = 0;
    TEnumOrigemProduto Origem{};
    bool Forca60 = false, ProducaoPropria = false;
    std::string CEST;
    TImpostosEstaduais Estaduais;
    TImpostosFederais Federais;
};

// One item's results, as the write-back takes them.
struct TResultadoPlano {
    std::array<double, 30> Valores{};
    TEnumRegraTipoTributacao Tributacao{};
};

TCabecalhoPlano gCabecalho;
std::vector<TItemPlano> gItens;
std::vector<TResultadoPlano> gResultados;
double gTotal = 0;

void LePlano(const TImpostos& m) {
    const TImpostosDocumento& d = *m.Documento;
    TCabecalhoPlano& c = gCabecalho;
    c.Configuracoes = *m.Configuracoes;
    c.Filial = *d.Filial;
    c.Parceiro = *d.Parceiro;
    c.Natureza = *d.Natureza;
    c.UFOrigem = *d.UFOrigem;
    c.UFDestino = *d.UFDestino();
    c.EfetuaRateio = d.EfetuaRateio;
    c.UsaPoliticaFrete = d.UsaPoliticaFrete;
    c.DescAcres = d.DescAcres;
    c.ValorFrete = d.ValorFrete;
    c.ValorSeguro = d.ValorSeguro;
    c.ValorEntrada = d.ValorEntrada;
    c.ValorParcelas = d.ValorParcelas;
    for (const auto& i : d.ItemDocumentoList) {
        const auto& p = static_cast<const TImpostosProduto&>(*i->ProdutoServico);
        gItens.push_back({i->ChaveItem,
                          i->PrecoVenda(),
                          i->QuantidadeVendida(),
                          i->PrecoUnitarioSemVariacoes(),
                          i->PrecoUnitario,
                          i->ValorFreteRateado,
                          i->ValorSeguroRateado,
                          i->DescAcrescRateado,
                          i->BaseICMS,
                          i->ValorICMS,
                          i->BaseST,
                          i->ValorST,
                          i->CustoAquisicao,
                          i->ValorCustoMarkup,
                          i->PercDespOperacional,
                          i->PercDespOperacionalFixa,
                          i->Promocao,
                          i->ProdutoSugerido,
                          i->comissao,
                          p.BaseSTUltimaCompra,
                          p.ValorSTUltimaCompra,
                          p.BaseIpiUltimaCompra,
                          p.ValorIpiUltimaCompra,
                          p.ValorFreteUltimaCompra,
                          p.OrigemProduto,
                          p.ForcaSubstituido60,
                          p.ProducaoPropria,
                          p.CEST,
                          *p.ImpIufOrigem,
                          *p.ImpostosFederais});
    }
    gResultados.resize(gItens.size());
}

void ConfereResultados();

// The DAV is delivered to the customer's address in the branch's own state (SP), so that the engine runs, and its
// items carry their gross value.
void Prepara() {
    pedix_bench::PreparaDavCemItens("SELECT carrega_demo_dav_impostos()");
    TdmPedix& dm = dmPedix();
    TDbConnection& geral = dmGeral().Db;
    geral.ExecSQL("UPDATE KV_ORC SET NUMENT = 3 WHERE CODFIL = '001' AND TIPPED = 'O' AND NUMPED = '00000100'");
    // The items' gross value, as the DAV's totals leave it before the taxes.
    geral.ExecSQL(
        "UPDATE KV_IOR SET VLRCUS = VLRITE * QTDITE WHERE CODFIL = '001' AND TIPPED = 'O' AND NUMPED = '00000100'");
    dm.AbreQueryPedido("001", "O", "00000100");
    dm.AbreQueryItens("001", "O", "00000100", "001", "1", "001", "IOR.NUMITE", false);
    if (dm.qr_Pedido.FieldByName("EENT_SIGEST").AsString() != dm.qr_Pedido.FieldByName("DFIL_UFLOJA").AsString())
        std::fprintf(stderr, "the DAV is not delivered in the branch's state\n");
    TDbConnection& db = dm.Conexao();
    gLeituras.Captura(korvel::test::PgHandle(db), db, [&] {
        std::unique_ptr<TImpostos> modelo = gTela->ModeloImpostos(dm.qr_Pedido, true);
        gTela->ItensModeloImpostos(*modelo, dm.qr_Pedido, dm.qr_Item, dm.qr_Plano);
    });
    // The floor's plain values, read once from the same rows.
    std::unique_ptr<TImpostos> modelo = gTela->ModeloImpostos(dm.qr_Pedido, true);
    gTela->ItensModeloImpostos(*modelo, dm.qr_Pedido, dm.qr_Item, dm.qr_Plano);
    LePlano(*modelo);
    ConfereResultados();
}

bool CalculaUmaVez() {
    TdmPedix& dm = dmPedix();
    gTela->CalculaImpostos(dm.qr_Pedido, dm.qr_Item, dm.qr_Plano, true);
    return true;
}

// The model built from the plain values, the engine, and the results copied out and totalled.
bool CalculaPlano() {
    gLeituras.Envia();
    const TCabecalhoPlano& c = gCabecalho;
    vendalo::TImpostos m;
    m.Configuracoes = std::make_unique<TImpostosConfiguracoes>(c.Configuracoes);
    m.Documento = std::make_unique<TImpostosDocumento>();
    TImpostosDocumento& d = *m.Documento;
    d.Filial = std::make_unique<TImpostosFilial>(c.Filial);
    d.Parceiro = std::make_unique<TImpostosParceiro>(c.Parceiro);
    d.Natureza = std::make_unique<TImpostosNatureza>(c.Natureza);
    d.UFOrigem = std::make_unique<TImpostosUF>(c.UFOrigem);
    d.SetUFDestino(std::make_unique<TImpostosUF>(c.UFDestino));
    d.EfetuaRateio = c.EfetuaRateio;
    d.UsaPoliticaFrete = c.UsaPoliticaFrete;
    d.DescAcres = c.DescAcres;
    d.OutrasTaxas = 0;
    d.ValorFrete = c.ValorFrete;
    d.ValorSeguro = c.ValorSeguro;
    d.ValorEntrada = c.ValorEntrada;
    d.ValorParcelas = c.ValorParcelas;
    if (!d.Valida(m.Revisao()))
        return false;
    for (const TItemPlano& p : gItens) {
        TImpostosItemDocumento& i = *d.ItemDocumentoList.Novo();
        i.comissao = p.Comissao;
        i.ChaveItem = p.Chave;
        if (p.PrecoVenda > 0)
            i.SetPrecoVenda(p.PrecoVenda);
        if (p.PrecoSemVariacoes > 0)
            i.SetPrecoUnitarioSemVariacoes(p.PrecoSemVariacoes);
        if (p.Quantidade > 0)
            i.SetQuantidadeVendida(p.Quantidade);
        i.PrecoUnitario = p.PrecoUnitario;
        i.ValorFreteRateado = p.Frete;
        i.ValorSeguroRateado = p.Seguro;
        i.DescAcrescRateado = p.DescAcresc;
        i.BaseICMS = p.BaseICMS;
        i.ValorICMS = p.ValorICMS;
        i.BaseST = p.BaseST;
        i.ValorST = p.ValorST;
        i.CustoAquisicao = p.CustoAquisicao;
        i.ValorCustoMarkup = p.CustoMarkup;
        i.Promocao = p.Promocao;
        i.PercDespOperacional = p.PercDesp;
        i.PercDespOperacionalFixa = p.PercDespFixa;
        i.Orcamento = true;
        i.ProdutoSugerido = p.Sugerido;
        auto produto = std::make_unique<TImpostosProduto>();
        produto->BaseSTUltimaCompra = p.BaseSTCompra;
        produto->ValorSTUltimaCompra = p.ValorSTCompra;
        produto->BaseIpiUltimaCompra = p.BaseIpiCompra;
        produto->ValorIpiUltimaCompra = p.ValorIpiCompra;
        produto->ValorFreteUltimaCompra = p.FreteCompra;
        produto->OrigemProduto = p.Origem;
        produto->ForcaSubstituido60 = p.Forca60;
        produto->ProducaoPropria = p.ProducaoPropria;
        produto->CEST = p.CEST;
        produto->ImpIufOrigem = std::make_unique<TImpostosEstaduais>(p.Estaduais);
        produto->ImpIufDestino = std::make_unique<TImpostosEstaduais>(p.Estaduais);
        produto->ImpostosFederais = std::make_unique<TImpostosFederais>(p.Federais);
        i.ProdutoServico = std::move(produto);
    }
    m.CalculaImpostos();
    double total = 0;
    size_t n = 0;
    for (const auto& i : d.ItemDocumentoList) {
        TResultadoPlano& r = gResultados[n++];
        r.Valores = {i->RegraAliqRedICMS,
                     i->RegraAliqRedICMSInternoST,
                     i->ProdutoServico->BaseSTUltimaCompra,
                     i->ProdutoServico->ValorSTUltimaCompra,
                     i->RegraMVAOperacao,
                     i->DescAcrescRateado,
                     i->ValorSeguroRateado,
                     i->RegraAliqICMS,
                     i->RegraAliqICMSInternoST,
                     i->BaseICMS,
                     i->ValorICMS,
                     i->BaseIPI,
                     i->ValorIPI,
                     i->BaseST,
                     i->ValorST,
                     i->ValorIPIFrete,
                     i->BasePIS,
                     i->BaseCOFINS,
                     i->ValorPIS,
                     i->ValorCOFINS,
                     i->ValorIRR,
                     i->ValorSOC,
                     i->ValorComissao,
                     i->ValorDespOperacional,
                     i->ValorDespOperacionalFixa,
                     i->ValorLucro,
                     i->PercLucro,
                     i->PercDespOperacionalFixa,
                     i->ValorDespOperacionalFixa + i->ValorLucro,
                     i->PrecoVenda() + i->DescAcrescRateado};
        r.Tributacao = i->RegraTipoTributacao;
        total += ArredondaValor(i->PrecoUnitario * i->QuantidadeVendida(), 2) + i->ValorST + i->ValorIPIFrete;
    }
    gTotal = total;
    return true;
}

// The floor's results are the run's: each item's ICMS as the run writes it to its row.
void ConfereResultados() {
    TdmPedix& dm = dmPedix();
    CalculaUmaVez();
    CalculaPlano();
    for (size_t n = 0; n < gItens.size(); ++n)
        if (!dm.qr_Item.Locate("NUMITE", Variant(gItens[n].Chave)) ||
            std::abs(dm.qr_Item.FieldByName("VLRICM").AsFloat() - gResultados[n].Valores[10]) > 0.005)
            std::fprintf(stderr, "the floor's item %s differs from the run's\n", gItens[n].Chave.c_str());
    dm.qr_Item.First();
}

void ImpostosRun(benchmark::State& state) {
    korvel::test::RunPaired(state, CalculaUmaVez, CalculaPlano);
    state.counters["itens"] = dmPedix().qr_Item.RecordCount();
}

void ImpostosFloor(benchmark::State& state) {
    korvel::test::RunPaired(state, CalculaPlano, CalculaUmaVez);
    state.counters["itens"] = static_cast<double>(gItens.size());
    state.counters["comandos"] = static_cast<double>(gLeituras.Quantidade());
}

} // namespace

// Each side runs the other in turns with its own calls, timed by the wall clock.
BENCHMARK(ImpostosFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseManualTime();
BENCHMARK(ImpostosRun)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseManualTime();

int main(int argc, char** argv) {
    return pedix_bench::Roda(argc, argv, gTela, Prepara, "ImpostosRun", "ImpostosFloor", 3.0);
}
