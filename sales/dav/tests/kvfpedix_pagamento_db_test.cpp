// The plan choice, the payment fields and the small routines of the DAV screen on the private cluster; the
// operations of other areas are recorded and traced.
#include "sales/dav/tests/PedixCalculoTeste.h"

#include "platform/data/TDbDataSet.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TLookupComboBox.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/tests/ControleTela.h"
#include "sales/dav/tests/DocumentoCalculoTeste.h"
#include "sales/dav/tests/PlanosProdutoTeste.h"
#include "sales/foundation/KVULogPedix.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "shared/enums/EEnumeradorInvalido.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using korvel::test::Controle;
using korvel::test::TPedixCalculo;
using korvel::test::TValores;

// The pricing, tax and price-table operations of other areas write their trace line and are recorded, on the screen
// or on a document without a window.
template <class TBase> class TRegistraPlano : public TBase {
public:
    using TBase::TBase;
    // Each override writes its trace line first and then adds to Chamadas, so a test can check
    // either the trace file or the order of calls. The value field is kept in the record, giving
    // "AtualizaTodosPrecos VLRITE"; the two flags are dropped.
    void AtualizaTodosPrecos(const std::string& CampoValor, bool, bool) override {
        this->EscreveLogPedido("AtualizaTodosPrecos", "1");
        this->Chamadas.push_back("AtualizaTodosPrecos " + CampoValor);
    }
    // Both overloads record the same text, so Chamadas shows that taxes were calculated but not
    // which overload was called.
    void CalculaImpostos(TDataSet&, TDataSet&, TDataSet&, bool) override {
        this->EscreveLogPedido("CalculaImpostos", "1");
        this->Chamadas.push_back("CalculaImpostos");
    }
    void CalculaImpostos() override {
        this->EscreveLogPedido("CalculaImpostos", "1");
        this->Chamadas.push_back("CalculaImpostos");
    }
    // The repricing flag shows up in Chamadas alone; the trace line is the same with or without
    // it.
    void DoAlteraTabela(bool pReprecifica) override {
        this->EscreveLogPedido("DoAlteraTabela", "1");
        this->Chamadas.push_back(pReprecifica ? "DoAlteraTabela reprecifica" : "DoAlteraTabela");
    }
};

using TPedixPlano = TRegistraPlano<TPedixCalculo>;
using TDocumentoPlano = TRegistraPlano<korvel::test::TDocumentoCalculo>;

using korvel::test::TPlanosTeste;

// Fixture for the real screen. It fixes the log clock and turns the log on, so that tests can
// prove from the trace which routines ran and which did not. Messages and scripted answers go
// through ambiente.
class PagamentoPedix : public korvel::test::TotaisPedix {
protected:
    // SetUp casts the screen to TPedixPlano without a check, so this must go on returning that
    // type or one derived from it.
    std::unique_ptr<TPedixCalculo> NovaTela() override { return std::make_unique<TPedixPlano>(); }

    void SetUp() override {
        // The clock is fixed before the base builds the screen, so everything traced from then on
        // lands in the file of 15/12/2026, the one Rastro reads and LimpaRastro deletes. The three
        // dates must change together.
        DefineRelogioLogPedix([] { return EncodeDateTime(2026, 12, 15, 9, 0, 0, 0); });
        DefineConfig("Config", "GravaLog", true);
        DefineConfig("Config", "Modulo", std::string("O"));
        DefineConfig("Config", "ConfManual", false);
        TotaisPedix::SetUp();
        // The base holds the screen by its parent type; t is the same object seen as TPedixPlano,
        // which gives the tests its Chamadas.
        t = static_cast<TPedixPlano*>(tela.get());
        // The installment rows are not rebuilt by the field exits here.
        dmPedix().qr_Parcelas.Close();
    }
    void TearDown() override {
        // The base goes first, so whatever the screen still traces while closing uses the fixed
        // clock. The empty function then takes that clock away from later tests.
        TotaisPedix::TearDown();
        DefineRelogioLogPedix({});
    }

    void Exec(const std::string& sql) { korvel::test::Exec(dmGeral().Db, sql); }
    static TDataSet& H() { return dmPedix().qr_Pedido; }
    // The value is compared as text, so the expected values in the tests are the strings AsString
    // gives, such as "T" or "000015".
    static std::string Texto(const char* campo) { return H().FieldByName(campo).AsString(); }

    std::string Rastro() {
        // Binary mode keeps the "\r\n" that Rastreou looks for. If the file does not exist the
        // stream yields nothing and the result is an empty string, so a search right after
        // LimpaRastro finds no line.
        std::ifstream arquivo(ArquivoLogPedix(EncodeDate(2026, 12, 15)), std::ios::binary);
        std::stringstream s;
        s << arquivo.rdbuf();
        return s.str();
    }
    // Deleting a file that is not there is no error, so this can be called before anything has
    // been traced.
    void LimpaRastro() { fs::remove(ArquivoLogPedix(EncodeDate(2026, 12, 15))); }
    // The text must fill the line from the " - " to the line end, so "ed_EntradaExit 2" does not
    // match a line ending in "ed_EntradaExit 20". Blanks count: some names are traced with two
    // before the number.
    bool Rastreou(const std::string& linha) { return Rastro().find(" - " + linha + "\r\n") != std::string::npos; }

    // The header on plan pPlano, refreshed last for pCalculado with the item total pTotal.
    void Cabecalho(const char* pPlano, const char* pCalculado, double pTotal, const char* pAnterior) {
        // "antes" is a marker: refreshing the plan replaces it with the plan's description, so
        // finding it afterwards proves that nothing was copied. Both totals are equal, which
        // leaves the plan code as the one difference a test can introduce. Lot and block are null
        // because either one forces a refresh.
        Define(H(), {{"FILCODPLA", Variant(std::string(pPlano))},
                     {"OLD_FILCODPLA", Variant(std::string(pAnterior))},
                     {"PLA_CODIGO_CALC", Variant(std::string(pCalculado))},
                     {"TOTITE", Variant(pTotal)},
                     {"PLA_TOTITE_CALC", Variant(pTotal)},
                     {"NUMLOT", Variant::Null()},
                     {"NUMBLO", Variant::Null()},
                     {"PLA_DESPGT", Variant(std::string("antes"))}});
    }

