// The items periphery of the DAV on the private cluster: the items' marks, a medicine's duration, the copy of a DAV and
// the gift-list items on a DAV document alone; replicating items, the observations summary, the DAV-OS payment type,
// equipment and hour keys, the prescriptions and the copy's search and code and customer fields on the screen.
#include "sales/dav/KVFPEDIX.h"

#include "sales/dav/DocumentoPedix.h"

#include "platform/data/TDataSet.h"
#include "platform/data/TDbDataSet.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/KVFCDDOU.h"
#include "sales/dav/kvflcdou.h"
#include "sales/dav/tests/ControleTela.h"
#include "sales/dav/tests/PedixTesteBanco.h"
#include "sales/dav/tests/TelaPedixRegistrada.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUTipoEntrega.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/tests/AmbienteShell.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using TTextos = std::vector<std::string>;
using korvel::test::Controle;

Variant T(const std::string& v) {
    return Variant(v);
}

// The DAV of the cases, a pre-sale of branch 001 without a customer.
void InsereDavDosCasos() {
    // The keys 001, S and 00000470 are repeated by the fixtures' AbreQueryPedido and
    // AbreQueryItens calls and by AcrescentaItem, so a change here must be made there too. FILCLI
    // and CODCLI stay NULL, which lets the equipment test see a customer arrive and the copy test
    // see that none does.
    korvel::test::Exec(dmGeral().Db,
                       "INSERT INTO KV_ORC (CODFIL, TIPPED, NUMPED, FILCLI, CODCLI, FLGEST, VLRTOT, VLRFRE, VLRDES,"
                       " FILPGT, CODPGT, TIPENT, FILVEN, CODVEN, FILUSU, CODUSU, FILPRE, CODPRE, SIGNAT)"
                       " VALUES ('001', 'S', '00000470', NULL, NULL, 'A', 0, 0, 0, '001', '000001', '1', '001',"
                       " '000010', '001', '000011', '001', 1, 1)");
}

// An item pNumIte of three red enamels appended to pItens, with the values of pOutros.
void AcrescentaItem(TDataSet& pItens, int pNumIte, const TValores& pOutros) {
    // ORDITE follows NUMITE, so the order of insertion is also the item order in these cases. The
    // defaults describe an open item (FLGEST A) that is unmarked (REPLICAR F), with delivery type
    // 1 and reserve branch 001; a case names just what differs from that.
    TValores v{{"CODFIL", T("001")},         {"TIPPED", T("S")},           {"NUMPED", T("00000470")},
               {"NUMITE", Variant(pNumIte)}, {"ORDITE", Variant(pNumIte)}, {"FILMAT", T("001")},
               {"CODMAT", T("000002")},      {"CODCOR", T("VM")},          {"CODTAM", T("UN")},
               {"REFPRO", T("ESM-VM")},      {"DESCRI", T("Esmalte")},     {"DESMAT", T("Esmalte Vermelho")},
               {"QTDITE", Variant(3.0)},     {"FLGEST", T("A")},           {"TIPENT", T("1")},
               {"FILRES", T("001")},         {"REPLICAR", T("F")}};
    // Assigned after the defaults, so a value of the case wins over the default of the same field,
    // and a field without a default, such as OBSERV_ITEM or QTDEMB, is added to the map.
    for (auto& [campo, valor] : pOutros)
        v[campo] = valor;
    // The posted row stays the current one. Tests rely on that when they call Item(1) and then run
    // a method that works on the current item without locating it first.
    pItens.Append();
    DefineValores(pItens, v);
    pItens.Post();
}

// An empty text still gets its comma once something precedes it, so the values 2, 1, empty, 3 give
// "2,1,,3". Empty texts at the very start leave no trace, because the separator depends on the
// result so far: empty, 1 gives "1".
std::string Junta(const TTextos& t) {
    std::string s;
    for (const auto& x : t)
        s += (s.empty() ? "" : ",") + x;
    return s;
}

// A column of every item, first to last.
std::string ColunaDe(TDataSet& pItens, const char* c) {
    // The walk moves the dataset's cursor and leaves it at the end. A test that needs a certain
    // row afterwards has to locate it again, and a check of the cursor's position belongs before
    // this call.
    TTextos t;
    for (pItens.First(); !pItens.Eof(); pItens.Next())
        t.push_back(pItens.FieldByName(c).AsString());
    return Junta(t);
}

// The document alone, on a data module of its own, over the DAV of the cases.
class PeriferiaDocumento : public ::testing::Test {
protected:
    // The database is opened and the DAV inserted before the document is built, since the document
    // takes the open connection and its queries are then opened on that DAV's keys. Editavel is
    // set by hand because no screen puts the document into editing here.
    void SetUp() override {
        AbreBancoDocumentoPedix(db);
        InsereDavDosCasos();
        Sessao().FilialAtual = "001";
        doc = std::make_unique<TDocumentoPedix>(tela, dmGeral().Db);
        doc->Editavel = true;
        TdmPedix& dm = doc->Dados();
        dm.AbreQueryPedido("001", "S", "00000470");
        dm.AbreQueryItens("001", "S", "00000470", "001", "1", "001", "IOR.NUMITE", false);
    }
    // The order matters: the datasets belong to the document's data module, so they are closed
    // while the document still exists, and the document goes before its connection. A transaction
    // left open by a test is rolled back so that the connection can be closed without keeping its
    // changes.
    void TearDown() override {
        for (TDataSet* d : doc->Dados().DataSets())
            d->Close();
        doc.reset();
        if (dmGeral().Db.InTransaction())
            dmGeral().Db.Rollback();
        dmGeral().Db.Close();
    }
    TDataSet& Itens() { return doc->Dados().qr_Item; }
    void Item(int pNumIte, const TValores& pOutros = {}) { AcrescentaItem(Itens(), pNumIte, pOutros); }

    korvel::test::TAmbienteShell ambiente;
    korvel::test::PgTestDatabase db{DemoPedix()};
    korvel::test::TTelaPedixRegistrada tela;
    std::unique_ptr<TDocumentoPedix> doc;
};

// Item 2 is cancelled and starts unmarked, so its F has to survive marking and inverting alike.
// Item 3 starts marked, which shows that marking sets the mark and does not toggle it.
TEST_F(PeriferiaDocumento, MarkingLeavesCancelledItemsAsTheyWere) {
    Item(1);
    Item(2, {{"FLGEST", T("C")}});
    Item(3, {{"REPLICAR", T("T")}});
    doc->bt_MarcarTodosClick();
    EXPECT_EQ(ColunaDe(Itens(), "REPLICAR"), "T,F,T");
    EXPECT_EQ(Itens().FieldByName("NUMITE").AsInteger(), 3);
    doc->bt_InverteSelecaoClick();
    EXPECT_EQ(ColunaDe(Itens(), "REPLICAR"), "F,F,F");
    // Inverting once more marks items 1 and 3 again, so that unmarking has marks to clear;
    // straight after the F,F,F above it would prove nothing.
    doc->bt_InverteSelecaoClick();
    doc->bt_DesmarcarTodosClick();
    EXPECT_EQ(ColunaDe(Itens(), "REPLICAR"), "F,F,F");
    // The marks are posted by the buttons themselves: no row is left in edit state for the next
    // action to stumble on, and the screen was given no notice.
    EXPECT_EQ(Itens().State(), dsBrowse);
    EXPECT_TRUE(tela.Avisos.empty());
}

