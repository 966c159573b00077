// The DAV search against the private cluster with the demo DAVs of March 2026, headless: the filters and the
// statement, the kinds the caller allows, the result contract, the items and pictures and the refresh timer.
#include "sales/followup/KVFLCORD.h"

#include "platform/db/StatementObserver.h"
#include "platform/rtl/TIniFile.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/tests/PesquisaTesteBanco.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/products/KVFLCGRA.h"
#include "sales/products/KVFLCPAR.h"
#include "sales/shell/tests/VigiaModal.h"
#include "shared/log/KVULogErro.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPixmap>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace {

using korvel::test::TVigiaModal;
using TNumeros = std::set<std::string>;

// The colour each picture number of the shared list is painted in here.
const std::map<int, QColor> kCores = {{9, Qt::red},      {23, Qt::darkCyan}, {24, Qt::green},  {50, Qt::blue},
                                      {52, Qt::darkRed}, {55, Qt::magenta},  {91, Qt::yellow}, {106, Qt::darkGreen}};

// The search dialogs' set-up with the demo DAVs, every picture the grids use and the statements sent.
class PesquisaDavDb : public korvel::test::PesquisaBanco {
protected:
    // Statements of the set-up run before the observer is attached, so Enviados holds nothing of
    // the demo load.
    void SetUp() override {
        PesquisaBanco::SetUp();
        Exec("SELECT carrega_demo_pesquisa_dav()");
        // Adds a row only when KV_CFG is empty. A later UPDATE of KV_CFG without a WHERE needs a
        // row to change, or the vehicle setting would silently stay as it was.
        Exec("INSERT INTO KV_CFG (USA_PLACA_ORCAMENTO) SELECT NULL WHERE NOT EXISTS (SELECT 1 FROM KV_CFG)");
        TImageList& imagens = ImagensFormularios16();
        imagens.Clear();
        // A picture's number is its position in the list, so the gaps between the used numbers are
        // filled too, in grey. The loop has to reach 106, the highest number in kCores; those
        // eight numbers are the ones FiguraSituacao is expected to return further down.
        for (int i = 0; i <= 110; ++i) {
            QPixmap p(16, 16);
            auto c = kCores.find(i);
            p.fill(c == kCores.end() ? Qt::gray : c->second);
            imagens.Add(p);
        }
        // The callback holds this fixture's address, so it must be taken off again before the
        // fixture is destroyed.
        SetStatementObserver(dmGeral().Db, [this](const std::string& sql) { Enviados.push_back(sql); });
    }
    void TearDown() override {
        // Detached before the base class tears down, so that a statement sent while it does can no
        // longer write into Enviados.
        SetStatementObserver(dmGeral().Db, {});
        PesquisaBanco::TearDown();
    }

    // The numbers of the open result.
    static TNumeros Numeros() {
        // Collected as a set: comparisons ignore the order of the rows and a number that comes
        // back twice counts once.
        TNumeros n;
        TDataSet& q = dmAchaOrd().qrDin_Pes;
        // A closed result gives an empty set, the same as one without rows. A case that must tell
        // a refused search from a fruitless one needs the message or the statements sent as well.
        if (!q.Active())
            return n;
        for (q.First(); !q.Eof(); q.Next())
            n.insert(q.FieldByName("NUMPED").AsString());
        // The walk leaves the shared cursor at the end, so it is put back on the first row.
        // Callers that go on with Next or read the items count on starting there.
        q.First();
        return n;
    }
    // The dialog as every case starts it: all kinds, branch 001, the whole of March 2026.
    static void Inicia(TfrmAchaOrd& f) {
        // Each later step builds on a prepared dialog, so Prepara comes first. A case then changes
        // only what differs from this base, and may untick the branch or empty the dates again.
        f.Prepara();
        f.MontaTipos("O,S,P,");
        f.chfilial->setChecked(true);
        f.cbFilial->SetValue("001");
        f.dtde->SetDate(EncodeDate(2026, 3, 1));
        f.dtate->SetDate(EncodeDate(2026, 3, 31));
    }