    // The payment fields on a DAV without interest, freight or services.
    void Pagamento(double vlrtot, int qtdpar, double sinal, double vlrpar, const TValores& mais = {}) {
        // Every field with an OLD_ partner starts equal to it, so a test that then changes one
        // field gives the exit handler exactly one difference. The limits are wide, 0 to 100 for
        // the entry and 0 to 99 installments, so no question comes up unless a test narrows them.
        TValores v{{"VLRTOT", Variant(vlrtot)},
                   {"TOTITE", Variant(vlrtot)},
                   {"JURPAR", Variant(0.0)},
                   {"TOTSUB", Variant(0.0)},
                   {"TOTVLRIPIFRE", Variant(0.0)},
                   {"VLRFRE", Variant(0.0)},
                   {"VLRSAD", Variant(0.0)},
                   {"TOTPRM", Variant(0.0)},
                   {"QTDPAR", Variant(qtdpar)},
                   {"OLD_QTDPAR", Variant(qtdpar)},
                   {"SINAL", Variant(sinal)},
                   {"OLD_SINAL", Variant(sinal)},
                   {"VLRPAR", Variant(vlrpar)},
                   {"OLD_VLRPAR", Variant(vlrpar)},
                   {"VLRDES", Variant(0.0)},
                   {"OLD_VLRDES", Variant(0.0)},
                   {"TAXDES", Variant(0.0)},
                   {"OLD_TAXDES", Variant(0.0)},
                   {"VLRDES_ACRE", Variant(0.0)},
                   {"VLRDES_DESC", Variant(0.0)},
                   {"PLA_PRIMIN", Variant(0.0)},
                   {"PLA_PRIMAX", Variant(100.0)},
                   {"PLA_ENTVLR", Variant(std::string("F"))},
                   {"VLRTOTPAR", Variant(vlrtot)},
                   {"PLA_DE1MIN", Variant(-10.0)},
                   {"PLA_DE1MAX", Variant(10.0)},
                   {"PLA_PARMIN", Variant(0)},
                   {"PLA_PARMAX", Variant(99)}};
        // An entry in mais replaces the default of the same name, or adds a field, before anything
        // reaches the header.
        for (const auto& [campo, valor] : mais)
            v[campo] = valor;
        Define(H(), v);
    }

    // Not owned: tela holds the screen, and SetUp sets this again for each test.
    TPedixPlano* t = nullptr;
};

// The plan rules of the header on a document without a window.
class PagamentoDocumento : public korvel::test::TotaisDocumento {
protected:
    // In this fixture tela is not a window but the object that collects Avisos and Titulos and
    // hands out Respostas.
    std::unique_ptr<korvel::test::TDocumentoCalculo> NovoDocumento() override {
        return std::make_unique<TDocumentoPlano>(tela, dmGeral().Db);
    }
    // No log and no fixed clock are set up here, so these tests check Chamadas, the header and
    // tela instead of the trace. The installment rows are closed as in the screen fixture.
    void SetUp() override {
        DefineConfig("Config", "Modulo", std::string("O"));
        DefineConfig("Config", "ConfManual", false);
        TotaisDocumento::SetUp();
        Dm().qr_Parcelas.Close();
    }

    void Exec(const std::string& sql) { korvel::test::Exec(dmGeral().Db, sql); }
    TDataSet& H() { return Dm().qr_Pedido; }
    std::string Texto(const char* campo) { return H().FieldByName(campo).AsString(); }
    // The header on plan pPlano, refreshed last for pCalculado with the item total pTotal.
    void Cabecalho(const char* pPlano, const char* pCalculado, double pTotal, const char* pAnterior) {
        // Same starting state and same "antes" marker as in the screen fixture, written to the
        // document's own header.
        Define(H(), {{"FILCODPLA", Variant(std::string(pPlano))},
                     {"OLD_FILCODPLA", Variant(std::string(pAnterior))},
                     {"PLA_CODIGO_CALC", Variant(std::string(pCalculado))},
                     {"TOTITE", Variant(pTotal)},
                     {"PLA_TOTITE_CALC", Variant(pTotal)},
                     {"NUMLOT", Variant::Null()},
                     {"NUMBLO", Variant::Null()},
                     {"PLA_DESPGT", Variant(std::string("antes"))}});
    }
};

// Chosen plan, calculated plan and item total all agree, so the close-up has no reason to copy the
// plan or to reprice. Taxes are still calculated.
TEST_F(PagamentoPedix, ChoosingTheSamePlanKeepsItsFields) {
    Cabecalho("001000010", "001000010", 985, "001000010");
    t->cb_PlanoCloseUp(true);
    EXPECT_EQ(Texto("PLA_DESPGT"), "antes");
    // Closing with true leaves 'T' here; closing the list without a choice leaves 'F', as the
    // drop-down test shows.
    EXPECT_EQ(Texto("EXPIROU"), "T");
    EXPECT_TRUE(Rastreou("CalculaImpostos 1"));
    EXPECT_FALSE(Rastreou("AtualizaTodosPrecos 1"));
    // Comparing the whole list also proves that the table was not changed and that taxes ran once.
    EXPECT_EQ(t->Chamadas, std::vector<std::string>{"CalculaImpostos"});
    EXPECT_TRUE(ambiente.Mensagens.empty());
}

TEST_F(PagamentoDocumento, TheSamePlanIsTakenAgainWhenTheDavHasALotOrBlock) {
    for (const char* campo : {"NUMLOT", "NUMBLO"}) {
        // This sets both lot and block back to null, so the second turn tests NUMBLO alone.
        Cabecalho("001000010", "001000010", 985, "001000010");
        Define(H(), {{campo, Variant(std::string("7"))}});
        // After the first call the header already matches the plan. The second call proves that a
        // lot or block forces the refresh even then.
        for (int vez = 0; vez < 2; ++vez) {
            // The marker is put back on each pass; otherwise the second check would be satisfied
            // by the text of the first.
            H().FieldByName("PLA_DESPGT").SetAsString("antes");
            EXPECT_TRUE(doc->AtualizaPlano(true)) << campo;
            EXPECT_EQ(Texto("PLA_DESPGT"), "Entrada + 3 vezes") << campo;
        }
    }
    EXPECT_EQ(H().FieldByName("PLA_PARIDE").AsInteger(), 4);
    EXPECT_EQ(H().FieldByName("PLA_PRIIDE").AsInteger(), 25);
    // Ten characters are the day, month and year; a time part after them would not matter.
    EXPECT_EQ(Texto("PLA_DATMAX").substr(0, 10), "31/12/2099");
    EXPECT_TRUE(tela.Avisos.empty());
    EXPECT_TRUE(ambiente.Mensagens.empty());
}

TEST_F(PagamentoPedix, ANewPlanIsCopiedRepricedAndMarked) {
    Cabecalho("001000015", "001000010", 985, "001000010");
    ASSERT_TRUE(t->AtualizaPlano(false));
    // FILCODPLA is the three-digit branch followed by the six-digit code, so "001000015" leaves
    // "000015" in CODPGT.
    EXPECT_EQ(Texto("CODPGT"), "000015");
    EXPECT_EQ(Texto("PLA_DESPGT"), "1 + 4 com acréscimo");
    EXPECT_DOUBLE_EQ(H().FieldByName("PLA_DE1MAX").AsFloat(), 3);
    EXPECT_EQ(Texto("OLD_FILCODPLA"), "001000015");
    EXPECT_EQ(Texto("PLA_CODIGO_CALC"), "001000015");
    ASSERT_FALSE(t->Chamadas.empty());
    // The check is that repricing comes first; whatever is recorded after it is left open.
    EXPECT_EQ(t->Chamadas.front(), "AtualizaTodosPrecos VLRITE");
    EXPECT_TRUE(Rastreou("DoMudouPlano 1"));
    EXPECT_TRUE(Rastreou("AtualizaPlano: 001000015 2"));
    EXPECT_EQ(Controle<TLookupComboBox>(*t, "cb_Plano").KeyValue().AsString(), "001000015");

    // A DAV without item value keeps its marks: the next call refreshes in full again.
    Cabecalho("001000016", "001000015", 0, "001000015");
    // With an item total of 0 the plan's fields are still copied, as the new description shows,
    // but PLA_CODIGO_CALC stays on 001000015.
    ASSERT_TRUE(t->AtualizaPlano(true));
    EXPECT_EQ(Texto("PLA_CODIGO_CALC"), "001000015");
    EXPECT_EQ(Texto("PLA_DESPGT"), "Quinzenal 3 vezes");
}

