/*
 * Checks how a freight total is worked out from a charging policy and the sale's items, and how it
 * is then shared among those items. A calculation validates the policy, then the data, fixes
 * weight, deliveries and total, checks the items, and finally spreads the total and settles the
 * rounding difference. Policy and data objects belong to the calculator and must be filled before
 * the run, which writes its results back into the data and collects problems as messages. The
 * later tests send the trace to a private folder and compare its lines, since these show the order
 * of the steps.
 */
#include "sales/foundation/KVUCalculadorFrete.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/TDateTime.h"
#include "sales/foundation/KVULogPedix.h"
#include "shared/log/KVULogErro.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace vendalo;
namespace fs = std::filesystem;

namespace {

// Item inputs in the order of AdicionaItem.
struct Item {
    // The defaults describe a plain delivered material item: quantity 1, value 10, no weight, no
    // subsidy. A test names only what differs, and designated initializers must keep the order of
    // these fields.
    const char* chave;
    const char* tipoEntrega = "1";
    const char* tipoProduto = "0";
    double quantidade = 1;
    double subsidioValor = 0;
    double subsidioCusto = 0;
    double valor = 10;
    double peso = 0;
    double acrescimo = 0;
    double quantidadeEntrega = 0;
    double isencaoICMS = 0;
};

class CalculadorFreteTest : public ::testing::Test {
protected:
    TCalculadorFrete calc;
    // politica and dados only borrow the objects that calc owns. They are valid as long as calc
    // keeps those same objects, so a test must not replace them in calc and go on using these
    // pointers.
    TPoliticaFrete* politica = nullptr;
    TDadosFrete* dados = nullptr;

    void SetUp() override {
        calc.PoliticaFrete = std::make_unique<TPoliticaFrete>();
        calc.DadosFrete = std::make_unique<TDadosFrete>();
        politica = calc.PoliticaFrete.get();
        dados = calc.DadosFrete.get();
        // A total quantity of zero is rejected by the data check, so the fixture starts with 1 and
        // tests with more items raise it.
        dados->QuantidadeTotalItens = 1;
    }

    void Adiciona(const Item& i) {
        dados->AdicionaItem(i.chave, i.tipoEntrega, i.tipoProduto, i.quantidade, i.subsidioValor, i.subsidioCusto,
                            i.valor, i.peso, i.acrescimo, i.quantidadeEntrega, i.isencaoICMS);
    }

    // Gives the keys in the present order of the list, which a calculation changes by sorting it.
    std::vector<std::string> Chaves() const {
        std::vector<std::string> chaves;
        for (int i = 0; i < dados->Itens.Count(); ++i)
            chaves.push_back(dados->Itens[i].Chave);
        return chaves;
    }

    double SomaFrete() const {
        double soma = 0;
        for (int i = 0; i < dados->Itens.Count(); ++i)
            soma += dados->Itens[i].ValorFrete();
        return soma;
    }
};

} // namespace

