// Taxes of an issued document through a model built from it (return notes and the like).
#include "platform/rtl/Exception.h"
#include "shared/dao/KVUConfiguracoes.h"
#include "shared/domain/KVUDocEmitido.h"
#include "shared/tax/KVUImpostos.h"
#include "shared/tax/KVUParametrosSistema.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A return of a sale by a consumer of a normal-regime branch in SP.
class CalculoDocEmitido : public ::testing::Test {
protected:
    // Builds the common scenario, and each test changes only what it needs before calling Calcula.
    // NatDen and NatFor hold the in-state and out-of-state CFOP of the return; the tests expect
    // the in-state one to be used or adjusted while the delivery address is in SP.
    void SetUp() override {
        // Differs on purpose from the key of parceiro ("001000123"), so the partner is not the
        // generic consumer until a test makes the keys equal.
        cfg.ChaveParceiroVendaConsumidor = "001000001";
        doc.Modelo = TEnumModeloDocumento::mdNFe;
        doc.Devolucao = true;
        doc.NaturezaFiscal = std::make_unique<TNatureza>("12");
        doc.NaturezaFiscal->TipNat = TEnumTipoNatureza::TEnumTipoNatureza_Devolucao;
        doc.NaturezaFiscal->Tribut = true;
        doc.NaturezaFiscal->NatDen = "120200";
        doc.NaturezaFiscal->NatFor = "220200";
        parceiro.TipoDocumento = "RG";
        parceiro.Isento = true;
        parceiro.Documento = "12345678909";
        // The document gets the address of a fixture member, as it does for the delivery address
        // below, so later edits to parceiro or entrega are seen by the next Calcula.
        doc.Participante = &parceiro;
        entrega.SiglaUF = "SP";
        doc.EnderecoDeEntrega = &entrega;
        doc.ImpostosFilial = std::make_unique<TImpostosFilial>();
        doc.ImpostosFilial->UFLoja = "SP";
        doc.ImpostosFilial->RegimeTributario = EnumRegimeTributario::rtReal;
        doc.ImpostosFilial->ObservacaoDestaqueST = "Decreto 45.490";
        doc.ImpostosUFOrigem = Estado("SP", 18);
        // This record says RJ while the delivery address says SP. The tests expect the address to
        // decide the destination, so an unchanged fixture is an in-state operation.
        doc.ImpostosUFDestino = Estado("RJ", 20);
    }

    // AliqICMS is fixed at 12 and only the internal rate varies, 18 for SP and 20 for RJ in SetUp.
    static std::unique_ptr<TImpostosUF> Estado(const char* pSigla, double pInterno) {
        auto uf = std::make_unique<TImpostosUF>();
        uf->SetSiglaUF(pSigla);
        uf->AliqICMS = 12;
        uf->AliqICMSInterno = pInterno;
        return uf;
    }

    // An item of pQuantidade units of 50.00 each (negative quantities are returns), taxed at 18 %.
    TDocEmitidoItem& Item(int pNumero, double pQuantidade = -2) {
        // The item is built with the document as its owner, so doc must exist before any item
        // does.
        auto item = std::make_unique<TDocEmitidoItem>("", &doc);
        item->NumeroItem = pNumero;
        item->Quantidade = Currency(pQuantidade);
        // The unit price stays negative even when a test passes a positive quantity. Only the
        // total follows the sign of the quantity: -2 gives -100.00 and 2 gives 100.00.
        item->ValorUnitario = -50;
        item->ValorTotalSemIPI = Currency(50 * pQuantidade);
        item->ImpostosUFOrigem = std::make_unique<TImpostosEstaduais>();
        item->ImpostosUFOrigem->AliqICMS = 18;
        // A copy, not a shared record: a later change to the origin record does not reach the
        // destination, so tests that change the tax situation must copy it again.
        item->ImpostosUFDestino = std::make_unique<TImpostosEstaduais>(*item->ImpostosUFOrigem);
        item->ImpostosFederais = std::make_unique<TImpostosFederais>();
        item->Produto = std::make_unique<TProdutoServico>();
        // Taken before the move leaves the pointer empty. The object itself does not move, so the
        // reference stays valid until the item is deleted from the list.
        TDocEmitidoItem& ref = *item;
        doc.Itens()->Add(std::move(item));
        return ref;
    }

