// The field rules of a DAV's items on a document without a window, over the private cluster with the demo catalogue:
// the calculated fields, the checks of a typed quantity, a pre-sale's item replaced, the gates and a first quantity,
// the price and plan rules and a typed line value, with the real recalculation chain and the real write, answered by
// a recording screen.
#include "sales/dav/DocumentoPedix.h"

#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/TestSql.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/tests/PedixTesteBanco.h"
#include "sales/dav/tests/TelaPedixRegistrada.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUTipoEntrega.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/tests/AmbienteShell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using korvel::test::TTelaPedixRegistrada;

class DocumentoCamposItem : public ::testing::Test {
protected:
    void SetUp() override {
        AbreBancoDocumentoPedix(db);
        Exec("SELECT carrega_demo_dav_impostos()");
        TSessao& s = Sessao();
        s.FilialAtual = "001";
        s.UsuarioFilial = "001";
        s.UsuarioCodigo = "000010";
        s.VendedorFilial = "001";
        s.VendedorCodigo = "000010";
        s.ConsumidorFilial = "001";
        s.ConsumidorCodigo = "000001";
        s.TAMCODLOTE = 0;
        s.SEMESTLOTE = 0;
        s.VLDESTEXT = false;
        s.VALIDA_ESTOQUE_PEDIX = true;
        s.PAPHOTO = false;
        s.Permissoes.assign(TSessao::QuantidadePermissoes, false);
        DefineConfig("Preco", "FilialPreco", std::string("001"));
        DefineConfig("Preco", "CodigoPreco", std::string("1"));
        Exec("UPDATE kv_cfg SET filmat_tin = NULL");
        doc = std::make_unique<TDocumentoPedix>(tela, dmGeral().Db);
        doc->TiposEntrega = CarregaTiposEntrega(doc->Dados().Conexao());
        doc->Precos.FilialPrecoTela = "001";
        doc->Precos.CodigoPrecoTela = "1";
    }
    void TearDown() override {
        doc.reset();
        dmGeral().Db.Close();
    }

    void Exec(const std::string& sql) { korvel::test::Exec(dmGeral().Db, sql); }
    TdmPedix& Dm() { return doc->Dados(); }
    TDataSet& itens() { return Dm().qr_Item; }
    // Opens a stored DAV, editable, on the document.
    void Abre(const std::string& tipo, const std::string& numero) {
        TdmPedix& dm = Dm();
        tipo_ = tipo;
        numero_ = numero;
        dm.qr_CFG.Open();
        dm.AbreQueryPedido("001", tipo, numero);
        dm.AbreQueryItens("001", tipo, numero, "001", "1", "001", "IOR.NUMITE", false);
        ASSERT_FALSE(itens().IsEmpty());
        // the header's tax configuration and the items' counters, as the load leaves them; delivered in the
        // branch's own state (the taxes of a delivery to another state leave the items on their last row)
        doc->AbreQueryConfigImpostos();
        DefineValores(dm.qr_Pedido, {{"EENT_SIGEST", Variant::Null()}});
        dm.qr_Pedido.Post();
        int numite = 0, ordite = 0;
        for (itens().First(); !itens().Eof(); itens().Next()) {
            numite = std::max(numite, itens().FieldByName("NUMITE").AsInteger());
            ordite = std::max(ordite, itens().FieldByName("ORDITE").AsInteger());
        }
        doc->SequenciaItem().Define(numite);
        doc->SequenciaOrdem().Define(ordite);
        doc->Editavel = true;
        doc->TipoEscolhido = tipo;
        doc->FilialPedido = "001";
    }
    void VaiPara(int numite) { ASSERT_TRUE(itens().Locate("NUMITE", Variant(numite))); }
    // Sets values of an item as they were last accepted.
    void Item(int numite, const TValores& valores) {
        VaiPara(numite);
        DefineValores(itens(), valores);
        itens().Post();
    }
    // Types a value into a cell of the current row.
    void Muda(const char* campo, const Variant& valor) {
        DefineValores(itens(), {{campo, valor}});
        doc->gd_ItemFieldChanged(itens().FieldByName(campo));
    }
    double Valor(const char* campo) { return itens().FieldByName(campo).AsFloat(); }
    std::string Texto(const char* campo) { return itens().FieldByName(campo).AsString(); }
    // The messages and questions told, as "title: text".
    std::vector<std::string> Mensagens() const {
        std::vector<std::string> m;
        for (std::size_t i = 0; i < tela.Avisos.size(); ++i) {
            const std::string& aviso = tela.Avisos[i];
            m.push_back(tela.Titulos[i] + ": " + (aviso.rfind("? ", 0) == 0 ? aviso.substr(2) : aviso));
        }
        return m;
    }
    void Limpa() {
        tela.Avisos.clear();
        tela.Titulos.clear();
        tela.Tipos.clear();
        tela.Servicos.clear();
        tela.Respostas.clear();
    }
    // A column of a stored item of the open DAV.
    double Gravado(int numite, const char* coluna) {
        TDbQuery q(&dmGeral().Db);
        q.SQL().SetText(std::string("SELECT ") + coluna +
                        " FROM kv_ior WHERE codfil = '001' AND tipped = :TIPPED AND numped = :NUMPED AND numite = "
                        ":NUMITE");
        q.ParamByName("TIPPED").SetAsString(tipo_);
        q.ParamByName("NUMPED").SetAsString(numero_);
        q.ParamByName("NUMITE").SetAsInteger(numite);
        q.Open();
        return q.IsEmpty() ? -1 : q.Fields(0).AsFloat();
    }

