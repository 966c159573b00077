// Freight of the DAV (typed freight spread over the items and the policy calculation's refusals on a document alone;
// the policy calculation with the demo vehicles and the freight field with the direct header update on the screen)
// and the delivery types of the DAV and its items, on DAV 00000012 of the private cluster.
#include "sales/dav/tests/DocumentoCalculoTeste.h"
#include "sales/dav/tests/PedixCalculoTeste.h"

#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/BuscaParceiro.h"
#include "sales/dav/tests/ControleTela.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUTipoEntrega.h"
#include "sales/shell/ConfiguracaoEstacao.h"

#include <gmock/gmock.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>

#include <filesystem>

namespace {

using korvel::test::Controle;
using korvel::test::TPedixCalculo;
using ::testing::HasSubstr;

// The plan and the taxes are recorded: their own tests cover them (the freight rows configure no consumer-sale
// nature for the taxes).
class TPedixFrete : public TPedixCalculo {
public:
    // Only the call is noted, so a test can check that the plan and the taxes were asked for, and
    // in which order, without needing their data.
    void CalculaPlano() override { Chamadas.push_back("CalculaPlano"); }
    void CalculaImpostos(TDataSet&, TDataSet&, TDataSet&, bool) override { Chamadas.push_back("CalculaImpostos"); }
};

// One item row: state, delivery type, product kind, quantity, unit value, gross weight of a unit.
struct TItemTeste {
    // Numero is the NUMITE of one of the DAV's six rows. Estado goes to FLGEST, where the tests
    // use A for an open item, C for a cancelled one and E for an invoiced one.
    int Numero;
    const char* Estado;
    const char* Tipo;
    const char* Produto;
    double Quantidade, Valor, Peso;
};

// Runs the freight rules through the real screen: the base class builds the form, SetUp brings DAV
// 00000012 to a known state without freight, and the tests set controls and call their handlers
// directly.
class FretePedix : public korvel::test::TotaisPedix {
protected:
    // The object made here must be a TPedixFrete, because SetUp casts the screen to that type
    // without a check.
    std::unique_ptr<TPedixCalculo> NovaTela() override { return std::make_unique<TPedixFrete>(); }

    void SetUp() override {
        TotaisPedix::SetUp();
        Exec("SELECT carrega_demo_frete()");
        t = static_cast<TPedixFrete*>(tela.get());
        dmPedix().qr_Parcelas.Close();
        // The freight and delivery options are ticked on the menu before the configuration is
        // opened again and the lists are loaded.
        for (const char* m : {"mnFrete", "mnEntrega"})
            frm.Componente(m)->setChecked(true);
        // An open query keeps the rows it has read, so it is reopened to see what the demo load
        // wrote.
        dmPedix().qr_CFG.Close();
        dmPedix().qr_CFG.Open();
        t->TiposEntrega = CarregaTiposEntrega(dmGeral().Db);
        // The demo vehicles and policies came after the screen's lists.
        dmDominio().CarregaComboPadrao(Controle<TMappedComboBox>(*t, "DBCODVEI"), 131);
        dmDominio().CarregaComboPadrao(Controle<TMappedComboBox>(*t, "DBCODFRE"), 129);
        // The plan accepts any discount; no freight, vehicle or policy yet.
        Define(H(), {{"PLA_DE1MIN", Variant(-100.0)},
                     {"PLA_DE1MAX", Variant(100.0)},
                     {"PLA_PRIIDE", Variant(0.0)},
                     {"VLRDES", Variant(0.0)},
                     {"VLRFRE", Variant(0.0)},
                     {"OLD_VLRFRE", Variant(0.0)},
                     {"VLRFRE_CALC", Variant(0.0)},
                     {"FLGEST", Variant(std::string("A"))},
                     {"TIPENT", Variant(std::string("1"))},
                     {"CODVEI", Variant::Null()},
                     {"CODFRE", Variant::Null()},
                     {"PESMAX", Variant(0.0)},
                     {"EENT_REGIAO", Variant(1)}});
        // Drops the messages given while the fixture was prepared, so that a test sees only those
        // of its own actions.
        ambiente.Mensagens.clear();
    }

    static void Exec(const std::string& sql) { korvel::test::Exec(dmGeral().Db, sql); }
    static std::string Texto(const std::string& sql) { return korvel::test::Scalar(dmGeral().Db, sql); }
    static TDataSet& H() { return dmPedix().qr_Pedido; }
    static TDataSet& I() { return dmPedix().qr_Item; }
    // Joins title and text, so one comparison covers both the kind of message and its wording.
    std::vector<std::string> Mensagens() const {
        std::vector<std::string> m;
        for (const TMessageRequest& r : ambiente.Mensagens)
            m.push_back(r.Caption + ": " + r.Text);
        return m;
    }
    // The six rows of the DAV: the listed ones as given, the others cancelled.
    void Itens(std::initializer_list<TItemTeste> pItens) { Itens(std::vector<TItemTeste>(pItens)); }
    // Brings all six rows to a known state, whatever an earlier case left in them, then totals the
    // document. An item not listed ends up cancelled.
    void Itens(const std::vector<TItemTeste>& pItens) {
        // The 5.00 of freight is a marker. A row that still shows 5 was not touched by the
        // calculation, while a spread writes 0 even on rows that take no share.
        for (int n = 1; n <= 6; ++n)
            DefineItem(n, {{"FLGEST", Variant(std::string("C"))},
                           {"VLRFRE", Variant(5.0)},
                           {"VLRFREORI", Variant(5.0)},
                           {"ISEICM", Variant(0.0)},
                           {"SUBFRE", Variant(0.0)},
                           {"SUBTSF", Variant(0.0)},
                           {"DESFRE", Variant(0.0)},
                           {"VINCULO_COMPRA", Variant(std::string("F"))}});
        for (const TItemTeste& i : pItens)
            DefineItem(i.Numero, {{"FLGEST", Variant(std::string(i.Estado))},
                                  {"TIPENT", Variant(std::string(i.Tipo))},
                                  {"TIPPRO", Variant(std::string(i.Produto))},
                                  {"QTDITE", Variant(i.Quantidade)},
                                  {"VLRITE", Variant(i.Valor)},
                                  {"PESBRU", Variant(i.Peso)}});
        // Goes back to the first item and recomputes the totals, so that the header agrees with
        // the rows before any freight is spread.
        I().First();
        t->CalculeTotal();
        // Totalling may ask for the plan or the taxes; those calls are dropped so that Chamadas
        // starts empty for the action under test.
        t->Chamadas.clear();
    }
    // Finding the row moves the item cursor and leaves it there. A test that then acts on the
    // current item must locate it again.
    static double Frete(int numite, const char* campo = "VLRFRE") {
        EXPECT_TRUE(I().Locate("NUMITE", Variant(numite)));
        return I().FieldByName(campo).AsFloat();
    }
    // Reads items 1 to 6 in order, which leaves the cursor on item 6.
    std::vector<double> Fretes(const char* campo = "VLRFRE") {
        std::vector<double> v;
        for (int n = 1; n <= 6; ++n)
            v.push_back(Frete(n, campo));
        return v;
    }
    static std::string Cab(const char* campo) { return H().FieldByName(campo).AsString(); }
    // The header's vehicle chosen in its combo.
    void Veiculo(const char* codigo) {
        // The combo is given its value and the close-up handler is called directly, as if the user
        // had picked the vehicle from the list.
        Controle<TMappedComboBox>(*t, "DBCODVEI").SetValue(codigo);
        t->DBCODVEICloseUp();
    }