    // Texts of the statements in the order they were sent. A test empties it just before the
    // search it wants to look at.
    std::vector<std::string> Enviados;
};

// Puts five zeros before each number to get the eight characters of NUMPED, so 901 becomes
// "00000901". It fits three-digit numbers only; a fourth digit would give nine characters.
TNumeros Faixa(std::initializer_list<int> pNumeros) {
    TNumeros n;
    for (int i : pNumeros)
        n.insert("00000" + std::to_string(i));
    return n;
}

TEST_F(PesquisaDavDb, FiltersFindTheDavsTheyStandForWithEveryValueBound) {
    // One search: Ajusta is applied on top of Inicia, and the rest is what must come out. Mensagem
    // decides two checks, the return value of Pesquisa and the text shown, while Enviado separates
    // a search refused beforehand from one that ran and found nothing.
    struct TCaso {
        const char* Nome;
        std::function<void(TfrmAchaOrd&)> Ajusta;
        TNumeros Esperados;
        const char* Mensagem; // null: none, and the result opens
        bool Enviado;         // the search statement went out
    };
    const TCaso casos[] = {
        {"branch only: open and given up", [](TfrmAchaOrd&) {},
         Faixa({901, 902, 905, 906, 907, 908, 909, 910, 911, 912}), nullptr, true},
        {"situation Vendido",
         [](TfrmAchaOrd& f) {
             f.ck_Situacao->setChecked(true);
             f.cb_Situacao->SetValue("E");
         },
         Faixa({903}), nullptr, true},
        {"item situation other than A",
         [](TfrmAchaOrd& f) {
             // The value "1" turns the test round, to DAVs with an item in some situation other
             // than A. In the demo data these are the same two that the plain search for C finds.
             f.ckSituacaoItem->setChecked(true);
             f.CBExcetoSituacao->SetValue("1");
             f.CBSituacaoItem->SetValue("A");
         },
         Faixa({901, 902}), nullptr, true},
        {"item situation C",
         [](TfrmAchaOrd& f) {
             f.ckSituacaoItem->setChecked(true);
             f.CBSituacaoItem->SetValue("C");
         },
         Faixa({901, 902}), nullptr, true},
        {"product alone with both dates emptied",
         [](TfrmAchaOrd& f) {
             // With the branch unticked and both dates empty the product is the only filter left,
             // and it does not count as a condition by itself: the search is refused before
             // anything is sent.
             f.chfilial->setChecked(false);
             f.chProduto->setChecked(true);
             f.cdproduto->setText("LX900");
             f.dtde->SetDate(TDateTime());
             f.dtate->SetDate(TDateTime());
         },
         {},
         "Selecione pelo menos uma condição!",
         false},
        {"block number ignores the period",
         [](TfrmAchaOrd& f) {
             // DAV 908 belongs to March 2026, yet it is found with two days of January 2025 as the
             // period, because a block number takes the dates out of the search.
             f.ed_NumBlo->setText("1234");
             f.dtde->SetDate(EncodeDate(2025, 1, 1));
             f.dtate->SetDate(EncodeDate(2025, 1, 2));
         },
         Faixa({908}), nullptr, true},
        {"block number with the end before the start",
         [](TfrmAchaOrd& f) {
             // The order of the dates is still checked although the block number would ignore
             // them: 20 March against 19 March is refused and no statement goes out.
             f.ed_NumBlo->setText("1234");
             f.dtde->SetDate(EncodeDate(2026, 3, 20));
             f.dtate->SetDate(EncodeDate(2026, 3, 19));
         },
         {},
         "Data inicial maior que data final.",
         false},
        {"hidden comandas",
         [](TfrmAchaOrd&) { TIniFile(ObtemArquivoIni()).WriteString("Config", "OcultarComandas", "1"); },
         Faixa({901, 902, 905, 906, 907, 910, 911, 912}), nullptr, true},
        {"awaiting credit approval leaves quote-only DAVs out",
         [](TfrmAchaOrd& f) {
             // Closing the drop-down on "E" unticks ck_TipoEntrega, and with it unticked DAV 906
             // is left out.
             f.chAprov->setChecked(true);
             f.cbAprova->SetValue("E");
             f.cbAprovaCloseUp();
         },
         Faixa({907}), nullptr, true},
        {"awaiting credit approval with the delivery type considered",
         [](TfrmAchaOrd& f) {
             // The close-up handler is not called here and the delivery type is ticked by hand,
             // which brings 906 in beside 907.
             f.chAprov->setChecked(true);
             f.cbAprova->SetValue("E");
             f.ck_TipoEntrega->setChecked(true);
         },
         Faixa({906, 907}), nullptr, true},
        {"approved with its reason",
         [](TfrmAchaOrd& f) {
             f.chAprov->setChecked(true);
             f.cbAprova->SetValue("A");
             f.AtualizaMotivos();
             f.lcDescAprova->SetValue("1");
         },
         Faixa({912}), nullptr, true},
        {"the last half second of the end date",
         [](TfrmAchaOrd& f) {
             // Start and end on the same day must cover that whole day. An upper bound of midnight
             // would find next to nothing, and one of 23:59:59 would still lose a DAV stamped
             // within the last second.
             f.dtde->SetDate(EncodeDate(2026, 3, 15));
             f.dtate->SetDate(EncodeDate(2026, 3, 15));
         },
         Faixa({905}), nullptr, true},
        {"seller split into branch and code",
         [](TfrmAchaOrd& f) {
             // The first three characters are the branch and the rest is the code, so "001090" is
             // searched as "001" and "090".
             f.chVendedor->setChecked(true);
             f.cbvendedor->SetValue("001090");
         },
         Faixa({901, 902, 906, 907, 910, 911}), nullptr, true},
        {"seller of a six-character code",
         [](TfrmAchaOrd& f) {
             // The same split with a longer rest: "001000091" gives branch "001" and code
             // "000091". Cutting three characters from the end instead would look for the wrong
             // seller.
             f.chVendedor->setChecked(true);
             f.cbvendedor->SetValue("001000091");
         },
         Faixa({905, 908, 909, 912}), nullptr, true},
        {"business unit of the seller",
         [](TfrmAchaOrd& f) {
             f.ck_ctr->setChecked(true);
             f.cb_ctr->SetValue("2");
         },
         Faixa({905, 908, 909, 912}), nullptr, true},
        {"plates and km",
         [](TfrmAchaOrd& f) {
             // Text in these two fields is enough to filter; no check box has to be ticked, and
             // the same goes for the block and reserve numbers.
             f.ed_Placas->setText("ABC1D23");
             f.ed_Km->setText("1500");
         },
         Faixa({901}), nullptr, true},
        {"reserve number", [](TfrmAchaOrd& f) { f.ed_NumRes->setText("R77"); }, Faixa({905}), nullptr, true},
        {"nothing found",
         [](TfrmAchaOrd& f) { f.ed_NumRes->setText("R00"); },
         {},
         "Nenhum Pedido satisfaz a condição de pesquisa!",
         true},
    };
    // texts typed into the filters that must reach the server as parameters only
    const char* const digitados[] = {"'001'",   "001090", "'090'", "000091", "1234",
                                     "ABC1D23", "1500",   "'E'",   "R77",    "2026"};
    // The cases share one database and one data module but get a new dialog each. Whatever a case
    // can leave behind, the ini setting and the open result, is reset at the top of the loop.
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Nome);
        TIniFile(ObtemArquivoIni()).WriteString("Config", "OcultarComandas", "0");
        // The result lives in the data module and outlives the dialog. Left open, the rows of the
        // previous case would be counted for a search that is refused.
        dmAchaOrd().qrDin_Pes.Close();
        TfrmAchaOrd f;
        Inicia(f);
        c.Ajusta(f);
        // Emptied after Ajusta, because the handlers it calls may show messages or query the
        // server themselves; only what Pesquisa does is judged.
        ambiente.Mensagens.clear();
        Enviados.clear();
        const bool achou = f.Pesquisa();
        EXPECT_EQ(achou, c.Mensagem == nullptr);
        EXPECT_EQ(Numeros(), c.Esperados);
        if (c.Mensagem) {
            // Asserted, not just expected: the next line reads the first message and needs it to
            // exist.
            ASSERT_EQ(Textos(), std::vector<std::string>{c.Mensagem});
            EXPECT_EQ(ambiente.Mensagens[0].Caption, "Aviso");
        } else
            EXPECT_TRUE(Textos().empty());
        // The search is recognised by this piece of its text, so renaming the table alias in the
        // statement also means changing it here.
        const bool enviado = std::any_of(Enviados.begin(), Enviados.end(),
                                         [](const std::string& s) { return s.find("FROM KV_ORC ORC") != s.npos; });
        EXPECT_EQ(enviado, c.Enviado);
        // Each statement is checked against the whole list, not only against what the case typed,
        // so a fixed literal equal to one of the texts would fail too. Short values such as 'E'
        // are listed with their quotes, since a bare E occurs in almost any SQL.
        for (const std::string& s : Enviados)
            for (const char* d : digitados)
                EXPECT_EQ(s.find(d), std::string::npos) << d << " in " << s;
    }
}