    korvel::test::TAmbienteShell ambiente;
    korvel::test::PgTestDatabase db{DemoPedix()};
    TTelaPedixRegistrada tela;
    std::unique_ptr<TDocumentoPedix> doc;
    std::string tipo_, numero_;
};

TEST_F(DocumentoCamposItem, CalculatedFieldsOfARow) {
    Abre("O", "00000012");
    Item(5, {{"VLRENT", Variant(10.0)}, {"VLRITE", Variant(9.0)}, {"QTDITE", Variant(3.0)}, {"VLRABA", Variant(0.0)}});
    doc->CalculaCalcFields();
    const std::pair<const char*, double> esperados[] = {{"TAXDES", -10},   {"VLRDES", -1}, {"VLRCUS", 27},
                                                        {"VLRPGT", 30},    {"TOTDES", -3}, {"VLRDES_DESC", 1},
                                                        {"VLRDES_ACRE", 0}};
    for (auto [campo, valor] : esperados)
        EXPECT_NEAR(Valor(campo), valor, 1e-9) << campo;
    // A lot of 20 % gives the line its rebate; the item's own value stays.
    Item(5, {{"USALOT", Variant(std::string("T"))}, {"LOT_PERABA", Variant(20.0)}, {"OLD_QTDITE", Variant(3.0)}});
    doc->CalculaCalcFields();
    EXPECT_NEAR(Valor("VLRABA"), 6, 1e-9);
    EXPECT_NEAR(Valor("UNI_VLRABA"), 2, 1e-9);
    EXPECT_NEAR(Valor("VLRITE"), 9, 1e-9);
}