    // A typed view of the screen that the base fixture owns in tela; it must not be deleted here.
    TPedixFrete* t = nullptr;
};

// The document alone on DAV 00000012 of its own data module, the workstation's freight and delivery options on; the
// plan and the taxes recorded as on the screen.
class TDocumentoFrete : public korvel::test::TDocumentoCalculo {
public:
    using TDocumentoCalculo::TDocumentoCalculo;
    void CalculaPlano() override { Chamadas.push_back("CalculaPlano"); }
    void CalculaImpostos(TDataSet&, TDataSet&, TDataSet&, bool) override { Chamadas.push_back("CalculaImpostos"); }
};

// The same starting state as FretePedix, but on the document object without a form. Messages are
// collected by the stand-alone tela object, so the rules are checked apart from the controls.
class FreteDocumento : public korvel::test::TotaisDocumento {
protected:
    // The document receives tela as the place for its messages, and Mensagens reads them back from
    // there.
    std::unique_ptr<korvel::test::TDocumentoCalculo> NovoDocumento() override {
        return std::make_unique<TDocumentoFrete>(tela, dmGeral().Db);
    }
    void SetUp() override {
        TotaisDocumento::SetUp();
        korvel::test::Exec(dmGeral().Db, "SELECT carrega_demo_frete()");
        TdmPedix& dm = Dm();
        dm.qr_Parcelas.Close();
        // These two flags do for the document what the ticked menu options do for the screen.
        doc->UsaFrete = doc->UsaEntrega = true;
        dm.qr_CFG.Close();
        dm.qr_CFG.Open();
        doc->TiposEntrega = CarregaTiposEntrega(dmGeral().Db);
        Define(H(), {{"PLA_DE1MIN", Variant(-100.0)},
                     {"PLA_DE1MAX", Variant(100.0)},
                     {"PLA_PRIIDE", Variant(0.0)},
                     {"VLRDES", Variant(0.0)},
                     {"VLRFRE", Variant(0.0)},
                     {"OLD_VLRFRE", Variant(0.0)},
                     {"VLRFRE_CALC", Variant(0.0)},
                     {"FLGEST", Variant(std::string("A"))},
                     {"TIPENT", Variant(std::string("1"))},
                     {"CODVEI", Variant::Null()},
                     {"CODFRE", Variant::Null()},
                     {"PESMAX", Variant(0.0)},
                     {"EENT_REGIAO", Variant(1)}});
    }

