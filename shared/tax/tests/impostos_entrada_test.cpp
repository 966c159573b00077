// Engine entry, message collector and record operations that the case files do not show.
#include "shared/tax/tests/ImpostosFixture.h"

#include "platform/rtl/Exception.h"
#include "shared/tax/KVUCalculoImpostosImportacao.h"
#include "shared/tax/KVUCalculoImpostosVenda.h"
#include "shared/tax/KVUImpostos.h"
#include "shared/taxrecords/KVUImpostosValidacao.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using nlohmann::json;

// GetInstance empties the calling thread's collector and returns it, so v starts clean here and is
// the same object emptied by the call at the end.
TEST(TImpostosValidacao, IgnoraDebugEIdentificaItens) {
    TImpostosValidacao& v = *TImpostosValidacao::GetInstance();
    EXPECT_FALSE(v.TemMensagens());
    v.RegistraMsg(tpDebug, "", "depuração");
    EXPECT_FALSE(v.TemMensagens());
    TMensagemValidacao debug;
    debug.Tipo = tpDebug;
    v.RegistraMsg(debug);
    EXPECT_FALSE(v.TemMensagens());
    v.RegistraMsg(tpErro, TImpostosValidacao::GetMsgIdentItem(3), "falhou");
    TMensagemValidacaoList lista;
    lista.AddNew(tpErro, "", "outra");
    v.RegistraMsg(lista);
    // The argument limits how many messages are listed. With a limit of 1 the second message is
    // replaced by a closing line that counts those left out.
    EXPECT_EQ("[ITEM: 3] falhou\r\noutra\r\n", v.GetMensagens(999));
    EXPECT_EQ("[ITEM: 3] falhou\r\n\r\nMais (1) mensagens...", v.GetMensagens(1));
    TImpostosValidacao::GetInstance();
    EXPECT_FALSE(v.TemMensagens());
}

TEST(TImpostosValidacao, CadaThreadTemSeuColetor) {
    // GetInstance clears the collector while Atual only reads it, so the checks use Atual;
    // GetInstance in the last line would erase the very message being looked for.
    TImpostosValidacao::GetInstance()->RegistraMsg(tpErro, "", "desta thread");
    bool vazioNaOutra = false;
    // The thread is joined before the flag is read, so its write is visible here.
    std::thread([&] { vazioNaOutra = !TImpostosValidacao::Atual().TemMensagens(); }).join();
    EXPECT_TRUE(vazioNaOutra);
    EXPECT_TRUE(TImpostosValidacao::Atual().TemMensagens());
}

// Two calculations at once on two threads: each exception lists only its own document's messages.
TEST(TImpostos, CalculosEmThreadsNaoMisturamMensagens) {
    // A null nature makes validation fail, while the other case is valid. A message leaking
    // between threads would alter the text of the first or make the second throw.
    const json falho = {{"natureza", nullptr}, {"itens", json::array({json::object()})}};
    const json valido = {{"itens", json::array({json::object(), json::object()})}};
    const std::string esperado = "É obrigatório informar a Natureza do Documento |TImpostosDocumento.Valida|.\r\n"
                                 "Houve erro na validação do Documento |FDocumento.Valida|.\r\n";
    std::atomic<int> erradosA{0}, erradosB{0}, prontos{0};
    auto roda = [&](const json& caso, bool deveFalhar, std::atomic<int>& errados) {
        // Each thread counts itself in and spins until both have arrived, so that the two loops
        // overlap instead of running one after the other.
        ++prontos;
        while (prontos.load() < 2) {
        }
        for (int i = 0; i < 2000; ++i) {
            // The model is built anew on each pass, so the threads share only the constant JSON
            // cases and the counters.
            auto imp = korvel::test::MontaImpostos(caso);
            try {
                imp->CalculaImpostos();
                if (deveFalhar || !imp->ImpostosCalculados())
                    ++errados;
            } catch (const Exception& e) {
                if (!deveFalhar || e.Message() != esperado)
                    ++errados;
            }
        }
    };
    // std::thread copies its arguments: cref avoids copying the JSON, and ref is required because
    // an atomic cannot be copied.
    std::thread a(roda, std::cref(falho), true, std::ref(erradosA));
    std::thread b(roda, std::cref(valido), false, std::ref(erradosB));
    a.join();
    b.join();
    EXPECT_EQ(0, erradosA.load());
    EXPECT_EQ(0, erradosB.load());
}