TEST_F(PagamentoDocumento, AnExpiredPlanIsConfirmed) {
    // Plan 000011 loses its end date, 000012 ends today and 000013 ended yesterday. The table
    // below expects a question for a missing or past end date and none on the last day itself.
    // Today is the database's date.
    Exec("UPDATE KV_PLA SET DATMAX = NULL WHERE CODPGT = '000011'");
    Exec("UPDATE KV_PLA SET DATMAX = TRUNC(LOCALTIMESTAMP) WHERE CODPGT = '000012'");
    Exec("UPDATE KV_PLA SET DATMIN = NULL, DATMAX = TRUNC(LOCALTIMESTAMP) - 1 WHERE CODPGT = '000013'");
    TDbDataSet& planos = Dm().qr_Plano;
    // The plan list was read before the updates, so it is opened again to see the new dates.
    planos.Close();
    planos.Open();
    struct Caso {
        const char* Plano;
        bool Pergunta;
    } casos[] = {
        {"001000019", true}, {"001000011", true}, {"001000012", false}, {"001000013", true}, {"001000014", false}};
    for (const Caso& c : casos) {
        // Declined: the header keeps its plan.
        Cabecalho(c.Plano, "001000010", 985, "001000010");
        // An earlier turn may have left another plan in these two fields. They are set to the old
        // plan so that a refusal can be seen to leave them alone.
        Define(H(), {{"FILPGT", Variant(std::string("001"))}, {"CODPGT", Variant(std::string("000010"))}});
        tela.Avisos.clear();
        tela.Titulos.clear();
        // The answer is scripted for every plan, but the ones that are still valid must not use
        // it. Assigning the list, not adding to it, drops an answer left by the turn before.
        tela.Respostas = {idNo};
        const bool aceito = doc->AtualizaPlano(true);
        // This has to stop the test on a mismatch, because the text and title at index 0 are read
        // next.
        ASSERT_EQ(tela.Avisos.size(), c.Pergunta ? 1u : 0u) << c.Plano;
        EXPECT_EQ(aceito, !c.Pergunta) << c.Plano;
        if (c.Pergunta) {
            EXPECT_EQ(tela.Avisos[0], "? Este plano expirou, Continuar?");
            EXPECT_EQ(tela.Titulos[0], "Confirmação");
            // A refusal does more than return false: the chosen code in FILCODPLA is also put back
            // to the old plan, which is why it has to be chosen again below before the "yes".
            EXPECT_EQ(Texto("FILCODPLA"), "001000010") << c.Plano;
            EXPECT_EQ(Texto("CODPGT"), "000010") << c.Plano;
            EXPECT_EQ(Texto("PLA_DESPGT"), "antes") << c.Plano;
            // Accepted: the plan is taken.
            Define(H(), {{"FILCODPLA", Variant(std::string(c.Plano))}});
            tela.Respostas = {idYes};
            EXPECT_TRUE(doc->AtualizaPlano(true)) << c.Plano;
        }
        // Both paths end here with the plan taken: a valid one at the first call, an expired one
        // after the "yes".
        EXPECT_EQ(Texto("FILPGT") + Texto("CODPGT"), c.Plano);
    }
    tela.Respostas.clear();
}

TEST_F(PagamentoDocumento, OnlyTheOrderModuleRefreshesAndAStoredPlanOutsideTheListKeepsItsOwnValues) {
    // With another module the call still returns true, so true does not mean that the plan was
    // refreshed. The marker, the unchanged CODPGT and the empty Chamadas show that nothing was
    // done.
    DefineConfig("Config", "Modulo", std::string("S"));
    Cabecalho("001000015", "001000010", 985, "001000010");
    EXPECT_TRUE(doc->AtualizaPlano(false));
    EXPECT_EQ(Texto("PLA_DESPGT"), "antes");
    EXPECT_EQ(Texto("CODPGT"), "000001");
    EXPECT_TRUE(doc->Chamadas.empty());

    DefineConfig("Config", "Modulo", std::string("O"));
    TDbDataSet& planos = Dm().qr_Plano;
    // The filter leaves one plan in the list, and it is not 000016. The values copied below
    // therefore cannot come from the filtered list, yet the plan has to be taken all the same.
    planos.SetFilter("CATEG2 = 7");
    planos.SetFiltered(true);
    ASSERT_EQ(planos.RecordCount(), 1);
    Cabecalho("001000016", "001000010", 985, "001000010");
    ASSERT_TRUE(doc->AtualizaPlano(true));
    EXPECT_EQ(Texto("PLA_DESPGT"), "Quinzenal 3 vezes");
    EXPECT_EQ(H().FieldByName("PLA_PARMAX").AsInteger(), 3);
    // Its due dates follow its own period of 15 days.
    EXPECT_DOUBLE_EQ(doc->ProximoVencimento(EncodeDate(2027, 1, 10)).Val, EncodeDate(2027, 1, 25).Val);

    // This code is neither in the list nor stored. It must end in an exception naming the full
    // code, not in a header with a half-copied plan.
    Cabecalho("001999999", "001000010", 985, "001000010");
    try {
        doc->AtualizaPlano(true);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Plano de pagamento 001999999 não encontrado.");
    }
    // The filter belongs to the shared plan dataset, so it is taken off before the fixture closes.
    planos.SetFiltered(false);
}