// The expected days are QTDITE times QTDEMB, divided by APLICA times REPETE, times the days of the
// period: 1 for D, 7 for S, 30 for M. So 2 * 30 / (1 * 3) = 20, in weeks 20 * 7 = 140, and 1 * 30
// / (2 * 1) * 30 = 450. The result stops at 999 where 50 * 30 would give 1500, a CONAPL of 0 gives
// 0, and an unknown period leaves DIADUR alone.
TEST_F(PeriferiaDocumento, TheMedicineDurationFollowsThePrescribedUse) {
    struct TCaso {
        double Qtd, Emb, Conapl, Aplica, Repete;
        const char* Periodo;
        int Esperado;
    };
    const TCaso casos[] = {
        {2, 30, 1, 1, 3, "D", 20}, {2, 30, 1, 1, 3, "S", 140},  {1, 30, 1, 2, 1, "M", 450},
        {2, 30, 0, 1, 3, "D", 0},  {50, 30, 1, 1, 1, "D", 999}, {2, 30, 1, 1, 3, "X", 77},
    };
    Item(1);
    for (const TCaso& c : casos) {
        // One item serves each case in turn, so DIADUR is put back to 77 every round. Without
        // that, a calculation that wrote nothing could pass on the result of the case before, and
        // the X case could not show that the field was left untouched.
        DefineValores(Itens(), {{"QTDITE", Variant(c.Qtd)},
                                {"QTDEMB", Variant(c.Emb)},
                                {"CONAPL", Variant(c.Conapl)},
                                {"APLICA", Variant(c.Aplica)},
                                {"REPETE", Variant(c.Repete)},
                                {"PERIOD", T(c.Periodo)},
                                {"DIADUR", Variant(77)}});
        doc->CalculaDuracaoDoRemedio();
        EXPECT_EQ(Itens().FieldByName("DIADUR").AsInteger(), c.Esperado) << c.Periodo << " " << c.Conapl;
    }
}

// The items' field rules each replicated item runs and the customer change are recorded instead of run.
class TPedixPeriferia : public TfrmPedix {
public:
    // The entry pairs the field with the item that is current at the time of the call, as in
    // "FILRES@2". The list therefore shows which rows were visited and in what order, not merely
    // that the handling ran.
    void gd_ItemFieldChanged(TField& f) override {
        Chamadas.push_back(UpperCase(f.FieldName()) + "@" + dmPedix().qr_Item.FieldByName("NUMITE").AsString());
    }
    // Recording instead of running means the header's customer does not change through this call.
    // A test that needs a customer on the DAV sets FILCLI and CODCLI itself.
    void AtualizaParceiro(const std::string& FilCli, const std::string& CodCli) override {
        Chamadas.push_back("cliente " + FilCli + "/" + CodCli);
    }
    TTextos Chamadas;
};

class PeriferiaPedix : public ::testing::Test {
protected:
    // The session is global and outlives a test, so the branch, the user and the permissions are
    // set here. With the permissions cleared, a test has to grant the one it depends on, as the
    // replication test does with index 398.
    void SetUp() override {
        AbreBancosPedix(db, frm);
        InsereDavDosCasos();
        TSessao& s = Sessao();
        s.FilialAtual = "001";
        s.UsuarioApelido = "CAIXA1";
        s.Permissoes.assign(TSessao::QuantidadePermissoes, false);
        tela = std::make_unique<TPedixPeriferia>();
        tela->Editavel = true;
        TdmPedix& dm = dmPedix();
        dm.AbreQueryPedido("001", "S", "00000470");
        dm.AbreQueryItens("001", "S", "00000470", "001", "1", "001", "IOR.NUMITE", false);
        // The grid is given its dataset and columns by hand, because tests pick a column by field
        // name with SetSelectedField and ask ColumnReadOnly about it. Each line holds the field, a
        // width, the title and a flag, parted by tabs; a test on another column needs a line here.
        TDbGrid& g = Controle<TDbGrid>(*tela, "gd_Item");
        g.SetDataSet(&Itens());
        g.Selected().Clear();
        for (const char* l :
             {"REPLICAR\t3\tSel.\tF", "REFPRO\t10\tReferência\tF", "QTDITE\t8\tQtd.\tF",
              "TIPPGT\t8\tTipo de Pagamento\tF", "VLRDES_DESC\t8\tDesconto\tF", "FILRES\t5\tReserva\tF",
              "TIPENT\t5\tEntrega\tF", "DESCRI\t30\tDescrição\tF", "DIADUR\t5\tDias\tF", "VLRICM\t8\tICMS\tF"})
            g.Selected().Add(l);
        for (const char* c : {"REPLICAR", "TIPPGT", "VLRDES_DESC", "FILRES", "TIPENT", "DIADUR", "VLRICM"})
            Itens().FieldByName(c).SetVisible(true);
        g.ApplySelected();
        // From here on a message lands in Mensagens and is answered from Respostas instead of
        // waiting for a user. Tests fill Respostas after this point and it still takes effect; a
        // question without an entry is answered so that the replication goes ahead.
        respostas = RespondeMensagens(Mensagens, Respostas);
    }
    // Undone in reverse: the message answers end first, then the screen goes while its databases
    // are still open, and the databases close after it. The session and configuration values that
    // single tests change are reset last, or the next test would start in pharmacy mode or with a
    // delivery type for orders.
    void TearDown() override {
        respostas.reset();
        tela.reset();
        LimpaRegistroFormularios();
        FechaBancosPedix();
        Sessao().Permissoes.assign(TSessao::QuantidadePermissoes, false);
        Sessao().TIPFAR = false;
        Sessao().FilialDeposito.clear();
        DefineConfig("Config", "Transportadora", std::string());
    }

    static void Exec(const std::string& sql) { korvel::test::Exec(dmGeral().Db, sql); }
    static TDataSet& Itens() { return dmPedix().qr_Item; }

    void Item(int pNumIte, const TValores& pOutros = {}) { AcrescentaItem(Itens(), pNumIte, pOutros); }
    static std::string Coluna(const char* c) { return ColunaDe(Itens(), c); }
    static std::string Join(const TTextos& t) { return Junta(t); }
    // A fatal assertion in a helper leaves just the helper, not the calling test. If the item is
    // missing, the test goes on with whatever row is current, so the first failure reported is the
    // one to read.
    void Atual(int pNumIte) { ASSERT_TRUE(Itens().Locate("NUMITE", Variant(pNumIte))); }

    korvel::test::TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu frm;
    korvel::test::PgTestDatabase db{DemoPedix()};
    std::unique_ptr<TPedixPeriferia> tela;
    // Each entry is the dialog's title, a colon and the text, for instance "Aviso: ..." or
    // "Confirmação: ...". Tests compare the whole list, so an unexpected extra message fails them
    // too.
    TTextos Mensagens;
    // The key is a piece of the message text without the title: "Replicar" answers the
    // confirmation that reads "Replicar o valor do campo selecionado...". The value is the
    // button's result, such as idYes or idCancel.
    std::map<std::string, int> Respostas;
    // Declared after the list and the map it was built with, so that it is destroyed before them
    // even when TearDown does not get to reset it.
    std::unique_ptr<TMessageAnswererScope> respostas;
};