    TDataSet& H() { return Dm().qr_Pedido; }
    TDataSet& I() { return Dm().qr_Item; }
    // The messages the screen was told, as "title: text".
    std::vector<std::string> Mensagens() const {
        // Avisos and Titulos run in parallel: the same index gives the text and the title of one
        // message.
        std::vector<std::string> m;
        for (size_t i = 0; i < tela.Avisos.size(); ++i)
            m.push_back(tela.Titulos[i] + ": " + tela.Avisos[i]);
        return m;
    }
    // The six rows of the DAV: the listed ones as given, the others cancelled.
    void Itens(std::initializer_list<TItemTeste> pItens) { Itens(std::vector<TItemTeste>(pItens)); }
    void Itens(const std::vector<TItemTeste>& pItens) {
        // Works as on the screen: six cancelled rows with a marker of 5.00, then the listed rows
        // laid over them, so untouched freight can be told from a computed 0.
        for (int n = 1; n <= 6; ++n)
            DefineItem(n, {{"FLGEST", Variant(std::string("C"))},
                           {"VLRFRE", Variant(5.0)},
                           {"VLRFREORI", Variant(5.0)},
                           {"ISEICM", Variant(0.0)},
                           {"SUBFRE", Variant(0.0)},
                           {"SUBTSF", Variant(0.0)},
                           {"DESFRE", Variant(0.0)},
                           {"VINCULO_COMPRA", Variant(std::string("F"))}});
        for (const TItemTeste& i : pItens)
            DefineItem(i.Numero, {{"FLGEST", Variant(std::string(i.Estado))},
                                  {"TIPENT", Variant(std::string(i.Tipo))},
                                  {"TIPPRO", Variant(std::string(i.Produto))},
                                  {"QTDITE", Variant(i.Quantidade)},
                                  {"VLRITE", Variant(i.Valor)},
                                  {"PESBRU", Variant(i.Peso)}});
        I().First();
        doc->CalculeTotal();
        doc->Chamadas.clear();
    }
    double Frete(int numite, const char* campo = "VLRFRE") {
        EXPECT_TRUE(I().Locate("NUMITE", Variant(numite)));
        return I().FieldByName(campo).AsFloat();
    }
    std::vector<double> Fretes(const char* campo = "VLRFRE") {
        std::vector<double> v;
        for (int n = 1; n <= 6; ++n)
            v.push_back(Frete(n, campo));
        return v;
    }
};

// In the first case the items are worth 2 × 30 = 60 and 1 × 40 = 40, so a freight of 100 splits
// into 60 and 40. With three equal items each share rounds to 33.33, the sum is 99.99, and the
// missing 0.01 goes to the first item, giving 33.34.
TEST_F(FreteDocumento, TypedFreightIsSpreadByValueWithTheRemainderOnTheFirstSharingItem) {
    struct Caso {
        const char* Nome;
        bool PorItem;
        std::vector<TItemTeste> Itens;
        std::vector<double> Esperado;
    } casos[] = {
        {"by value", false, {{1, "A", "1", "0", 2, 30, 1}, {2, "A", "2", "0", 1, 40, 1}}, {60, 40, 0, 0, 0, 0}},
        {"three equal items",
         false,
         {{1, "A", "1", "0", 1, 10, 1}, {2, "A", "1", "0", 1, 10, 1}, {3, "A", "2", "0", 1, 10, 1}},
         {33.34, 33.33, 33.33, 0, 0, 0}},
        {"a service shares nothing",
         false,
         {{1, "A", "1", "1", 1, 50, 0}, {2, "A", "1", "0", 1, 20, 1}},
         {0, 100, 0, 0, 0, 0}},
        {"customer carries, cancelled, collected without per-item delivery",
         false,
         {{1, "A", "0", "0", 1, 50, 1},
          {2, "C", "1", "0", 1, 50, 1},
          {3, "A", "3", "0", 1, 25, 1},
          {4, "A", "1", "0", 3, 25, 1}},
         {0, 0, 25, 75, 0, 0}},
        {"collected with per-item delivery",
         true,
         {{1, "A", "0", "0", 1, 50, 1}, {3, "A", "3", "0", 1, 25, 1}, {4, "A", "1", "0", 3, 25, 1}},
         {0, 0, 0, 100, 0, 0}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.Nome);
        // Decides whether a collected item, type 3, takes a share. With F, items worth 25 and 75
        // pay 25 and 75; with T the collected one drops out and the other pays the whole 100.
        doc->EnviarEntrega = c.PorItem ? "T" : "F";
        Itens(c.Itens);
        Define(H(), {{"VLRFRE", Variant(100.0)}});
        doc->RateiaFreteItens(false);
        // The vectors are compared exactly, so the shares must be rounded to cents. An unrounded
        // third of 100 would not equal 33.33.
        EXPECT_EQ(Fretes(), c.Esperado);
        // No item has a subsidy here, so the freight before subsidies equals the final one.
        EXPECT_EQ(Fretes("VLRFREORI"), c.Esperado);
    }
}

TEST_F(FreteDocumento, FailedCalculationShowsTheValidationAndWritesNothing) {
    // The unit value of 0 is the one thing wrong: vehicle, policy and maximum weight are filled in
    // below, so the refusal must come from the item's value.
    Itens({{1, "A", "1", "0", 2, 0, 10}});
    // The typed 7.00 is a marker in the current and the old freight, to show that a failed
    // calculation doesn't overwrite the header.
    Define(H(), {{"CODVEI", Variant(3)},
                 {"CODFRE", Variant(3)},
                 {"PESMAX", Variant(100.0)},
                 {"VLRFRE", Variant(7.0)},
                 {"OLD_VLRFRE", Variant(7.0)}});
    doc->CalculeFrete(true, false);
    ASSERT_EQ(Mensagens().size(), 1u);
    EXPECT_THAT(Mensagens()[0], HasSubstr("Validação: "));
    EXPECT_THAT(Mensagens()[0], HasSubstr("É obrigatório informar o Valor do Item."));
    // The three values are those set before the call: 7 in the header, 0 computed and the marker 5
    // on the item.
    EXPECT_DOUBLE_EQ(H().FieldByName("VLRFRE").AsFloat(), 7);
    EXPECT_DOUBLE_EQ(H().FieldByName("VLRFRE_CALC").AsFloat(), 0);
    EXPECT_DOUBLE_EQ(Frete(1), 5);
    EXPECT_FALSE(Dm().qr_Dfre.Active());
}

TEST_F(FreteDocumento, InvoicedOrCancelledHeaderKeepsEveryFreight) {
    Itens({{1, "A", "1", "0", 2, 30, 50}});
    for (const char* estado : {"E", "C"}) {
        SCOPED_TRACE(estado);
        // Vehicle, policy and weight are valid, so only the header's state can stop the
        // calculation.
        Define(H(), {{"FLGEST", Variant(std::string(estado))},
                     {"VLRFRE", Variant(100.0)},
                     {"CODVEI", Variant(3)},
                     {"CODFRE", Variant(3)},
                     {"PESMAX", Variant(100.0)}});
        doc->CalculeFrete(true, false);
        // The spread is called on its own as well, because it must refuse a closed header even
        // when it is not reached through CalculeFrete.
        doc->RateiaFreteItens(true);
        EXPECT_DOUBLE_EQ(H().FieldByName("VLRFRE").AsFloat(), 100);
        // Each row still holds the marker 5.00. A spread of the 100.00 would have put it all on
        // item 1 and 0 on the others.
        EXPECT_EQ(Fretes(), (std::vector<double>(6, 5.0)));
    }
    EXPECT_TRUE(Mensagens().empty());
}

TEST_F(FretePedix, ConsumerSaleCustomerCarriesFreightOnlyOnAQuoteWithTheSetting) {
    Itens({{1, "A", "1", "0", 2, 30, 1}});
    // Each case gives the setting, the delivery type, the freight that should remain of the typed
    // 50.00 and the message. Only type 6 together with the setting keeps it.
    struct Caso {
        bool ApenasOrcamento;
        const char* Tipo;
        double Frete;
        const char* Mensagem;
    } casos[] = {
        {false, "1", 0,
         "Informação: Não é permitido informar frete para cliente Venda ao Consumidor.\r\nO valor será "
         "zerado."},
        {false, "6", 0,
         "Informação: Não é permitido informar frete para cliente Venda ao Consumidor.\r\nO valor será "
         "zerado."},
        {true, "1", 0,
         "Informação: É permitido informar frete para cliente Venda ao Consumidor apenas para o tipo de "
         "entrega \"Apenas Orçamento\".\r\nO valor será zerado."},
        {true, "6", 50, "Aviso: Frete incluído no parcelamento."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.Tipo) + (c.ApenasOrcamento ? " with the setting" : ""));
        DefineConfig("Config", "FreteApenasOrcamento", c.ApenasOrcamento);
        // The type is set in the combo here and in the header's TIPENT below, so the two agree
        // whichever of them the handler reads.
        Controle<TMappedComboBox>(*t, "cb_Transpor").SetValue(c.Tipo);
        t->LimpaAvisosFrete();
        // The old freight goes back to 0 in each case, so that 50.00 counts as a newly typed value
        // and not as one accepted before.
        Define(H(), {{"FILCLI", Variant(std::string("001"))},
                     {"CODCLI", Variant(std::string("000001"))},
                     {"TIPENT", Variant(std::string(c.Tipo))},
                     {"VLRFRE", Variant(50.0)},
                     {"OLD_VLRFRE", Variant(0.0)}});
        ambiente.Mensagens.clear();
        t->ed_FreteExit(&Controle<QLineEdit>(*t, "ed_Frete"));
        EXPECT_DOUBLE_EQ(H().FieldByName("VLRFRE").AsFloat(), c.Frete);
        // EMIDES follows the freight: T when an amount remains to be included in the installments,
        // F once it has been zeroed.
        EXPECT_EQ(Cab("EMIDES"), c.Frete > 0 ? "T" : "F");
        // Only the presence of the message is required, as the handler may show others beside it.
        EXPECT_THAT(Mensagens(), ::testing::Contains(std::string(c.Mensagem)));
    }
    // Computed for the consumer-sale customer outside a quote, the freight goes to 0 without a message.
    Define(H(), {{"TIPENT", Variant(std::string("1"))}, {"VLRFRE", Variant(50.0)}});
    Controle<TMappedComboBox>(*t, "cb_Transpor").SetValue("1");
    ambiente.Mensagens.clear();
    // This goes through the calculation instead of the field's exit handler, and it is the exit
    // handler that explains the zeroing to the user.
    t->CalculeFrete(true, false);
    EXPECT_DOUBLE_EQ(H().FieldByName("VLRFRE").AsFloat(), 0);
    EXPECT_TRUE(Mensagens().empty()) << Mensagens().front();
}