TEST_F(PagamentoPedix, FieldExitsWithScriptedAnswers) {
    TDataSet& h = H();
    // An entry of 100.01 on 1,000.00 in 3: installments of 300.00, the remainder back to the entry.
    Pagamento(1000, 3, 0, 0);
    // 1000.00 - 100.01 leaves 899.99, and a third of it, 299.9967, rounds to 300.00. Three of
    // those are 900.00, so the entry becomes 100.00 and the parts add up to the total again.
    h.FieldByName("SINAL").SetAsFloat(100.01);
    t->ed_EntradaExit();
    EXPECT_DOUBLE_EQ(h.FieldByName("VLRPAR").AsFloat(), 300.00);
    EXPECT_DOUBLE_EQ(h.FieldByName("SINAL").AsFloat(), 100.00);
    // The old value follows the corrected entry, not the typed one. That is what lets the next
    // exit see no change.
    EXPECT_DOUBLE_EQ(h.FieldByName("OLD_SINAL").AsFloat(), 100.00);
    EXPECT_TRUE(ambiente.Mensagens.empty());

    // Unchanged: nothing is recomputed, not even the grand total.
    LimpaRastro();
    t->ed_EntradaExit();
    // This line proves that the exit ran, so the missing grand total below means an early return
    // and not a handler that was never called.
    EXPECT_TRUE(Rastreou("ed_EntradaExit 2"));
    EXPECT_FALSE(Rastreou("TotalGeralPedido 1"));

    // Above the total: refused without a question. Outside the plan's limits: asked, and put back on "no".
    h.FieldByName("SINAL").SetAsFloat(1000.01);
    // One cent over the total of 1000.00 is enough. The entry goes back to the last accepted
    // 100.00 and no message is shown.
    t->ed_EntradaExit();
    EXPECT_DOUBLE_EQ(h.FieldByName("SINAL").AsFloat(), 100.00);
    EXPECT_TRUE(ambiente.Mensagens.empty());
    Pagamento(1000, 3, 0, 0, {{"PLA_PRIMAX", Variant(0.0)}});
    // With both limits at 0 an entry of 50 is outside them, though well under the total, so this
    // case reaches the question.
    h.FieldByName("SINAL").SetAsFloat(50);
    ambiente.Respostas = {idNo};
    t->ed_EntradaExit();
    ASSERT_EQ(ambiente.Mensagens.size(), 1u);
    // The line break in the message is a single "\r", and the comparison is exact.
    EXPECT_EQ(ambiente.Mensagens[0].Text, "O valor da entrada está fora\rdos limites para este plano, Continuar?");
    EXPECT_DOUBLE_EQ(h.FieldByName("SINAL").AsFloat(), 0);

    // Manual calculation: 3 x 110.00 on 300.00 of items is a surcharge of 30.00; the installment stays.
    DefineConfig("Config", "ConfManual", true);
    Pagamento(300, 2, 0, 110);
    // 3 x 110.00 = 330.00 against items of 300.00 gives the 30.00. Outside manual mode the
    // installment would be recomputed from the total instead, as in the cases that follow.
    h.FieldByName("QTDPAR").SetAsInteger(3);
    t->ed_VezesExit();
    EXPECT_DOUBLE_EQ(h.FieldByName("VLRDES").AsFloat(), 30.00);
    EXPECT_DOUBLE_EQ(h.FieldByName("VLRDES_ACRE").AsFloat(), 30.00);
    EXPECT_DOUBLE_EQ(h.FieldByName("VLRPAR").AsFloat(), 110.00);
    // The cases below need the installment to be calculated, so manual mode must be off again.
    DefineConfig("Config", "ConfManual", false);

    // The number of installments against PARMIN 2 and PARMAX 5, the entry counted as a payment.
    ambiente.Mensagens.clear();
    Pagamento(1000, 1, 0, 1000, {{"PLA_PARMIN", Variant(2)}, {"PLA_PARMAX", Variant(5)}});
    // Five installments and the entry make 6 payments, over the maximum of 5, so the question
    // comes up. It does so even though the entry is 0.00.
    h.FieldByName("QTDPAR").SetAsInteger(5);
    ambiente.Respostas = {idNo};
    t->ed_VezesExit();
    ASSERT_EQ(ambiente.Mensagens.size(), 1u);
    EXPECT_EQ(ambiente.Mensagens[0].Text, "O número de parcelas está fora\rdos limites para este plano, Continuar?");
    // "No" brings back the 1 held in OLD_QTDPAR.
    EXPECT_EQ(h.FieldByName("QTDPAR").AsInteger(), 1);
    // Four installments and the entry make 5, which is on the limit and accepted without a second
    // question. The installment is then 1000.00 / 4 = 250.00.
    h.FieldByName("QTDPAR").SetAsInteger(4);
    t->ed_VezesExit();
    EXPECT_EQ(ambiente.Mensagens.size(), 1u);
    EXPECT_EQ(h.FieldByName("OLD_QTDPAR").AsInteger(), 4);
    EXPECT_DOUBLE_EQ(h.FieldByName("VLRPAR").AsFloat(), 250.00);

    // No installment: the whole total is the entry.
    Pagamento(1000, 4, 0, 250);
    h.FieldByName("QTDPAR").SetAsInteger(0);
    t->ed_VezesExit();
    EXPECT_DOUBLE_EQ(h.FieldByName("VLRPAR").AsFloat(), 0);
    EXPECT_DOUBLE_EQ(h.FieldByName("SINAL").AsFloat(), 1000.00);

    // 200.00 in 3: the installment rounded down, so the entry is 0.02 and never negative.
    Pagamento(200, 1, 0, 200);
    // 200.00 / 3 is 66.666. Rounded to the nearest cent it would be 66.67, and 3 x 66.67 = 200.01
    // would leave an entry of -0.01. With 66.66 the installments make 199.98 and the entry takes
    // 0.02.
    h.FieldByName("QTDPAR").SetAsInteger(3);
    t->ed_VezesExit();
    EXPECT_DOUBLE_EQ(h.FieldByName("VLRPAR").AsFloat(), 66.66);
    EXPECT_DOUBLE_EQ(h.FieldByName("SINAL").AsFloat(), 0.02);

    // An installment value that leaves a negative entry is put back; one that fits takes the remainder.
    Pagamento(1000, 3, 100, 300);
    // 3 x 400.00 = 1200.00 would need an entry of -200.00, so both fields go back to their earlier
    // values without a question.
    h.FieldByName("VLRPAR").SetAsFloat(400);
    t->ed_SaldoExit();
    EXPECT_DOUBLE_EQ(h.FieldByName("VLRPAR").AsFloat(), 300.00);
    EXPECT_DOUBLE_EQ(h.FieldByName("SINAL").AsFloat(), 100.00);
    // 3 x 320.00 = 960.00 leaves 40.00 for the entry, and the new installment becomes the old
    // value for the next exit.
    h.FieldByName("VLRPAR").SetAsFloat(320);
    t->ed_SaldoExit();
    EXPECT_DOUBLE_EQ(h.FieldByName("SINAL").AsFloat(), 40.00);
    EXPECT_DOUBLE_EQ(h.FieldByName("OLD_VLRPAR").AsFloat(), 320.00);
    ambiente.Respostas.clear();
}

TEST_F(PagamentoPedix, LimitsOfTheEntryAndTheRate) {
    // The limits are -5 and 5, but the rates below show a margin of 0.02 on either side: 5.02 and
    // -5.02 pass, 5.03 and -5.03 do not.
    Pagamento(1000, 3, 0, 0, {{"PLA_DE1MIN", Variant(-5.0)}, {"PLA_DE1MAX", Variant(5.0)}});
    const struct {
        double Taxa;
        bool Aceita;
    } taxas[] = {{5.01, true}, {5.02, true}, {5.03, false}, {-5.02, true}, {-5.03, false}, {0, true}};
    for (const auto& c : taxas)
        EXPECT_EQ(t->CheckDesconto(c.Taxa), c.Aceita) << c.Taxa;

    // 10 % to 50 % of the installments' total of 500.00; as a value, the limits themselves.
    Pagamento(1000, 3, 0, 0,
              {{"PLA_PRIMIN", Variant(10.0)}, {"PLA_PRIMAX", Variant(50.0)}, {"VLRTOTPAR", Variant(500.0)}});
    // The percentages apply to VLRTOTPAR: 10 % of 500.00 is 50.00 and 50 % is 250.00, both limits
    // included. On the total of 1000.00 the upper limit would be 500.00 and 250.01 would pass.
    // There is no margin here as there is for the rate.
    EXPECT_FALSE(t->CheckEntrada(0));
    EXPECT_TRUE(t->CheckEntrada(50));
    EXPECT_TRUE(t->CheckEntrada(250));
    EXPECT_FALSE(t->CheckEntrada(250.01));
    // With 'T' the same limits are read as money, 10.00 to 50.00, so 51.00 is refused although it
    // was inside the percentage range.
    Define(H(), {{"PLA_ENTVLR", Variant(std::string("T"))}});
    EXPECT_TRUE(t->CheckEntrada(10));
    EXPECT_FALSE(t->CheckEntrada(51));
}

