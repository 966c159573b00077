// Taxes of the DAV on its document: the engine's run over the item rows, its write-back and totals, and the items'
// tax attributes by state, against the tax fixture; the destination and configuration routines still on the screen.
#include "sales/dav/KVFPEDIX.h"

#include "platform/data/TDataSet.h"
#include "platform/db/StatementObserver.h"
#include "platform/db/TDbConnection.h"
#include "platform/rtl/Exception.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/ModeloImpostosPedix.h"
#include "sales/dav/tests/PedixTesteBanco.h"
#include "sales/dav/tests/TelaPedixRegistrada.h"
#include "sales/foundation/KVDDB.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/tax/KVUImpostos.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using korvel::test::PgTestDatabase;
using korvel::test::TAmbienteShell;

constexpr const char* kSomenteLeitura[] = {"ICMTIP", "BASICM",    "VLRICM", "BASIPI", "VLRIPI", "BASSUB",
                                           "VLRSUB", "VLRIPIFRE", "BASSTC", "VLRSTC", "MVAVEN", "DESRAT",
                                           "VLRSEG", "TAXICM",    "TAXSUB", "REDICM", "REDSUB", "IPI_RESIPI"};

// The engine's runs are counted and may be altered or made to fail; the cost routines of another area are recorded.
class TDocumentoImpostos : public TDocumentoPedix {
public:
    using TDocumentoPedix::TDocumentoPedix;
    int Motores = 0;
    std::function<void(TImpostos&)> AntesDoMotor, DepoisDoMotor;
    std::vector<std::string> Chamadas;

    void ExecutaMotorImpostos(TImpostos& pImpostos) override {
        ++Motores;
        if (AntesDoMotor)
            AntesDoMotor(pImpostos);
        TDocumentoPedix::ExecutaMotorImpostos(pImpostos);
        if (DepoisDoMotor)
            DepoisDoMotor(pImpostos);
    }
    void CalculaCustoEmbalagem(TDataSet&, const std::string&, const std::string&, const std::string& CodMat,
                               const std::string&, const std::string&, const std::string&,
                               const std::string&) override {
        Chamadas.push_back("CalculaCustoEmbalagem " + CodMat);
    }
    void CalculaMargemProjetada(TDataSet&, TDataSet*) override { Chamadas.push_back("CalculaMargemProjetada"); }
};

// The taxes on a document without a window, over its own datasets, answered by a recording screen.
class ImpostosPedix : public ::testing::Test {
protected:
    void SetUp() override {
        AbreBanco();
        dmGeral().Db.ExecSQL("SELECT carrega_demo_planos()");
        dmGeral().Db.ExecSQL("SELECT carrega_demo_dav_impostos()");
        Sessao().FilialAtual = "001";
        documento = &Cria();
        TdmPedix& dm = Dm();
        dm.AbreQueryPedido("001", "O", "00000012");
        dm.AbreQueryItens("001", "O", "00000012", "001", "1", "001", "IOR.NUMITE", false);
        dm.qr_Plano.Close();
        dm.qr_Plano.SetFiltered(false);
        dm.qr_Plano.Open();
        ASSERT_EQ(dm.qr_Item.RecordCount(), 6);
        // An in-state DAV of two goods items: the paint (3) and the roller (1); the others are cancelled.
        DefineValores(Cab(),
                      {{"EENT_SIGEST", Variant::Null()}, {"VLRDES", Variant(-10.0)}, {"CODFRE", Variant::Null()}});
        for (int n = 1; n <= 6; ++n)
            Item(n, {{"FLGEST", Variant(std::string(n == 1 || n == 3 ? "A" : "C"))},
                     {"TIPPRO", Variant(0)},
                     {"TIPDET", Variant::Null()},
                     {"HEADER_KIT", Variant(std::string("F"))},
                     {"VLRCUS", Variant(n == 3 ? 225.0 : 80.0)},
                     {"VLRSUB", Variant(0.0)},
                     {"VLRIPIFRE", Variant(0.0)},
                     {"VLRICM", Variant(-1.0)}});
        for (const auto& m : ambiente.Mensagens)
            ADD_FAILURE() << "mensagem no preparo: " << m.Text;
        for (const std::string& m : tela.Avisos)
            ADD_FAILURE() << "mensagem no preparo: " << m;
        ambiente.Mensagens.clear();
    }
    void TearDown() override {
        SetStatementObserver(dmGeral().Db, {});
        doc.reset();
        dmGeral().Db.Close();
    }
    virtual void AbreBanco() { AbreBancoDocumentoPedix(db); }
    virtual TDocumentoPedix& Cria() {
        doc = std::make_unique<TDocumentoImpostos>(tela, dmGeral().Db);
        return *doc;
    }