TEST(PoliticaFrete, ConversoesDeTexto) {
    // Only the first character counts: "Rx" reads as "R" and gives 4, "5A" reads as "5" and gives
    // delivery 5. Text without a match gives policy 0, delivery 8 and product 0. Case matters too,
    // as "e" gives 0 while "E" gives 1.
    struct Caso {
        const char* texto;
        int politica, entrega, produto;
    } casos[] = {
        {"V", 0, 8, 0}, {"E", 1, 8, 0}, {"P", 2, 8, 0},  {"Q", 3, 8, 0},  {"R", 4, 8, 0}, {"X", 0, 8, 0},
        {"", 0, 8, 0},  {"e", 0, 8, 0}, {"0", 0, 0, 0},  {"1", 0, 1, 1},  {"2", 0, 2, 2}, {"3", 0, 3, 0},
        {"7", 0, 7, 0}, {"8", 0, 8, 0}, {"Rx", 4, 8, 0}, {"5A", 0, 5, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(TPoliticaFrete::TipoPoliticaDeTexto(c.texto), c.politica);
        EXPECT_EQ(TItemFrete::TipoEntregaDeTexto(c.texto), c.entrega);
        EXPECT_EQ(TItemFrete::TipoProdutoDeTexto(c.texto), c.produto);
    }
}

TEST(ItemFrete, SetValorFretePreencheSemSubsidioSoQuandoZero) {
    TItemFrete item;
    // A new item starts with 8, the same value that unknown text gives.
    EXPECT_EQ(item.TipoEntrega, 8);
    // The freight without subsidy is still zero here, so the first call fills it too. The second
    // call finds 12.5 there and changes only the charged freight, which keeps the amount before
    // subsidies available.
    item.SetValorFrete(12.5);
    EXPECT_DOUBLE_EQ(item.ValorFreteSemSubsidio, 12.5);
    item.SetValorFrete(3);
    EXPECT_DOUBLE_EQ(item.ValorFrete(), 3);
    EXPECT_DOUBLE_EQ(item.ValorFreteSemSubsidio, 12.5);
}

TEST(DadosFrete, AdicionaItemEValoresPorChave) {
    TDadosFrete dados;
    dados.AdicionaItem("1", "3", "2", 2, 1, 2, 10, 0.5, 4, 2, 0.3);
    const TItemFrete& item = dados.Itens[0];
    EXPECT_EQ(item.TipoEntrega, 3);
    EXPECT_EQ(item.TipoProduto, 2);
    EXPECT_DOUBLE_EQ(item.Quantidade, 2);
    EXPECT_DOUBLE_EQ(item.PercentualSubsidioValorProduto, 1);
    EXPECT_DOUBLE_EQ(item.PercentualSubsidioCustoFrete, 2);
    EXPECT_DOUBLE_EQ(item.ValorItem, 10);
    EXPECT_DOUBLE_EQ(item.Peso, 0.5);
    EXPECT_DOUBLE_EQ(item.PercentualAcrescimoFrete, 4);
    EXPECT_DOUBLE_EQ(item.QuantidadeEntrega, 2);
    EXPECT_DOUBLE_EQ(item.ValorIsencaoICMS, 0.3);

    dados.AdicionaItem("1", "1", "0", 1, 0, 0, 1, 0, 0, 0, 0);
    dados.Itens[0].SetValorFrete(5);
    dados.Itens[1].SetValorFrete(7);
    // SetValorFrete(7) has just put 7 here as well. The different value 9 proves that the two
    // look-ups read different fields.
    dados.Itens[1].ValorFreteSemSubsidio = 9;
    EXPECT_DOUBLE_EQ(dados.ValorFreteItem("1"), 7); // the last item with the key wins
    EXPECT_DOUBLE_EQ(dados.ValorFreteSemSubsidioItem("1"), 9);
    // A key that is not in the list gives zero, so a caller cannot tell it from an item with free
    // delivery.
    EXPECT_DOUBLE_EQ(dados.ValorFreteItem("2"), 0);
    EXPECT_DOUBLE_EQ(dados.ValorFreteSemSubsidioItem("2"), 0);

    TDadosFrete controlado;
    // Must be set before the item is added, because AdicionaItem looks at it: under control kind 1
    // the delivery text "2" is not taken and the item keeps 8.
    controlado.TipoControle = 1;
    controlado.AdicionaItem("1", "2", "0", 1, 0, 0, 1, 0, 0, 0, 0);
    EXPECT_EQ(controlado.Itens[0].TipoEntrega, 8);
}

TEST_F(CalculadorFreteTest, ValidacaoDaPoliticaTodosOsAvisos) {
    struct Caso {
        TEnumTipoCobrancaFrete tipo;
        const char* mensagem;
    } casos[] = {
        {tcfPorPeso, "É obrigatório informar a coluna DFRE_VALPES para politica de frete \"Valor por Peso\"."},
        {tcfPorEntrega, "É obrigatório informar a coluna DFRE_VALENT para politica de frete \"Valor por Entrega\"."},
        {tcfValorVenda, "Cálculo por valor da venda ainda não implementado."},
        {tcfPorQuantidade,
         "É obrigatório informar a coluna DFRE_VALQTD para politica de frete \"Valor por Quantidade\"."},
        {tcfPorRegiao, "O veículo selecionado usa política de frete de \"Valor por Região\", mas não foram "
                       "encontradas faixas de frete para a região do cliente.\n\rFavor cadastrar no Korvel Lojaner "
                       "Backoffice em \"Principal >> Tabelas >> Fretes por Região e Peso\"."},
    };
    // Prices, percentage and the region's freight are all left unset, so each charging type fails
    // on the value it depends on.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo);
        TCalculadorFrete calculador;
        calculador.PoliticaFrete = std::make_unique<TPoliticaFrete>();
        calculador.PoliticaFrete->TipoCobranca = c.tipo;
        calculador.DadosFrete = std::make_unique<TDadosFrete>();
        calculador.DadosFrete->QuantidadeTotalItens = 0; // a data error, never reached
        // The region is given so that the last case can only complain about missing freight bands,
        // not about a customer without a region.
        calculador.DadosFrete->Regiao = 1;
        EXPECT_FALSE(calculador.CalculeFrete(false));
        // Exactly one message: a failed policy check ends the run before the data check, which
        // would have added a second one for the zero quantity.
        ASSERT_EQ(calculador.Mensagens->Count(), 1);
        const TMensagemValidacao& m = *calculador.Mensagens->Items(0);
        EXPECT_EQ(m.Tipo, tpAviso);
        EXPECT_EQ(m.Identificacao, "TCalculadorFrete.ValidaPoliticaFrete");
        EXPECT_EQ(m.Mensagem, c.mensagem);
        EXPECT_DOUBLE_EQ(calculador.DadosFrete->QtdEntrega, 0); // nothing computed
    }
}