// The sale multiple, the limits and the stock of a typed quantity on a stored item of 2 units; an accepted one is
// written.
TEST_F(DocumentoCamposItem, QuantityChecks) {
    const struct {
        const char* Caso;
        double Multiplo;
        const char* Arredonda;
        double VlrIte;
        const char* ValEst;
        double Digitada;
        int Resposta;
        double Fica;
        const char* Mensagem;
    } casos[] = {
        {"raised to the multiple", 6, "T", 250, "F", 7, idYes, 12,
         "Aviso: A quantidade inserida deve ser um número múltiplo do número: 6.\r\nO sistema sugere 12. Deseja "
         "adicionar essa quantidade ao item?"},
        {"raise declined", 6, "T", 250, "F", 7, idNo, 2,
         "Aviso: A quantidade inserida deve ser um número múltiplo do número: 6.\r\nO sistema sugere 12. Deseja "
         "adicionar essa quantidade ao item?"},
        {"on the multiple", 6, "T", 250, "F", 12, idYes, 12, nullptr},
        {"off the multiple", 0.5, "F", 250, "F", 1.25, idYes, 2,
         "Aviso: A quantidade inserida deve ser um número múltiplo do número: 0,5."},
        {"on a half multiple", 0.5, "F", 250, "F", 1.5, idYes, 1.5, nullptr},
        {"multiple without price", 6, "F", 0, "F", 12, idYes, 2, "Aviso: Valor unitário deve ser maior que zero."},
        {"multiple beyond the stock", 6, "F", 250, "T", 600, idNo, 2,
         "Confirmação: Não existe estoque suficiente para esta quantidade neste produto. Continuar?"},
        {"multiple beyond the stock, accepted", 6, "F", 250, "T", 600, idYes, 600,
         "Confirmação: Não existe estoque suficiente para esta quantidade neste produto. Continuar?"},
        {"too large", 0, "F", 250, "F", 1000000, idYes, 2, "Aviso: Quantidade deve ser menor que 999.999,9999."},
        {"largest", 0, "F", 250, "F", 999999.9999, idYes, 999999.9999, nullptr},
        {"zero price", 0, "F", 0, "F", 3, idYes, 2, "Aviso: Valor unitário deve ser maior que zero."},
    };
    Abre("O", "00000012");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Caso);
        Exec(std::string("UPDATE kv_cfg SET arredondam = '") + c.Arredonda + "'");
        Dm().qr_CFG.Close();
        Dm().qr_CFG.Open();
        Item(5, {{"QTDMUL", Variant(c.Multiplo)},
                 {"QTDITE", Variant(2.0)},
                 {"AUX_QTDITE", Variant(2.0)},
                 {"OLD_QTDITE", Variant(2.0)},
                 {"VLRITE", Variant(c.VlrIte)},
                 {"OLD_VLRITE", Variant(c.VlrIte)},
                 {"FLGEST", Variant(std::string("A"))},
                 {"VALEST", Variant(std::string(c.ValEst))},
                 {"FILRES", Variant(std::string("001"))}});
        Limpa();
        tela.RespostaPergunta = c.Resposta;
        const double gravada = Gravado(5, "qtdite");
        Muda("QTDITE", Variant(c.Digitada));
        EXPECT_NEAR(Valor("QTDITE"), c.Fica, 1e-9);
        EXPECT_EQ(Mensagens(), c.Mensagem ? std::vector<std::string>{c.Mensagem} : std::vector<std::string>{});
        if (c.Fica != 2) {
            // An accepted change is written and becomes the last accepted quantity.
            EXPECT_NEAR(Gravado(5, "qtdite"), c.Fica, 1e-9);
            EXPECT_NEAR(Valor("AUX_QTDITE"), c.Fica, 1e-9);
        } else {
            EXPECT_NEAR(Gravado(5, "qtdite"), gravada, 1e-9);
        }
    }
    // The catalogue's DECIMA is a number: 0 refuses a fraction, any other value takes it.
    for (const auto& [decima, fica] : {std::pair{0, 2.0}, std::pair{1, 2.5}}) {
        SCOPED_TRACE(decima);
        Item(5, {{"QTDMUL", Variant(0.0)},
                 {"DECIMA", Variant(decima)},
                 {"QTDITE", Variant(2.0)},
                 {"AUX_QTDITE", Variant(2.0)},
                 {"VLRITE", Variant(250.0)},
                 {"OLD_VLRITE", Variant(250.0)},
                 {"VALEST", Variant(std::string("F"))}});
        Limpa();
        Muda("QTDITE", Variant(2.5));
        EXPECT_NEAR(Valor("QTDITE"), fica, 1e-9);
        EXPECT_EQ(Mensagens(), fica == 2.0 ? std::vector<std::string>{"Aviso: Quantidade não aceita decimais."}
                                           : std::vector<std::string>{});
    }
}