    TdmPedix& Dm() { return documento->Dados(); }
    TDataSet& Cab() { return Dm().qr_Pedido; }
    TDataSet& Itens() { return Dm().qr_Item; }
    void Item(int numite, const TValores& valores) {
        ASSERT_TRUE(Itens().Locate("NUMITE", Variant(numite)));
        DefineValores(Itens(), valores);
        Itens().Post();
    }
    double ValorItem(int numite, const char* campo) {
        EXPECT_TRUE(Itens().Locate("NUMITE", Variant(numite)));
        return Itens().FieldByName(campo).AsFloat();
    }
    std::string TextoItem(int numite, const char* campo) {
        EXPECT_TRUE(Itens().Locate("NUMITE", Variant(numite)));
        return Itens().FieldByName(campo).AsString();
    }
    double ValorCab(const char* campo) { return Cab().FieldByName(campo).AsFloat(); }
    void Calcula() {
        TdmPedix& dm = Dm();
        documento->CalculaImpostos(dm.qr_Pedido, dm.qr_Item, dm.qr_Plano, true);
    }
    static void EsperaSomenteLeitura(TDataSet& d) {
        for (const char* c : kSomenteLeitura)
            EXPECT_TRUE(d.FieldByName(c).ReadOnly()) << c;
    }

    TAmbienteShell ambiente;
    PgTestDatabase db{DemoPedix()};
    korvel::test::TTelaPedixRegistrada tela;
    std::unique_ptr<TDocumentoImpostos> doc;
    TDocumentoPedix* documento = nullptr;
};

// The routines of the taxes still on the screen, over the screen's datasets.
class ImpostosTelaPedix : public ImpostosPedix {
protected:
    void TearDown() override {
        janela.reset();
        TdmPedix& dm = dmPedix();
        for (TDataSet* d : {static_cast<TDataSet*>(&dm.qr_Pedido), static_cast<TDataSet*>(&dm.qr_Item),
                            static_cast<TDataSet*>(&dm.qr_Plano), static_cast<TDataSet*>(&dm.qr_IORXDET),
                            static_cast<TDataSet*>(&dm.qr_Detalhe)})
            d->Close();
        ImpostosPedix::TearDown();
    }
    void AbreBanco() override { AbreBancosPedix(db, frm); }
    TDocumentoPedix& Cria() override {
        janela = std::make_unique<TfrmPedix>();
        return *janela;
    }

    TDUMMY dummy;
    TfrmMenu frm;
    std::unique_ptr<TfrmPedix> janela;
};