TEST_F(CalculadorFreteTest, ValidacaoDosDadosReuneOsDoisProblemas) {
    politica->TipoCobranca = tcfPorRegiao;
    // A region freight above zero gets the run past the policy check. The region itself stays
    // unset, which is the first of the two data problems.
    calc.ValorFreteRegiao = 30;
    dados->QuantidadeTotalItens = 0;
    EXPECT_FALSE(calc.CalculeFrete(false));
    // The data check does not stop at the first problem but gathers both, the warning before the
    // error. A warning is enough to make the run fail.
    ASSERT_EQ(calc.Mensagens->Count(), 2);
    EXPECT_EQ(calc.Mensagens->Items(0)->Tipo, tpAviso);
    EXPECT_EQ(calc.Mensagens->Items(0)->Mensagem,
              "O veículo selecionado usa a política de frete \"Valor por Região\", e o cliente não tem uma região "
              "cadastrada.\n\rFavor preencher a Região no Korvel Lojane Backoffice, em \"Principal >> Parceiro >> "
              "Cadastro >>> Endereços\".");
    EXPECT_EQ(calc.Mensagens->Items(1)->Tipo, tpErro);
    EXPECT_EQ(calc.Mensagens->Items(1)->Identificacao, "TCalculadorFrete.ValidaDadosFrete");
    EXPECT_EQ(calc.Mensagens->Items(1)->Mensagem, "É obrigatório informar a quantidade total de itens.");
}

TEST_F(CalculadorFreteTest, ValidacaoDosItensDepoisDoTotal) {
    politica->TipoCobranca = tcfPorPeso;
    politica->ValorPorPeso = 2;
    dados->TipoControle = 2;
    // Breaks all four item rules at once, and the messages come in the order key, quantity, value,
    // weight. The second item is valid and must add none.
    Adiciona({.chave = "", .quantidade = 0, .valor = 0, .peso = 0});
    Adiciona({.chave = "2", .quantidade = 3, .valor = 1, .peso = 4});
    EXPECT_FALSE(calc.CalculeFrete(false));
    std::vector<std::pair<TEnumTipMsg, std::string>> esperado = {
        {tpErro, "Item:  É obrigatório informar a Chave do Item."},
        {tpErro, "Item:  É obrigatório informar a Quantidade do Item."},
        {tpErro, "Item:  É obrigatório informar o Valor do Item."},
        {tpAviso, "Item:  O produto usa a politica de frete \"Valor por Peso\", mas o produto não tem peso "
                  "cadastrado, favor informa-lo em:\r\nPrincipal >> Produto >> Cadastro >>> Grade >>> Itens."},
    };
    // Asserts rather than expects, because the loop below would otherwise read messages that do
    // not exist.
    ASSERT_EQ(calc.Mensagens->Count(), static_cast<int>(esperado.size()));
    for (size_t i = 0; i < esperado.size(); ++i) {
        EXPECT_EQ(calc.Mensagens->Items(static_cast<int>(i))->Tipo, esperado[i].first);
        EXPECT_EQ(calc.Mensagens->Items(static_cast<int>(i))->Mensagem, esperado[i].second);
        EXPECT_EQ(calc.Mensagens->Items(static_cast<int>(i))->Identificacao, "TItemFrete.Valida");
    }
    // Weight, deliveries and total stay from the steps before the item check.
    EXPECT_DOUBLE_EQ(dados->PesoBruto, 12);
    EXPECT_DOUBLE_EQ(dados->QtdEntrega, 1);
    EXPECT_DOUBLE_EQ(dados->ValorTotalFrete, 24);
}

TEST_F(CalculadorFreteTest, NumeroDeEntregasPeloPesoBruto) {
    // Without a maximum weight, or at or below it, there is one delivery. Above it the number is
    // rounded up, but a tiny excess is ignored: 2004 / 1000 = 2.004 still gives 2, while 2006 /
    // 1000 = 2.006 gives 3.
    struct Caso {
        double pesoMaximo, peso;
        double entregas;
    } casos[] = {
        {0, 2500, 1}, {1000, 999, 1}, {1000, 1000, 1}, {1000, 2004, 2}, {1000, 2006, 3}, {1000, 2000, 2},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.peso);
        TCalculadorFrete calculador;
        calculador.PoliticaFrete = std::make_unique<TPoliticaFrete>();
        calculador.PoliticaFrete->TipoCobranca = tcfPorEntrega;
        calculador.PoliticaFrete->ValorPorEntrega = 10;
        calculador.DadosFrete = std::make_unique<TDadosFrete>();
        TDadosFrete& d = *calculador.DadosFrete;
        d.QuantidadeTotalItens = 3;
        d.PesoMaximoVeiculo = c.pesoMaximo;
        d.QtdEntrega = 7; // always recomputed
        // Two units at half the case's weight give exactly c.peso, so the weight is seen to be
        // multiplied by the quantity.
        d.AdicionaItem("1", "1", "0", 2, 0, 0, 5, c.peso / 2, 0, 2, 0);
        d.AdicionaItem("2", "0", "0", 1, 0, 0, 5, 10000, 0, 1, 0); // customer carries: no weight
        d.AdicionaItem("3", "3", "0", 1, 0, 0, 5, 10000, 0, 1, 0); // collects at the warehouse: no weight
        ASSERT_TRUE(calculador.CalculeFrete(false));
        EXPECT_DOUBLE_EQ(d.PesoBruto, c.peso);
        EXPECT_DOUBLE_EQ(d.QtdEntrega, c.entregas);
        // The price is charged per delivery: 2006 of weight needs 3 deliveries and costs 30.
        EXPECT_DOUBLE_EQ(d.ValorTotalFrete, 10 * c.entregas);
    }
}