// Five items cover the choices: 1 is the source and unmarked, 2 is marked and open, 3 is marked
// with delivery type 4, 4 is marked but cancelled, and 5 is open but unmarked. Items 4 and 5
// therefore keep their values wherever the marks count.
TEST_F(PeriferiaPedix, ReplicatingGoesToMarkedOpenItemsByColumn) {
    Item(1, {{"FILRES", T("002")}, {"TIPENT", T("6")}, {"VLRDES_DESC", Variant(1.5)}});
    Item(2, {{"REPLICAR", T("T")}});
    Item(3, {{"REPLICAR", T("T")}, {"TIPENT", T("4")}});
    Item(4, {{"REPLICAR", T("T")}, {"FLGEST", T("C")}});
    Item(5);
    // a branch rule on delivery type 4 keeps its item's reserve branch
    Exec("UPDATE TD_ENT SET ENTFIL = 1 WHERE TIPENT = '4'");
    // The screen works from a list of delivery types read earlier, so the changed ENTFIL has no
    // effect until the list is loaded again.
    tela->TiposEntrega = CarregaTiposEntrega(dmGeral().Db);
    Atual(1);
    Controle<TDbGrid>(*tela, "gd_Item").SetSelectedField("FILRES");
    tela->bt_ReplicarClick();
    // Read before Coluna, whose walk would move the cursor; it shows that the replication came
    // back to the item it copied from.
    EXPECT_EQ(Itens().RecNo(), 1);
    EXPECT_EQ(Coluna("FILRES"), "002,002,001,001,001");
    EXPECT_EQ(Mensagens, TTextos{"Confirmação: Replicar o valor do campo selecionado para os itens marcados?"});
    // Item 3 appears here although its reserve branch stayed 001: the rule on delivery type 4
    // blocks the value, not the field handling that follows it.
    EXPECT_EQ(Join(tela->Chamadas), "FILRES@2,FILRES@3");

    // "Apenas Orçamento" without permission 399 where the station sells to order
    DefineConfig("Config", "Transportadora", std::string("7"));
    tela->Chamadas.clear();
    Atual(1);
    Controle<TDbGrid>(*tela, "gd_Item").SetSelectedField("TIPENT");
    tela->bt_ReplicarClick();
    EXPECT_EQ(Coluna("TIPENT"), "6,7,7,1,1");
    // Permissions are numbered from 1 and stored from 0, so permission 399 is index 398. The grid
    // still has TIPENT selected from the step before, which is why just the row is located again.
    Sessao().Permissoes[398] = true;
    Atual(1);
    tela->bt_ReplicarClick();
    EXPECT_EQ(Coluna("TIPENT"), "6,6,6,1,1");

    // the unit discount reaches every item, marked or not, cancelled included
    Mensagens.clear();
    // With the marks cleared first, a discount found on each item cannot have come by way of a
    // mark. The question also changes: it no longer mentions marked items.
    tela->bt_DesmarcarTodosClick();
    Atual(1);
    Controle<TDbGrid>(*tela, "gd_Item").SetSelectedField("VLRDES_DESC");
    tela->bt_ReplicarClick();
    for (Itens().First(); !Itens().Eof(); Itens().Next())
        EXPECT_DOUBLE_EQ(Itens().FieldByName("VLRDES_DESC").AsFloat(), 1.5);
    EXPECT_EQ(Mensagens, TTextos{"Confirmação: Replicar o valor do campo selecionado?"});

    // another column copies nothing but runs the field handling of each marked item
    tela->bt_MarcarTodosClick();
    tela->Chamadas.clear();
    Atual(1);
    Controle<TDbGrid>(*tela, "gd_Item").SetSelectedField("DESCRI");
    // The new description is posted before the button is pressed, so the source row is settled
    // when the replication starts moving through the items. The comparison below then shows the
    // text staying on item 1 alone.
    DefineValores(Itens(), {{"DESCRI", T("Outra")}});
    Itens().Post();
    tela->bt_ReplicarClick();
    EXPECT_EQ(Coluna("DESCRI"), "Outra,Esmalte,Esmalte,Esmalte,Esmalte");
    // Item 1 is listed this time because marking all included the source row as well; item 4 is
    // missing because it is cancelled.
    EXPECT_EQ(Join(tela->Chamadas), "DESCRI@1,DESCRI@2,DESCRI@3,DESCRI@5");

    // a cancelled confirmation changes nothing
    Respostas["Replicar"] = idCancel;
    tela->Chamadas.clear();
    Controle<TDbGrid>(*tela, "gd_Item").SetSelectedField("FILRES");
    tela->bt_ReplicarClick();
    EXPECT_TRUE(tela->Chamadas.empty());
}

// The first call runs with no items at all and must leave the text empty. Among the four items, 2
// has an observation of blanks only and 3 is cancelled, so the numbering in the text jumps from 1
// to 4: the items' own numbers are shown, not a running count.
TEST_F(PeriferiaPedix, TheObservationsSummaryLeavesBlankAndCancelledItemsOut) {
    tela->PreencheObservacoesItens();
    EXPECT_TRUE(Controle<QPlainTextEdit>(*tela, "re_ObservacoesItensGeral").toPlainText().isEmpty());
    Item(1, {{"OBSERV_ITEM", T("Entregar pela manhã")}, {"REFPRO", T("ESM-VM")}});
    Item(2, {{"OBSERV_ITEM", T("   ")}});
    Item(3, {{"OBSERV_ITEM", T("Cancelado")}, {"FLGEST", T("C")}});
    Item(4, {{"OBSERV_ITEM", T("Cor clara")}, {"REFPRO", T("ESM-BR")}, {"DESMAT", T("Esmalte Branco")}});
    Atual(2);
    tela->PreencheObservacoesItens();
    EXPECT_EQ(Controle<QPlainTextEdit>(*tela, "re_ObservacoesItensGeral").toPlainText().toStdString(),
              "Item 1 (ref. ESM-VM - Esmalte Vermelho):\nEntregar pela manhã\n\n"
              "Item 4 (ref. ESM-BR - Esmalte Branco):\nCor clara\n\n");
    // The summary reads through the items but returns to the one that was current, here item 2,
    // which is itself left out of the text.
    EXPECT_EQ(Itens().FieldByName("NUMITE").AsInteger(), 2);
}

// ReadOnlyTIPPGT takes a payment type and the item's FLGEST and decides which columns can be typed
// in. An open item without payment type leaves the quantity and the payment type free, while
// description, ICMS and days are locked.
TEST_F(PeriferiaPedix, ThePaymentTypeSettlesTheItemAndLocksItsColumns) {
    Item(1);
    TDbGrid& g = Controle<TDbGrid>(*tela, "gd_Item");
    tela->ReadOnlyTIPPGT("", "A");
    EXPECT_TRUE(g.ColumnReadOnly("DESCRI"));
    EXPECT_TRUE(g.ColumnReadOnly("VLRICM"));
    EXPECT_TRUE(g.ColumnReadOnly("DIADUR"));
    EXPECT_FALSE(g.ColumnReadOnly("QTDITE"));
    EXPECT_FALSE(g.ColumnReadOnly("TIPPGT"));

    // Choosing a type settles the whole quantity at once: QTDENT takes the 3 of QTDITE and FLGEST
    // goes from A to E. The item is posted, and the column locks are renewed for the new state
    // without a separate call.
    Controle<TMappedComboBox>(*tela, "cbTipPgt").SetValue("F");
    tela->cbTipPgtCloseUp();
    EXPECT_EQ(Itens().FieldByName("TIPPGT").AsString(), "F");
    EXPECT_EQ(Itens().FieldByName("QTDENT").AsFloat(), 3);
    EXPECT_EQ(Itens().FieldByName("FLGEST").AsString(), "E");
    EXPECT_EQ(Itens().State(), dsBrowse);
    EXPECT_TRUE(g.ColumnReadOnly("QTDITE"));
    EXPECT_TRUE(g.ColumnReadOnly("TIPPGT"));
    // Type C on an item that is still open keeps the payment type changeable, unlike the settled F
    // above, while the reference stays locked.
    tela->ReadOnlyTIPPGT("C", "A");
    EXPECT_FALSE(g.ColumnReadOnly("TIPPGT"));
    EXPECT_TRUE(g.ColumnReadOnly("REFPRO"));

    // Index -1 is a box without a choice. It takes the settlement back: the type becomes null,
    // QTDENT returns to 0, FLGEST to A, and the quantity can be typed again.
    Controle<TMappedComboBox>(*tela, "cbTipPgt").setCurrentIndex(-1);
    tela->cbTipPgtCloseUp();
    EXPECT_TRUE(Itens().FieldByName("TIPPGT").IsNull());
    EXPECT_EQ(Itens().FieldByName("QTDENT").AsFloat(), 0);
    EXPECT_EQ(Itens().FieldByName("FLGEST").AsString(), "A");
    EXPECT_FALSE(g.ColumnReadOnly("QTDITE"));

    // an invoiced item without payment type keeps the payment type too
    tela->ReadOnlyTIPPGT(" ", "E");
    EXPECT_TRUE(g.ColumnReadOnly("TIPPGT"));
    EXPECT_FALSE(g.ColumnReadOnly("QTDITE"));
}

TEST_F(PeriferiaPedix, TheHourEditorsTakeDigitsAndTheColonOnly) {
    // The handler changes the key through its reference, so it works on a copy and the original is
    // left to compare with. Backspace and 0 must pass unchanged along with digits and the colon,
    // or the field could not be corrected.
    for (char32_t c : {U'1', U':', U'3', U'0', U'\b', char32_t(0)}) {
        char32_t k = c;
        tela->edHorCobKeyPress(k);
        EXPECT_EQ(k, c);
    }
    for (char32_t c : {U'a', U'h', U' ', U'.'}) {
        char32_t k = c;
        tela->edHorCobKeyPress(k);
        // A refused key does not come back as 0: the handler replaces it with 7.
        EXPECT_EQ(k, char32_t(7));
    }
}