TEST_F(PesquisaDavDb, AllowedKindsBuildTheKindListAndASingleOneLocksIt) {
    TfrmAchaOrd f;
    f.Prepara();
    // Every kind ends with a comma. The list comes out as O before P although P was passed first,
    // so its order does not follow the argument; each entry is caption, tab, code.
    f.MontaTipos("P,O,");
    EXPECT_EQ(f.cb_Operacao->Items().Text(), "DAV\tO\r\nPré-Venda\tP\r\n");
    EXPECT_TRUE(f.ck_Operacao->isEnabled());
    EXPECT_FALSE(f.ck_Operacao->isChecked());
    EXPECT_FALSE(f.cb_Operacao->isEnabled());

    // With one kind there is nothing to choose: the filter is ticked, its value set and both
    // controls locked. Since that kind is S, the task group becomes available as well.
    f.MontaTipos("S,");
    EXPECT_EQ(f.cb_Operacao->Items().Count(), 1);
    EXPECT_TRUE(f.ck_Operacao->isChecked());
    EXPECT_FALSE(f.ck_Operacao->isEnabled());
    EXPECT_FALSE(f.cb_Operacao->isEnabled());
    EXPECT_EQ(f.cb_Operacao->Value(), "S");
    EXPECT_TRUE(f.gb_OS->isEnabled());
    EXPECT_TRUE(f.chSituacao->isEnabled());
    // Ticking the box fills in the comparison at once: "0" looks for the chosen task situation,
    // and "1", used below, for DAVs without it.
    f.chSituacao->setChecked(true);
    EXPECT_EQ(f.cbTipFlgSit->Value(), "0");

    // the DAV-OS with a task of situation 1, then the one without
    f.chfilial->setChecked(true);
    f.cbFilial->SetValue("001");
    f.dtde->SetDate(EncodeDate(2026, 3, 1));
    f.dtate->SetDate(EncodeDate(2026, 3, 31));
    f.cbFlgSit->SetValue("1");
    ASSERT_TRUE(f.Pesquisa());
    EXPECT_EQ(Numeros(), Faixa({910}));
    f.cbTipFlgSit->SetValue("1");
    ASSERT_TRUE(f.Pesquisa());
    EXPECT_EQ(Numeros(), Faixa({911}));

    // another kind switches the task group off
    f.MontaTipos("O,S,P,");
    // The close-up handler is called directly to act out the user's choice. Leaving S must untick
    // the situation filter as well as disable the group, or the value set above could go on
    // narrowing searches for other kinds.
    f.cb_Operacao->SetValue("O");
    f.cb_OperacaoCloseUp();
    EXPECT_FALSE(f.gb_OS->isEnabled());
    EXPECT_FALSE(f.chSituacao->isChecked());
    EXPECT_FALSE(f.cbFlgSit->isEnabled());
}