// The rows hold exactly what the engine returns for the same model, and the header totals follow from them; the
// run sends only the freight-policy row and the PIS_S_ICMS question.
TEST_F(ImpostosPedix, GravaOQueOMotorCalculaESomaOsTotais) {
    TdmPedix& dm = Dm();
    // The same model, run by the test itself.
    std::unique_ptr<TImpostos> modelo = doc->ModeloImpostos(Cab(), true);
    ASSERT_TRUE(modelo->Documento->Valida(modelo->Revisao()));
    doc->ItensModeloImpostos(*modelo, Cab(), Itens(), dm.qr_Plano);
    ASSERT_EQ(modelo->Documento->ItemDocumentoList.Count(), 2);
    modelo->CalculaImpostos();

    ASSERT_TRUE(Itens().Locate("NUMITE", Variant(1)));
    std::vector<std::string> comandos;
    SetStatementObserver(dmGeral().Db, [&](const std::string& sql) { comandos.push_back(sql); });
    Calcula();
    SetStatementObserver(dmGeral().Db, {});
    EXPECT_LE(comandos.size(), 2u);
    for (const std::string& m : tela.Avisos)
        ADD_FAILURE() << m;
    EXPECT_EQ(doc->Motores, 1);
    EXPECT_EQ(Itens().FieldByName("NUMITE").AsInteger(), 1);

    double totsub = 0, totipifre = 0, margem = 0, lucro = 0, bruto = 0, desrat = 0, itens = 0;
    for (int n : {1, 3}) {
        const TImpostosItemDocumento& i = *modelo->Documento->TrazItemDocumentoByChave(std::to_string(n));
        SCOPED_TRACE(n);
        EXPECT_NEAR(ValorItem(n, "BASICM"), i.BaseICMS, 1e-4);
        EXPECT_NEAR(ValorItem(n, "VLRICM"), i.ValorICMS, 1e-4);
        EXPECT_NEAR(ValorItem(n, "TAXICM"), i.RegraAliqICMS, 1e-4);
        EXPECT_NEAR(ValorItem(n, "BASSUB"), i.BaseST, 1e-4);
        EXPECT_NEAR(ValorItem(n, "VLRSUB"), i.ValorST, 1e-4);
        EXPECT_NEAR(ValorItem(n, "MVAVEN"), i.RegraMVAOperacao, 1e-4);
        EXPECT_NEAR(ValorItem(n, "BASIPI"), i.BaseIPI, 1e-4);
        EXPECT_NEAR(ValorItem(n, "VLRIPI"), i.ValorIPI, 1e-4);
        EXPECT_NEAR(ValorItem(n, "VLRPIS"), i.ValorPIS, 1e-4);
        EXPECT_NEAR(ValorItem(n, "VLRCOF"), i.ValorCOFINS, 1e-4);
        EXPECT_NEAR(ValorItem(n, "DESRAT"), i.DescAcrescRateado, 1e-4);
        EXPECT_NEAR(ValorItem(n, "VLRCOM"), i.ValorComissao, 1e-4);
        EXPECT_NEAR(ValorItem(n, "VLROPEFIX"), i.ValorDespOperacionalFixa, 1e-4);
        EXPECT_NEAR(ValorItem(n, "VLRLUC"), i.ValorLucro, 1e-4);
        EXPECT_NEAR(ValorItem(n, "PERLUC"), i.PercLucro, 1e-4);
        EXPECT_EQ(TextoItem(n, "ICMTIP"), TEnum::TipoTributacaoToStr(i.RegraTipoTributacao));
        EXPECT_NEAR(ValorItem(n, "VLRITESUB"), ValorItem(n, "VLRITE"), 1e-4); // VLRSUB and VLRIPIFRE were 0
        totsub += i.ValorST;
        totipifre += i.ValorIPIFrete;
        const double m = i.ValorDespOperacionalFixa + i.ValorLucro;
        margem += ArredondaValor(m, 4) > 0 ? m : 0;
        lucro += ArredondaValor(i.ValorLucro, 2);
        bruto += ArredondaValor(ValorItem(n, "VLRCUS"), 2);
        desrat += ArredondaValor(i.DescAcrescRateado, 2);
        itens += ArredondaValor(ValorItem(n, "VLRITE") * ValorItem(n, "QTDITE"), 2);
    }
    // The paint carries ICMS at 18 %.
    EXPECT_GT(ValorItem(3, "VLRICM"), 0);
    EXPECT_NEAR(ValorItem(3, "TAXICM"), 18, 1e-4);
    EXPECT_NEAR(ValorCab("TOTSUB"), totsub, 1e-4);
    EXPECT_NEAR(ValorCab("TOTVLRIPIFRE"), totipifre, 1e-4);
    EXPECT_NEAR(ValorCab("TOTITESUB"), itens + totsub + totipifre, 1e-4);
    EXPECT_NEAR(ValorCab("VLRMCOTOT"), margem, 1e-4);
    EXPECT_NEAR(ValorCab("VLRLUCTOT"), lucro, 1e-4);
    EXPECT_NEAR(ValorCab("PERLUCTOT"), ArredondaValor(lucro / (bruto + desrat) * 100, 4), 1e-4);
    // The cancelled rows are untouched.
    EXPECT_NEAR(ValorItem(2, "VLRICM"), -1, 1e-9);
    EsperaSomenteLeitura(Itens());
}