TEST_F(CalculadorFreteTest, TotalPorTipoMinimoEDesconto) {
    // The minimum comes first and the discount after it: 40 is raised to 50, less 10 % is 45. The
    // discount may therefore end below the minimum, as 40 less 10 % is 36. The result is rounded
    // to cents: 40.05 less 7 % is 37.2465 and becomes 37.25. The discount limit is inclusive, so a
    // freight of 40 gets the discount at a limit of 40 but not at 40.01.
    struct Caso {
        const char* nome;
        TEnumTipoCobrancaFrete tipo;
        uint8_t tipoControle;
        double minimo, desconto, minimoDesconto;
        double total;
    } casos[] = {
        // Two deliveries of 10 each, or the flat value under control kinds 1 and 2.
        {"entrega", tcfPorEntrega, 0, 0, 0, 0, 20},
        {"entrega controle 1", tcfPorEntrega, 1, 0, 0, 0, 10},
        {"entrega controle 2", tcfPorEntrega, 2, 0, 0, 0, 10},
        // 1.5 per unit of 1600 weight.
        {"peso", tcfPorPeso, 0, 0, 0, 0, 2400},
        // 8 per unit of a total quantity of 5.
        {"quantidade", tcfPorQuantidade, 0, 0, 0, 0, 40},
        {"minimo e desconto", tcfPorQuantidade, 0, 50, 10, 0, 45},
        {"desconto abaixo do minimo", tcfPorQuantidade, 0, 40, 10, 0, 36},
        {"desconto arredondado", tcfPorQuantidade, 0, 40.05, 7, 0, 37.25},
        {"desconto a partir do limite", tcfPorQuantidade, 0, 0, 10, 40, 36},
        {"limite do desconto nao atingido", tcfPorQuantidade, 0, 0, 10, 40.01, 40},
        {"regiao ignora minimo e desconto", tcfPorRegiao, 0, 500, 50, 0, 77.7},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TCalculadorFrete calculador;
        calculador.PoliticaFrete = std::make_unique<TPoliticaFrete>();
        TPoliticaFrete& p = *calculador.PoliticaFrete;
        p.TipoCobranca = c.tipo;
        p.ValorPorEntrega = 10;
        p.ValorPorPeso = 1.5;
        p.ValorPorQuantidade = 8;
        p.FreteMinimo = c.minimo;
        p.PercentualDesconto = c.desconto;
        p.MinimoDesconto = c.minimoDesconto;
        // Set in every case, but it counts only for the region type, where 77.7 is charged as it
        // stands.
        calculador.ValorFreteRegiao = 77.7;
        calculador.DadosFrete = std::make_unique<TDadosFrete>();
        TDadosFrete& d = *calculador.DadosFrete;
        d.QuantidadeTotalItens = 5;
        d.Regiao = 3;
        d.PesoMaximoVeiculo = 1000;
        // 4 x 300 here and 1 x 400 below make a gross weight of 1600. Over a maximum of 1000 that
        // is 1.6 vehicle loads, hence two deliveries.
        d.AdicionaItem("1", "1", "0", 4, 0, 0, 10, 300, 0, 4, 0);
        // Set between the two items, so only the second one is added under the case's control
        // kind.
        d.TipoControle = c.tipoControle;
        d.AdicionaItem("2", "2", "0", 1, 0, 0, 20, 400, 0, 1, 0);
        ASSERT_TRUE(calculador.CalculeFrete(false));
        // Without subsidies the item shares add up to the computed total.
        EXPECT_NEAR(d.ValorTotalFrete, c.total, 1e-9);
        EXPECT_NEAR(d.Itens[0].ValorFrete() + d.Itens[1].ValorFrete(), c.total, 1e-9);
    }
}