TEST_F(PesquisaDavDb, OkLeavesTheChosenDavCurrentAndWithoutRowsItIsAnError) {
    TfrmAchaOrd& frm = frmAchaOrd();
    // Takes one action per opening of the dialog, in order: the first serves the first PesquisaDav
    // below, the second the next. It has to exist before those calls, because each of them blocks
    // until its dialog is closed.
    TVigiaModal<TfrmAchaOrd> vigia({[](TfrmAchaOrd& d) {
                                        d.chfilial->setChecked(true);
                                        d.cbFilial->SetValue("001");
                                        d.dtde->SetDate(EncodeDate(2026, 3, 10));
                                        d.dtate->SetDate(EncodeDate(2026, 3, 11));
                                        ASSERT_TRUE(d.Pesquisa());
                                        // Moves off the first row, so finding 902 afterwards shows
                                        // that the caller gets the chosen DAV and not simply the
                                        // first one.
                                        dmAchaOrd().qrDin_Pes.Next();
                                        d.Confirma();
                                    },
                                    [](TfrmAchaOrd& d) {
                                        // The reserve number matches nothing, so Confirma has no
                                        // row to hand over and reports an error; reject then ends
                                        // the dialog and PesquisaDav returns false.
                                        d.ed_NumRes->setText("R00");
                                        EXPECT_FALSE(d.Pesquisa());
                                        d.Confirma();
                                        d.reject();
                                    }});
    ASSERT_TRUE(frm.PesquisaDav("O,S,P,"));
    EXPECT_EQ(frm.windowTitle().toStdString(), "Pesquisa DAV/Pré-Venda");
    TDataSet& q = dmAchaOrd().qrDin_Pes;
    ASSERT_TRUE(q.Active());
    // The caller reads its answer from the current row of the shared result, which therefore stays
    // open after the dialog closes. LPNPED is the number at ten characters instead of eight, and
    // CODCLI joins the partner's branch and code without padding.
    EXPECT_EQ(q.FieldByName("CODFIL").AsString(), "001");
    EXPECT_EQ(q.FieldByName("TIPPED").AsString(), "O");
    EXPECT_EQ(q.FieldByName("NUMPED").AsString(), "00000902");
    EXPECT_EQ(q.FieldByName("LPNPED").AsString(), "0000000902");
    EXPECT_EQ(q.FieldByName("CODCLI").AsString(), "001/900");
    EXPECT_EQ(q.FieldByName("NOMCLI").AsString(), "Bruno Pesquisa");
    EXPECT_EQ(q.FieldByName("DES_TIPPED").AsString(), "DAV");
    EXPECT_EQ(q.FieldByName("APEUSU").AsString(), "PEDRO");
    EXPECT_EQ(q.FieldByName("DESENT").AsString(), "Entrega Direta");
    // A tick repeats the search, which could move the row the caller is about to read, so no timer
    // may be running once the dialog has closed.
    EXPECT_FALSE(frm.Timer1->isActive());

    // Cleared so that the positions below count from the second opening: first the message of the
    // fruitless search, then the error of Confirma.
    ambiente.Mensagens.clear();
    EXPECT_FALSE(frm.PesquisaDav("O,S,P,"));
    ASSERT_EQ(Textos().size(), 2u);
    EXPECT_EQ(Textos()[1], "Nenhum pedido foi selecionado!");
    EXPECT_EQ(ambiente.Mensagens[1].Caption, "Erro");
    std::ifstream log(ArquivoLogErro(), std::ios::binary);
    std::stringstream texto;
    texto << log.rdbuf();
    EXPECT_NE(texto.str().find("Nenhum pedido foi selecionado!"), std::string::npos);
}