// "001/25" is split at the slash into branch and sequence, and the sequence is padded with blanks
// on the left to ten characters, eight before the 25, as it is stored in KV_EQP. CODEQP keeps the
// text as it was typed.
TEST_F(PeriferiaPedix, TheEquipmentIsLookedUpByBranchAndPaddedSequence) {
    Exec("INSERT INTO KV_EQP (CODFIL, SEQUEN, NUMSER, DESEQP, FILCLI, CODCLI, SIGNAT) VALUES"
         " ('001', '        25', 'SN-25', 'Balança', '001', '000100', 1),"
         " ('001', '        26', 'SN-26', 'Furadeira', '001', '000300', 1)");
    Item(1);
    tela->InsereEquipamento("001/25", false);
    TDataSet& i = Itens();
    EXPECT_EQ(i.FieldByName("FILEQP").AsString(), "001");
    EXPECT_EQ(i.FieldByName("SEQEQP").AsString(), "        25");
    EXPECT_EQ(i.FieldByName("SEREQP").AsString(), "SN-25");
    EXPECT_EQ(i.FieldByName("DESEQP").AsString(), "Balança");
    EXPECT_EQ(i.FieldByName("TECEQP").AsString(), "CAIXA1");
    EXPECT_TRUE(i.FieldByName("FLGSIT").IsNull());
    EXPECT_EQ(i.FieldByName("CODEQP").AsString(), "001/25");
    // The DAV has no customer yet, so the equipment's owner is passed on as the customer and the
    // customer box is disabled. The technician checked above is the session's user, CAIXA1.
    EXPECT_EQ(tela->Chamadas, TTextos{"cliente 001/000100"});
    EXPECT_FALSE(Controle<TMappedComboBox>(*tela, "cb_FilCli").isEnabled());
    EXPECT_FALSE(dmPedix().qrEquip.Active());

    // another customer's equipment on a DAV-OS with a customer clears the item's equipment
    TDataSet& cab = dmPedix().qr_Pedido;
    // Set by hand, since the recorded customer change wrote nothing to the header. Equipment 26
    // belongs to 000300 and now meets a DAV of 000100.
    DefineValores(cab, {{"FILCLI", T("001")}, {"CODCLI", T("000100")}});
    tela->InsereEquipamento("001/26", false);
    EXPECT_EQ(Mensagens, TTextos{"Aviso: O equipamento informado não pertence ao cliente da Ordem de Serviço."});
    // The row still held equipment 25 when 26 was refused. The refusal does not fall back to it
    // but empties the equipment fields, so the item is left without equipment.
    for (const char* c : {"FILEQP", "SEQEQP", "SEREQP", "CODEQP", "DESEQP", "TECEQP", "FLGSIT"})
        EXPECT_TRUE(i.FieldByName(c).IsNull()) << c;
}

// Leaving a column of the items grid recomputes the current item's medicine duration in pharmacy mode only.
TEST_F(PeriferiaPedix, LeavingAColumnRecomputesTheMedicineDurationInPharmacyMode) {
    Item(1, {{"QTDEMB", Variant(30.0)}, {"APLICA", Variant(1.0)}, {"REPETE", Variant(3.0)}, {"QTDITE", Variant(2.0)}});
    // outside pharmacy mode leaving a column recomputes nothing
    DefineValores(Itens(), {{"PERIOD", T("D")}, {"CONAPL", Variant(1.0)}, {"DIADUR", Variant(5)}});
    tela->gd_ItemColExit();
    EXPECT_EQ(Itens().FieldByName("DIADUR").AsInteger(), 5);
    Sessao().TIPFAR = true;
    tela->gd_ItemColExit();
    EXPECT_EQ(Itens().FieldByName("DIADUR").AsInteger(), 20);
}

TEST_F(PeriferiaPedix, APrescriptionIsSharedByItemsAndRefusedPastItsLastDay) {
    // With a limit of 30 days, the prescription of 31 days ago is too old and that of 29 days ago
    // is still good. Both dates are counted from the database's clock, so the test does not depend
    // on the day it runs.
    Exec("UPDATE KV_CFG SET MAXDIAREC = 30");
    // Closed so that a limit read before the UPDATE is not used for the check.
    dmPedix().qr_CFG.Close();
    Exec("INSERT INTO KV_RCT (CODFIL, SEQUEN, NUMRCT, NOMPAC, DATRCT) VALUES"
         " ('001', '0000000901', '7781', 'Ana Souza', localtimestamp - interval '31 days'),"
         " ('001', '0000000902', '7782', 'Rui Lima', localtimestamp - interval '29 days')");
    // No prescription with number 5500 is inserted, so the patient and keys that item 2 receives
    // come from this item.
    Item(1, {{"NUMRCT", T("5500")}, {"FILRCT", T("001")}, {"SEQRCT", T("0000000777")}, {"NOMPAC", T("Eva")}});
    Item(2);
    // A dialog that opens during the lookup is accepted at once, which takes the row it stands on
    // and keeps the test from waiting.
    TModalDialogScope escolhe([](QDialog&) { return int(QDialog::Accepted); });
    // another item of the number gives its patient and keys, without a date check
    Controle<TComboDlg>(*tela, "dbNUMRCT").setText("5500");
    tela->dbNUMRCTCustomDlg();
    EXPECT_EQ(Itens().FieldByName("NUMITE").AsInteger(), 2);
    EXPECT_EQ(Itens().FieldByName("SEQRCT").AsString(), "0000000777");
    EXPECT_EQ(Itens().FieldByName("NOMPAC").AsString(), "Eva");
    EXPECT_TRUE(Mensagens.empty());
    // a prescription within its days is taken; one a day past them is refused
    Controle<TComboDlg>(*tela, "dbNUMRCT").setText("7782");
    tela->dbNUMRCTCustomDlg();
    EXPECT_EQ(Itens().FieldByName("SEQRCT").AsString(), "0000000902");
    EXPECT_EQ(Itens().FieldByName("NOMPAC").AsString(), "Rui Lima");
    // Item 2 holds the data of prescription 7782 at this point. The refusal has to clear number,
    // keys and patient together, otherwise the item would show one prescription's number with
    // another's patient.
    Controle<TComboDlg>(*tela, "dbNUMRCT").setText("7781");
    tela->dbNUMRCTCustomDlg();
    EXPECT_EQ(Mensagens, TTextos{"Aviso: A receita informada já passou da data máxima válida."});
    for (const char* c : {"NUMRCT", "FILRCT", "SEQRCT", "NOMPAC"})
        EXPECT_TRUE(Itens().FieldByName(c).IsNull()) << c;
}

} // namespace