// Delivery to another state: every row (cancelled ones included) loses its taxes, VLRITESUB is the item value,
// and no engine runs.
TEST_F(ImpostosPedix, EntregaEmOutroEstadoZeraOsImpostos) {
    for (int n = 1; n <= 6; ++n)
        Item(n, {{"VLRSUB", Variant(3.0)},
                 {"VLRICM", Variant(5.0)},
                 {"PERLUC", Variant(7.0)},
                 {"ICMTIP", Variant(std::string("3"))},
                 {"VLRMCO", Variant(2.0)}});
    DefineValores(Cab(), {{"EENT_SIGEST", Variant(std::string("RJ"))}});
    Calcula();
    EXPECT_EQ(doc->Motores, 0);
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(ValorItem(n, "VLRSUB"), 0);
        EXPECT_EQ(ValorItem(n, "VLRICM"), 0);
        EXPECT_EQ(ValorItem(n, "PERLUC"), 0);
        EXPECT_NEAR(ValorItem(n, "VLRITESUB"), ValorItem(n, "VLRITE"), 1e-9);
        EXPECT_EQ(TextoItem(n, "ICMTIP"), "3");
        EXPECT_EQ(ValorItem(n, "VLRMCO"), 2);
    }
    EXPECT_EQ(ValorCab("TOTSUB"), 0);
    EXPECT_EQ(ValorCab("TOTVLRIPIFRE"), 0);
    EsperaSomenteLeitura(Itens());
}

// The consumer-sale customer reaches the engine as an exempt Simples natural person.
TEST_F(ImpostosPedix, ClienteConsumidorEhPessoaFisicaIsenta) {
    DefineValores(Cab(), {{"FILCLI", Variant(std::string("001"))},
                          {"CODCLI", Variant(std::string("000001"))},
                          {"SIMPLE", Variant(std::string("F"))},
                          {"CLI_ISENTO", Variant(std::string("F"))},
                          {"CLI_INSEST", Variant(std::string("1234567"))},
                          {"CLI_TIPDOC", Variant(std::string("IE"))},
                          {"CLI_FLGTIP", Variant(1)}});
    TImpostosParceiro visto;
    doc->AntesDoMotor = [&](TImpostos& m) { visto = *m.Documento->Parceiro; };
    Calcula();
    ASSERT_EQ(doc->Motores, 1);
    EXPECT_TRUE(visto.Simples);
    EXPECT_TRUE(visto.Isento);
    EXPECT_EQ(visto.InscEstadual, "ISENTO");
    EXPECT_EQ(visto.TipoDocumento, TEnumTipoDocumento::TEnumTipoDocumento_RG);
    EXPECT_EQ(visto.TipoParceiro, TEnumTipoParceiro::TEnumTipoParceiro_Fisica);
    EXPECT_EQ(visto.ChaveParceiro(), "001000001");
}