TEST_F(PesquisaDavDb, ItemsFollowTheCurrentDavWithTheTintFormulaName) {
    TfrmAchaOrd f;
    Inicia(f);
    f.dtde->SetDate(EncodeDate(2026, 3, 9));
    f.dtate->SetDate(EncodeDate(2026, 3, 10));
    ASSERT_TRUE(f.Pesquisa());
    // Besides checking the range, Numeros puts the cursor back on the first DAV, 901, whose two
    // items are read next.
    ASSERT_EQ(Numeros(), Faixa({901, 912}));
    TDataSet& i = dmAchaOrd().qr_Item;
    ASSERT_TRUE(i.Active());
    std::vector<std::string> nomes;
    for (i.First(); !i.Eof(); i.Next())
        nomes.push_back(i.FieldByName("NUMITE").AsString() + " " + i.FieldByName("NOMPRO").AsString() + " " +
                        i.FieldByName("FLGEST").AsString());
    EXPECT_EQ(nomes, (std::vector<std::string>{"1 Lixa Pesquisa A", "2 Massa Corrida C"}));
    // Moving the DAV cursor is all it takes to get the other items; the test never reopens qr_Item
    // itself.
    dmAchaOrd().qrDin_Pes.Next();
    ASSERT_TRUE(i.Active());
    EXPECT_EQ(i.RecordCount(), 1);
    // The reference is still MC901, whose product name is "Massa Corrida"; the name of the tint
    // formula replaces it in the item row.
    EXPECT_EQ(i.FieldByName("NOMPRO").AsString(), "Azul Sereno Fosco");
    EXPECT_EQ(i.FieldByName("REFPRO").AsString(), "MC901");
}