// Validation goes on after the first failure: the missing document and the missing settings come
// in the same exception, in that order.
TEST(TImpostos, SemDocumentoOuConfiguracoes) {
    TImpostos imp;
    try {
        imp.CalculaImpostos();
        FAIL() << "sem exceção";
    } catch (const Exception& e) {
        EXPECT_EQ("É obrigatório informar o Documento para calcular os Impostos |TCalculoImpostosClass.Valida|.\r\n"
                  "É obrigatório informar as configurações para calcular os Impostos "
                  "|TCalculoImpostosClass.Valida|.\r\n",
                  e.Message());
    }
    EXPECT_FALSE(imp.ImpostosCalculados());
}

// The calculator follows the nature: imports by the import calculator, every other type by the sale one.
TEST(TImpostos, CalculadoraPelaNatureza) {
    const json item = {{"VlrUnitarioUSD", 1.0}};
    auto importacao = korvel::test::MontaImpostos({{"natureza", {{"TipoNatureza", "Importacao"}}},
                                                   {"documento", {{"DolarFiscal", 5.0}}},
                                                   {"itens", json::array({item})}});
    importacao->CalculaImpostos();
    EXPECT_TRUE(importacao->ImpostosCalculados());
    EXPECT_NE(nullptr, dynamic_cast<TCalculoImpostosImportacao*>(importacao->Calculadora()));
    auto venda = korvel::test::MontaImpostos({{"itens", json::array({json::object()})}});
    venda->CalculaImpostos();
    EXPECT_NE(nullptr, dynamic_cast<TCalculoImpostosVenda*>(venda->Calculadora()));
}

TEST(TImpostos, RecalculoDoMesmoDocumento) {
    auto imp = korvel::test::MontaImpostos(
        {{"documento", {{"DescAcres", 10.0}}}, {"itens", json::array({json::object(), json::object()})}});
    imp->CalculaImpostos();
    TCalculoImpostosClass* primeira = imp->Calculadora();
    ASSERT_NE(nullptr, primeira);
    imp->CalculaImpostos();
    EXPECT_TRUE(imp->ImpostosCalculados());
    // The 10.00 of the document is split over two equal items. The second run must divide it again
    // from the start, since adding to the first result would leave 10.00 on this item instead of
    // 5.00.
    EXPECT_DOUBLE_EQ(5.0, imp->Documento->ItemDocumentoList[0]->DescAcrescRateado);
    EXPECT_DOUBLE_EQ(10.0, imp->Documento->DescAcres);
}

TEST(TImpostosNatureza, IndicadorOperacao) {
    using enum TEnumTipoNatureza;
    struct Caso {
        TEnumTipoNatureza Tipo;
        const char* Dentro;
        TEnumTipoOperacao Esperado;
    };
    // The type of nature comes first: a sale with CFOP 110200 is still an exit and a purchase with
    // 510200 still an entry. The first digit is expected to decide only for the unclassified and
    // complementary types, 1 or 2 for entry and 5 for exit. Types outside these groups, such as
    // Estorno, give an exit.
    const Caso casos[] = {
        {TEnumTipoNatureza_Venda, "110200", TEnumTipoOperacao::toSaida},
        {TEnumTipoNatureza_DevolucaoCompra, "", TEnumTipoOperacao::toSaida},
        {TEnumTipoNatureza_DevolucaoTransferencia, "", TEnumTipoOperacao::toSaida},
        {TEnumTipoNatureza_Compra, "510200", TEnumTipoOperacao::toEntrada},
        {TEnumTipoNatureza_Sobra, "", TEnumTipoOperacao::toEntrada},
        {TEnumTipoNatureza_Importacao, "", TEnumTipoOperacao::toEntrada},
        {TEnumTipoNatureza_NaoClassificado, "210200", TEnumTipoOperacao::toEntrada},
        {TEnumTipoNatureza_ComplementarAjuste, "110200", TEnumTipoOperacao::toEntrada},
        {TEnumTipoNatureza_NaoClassificado, "510200", TEnumTipoOperacao::toSaida},
        {TEnumTipoNatureza_Estorno, "", TEnumTipoOperacao::toSaida},
        {TEnumTipoNatureza_NaoInformado, "310200", TEnumTipoOperacao::toSaida},
    };
    for (const Caso& c : casos) {
        TImpostosNatureza n;
        n.TipoNatureza = c.Tipo;
        n.NaturezaDentro = c.Dentro;
        EXPECT_EQ(c.Esperado, n.IndicadorOperacao()) << static_cast<int>(c.Tipo) << " " << c.Dentro;
    }
}