// Item 1 weighs 5 × 50 = 250 kg, which needs 3 loads of 100 kg. Item 2 is carried by the customer,
// so its 500 kg don't count; with them the weight would be 750 kg and 8 loads.
TEST_F(FretePedix, WeightLimitIsShownOncePerDavAndAgainAfterAVehicleChoice) {
    // 5 × 50 kg delivered on a vehicle of 100 kg a load: 3 loads of 100.00.
    Itens({{1, "A", "1", "0", 5, 20, 50}, {2, "A", "0", "0", 1, 10, 500}});
    const std::string aviso = "Aviso: Limite de peso para 3 carga(s) atingido. Será necessário outro pedido.";
    Veiculo("3");
    EXPECT_EQ(Cab("CODFRE"), "3");
    // The order matters: the weight limit is announced by the calculation before the notice about
    // the installments.
    EXPECT_EQ(Mensagens(), (std::vector<std::string>{aviso, "Aviso: Frete incluído no parcelamento."}));
    EXPECT_EQ(H().FieldByName("QTDENT").AsInteger(), 3);
    EXPECT_DOUBLE_EQ(H().FieldByName("VLRFRE").AsFloat(), 300);
    EXPECT_DOUBLE_EQ(H().FieldByName("VLRFRE_CALC").AsFloat(), 300);
    EXPECT_EQ(Cab("EMIDES"), "T");
    // Item 1 is the only one delivered, so it bears the whole 3 × 100.00 and the carried item gets
    // 0.
    EXPECT_EQ(Fretes(), (std::vector<double>{300, 0, 0, 0, 0, 0}));
    // A freight computed by a policy can't be typed over, and the button that explains this
    // appears along with the lock.
    EXPECT_TRUE(Controle<QLineEdit>(*t, "ed_Frete").isReadOnly());
    EXPECT_FALSE(Controle<QToolButton>(*t, "bt_frete_explicacao").isHidden());
    // The header went straight to the database.
    EXPECT_EQ(Texto("SELECT vlrfre || '|' || emides FROM kv_orc WHERE numped = '00000012'"), "300.0000|T");
    // From here on, a plain recalculation must stay silent although the weight is still over the
    // limit.
    ambiente.Mensagens.clear();
    t->CalculeFrete(true, false);
    EXPECT_TRUE(Mensagens().empty());
    // Choosing the vehicle again, even the same one, brings back the weight warning but not the
    // installments notice, which has already been given.
    Veiculo("3");
    EXPECT_EQ(Mensagens(), (std::vector<std::string>{aviso}));
}

TEST_F(FretePedix, SubsidiesLeaveTheFreightBeforeThemInVLRFREORI) {
    Itens({{1, "A", "1", "0", 1, 100, 10}, {2, "A", "2", "0", 1, 100, 10}});
    // Set after Itens, which writes 0 to SUBTSF on each row.
    DefineItem(1, {{"SUBTSF", Variant(50.0)}});
    Veiculo("3");
    // One load of 100.00 split by value; the first item's half of its share is subsidised.
    EXPECT_EQ(Fretes("VLRFREORI"), (std::vector<double>{50, 50, 0, 0, 0, 0}));
    // The two items weigh 20 kg together, so one load is enough, and equal values give each of
    // them 50.00. VLRFREORI keeps that share, while VLRFRE is what remains after the subsidy.
    EXPECT_LT(Frete(1), 50);
    EXPECT_DOUBLE_EQ(Frete(2), 50);
    // The header charges the sum of the items after subsidies, not the 100.00 of the load.
    EXPECT_DOUBLE_EQ(H().FieldByName("VLRFRE").AsFloat(), Frete(1) + Frete(2));
}

TEST_F(FretePedix, RegionPolicyNeedsTheAddressRegionAndABand) {
    // The item weighs 2 × 100 = 200 kg, well inside the band, so a later failure can come only
    // from the region and not from the weight.
    Itens({{1, "A", "1", "0", 2, 30, 100}});
    // Region 1 has the band 0 to 1,000 kg of 80.00.
    Veiculo("4");
    EXPECT_DOUBLE_EQ(H().FieldByName("VLRFRE").AsFloat(), 80);
    // Region 2 has no band: warned, the vehicle and the freight stay.
    Define(H(), {{"EENT_REGIAO", Variant(2)}});
    ambiente.Mensagens.clear();
    // A region without a band is treated more mildly than a missing region: the user is warned,
    // and the last good freight of 80.00 stays.
    t->CalculeFrete(true, false);
    ASSERT_EQ(Mensagens().size(), 1u);
    EXPECT_THAT(Mensagens()[0], HasSubstr("mas não foram encontradas faixas de frete para a região do cliente."));
    EXPECT_EQ(Cab("CODVEI"), "4");
    EXPECT_DOUBLE_EQ(H().FieldByName("VLRFRE").AsFloat(), 80);
    // No region: vehicle, policy and freight are cleared.
    Define(H(), {{"EENT_REGIAO", Variant(0)}});
    ambiente.Mensagens.clear();
    t->CalculeFrete(true, false);
    // Only the first message is checked, because clearing the vehicle and the policy may bring
    // further ones.
    ASSERT_FALSE(Mensagens().empty());
    EXPECT_THAT(Mensagens()[0], HasSubstr("e o cliente não tem uma região cadastrada nesse endereço."));
    EXPECT_EQ(Cab("CODVEI"), "");
    EXPECT_EQ(Cab("CODFRE"), "");
    EXPECT_DOUBLE_EQ(H().FieldByName("VLRFRE").AsFloat(), 0);
    // With the policy gone, the freight can be typed by hand again.
    EXPECT_FALSE(Controle<QLineEdit>(*t, "ed_Frete").isReadOnly());
}

TEST_F(FretePedix, RegionVehicleIsRefusedWhileADeliveredMaterialItemHasNoWeight) {
    t->EnviarEntrega = "T";
    // Both items weigh nothing, but item 2 is carried by the customer, so the refusal rests on
    // item 1, which has to be delivered.
    Itens({{1, "A", "1", "0", 2, 30, 0}, {2, "A", "0", "0", 1, 10, 0}});
    Veiculo("4");
    ASSERT_EQ(Mensagens().size(), 1u);
    EXPECT_THAT(Mensagens()[0], HasSubstr("só aceita itens com peso."));
    // The choice is undone in full: neither the vehicle nor its policy stays in the header.
    EXPECT_EQ(Cab("CODVEI"), "");
    EXPECT_EQ(Cab("CODFRE"), "");
    // Without per-item delivery the weights are not asked for.
    t->EnviarEntrega = "F";
    ambiente.Mensagens.clear();
    Veiculo("4");
    EXPECT_EQ(Cab("CODFRE"), "4");
}