TEST_F(PesquisaDavDb, SituationPicturesByGridAndBonus) {
    struct TCaso {
        const char* Codigo;
        bool Bonus;
        int Pedido, Item;
    };
    // T and R have pictures of their own in the item grid only and share 91 in the DAV grid, which
    // is also what an unknown code such as X gets in both. The bonus turns the picture of A from
    // 24 into 106.
    const TCaso casos[] = {{"C", false, 9, 9},   {"O", false, 50, 50}, {"A", false, 24, 24}, {"A", true, 106, 106},
                           {"T", false, 91, 23}, {"E", false, 55, 55}, {"R", false, 91, 52}, {"X", false, 91, 91}};
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Codigo);
        EXPECT_EQ(TfrmAchaOrd::FiguraSituacao(c.Codigo, c.Bonus, false), c.Pedido);
        EXPECT_EQ(TfrmAchaOrd::FiguraSituacao(c.Codigo, c.Bonus, true), c.Item);
    }
}

TEST_F(PesquisaDavDb, VehicleFilterAndColumnsFollowTheCompanySetting) {
    Exec("UPDATE KV_CFG SET USA_PLACA_ORCAMENTO = 'F'");
    TfrmAchaOrd f;
    Inicia(f);
    // The dialog is never shown here, and Qt then reports every child as not visible. isHidden
    // tells whether the group itself was hidden, which is what the setting controls.
    EXPECT_TRUE(f.gb_Veiculo->isHidden());
    ASSERT_TRUE(f.Pesquisa());
    // Each column is written as field, tab, width, tab, title, so the searches below check the
    // width and the title together with the field.
    const std::string colunas = f.gdPedido->Selected().Text();
    EXPECT_EQ(colunas.find("PLACAS"), std::string::npos);
    EXPECT_NE(colunas.find("NUMBLO\t10\tNº de Bloco"), std::string::npos);
    Exec("UPDATE KV_CFG SET USA_PLACA_ORCAMENTO = 'T'");
    // The setting is picked up by Prepara, so the changed value needs another call before the
    // group and the columns follow it.
    f.Prepara();
    EXPECT_FALSE(f.gb_Veiculo->isHidden());
    ASSERT_TRUE(f.Pesquisa());
    EXPECT_NE(f.gdPedido->Selected().Text().find("PLACAS\t10\tPlacas"), std::string::npos);
}