// A pre-sale's item is never edited: after the question it is cancelled, with its services, and a new item takes
// the quantity.
TEST_F(DocumentoCamposItem, PreSaleQuantityReplacesTheItem) {
    Exec("INSERT INTO kv_sav (codfil, sequen, filped, numped, tipped, numite, flgest, valsad, somtot) VALUES"
         " ('001', '1', '001', '00000023', 'P', 1, 'A', 10, 'T')");
    Abre("P", "00000023");
    doc->AbreQueryServicosAdicionais();
    TDataSet& servicos = Dm().qr_SrvAdicionais;
    ASSERT_EQ(servicos.RecordCount(), 1);
    ASSERT_EQ(itens().RecordCount(), 1);
    Item(1, {{"VLRITE", Variant(25.0)},
             {"OLD_VLRITE", Variant(25.0)},
             {"AUX_QTDITE", Variant(1.0)},
             {"QTDENT", Variant(0.0)},
             {"MONTAR", Variant(std::string("F"))}});
    tela.Respostas = {idNo};
    Muda("QTDITE", Variant(3.0));
    EXPECT_NEAR(Valor("QTDITE"), 1, 1e-9);
    EXPECT_EQ(itens().RecordCount(), 1);
    // the item's services offered through the screen
    EXPECT_EQ(tela.Servicos.size(), 1U);
    EXPECT_EQ(servicos.FieldByName("FLGEST").AsString(), "A");

    Limpa();
    tela.Respostas = {idYes};
    Muda("QTDITE", Variant(3.0));
    ASSERT_FALSE(Mensagens().empty());
    EXPECT_EQ(Mensagens().front(), "Confirmação: Não é permitido alterar a quantidade deste item.\n\rEste "
                                   "item será cancelado e um novo item será criado com esta quantidade.");
    ASSERT_EQ(itens().RecordCount(), 2);
    EXPECT_NEAR(Valor("QTDITE"), 3, 1e-9);
    EXPECT_NE(Texto("FLGEST"), "C");
    const int novo = itens().FieldByName("NUMITE").AsInteger();
    // The old item's services are cancelled; the new item is written.
    servicos.First();
    EXPECT_NE(servicos.FieldByName("FLGEST").AsString(), "A");
    EXPECT_NEAR(Gravado(novo, "qtdite"), 3, 1e-9);
    VaiPara(1);
    EXPECT_EQ(Texto("FLGEST"), "C");
    EXPECT_NEAR(Valor("QTDITE"), 1, 1e-9);
}