TEST_F(FretePedix, VehicleWithoutPolicyAsksToZeroATypedFreight) {
    Itens({{1, "A", "1", "0", 2, 30, 1}, {2, "A", "2", "0", 1, 40, 1}});
    // The question is asked only because there is a typed freight to lose, so 50.00 is put in
    // first.
    Define(H(), {{"VLRFRE", Variant(50.0)}});
    ambiente.Respostas = {idNo};
    Veiculo("5");
    ASSERT_FALSE(Mensagens().empty());
    EXPECT_THAT(Mensagens()[0], HasSubstr("Veículo referência não possui política de frete. Deseja zerar o frete?"));
    EXPECT_DOUBLE_EQ(H().FieldByName("VLRFRE").AsFloat(), 50);
    // No keeps the amount, yet it is still spread over the items: values of 60 and 40 turn 50.00
    // into 30 and 20.
    EXPECT_EQ(Fretes(), (std::vector<double>{30, 20, 0, 0, 0, 0}));
    // Yes zeroes it and the items.
    Define(H(), {{"OLD_VLRFRE", Variant(50.0)}});
    ambiente.Respostas = {idYes};
    Veiculo("5");
    EXPECT_DOUBLE_EQ(H().FieldByName("VLRFRE").AsFloat(), 0);
    EXPECT_EQ(Fretes(), (std::vector<double>(6, 0.0)));
}

// Values of 60 and 40 split the 40.00 into 24 and 16. The test then follows the amount into the
// database, the old value kept for comparison and the calls for plan and taxes.
TEST_F(FretePedix, TypedFreightGoesToTheHeaderTheInstallmentsAndTheItems) {
    Itens({{1, "A", "1", "0", 2, 30, 1}, {2, "A", "2", "0", 1, 40, 1}});
    // The header field and the text of the control are both set, since the handler is called
    // directly and no typing carries the value from one to the other.
    Define(H(), {{"VLRFRE", Variant(40.0)}});
    Controle<QLineEdit>(*t, "ed_Frete").setText("40,00");
    t->ed_FreteExit(&Controle<QLineEdit>(*t, "ed_Frete"));
    EXPECT_EQ(Mensagens(), (std::vector<std::string>{"Aviso: Frete incluído no parcelamento."}));
    EXPECT_EQ(Texto("SELECT vlrfre || '|' || emides FROM kv_orc WHERE numped = '00000012'"), "40.0000|T");
    // OLD_VLRFRE now holds the last accepted amount, which is what the negative entry below falls
    // back to.
    EXPECT_DOUBLE_EQ(H().FieldByName("OLD_VLRFRE").AsFloat(), 40);
    EXPECT_EQ(Fretes(), (std::vector<double>{24, 16, 0, 0, 0, 0}));
    // The plan is asked for before the taxes, and each of them once.
    EXPECT_EQ(t->Chamadas, (std::vector<std::string>{"CalculaPlano", "CalculaImpostos"}));
    EXPECT_TRUE(t->FPlanoPendente);
    // A negative freight goes back to the last accepted one; the notice is not shown again.
    ambiente.Mensagens.clear();
    // -5 is refused and the header returns to 40, taken from OLD_VLRFRE.
    Define(H(), {{"VLRFRE", Variant(-5.0)}});
    t->ed_FreteExit(&Controle<QLineEdit>(*t, "ed_Frete"));
    EXPECT_DOUBLE_EQ(H().FieldByName("VLRFRE").AsFloat(), 40);
    // 60.00 is a valid change, but the user has already been told that freight goes into the
    // installments, so no message appears.
    Define(H(), {{"VLRFRE", Variant(60.0)}});
    t->ed_FreteExit(&Controle<QLineEdit>(*t, "ed_Frete"));
    EXPECT_TRUE(Mensagens().empty());
}