    // Each call builds a new model from the current state of doc and hands it to the caller, so
    // one test can calculate, change the document and calculate again. pRateios tells whether the
    // apportioned values of the document reach the engine.
    std::unique_ptr<TImpostos> Calcula(bool pRateios = true) {
        return TDocEmitidoHelper::CalculaImpostos(&doc, &cfg, &parametros, pRateios);
    }

    TDocEmitido doc{Variant("0010000000123")};
    TParceiro parceiro{"001000123"};
    TEndereco entrega;
    TConfiguracoes cfg;
    TParametrosSistema parametros;
};

TEST_F(CalculoDocEmitido, NotaDeDevolucaoLeCFOPEObservacoes) {
    TDocEmitidoItem& comum = Item(1);
    comum.ImpostosNaturezaProduto = std::make_unique<TImpostosNaturezaProduto>();
    // The three digits replace the middle of the CFOP: the in-state 120200 of the nature becomes
    // 194900.
    comum.ImpostosNaturezaProduto->CfopDevVendaCFDentro = "949";
    TDocEmitidoItem& st = Item(2);
    st.ImpostosUFOrigem->SitTrib = TEnumRegraTipoTributacao::TEnumRegraTipoTributacao_Substituido;
    // Item had already copied the origin record while it was still fully taxed, so the destination
    // is copied again to be substituted too.
    st.ImpostosUFDestino = std::make_unique<TImpostosEstaduais>(*st.ImpostosUFOrigem);
    // Last-purchase values are per unit. With 2 units returned, 40.00 becomes the base of 80,00
    // and 4.50 the ST of 9,00 in the expected observation.
    st.Produto->BaseSTUltimaCompra = Currency(40);
    st.Produto->ValorSTUltimaCompra = Currency(4.5);

    auto imp = Calcula();
    ASSERT_TRUE(imp->ImpostosCalculados());
    const TImpostosDocumento& d = *imp->Documento;
    EXPECT_TRUE(d.RegraConsumidorFinal);
    EXPECT_FALSE(d.RegraContribuinte);
    const TImpostosItemDocumento* i1 = d.TrazItemDocumentoByChave("1");
    const TImpostosItemDocumento* i2 = d.TrazItemDocumentoByChave("2");
    ASSERT_NE(nullptr, i1);
    ASSERT_NE(nullptr, i2);
    EXPECT_EQ("194900", i1->CFOP);
    // Item 2 has no CFOP of its own, so the 120200 of the nature gives way to the 1411 group
    // because the product is substituted.
    EXPECT_EQ("141100", i2->CFOP);
    // A return reaches the engine with positive quantities and prices.
    EXPECT_DOUBLE_EQ(2, i1->QuantidadeVendida());
    // The price given to the engine is the line total with its sign turned, 100.00 for 2 units,
    // not the unit price of 50.00. At 18 % it gives the ICMS of 18.00 checked next.
    EXPECT_DOUBLE_EQ(100, i1->PrecoVenda());
    EXPECT_DOUBLE_EQ(18, i1->ValorICMS);
    const std::vector<std::string> obsItem = {"Base Calc.ICMS Subst.: 80,00 ICMS Sub.: 9,00."};
    ASSERT_EQ(1, i2->Observacoes.Count());
    EXPECT_EQ(obsItem[0], i2->Observacoes[0]);
    ASSERT_EQ(1, d.ObservacoesFiscais.Count());
    // The text ends with the branch's ObservacaoDestaqueST, and it is recorded once on the
    // document while the amounts go on the item.
    EXPECT_EQ("Imposto Recolhido por Substituição - Decreto 45.490", d.ObservacoesFiscais[0]);
    // The document itself is left as it was.
    EXPECT_EQ(Currency(), Currency(doc.ValorICMS));
    // Results stay in the returned model: neither the ICMS total nor the CFOP is written back to
    // the issued document.
    EXPECT_EQ(std::string(), comum.Cfop);
}

// Five items differ in one property each: normal, cancelled, without quantity, service and
// outsourced. Only the first may reach the engine.
TEST_F(CalculoDocEmitido, SoEntramMercadoriasVivasComQuantidade) {
    Item(1);
    Item(2).Situacao = TEnumSituacaoItem::tfCancelado;
    Item(3, 0);
    Item(4).TipoProduto = TEnumTipoProduto::tfServico;
    Item(5).TipoProduto = TEnumTipoProduto::tfTerceirizado;
    auto imp = Calcula();
    ASSERT_EQ(1, imp->Documento->ItemDocumentoList.Count());
    EXPECT_EQ("1", imp->Documento->ItemDocumentoList[0]->ChaveItem);

    // A complementary note takes its items without quantity, which the writer leaves at 0.
    doc.FinalidadeNfe = TEnumFinalidadeNfe::fnComplementar;
    auto complementar = Calcula();
    // Items 1 and 3 enter now. The complementary purpose lifts only the quantity filter, so the
    // cancelled item and the two service kinds stay out.
    ASSERT_EQ(2, complementar->Documento->ItemDocumentoList.Count());
    EXPECT_DOUBLE_EQ(0, complementar->Documento->TrazItemDocumentoByChave("3")->QuantidadeVendida());
}