// A refused value leaves the previous one in place and records a message instead of throwing, so
// SP and the price of 10 survive the bad calls.
TEST(TImpostosRegistros, SettersRecusamTextoEmBrancoEValorNaoPositivo) {
    TImpostosValidacao& v = *TImpostosValidacao::GetInstance();
    TImpostosUF uf;
    uf.SetSiglaUF("SP");
    uf.SetSiglaUF("  ");
    EXPECT_EQ("SP", uf.SiglaUF());
    TImpostosParceiro p;
    p.SetChaveParceiro("");
    TImpostosConfiguracoes cfg;
    cfg.SetChaveParceiroVendaAoConsumidor(" ");
    EXPECT_FALSE(cfg.Valida());
    // Under this revision the missing consumer key is accepted and adds no message, which is why
    // the list below holds only one from Valida.
    EXPECT_TRUE(cfg.Valida(TRevisaoImpostos::Vendalo));
    TImpostosItemDocumento item;
    item.SetPrecoVenda(10);
    item.SetPrecoVenda(-1);
    EXPECT_DOUBLE_EQ(10, item.PrecoVenda());
    EXPECT_EQ("É obrigatório informar uma sigla para o Estado |TImpostosUF.SetSiglaUF|.\r\n"
              "É obrigatório informar a chave do Parceiro |TImpostosParceiro.SetChaveParceiro|.\r\n"
              "É obrigatório informar a Chave de Venda ao Consumidor "
              "|TImpostosConfiguracoes.SetChaveParceiroVendaAoConsumidor|.\r\n"
              "É obrigatório informar a Chave de Venda ao Consumidor |TImpostosConfiguracoes.Valida|.\r\n"
              "É obrigatório informar o Preço de Venda. |TImpostosItemDocumento.SetPrecoVenda|.\r\n",
              v.GetMensagens(999));
    // Checked after the messages are compared, so anything it records cannot disturb the expected
    // list.
    EXPECT_FALSE(item.Valida());
}

TEST(TImpostosDocumento, ItemPelaChaveEDestinoNaOrigem) {
    TImpostosDocumento d;
    d.ItemDocumentoList.Novo()->ChaveItem = "A";
    TImpostosItemDocumento* segundo = d.ItemDocumentoList.Novo();
    segundo->ChaveItem = "A";
    // With a repeated key the last item added is the one returned, so keys should be unique for a
    // lookup to be meaningful.
    EXPECT_EQ(segundo, d.TrazItemDocumentoByChave("A"));
    EXPECT_EQ(nullptr, d.TrazItemDocumentoByChave("B"));

    d.UFOrigem = std::make_unique<TImpostosUF>();
    EXPECT_EQ(nullptr, d.UFDestino());
    // Called for its side effect: with no destination set, validation points it at the origin
    // record itself, not at a copy. The two getters then return the same address until
    // SetUFDestino supplies a separate record.
    d.Valida();
    EXPECT_EQ(d.UFOrigem.get(), d.UFDestino());
    d.SetUFDestino(std::make_unique<TImpostosUF>());
    EXPECT_NE(d.UFOrigem.get(), d.UFDestino());
}

TEST(TImpostosDocumento, TotaisSomamSoValoresPositivosPorTipoDeItem) {
    TImpostosDocumento d;
    // The list owns the new item and the returned pointer is only borrowed. The class of
    // ProdutoServico is what marks an item as product or service for the totals.
    auto novo = [&d](bool servico) {
        TImpostosItemDocumento* i = d.ItemDocumentoList.Novo();
        if (servico)
            i->ProdutoServico = std::make_unique<TImpostosServico>();
        else
            i->ProdutoServico = std::make_unique<TImpostosProduto>();
        return i;
    };
    TImpostosItemDocumento* a = novo(false);
    a->ValorICMS = 10;
    a->ValorPIS = 1;
    a->ValorISS = 7; // not a service: left out
    a->ValorICMSDesonerado = Currency(2);
    TImpostosItemDocumento* b = novo(false);
    // Negative values are skipped, not subtracted, so the ICMS total stays 10 instead of 6.
    b->ValorICMS = -4;
    b->ValorPIS = -1;
    b->ValorICMSDesonerado = Currency(-1);
    TImpostosItemDocumento* s = novo(true);
    s->ValorISS = 5;
    s->ValorPIS = 2;
    s->ValorICMS = 3; // a service: left out
    d.AtualizaImpostosItens();
    EXPECT_DOUBLE_EQ(10, d.ValorICMS);
    // PIS adds up both kinds of item, 1 from the product and 2 from the service. ICMS counts only
    // products and ISS only services.
    EXPECT_DOUBLE_EQ(3, d.ValorPIS);
    EXPECT_DOUBLE_EQ(5, d.ValorISS);
    EXPECT_EQ(Currency(2), d.ValorICMSDesonerado);
}