// Rows that stay out of the model: a quantity that rounds to 0, a service (which still adds to the totals), an
// outsourced product (which adds nothing), a kit header (cleared but for its apportioned shares).
TEST_F(ImpostosPedix, LinhasForaDoModelo) {
    Item(2, {{"FLGEST", Variant(std::string("A"))}, {"QTDITE", Variant(0.00004)}, {"VLRSUB", Variant(1.5)}});
    Item(4, {{"FLGEST", Variant(std::string("A"))},
             {"TIPPRO", Variant(1)},
             {"VLRSUB", Variant(2.0)},
             {"VLRICM", Variant(4.0)}});
    Item(5, {{"FLGEST", Variant(std::string("A"))},
             {"TIPPRO", Variant(2)},
             {"VLRSUB", Variant(8.0)},
             {"VLRICM", Variant(6.0)}});
    Item(6, {{"FLGEST", Variant(std::string("A"))},
             {"HEADER_KIT", Variant(std::string("T"))},
             {"VLRICM", Variant(9.0)},
             {"ICMTIP", Variant(std::string("3"))},
             {"PERMCO", Variant(5.0)}});
    int noModelo = 0;
    std::map<std::string, std::pair<double, double>> rateados;
    doc->DepoisDoMotor = [&](TImpostos& m) {
        noModelo = m.Documento->ItemDocumentoList.Count();
        for (const auto& i : m.Documento->ItemDocumentoList)
            rateados[i->ChaveItem] = {i->DescAcrescRateado, i->ValorSeguroRateado};
    };
    Calcula();
    // 1, 3 and the kit header 6.
    EXPECT_EQ(noModelo, 3);
    EXPECT_EQ(rateados.count("2"), 0u);
    EXPECT_NEAR(ValorItem(2, "VLRITESUB"), ValorItem(2, "VLRITE") + 1.5, 1e-9);
    EXPECT_NEAR(ValorItem(2, "VLRSUB"), 1.5, 1e-9);
    // The service keeps its columns and its ST enters TOTSUB; the outsourced product's does not.
    EXPECT_EQ(ValorItem(4, "VLRICM"), 4);
    EXPECT_EQ(ValorItem(5, "VLRICM"), 6);
    EXPECT_NEAR(ValorCab("TOTSUB"), ValorItem(1, "VLRSUB") + ValorItem(3, "VLRSUB") + 2.0, 1e-4);
    // The kit header.
    EXPECT_EQ(TextoItem(6, "ICMTIP"), "0");
    EXPECT_EQ(ValorItem(6, "VLRICM"), 0);
    EXPECT_EQ(ValorItem(6, "PERMCO"), 0);
    EXPECT_EQ(ValorItem(6, "VLRITESUB"), 0);
    EXPECT_NEAR(ValorItem(6, "DESRAT"), rateados["6"].first, 1e-9);
    EXPECT_NE(ValorItem(6, "DESRAT"), 0);
    EsperaSomenteLeitura(Itens());
}

TEST(ImpostosPedixTaxas, LimitesDasTaxasDoItem) {
    using G = modelo_impostos::TGravadorResultados;
    const struct {
        double perc, esperado;
    } lucros[] = {{1500000, 999999.9999},
                  {-1500000, -999999.9999},
                  {999999.9999, 999999.9999},
                  {-999999.9999, -999999.9999},
                  {12.5, 12.5}};
    for (const auto& c : lucros)
        EXPECT_EQ(G::LimitaPercLucro(c.perc), c.esperado) << c.perc;
    EXPECT_EQ(G::LimitaPercDespOperacionalFixa(-1, 2), 2);
    EXPECT_EQ(G::LimitaPercDespOperacionalFixa(0, 2), 0);
    EXPECT_EQ(G::LimitaPercDespOperacionalFixa(1500, 2), 999.9999);
    EXPECT_EQ(G::LimitaPercDespOperacionalFixa(-1, -1500), -999.9999);
}

