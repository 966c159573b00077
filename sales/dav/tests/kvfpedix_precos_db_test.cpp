// Item pricing of the DAV: promotions and quotas, price rules, price tables, minimum-quantity promotions and the
// promotional total on a document of its own datasets, over the demo DAVs of the pricing rows; the table box and
// the items page's exit on the screen.
#include "sales/dav/DocumentoPedix.h"
#include "sales/dav/KVFPEDIX.h"

#include "platform/data/TDataSet.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/TDateTime.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/TestSql.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/tests/ControleTela.h"
#include "sales/dav/tests/PedixTesteBanco.h"
#include "sales/dav/tests/TelaPedixRegistrada.h"
#include "sales/foundation/KVDDB.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/tests/AmbienteShell.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QComboBox>

#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using korvel::test::Controle;

// The taxes (the pricing rows configure none), the plan and the items' field rules are recorded, so that only the
// pricing runs; the operating expense is the test's.
class TDocumentoPrecos : public TDocumentoPedix {
public:
    using TDocumentoPedix::TDocumentoPedix;
    std::vector<std::string> Chamadas;

    void CalculaImpostos(TDataSet&, TDataSet&, TDataSet&, bool) override { Chamadas.push_back("CalculaImpostos"); }
    std::pair<double, double> ObtemDespesaOperacional(const std::string&, const std::string&, const std::string&,
                                                      const std::string&, const std::string&, const std::string&,
                                                      const std::string&, const std::string&) override {
        return {1.5, 2.5};
    }
    void gd_ItemFieldChanged(TField& Field) override {
        Chamadas.push_back("gd_ItemFieldChanged " + Field.FieldName() + (TrocandoTabela ? " trocando" : ""));
    }
    bool PlanoReal = false;
    void CalculaPlano() override {
        if (PlanoReal)
            TDocumentoPedix::CalculaPlano();
        else
            Chamadas.push_back("CalculaPlano");
    }
    bool Chamou(const std::string& pNome) const {
        return std::find(Chamadas.begin(), Chamadas.end(), pNome) != Chamadas.end();
    }
};

// The price tables of branch 001 open, table 1 the workstation's.
void AbreTabelas(TdmPedix& dm) {
    DefineConfig("Preco", "FilialPreco", std::string("001"));
    DefineConfig("Preco", "CodigoPreco", std::string("1"));
    dm.qr_TabPre.Close();
    dm.qr_TabPre.SetFiltered(false);
    dm.qr_TabPre.ParamByName("CODFIL").SetAsString("001");
    dm.qr_TabPre.Open();
}

// Opens a DAV whose prices are taken anew.
void AbreDav(TdmPedix& dm, const std::string& numped) {
    dm.AbreQueryPedido("001", "O", numped);
    dm.AbreQueryItens("001", "O", numped, "001", "1", "001", "IOR.NUMITE", false);
    DefineValores(dm.qr_Pedido, {{"EXPIROU", Variant(std::string("T"))}});
}

void LocalizaItem(TDataSet& itens, int numite, const TValores& valores = {}) {
    ASSERT_TRUE(itens.Locate("NUMITE", Variant(numite)));
    if (!valores.empty()) {
        DefineValores(itens, valores);
        itens.Post();
    }
}

class PrecosDocumento : public ::testing::Test {
protected:
    void SetUp() override {
        AbreBancoDocumentoPedix(db);
        Exec("SELECT carrega_demo_planos()");
        Exec("SELECT carrega_demo_precos()");
        Sessao().FilialAtual = "001";
        doc = std::make_unique<TDocumentoPrecos>(tela, dmGeral().Db);
        tela.TabelaMostrada = &doc->Precos.DescricaoTabelaMostrada;
        AbreTabelas(Dm());
        Abre("00000030");
    }
    void TearDown() override {
        doc.reset();
        dmGeral().Db.Close();
    }