TEST_F(PesquisaDavDb, AwaitingApprovalRefreshesOnEachTickUntilAnotherCodeIsChosen) {
    TfrmAchaOrd f;
    Inicia(f);
    f.chAprov->setChecked(true);
    f.cbAprova->SetValue("E");
    f.cbAprovaCloseUp();
    EXPECT_FALSE(f.ck_TipoEntrega->isChecked());
    ASSERT_TRUE(f.Pesquisa());
    EXPECT_EQ(Numeros(), Faixa({907}));
    EXPECT_TRUE(f.Timer1->isActive());
    EXPECT_EQ(f.Timer1->interval(), 10000);

    // Made to match the running search: branch 001, inside March, awaiting approval. Only a
    // repeated search can bring it in.
    Exec("INSERT INTO KV_ORC (CODFIL, TIPPED, NUMPED, FILCLI, CODCLI, PED_EM, FLGEST, TIPENT, APROVA, COMAND)"
         " VALUES ('001', 'O', '00000913', '001', '   900', TIMESTAMP '2026-03-16 10:00:00', 'A', '1', 'E', 'F')");
    // The tick is called directly, which spares the test the ten seconds of the interval.
    f.Timer1Timer();
    EXPECT_EQ(Numeros(), Faixa({907, 913}));
    EXPECT_TRUE(f.Timer1->isActive());

    f.cbAprova->SetValue("A");
    f.cbAprovaCloseUp();
    EXPECT_TRUE(f.ck_TipoEntrega->isChecked());
    // With the code no longer "E" the tick stops the timer and does not search. The rows prove it:
    // they are still the two awaiting approval, not the approved DAVs.
    f.Timer1Timer();
    EXPECT_FALSE(f.Timer1->isActive());
    EXPECT_EQ(Numeros(), Faixa({907, 913}));
}

TEST_F(PesquisaDavDb, ScreenshotShowsTheResultWithItsSituationPictures) {
    TfrmAchaOrd& frm = frmAchaOrd();
    // Filled while the dialog is open and checked after it has closed, hence declared outside the
    // action.
    std::set<QRgb> cores;
    TVigiaModal<TfrmAchaOrd> vigia({[&](TfrmAchaOrd& d) {
        d.chfilial->setChecked(true);
        d.cbFilial->SetValue("001");
        d.dtde->SetDate(EncodeDate(2026, 3, 9));
        d.dtate->SetDate(EncodeDate(2026, 3, 11));
        ASSERT_TRUE(d.Pesquisa());
        ASSERT_EQ(Numeros(), Faixa({901, 902, 912}));
        // Lets the event loop run, so that pending layout and painting are done before the picture
        // is taken.
        QTest::qWait(50);
        const QImage imagem = d.grab().toImage();
        const std::filesystem::path pasta = std::filesystem::path(KORVEL_BINARY_DIR) / "screenshots";
        std::filesystem::create_directories(pasta);
        EXPECT_TRUE(imagem.save(QString::fromStdString((pasta / "pesquisa_dav.png").string())));
        // Only the grid is examined, so a colour used elsewhere in the dialog cannot pass for a
        // situation picture. The comparison is exact to the pixel and works because the pictures
        // are plain fills: A is 24 in green, C is 9 in red and A with bonus is 106 in dark green.
        const QImage grade = d.gdPedido->grab().toImage();
        for (int y = 0; y < grade.height(); ++y)
            for (int x = 0; x < grade.width(); ++x)
                cores.insert(grade.pixel(x, y));
        d.reject();
    }});
    EXPECT_FALSE(frm.PesquisaDav("O,S,P,"));
    // open (green), given up (red) and the bonus DAV (dark green)
    for (const QColor c : {QColor(Qt::green), QColor(Qt::red), QColor(Qt::darkGreen)})
        EXPECT_TRUE(cores.count(c.rgb())) << c.name().toStdString();
}

TEST_F(PesquisaDavDb, CustomerFilterTakesThePartnerOfTheTypedKey) {
    TfrmAchaOrd f;
    Inicia(f);
    f.chCliente->setChecked(true);
    f.cbfilcli->SetValue("001");
    // The code is stored right-aligned in six characters. Leaving the field pads " 900" to "
    // 900" before the partner is looked up with the branch.
    f.cdcliente->setText(" 900");
    f.cdclienteExit();
    EXPECT_EQ(f.cdcliente->text().toStdString(), "   900");
    EXPECT_EQ(f.ednome->text().toStdString(), "Bruno");
    EXPECT_EQ(f.edsobrenome->text().toStdString(), "Pesquisa");
    ASSERT_TRUE(f.Pesquisa());
    EXPECT_EQ(Numeros(), Faixa({901, 902, 906, 907, 910, 911}));

    // an unknown code opens the partner search; its cancel clears the filter
    TVigiaModal<TfrmAchaPar> vigia({});
    // The branch is still 001, so the key is complete but unknown. The watcher has no action for
    // the window, which ends up cancelled, and both halves of the key are emptied together with
    // the names.
    f.cdcliente->setText("999");
    f.cdclienteExit();
    EXPECT_EQ(vigia.Vistos, 1);
    EXPECT_TRUE(f.cdcliente->text().isEmpty());
    EXPECT_TRUE(f.cbfilcli->Value().empty());
    EXPECT_TRUE(f.ednome->text().isEmpty());
}