// With no goods to calculate the helper still returns a model, empty and not calculated. A caller
// must therefore ask ImpostosCalculados and cannot rely on a null result.
TEST_F(CalculoDocEmitido, SoServicosNaoCalculaNada) {
    Item(1).TipoProduto = TEnumTipoProduto::tfServico;
    auto imp = Calcula();
    ASSERT_NE(nullptr, imp);
    EXPECT_EQ(0, imp->Documento->ItemDocumentoList.Count());
    EXPECT_FALSE(imp->ImpostosCalculados());
}

TEST_F(CalculoDocEmitido, ConsumidorGenericoFicaNoEstadoDeOrigem) {
    Item(1);
    // For an ordinary partner the delivery address decides the destination, so RJ is expected in
    // the first calculation.
    entrega.SiglaUF = "RJ";
    auto outro = Calcula();
    EXPECT_EQ("RJ", outro->Documento->UFDestino()->SiglaUF());

    // From here the partner's key equals the configured consumer key. The registration data set
    // below describes a taxpaying company, the opposite of the expected result, which shows that
    // the key overrides the partner's own data.
    cfg.ChaveParceiroVendaConsumidor = "001000123";
    parceiro.Isento = false;
    parceiro.TipoDocumento = "IE";
    parceiro.InscricaoEstadual = "123";
    parceiro.TipoPessoa = TEnumTipoParceiro::TEnumTipoParceiro_Juridica;
    auto imp = Calcula();
    const TImpostosDocumento& d = *imp->Documento;
    // The destination returns to SP although the delivery address still says RJ.
    EXPECT_EQ("SP", d.UFDestino()->SiglaUF());
    EXPECT_TRUE(d.RegraDentroEstado);
    // The model's partner is rewritten as an exempt individual with an RG, whatever the
    // registration says.
    EXPECT_TRUE(d.Parceiro->Isento);
    EXPECT_TRUE(d.Parceiro->Simples);
    EXPECT_EQ("ISENTO", d.Parceiro->InscEstadual);
    EXPECT_EQ(TEnumTipoDocumento::TEnumTipoDocumento_RG, d.Parceiro->TipoDocumento);
    EXPECT_EQ(TEnumTipoParceiro::TEnumTipoParceiro_Fisica, d.Parceiro->TipoParceiro);
}

TEST_F(CalculoDocEmitido, CuponsENFCeSempreDentroDoEstado) {
    Item(1);
    entrega.SiglaUF = "RJ";
    using enum TEnumModeloDocumento;
    // The delivery is in RJ for all four models, so an in-state result can only come from the
    // model. NF-e is the counter-example that follows the address.
    const std::pair<TEnumModeloDocumento, bool> casos[] = {
        {mdCupomFiscal, true}, {mdNFCe, true}, {mdCFeSAT, true}, {mdNFe, false}};
    for (const auto& [modelo, dentro] : casos) {
        doc.Modelo = modelo;
        auto imp = Calcula();
        EXPECT_EQ(dentro, imp->Documento->ForcaDentroEstado) << static_cast<int>(modelo);
        EXPECT_EQ(dentro, imp->Documento->RegraDentroEstado) << static_cast<int>(modelo);
    }
}