    static void Exec(const std::string& sql) { korvel::test::Exec(dmGeral().Db, sql); }
    // The installments of the header's DAV, as the screen opens them.
    void AbreParcelas() {
        TDbDataSet& p = Dm().qr_Parcelas;
        p.Close();
        for (const char* chave : {"CODFIL", "TIPPED", "NUMPED"})
            p.ParamByName(chave).SetAsString(TDocumentoPedix::Campo(Cabecalho(), chave));
        p.Open();
        doc->FormataCamposParcelas();
    }
    TdmPedix& Dm() { return doc->Dados(); }
    TDataSet& Itens() { return Dm().qr_Item; }
    TDataSet& Cabecalho() { return Dm().qr_Pedido; }

    void Abre(const std::string& numped) { AbreDav(Dm(), numped); }
    // The messages and questions the screen was told, each behind its title.
    std::vector<std::string> Mensagens() const {
        std::vector<std::string> m;
        for (size_t i = 0; i < tela.Avisos.size(); ++i) {
            const std::string& texto = tela.Avisos[i];
            m.push_back(tela.Titulos[i] + ": " + (texto.rfind("? ", 0) == 0 ? texto.substr(2) : texto));
        }
        return m;
    }
    void Item(int numite, const TValores& valores = {}) { LocalizaItem(Itens(), numite, valores); }
    double Numero(const char* campo) { return Itens().FieldByName(campo).AsFloat(); }
    std::string Texto(const char* campo) { return Itens().FieldByName(campo).AsString(); }

    // Prices the current item from a starting value, in table 1 and the header's plan.
    void Preco(double valor, double quantidade, double deside = 0, double inddes = 0) {
        TDataSet& i = Itens();
        doc->AtualizaPreco(Texto("FILMAT"), Texto("CODMAT"), Texto("CODCOR"), Texto("CODTAM"), "001", "1",
                           Cabecalho().FieldByName("FILPGT").AsString(), Cabecalho().FieldByName("CODPGT").AsString(),
                           "001", valor, Texto("PROMOC"), "", "", deside, inddes, false, "", "", false, quantidade);
        if (i.State() == dsEdit)
            i.Post();
    }

    korvel::test::TAmbienteShell ambiente;
    korvel::test::PgTestDatabase db{DemoPedix()};
    korvel::test::TTelaPedixRegistrada tela;
    std::unique_ptr<TDocumentoPrecos> doc;
};