// The rates as written: PERLUC clamped by its sign, a negative fixed-expense rate taken from the branch, and a large
// loss on the header's base clamped to the negative bound (not to the positive one).
TEST_F(ImpostosPedix, TaxasLimitadasNoItemENoCabecalho) {
    DefineValores(Cab(), {{"VLRDES", Variant(0.0)}});
    Item(1, {{"VLRCUS", Variant(0.5)}});
    Item(3, {{"VLRCUS", Variant(0.5)}});
    doc->DepoisDoMotor = [](TImpostos& m) {
        for (const auto& i : m.Documento->ItemDocumentoList) {
            const bool primeiro = i->ChaveItem == "1";
            i->PercLucro = primeiro ? 1500000 : -1500000;
            i->PercDespOperacionalFixa = primeiro ? -1 : 3;
            i->ValorLucro = -1000000;
            i->ValorDespOperacionalFixa = 0;
            i->DescAcrescRateado = 0;
        }
    };
    Calcula();
    EXPECT_EQ(ValorItem(1, "PERLUC"), 999999.9999);
    EXPECT_EQ(ValorItem(3, "PERLUC"), -999999.9999);
    EXPECT_EQ(ValorItem(1, "PEROPEFIX"), 2); // the branch's rate
    EXPECT_EQ(ValorItem(3, "PEROPEFIX"), 3);
    EXPECT_EQ(ValorItem(1, "PERMCO"), 0);
    EXPECT_EQ(ValorItem(1, "VLRMCO"), 0);
    EXPECT_EQ(ValorCab("VLRLUCTOT"), -2000000);
    EXPECT_EQ(ValorCab("PERLUCTOT"), -999999.9999);
    EXPECT_EQ(ValorCab("PERMCOTOT"), 0);
}

// Without the consumer-sale customer a numbered DAV with items is refused with the message and nothing is written;
// without a number the run returns silently.
TEST_F(ImpostosPedix, ConfiguracaoIncompleta) {
    DefineValores(Cab(), {{"CFG_CHAVEPARCEIRO", Variant::Null()}});
    Calcula();
    ASSERT_EQ(tela.Avisos.size(), 1u);
    EXPECT_EQ(tela.Avisos[0], "Informe o código do cliente destinado para Venda Ao Consumidor no KVConfig.");
    EXPECT_EQ(tela.Titulos[0], "Aviso");
    EXPECT_EQ(ValorItem(1, "VLRICM"), -1);
    DefineValores(Cab(), {{"CFG_CHAVEPARCEIRO", Variant(std::string("001000001"))}, {"DNAT_TIPNAT", Variant::Null()}});
    Calcula();
    ASSERT_EQ(tela.Avisos.size(), 2u);
    EXPECT_EQ(tela.Avisos[1], "Informe a natureza de Venda Ao Consumidor no KVConfig.");
    DefineValores(Cab(), {{"NUMPED", Variant::Null()}});
    Calcula();
    EXPECT_EQ(tela.Avisos.size(), 2u);
    EXPECT_EQ(doc->Motores, 0);
    EXPECT_EQ(ValorItem(1, "VLRICM"), -1);
}

// An engine error is shown, nothing is written, the columns are read-only again; the next run calculates.
TEST_F(ImpostosPedix, ErroDoMotorNaoGravaEONovoCalculoRoda) {
    doc->AntesDoMotor = [](TImpostos&) { throw Exception("falha do motor"); };
    Calcula();
    ASSERT_EQ(tela.Avisos.size(), 1u);
    EXPECT_EQ(tela.Avisos[0], "Os impostos não serão mais calculados, erro ao calcular impostos: \r\nfalha do motor");
    EXPECT_EQ(ValorItem(3, "VLRICM"), -1);
    EsperaSomenteLeitura(Itens());
    doc->AntesDoMotor = {};
    Calcula();
    EXPECT_EQ(doc->Motores, 2);
    EXPECT_GT(ValorItem(3, "VLRICM"), 0);
    EXPECT_EQ(tela.Avisos.size(), 1u);
}