namespace {

// A source DAV of branch 001 with the given header state, online-store flag and freight.
void Origem(const std::string& pNumero, const std::string& pFlgEst, const std::string& pFlgEco,
            const std::string& pFrete = "0", const std::string& pFilial = "001") {
    // The freight is passed as text and spliced in as written, so a value such as 0.00004 reaches
    // the database without going through a double. An empty flag becomes NULL, not an empty text.
    // The customer 000100 differs from the 000001 of NovoDestino, which makes the takeover
    // visible.
    korvel::test::Exec(dmGeral().Db,
                       "INSERT INTO KV_ORC (CODFIL, TIPPED, NUMPED, FILCLI, CODCLI, FLGEST, VLRTOT, VLRFRE, VLRDES,"
                       " FILPGT, CODPGT, TIPENT, FILVEN, CODVEN, FILUSU, CODUSU, FILPRE, CODPRE, SIGNAT, FLGECO,"
                       " OBSERV) VALUES ('" +
                           pFilial + "', 'O', '" + pNumero + "', '001', '000100', '" + pFlgEst + "', 0, " + pFrete +
                           ", 0, '001', '000001', '1', '001', '000010', '001', '000011', '001', 1, 1, " +
                           (pFlgEco.empty() ? "NULL" : "'" + pFlgEco + "'") + ", 'Da origem')");
}

void ItemOrigem(const std::string& pNumero, int pNumIte, const std::string& pCodMat, double pQtd,
                const std::string& pFlgEst, const std::string& pTipEnt, const std::string& pFilial = "001") {
    // The price 99 and the discount 5 are set apart from the table on purpose: a copied roller
    // must come out at 25 without a discount, so either value in the copy would mean it was
    // carried over from the source.
    korvel::test::Exec(dmGeral().Db,
                       "INSERT INTO KV_IOR (CODFIL, TIPPED, NUMPED, NUMITE, ORDITE, FILMAT, CODMAT, CODCOR, CODTAM,"
                       " QTDITE, QTDENT, VLRITE, DESCON, FLGEST, TIPENT, FILRES, SIGNAT) VALUES ('" +
                           pFilial + "', 'O', '" + pNumero + "', " + std::to_string(pNumIte) + ", " +
                           std::to_string(pNumIte) + ", '001', '" + pCodMat + "', '00', 'UN', " + std::to_string(pQtd) +
                           ", 0, 99, 5, '" + pFlgEst + "', '" + pTipEnt + "', '001', 1)");
}

// The write of the DAV while it is typed recorded, and run with Grava: a new DAV of the cases has no start that
// would let its header be written.
class TDocumentoCopia : public TDocumentoPedix {
public:
    using TDocumentoPedix::TDocumentoPedix;
    // The caller's name is recorded whether or not the write runs. With Grava left false,
    // DAV_GRAVAR stays T after a copy, since nothing has written the header.
    void GravaDavPreVenda(const std::string& pChamador) override {
        Gravacoes.push_back(pChamador);
        if (Grava)
            TDocumentoPedix::GravaDavPreVenda(pChamador);
    }
    TTextos Gravacoes;
    bool Grava = false;
};

// The copy on a document alone: the screen's code field enters each copied item by the document's fill in table
// 001/1 (the roller RL23 at 25, the masking tape FC48), and its customer field confirms the header's customer by
// the document's customer change.
class CopiaDocumento : public PeriferiaDocumento {
protected:
    // The base fixture has already built a plain document with open queries. Those are closed
    // before it is replaced, and what was set on it, such as Editavel, must be set again on the
    // new one. doc owns the new document; copia is a second pointer to it that reaches the
    // recorded writes.
    void SetUp() override {
        PeriferiaDocumento::SetUp();
        for (TDataSet* d : doc->Dados().DataSets())
            d->Close();
        copia = new TDocumentoCopia(tela, dmGeral().Db);
        doc.reset(copia);
        doc->Editavel = true;
        doc->FilialPedido = "001";
        // the table box on the workstation's table 001/1
        doc->Precos.FilialPrecoTela = "001";
        doc->Precos.CodigoPrecoTela = doc->Precos.CodigoTabelaMostrada = "1";
        doc->TiposEntrega = CarregaTiposEntrega(dmGeral().Db);
        // The deposit branch and the whole configuration are kept before the first change, so that
        // TearDown can put back exactly what it found.
        deposito = Sessao().FilialDeposito;
        config = Sessao().Config;
        // the copy's items may repeat a product without asking
        DefineConfig("Config", "ProdutoDuplicado", false);
        // The reference and the quantity are read from the row the copy has just filled, and the
        // result of the fill goes back to the copy. A false result makes the copy drop that row.
        // The document is looked up through the fixture at call time.
        tela.EntradaCodigo = [this] {
            return doc->AtualizaGridItens(Itens().FieldByName("REFPRO").AsString(), "", "", 0, 0, "001", "1",
                                          Itens().FieldByName("QTDITE").AsFloat(), false, 0, 0, 0, "", "", "", "", "",
                                          "", "", "");
        };
        tela.ConfirmacaoCliente = [this] {
            TDataSet& cab = doc->Dados().qr_Pedido;
            doc->AtualizaParceiro(cab.FieldByName("FILCLI").AsString(), cab.FieldByName("CODCLI").AsString());
        };
    }
    void TearDown() override {
        Sessao().FilialDeposito = deposito;
        Sessao().Config = config;
        PeriferiaDocumento::TearDown();
    }
    // A new DAV with its own customer, not yet numbered.
    void NovoDestino() {
        // Opening with an empty number gives no rows, and the appended header is left unposted, as
        // on a DAV being typed. PedidoCopiavel false is what separates this case from a DAV loaded
        // by number. The records are emptied so that each copy is judged on its own calls.
        TdmPedix& dm = doc->Dados();
        dm.qr_Pedido.Close();
        dm.qr_Item.Close();
        dm.AbreQueryPedido("001", "O", "");
        dm.AbreQueryItens("001", "O", "", "001", "1", "001", "IOR.NUMITE", false);
        TDataSet& cab = dm.qr_Pedido;
        cab.Append();
        DefineValores(cab, {{"CODFIL", T("001")}, {"TIPPED", T("O")}, {"FILCLI", T("001")}, {"CODCLI", T("000001")}});
        doc->PedidoCopiavel = false;
        tela.Copia.clear();
        tela.Avisos.clear();
        copia->Gravacoes.clear();
    }
    static void Exec(const std::string& sql) { korvel::test::Exec(dmGeral().Db, sql); }
    std::string Coluna(const char* c) { return ColunaDe(Itens(), c); }
    bool Confirmou() const { return std::find(tela.Copia.begin(), tela.Copia.end(), "cliente") != tela.Copia.end(); }