TEST_F(PrecosDocumento, QuotaCountAndQuotaTest) {
    struct Caso {
        double Cota, Quantidade, Vendida;
        bool Aplica;
    } casos[] = {{10, 2, 8, true},   {10, 3, 8, false},  {10, 0, 10, false}, {10, 0, 9, true},
                 {10, 11, 0, false}, {0, 50, 100, true}, {-1, 5, 5, true}};
    for (const Caso& c : casos)
        EXPECT_EQ(TPrecosPedix::PromocaoDisponivel(c.Cota, c.Quantidade, c.Vendida), c.Aplica)
            << c.Cota << " " << c.Quantidade << " " << c.Vendida;

    // Taken: 3 reserved in another DAV, 6 sold, 1 returned (stored negative); an older sale, a sale without
    // promotion and a cancelled sale do not count.
    Exec("INSERT INTO kv_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, flgest, promoc,"
         " datinc) VALUES ('001', 'O', '00000013', 9, '001', '000040', '00', 'UN', 3, 'R', 'Q', localtimestamp(0))");
    Exec("INSERT INTO kv_ven (codfil, sequen, lanven, dathor) VALUES ('001', 'P1', 'T', localtimestamp(0)),"
         " ('001', 'P2', 'F', localtimestamp(0))");
    Exec("INSERT INTO kv_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, lanest, natfis, promoc,"
         " ven_dathor) VALUES"
         " ('001', 'P1', 1, '001', '000040', '00', 'UN', 6, 'R', '5405', 'Q', localtimestamp(0)),"
         " ('001', 'P1', 2, '001', '000040', '00', 'UN', 4, 'R', '5405', 'Q', localtimestamp(0) - interval '9 days'),"
         " ('001', 'P1', 3, '001', '000040', '00', 'UN', 4, 'R', '5405', 'N', localtimestamp(0)),"
         " ('001', 'P2', 1, '001', '000040', '00', 'UN', 4, 'S', '5405', 'Q', localtimestamp(0)),"
         " ('001', 'P2', 2, '001', '000040', '00', 'UN', -1, 'S', '1202', 'Q', localtimestamp(0))");
    const TDateTime desde = TDateTime(Date() - 5);
    EXPECT_DOUBLE_EQ(doc->Precos.QuantidadeVendidaPromocao("001", "000040", "00", "UN", desde, "001", "00000030", "O",
                                                           1, "", "", false),
                     8);
    // The given item of the other DAV is not counted against itself.
    EXPECT_DOUBLE_EQ(doc->Precos.QuantidadeVendidaPromocao("001", "000040", "00", "UN", desde, "001", "00000013", "O",
                                                           9, "", "", false),
                     5);

    struct CasoPreco {
        double Quantidade;
        double Vlrite;
        const char *Flgest, *Promoc;
    } precos[] = {{2, 80, "R", "Q"}, {3, 100, "A", "N"}};
    for (const CasoPreco& p : precos) {
        SCOPED_TRACE(p.Quantidade);
        Item(1, {{"QTDITE", Variant(p.Quantidade)}, {"FLGEST", Variant(std::string("A"))}});
        Preco(100, p.Quantidade);
        EXPECT_DOUBLE_EQ(Numero("VLRITE"), p.Vlrite);
        EXPECT_DOUBLE_EQ(Numero("VLRENT"), p.Vlrite);
        EXPECT_EQ(Texto("FLGEST"), p.Flgest);
        EXPECT_EQ(Texto("PROMOC"), p.Promoc);
    }
    // With the whole quota taken, no quantity is promoted.
    Exec("UPDATE kv_ior SET qtdite = 5 WHERE numped = '00000013' AND numite = 9");
    Item(1, {{"QTDITE", Variant(0.0)}, {"FLGEST", Variant(std::string("A"))}});
    Preco(100, 0);
    EXPECT_DOUBLE_EQ(Numero("VLRITE"), 100);
    EXPECT_EQ(Texto("PROMOC"), "N");
}