// A run over detail rows writes no header column.
TEST_F(ImpostosPedix, DetalhesNaoMudamOCabecalho) {
    TdmPedix& dm = Dm();
    DefineValores(Cab(), {{"TOTSUB", Variant(123.0)}, {"VLRLUCTOT", Variant(45.0)}});
    ASSERT_TRUE(dm.qr_IORXDET.Active());
    doc->CalculaImpostos(dm.qr_Pedido, dm.qr_IORXDET, dm.qr_Plano, false);
    EXPECT_EQ(ValorCab("TOTSUB"), 123);
    EXPECT_EQ(ValorCab("VLRLUCTOT"), 45);
}

// The largest percentage of the branch's rows for the eight codes; none gives 0.
TEST_F(ImpostosPedix, PercentualSubsidioFrete) {
    const struct {
        int c1, ct1, ct3;
        const char* filial;
        double esperado;
    } casos[] = {{7, 1, 0, "001", 18}, {7, 0, 0, "001", 12}, {0, 0, 3, "001", 5},
                 {0, 0, 0, "001", 0},  {7, 0, 0, "003", 0},  {7, 1, 3, "002", 30}};
    for (const auto& c : casos)
        EXPECT_EQ(doc->PercentualSubsidioFrete(c.c1, 0, 0, 0, 0, c.ct1, 0, c.ct3, c.filial), c.esperado)
            << c.c1 << " " << c.ct1 << " " << c.ct3 << " " << c.filial;
    EXPECT_EQ(doc->PercentualSubstituicao("7", "", "", "", "", "1", "", "", "001"), 18);
}

// The product-detail row of a grade cell for a delivery state.
void AbreDetalhe(TDbDataSet& d, const char* codmat, const char* codcor, const char* codtam, const char* uf) {
    d.Close();
    const std::pair<const char*, std::string> textos[] = {
        {"FILMAT", "001"},  {"CODMAT", codmat}, {"CODCOR", codcor}, {"CODTAM", codtam}, {"FILPRE", "001"},
        {"DCODFIL", "001"}, {"CODFIL", "001"},  {"UFCLIENTE", uf},  {"FILPGT", "001"},  {"CODPGT", "000001"}};
    for (const auto& [nome, valor] : textos)
        if (TDbParam* p = d.Params().FindParam(nome))
            p->SetAsString(valor);
    d.ParamByName("CODMUL").SetAsInteger(0);
    d.ParamByName("CODPRE").SetAsInteger(1);
    d.Open();
    ASSERT_FALSE(d.IsEmpty());
}

// ICMTIP comes from the delivery state's row when the product has one; otherwise the destination set repeats the
// origin set.
TEST_F(ImpostosPedix, AtributosFiscaisPorEstado) {
    TDataSet& detalhe = Dm().qr_Detalhe;
    AbreDetalhe(Dm().qr_Detalhe, "000010", "01", "18L", "RJ");
    ASSERT_TRUE(Itens().Locate("NUMITE", Variant(3)));
    doc->AtualizaAtributosFiscaisItem(Itens(), detalhe);
    EXPECT_EQ(Itens().FieldByName("ICMTIP").AsString(), "3");
    EXPECT_EQ(Itens().FieldByName("IUF_SUBTRI").AsString(), "0");
    EXPECT_EQ(Itens().FieldByName("IUF_SUBTRI_DEST").AsString(), "3");
    EXPECT_EQ(Itens().FieldByName("IUF_MVAVEN_DEST").AsFloat(), 55);
    EXPECT_EQ(Itens().FieldByName("MVAVEN").AsFloat(), 40);
    EXPECT_EQ(Itens().FieldByName("IPI_RESIPI").AsFloat(), 10);
    EXPECT_EQ(doc->Chamadas, (std::vector<std::string>{"CalculaCustoEmbalagem 000010", "CalculaMargemProjetada"}));
    EsperaSomenteLeitura(Itens());
    Itens().Post();

    AbreDetalhe(Dm().qr_Detalhe, "000020", "00", "UN", "RJ");
    ASSERT_TRUE(Itens().Locate("NUMITE", Variant(1)));
    doc->AtualizaAtributosFiscaisItem(Itens(), detalhe);
    EXPECT_EQ(Itens().FieldByName("ICMTIP").AsString(), "0");
    EXPECT_EQ(Itens().FieldByName("IUF_SUBTRI_DEST").AsString(), "0");
    EXPECT_EQ(Itens().FieldByName("ICM_RESICM_DEST").AsString(), Itens().FieldByName("ICM_RESICM").AsString());
    Itens().Post();
}