TEST_F(FretePedix, ManualFreightSwitchClearsThePolicyAndUntickedRestoresIt) {
    // One item of 50 kg fits in a single load of vehicle 3, which gives the 100.00 expected when
    // the policy returns.
    Itens({{1, "A", "1", "0", 1, 30, 50}});
    Veiculo("3");
    Controle<QCheckBox>(*t, "ck_FreteManual").setChecked(true);
    t->ck_FreteManualClick();
    EXPECT_EQ(Cab("CODFRE"), "");
    // The vehicle stays in the header; the policy code 3 is found again when the box is unticked.
    EXPECT_EQ(Cab("CODVEI"), "3");
    EXPECT_FALSE(Controle<QLineEdit>(*t, "ed_Frete").isReadOnly());
    EXPECT_TRUE(Controle<QToolButton>(*t, "bt_frete_explicacao").isHidden());
    Controle<QCheckBox>(*t, "ck_FreteManual").setChecked(false);
    // Unticking brings the policy back, recomputes the freight and locks the field again.
    t->ck_FreteManualClick();
    EXPECT_EQ(Cab("CODFRE"), "3");
    EXPECT_TRUE(Controle<QLineEdit>(*t, "ed_Frete").isReadOnly());
    EXPECT_DOUBLE_EQ(H().FieldByName("VLRFRE").AsFloat(), 100);
    ambiente.Mensagens.clear();
    t->bt_frete_explicacaoClick();
    ASSERT_EQ(Mensagens().size(), 1u);
    EXPECT_THAT(Mensagens()[0], HasSubstr("Aviso: Campo frete está definido somente leitura"));
    // The freight fields as the salesperson sees them.
    t->resize(900, 600);
    t->show();
    Controle<QTabWidget>(*t, "Fichario").setCurrentWidget(&Controle<QWidget>(*t, "FichaDados"));
    // Pending paint and layout events are handled before the picture is taken, so that it shows
    // the page just selected.
    QApplication::processEvents();
    const std::filesystem::path pasta = std::filesystem::path(KORVEL_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(pasta);
    EXPECT_TRUE(Controle<QWidget>(*t, "FichaDados")
                    .grab()
                    .save(QString::fromStdString((pasta / "frmpedix_frete.png").string())));
    Controle<QTabWidget>(*t, "Fichario").setCurrentWidget(&Controle<QWidget>(*t, "FichaOutros"));
    QApplication::processEvents();
    EXPECT_TRUE(Controle<QWidget>(*t, "FichaOutros")
                    .grab()
                    .save(QString::fromStdString((pasta / "frmpedix_veiculo.png").string())));
    t->hide();
}

TEST_F(FretePedix, CarrierIsConfirmedWithItsCodePaddedAndOnlyOnceChanged) {
    std::vector<std::string> buscas;
    // Takes the place of the partner search for this test. It records the branch and code received
    // and hands back a different code, so the test can tell what was asked from what was found.
    DefineBuscaParceiro([&buscas](TTipoBuscaParceiro, std::string& FilCli, std::string& CodCli, bool) {
        buscas.push_back(FilCli + "|" + CodCli);
        FilCli = "001";
        CodCli = "000300";
        return true;
    });
    Controle<QTabWidget>(*t, "Fichario").setCurrentWidget(&Controle<QWidget>(*t, "FichaOutros"));
    // A branch without a code is not enough to look for a carrier, so leaving the field calls no
    // search.
    Controle<TMappedComboBox>(*t, "DBFILTRA").SetValue("001");
    t->DBFILTRAExit();
    EXPECT_TRUE(buscas.empty());
    Controle<QLineEdit>(*t, "DBCODTRA").setText("300");
    t->DBFILTRAExit();
    // The code goes to the search padded with blanks on the left to six characters, so 300 becomes
    // three blanks and 300.
    EXPECT_EQ(buscas, (std::vector<std::string>{"001|   300"}));
    // The header stores the code returned by the search, 000300, and not the text typed.
    EXPECT_EQ(Cab("FILTRA") + Cab("CODTRA"), "001000300");
    EXPECT_FALSE(Controle<QLineEdit>(*t, "ed_NOMTRA").text().isEmpty());
    // The same carrier again: no new search.
    t->DBCODTRAExit();
    EXPECT_EQ(buscas.size(), 1u);
    // Opening the search by hand starts with an empty branch and code instead of the carrier
    // already chosen.
    t->DBCODTRACustomDlg();
    EXPECT_EQ(buscas.back(), "|");
    // The replacement must be removed before the test ends: it holds a reference to the local list
    // buscas, which is about to disappear.
    DefineBuscaParceiro({});
}

// Delivery types.

class EntregaPedix : public FretePedix {
protected:
    // Adds to the freight fixture what the delivery tests need: a known stock location on each
    // item, both type combos filled, and item 1 as the current one.
    void SetUp() override {
        FretePedix::SetUp();
        for (int n = 1; n <= 6; ++n)
            DefineItem(n, {{"CODMUL", Variant(9)}, {"DESMUL", Variant(std::string("Vitrine"))}});
        // The combos must hold their types before a test can select one by its code.
        t->CarregaTiposCombo(Controle<TMappedComboBox>(*t, "cb_IorTipent"), "");
        t->CarregaTiposCombo(Controle<TMappedComboBox>(*t, "cb_Transpor"), "");
        ASSERT_TRUE(I().Locate("NUMITE", Variant(1)));
    }
    // The current item's type chosen in the grid.
    void TipoItem(const char* tipo) {
        // Works on whichever item is current, so a test has to locate the item first.
        Controle<TMappedComboBox>(*t, "cb_IorTipent").SetValue(tipo);
        t->cb_IorTipentCloseUp();
    }
    // Moves the cursor to the item it reads, so a later TipoItem applies to that item unless
    // another is located.
    static std::string Item(int numite, const char* campo) {
        EXPECT_TRUE(I().Locate("NUMITE", Variant(numite)));
        return I().FieldByName(campo).AsString();
    }
};

// The first list pairs each type with the location its branch column gives: type 2 moves the item
// to 3, for instance, and types 1, 5 and 7 to 1. For 4 and 6 the item stays at 9.
TEST_F(EntregaPedix, StockLocationFollowsTheTypeOnlyWhenTheBranchHasAllSeven) {
    struct Caso {
        const char* Tipo;
        const char* Local;
    } casos[] = {{"0", "0"}, {"1", "1"}, {"2", "3"}, {"5", "1"}, {"7", "1"}, {"4", "9"}, {"6", "9"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.Tipo);
        // Each case starts from 9, so a location carried over from the case before can't pass as a
        // result.
        Define(I(), {{"CODMUL", Variant(9)}});
        Controle<TMappedComboBox>(*t, "cb_IorTipent").SetValue(c.Tipo);
        t->VerificaComboEstoque(Controle<TMappedComboBox>(*t, "cb_IorTipent"));
        EXPECT_EQ(I().FieldByName("CODMUL").AsString(), c.Local);
    }
    // The loop resets only CODMUL, so the description is still the one written with a location by
    // an earlier case. It replaced the Vitrine set by the fixture.
    EXPECT_EQ(I().FieldByName("DESMUL").AsString(), "Depósito");
    // One empty column turns the rule off for the whole branch: the types tried below have their
    // own columns untouched, and still the item stays at 9.
    Exec("UPDATE td_fil SET mul_tipent4 = NULL WHERE codfil = '001'");
    for (const char* tipo : {"0", "1", "2", "3", "5", "7"}) {
        SCOPED_TRACE(tipo);
        Define(I(), {{"CODMUL", Variant(9)}});
        Controle<TMappedComboBox>(*t, "cb_IorTipent").SetValue(tipo);
        t->VerificaComboEstoque(Controle<TMappedComboBox>(*t, "cb_IorTipent"));
        EXPECT_EQ(I().FieldByName("CODMUL").AsString(), "9");
    }
}

TEST_F(EntregaPedix, QuoteOnlyNeedsPermission399WhileTheWorkstationSellsOnRequest) {
    Itens({{1, "A", "1", "0", 1, 30, 1}});
    ASSERT_TRUE(I().Locate("NUMITE", Variant(1)));
    // The workstation's default type is 7, sale on request, and only with that default is the
    // permission asked for.
    DefineConfig("Config", "Transportadora", std::string("7"));
    // The array counts from 0, so permission 399 of the message is element 398.
    Sessao().Permissoes[398] = false;
    TipoItem("6");
    EXPECT_EQ(Mensagens(), (std::vector<std::string>{"Aviso: Usuário sem permissão [399] para alterar Tipo de Entrega "
                                                     "de \"Venda Sob Encomenda\" para \"Apenas Orçamento\"."}));
    EXPECT_EQ(Item(1, "TIPENT"), "1");
    // The combo goes back as well, so the screen doesn't show a type that the item doesn't have.
    EXPECT_EQ(Controle<TMappedComboBox>(*t, "cb_IorTipent").Value(), "1");
    EXPECT_EQ(ambiente.Mensagens[0].Icon, miInformation);
    // The header refuses it the same way and changes no item.
    ambiente.Mensagens.clear();
    Controle<TMappedComboBox>(*t, "cb_Transpor").SetValue("6");
    // A header change would normally be passed on to the items. The refusal has to come first, or
    // item 1 would already have been altered.
    t->cb_TransporCloseUp();
    EXPECT_EQ(Mensagens().size(), 1u);
    EXPECT_EQ(Cab("TIPENT"), "1");
    EXPECT_EQ(Item(1, "TIPENT"), "1");
    // With the permission, or with another default type, the change goes through.
    Sessao().Permissoes[398] = true;
    ASSERT_TRUE(I().Locate("NUMITE", Variant(1)));
    TipoItem("6");
    EXPECT_EQ(Item(1, "TIPENT"), "6");
    Sessao().Permissoes[398] = false;
    // With another default type the permission no longer matters, so the change to 6 must pass
    // although it is withdrawn.
    DefineConfig("Config", "Transportadora", std::string("0"));
    ASSERT_TRUE(I().Locate("NUMITE", Variant(1)));
    // The item already has type 6 from the step above, so it is first set to 1 to make the next
    // call a real change.
    TipoItem("1");
    TipoItem("6");
    EXPECT_EQ(Item(1, "TIPENT"), "6");
}

TEST_F(EntregaPedix, HeaderTypeGoesToTheItemsExceptSeparatedInvoicedAndCancelledOnes) {
    // Of these rows only item 1 may follow the header: item 2 gets a separation below, item 3 is
    // invoiced, item 4 is tied to a received purchase and item 5 is cancelled.
    Itens({{1, "A", "1", "0", 1, 30, 1},
           {2, "A", "1", "0", 1, 30, 1},
           {3, "E", "1", "0", 1, 30, 1},
           {4, "A", "1", "0", 1, 30, 1},
           {5, "C", "1", "0", 1, 30, 1}});
    DefineItem(4, {{"VINCULO_COMPRA", Variant(std::string("T"))}});
    // With this set to F, separated items are protected. The configuration query is reopened below
    // because it was read before the change.
    Exec("UPDATE kv_cfg SET altera_preco_orc_separado = 'F'");
    // This row of kv_ivo is what makes item 2 count as separated.
    Exec("INSERT INTO kv_ivo (filvol, filrom, seqrom, filped, tipped, numped, numite, flgest) "
         "VALUES ('001', '001', '0000000090', '001', 'O', '00000012', 2, 'P')");
    dmPedix().qr_CFG.Close();
    dmPedix().qr_CFG.Open();
    // The cursor is parked on item 6 to show that passing through the items brings it back to
    // where the user left it.
    ASSERT_TRUE(I().Locate("NUMITE", Variant(6)));
    Controle<TMappedComboBox>(*t, "cb_Transpor").SetValue("2");
    t->cb_TransporCloseUp();
    EXPECT_EQ(I().FieldByName("NUMITE").AsInteger(), 6);
    // Only the separated and the purchase-linked items are explained to the user; the invoiced and
    // the cancelled ones are passed over without a message.
    EXPECT_EQ(Mensagens(),
              (std::vector<std::string>{"Aviso: Não é permitido alterar um item com separação.",
                                        "Aviso: Não é permitido alterar um item com encomenda recebida. Apenas é "
                                        "permitido excluí-lo."}));
    EXPECT_EQ(Cab("TIPENT"), "2");
    std::vector<std::string> tipos;
    for (int n = 1; n <= 5; ++n)
        tipos.push_back(Item(n, "TIPENT"));
    EXPECT_EQ(tipos, (std::vector<std::string>{"2", "1", "1", "1", "1"}));
    // The stock location is updated along with the type: type 2 puts the item at location 3.
    EXPECT_EQ(Item(1, "CODMUL"), "3");
    // Locked DAVs change nothing and say why.
    ambiente.Mensagens.clear();
    // All three locks are set, but only the e-commerce and bonus ones give a message here.
    t->PedidoEcommerce = t->PedidoComRdv = t->PedidoBonus = true;
    Controle<TMappedComboBox>(*t, "cb_Transpor").SetValue("1");
    t->cb_TransporCloseUp();
    EXPECT_EQ(Mensagens(), (std::vector<std::string>{"Aviso: Pedidos do e-commerce não podem ser alterados nesta tela.",
                                                     "Aviso: Pedidos de bônus não podem ser alterados."}));
    EXPECT_EQ(Cab("TIPENT"), "2");
    EXPECT_EQ(Item(1, "TIPENT"), "2");
}

TEST_F(EntregaPedix, TelevendasForcesStoreDeliveryButKeepsSaleOnRequest) {
    // Both types used here differ from 2, so a 2 on each item shows that the header's type was
    // passed on.
    Itens({{1, "A", "1", "0", 1, 30, 1}, {2, "A", "0", "0", 1, 30, 1}});
    // The old value F marks a DAV that was not televendas when it was read, so ticking the box is
    // a change.
    Define(H(), {{"OLD_TELEVE", Variant(std::string("F"))}});
    Controle<TMappedComboBox>(*t, "cb_Transpor").SetValue("1");
    Controle<QCheckBox>(*t, "ck_Televendas").setChecked(true);
    t->ck_TelevendasClick();
    EXPECT_EQ(Cab("TIPENT"), "2");
    EXPECT_EQ(Cab("TELEVE"), "T");
    EXPECT_EQ(Item(1, "TIPENT"), "2");
    EXPECT_EQ(Item(2, "TIPENT"), "2");
    // Type 7 is already allowed for televendas, so the second call must not turn it into 2, and it
    // reaches the items too.
    Define(H(), {{"TIPENT", Variant(std::string("7"))}});
    Controle<TMappedComboBox>(*t, "cb_Transpor").SetValue("7");
    t->ck_TelevendasClick();
    EXPECT_EQ(Cab("TIPENT"), "7");
    EXPECT_EQ(Item(1, "TIPENT"), "7");
    // Unticking a televendas DAV with a separated item is refused.
    Define(H(), {{"OLD_TELEVE", Variant(std::string("T"))}});
    // The separation of item 2 alone is enough to block the change for the whole DAV.
    Exec("INSERT INTO kv_ivo (filvol, filrom, seqrom, filped, tipped, numped, numite, flgest) "
         "VALUES ('001', '001', '0000000090', '001', 'O', '00000012', 2, 'P')");
    ambiente.Mensagens.clear();
    Controle<QCheckBox>(*t, "ck_Televendas").setChecked(false);
    t->ck_TelevendasClick();
    EXPECT_EQ(Mensagens(), (std::vector<std::string>{"Aviso: Este pedido possui separação, por isso não pode ter "
                                                     "\"Orçamento por Televendas\" alterado."}));
    // The box is ticked again by the refusal, so the screen keeps agreeing with the DAV.
    EXPECT_TRUE(Controle<QCheckBox>(*t, "ck_Televendas").isChecked());
    EXPECT_EQ(Item(1, "TIPENT"), "7");
}

TEST_F(EntregaPedix, TelevendasListsOnlyStoreDeliveryAndSaleOnRequest) {
    Itens({{1, "A", "1", "0", 1, 30, 1}});
    ASSERT_TRUE(I().Locate("NUMITE", Variant(1)));
    // List entries have the form description, tab, code, and this keeps the part after the tab. An
    // entry without a tab would come back whole, because npos + 1 is 0.
    const auto codigos = [](TMappedComboBox& c) {
        std::vector<std::string> v;
        for (int i = 0; i < c.Items().Count(); ++i)
            v.push_back(c.Items()[i].substr(c.Items()[i].find('\t') + 1));
        return v;
    };
    Controle<QCheckBox>(*t, "ck_Televendas").setChecked(false);
    t->cb_IorTipentDropDown();
    // Dropping the list down without televendas offers eight entries, one more than the seven the
    // screen holds after the close-up.
    EXPECT_EQ(codigos(Controle<TMappedComboBox>(*t, "cb_IorTipent")).size(), 8u);
    Controle<QCheckBox>(*t, "ck_Televendas").setChecked(true);
    // The item's combo and the header's combo have their own handlers, and both must narrow the
    // list in the same way.
    for (TMappedComboBox* c :
         {&Controle<TMappedComboBox>(*t, "cb_IorTipent"), &Controle<TMappedComboBox>(*t, "cb_Transpor")}) {
        (c == &Controle<TMappedComboBox>(*t, "cb_IorTipent") ? t->cb_IorTipentDropDown() : t->cb_TransporDropDown());
        // Sorted by description: "Loja Entrega", "Venda sob Encomenda".
        EXPECT_EQ(codigos(*c), (std::vector<std::string>{"2", "7"}));
    }
    // The close-up brings the screen's seven types back, the chosen one kept.
    Controle<TMappedComboBox>(*t, "cb_IorTipent").SetValue("7");
    // Closing the list does two things: it loads the full set of types again and writes the chosen
    // one to the item. The selection must survive the reload, or the item would lose its type.
    t->cb_IorTipentCloseUp();
    EXPECT_EQ(codigos(Controle<TMappedComboBox>(*t, "cb_IorTipent")),
              (std::vector<std::string>{"6", "0", "1", "5", "2", "3", "7"}));
    EXPECT_EQ(Controle<TMappedComboBox>(*t, "cb_IorTipent").Value(), "7");
    EXPECT_EQ(Item(1, "TIPENT"), "7");
}

TEST_F(EntregaPedix, ForecastFromTheServerDateOrTheDavCreation) {
    // Gives type 1 a term of three days, the number added in the forecasts below.
    Exec("UPDATE td_ent SET przent = 3 WHERE tipent = '1'");
    // Fixes the server's clock at 10 March 2026, 15:20, so the expected dates don't depend on the
    // day the test runs.
    Exec("CREATE OR REPLACE FUNCTION agora() RETURNS timestamp LANGUAGE sql STABLE "
         "AS $$ SELECT TIMESTAMP '2026-03-10 15:20:00' $$");
    // The types were loaded in SetUp, before the new term was written, so they are read again.
    t->TiposEntrega = CarregaTiposEntrega(dmGeral().Db);
    Itens({{1, "A", "1", "0", 1, 30, 1}});
    // A new DAV counts from the server's date, so 10 + 3 gives 13 March even though PED_EM says 1
    // March. A DAV read back gets a forecast only if created on the server's current day, whatever
    // the hour: 09:00 on the 10th does, 18:00 on the 9th does not.
    struct Caso {
        bool Novo;
        TDateTime Criacao;
        const char* Tipo;
        const char* Previsao;
    } casos[] = {
        {true, EncodeDate(2026, 3, 1), "1", "13/03/2026"},
        {false, EncodeDateTime(2026, 3, 10, 9, 0, 0, 0), "1", "13/03/2026"},
        {false, EncodeDateTime(2026, 3, 9, 18, 0, 0, 0), "1", ""},
        {true, EncodeDate(2026, 3, 10), "2", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.Novo ? "new " : "read ") + c.Tipo);
        t->NovoPedido = c.Novo;
        Define(H(), {{"PED_EM", Variant(c.Criacao)}});
        // The date is cleared in each case because a forecast already present is kept, which would
        // hide the result of the case.
        DefineItem(1, {{"ENTREG", Variant::Null()},
                       {"TIPENT", Variant(std::string(c.Tipo))},
                       {"REFPRO", Variant(std::string("R1"))}});
        t->DefineDataEntregaItem();
        // Only the first ten characters, the day, month and year, are compared, so a time part
        // doesn't matter. For an empty field the result stays empty.
        EXPECT_EQ(Item(1, "ENTREG").substr(0, 10), c.Previsao);
    }
    // A forecast already typed stays.
    DefineItem(1, {{"ENTREG", Variant(EncodeDate(2026, 4, 1))}, {"TIPENT", Variant(std::string("1"))}});
    t->NovoPedido = true;
    t->DefineDataEntregaItem();
    EXPECT_EQ(Item(1, "ENTREG").substr(0, 10), "01/04/2026");
    // The term is counted in calendar days across the end of the month: 30 March plus 3 days is 2
    // April, and the two days of type 2 lead to 1 April.
    EXPECT_DOUBLE_EQ(t->ChecaPrevisao("1", EncodeDate(2026, 3, 30)), EncodeDate(2026, 4, 2));
    EXPECT_DOUBLE_EQ(t->ChecaPrevisao("2", EncodeDate(2026, 3, 30)), EncodeDate(2026, 4, 1));
    EXPECT_FALSE(t->EntregaComPrazo());
}