    TDocumentoCopia* copia = nullptr;
    std::string deposito;
    decltype(TSessao::Config) config;
};

TEST_F(CopiaDocumento, RefusalsComeBeforeAnythingChanges) {
    // DAV 00000481 has an open item of quantity 0 and a cancelled one of quantity 2; neither can
    // be copied, so it is refused as if it held cancelled items alone.
    Origem("00000481", "A", "");
    ItemOrigem("00000481", 1, "000020", 0, "A", "1");
    ItemOrigem("00000481", 2, "000030", 2, "C", "1");
    Origem("00000482", "A", "T");
    ItemOrigem("00000482", 1, "000020", 1, "A", "1");
    Origem("00000483", "C", "");
    ItemOrigem("00000483", 1, "000020", 1, "A", "1");
    // This one is cancelled and from the online store, which would allow a copy, so the branch 002
    // is the one reason left to refuse it.
    Origem("00000484", "C", "T", "0", "002");
    ItemOrigem("00000484", 1, "000020", 1, "A", "1", "002");
    const std::pair<const char*, const char*> casos[] = {
        {"00000481", "O DAV possui apenas itens cancelados, não poderá ser copiado."},
        {"00000482", "Só é possível copiar uma DAV de e-commerce após sua desistência."},
        {"00000483", "Não é possível copiar uma DAV/Pré-Venda que teve desistência."},
    };
    // One destination serves the whole run of refusals. A refusal that had already changed the
    // header or added a row would show up in the checks of the cases after it too.
    NovoDestino();
    for (const auto& [numero, mensagem] : casos) {
        tela.Avisos.clear();
        EXPECT_FALSE(doc->CopiePedido("001", "O", numero)) << numero;
        EXPECT_EQ(tela.Avisos, TTextos{mensagem}) << numero;
        EXPECT_EQ(doc->Dados().qr_Pedido.FieldByName("CODCLI").AsString(), "000001");
        EXPECT_TRUE(Itens().IsEmpty());
        EXPECT_FALSE(Confirmou()) << numero;
    }
    tela.Avisos.clear();
    EXPECT_FALSE(doc->CopiePedido("002", "O", "00000484"));
    EXPECT_EQ(tela.Avisos, TTextos{"Não é possível copiar uma DAV de e-commerce de outra filial."});
    EXPECT_TRUE(copia->Gravacoes.empty());
    // the online-store DAV of the document's branch once cancelled is copied
    Exec("UPDATE KV_ORC SET FLGEST = 'C' WHERE NUMPED = '00000482'");
    EXPECT_TRUE(doc->CopiePedido("001", "O", "00000482"));
    EXPECT_EQ(Coluna("REFPRO"), "RL23");
}

// Of the four source items, the cancelled fourth is not entered at all, while the second is
// entered and refused. That is why the record shows three code entries but the DAV ends with two
// rows, of quantities 2 and 3.
TEST_F(CopiaDocumento, ANewDavTakesTheHeaderAndTheItemsAtTodaysPrices) {
    Origem("00000485", "A", "", "0.00004");
    ItemOrigem("00000485", 1, "000020", 2, "A", "4");
    ItemOrigem("00000485", 2, "000030", 1, "A", "1");
    ItemOrigem("00000485", 3, "000020", 3, "A", "4");
    ItemOrigem("00000485", 4, "000030", 5, "C", "1");
    // the second item's grade cell was deactivated meanwhile: the entry refuses it
    Exec("UPDATE KV_GRA SET GRAATI = 'F' WHERE FILMAT = '001' AND CODMAT = '000030'");
    // delivery type 4 reserves at the deposit, branch 002
    Exec("UPDATE TD_ENT SET ENTFIL = 2 WHERE TIPENT = '4'");
    // Loaded again after the UPDATE, because the document goes by the list it holds. The source
    // items reserve at 001, so the 002 expected below can come just from the deposit rule.
    doc->TiposEntrega = CarregaTiposEntrega(dmGeral().Db);
    Sessao().FilialDeposito = "002";
    NovoDestino();
    ASSERT_TRUE(doc->CopiePedido("001", "O", "00000485"));
    TDataSet& cab = doc->Dados().qr_Pedido;
    EXPECT_EQ(cab.FieldByName("CODCLI").AsString(), "000100");
    // The source freight of 0.00004 counts as none, so EMIDES is F; the second copy below shows
    // the change to T at 0.0001.
    EXPECT_EQ(cab.FieldByName("EMIDES").AsString(), "F");
    EXPECT_EQ(cab.FieldByName("OBSERV").AsString(), "Da origem");
    EXPECT_EQ(cab.FieldByName("COPIADO").AsString(), "T");
    EXPECT_EQ(cab.FieldByName("NUMPED_COPIADO").AsString(), "00000485");
    EXPECT_EQ(cab.FieldByName("DAV_GRAVAR").AsString(), "T");
    EXPECT_EQ(tela.Avisos, TTextos{"Este item de grade encontra-se desativado."});
    EXPECT_EQ(Coluna("REFPRO"), "RL23,RL23");
    EXPECT_EQ(Coluna("QTDITE"), "2,3");
    EXPECT_EQ(Coluna("TIPENT"), "4,4");
    EXPECT_EQ(Coluna("FILRES"), "002,002");
    EXPECT_EQ(Coluna("FLGEST"), "A,A");
    for (Itens().First(); !Itens().Eof(); Itens().Next()) {
        EXPECT_DOUBLE_EQ(Itens().FieldByName("VLRITE").AsFloat(), 25);
        // The source's discount of 5 must not come along; null and 0 are both accepted as no
        // discount.
        EXPECT_TRUE(Itens().FieldByName("VLRDES").IsNull() || Itens().FieldByName("VLRDES").AsFloat() == 0);
    }
    // the customer confirmed once, after its key came over; each item entered; the grid takes rows before and after
    EXPECT_EQ(Junta(tela.Copia), "inserção,cliente,código,código,código,inserção");
    EXPECT_EQ(tela.Parceiros.back(), "001000100");
    // One write for the whole copy, asked for under the copy's own name, rather than one for each
    // item entered.
    EXPECT_EQ(copia->Gravacoes, TTextos{"TfrmPedix.CopiePedido"});

    // a freight of 0.0001 marks the freight as charged
    Exec("UPDATE KV_ORC SET VLRFRE = 0.0001 WHERE NUMPED = '00000485'");
    NovoDestino();
    ASSERT_TRUE(doc->CopiePedido("001", "O", "00000485"));
    EXPECT_EQ(doc->Dados().qr_Pedido.FieldByName("EMIDES").AsString(), "T");
}

// With PedidoCopiavel true the copy adds items to the DAV that is loaded. The customer stays
// empty, COPIADO is not set and the customer field is not confirmed, in contrast to a copy into a
// new DAV.
TEST_F(CopiaDocumento, ADavLoadedByNumberKeepsItsHeaderAndGetsTheItems) {
    TdmPedix& dm = doc->Dados();
    dm.AbreQueryPedido("001", "S", "00000470");
    dm.AbreQueryItens("001", "S", "00000470", "001", "1", "001", "IOR.NUMITE", false);
    // the plans of a DAV loaded, which a copy into a new DAV gets from its customer
    dm.qr_Plano.Open();
    Origem("00000486", "A", "");
    ItemOrigem("00000486", 1, "000020", 2, "A", "1");
    // the DAV's own item, the white paint entered by the document's fill
    Itens().Append();
    // An item entered by hand needs the row appended and initialised before the fill, and the post
    // after it, so that the DAV holds a complete item when the copied one follows.
    doc->IniciaItem();
    ASSERT_TRUE(
        doc->AtualizaGridItens("TA18-BR", "", "", 0, 0, "001", "1", 1, false, 0, 0, 0, "", "", "", "", "", "", "", ""));
    Itens().Post();
    doc->PedidoCopiavel = true;
    // The write is let through this time, because the DAV exists in the database and the test ends
    // by reading its items from there.
    copia->Grava = true;
    ASSERT_TRUE(doc->CopiePedido("001", "O", "00000486")) << Junta(tela.Avisos);
    EXPECT_TRUE(dm.qr_Pedido.FieldByName("CODCLI").IsNull());
    EXPECT_NE(dm.qr_Pedido.FieldByName("COPIADO").AsString(), "T");
    EXPECT_FALSE(Confirmou());
    EXPECT_EQ(Coluna("REFPRO"), "TA18-BR,RL23") << Junta(tela.Avisos);
    EXPECT_EQ(Coluna("QTDITE"), "1,2");
    // both items written to the DAV
    TDbQuery q(&dmGeral().Db);
    // KV_IOR keeps an item by its material, colour and size keys, so the reference comes from the
    // join with KV_GRA. Ordering by item number puts the DAV's own item before the copied one.
    q.SQL().SetText("SELECT string_agg(g.refpro || ' ' || round(i.qtdite, 0), ',' ORDER BY i.numite) FROM kv_ior i"
                    " JOIN kv_gra g ON g.filmat = i.filmat AND g.codmat = i.codmat AND g.codcor = i.codcor"
                    " AND g.codtam = i.codtam WHERE i.codfil = '001' AND i.tipped = 'S' AND i.numped = '00000470'");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsString(), "TA18-BR 1,RL23 2");
}

// The gift-list entry on a document alone over the DAV of the cases, in table 001/1 (the roller RL23, the masking
// tape FC48, the white paint TA18-BR), its items written by the document's own save; the list is the screen's.
class ListaPresenteDocumento : public PeriferiaDocumento {
protected:
    void SetUp() override {
        PeriferiaDocumento::SetUp();
        doc->FilialPedido = "001";
        doc->Precos.FilialPrecoTela = "001";
        doc->Precos.CodigoPrecoTela = doc->Precos.CodigoTabelaMostrada = "1";
        doc->TiposEntrega = CarregaTiposEntrega(dmGeral().Db);
        // Opened by hand for a DAV that is loaded rather than started, as in the copy into a
        // loaded DAV; the items are written by the document's own save here.
        doc->Dados().qr_Plano.Open();
        deposito = Sessao().FilialDeposito;
        config = Sessao().Config;
        // a gift list may repeat a product of the DAV without asking
        DefineConfig("Config", "ProdutoDuplicado", false);
        // the masking tape priced in the table and in stock in the branch
        korvel::test::Exec(dmGeral().Db, "UPDATE kv_pre SET precov = 8 WHERE filpre = '001' AND codpre = 1"
                                         " AND filmat = '001' AND codmat = '000030'");
        korvel::test::Exec(dmGeral().Db, "INSERT INTO kv_sal (codfil, filmat, codmat, codcor, codtam, codmul, qtdest,"
                                         " reserv) VALUES ('001', '001', '000030', '00', 'UN', 0, 100, 0)");
    }
    void TearDown() override {
        Sessao().FilialDeposito = deposito;
        Sessao().Config = config;
        PeriferiaDocumento::TearDown();
    }
    std::string Coluna(const char* c) { return ColunaDe(Itens(), c); }
    // The questions the screen was asked (the taxes' notice of the demo's configuration left out).
    TTextos Perguntas() const {
        TTextos t;
        // Questions are recorded with a leading "? "; asking rfind for position 0 tests for that
        // beginning. Plain notices are dropped, so the count of questions stays exact.
        for (const auto& a : tela.Avisos)
            if (a.rfind("? ", 0) == 0)
                t.push_back(a);
        return t;
    }
    std::string deposito;
    decltype(TSessao::Config) config;
};