TEST_F(CalculadorFreteTest, TresItensIguaisDividemCemPorQuantidade) {
    politica->TipoCobranca = tcfPorQuantidade;
    politica->ValorPorQuantidade = 10;
    // 10 x 3 is only 30, so the minimum lifts the total to 100. That does not divide by three: 3 x
    // 33.33 = 99.99 leaves one cent to place.
    politica->FreteMinimo = 100;
    dados->QuantidadeTotalItens = 3;
    // Keys out of order and compared as integers: 10 sorts after 2.
    Adiciona({.chave = "10"});
    Adiciona({.chave = "2"});
    Adiciona({.chave = "1"});
    ASSERT_TRUE(calc.CalculeFrete(false));

    // Sorted as text, "10" would come before "2". The sort comes after the sharing: "10" was added
    // first and took the cent, which would have gone to "1" had the list been sorted earlier.
    EXPECT_EQ(Chaves(), (std::vector<std::string>{"1", "2", "10"}));
    // Compared exactly, unlike the shares, because the total must not pick up rounding noise from
    // adding them.
    EXPECT_EQ(dados->ValorTotalFrete, 100.0);
    EXPECT_NEAR(SomaFrete(), 100, 1e-9);
    // The first of the equal shares in list order takes the cent.
    EXPECT_NEAR(dados->ValorFreteItem("10"), 33.34, 1e-9);
    EXPECT_NEAR(dados->ValorFreteSemSubsidioItem("10"), 33.34, 1e-9);
    for (const char* chave : {"1", "2"}) {
        // Without any subsidy the charged freight and the freight without subsidy agree, the cent
        // included.
        EXPECT_NEAR(dados->ValorFreteItem(chave), 33.33, 1e-9);
        EXPECT_NEAR(dados->ValorFreteSemSubsidioItem(chave), 33.33, 1e-9);
    }
}

TEST_F(CalculadorFreteTest, SubsidiosSaemDoFreteDoItem) {
    // Per weight: 2 per unit of 80 weight = 160, shared 50/30 by item weight.
    politica->TipoCobranca = tcfPorPeso;
    politica->ValorPorPeso = 2;
    dados->QuantidadeTotalItens = 8;
    // 100 of freight, 10 % surcharge = 110; 10 % of the value 200 = 20; 20 % of 110 = 22; charged 68.
    Adiciona({.chave = "1",
              .quantidade = 5,
              .subsidioValor = 10,
              .subsidioCusto = 20,
              .valor = 40,
              .peso = 10,
              .acrescimo = 10});
    // 60 of freight; a value subsidy of 50 % of 300 = 150 exceeds it: charged 0.
    Adiciona({.chave = "2", .quantidade = 3, .subsidioValor = 50, .valor = 100, .peso = 10});
    ASSERT_TRUE(calc.CalculeFrete(false));

    const TItemFrete& a = dados->Itens[0];
    const TItemFrete& b = dados->Itens[1];
    // 5 x 40 + 3 x 100: the value total uses quantity times value, before any subsidy.
    EXPECT_DOUBLE_EQ(dados->ValorTotalItens, 500);
    // 20 + 150. The second item counts with its full 150 although only 60 of freight was there to
    // be subsidised.
    EXPECT_DOUBLE_EQ(dados->ValorTotalSubsidioValorProduto, 170);
    EXPECT_DOUBLE_EQ(dados->ValorTotalSubsidioCustoFrete, 22);
    EXPECT_DOUBLE_EQ(a.ValorSubsidioValorProduto, 20);
    EXPECT_DOUBLE_EQ(a.ValorSubsidioCustoFrete, 22);
    EXPECT_DOUBLE_EQ(a.ValorFrete(), 68);
    EXPECT_DOUBLE_EQ(b.ValorSubsidioValorProduto, 150);
    // 60 - 150 would be negative; the charged freight stops at zero, so one item's surplus subsidy
    // does not lower the freight of another.
    EXPECT_DOUBLE_EQ(b.ValorFrete(), 0);
    EXPECT_DOUBLE_EQ(b.ValorFreteSemSubsidio, 60);
    // The surcharge is taken back from the largest freight so that the freights without subsidy add up to 160.
    EXPECT_DOUBLE_EQ(a.ValorFreteSemSubsidio, 100);
    // With subsidies the total becomes the sum of the charged freights.
    EXPECT_DOUBLE_EQ(dados->ValorTotalFrete, 68);
}

TEST_F(CalculadorFreteTest, ItensSemFreteFicamZerados) {
    politica->TipoCobranca = tcfPorQuantidade;
    politica->ValorPorQuantidade = 10;
    // The total quantity is given by the caller and covers all four items, also those that pay no
    // freight, so the total is 10 x 4 = 40.
    dados->QuantidadeTotalItens = 4;
    // These three have a subsidy of 50 % on purpose: the zeros expected below must come from the
    // item being left out, not from a missing percentage.
    Adiciona({.chave = "1", .tipoEntrega = "0", .subsidioValor = 50, .peso = 100});
    Adiciona({.chave = "2", .tipoEntrega = "3", .subsidioValor = 50, .peso = 100});
    Adiciona({.chave = "3", .tipoProduto = "1", .subsidioValor = 50, .peso = 100});
    Adiciona({.chave = "4", .quantidade = 1, .valor = 30, .peso = 5});
    ASSERT_TRUE(calc.CalculeFrete(false));

    EXPECT_DOUBLE_EQ(dados->PesoBruto, 105); // the non-material item still weighs
    // Only the fourth item counts towards the value total, but weight follows another rule: 100
    // from the third item and 5 from the fourth. The first two are not delivered and add nothing.
    EXPECT_DOUBLE_EQ(dados->ValorTotalItens, 30);
    for (int i = 0; i < 3; ++i) {
        const TItemFrete& item = dados->Itens[i];
        SCOPED_TRACE(item.Chave);
        EXPECT_EQ(item.ValorFrete(), 0);
        EXPECT_EQ(item.ValorFreteSemSubsidio, 0);
        EXPECT_EQ(item.ValorSubsidioValorProduto, 0);
        EXPECT_EQ(item.ValorSubsidioCustoFrete, 0);
    }
    // Its share is 40 / 4; the rest of the total quantity's freight comes back to it as the rounding difference.
    EXPECT_DOUBLE_EQ(dados->Itens[3].ValorFrete(), 40);
    EXPECT_DOUBLE_EQ(dados->ValorTotalFrete, 40);
}