// The gates and the fields that need a quantity; a first quantity starts the item, prices it, runs its taxes,
// offers its services and writes it.
TEST_F(DocumentoCamposItem, GatesAndFirstQuantity) {
    Abre("O", "00000012");
    Item(5, {{"QTDITE", Variant(0.0)}, {"OLD_QTDITE", Variant(0.0)}, {"FLGEST", Variant(std::string("A"))}});
    Muda("VLRITE", Variant(5.0));
    EXPECT_EQ(Mensagens(),
              std::vector<std::string>{"Aviso: É necessário informar primeiramente a quantidade do item."});
    EXPECT_NEAR(Valor("VLRITE"), 250, 1e-9);

    Item(4, {});
    Limpa();
    Muda("QTDITE", Variant(5.0));
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Aviso: Não é permitido alterar um item cancelado."});
    EXPECT_NEAR(Valor("QTDITE"), 3, 1e-9);

    // A row typed anew with the product of item 5 takes its first quantity.
    VaiPara(5);
    TValores produto;
    for (const char* c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM", "REFPRO", "DESMAT", "VLRITE", "VLRENT", "PRECOV",
                          "TIPENT", "FILRES", "TIPPRO", "PODEMT", "UNIMED", "DECIMA", "VALEST"})
        produto[c] = itens().FieldByName(c).Value();
    produto["MONTAR"] = Variant(std::string("F"));
    produto["PROMOC"] = Variant(std::string("N"));
    produto["CODMUL"] = Variant(0);
    itens().Append();
    doc->Inicializa();
    DefineValores(itens(), produto);
    const int novo = itens().FieldByName("NUMITE").AsInteger();
    ASSERT_TRUE(itens().FieldByName("VLRITESUB").IsNull());
    doc->NumeroPendente = true;
    doc->ItemSemQuantidade = std::to_string(novo);
    Limpa();
    Muda("QTDITE", Variant(2.0));
    EXPECT_EQ(Mensagens(), std::vector<std::string>{});
    EXPECT_EQ(itens().FieldByName("NUMITE").AsInteger(), novo);
    EXPECT_NEAR(Valor("OLD_QTDITE"), 2, 1e-9);
    EXPECT_NEAR(Valor("AUX_QTDITE"), 2, 1e-9);
    EXPECT_EQ(doc->ItemSemQuantidade, "");
    EXPECT_FALSE(doc->NumeroPendente);
    // priced again under the DAV's plan (250 in the table), its taxes run, its services offered through the
    // screen, and written
    EXPECT_NEAR(Valor("VLRITE"), 275, 1e-9);
    EXPECT_FALSE(itens().FieldByName("VLRITESUB").IsNull());
    EXPECT_EQ(tela.Servicos.size(), 1U);
    EXPECT_NEAR(Gravado(novo, "qtdite"), 2, 1e-9);
}

// The price rules with the lot rebate and the agreement, and the plan rules; a refused change puts back the last
// accepted quantity and unit value, an accepted one is written.
TEST_F(DocumentoCamposItem, PriceAndPlanRules) {
    Abre("O", "00000012");
    const struct {
        const char* Caso;
        const char* Regra;
        TValores Item;
        const char* Campo;
        double Digitado;
        int Resposta;
        double VlrIte, TaxDes;
        const char* Mensagem;
    } casos[] = {
        {"discount below the lot's", "", {{"LOT_PERABA", Variant(8.0)}}, "TAXDES", -5, idYes, 230, -8, nullptr},
        {"surcharge less the lot", "", {{"LOT_PERABA", Variant(1.0)}}, "TAXDES", 3, idYes, 255, 2, nullptr},
        {"fixed price", "F", {}, "VLRITE", 260, idYes, 250, 0, ": Este plano não aceita mudanças no preço."},
        {"minimum price raised", "M", {}, "VLRITE", 260, idYes, 260, 4, nullptr},
        {"minimum price cut", "M", {}, "VLRITE", 240, idYes, 250, 0, ": Este plano não aceita descontos."},
        {"within the limit", "", {{"PERDXC", Variant(-5.0)}}, "VLRITE", 212.5, idYes, 212.5, -15, nullptr},
        {"beyond the limit",
         "",
         {{"PERDXC", Variant(-5.0)}},
         "VLRITE",
         212.475,
         idNo,
         250,
         0,
         "Aviso.: Desconto maior que o máximo permitido (15,00%).\r\nAceita desconto maior?"},
        {"agreement written", "F", {{"PERDXC", Variant(-5.0)}}, "TAXDES", -5, idYes, 237.5, -5, nullptr},
        {"promoted",
         "",
         {{"PROMOC", Variant(std::string("Q"))}},
         "TAXDES",
         -5,
         idYes,
         250,
         0,
         ": Produto em Promoção não aceita desconto."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Caso);
        DefineValores(Dm().qr_Pedido, {{"PLA_PREINF", Variant(std::string(c.Regra))}});
        Dm().qr_Pedido.Post();
        Item(5, {{"QTDITE", Variant(2.0)},
                 {"AUX_QTDITE", Variant(2.0)},
                 {"OLD_QTDITE", Variant(2.0)},
                 {"VLRENT", Variant(250.0)},
                 {"VLRITE", Variant(250.0)},
                 {"OLD_VLRITE", Variant(250.0)},
                 {"PRECOV", Variant(250.0)},
                 {"TAXDES", Variant(0.0)},
                 {"DESMAX", Variant(10.0)},
                 {"LOT_PERABA", Variant(0.0)},
                 {"PERDXC", Variant(0.0)},
                 {"VLRDXC", Variant(0.0)},
                 {"FIXDXC", Variant(0.0)},
                 {"VLRABA", Variant(0.0)},
                 {"UNI_VLRABA", Variant(0.0)},
                 {"USALOT", Variant(std::string("F"))},
                 {"PROMOC", Variant(std::string("N"))},
                 {"FLGEST", Variant(std::string("A"))}});
        Item(5, c.Item);
        doc->CalculaCalcFields();
        itens().Post();
        Limpa();
        tela.RespostaPergunta = c.Resposta;
        const double gravado = Gravado(5, "vlrite");
        Muda(c.Campo, Variant(c.Digitado));
        EXPECT_NEAR(Valor("VLRITE"), c.VlrIte, 1e-9);
        EXPECT_NEAR(Valor("TAXDES"), c.TaxDes, 1e-9);
        EXPECT_NEAR(Valor("OLD_VLRITE"), c.Mensagem ? 250 : c.VlrIte, 1e-9);
        std::vector<std::string> esperadas;
        if (c.Mensagem)
            esperadas.push_back(c.Mensagem);
        if (c.Resposta == idNo)
            esperadas.push_back(": Alteração de valor será cancelada.");
        EXPECT_EQ(Mensagens(), esperadas);
        // Written only when nothing was told.
        EXPECT_NEAR(Gravado(5, "vlrite"), esperadas.empty() ? c.VlrIte : gravado, 1e-4);
    }
}