// Each list line carries the reference, then the values for FILILI, SEQILI and NUMILI, then a
// quantity. A line looks for an open item of its reference that has no list link yet: if there is
// one the user is asked, otherwise a new item is added without a question.
TEST_F(ListaPresenteDocumento, GiftListItemsAreLinkedOrAdded) {
    Item(1, {{"REFPRO", T("RL23")}, {"QTDITE", Variant(4.0)}, {"DESMAT", T("Rolo")}, {"ESPMAT", T("de lã")}});
    Item(2, {{"REFPRO", T("FC48")}, {"FILILI", T("001")}, {"SEQILI", T("         8")}, {"NUMILI", T("1")}});
    Item(3, {{"REFPRO", T("TA18-BR")}, {"FLGEST", T("C")}});
    // the header waits for the DAV's write
    TDataSet& cab = doc->Dados().qr_Pedido;
    // Set so that the change to F at the end proves that the entry had the DAV written.
    cab.Edit();
    cab.FieldByName("DAV_GRAVAR").SetAsString("T");
    cab.Post();
    // One answer is enough, since RL23 is the one line that finds an open, unlinked item.
    tela.Respostas = {idYes};
    tela.ListaPresente = {"RL23;001;5;2;3;", "FC48;001;5;3;0;", "TA18-BR;001;5;4;2;"};
    doc->btnInserirItemListaPresenteClick();
    // the open unlinked RL23 is linked and keeps its quantity; FC48 (linked elsewhere) and TA18-BR (cancelled) are
    // new
    ASSERT_EQ(Perguntas(), TTextos{"? Produto RL23 - Rolo de lã\r\n já foi adicionado anteriormente. Deseja vincular "
                                   "ao item da lista de presente selecionado?\r\n\r\nATENÇÃO: Caso opte por não "
                                   "vincular será criado um novo item."});
    EXPECT_EQ(tela.Titulos.front(), "Aviso");
    EXPECT_EQ(Coluna("REFPRO"), "RL23,FC48,TA18-BR,FC48,TA18-BR") << Junta(tela.Avisos);
    EXPECT_EQ(Coluna("NUMILI"), "2,1,,3,4");
    EXPECT_EQ(Coluna("SEQILI"), "         5,         8,,         5,         5");
    // The linked RL23 keeps its 4 although the list says 3. FC48 comes with quantity 0 and is
    // entered as 1, and TA18-BR takes the 2 of its line.
    EXPECT_EQ(Coluna("QTDITE"), "4,3,3,1,2");
    EXPECT_EQ(Coluna("ITEM_PRESENTE"), "T,,,T,T");
    // the DAV written, the reference field emptied after
    EXPECT_EQ(cab.FieldByName("DAV_GRAVAR").AsString(), "F");
    EXPECT_EQ(Junta(tela.Presentes), "foco,lista,referência");

    // answering no adds a second item of the product
    tela.Avisos.clear();
    tela.Respostas = {idNo};
    tela.ListaPresente = {"RL23;001;6;1;2;"};
    // The first RL23 already carries a link from the step before, so a fresh unlinked one is
    // needed for the question to be asked again. After the no, this row stays unlinked and a
    // seventh is added with NUMILI 1.
    Item(9, {{"REFPRO", T("RL23")}});
    doc->btnInserirItemListaPresenteClick();
    EXPECT_EQ(Perguntas().size(), 1u);
    EXPECT_EQ(Coluna("REFPRO"), "RL23,FC48,TA18-BR,FC48,TA18-BR,RL23,RL23");
    EXPECT_EQ(Coluna("NUMILI"), "2,1,,3,4,,1");

    // a search closed without a choice changes nothing and leaves the reference field as it is
    tela.Presentes.clear();
    tela.ListaPresente.clear();
    doc->btnInserirItemListaPresenteClick();
    // The reference field is emptied after an entry but not here, hence no "referência" in the
    // record.
    EXPECT_EQ(Junta(tela.Presentes), "foco,lista");
    EXPECT_EQ(Itens().RecordCount(), 7);
}

// The window's neighbours of the copy recorded: the search and the load; the code field's exit (its sender and the
// row's reference) refuses the references of Recusadas; the customer field's exit.
class TPedixCopia : public TPedixPeriferia {
public:
    // An empty Escolha plays a search closed without a choice and leaves the caller's keys
    // untouched. Otherwise the keys come back through the references, as O of branch 001.
    bool EscolheDav(std::string& CodFil, std::string& TipPed, std::string& NumPed) override {
        Chamadas.push_back("busca");
        if (Escolha.empty())
            return false;
        CodFil = "001";
        TipPed = "O";
        NumPed = Escolha;
        return true;
    }
    bool LePedido(bool) override {
        // The number is read from the field at the moment of loading, so the record shows what the
        // button put there, padding included.
        Chamadas.push_back("carrega " + Controle<QLineEdit>(*this, "EditCodigo").text().toStdString());
        return true;
    }
    void ed_CodigoExit(QObject* Sender) override {
        const std::string ref = dmPedix().qr_Item.FieldByName("REFPRO").AsString();
        Chamadas.push_back("código " + (Sender ? Sender->objectName().toStdString() : std::string()) + " " + ref);
        // The exit returns nothing, so the outcome travels as a stored result: 0 for a refused
        // reference, 1 for an accepted one. EntraCodigoCopiado turns it into false or true.
        DefineResultadoEntrada(Recusadas.count(ref) ? 0 : 1);
    }
    void cb_CodCliExit() override { Chamadas.push_back("cliente"); }
    std::string Escolha;
    std::set<std::string> Recusadas;
};

class CopiaPedix : public PeriferiaPedix {
protected:
    // The base fixture's screen is replaced, and the new one starts without the settings made
    // there, so its editing state and the grid's dataset are given again. tela owns the screen;
    // copia reaches the members that the base type lacks.
    void SetUp() override {
        PeriferiaPedix::SetUp();
        copia = new TPedixCopia;
        tela.reset(copia);
        copia->Editavel = true;
        Controle<TDbGrid>(*copia, "gd_Item").SetDataSet(&Itens());
        Controle<TMappedComboBox>(*copia, "EditFilial").SetItems(Filiais());
        Sessao().OperacoesDisponiveis = "O,S,P,";
    }
    static TStringList Filiais() {
        TStringList l;
        // The part before the tab is the text shown, the part after it the value, so choosing this
        // line makes Value() return 001.
        l.Add("Loja Centro\t001");
        return l;
    }
    TPedixCopia* copia = nullptr;
};

// The window answers the copy with its code field's exit, as the copy button leaves it (its result read back), its
// customer field's exit and the items grid's insertion.
TEST_F(CopiaPedix, TheWindowAnswersTheCopyWithItsCodeAndCustomerFields) {
    // The same row is used for both entries, with its reference changed in between, so the
    // differing results come from the reference alone.
    Item(1, {{"REFPRO", T("RL23")}});
    copia->Recusadas = {"FC48"};
    EXPECT_TRUE(copia->EntraCodigoCopiado());
    DefineValores(Itens(), {{"REFPRO", T("FC48")}});
    EXPECT_FALSE(copia->EntraCodigoCopiado());
    copia->ConfirmaClienteCopiado();
    EXPECT_EQ(Join(copia->Chamadas), "código btnCopia RL23,código btnCopia FC48,cliente");
    TDbGrid& g = Controle<TDbGrid>(*copia, "gd_Item");
    // Switched off first, because a grid that already allowed insertion would hide a
    // PermiteNovosItens that did nothing.
    g.AllowInsert = false;
    copia->PermiteNovosItens();
    EXPECT_TRUE(g.AllowInsert);
}