TEST_F(PrecosDocumento, PriceRules) {
    TdmPedix& dm = Dm();
    // IPI in the list and promotional prices only when the branch says so.
    for (auto [desipi, precov, precop] : {std::tuple{"T", 110.0, 88.0}, std::tuple{"F", 100.0, 80.0}}) {
        SCOPED_TRACE(desipi);
        Exec(std::string("UPDATE td_fil SET desipi = '") + desipi + "' WHERE codfil = '001'");
        doc->Precos.CarregaQueryPromocao("001", "000040", "00", "UN", "001", "1", "001", "000001", "", "",
                                         dm.qr_Promocao, "001", 1);
        dm.qr_Promocao.Open();
        EXPECT_DOUBLE_EQ(dm.qr_Promocao.FieldByName("PRECOV").AsFloat(), precov);
        EXPECT_DOUBLE_EQ(dm.qr_Promocao.FieldByName("PRECOP").AsFloat(), precop);
        EXPECT_EQ(dm.qr_Promocao.FieldByName("PROMOC").AsString(), "Q");
        dm.qr_Promocao.Close();
    }

    // The roller's promotion belongs to the plan 000010: none under the DAV's plan, "E" under its own.
    struct Plano {
        const char* Codpgt;
        const char* Promoc;
        double Vlrite;
    } planos[] = {{"000001", "N", 50}, {"000010", "E", 45}};
    for (const Plano& p : planos) {
        SCOPED_TRACE(p.Codpgt);
        DefineValores(Cabecalho(), {{"CODPGT", Variant(std::string(p.Codpgt))}});
        Item(3, {{"PROMOC", Variant(std::string("N"))}});
        const int buscas = tela.BuscasAcordo;
        Preco(50, 1);
        EXPECT_EQ(Texto("PROMOC"), p.Promoc);
        EXPECT_DOUBLE_EQ(Numero("VLRITE"), p.Vlrite);
        // the customer's agreement is looked up for an item sold without promotion only
        EXPECT_EQ(tela.BuscasAcordo - buscas, std::string(p.Promoc) == "N" ? 1 : 0);
    }
    // A loaded DAV within its validity keeps the item's promotion code.
    DefineValores(Cabecalho(), {{"CODPGT", Variant(std::string("000001"))}, {"EXPIROU", Variant(std::string("F"))}});
    Item(3, {{"PROMOC", Variant(std::string("Q"))}});
    Preco(50, 1);
    EXPECT_EQ(Texto("PROMOC"), "Q");
    DefineValores(Cabecalho(), {{"EXPIROU", Variant(std::string("T"))}});

    // The plan's share of the ideal discount: 10 % at an index of 50 % takes 200 to 190.
    Item(2);
    Preco(200, 1, 10, 50);
    EXPECT_DOUBLE_EQ(Numero("VLRITE"), 190);
    EXPECT_DOUBLE_EQ(Numero("VLRENT"), 10);
    EXPECT_EQ(Texto("PROMOC"), "N");

    // The rebate per unit comes off a price it does not already exceed.
    Exec("UPDATE kv_pre SET precov = 100 WHERE codmat = '000050' AND codpre = 1");
    for (auto [valor, esperado] : {std::pair{100.0, 95.0}, std::pair{94.0, 94.0}}) {
        SCOPED_TRACE(valor);
        Item(2, {{"UNI_VLRABA", Variant(5.0)}});
        Preco(valor, 1);
        EXPECT_DOUBLE_EQ(Numero("VLRENT"), 100);
        EXPECT_DOUBLE_EQ(Numero("VLRITE"), esperado);
    }

    // Web-store and bonus DAVs keep every price and item, also one without price.
    Exec("DELETE FROM kv_cpm WHERE seqpre = '601'");
    Exec("DELETE FROM kv_pre WHERE codmat = 'D''AGU' AND codpre = 1");
    for (bool* trava : {&doc->PedidoEcommerce, &doc->PedidoBonus}) {
        *trava = true;
        Item(1, {{"VLRITE", Variant(77.0)}});
        Preco(100, 1);
        doc->AtualizaTodosPrecos("PRECOV", false, false);
        EXPECT_EQ(Itens().RecordCount(), 3);
        Item(1);
        EXPECT_DOUBLE_EQ(Numero("VLRITE"), 77);
        *trava = false;
    }
    EXPECT_TRUE(Mensagens().empty());

    // Repricing drops the item whose price comes out 0 and names it.
    doc->AtualizaTodosPrecos("PRECOV", false, false);
    EXPECT_EQ(Itens().RecordCount(), 2);
    EXPECT_FALSE(Itens().Locate("NUMITE", Variant(3)));
    ASSERT_EQ(Mensagens().size(), 1u);
    EXPECT_EQ(Mensagens()[0], "Aviso: A referência RDA'9 está com preço zerado e foi removida do orçamento\r\n");
    EXPECT_FALSE(Itens().ControlsDisabled());
}