// A typed line value keeps the lot rebate as its least discount; the service hours.
TEST_F(DocumentoCamposItem, LineValueWithLotRebateAndHours) {
    Abre("O", "00000012");
    for (auto [digitado, linha, unitario] : {std::tuple{18.0, 16.0, 8.0}, std::tuple{15.0, 15.0, 7.5}}) {
        SCOPED_TRACE(digitado);
        Item(5, {{"QTDITE", Variant(2.0)},
                 {"AUX_QTDITE", Variant(2.0)},
                 {"OLD_QTDITE", Variant(2.0)},
                 {"VLRENT", Variant(10.0)},
                 {"VLRITE", Variant(10.0)},
                 {"OLD_VLRITE", Variant(10.0)},
                 {"VLRABA", Variant(4.0)},
                 {"UNI_VLRABA", Variant(2.0)},
                 {"LOT_PERABA", Variant(20.0)},
                 {"USALOT", Variant(std::string("T"))},
                 {"DESMAX", Variant(10.0)},
                 {"PERDXC", Variant(0.0)},
                 {"PROMOC", Variant(std::string("N"))},
                 {"FLGEST", Variant(std::string("A"))}});
        DefineValores(Dm().qr_Pedido, {{"PLA_PREINF", Variant(std::string(""))}});
        Dm().qr_Pedido.Post();
        Limpa();
        Muda("VLRCUS", Variant(digitado));
        EXPECT_NEAR(Valor("VLRCUS"), linha, 1e-9);
        EXPECT_NEAR(Valor("VLRITE"), unitario, 1e-9);
        EXPECT_EQ(Mensagens(), std::vector<std::string>{});
    }
    Item(5, {{"INSTAR", Variant(std::string("F"))}});
    Muda("TARPREVIR", Variant(std::string("1:75")));
    EXPECT_EQ(Texto("TARPREVIR"), "");
    EXPECT_EQ(Mensagens(), std::vector<std::string>{": Hora inválida no campo Horas Previstas."});
    Limpa();
    Muda("TARPREVIR", Variant(std::string("2")));
    EXPECT_EQ(Texto("TARPREVIR"), "2:00");
    EXPECT_EQ(itens().FieldByName("TARPRE").AsInteger(), 120);
    EXPECT_EQ(Texto("INSTAR"), "U");
    EXPECT_EQ(Mensagens(), std::vector<std::string>{});
}