TEST_F(CalculoDocEmitido, SemRateioOMotorNaoVeValoresDoDocumento) {
    Item(1);
    // Discount, other charges, freight and insurance use four different amounts, so a value
    // landing in the wrong field would show.
    doc.DescAcrescRateado = Currency(-10);
    doc.ValorOutrasTaxas = Currency(4);
    TFrete frete;
    frete.ValorFrete = Currency(20);
    frete.ValorSeguro = Currency(6);
    doc.Frete = &frete;

    // Without apportionment the four document values reach the engine as zero, and the ICMS is
    // simply 18 % of the 100.00 item.
    auto sem = Calcula(false);
    const TImpostosDocumento& d = *sem->Documento;
    EXPECT_DOUBLE_EQ(0, d.DescAcres);
    EXPECT_DOUBLE_EQ(0, d.OutrasTaxas);
    EXPECT_DOUBLE_EQ(0, d.ValorFrete);
    EXPECT_DOUBLE_EQ(0, d.ValorSeguro);
    EXPECT_DOUBLE_EQ(18, d.ValorICMS);

    // The document has a single item, so it receives the whole of each value: -10, 4, 20 and 6.
    auto com = Calcula(true);
    const TImpostosItemDocumento& i = *com->Documento->ItemDocumentoList[0];
    EXPECT_DOUBLE_EQ(-10, i.DescAcrescRateado);
    EXPECT_DOUBLE_EQ(4, i.OutrasTaxasRateado);
    EXPECT_DOUBLE_EQ(20, i.ValorFreteRateado);
    EXPECT_DOUBLE_EQ(6, i.ValorSeguroRateado);

    // A freight policy already put the freight on the items.
    frete.Politica = std::make_unique<TPoliticaFrete>();
    // Adds a second item that carries its own freight; deleting index 0 then removes the first
    // one, so only the item with freight remains.
    Item(1).ValorFrete = Currency(-3);
    doc.Itens()->Delete(0);
    auto politica = Calcula(true);
    EXPECT_TRUE(politica->Documento->UsaPoliticaFrete);
    // With a policy the document's freight comes from the items, 3.00 after the sign of the return
    // is turned, and the 20.00 of the freight record is not used.
    EXPECT_DOUBLE_EQ(3, politica->Documento->ValorFrete);
}

// The sale had the poverty-fund rates, the importer flag, the ST note and the PIS/COFINS base rule:
// the recalculated document must get the same taxes.
TEST_F(CalculoDocEmitido, ModeloLevaOsRegistrosInteiros) {
    // Turns the fixture's return into an in-state sale, which is why Item is called with a
    // positive quantity.
    doc.NaturezaFiscal->TipNat = TEnumTipoNatureza::TEnumTipoNatureza_Venda;
    doc.NaturezaFiscal->NatDen = "510200";
    doc.Devolucao = false;
    doc.ImpostosFilial->Importadora = true;
    doc.ImpostosUFOrigem->AliqFundoCombatePobreza = 1;
    TDocEmitidoItem& item = Item(1, 2);
    // Deliberately different from the 1 % of the state record, so the checks can tell which of the
    // two rates the item uses.
    item.ImpostosUFOrigem->AliqFundoCombatePobreza = 2;
    item.ImpostosFederais->RetiraICMSProprioDaBasePisCofins = true;
    item.ImpostosFederais->SitPisCof = "01";
    item.ImpostosFederais->AliqPisVenda = 1.65;
    item.ImpostosFederais->AliqCofVenda = 7.6;

    auto imp = Calcula();
    const TImpostosDocumento& d = *imp->Documento;
    EXPECT_TRUE(d.Filial->Importadora);
    EXPECT_EQ("Decreto 45.490", d.Filial->ObservacaoDestaqueST);
    EXPECT_DOUBLE_EQ(1, d.UFOrigem->AliqFundoCombatePobreza);
    const TImpostosItemDocumento& i = *d.ItemDocumentoList[0];
    // The product's 2 % wins over the state's 1 %, and 2 % of 100.00 gives the 2.00 of the fund.
    EXPECT_DOUBLE_EQ(2, i.RegraAliqFundoCombatePobrezaOrigem);
    EXPECT_DOUBLE_EQ(2, i.ValorICMSFundoCombatePobrezaOrigem);
    // The item's own ICMS leaves the base, 100.00 - 18.00 = 82.00, while the fund's 2.00 does not
    // reduce it. PIS is then 1.65 % of 82.00 = 1.353, rounded to 1.35.
    EXPECT_DOUBLE_EQ(82, i.BasePIS);
    EXPECT_DOUBLE_EQ(1.35, i.ValorPIS);
}