TEST_F(PrecosDocumento, MinimumQuantityPromotions) {
    Abre("00000031");
    Exec("UPDATE kv_pre SET deside = 10 WHERE codmat = '000050' AND codpre = 1");
    Exec("UPDATE kv_pla SET inddes = 50 WHERE filpgt = '001' AND codpgt = '000001'");
    // One item of 3 units is no candidate for a promotion from 5.
    Item(1);
    Preco(10, 3);
    EXPECT_EQ(Texto("PROMOC"), "N");
    EXPECT_DOUBLE_EQ(Numero("VLRITE"), 10);

    // Repricing counts both items of the cell: 6 units take the promotional price.
    doc->AtualizaTodosPrecos("PRECOV", false, false);
    for (int numite : {1, 2}) {
        Item(numite);
        EXPECT_DOUBLE_EQ(Numero("VLRITE"), 8) << numite;
        EXPECT_EQ(Texto("PROMOC"), "Q");
    }

    // One reduced to 1 unit: the promotions applied again give both the list price less the plan's share of the
    // ideal discount, and the plan is recalculated.
    Item(2, {{"QTDITE", Variant(1.0)}});
    Abre("00000031");
    DefineValores(Cabecalho(), {{"EXPIROU", Variant(std::string("T"))}});
    Item(1, {{"VLRITE", Variant(8.0)}, {"PROMOC", Variant(std::string("Q"))}});
    Item(2, {{"VLRITE", Variant(8.0)}, {"PROMOC", Variant(std::string("Q"))}, {"QTDITE", Variant(1.0)}});
    doc->Chamadas.clear();
    doc->Aplica_PromocaoQuantidadeMinima();
    for (int numite : {1, 2}) {
        SCOPED_TRACE(numite);
        Item(numite);
        EXPECT_DOUBLE_EQ(Numero("VLRITE"), 9.5);
        EXPECT_DOUBLE_EQ(Numero("VLRENT"), 10);
        EXPECT_EQ(Texto("PROMOC"), "N");
    }
    EXPECT_EQ(doc->Chamadas, (std::vector<std::string>{"CalculaPlano", "CalculaImpostos"}));

    // Nothing changed: the taxes are computed again, the plan is not.
    doc->Chamadas.clear();
    doc->Aplica_PromocaoQuantidadeMinima();
    EXPECT_EQ(doc->Chamadas, (std::vector<std::string>{"CalculaImpostos"}));
}

TEST_F(PrecosDocumento, PriceTables) {
    std::string descricao;
    for (auto [fil, cod, esperado] : {std::tuple{"001", "4", "Obras"}, std::tuple{"001", "2", ""},
                                      std::tuple{"", "1", ""}, std::tuple{"001", "9", ""}}) {
        doc->Precos.TabelaPrecos(fil, cod, descricao);
        EXPECT_EQ(descricao, esperado) << fil << cod;
    }
    tela.RespostaPergunta = idYes;
    // the table the box shows, changed
    const auto escolhe = [&](const char* tabela) {
        doc->Precos.DescricaoTabelaMostrada = tabela;
        doc->DoAlteraTabela(true);
    };

    // The table in use: nothing repriced, nothing changed.
    escolhe("Varejo");
    EXPECT_FALSE(doc->Precos.TabelaAlterada);
    EXPECT_FALSE(doc->Chamou("CalculaImpostos"));

    // An undo changes the workstation's table only.
    doc->Desfazendo = true;
    escolhe("Obras");
    doc->Desfazendo = false;
    EXPECT_EQ(ConfigTexto("Preco", "CodigoPreco"), "4");
    EXPECT_EQ(Cabecalho().FieldByName("CODPRE").AsString(), "1");
    Item(1);
    EXPECT_DOUBLE_EQ(Numero("VLRITE"), 100);
    EXPECT_FALSE(doc->Chamou("CalculaImpostos"));
    DefineConfig("Preco", "CodigoPreco", std::string("1"));

    // The sandpaper has no price in Obras: answering no goes back to Varejo and its prices.
    tela.RespostaPergunta = idNo;
    escolhe("Obras");
    ASSERT_EQ(Mensagens().size(), 1u);
    EXPECT_EQ(Mensagens()[0], "Aviso: Os produtos abaixo não possuem preço definido na tabela selecionada: \n\r"
                              "Lixa 120  (LX120)\n\rDeseja removê-los do orçamento?");
    EXPECT_EQ(ConfigTexto("Preco", "CodigoPreco"), "1");
    EXPECT_EQ(Cabecalho().FieldByName("CODPRE").AsString(), "1");
    EXPECT_EQ(Itens().RecordCount(), 3);
    for (auto [numite, preco] : {std::pair{1, 80.0}, std::pair{2, 10.0}, std::pair{3, 50.0}}) {
        Item(numite);
        EXPECT_DOUBLE_EQ(Numero("VLRITE"), preco) << numite;
    }
    EXPECT_TRUE(doc->Chamou("CalculaPlano"));
    EXPECT_TRUE(doc->Chamou("CalculaImpostos"));
    // the grid's reaction runs while the table is being changed, and the mark is gone afterwards
    EXPECT_TRUE(doc->Chamou("gd_ItemFieldChanged " + vendalo::IdentificadorBanco("VLRENT") + " trocando"));
    EXPECT_FALSE(doc->TrocandoTabela);

    // Yes: the two priced items stay at Obras' prices; the putty reserved under Varejo's quota is open again.
    Item(1, {{"FLGEST", Variant(std::string("R"))}, {"PROMOC", Variant(std::string("Q"))}});
    tela.RespostaPergunta = idYes;
    tela.Avisos.clear();
    tela.Titulos.clear();
    escolhe("Obras");
    EXPECT_EQ(Mensagens().size(), 1u);
    EXPECT_TRUE(doc->Precos.TabelaAlterada);
    EXPECT_EQ(doc->Precos.FilialPrecoAnterior + doc->Precos.CodigoPrecoAnterior, "0011");
    EXPECT_EQ(Cabecalho().FieldByName("CODPRE").AsString(), "4");
    EXPECT_EQ(Cabecalho().FieldByName("TPRCT2").AsInteger(), 3);
    EXPECT_TRUE(doc->Precos.ExigeQuantidadeTela);
    EXPECT_TRUE(doc->Precos.ExigeQuantidadeGravacao);
    EXPECT_EQ(Itens().RecordCount(), 2);
    Item(1);
    EXPECT_DOUBLE_EQ(Numero("VLRITE"), 90);
    EXPECT_EQ(Texto("FLGEST"), "A");
    EXPECT_EQ(Texto("PROMOC"), "N");
    EXPECT_DOUBLE_EQ(Numero("PERFIX"), 1.5);
    EXPECT_DOUBLE_EQ(Numero("PERVAR"), 2.5);
    Item(3);
    EXPECT_DOUBLE_EQ(Numero("VLRITE"), 40);
    EXPECT_FALSE(Itens().ControlsDisabled());

    // A DAV without items takes the table and its categories; nothing is repriced.
    DefineConfig("Preco", "CodigoPreco", std::string("1"));
    Abre("00000018");
    ASSERT_TRUE(Itens().IsEmpty());
    doc->Chamadas.clear();
    escolhe("Obras");
    EXPECT_TRUE(doc->Precos.TabelaAlterada);
    EXPECT_EQ(Cabecalho().FieldByName("FILPRE").AsString() + Cabecalho().FieldByName("CODPRE").AsString(), "0014");
    EXPECT_EQ(Cabecalho().FieldByName("TPRCT2").AsInteger(), 3);
    EXPECT_TRUE(Cabecalho().FieldByName("TPRCT1").IsNull());
    EXPECT_TRUE(doc->Chamadas.empty());
}