TEST_F(PagamentoPedix, PaymentMeansOfAPlan) {
    // Makes one flag of plan 000017 null, to show that an unclear plan answers no to both
    // questions below.
    Exec("UPDATE KV_PLA SET USAOUT = NULL WHERE CODPGT = '000017'");
    const struct {
        const char* Plano;
        bool Corrente, Outros;
    } casos[] = {
        {"000014", false, true},  // money and TEF
        {"000015", false, false}, // also cheque
        {"000016", true, false},  // current account only
        {"000011", false, true},  // credit only
        {"000017", false, false}, // a mean that is neither 'T' nor 'F'
        {"999999", false, false}, // no plan
    };
    for (const auto& c : casos) {
        // The last argument selects the question: true asks whether the plan takes the current
        // account alone, false whether it stays within the other accepted means. A plan that also
        // takes cheques, such as 000015, answers no to both.
        EXPECT_EQ(t->checaPagamento("001", c.Plano, true), c.Corrente) << c.Plano;
        EXPECT_EQ(t->checaPagamento("001", c.Plano, false), c.Outros) << c.Plano;
    }
}

TEST_F(PagamentoPedix, LeavingTheItemsPageNeedsThePaymentTypeOfEveryEquipmentItem) {
    DefineConfig("Config", "TipoPagamento", true);
    // A filled FILEQP makes an item equipment, here items 2, 3 and 5. Item 3 has its payment type,
    // so 2 and 5 must be reported. Items 1, 4 and 6 have no type either but are not equipment.
    for (int numite = 1; numite <= 6; ++numite) {
        const bool equipamento = numite == 2 || numite == 5 || numite == 3;
        DefineItem(numite, {{"FILEQP", equipamento ? Variant(std::string("001")) : Variant::Null()},
                            {"TIPPGT", numite == 3 ? Variant(std::string("1")) : Variant::Null()}});
    }
    // The page is switched without the change handler of the header area.
    const auto pagina = [&](QWidget* p) {
        // The blocker holds the tab widget's signals until the lambda returns, so the page changes
        // without running whatever is connected to its page change.
        const QSignalBlocker bloqueio(&Controle<QTabWidget>(*t, "Fichario"));
        Controle<QTabWidget>(*t, "Fichario").setCurrentWidget(p);
    };
    pagina(&Controle<QWidget>(*t, "FichaItens"));
    // The items grid's row handler belongs to another area.
    ambiente.Mensagens.clear();
    // The flag goes in as true and the handler sets it to false to refuse the change; nothing is
    // returned or thrown.
    bool permite = true;
    t->FicharioChanging(permite);
    EXPECT_FALSE(permite);
    ASSERT_EQ(ambiente.Mensagens.size(), 1u);
    // All missing items go into one message, in item order, joined by "\n\r" with no break after
    // the last.
    EXPECT_EQ(ambiente.Mensagens[0].Text, "O Tipo de Pagamento não foi informado para o Item nro: 2\n\r"
                                          "O Tipo de Pagamento não foi informado para o Item nro: 5");
    EXPECT_EQ(ambiente.Mensagens[0].Caption, "Erro");

    // From another page, or with the setting off, the change goes on.
    ambiente.Mensagens.clear();
    // Items 2 and 5 still lack their type, so it is the page being left that decides, not the
    // state of the items.
    pagina(&Controle<QWidget>(*t, "FichaParcelas"));
    permite = true;
    t->FicharioChanging(permite);
    EXPECT_TRUE(permite);
    pagina(&Controle<QWidget>(*t, "FichaItens"));
    // Back on the items page with the same incomplete items, the setting alone now lets the change
    // through.
    DefineConfig("Config", "TipoPagamento", false);
    t->FicharioChanging(permite);
    EXPECT_TRUE(permite);
    EXPECT_TRUE(ambiente.Mensagens.empty());
}

TEST_F(PagamentoDocumento, PlanPriceRuleOfAnItem) {
    TDataSet& itens = Dm().qr_Item;
    // The item is sold at 24.00 against a table price of 25.00, so a plan that restricts prices
    // has something to object to.
    DefineItem(1, {{"TAXDES", Variant(-5.0)},
                   {"LOT_PERABA", Variant(-2.0)},
                   {"PROMOC", Variant(std::string("N"))},
                   {"VLRITE", Variant(24.0)},
                   {"UNI_VLRABA", Variant(0.0)},
                   {"PRECOV", Variant(25.0)}});
    // VerificaPrecosOrcamento takes no item number, so the cursor is put on item 1 before the
    // call.
    ASSERT_TRUE(itens.Locate("NUMITE", Variant(1)));
    std::string mensagem = "x";
    // PLA_PREINF decides the rule: 'T' accepts the price, 'M' refuses the discount and 'F' refuses
    // a changed price. The "x" shows that the message is emptied even when there is nothing to
    // report.
    Define(H(), {{"PLA_PREINF", Variant(std::string("T"))}});
    doc->VerificaPrecosOrcamento(mensagem);
    EXPECT_EQ(mensagem, "");
    Define(H(), {{"PLA_PREINF", Variant(std::string("M"))}});
    doc->VerificaPrecosOrcamento(mensagem);
    EXPECT_EQ(mensagem, "Este plano não aceita descontos, os valores foram alterados para seus preços originais.");
    Define(H(), {{"PLA_PREINF", Variant(std::string("F"))}});
    doc->VerificaPrecosOrcamento(mensagem);
    EXPECT_EQ(mensagem,
              "Este plano não aceita mudanças no preço, os valores foram alterados para seus preços originais.");
    // Two entries for three calls: 'M' and 'F' each ask for the table prices again, 'T' does not.
    EXPECT_EQ(doc->Chamadas, (std::vector<std::string>{"DoAlteraTabela reprecifica", "DoAlteraTabela reprecifica"}));
    // The price of the table: nothing to say.
    DefineItem(1, {{"VLRITE", Variant(25.0)}});
    ASSERT_TRUE(itens.Locate("NUMITE", Variant(1)));
    // The plan still has 'F', but the item is now at its 25.00, so the previous message is
    // cleared.
    doc->VerificaPrecosOrcamento(mensagem);
    EXPECT_EQ(mensagem, "");
}