// Stands in for the ST step: every substituted product item carries ST in this calculation.
class TCalculoComST : public TCalculoImpostosVenda {
public:
    using TCalculoImpostosVenda::TCalculoImpostosVenda;
    // Writes 0 to the other items instead of leaving them alone, so no ST from an earlier run
    // survives a recalculation.
    void CalculaICMSST() override {
        for (const auto& i : Documento->ItemDocumentoList)
            i->ValorST =
                i->RegraTipoTributacao == TEnumRegraTipoTributacao::TEnumRegraTipoTributacao_Substituido ? 5 : 0;
    }
};

// The CFOP of a document with ST is the same on its first calculation as on the next ones.
TEST(TCalculoImpostosVenda, CFOPComSTIgualNoPrimeiroEnoSegundoCalculo) {
    struct Caso {
        const char* UF;
        const char* CalcSub;
        bool Propria;
        bool Consumidor;
        const char* CFOP;
    };
    // The first digit follows the destination, 5 for SP and 6 for RJ. The rest varies with the
    // product: own production gives 401, while resale with Retem gives 403. With Destaca the
    // in-state row expects 405 and the out-of-state consumer row 404.
    const Caso casos[] = {
        {"SP", "Retem", false, false, "540300"},  {"SP", "Destaca", false, false, "540500"},
        {"SP", "Retem", true, false, "540100"},   {"RJ", "Retem", false, false, "640300"},
        {"RJ", "Destaca", false, true, "640400"}, {"RJ", "Retem", true, false, "640100"},
    };
    for (const Caso& c : casos) {
        // Describes a partner registered for ICMS. An empty object keeps the partner of the
        // fixture's defaults instead.
        const json contribuinte = {
            {"TipoParceiro", "Juridica"}, {"TipoDocumento", "IE"}, {"InscEstadual", "1"}, {"Isento", false}};
        const json caso = {{"parceiro", c.Consumidor ? json::object() : contribuinte},
                           {"ufDestino", {{"SiglaUF", c.UF}, {"AliqICMS", 12}}},
                           {"configuracoes", {{"TransporteMercadoriasICMS", false}}},
                           {"itens",
                            {{{"produto",
                               {{"ProducaoPropria", c.Propria},
                                {"origem", {{"SitTrib", "Substituido"}, {"CalcSub", c.CalcSub}}},
                                {"destino", {{"SitTrib", "Substituido"}}}}}}}}};
        auto imp = korvel::test::MontaImpostos(caso);
        // The calculator is run directly, without TImpostos, so the collector is emptied by hand
        // and the document and settings are assigned below. They are borrowed pointers, so imp
        // must outlive calc.
        TImpostosValidacao::GetInstance();
        TCalculoComST calc(imp.get());
        calc.Documento = imp->Documento.get();
        calc.Configuracoes = imp->Configuracoes.get();
        TImpostosItemDocumento& item = *imp->Documento->ItemDocumentoList[0];
        calc.CalculaImpostos();
        // Kept as a copy because the second run writes to the same item. If the CFOP were chosen
        // before the ST is known, the two runs could differ.
        const std::string primeiro = item.CFOP;
        calc.CalculaImpostos();
        EXPECT_EQ(c.CFOP, primeiro) << c.UF << " " << c.CalcSub << " " << c.Propria;
        EXPECT_EQ(primeiro, item.CFOP);
        // Still 5 after two runs: the document's total is rebuilt, not accumulated.
        EXPECT_DOUBLE_EQ(5, imp->Documento->ValorST);
    }
}

// Both items go without a CEST, but only the substituted one carries ST in this calculator, so
// only item 1 is reported.
TEST(TCalculoImpostosClass, CESTDeCST090ComST) {
    auto imp = korvel::test::MontaImpostos(
        {{"configuracoes", {{"ValidaCEST", true}}},
         {"natureza", {{"CSTProdutosST", "90"}}},
         {"itens",
          {{{"produto", {{"origem", {{"SitTrib", "Substituido"}}}, {"destino", {{"SitTrib", "Substituido"}}}}}},
           {{"produto", {{"origem", {{"SitTrib", "Tributado"}}}}}}}}});
    TImpostosValidacao& v = *TImpostosValidacao::GetInstance();
    TCalculoComST calc(imp.get());
    calc.Documento = imp->Documento.get();
    calc.Configuracoes = imp->Configuracoes.get();
    calc.CalculaImpostos();
    // Comes after the calculation because the check depends on the ST that the first step gives to
    // item 1.
    calc.ValidaCalculoImpostos();
    EXPECT_EQ("[ITEM: 1] É obrigatório informar o CEST quando houver operação com ICMS-ST |TImpostos.ValidaCEST|.\r\n",
              v.GetMensagens(999));
}

} // namespace