TEST_F(PrecosDocumento, PromotionalTotalAndStoredVersion) {
    double itens = 123, promocao = -1;
    // The putty 2 x 88 (IPI always added), the sandpaper 3 x 8 (its minimum quantity not considered) and, under
    // the plan 000010 only, the roller whose key holds an apostrophe.
    doc->TotaisProdutoPromocao("001", "000001", itens, promocao, true);
    EXPECT_DOUBLE_EQ(promocao, 200);
    EXPECT_DOUBLE_EQ(itens, 123);
    doc->TotaisProdutoPromocao("001", "000010", itens, promocao, true);
    EXPECT_DOUBLE_EQ(promocao, 245);

    // The same items and table: the open result serves again.
    Exec("UPDATE kv_cpm SET precpm = 70 WHERE seqpre = '401'");
    doc->TotaisProdutoPromocao("001", "000010", itens, promocao, true);
    EXPECT_DOUBLE_EQ(promocao, 245);
    // Without a rebuild the items of the last one count; with it the changed quantity is read.
    Item(1, {{"QTDITE", Variant(1.0)}});
    doc->TotaisProdutoPromocao("001", "000010", itens, promocao, false);
    EXPECT_DOUBLE_EQ(promocao, 245);
    doc->TotaisProdutoPromocao("001", "000010", itens, promocao, true);
    EXPECT_DOUBLE_EQ(promocao, 77 + 24 + 45);

    // Every item cancelled: no promotion, the caller's item total stays.
    for (int numite : {1, 2, 3})
        Item(numite, {{"FLGEST", Variant(std::string("C"))}});
    itens = 123;
    doc->TotaisProdutoPromocao("001", "000001", itens, promocao, true);
    EXPECT_DOUBLE_EQ(promocao, 0);
    EXPECT_DOUBLE_EQ(itens, 123);

    // No items at all: both 0.
    Abre("00000018");
    doc->TotaisProdutoPromocao("001", "000001", itens, promocao, true);
    EXPECT_DOUBLE_EQ(itens, 0);
    EXPECT_DOUBLE_EQ(promocao, 0);

    // The stored version comes back into the header.
    Abre("00000030");
    const int guardada = Cabecalho().FieldByName("SIGNAT").AsInteger();
    DefineValores(Cabecalho(), {{"SIGNAT", Variant(guardada + 50)}});
    doc->AtualizaSignatPedido();
    EXPECT_EQ(Cabecalho().FieldByName("SIGNAT").AsInteger(), guardada);
}