TEST_F(CalculadorFreteTest, RateioPorEntregaSemPesoUsaOValor) {
    politica->TipoCobranca = tcfPorEntrega;
    // No item has a weight, so there is one delivery and the total is 30. The shares then cannot
    // follow weight and use the item values instead.
    politica->ValorPorEntrega = 30;
    dados->QuantidadeTotalItens = 3;
    // Value total 100; the item values become 40 x 1 - 0 = 40 and 30 x 2 - 10 = 50.
    Adiciona({.chave = "1", .valor = 40, .quantidadeEntrega = 1});
    Adiciona({.chave = "2", .quantidade = 2, .valor = 30, .quantidadeEntrega = 2, .isencaoICMS = 10});
    ASSERT_TRUE(calc.CalculeFrete(false));
    EXPECT_DOUBLE_EQ(dados->Itens[0].ValorItem, 40);
    // The run overwrites ValorItem: it held 30 on input and now holds the 50 used for sharing.
    // Don't read it as the price of one unit after a calculation.
    EXPECT_DOUBLE_EQ(dados->Itens[1].ValorItem, 50);
    // 12 and 15 do not reach 30: the 3 missing go to the largest freight.
    EXPECT_NEAR(dados->ValorFreteItem("2"), 18, 1e-9);
    EXPECT_NEAR(dados->ValorFreteItem("1"), 12, 1e-9);
    EXPECT_DOUBLE_EQ(dados->ValorTotalFrete, 30);
}

TEST_F(CalculadorFreteTest, RateioPorRegiaoDescontaSubsidioProporcional) {
    politica->TipoCobranca = tcfPorRegiao;
    calc.ValorFreteRegiao = 200;
    dados->Regiao = 4;
    dados->QuantidadeTotalItens = 2;
    // Weights 30 and 10: shares 150 and 50; the value subsidy of 20 is spread as 15 and 5.
    Adiciona({.chave = "1", .subsidioValor = 10, .subsidioCusto = 10, .valor = 200, .peso = 30, .acrescimo = 50});
    Adiciona({.chave = "2", .valor = 100, .peso = 10});
    ASSERT_TRUE(calc.CalculeFrete(false));
    EXPECT_DOUBLE_EQ(dados->Itens[0].ValorFreteSemSubsidio, 150); // no surcharge by region
    EXPECT_DOUBLE_EQ(dados->Itens[0].ValorSubsidioCustoFrete, 15);
    // 150 less 15 of value subsidy less 15 of cost subsidy (10 % of 150).
    EXPECT_DOUBLE_EQ(dados->Itens[0].ValorFrete(), 120);
    // This item has no subsidy percentage of its own, yet it bears 5 of the first item's subsidy:
    // 50 - 5 = 45. With charging by weight, each item bears only its own.
    EXPECT_DOUBLE_EQ(dados->Itens[1].ValorFrete(), 45);
    EXPECT_DOUBLE_EQ(dados->ValorTotalFrete, 165);
}

TEST_F(CalculadorFreteTest, VendaComPercentualTerminaSemFrete) {
    // "X" is not a known policy letter and gives 0, the same value as "V".
    politica->TipoCobranca = TPoliticaFrete::TipoPoliticaDeTexto("X");
    // A percentage above zero gets the run past the policy check. The run then succeeds with a
    // total of zero, and the minimum of 25 does not raise it.
    politica->PercentualVenda = 5;
    politica->FreteMinimo = 25;
    Adiciona({.chave = "1"});
    ASSERT_TRUE(calc.CalculeFrete(false));
    EXPECT_EQ(dados->ValorTotalFrete, 0);
    EXPECT_EQ(dados->Itens[0].ValorFrete(), 0);
}

// Trace file tests: TMPDIR points at a private folder for each test.
class CalculadorFreteLogTest : public CalculadorFreteTest {
protected:
    fs::path temp;
    std::string antigo;
    // Kept apart from antigo because a variable that was set to an empty text must be restored as
    // empty, while one that was not set must be removed again.
    bool tinhaAntigo = false;