TEST_F(PagamentoPedix, ProductPerPlanWindow) {
    TPlanosTeste planos;
    // The registered object is this local one, as reading its Argumentos later shows, so the
    // registration has to be removed before the test ends.
    Registra<IPlanosProduto>(planos);
    DefineConfig("Preco", "FilialPreco", std::string("001"));
    DefineConfig("Preco", "CodigoPreco", std::string("1"));
    Define(H(), {{"CATEG1", Variant(4)}, {"CATEG2", Variant::Null()}, {"CATEG3", Variant(6)}});
    TDataSet& itens = dmPedix().qr_Item;
    ASSERT_TRUE(itens.Locate("NUMITE", Variant(2)));
    t->btPlanoClick();
    // The null CATEG2 is passed as an empty part, "4||6", so the third category keeps its place.
    EXPECT_EQ(planos.Argumentos, "FC48|001|1|T|4||6|F||");
    EXPECT_EQ(planos.Mostradas, 1);
    // When nothing is found the window is not shown, and the count stays at 1.
    planos.Acha = false;
    t->btPlanoClick();
    EXPECT_EQ(planos.Mostradas, 1);
    Desregistra<IPlanosProduto>();
}

TEST_F(PagamentoPedix, SmallRoutines) {
    // The plan filter by the customer's categories.
    const struct {
        const char *C1, *C2, *C3, *Filtro;
    } filtros[] = {
        {"", "", "", "(CATEG1 IS NULL AND CATEG2 IS NULL AND CATEG3 IS NULL)"},
        {"", "7", "", "((CATEG1 IS NULL AND CATEG2 IS NULL AND CATEG3 IS NULL) OR (CATEG2 = 7) )"},
        {"1", "", "3", "((CATEG1 IS NULL AND CATEG2 IS NULL AND CATEG3 IS NULL) OR (CATEG1 = 1)  OR (CATEG3 = 3) )"},
    };
    // The clause for plans without categories is in every result, so those plans are offered to
    // every customer. Each filled category adds one OR clause with a blank after it, and an empty
    // one adds nothing.
    for (const auto& c : filtros) {
        std::string filtro;
        t->filtra_categorias(c.C1, c.C2, c.C3, filtro);
        EXPECT_EQ(filtro, c.Filtro);
    }
    // The marker shows that the output is left as it was when a category is refused.
    std::string filtro = "antes";
    try {
        // The category goes into the filter unquoted, so it must be an integer. This text would
        // otherwise close the clause and make the filter accept every plan.
        t->filtra_categorias("", "7) OR (1=1", "", filtro);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Categoria de cliente inválida: \"7) OR (1=1\". Informe um número inteiro.");
    }
    EXPECT_EQ(filtro, "antes");
    // The filter selects the plans of category 7 and those without categories.
    TDbDataSet& planos = dmPedix().qr_Plano;
    t->filtra_categorias("", "7", "", filtro);
    planos.SetFilter(filtro);
    planos.SetFiltered(true);
    // Plan 000020 comes in through category 7 and plan 000010 because it has no category. With
    // category 8 below, 000020 drops out.
    EXPECT_TRUE(planos.Locate("CODPGT", Variant("000020")));
    EXPECT_TRUE(planos.Locate("CODPGT", Variant("000010")));
    t->filtra_categorias("", "8", "", filtro);
    // The filter is already on, so the new text takes effect without calling SetFiltered again.
    planos.SetFilter(filtro);
    EXPECT_FALSE(planos.Locate("CODPGT", Variant("000020")));
    planos.SetFiltered(false);

    // The document-type combo.
    Sessao().OperacoesDisponiveis = "P,";
    // The list of operations ends in a comma that adds no entry: "P," gives one type and "O,S,"
    // gives two. With a single type there is nothing to choose, so the combo is disabled.
    Define(H(), {{"TIPPED", Variant(std::string("P"))}});
    t->CarregaComboTipped();
    EXPECT_EQ(Controle<TMappedComboBox>(*t, "cbTipOrc").count(), 1);
    EXPECT_EQ(Controle<TMappedComboBox>(*t, "cbTipOrc").currentText().toStdString(), "Pré-Venda");
    EXPECT_FALSE(Controle<TMappedComboBox>(*t, "cbTipOrc").isEnabled());
    Sessao().OperacoesDisponiveis = "O,S,";
    H().FieldByName("TIPPED").SetAsString("S");
    t->CarregaComboTipped();
    EXPECT_EQ(Controle<TMappedComboBox>(*t, "cbTipOrc").count(), 2);
    EXPECT_EQ(Controle<TMappedComboBox>(*t, "cbTipOrc").Value(), "S");
    EXPECT_TRUE(Controle<TMappedComboBox>(*t, "cbTipOrc").isEnabled());
    // The type goes back to 'O' before the remaining checks use the header.
    H().FieldByName("TIPPED").SetAsString("O");

    // Quote only: the combo first, then the stored type.
    TStringList tipos;
    // The text before the tab is what the combo shows, the part after it is the value that
    // SetValue and Value work with.
    for (const char* linha : {"Cliente Leva\t0", "Entrega Direta\t1", "Loja Entrega\t2", "Apenas Orçamento\t6"})
        tipos.Add(linha);
    Controle<TMappedComboBox>(*t, "cb_Transpor").SetItems(tipos);
    const struct {
        const char *Combo, *Gravado;
        bool Orcamento;
    } entregas[] = {{"6", "2", true}, {"", "6", true}, {"1", "2", false}};
    // A combo on 6 wins over a stored 2; an empty combo falls back on the stored 6; a combo on 1
    // is not a quote.
    for (const auto& c : entregas) {
        Controle<TMappedComboBox>(*t, "cb_Transpor").SetValue(c.Combo);
        ASSERT_EQ(Controle<TMappedComboBox>(*t, "cb_Transpor").Value(), c.Combo);
        H().FieldByName("TIPENT").SetAsString(c.Gravado);
        EXPECT_EQ(t->EhApenasOrcamento(), c.Orcamento) << c.Combo << c.Gravado;
    }

    // 10 % of 123.4567 is 12.34567, rounded to four places.
    EXPECT_DOUBLE_EQ(TfrmPedix::CalculaPercentual(123.4567, 10), 12.3457);
    // The row version starts again at 0 after 99999, so it does not grow beyond five digits.
    EXPECT_EQ(TfrmPedix::ProximoSignat(99999), 0);

    // The base reference of a product.
    std::string refbas = "x";
    // The blanks around the branch are ignored in the search. An unknown product below empties
    // refbas, so the reference of the previous product does not linger.
    t->ObterProdutoPelaChave(" 001 ", "000010", refbas);
    EXPECT_EQ(refbas, "TA18");
    t->ObterProdutoPelaChave("001", "999", refbas);
    EXPECT_EQ(refbas, "");
}

TEST_F(PagamentoPedix, RowVersionOfAnItem) {
    const int signat = t->ObtemSignatItem("001", "00000012", 1, "O");
    EXPECT_GE(signat, 0);
    EXPECT_FALSE(t->SignatItemAlterado("001", "00000012", signat, 1, "O"));
    {
        TDbConnection outra;
        // A second connection is needed to play the other workstation; it is closed before the
        // first one reads the item again.
        outra.SetProviderName("PostgreSQL");
        korvel::test::OpenTestConnection(outra, db);
        // Another workstation's save sends the version it read; the database moves it on.
        outra.ExecSQL("UPDATE KV_IOR SET SIGNAT = SIGNAT WHERE CODFIL = '001' AND TIPPED = 'O'"
                      " AND NUMPED = '00000012' AND NUMITE = 1");
        outra.Close();
    }
    // signat still holds the version read before the other save, so it no longer matches the
    // stored one.
    EXPECT_TRUE(t->SignatItemAlterado("001", "00000012", signat, 1, "O"));
    // A missing item reads as -1. Comparing -1 with an item that is still missing counts as
    // unchanged, so an item not yet stored is not reported as altered.
    EXPECT_EQ(t->ObtemSignatItem("001", "00000012", 99, "O"), -1);
    EXPECT_FALSE(t->SignatItemAlterado("001", "00000012", -1, 99, "O"));
}