// Services of an item: added from the dialog's choice, kept, removed, following the item and summed.
TEST_F(DocumentoCamposItem, ItemServices) {
    Exec("INSERT INTO kv_pro (filmat, codmat, desmat, tippro, perser) VALUES ('001', '000040', 'Montagem', 1, 10)");
    Exec("INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro) VALUES ('001', '000040', '0', '0', 'MONT')");
    Abre("O", "00000012");
    doc->UsaServicos = true;
    TDbDataSet& servicos = Dm().qr_Servicos;
    servicos.Close();
    servicos.ParamByName("CODFIL").SetAsString("001");
    servicos.ParamByName("TIPPED").SetAsString("O");
    servicos.ParamByName("NUMPED").SetAsString("00000012");
    servicos.Open();
    // The services of the item shown, as the row change gives them.
    auto mostra = [&](int numite) {
        servicos.SetFilter("SERITE = '" + std::to_string(numite) + "'");
        servicos.SetFiltered(true);
    };
    auto servicosDe = [&](int numite) {
        VaiPara(numite);
        mostra(numite);
        return servicos.RecordCount();
    };
    Item(5, {{"VLRCUS", Variant(250.0)}, {"VLRITE", Variant(125.0)}, {"VLRPGT", Variant(250.0)}});
    mostra(5);
    auto escolha = [] {
        TStringList l;
        l.Add("001000040");
        return l;
    };
    auto adiciona = [&](TStringList l) { doc->AdicionaServicos(l); };
    // The services of the item when the services dialog opened.
    auto escolhaAnterior = [] {
        auto l = std::make_unique<TStringList>();
        l->Add("001000040");
        return l;
    };
    adiciona(escolha());
    ASSERT_EQ(servicos.RecordCount(), 1);
    EXPECT_NEAR(servicos.FieldByName("VLRCUS").AsFloat(), 25, 1e-9);
    EXPECT_NEAR(servicos.FieldByName("VLRITE").AsFloat(), 12.5, 1e-9);
    EXPECT_EQ(servicos.FieldByName("SERITE").AsInteger(), 5);
    EXPECT_EQ(servicos.FieldByName("QTDITE").AsFloat(), 1);
    EXPECT_EQ(doc->ServicosAoAbrir(), nullptr);

    // The same choice again neither adds nor deletes.
    doc->DefineServicosAnteriores(escolhaAnterior());
    adiciona(escolha());
    EXPECT_EQ(servicos.RecordCount(), 1);

    // The item's value changes: the service follows.
    Item(5, {{"VLRCUS", Variant(300.0)}, {"VLRITE", Variant(150.0)}});
    doc->AjustaServicos(5, true);
    EXPECT_NEAR(servicos.FieldByName("VLRCUS").AsFloat(), 30, 1e-9);
    EXPECT_NEAR(servicos.FieldByName("VLRITE").AsFloat(), 15, 1e-9);

    // Services of two items are summed whatever the current item.
    Item(6, {{"VLRCUS", Variant(100.0)}, {"VLRITE", Variant(100.0)}, {"VLRPGT", Variant(100.0)}});
    mostra(6);
    adiciona(escolha());
    EXPECT_NEAR(doc->SomaServicos(), 40, 1e-9);
    EXPECT_EQ(servicos.RecordCount(), 1);
    EXPECT_EQ(servicosDe(5), 1);

    // Nothing ticked: the item's services go.
    doc->DefineServicosAnteriores(escolhaAnterior());
    adiciona(TStringList());
    EXPECT_EQ(servicos.RecordCount(), 0);
    EXPECT_EQ(servicosDe(6), 1);
    EXPECT_NEAR(doc->SomaServicos(), 10, 1e-9);
}

} // namespace