TEST_F(CopiaPedix, TheButtonsSearchAndLoadOnce) {
    // an item waiting for its quantity stops the copy before the search
    copia->ItemSemQuantidade = "3";
    copia->btnCopiaClick();
    EXPECT_EQ(Mensagens, TTextos{"Aviso: Obrigatório informar a quantidade do item: 3"});
    EXPECT_TRUE(copia->Chamadas.empty());

    copia->Escolha = "00000022";
    copia->btnBuscaClick();
    EXPECT_EQ(Join(copia->Chamadas), "busca,carrega 00000022");
    copia->Chamadas.clear();
    // The number found is filled with zeros up to the length of the field: 00000022 becomes
    // 0000000022 once ten characters fit. The single load in each record also shows that setting
    // the fields does not trigger a second one.
    Controle<QLineEdit>(*copia, "EditCodigo").setMaxLength(10);
    copia->btnBuscaClick();
    EXPECT_EQ(Join(copia->Chamadas), "busca,carrega 0000000022");
    EXPECT_EQ(Controle<TMappedComboBox>(*copia, "EditFilial").Value(), "001");
}

} // namespace

namespace {

class MedicosPedix : public PeriferiaPedix {
protected:
    void SetUp() override {
        PeriferiaPedix::SetUp();
        // The names are picked to separate start from part: SILVA MARIA has the start but no JOSE,
        // JOSE SILVA has both words in the wrong order, and SILVANO JOSEFA matches within longer
        // words. The doubled quote is SQL's way to store the single one of D'AVILA.
        Exec("INSERT INTO KV_DOU (CODFIL, NOMDOU, NUMCRM, SIGEST) VALUES"
             " ('001', 'SILVA JOSE', '1001', 'SP'), ('001', 'SILVA MARIA', '1002', 'RJ'),"
             " ('001', 'JOSE SILVA', '1003', 'SP'), ('001', 'SILVANO JOSEFA', '1004', 'MG'),"
             " ('001', 'D''AVILA SILVA', '1005', 'SP')");
    }
    TTextos Nomes() {
        TTextos t;
        TDataSet& r = busca.dm.qrDimPes;
        // A search that has not opened the query yields an empty list instead of an error. The
        // walk ends past the last doctor, so the current row must be checked before calling it.
        if (r.Active())
            for (r.First(); !r.Eof(); r.Next())
                t.push_back(r.FieldByName("NOMDOU").AsString());
        return t;
    }
    void Pesquisa(const std::string& pInicia, const std::string& pContem) {
        busca.edInicia->setText(QString::fromStdString(pInicia));
        busca.edContem->setText(QString::fromStdString(pContem));
        busca.btPesquisarClick();
    }
    Tfrmlcdou busca;
};

TEST_F(MedicosPedix, TheSearchTakesTheStartAndAPartOfTheName) {
    Pesquisa("SILVA", "JOSE");
    // The search stands on its first doctor, and CODCRM is put together from number and state:
    // 1001 and SP give 1001-SP.
    EXPECT_EQ(busca.dm.qrDimPes.FieldByName("CODCRM").AsString(), "1001-SP");
    EXPECT_EQ(Nomes(), (TTextos{"SILVA JOSE", "SILVANO JOSEFA"}));
    // A name with an apostrophe has to be found like another one; put bare into the SQL text, it
    // would end the string early.
    Pesquisa("D'AVILA", "");
    EXPECT_EQ(Nomes(), TTextos{"D'AVILA SILVA"});
    Pesquisa("", "");
    EXPECT_EQ(Mensagens, TTextos{"Aviso: Selecione pelo menos uma condição!"});

    const std::filesystem::path pasta = std::filesystem::path(KORVEL_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(pasta);
    Pesquisa("SILVA", "");
    // Pending events are processed between showing and grabbing, so the picture has the painted
    // window and its rows. The test checks that the file can be saved, not what it looks like.
    busca.show();
    QApplication::processEvents();
    EXPECT_TRUE(busca.grab().save(QString::fromStdString((pasta / "frmlcdou.png").string())));
    busca.hide();
}

// The demo's pharmacy side: its doctors are found by the search and the company works as a pharmacy.
TEST_F(MedicosPedix, TheDemoPharmacyDoctorsAreFound) {
    // The SELECT is run for what the function does: it loads the demo's pharmacy data, on top of
    // the doctors this fixture inserted.
    Exec("SELECT carrega_demo_dav_periferia()");
    Pesquisa("", "MARQUES");
    EXPECT_EQ(Nomes(), TTextos{"HELENA MARQUES"});
    EXPECT_EQ(busca.dm.qrDimPes.FieldByName("CODCRM").AsString(), "52310-SP");
    TDbQuery q(&dmGeral().Db);
    q.SQL().SetText("SELECT TIPFAR FROM KV_CFG");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsString(), "T");
}

TEST_F(MedicosPedix, ADoctorRegisteredFromTheSearchIsFoundAtOnce) {
    // Yes to the question about a new record opens the registration form, which the scope below
    // fills in place of a user.
    Respostas["Nenhum médico"] = idYes;
    int cadastros = 0;
    TModalDialogScope cadastro([&](QDialog& d) {
        // The cast to a reference throws if some other dialog opens, so a wrong form cannot be
        // filled in unnoticed. FormShow is called by hand because the answer runs in place of
        // showing the dialog.
        auto& c = dynamic_cast<Tfrmcaddou&>(d);
        ++cadastros;
        c.FormShow();
        c.cb_codfil->SetValue("001");
        c.ed_nomdou->setText("O'HARA PEDRO");
        c.cb_uf_crm->SetValue("SP");
        // the CRM is missing: a warning, and the form goes on editing
        c.FormKeyDown(Qt::Key_F12);
        // The undo button tells the state of the form: enabled while it is still editing, disabled
        // once the record is saved.
        EXPECT_TRUE(c.bt_desfaz->isEnabled());
        c.ed_codcrm->setText("2002");
        c.FormKeyDown(Qt::Key_F12);
        EXPECT_FALSE(c.bt_desfaz->isEnabled());
        return int(QDialog::Accepted);
    });
    Pesquisa("O'HARA", "");
    EXPECT_EQ(cadastros, 1);
    EXPECT_EQ(Mensagens, (TTextos{"Aviso: Nenhum médico satisfaz a condição de pesquisa!\rDeseja incluir um novo "
                                  "registro?",
                                  "Aviso: Informe o CRM\r"}));
    // The search was not repeated by the test, so finding the new doctor as the current row means
    // the screen searched again after the registration. SEQUEN was never typed; it is given when
    // the record is saved.
    EXPECT_EQ(busca.dm.qrDimPes.FieldByName("CODCRM").AsString(), "2002-SP");
    EXPECT_FALSE(Trim(busca.dm.qrDimPes.FieldByName("SEQUEN").AsString()).empty());
    EXPECT_EQ(Nomes(), TTextos{"O'HARA PEDRO"});
}

// The dialog's result is Rejected, yet the item receives the doctor the search stands on. Of the
// fixture's names just JOSE SILVA starts with JOSE, which makes 1003-SP the expected choice.
TEST_F(MedicosPedix, EscAfterASearchStillHandsTheDoctorToTheItem) {
    Item(1);
    TModalDialogScope esc([](QDialog& d) {
        auto& b = dynamic_cast<Tfrmlcdou&>(d);
        // The item opens a search form of its own, so the fixture's busca plays no part here and
        // the fields must be filled on the dialog passed in.
        b.edInicia->setText("JOSE");
        b.btPesquisarClick();
        b.FormKeyDown(Qt::Key_Escape);
        return int(QDialog::Rejected);
    });
    tela->dbCODCRMCustomDlg();
    EXPECT_EQ(Itens().FieldByName("CODCRM").AsString(), "1003-SP");
    EXPECT_EQ(Itens().FieldByName("NOMDOU").AsString(), "JOSE SILVA");
    EXPECT_EQ(Itens().FieldByName("FILDOU").AsString(), "001");
    EXPECT_FALSE(Itens().FieldByName("SEQDOU").AsString().empty());
}

} // namespace