TEST_F(PrecosDocumento, PlanDiscountLeavesThePromotedPartOut) {
    TdmPedix& dm = Dm();
    dm.qr_Plano.Close();
    dm.qr_Plano.SetFiltered(false);
    dm.qr_Plano.Open();
    AbreParcelas();
    // The cash plan with 5 % off: the items come to 280, of which 200 promoted (the putty 2 x 88 with IPI, the
    // sandpaper 3 x 8), so the discount is 5 % of 80.
    DefineValores(Cabecalho(), {{"VLRSAD", Variant(0.0)},
                                {"VLRFRE", Variant(0.0)},
                                {"FILCODPLA", Variant(std::string("001000014"))},
                                {"CODPGT", Variant(std::string("000014"))},
                                {"TOTSUB", Variant(0.0)},
                                {"TOTVLRIPIFRE", Variant(0.0)},
                                {"VLRDES", Variant(0.0)},
                                {"PLA_PRAIDE", Variant(0)},
                                {"PLA_PARIDE", Variant(1)},
                                {"PLA_PRIIDE", Variant(100)},
                                {"PLA_DE1IDE", Variant(-5.0)},
                                {"PLA_JURTOT", Variant(1.0)},
                                {"PLA_ENTVLR", Variant(std::string("F"))}});
    for (int numite : {1, 2, 3})
        Item(numite, {{"VLRSUB", Variant(0.0)}, {"VLRIPIFRE", Variant(0.0)}});
    doc->PlanoReal = true;
    doc->FPlanoPendente = true;
    doc->Precos.FRecalcula = true;
    doc->CalculaPlano();
    EXPECT_DOUBLE_EQ(Cabecalho().FieldByName("TOTITE").AsFloat(), 280);
    EXPECT_DOUBLE_EQ(Cabecalho().FieldByName("VLRDES").AsFloat(), -4);
    EXPECT_DOUBLE_EQ(Cabecalho().FieldByName("VLRDES_DESC").AsFloat(), 4);
}

TEST_F(PrecosDocumento, CalculatedFieldsAndQuantityList) {
    Item(1, {{"VLRENT", Variant(10.0)}, {"VLRITE", Variant(9.0)}, {"QTDITE", Variant(3.0)}});
    doc->CalculaCalcFields();
    const std::pair<const char*, double> esperados[] = {{"TAXDES", -10},   {"VLRDES", -1}, {"VLRCUS", 27},
                                                        {"VLRPGT", 30},    {"TOTDES", -3}, {"VLRDES_DESC", 1},
                                                        {"VLRDES_ACRE", 0}};
    for (auto [campo, valor] : esperados)
        EXPECT_NEAR(Numero(campo), valor, 1e-9) << campo;
    Itens().Post();

    Abre("00000031");
    Item(2);
    Itens().Edit();
    const std::unique_ptr<TItensVendidosList> lista = doc->Precos.ListaItensVendidos(Itens());
    ASSERT_EQ(lista->Count(), 1);
    EXPECT_DOUBLE_EQ((*lista)[0]->Quantidade, 6);
    EXPECT_EQ(Itens().State(), dsEdit);
    EXPECT_EQ(Itens().FieldByName("NUMITE").AsInteger(), 2);
}