TEST_F(PesquisaDavDb, EnterOnTheItemsConfirmsAndF4Searches) {
    TfrmAchaOrd& frm = frmAchaOrd();
    TVigiaModal<TfrmAchaOrd> vigia({[](TfrmAchaOrd& d) {
        d.chfilial->setChecked(true);
        d.cbFilial->SetValue("001");
        d.dtde->SetDate(EncodeDate(2026, 3, 15));
        d.dtate->SetDate(EncodeDate(2026, 3, 15));
        // The key goes to a text field, not to a button: F4 has to search from wherever the user
        // is typing.
        QTest::keyClick(d.ed_NumRes, Qt::Key_F4);
        ASSERT_EQ(Numeros(), Faixa({905}));
        d.gd_Itens->View()->setFocus();
        QTest::keyClick(d.gd_Itens->View(), Qt::Key_Return);
    }});
    EXPECT_TRUE(frm.PesquisaDav("O,"));
    EXPECT_EQ(dmAchaOrd().qrDin_Pes.FieldByName("NUMPED").AsString(), "00000905");
}

TEST_F(PesquisaDavDb, ProductFilterTakesTheGradeCellOfTheReference) {
    // In place before the first lookup, so that a count of zero proves LX900 was resolved without
    // opening the grade window.
    TVigiaModal<TfrmAchaGra> vigia({});
    TfrmAchaOrd f;
    Inicia(f);
    f.chProduto->setChecked(true);
    ASSERT_TRUE(f.ConfirmaGra("LX900"));
    EXPECT_EQ(vigia.Vistos, 0);
    EXPECT_EQ(f.cdproduto->text().toStdString(), "LX900");
    EXPECT_EQ(f.eddesmat->text().toStdString(), "Lixa Pesquisa");
    EXPECT_EQ(f.edespmat->text().toStdString(), "GRAO - FINO");
    ASSERT_TRUE(f.Pesquisa());
    EXPECT_EQ(Numeros(), Faixa({901, 905, 906, 908, 910, 911}));

    // a cell without colour and size names, or with the unused ones, keeps the division text
    Exec("UPDATE KV_GRA SET ITEDIV = 'NAO USA', ITESUB = 'NAO USA' WHERE REFPRO = 'MC901'");
    f.cdproduto->setText("MC901");
    // The same lookup as above, this time reached by leaving the field instead of calling
    // ConfirmaGra.
    f.cdprodutoExit();
    EXPECT_EQ(f.eddesmat->text().toStdString(), "Massa Corrida");
    EXPECT_EQ(f.edespmat->text().toStdString(), "GRAO - FINO");
    ASSERT_TRUE(f.Pesquisa());
    EXPECT_EQ(Numeros(), Faixa({901, 902, 907, 909, 912}));

    // the grade search cancelled: the filter is emptied
    EXPECT_FALSE(f.ConfirmaGra("SEM-GRADE"));
    // The count goes from 0 to 1 only now: an unknown reference opens the grade search, and
    // cancelling it makes ConfirmaGra return false with the code and both descriptions emptied.
    EXPECT_EQ(vigia.Vistos, 1);
    EXPECT_TRUE(f.cdproduto->text().isEmpty());
    EXPECT_TRUE(f.eddesmat->text().isEmpty());
    EXPECT_TRUE(f.edespmat->text().isEmpty());
}

} // namespace