    void SetUp() override {
        CalculadorFreteTest::SetUp();
        if (const char* v = std::getenv("TMPDIR")) {
            antigo = v;
            tinhaAntigo = true;
        }
        // Read before TMPDIR is changed, so the private folder lands in the usual temporary
        // folder.
        std::string modelo = (fs::temp_directory_path() / "kvufrete_XXXXXX").string();
        // mkdtemp replaces the XXXXXX inside the buffer it is given, so modelo must be writable
        // and holds the real folder name only after this call.
        ASSERT_NE(mkdtemp(modelo.data()), nullptr);
        temp = modelo;
        setenv("TMPDIR", temp.c_str(), 1);
    }
    void TearDown() override {
        // The variable belongs to the whole process, so it has to be put back for the tests that
        // run after this one.
        if (tinhaAntigo)
            setenv("TMPDIR", antigo.c_str(), 1);
        else
            unsetenv("TMPDIR");
        fs::remove_all(temp);
    }

    // The trace goes to one file per day in the folder Log, and the name is worked out from the
    // current date at each call.
    fs::path Arquivo() const { return temp / "Log" / (FormatDateTime("dd_mm_yy", Date()) + "_Pedix.txt"); }
};

TEST_F(CalculadorFreteLogTest, LinhasDoRateioNaOrdem) {
    politica->TipoCobranca = tcfPorQuantidade;
    politica->ValorPorQuantidade = 10;
    politica->FreteMinimo = 100;
    dados->QuantidadeTotalItens = 3;
    Adiciona({.chave = "3", .peso = 2});
    Adiciona({.chave = "1", .peso = 2});
    // The customer takes this item along, so it adds no weight and no value, and its share ends up
    // on the largest freight.
    Adiciona({.chave = "2", .tipoEntrega = "0", .peso = 2});
    // A line written before by the DAV screen stays.
    fs::create_directory(temp / "Log");
    // Binary mode keeps the line end as written. The temporary stream closes at the end of the
    // statement, so the text is on disk before the calculation opens the file to append.
    std::ofstream(Arquivo(), std::ios::binary) << "anterior\r\n";

    ASSERT_TRUE(calc.CalculeFrete(true));

    std::ifstream entrada(Arquivo(), std::ios::binary);
    std::stringstream conteudo;
    conteudo << entrada.rdbuf();
    // The trace is stored as Windows-1252. It has to become UTF-8 before accented words such as
    // "Diferença" can match the literals below.
    const std::string texto = Win1252ToUtf8(conteudo.str());
    ASSERT_GE(texto.size(), 2u);
    EXPECT_EQ(texto.substr(texto.size() - 2), "\r\n");

    std::vector<std::string> linhas;
    // Splits at each CR LF pair. As the text ends with such a pair, inicio lands exactly on the
    // size after the last line and no empty line is added.
    for (size_t inicio = 0; inicio < texto.size();) {
        size_t fim = texto.find("\r\n", inicio);
        linhas.push_back(texto.substr(inicio, fim - inicio));
        inicio = fim + 2;
    }
    ASSERT_FALSE(linhas.empty());
    EXPECT_EQ(linhas.front(), "anterior");
    linhas.erase(linhas.begin());

    const std::string hoje = FormatDateTime("dd/mm/yyyy", Date());
    std::vector<std::string> passos;
    for (const std::string& linha : linhas) {
        // "dd/mm/yyyy hh:nn:ss - " in front of the step and its text
        ASSERT_GT(linha.size(), 22u) << linha;
        EXPECT_EQ(linha.substr(0, 10), hoje);
        EXPECT_EQ(linha[13], ':');
        EXPECT_EQ(linha.substr(19, 3), " - ");
        // Date and time take 19 characters and " - " takes 3, so the step's text starts at 22. The
        // time itself is not compared, because it changes with each run.
        passos.push_back(linha.substr(22));
    }
    // Item numbers are positions counted from 0 in the order of adding, so Item 0 is key "3". In
    // "Item 010" the position 0 is followed directly by the value sum so far, 10; in "Item 120"
    // the position 1 is followed by 20. Amounts use a decimal comma. A step that writes a line
    // more, or runs in another order, breaks this list.
    const std::vector<std::string> esperado = {
        "CalculeFrete 1",
        "CalculeFrete CalculaPesoTotal 1",
        "CalculaPesoTotal DadosFrete.PesoBruto = 2",
        "CalculaPesoTotal DadosFrete.PesoBruto = 4",
        "CalculeFrete CalculaPesoTotal 2",
        "CalculeFrete CalculaCapacidadeVeiculo 1",
        "CalculaCapacidadeVeiculo QtdEntrega = 1  peso max = 0",
        "CalculeFrete CalculaCapacidadeVeiculo 2",
        "CalculeFrete CalculaValorTotalFrete 1",
        "CalculaValorTotalFrete Por quantidade = 30",
        "CalculeFrete CalculaValorTotalFrete 2",
        "CalculeFrete CalculaFreteMinimo 1",
        "CalculaFreteMinimo DadosFrete.ValorTotalFrete = 100",
        "CalculeFrete CalculaFreteMinimo 2",
        "CalculeFrete CalculaDescontoMinimo 1",
        "CalculeFrete CalculaDescontoMinimo 2",
        "CalculeFrete CalculaValorTotalItens 1",
        "CalculaValorTotalFrete Item 010",
        "CalculaValorTotalFrete Item 0 -> ValorSubsidioValorProduto = 0",
        "CalculaValorTotalFrete Item 0 -> ValorTotalSubsidioValorProduto = 0",
        "CalculaValorTotalFrete Item 120",
        "CalculaValorTotalFrete Item 1 -> ValorSubsidioValorProduto = 0",
        "CalculaValorTotalFrete Item 1 -> ValorTotalSubsidioValorProduto = 0",
        "CalculeFrete CalculaValorTotalItens 2",
        "CalculeFrete CalculaRateioItensFrete 1",
        "CalculaRateioItensFrete Item 0 -> Rateio por quantidade.",
        "CalculaRateioItensFrete Item 0ValorFreteSemSubsidio ->  = 33,33",
        "CalculaRateioItensFrete Item 0ValorSubsidioCustoFrete ->  = 0",
        "CalculaRateioItensFrete Item 0 -> Valor Frete = 33,33",
        "CalculaRateioItensFrete Item 0 -> oItemFrete.ValorFreteSemSubsidio = 33,33",
        "CalculaRateioItensFrete Item 1 -> Rateio por quantidade.",
        "CalculaRateioItensFrete Item 1ValorFreteSemSubsidio ->  = 33,33",
        "CalculaRateioItensFrete Item 1ValorSubsidioCustoFrete ->  = 0",
        "CalculaRateioItensFrete Item 1 -> Valor Frete = 33,33",
        "CalculaRateioItensFrete Item 1 -> oItemFrete.ValorFreteSemSubsidio = 33,33",
        "CalculaRateioItensFrete Item 2 -> Zera Frete, produto não é material e tipo de entrega é cliente leva ou "
        "retira no depósito",
        "CalculaRateioItensFrete Item 2 -> oItemFrete.ValorFreteSemSubsidio = 0",
        "CalculaRateioItensFrete Diferença 1",
        "CalculaRateioItensFrete Diferença 2",
        "CalculaRateioItensFrete Valor Total de Frete -> 100",
        "CalculeFrete CalculaRateioItensFrete 2",
    };
    EXPECT_EQ(passos, esperado);
    EXPECT_EQ(Chaves(), (std::vector<std::string>{"1", "2", "3"}));
    // 33.33 + 33.33 is 33.34 short of 100, and of the two equal shares the first one added takes
    // it all.
    EXPECT_NEAR(dados->ValorFreteItem("3"), 66.67, 1e-9);
}