// The screen with its whole item fill: the table box and the items page's exit call the document's rules.
class PrecosTela : public ::testing::Test {
protected:
    void SetUp() override {
        AbreBancosPedix(db, frm);
        korvel::test::Exec(dmGeral().Db, "SELECT carrega_demo_planos()");
        korvel::test::Exec(dmGeral().Db, "SELECT carrega_demo_precos()");
        Sessao().FilialAtual = "001";
        tela = std::make_unique<TfrmPedix>();
        TdmPedix& dm = dmPedix();
        AbreTabelas(dm);
        QComboBox& tabelas = Controle<QComboBox>(*tela, "cb_TabPre");
        tabelas.clear();
        for (dm.qr_TabPre.First(); !dm.qr_TabPre.Eof(); dm.qr_TabPre.Next())
            tabelas.addItem(QString::fromStdString(dm.qr_TabPre.FieldByName("DESPRE").AsString()));
    }
    void TearDown() override {
        tela.reset();
        TdmPedix& dm = dmPedix();
        for (TDataSet* d : {static_cast<TDataSet*>(&dm.qr_Pedido), static_cast<TDataSet*>(&dm.qr_Item),
                            static_cast<TDataSet*>(&dm.qr_TabPre), static_cast<TDataSet*>(&dm.qr_SomaPmc)})
            d->Close();
        dmGeral().Db.Close();
    }

    korvel::test::TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu frm;
    korvel::test::PgTestDatabase db{DemoPedix()};
    std::unique_ptr<TfrmPedix> tela;
};

TEST_F(PrecosTela, TheTableBoxChangesTheTableItShows) {
    AbreDav(dmPedix(), "00000030");
    // an undo changes the workstation's table only
    tela->Desfazendo = true;
    QComboBox& tabelas = Controle<QComboBox>(*tela, "cb_TabPre");
    tabelas.setCurrentIndex(tabelas.findText("Obras"));
    tela->cb_TabPreCloseUp();
    EXPECT_EQ(ConfigTexto("Preco", "CodigoPreco"), "4");
    EXPECT_EQ(dmPedix().qr_Pedido.FieldByName("CODPRE").AsString(), "1");
    EXPECT_TRUE(tela->Precos.TabelaAlterada);
}

TEST_F(PrecosTela, LeavingTheItemsPageAppliesTheMinimumQuantityPromotionsUnlessTheDavIsInvoiced) {
    TdmPedix& dm = dmPedix();
    dm.qr_Plano.Close();
    dm.qr_Plano.SetFiltered(false);
    dm.qr_Plano.Open();
    korvel::test::Exec(dmGeral().Db, "UPDATE kv_pre SET deside = 10 WHERE codmat = '000050' AND codpre = 1");
    korvel::test::Exec(dmGeral().Db, "UPDATE kv_pla SET inddes = 50 WHERE filpgt = '001' AND codpgt = '000001'");
    for (const char* flgest : {"E", "A"}) {
        SCOPED_TRACE(flgest);
        AbreDav(dm, "00000031");
        DefineValores(dm.qr_Pedido, {{"FLGEST", Variant(std::string(flgest))}});
        LocalizaItem(dm.qr_Item, 1, {{"VLRITE", Variant(8.0)}, {"PROMOC", Variant(std::string("Q"))}});
        LocalizaItem(dm.qr_Item, 2,
                     {{"VLRITE", Variant(8.0)}, {"PROMOC", Variant(std::string("Q"))}, {"QTDITE", Variant(1.0)}});
        tela->FichaItensExit();
        const bool faturado = std::string(flgest) == "E";
        for (int numite : {1, 2}) {
            LocalizaItem(dm.qr_Item, numite);
            EXPECT_DOUBLE_EQ(dm.qr_Item.FieldByName("VLRITE").AsFloat(), faturado ? 8 : 9.5) << numite;
            EXPECT_EQ(dm.qr_Item.FieldByName("PROMOC").AsString(), faturado ? "Q" : "N") << numite;
        }
    }
}

} // namespace