TEST_F(PagamentoDocumento, TintSystemOfTheDav) {
    // Without tint rows for the DAV the answer is Nenhum, not an error.
    EXPECT_EQ(doc->ObtemSistemaTintometrico("001", "00000012", "O"), TEnumTintometrico::TEnumTintometrico_Nenhum);
    // T1 is of system 1, T0 of system 0 and T2 of system 2, a number the enumeration does not
    // have.
    Exec("INSERT INTO KV_TIN (CODFIL, SEQUEN, DESMAT, SISTIN) VALUES ('001', 'T1', 'Azul', 1), ('001', 'T0', 'Verde', "
         "0),"
         " ('001', 'T2', 'Cinza', 2)");
    const auto bsc = [&](int id, const char* seqtin, const char* flgest, const char* flgori) {
        Exec(std::string("INSERT INTO KV_BSC (CODFIL, ID, FILPED, TIPPED, NUMPED, FLGEST, FLGORI, FILTIN, SEQTIN)"
                         " VALUES ('001', ") +
             std::to_string(id) + ", '001', 'O', '00000012', '" + flgest + "', '" + flgori + "', '001', '" + seqtin +
             "')");
    };
    // Row 901 is the one that counts. Rows 902, with 'C' in FLGEST, and 903, with 'M' in FLGORI,
    // both point to T0 and must be ignored, or the answer would not be ShotColor.
    bsc(901, "T1", "A", "O");
    bsc(902, "T0", "C", "O");
    bsc(903, "T0", "A", "M");
    EXPECT_EQ(doc->ObtemSistemaTintometrico("001", "00000012", "O"), TEnumTintometrico::TEnumTintometrico_ShotColor);
    // Now T0 has a row that counts. Row 901 is still there, so a DAV with both systems answers
    // SelfColor.
    bsc(904, "T0", "A", "O");
    EXPECT_EQ(doc->ObtemSistemaTintometrico("001", "00000012", "O"), TEnumTintometrico::TEnumTintometrico_SelfColor);
    // Takes out the two rows that counted. With 902 and 903 still ignored, the T2 row alone
    // decides, and its 2 must raise the exception instead of being cast to the enumeration.
    Exec("DELETE FROM KV_BSC WHERE ID IN (901, 904)");
    bsc(905, "T2", "A", "O");
    try {
        doc->ObtemSistemaTintometrico("001", "00000012", "O");
        FAIL();
    } catch (const EEnumeradorInvalido& e) {
        // The text is searched for, not compared whole, so the exception may add more around it.
        EXPECT_NE(std::string(e.what()).find("Valor de enumerador \"2\" inválido para TEnumTintometrico."),
                  std::string::npos)
            << e.what();
    }
}

TEST_F(PagamentoPedix, OwnIcmsBaseSwitchOfTheBranch) {
    // The parameter is defined first; its values go into KV_IPC, either without a branch or for
    // one branch.
    Exec("INSERT INTO KV_PCS (ID_PCS, NOMPCS, TIPPCS, PCSATI, PCSGER, PCSFIL) VALUES (77, 'BASE_ICMSPROPRIO_MARJ', 'B',"
         " 'T', 'T', 'T')");
    Exec("INSERT INTO KV_IPC (ID_PCS, IPCATI, VLRBOO) VALUES (77, 'T', 'F')");
    // The result is kept in MajorarBaseICMSProprioPart, so every change in the table needs a new
    // call before it can be seen.
    t->LeParametroBaseIcmsProprio();
    EXPECT_FALSE(t->MajorarBaseICMSProprioPart);
    // The value of branch 001 wins over the one without a branch. Once it is moved to branch 002
    // below, the general 'F' applies again.
    Exec("INSERT INTO KV_IPC (ID_PCS, IPCATI, FILIPC, VLRBOO) VALUES (77, 'T', '001', 'T')");
    t->LeParametroBaseIcmsProprio();
    EXPECT_TRUE(t->MajorarBaseICMSProprioPart);
    Exec("UPDATE KV_IPC SET FILIPC = '002' WHERE ID_PCS = 77 AND FILIPC = '001'");
    t->LeParametroBaseIcmsProprio();
    EXPECT_FALSE(t->MajorarBaseICMSProprioPart);
}

TEST_F(PagamentoPedix, TechnicianSuggestionBlinkAndActivation) {
    TDataSet& itens = dmPedix().qr_Item;
    TStringList tecnicos;
    // The blanks around the name are deliberate: TECEQP must receive "ANA", the trimmed text of
    // the entry, and not its value "A".
    tecnicos.Add(" ANA \tA");
    Controle<TMappedComboBox>(*t, "cbTecnico").SetItems(tecnicos);
    Controle<TMappedComboBox>(*t, "cbTecnico").setCurrentIndex(0);
    Controle<TDbGrid>(*t, "gd_Item").SetReadOnly(false);
    for (const char* antes : {"T", "F", "U"}) {
        DefineItem(1, {{"INSTAR", Variant(std::string(antes))}});
        ASSERT_TRUE(itens.Locate("NUMITE", Variant(1)));
        t->cbTecnicoChange();
        // An item already on 'T' keeps it, while 'F' and 'U' both become 'U' when a technician is
        // chosen.
        EXPECT_EQ(itens.FieldByName("INSTAR").AsString(), std::string(antes) == "T" ? "T" : "U") << antes;
        EXPECT_EQ(itens.FieldByName("TECEQP").AsString(), "ANA");
        // The change to item 1 is posted here, before the next turn rewrites the same item.
        itens.Post();
    }
    EXPECT_TRUE(Rastreou("cbTecnicoChange  1"));

    EXPECT_FALSE(Controle<QTimer>(*t, "TmrPisca").isActive());
    EXPECT_EQ(Controle<QTimer>(*t, "TmrPisca").interval(), 1000);
    const bool antes = Controle<QToolButton>(*t, "BtnSugPro").isChecked();
    // The handler is called directly, so the test need not wait for the 1000 ms timer, which is
    // stopped. Each call flips the button, and two bring it back.
    t->TmrPiscaTimer();
    EXPECT_NE(Controle<QToolButton>(*t, "BtnSugPro").isChecked(), antes);
    t->TmrPiscaTimer();
    EXPECT_EQ(Controle<QToolButton>(*t, "BtnSugPro").isChecked(), antes);

    t->FormActivate();
    EXPECT_TRUE(Rastreou("FormActivate  1"));
}