TEST_F(CalculadorFreteLogTest, RastroDesligadoNaoCriaNada) {
    politica->TipoCobranca = tcfPorQuantidade;
    politica->ValorPorQuantidade = 10;
    Adiciona({.chave = "1"});
    ASSERT_TRUE(calc.CalculeFrete(false));
    EXPECT_DOUBLE_EQ(dados->ValorTotalFrete, 10);
    // With the trace off, not even the Log folder is created.
    EXPECT_TRUE(fs::is_empty(temp));
}

TEST_F(CalculadorFreteLogTest, FalhaDeValidacaoRastreiaSoOInicio) {
    // No price per weight is set, so the policy check fails before any step runs, and only the
    // start and the reason reach the trace.
    politica->TipoCobranca = tcfPorPeso;
    ASSERT_FALSE(calc.CalculeFrete(true));
    ASSERT_TRUE(fs::exists(Arquivo()));
    std::ifstream entrada(Arquivo(), std::ios::binary);
    std::string linha1, linha2, resto;
    std::getline(entrada, linha1);
    std::getline(entrada, linha2);
    EXPECT_FALSE(std::getline(entrada, resto));
    // getline splits at the line feed, so the carriage return is still at the end of the text.
    EXPECT_EQ(linha1.substr(19), " - CalculeFrete 1\r");
    EXPECT_EQ(linha2.substr(19), " - CalculeFrete Result := False porque ValidaPoliticaFrete retornou falso\r");
}

TEST_F(CalculadorFreteLogTest, RastroInutilizavelNaoParaOCalculo) {
    // A plain file named Log stands where the folder should be, so the trace cannot be written.
    std::ofstream(temp / "Log") << "um arquivo no lugar da pasta";
    ReiniciaFalhaLogPedix();
    politica->TipoCobranca = tcfPorPeso;
    // The false result comes from the missing price per weight, as in the test before. A trace
    // that cannot be written must not throw out of the calculation.
    EXPECT_NO_THROW(EXPECT_FALSE(calc.CalculeFrete(true)));
    EXPECT_TRUE(fs::exists(ArquivoLogErro()));
}