TEST_F(CalculoDocEmitido, UltimaCompraPelaQuantidadeTributada) {
    TDocEmitidoItem& item = Item(1);
    // The freight is per unit and is multiplied before rounding: 1.255 x 2 = 2.51. The ICMS rate
    // below is not multiplied, only rounded to two decimals, from 7.005 to 7.01.
    item.Produto->ValorFreteUltimaCompra = Currency(1.255);
    item.Produto->AliqICMSUltimaCompra = Currency(7.005);
    item.Produto->IipTpr = "P";
    auto vendida = Calcula();
    const TImpostosProdutoServico& p = *vendida->Documento->ItemDocumentoList[0]->ProdutoServico;
    EXPECT_DOUBLE_EQ(2.51, p.ValorFreteUltimaCompra);
    EXPECT_DOUBLE_EQ(7.01, p.AliqICMSUltimaCompra);
    EXPECT_TRUE(p.ProducaoPropria);

    // The taxed quantity takes precedence over the sold one, which is still -2: 1.255 x 3 = 3.765,
    // rounded to 3.77.
    item.QuantidadeTributada = Currency(-3);
    auto tributada = Calcula();
    EXPECT_DOUBLE_EQ(3.77, tributada->Documento->ItemDocumentoList[0]->ProdutoServico->ValorFreteUltimaCompra);

    // Without a product there is no last purchase.
    item.Produto.reset();
    // A missing product must not stop the calculation: the model still has a product record, with
    // zero values and no own production.
    auto semProduto = Calcula();
    const TImpostosProdutoServico& s = *semProduto->Documento->ItemDocumentoList[0]->ProdutoServico;
    EXPECT_DOUBLE_EQ(0, s.ValorFreteUltimaCompra);
    EXPECT_FALSE(s.ProducaoPropria);
}

TEST_F(CalculoDocEmitido, ImportacaoTrabalhaDosValoresEmDolar) {
    doc.NaturezaFiscal->TipNat = TEnumTipoNatureza::TEnumTipoNatureza_Importacao;
    doc.NaturezaFiscal->NatDen = "310200";
    doc.TipoPessoa = TEnumTipoParceiro::TEnumTipoParceiro_Juridica;
    doc.DolarFiscal = Currency(5);
    // Replaces the item's 18 % on imports, as the ICMS rate expected below shows.
    parametros.AliqICMSImportacao = Currency(12);
    TDocEmitidoItem& item = Item(1, 10);
    // 5.00 dollars x 10 units at a fiscal dollar of 5.00 give a customs value of 250.00; the price
    // in reais set by Item plays no part.
    item.VlrUnitarioUSD = Currency(5);
    item.AliquotaII = Currency(10);
    item.ImpostosFederais->AliqIPI = 5;
    auto imp = Calcula();
    ASSERT_TRUE(imp->ImpostosCalculados());
    const TImpostosDocumento& d = *imp->Documento;
    EXPECT_EQ(TEnumTipoParceiro::TEnumTipoParceiro_Juridica, d.Parceiro->TipoParceiro);
    const TImpostosItemDocumento& i = *d.ItemDocumentoList[0];
    EXPECT_EQ(Currency(250), i.VlrAduaneiroBRL);
    EXPECT_EQ(Currency(25), i.ValorII);
    // IPI is charged over the customs value plus import duty: 5 % of 250.00 + 25.00 = 13.75.
    EXPECT_DOUBLE_EQ(13.75, i.ValorIPI);
    EXPECT_DOUBLE_EQ(12, i.AliqICMS);
    EXPECT_EQ("310200", i.CFOP);
}

TEST_F(CalculoDocEmitido, Falhas) {
    // Only the origin record loses its rate, since the destination copy made by Item keeps 18.
    Item(1).ImpostosUFOrigem->AliqICMS = 0;
    doc.ImpostosUFDestino.reset();
    try {
        Calcula();
        // FAIL ends the test when nothing is thrown, and an exception of another type passes the
        // catch and is reported by the test framework.
        FAIL() << "sem exceção";
    } catch (const Exception& e) {
        EXPECT_EQ("Erro ao calcular impostos: [ITEM: 1] Alíquota de ICMS não pode ser igual a ZERO. Chave do Item "
                  "(Filial/Código do Produto):  Informe no Cadastro de Produtos ou na Tabela de Configurações da UF. "
                  "[TCalculoImpostosVenda.ValidaAliquotaICMS]\r\n",
                  e.Message());
    }
    // A missing nature is reported with a single generic message, without the list of item
    // messages of the previous case. The zero rate is still in place but is not what gets
    // reported.
    doc.NaturezaFiscal.reset();
    try {
        Calcula();
        FAIL() << "sem exceção";
    } catch (const Exception& e) {
        EXPECT_EQ("Houve inconsistência no cálculo de impostos [oDoc.Valida].", e.Message());
    }
}

} // namespace