// The destination set of every row from the delivery state's product rows (nulls without one), and the DEST2_
// columns from its TD_EST row (empty without one).
TEST_F(ImpostosTelaPedix, AtualizaImpostosDestino) {
    Item(5, {{"FLGEST", Variant(std::string("A"))}, {"ICMTIP", Variant(std::string("0"))}});
    DefineValores(Cab(), {{"EENT_SIGEST", Variant(std::string("RJ"))}});
    janela->AtualizaImpostosDestino();
    EXPECT_EQ(TextoItem(5, "IUF_SUBTRI_DEST"), "3"); // the paint has an RJ row
    EXPECT_EQ(TextoItem(5, "ICMTIP"), "0");          // ICMTIP is not touched
    EXPECT_TRUE(Itens().Locate("NUMITE", Variant(1)));
    EXPECT_TRUE(Itens().FieldByName("IUF_SUBTRI_DEST").IsNull()); // the roller has none
    EXPECT_EQ(Cab().FieldByName("DEST2_ESTADO").AsString(), "RJ");
    EXPECT_EQ(Cab().FieldByName("DEST2_PERICM").AsFloat(), 12);

    DefineValores(Cab(), {{"EENT_SIGEST", Variant(std::string("MG"))}});
    janela->AtualizaImpostosDestino();
    EXPECT_TRUE(Cab().FieldByName("DEST2_ESTADO").IsNull());
    EXPECT_TRUE(Cab().FieldByName("DEST2_PERICM").IsNull());
}

// A new DAV's header takes the tax configuration of its branch, the branch's state, the configuration, the
// consumer-sale nature and the commission of the logged-in user.
TEST_F(ImpostosTelaPedix, ConfiguracaoDeImpostosDeUmNovoDav) {
    TdmPedix& dm = dmPedix();
    dm.AbreQueryPedido("001", "O", "");
    Cab().Append();
    Cab().FieldByName("CODFIL").SetAsString("001");
    Sessao().UsuarioFilial = "001";
    Sessao().UsuarioCodigo = "000010";
    janela->AbreQueryConfigImpostos();
    EXPECT_EQ(Cab().FieldByName("CFG_CHAVEPARCEIRO").AsString(), "001000001");
    EXPECT_EQ(Cab().FieldByName("DNAT_TIPNAT").AsString(), "V");
    EXPECT_EQ(Cab().FieldByName("DFIL_UFLOJA").AsString(), "SP");
    EXPECT_EQ(Cab().FieldByName("DFIL_REGTRILUC").AsString(), "R");
    EXPECT_EQ(Cab().FieldByName("DEST_ESTADO").AsString(), "SP");
    EXPECT_EQ(ValorCab("DEST_PERICM"), 18);
    EXPECT_EQ(ValorCab("PEROPEFIX"), 2);
    EXPECT_EQ(ValorCab("VEND_PERCOM"), 2);
    EXPECT_EQ(ValorCab("CFG_PERPARICM"), 100);
    EXPECT_EQ(ValorCab("DFIL_VENPIS"), 1.65);
}

} // namespace