TEST_F(PagamentoPedix, PlanDropDownOverTheDemoPlans) {
    // The pending mark is set by hand and CalculaPlano called directly, before the combo is
    // refreshed and its rows are counted.
    tela->FPlanoPendente = true;
    tela->CalculaPlano();
    TLookupComboBox* combo = &Controle<TLookupComboBox>(*t, "cb_Plano");
    combo->Refresh();
    ASSERT_EQ(combo->count(), dmPedix().qr_Plano.RecordCount());
    QAbstractItemModel* modelo = combo->model();
    // The loop below reads six headers, so another number of columns must stop the test here.
    ASSERT_EQ(modelo->columnCount(), 6);
    std::vector<std::string> titulos;
    for (int c = 0; c < 6; ++c)
        titulos.push_back(modelo->headerData(c, Qt::Horizontal).toString().toStdString());
    EXPECT_EQ(titulos, (std::vector<std::string>{"Apelido", "Descrição", "Data 1ª parcela", "Total Parcelas",
                                                 "Valor Parcela", "Valor Entrada"}));
    t->resize(900, 560);
    t->show();
    Controle<QTabWidget>(*t, "Fichario").setCurrentWidget(&Controle<QWidget>(*t, "FichaParcelas"));
    // In Qt a control inside a disabled page is disabled too, so the page has to be enabled as
    // well as the combo.
    Controle<QWidget>(*t, "FichaParcelas").setEnabled(true);
    combo->setEnabled(true);
    // Lets Qt carry out the pending show and layout work before the list is opened over the
    // screen.
    QApplication::processEvents();
    combo->SetKeyValue(Variant("001000010"));
    // The closed combo shows the plan's short name, not the description "Entrada + 3 vezes".
    EXPECT_EQ(combo->currentText().toStdString(), "E+3");
    combo->showPopup();
    QApplication::processEvents();
    // The list opens in a window of its own, so the visibility check and the picture are made on
    // that window and not on the screen.
    QWidget* lista = combo->view()->window();
    ASSERT_TRUE(lista->isVisible());
    const fs::path pasta = fs::path(KORVEL_BINARY_DIR) / "screenshots";
    fs::create_directories(pasta);
    ASSERT_TRUE(lista->grab().save(QString::fromStdString((pasta / "frmpedix_planos.png").string())));
    // Closing without a choice refreshes the customer and keeps the plan.
    combo->hidePopup();
    // 'F' here against the 'T' of a close-up called with true tells that the list was closed
    // without a choice.
    EXPECT_EQ(Texto("EXPIROU"), "F");
    EXPECT_TRUE(Rastreou("cb_PlanoCloseUp 1"));
    t->hide();
}

} // namespace

namespace {

// The three payment edits write their field and run their exit when left; a click on another tab asks
// FicharioChanging first and is swallowed when refused; activating the window runs FormActivate.
TEST_F(PagamentoPedix, PaymentEditsTabGuardAndActivationAreWired) {
    TDataSet& h = H();
    // setText clears the edit's modified mark, so the mark has to be set after it for the text to
    // pass as typed. The focus event is sent directly and handled before sendEvent returns, so the
    // fields can be checked at once and the screen need not be visible.
    const auto digita = [](QLineEdit* caixa, const char* texto) {
        caixa->setText(QString::fromUtf8(texto));
        caixa->setModified(true);
        QFocusEvent saida(QEvent::FocusOut);
        QCoreApplication::sendEvent(caixa, &saida);
    };
    Pagamento(1000, 3, 0, 0);
    // Typed with a decimal comma. The result is the one of the direct call to ed_EntradaExit:
    // installments of 300.00 and an entry of 100.00.
    digita(&Controle<QLineEdit>(*t, "ed_Entrada"), "100,01");
    EXPECT_DOUBLE_EQ(h.FieldByName("VLRPAR").AsFloat(), 300.00);
    EXPECT_DOUBLE_EQ(h.FieldByName("SINAL").AsFloat(), 100.00);
    Pagamento(1000, 3, 100, 300);
    // The entry stays and the rest is divided again: (1000.00 - 100.00) / 4 = 225.00.
    digita(&Controle<QLineEdit>(*t, "ed_Vezes"), "4");
    EXPECT_EQ(h.FieldByName("QTDPAR").AsInteger(), 4);
    EXPECT_DOUBLE_EQ(h.FieldByName("VLRPAR").AsFloat(), 225.00);
    EXPECT_DOUBLE_EQ(h.FieldByName("SINAL").AsFloat(), 100.00);
    Pagamento(1000, 3, 100, 300);
    // Here the installment is given, so the entry takes the remainder: 1000.00 - 3 x 250.00 =
    // 250.00.
    digita(&Controle<QLineEdit>(*t, "ed_Saldo"), "250,00");
    EXPECT_DOUBLE_EQ(h.FieldByName("VLRPAR").AsFloat(), 250.00);
    EXPECT_DOUBLE_EQ(h.FieldByName("SINAL").AsFloat(), 250.00);
    EXPECT_TRUE(ambiente.Mensagens.empty());

    DefineConfig("Config", "TipoPagamento", true);
    DefineItem(2, {{"FILEQP", Variant(std::string("001"))}, {"TIPPGT", Variant::Null()}});
    QTabWidget& fichario = Controle<QTabWidget>(*t, "Fichario");
    {
        // The starting page is set without signals, so the first click below is the first change
        // the guard is asked about.
        const QSignalBlocker bloqueio(fichario);
        fichario.setCurrentWidget(&Controle<QWidget>(*t, "FichaItens"));
    }
    QTabBar& barra = *fichario.tabBar();
    const auto clica = [&](QWidget* pagina) {
        // This blocks the tab widget but not its tab bar, so a click can still switch the page
        // while handlers connected to the tab widget's own signals stay quiet.
        const QSignalBlocker bloqueio(fichario);
        const QPointF ponto = barra.tabRect(fichario.indexOf(pagina)).center();
        // The press names the left button as pressed and held; the release below names it with no
        // button held any more, as a real click does.
        QMouseEvent clique(QEvent::MouseButtonPress, ponto, barra.mapToGlobal(ponto), Qt::LeftButton, Qt::LeftButton,
                           Qt::NoModifier);
        QCoreApplication::sendEvent(&barra, &clique);
        QMouseEvent solta(QEvent::MouseButtonRelease, ponto, barra.mapToGlobal(ponto), Qt::LeftButton, Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&barra, &solta);
    };
    ambiente.Mensagens.clear();
    clica(&Controle<QWidget>(*t, "FichaParcelas"));
    // The click was swallowed: the page is unchanged and one message names item 2.
    EXPECT_EQ(fichario.currentWidget(), &Controle<QWidget>(*t, "FichaItens"));
    ASSERT_EQ(ambiente.Mensagens.size(), 1u);
    EXPECT_EQ(ambiente.Mensagens[0].Text, "O Tipo de Pagamento não foi informado para o Item nro: 2");
    // With the payment type filled in the same click goes through, and the message count stays at
    // 1.
    DefineItem(2, {{"TIPPGT", Variant(std::string("1"))}});
    clica(&Controle<QWidget>(*t, "FichaParcelas"));
    EXPECT_EQ(fichario.currentWidget(), &Controle<QWidget>(*t, "FichaParcelas"));
    EXPECT_EQ(ambiente.Mensagens.size(), 1u);

    // The trace is emptied first, so the line found below can come from this activation alone.
    LimpaRastro();
    QEvent ativa(QEvent::WindowActivate);
    QCoreApplication::sendEvent(t, &ativa);
    EXPECT_TRUE(Rastreou("FormActivate  1"));
}

} // namespace