TEST_F(EntregaPedix, SaleOnRequestClearsTheLotAndRegionPolicyClearsAWeightlessType) {
    Itens({{1, "A", "1", "0", 1, 30, 1}});
    // The item starts with a lot and its branch, so the empty fields checked below are the work of
    // the change to type 7.
    DefineItem(1, {{"USALOT", Variant(std::string("T"))},
                   {"NUMLOT", Variant(std::string("L1"))},
                   {"FILLOT", Variant(std::string("001"))}});
    ASSERT_TRUE(I().Locate("NUMITE", Variant(1)));
    TipoItem("7");
    EXPECT_EQ(Item(1, "TIPENT"), "7");
    EXPECT_EQ(Item(1, "NUMLOT"), "");
    EXPECT_EQ(Item(1, "FILLOT"), "");
    // A region vehicle and a weightless material item to be delivered: the type is cleared.
    t->EnviarEntrega = "T";
    // Vehicle 4 with policy 4 is the region policy, the one that needs each delivered item to have
    // a weight.
    Define(H(), {{"CODVEI", Variant(4)}, {"CODFRE", Variant(4)}});
    // Type 0 is carried by the customer, so the missing weight does no harm until the item is
    // switched to a delivered type.
    DefineItem(1, {{"PESBRU", Variant(0.0)}, {"TIPENT", Variant(std::string("0"))}});
    ASSERT_TRUE(I().Locate("NUMITE", Variant(1)));
    ambiente.Mensagens.clear();
    TipoItem("1");
    ASSERT_EQ(Mensagens().size(), 1u);
    EXPECT_THAT(Mensagens()[0], HasSubstr("só aceita itens com peso."));
    // The type is left empty and not put back to 0, so the user has to choose again.
    EXPECT_EQ(Item(1, "TIPENT"), "");
}

} // namespace
