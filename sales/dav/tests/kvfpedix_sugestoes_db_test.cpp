// The typed entry of the DAV's reference field, the observation limits and the product picture.
#include "sales/dav/KVFPEDIX.h"

#include "platform/data/TDbDataSet.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/TLookupComboBox.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/tests/ControleTela.h"
#include "sales/dav/tests/PedixTesteBanco.h"
#include "sales/dialogs/InterpretaCodigoDigitado.h"
#include "sales/products/KVFLCPROFON.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/KVSpliter.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "sales/shell/tests/VigiaModal.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using korvel::test::Controle;

// Holds the four outputs of the parser so that a case can state them together. The defaulted
// comparison covers all four, so a part that should have stayed empty fails a case just as a wrong
// one does.
struct TLeitura {
    std::string Quantidade, Valor, Desconto, Codigo;
    bool operator==(const TLeitura&) const = default;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of TLeitura.
// Without it a failed comparison would print raw bytes.
void PrintTo(const TLeitura& l, std::ostream* os) {
    *os << "{" << l.Quantidade << " | " << l.Valor << " | " << l.Desconto << " | " << l.Codigo << "}";
}

// The table fixes the grammar: a number before * is the quantity, before $ or / the value, before
// % the discount, and the rest is the code. In 1.234,50$1.234 the value loses its thousands dot
// and becomes 1234,50, while the code keeps its own. A repeated quantity replaces the one before,
// so 2*3*789 reads 3, and a separator without a number may follow another part, as in 5*$789.
TEST(InterpretaCodigo, SplitsQuantityValueDiscountAndCode) {
    const struct {
        const char* Texto;
        bool Valido;
        // Filled in for refused texts too, because a refusal does not undo what was already read:
        // 3*78 9 leaves the quantity 3 behind, and A*123 leaves both A and 123. Callers must go by
        // the return value, not by empty outputs.
        TLeitura Esperado;
    } casos[] = {
        {"3*789", true, {"3", "", "", "789"}},
        {"2*15,90$789", true, {"2", "15,90", "", "789"}},
        {"2*15,90/789", true, {"2", "15,90", "", "789"}},
        {"10%ABC-1", true, {"", "", "10", "ABC-1"}},
        {"1.234,5*7", true, {"1234,5", "", "", "7"}},
        {"1.234,50$1.234", true, {"", "1234,50", "", "1.234"}},
        {"789", true, {"", "", "", "789"}},
        {"2*3*789", true, {"3", "", "", "789"}},
        {"5**", true, {"", "", "", "5"}},
        {"5*$789", true, {"5", "", "", "789"}},
        {"5$/%789", true, {"", "5", "", "789"}},
        {"CAMISAÇÃO", true, {"", "", "", "CAMISAÇÃO"}},
        {"2*5%AB1", true, {"2", "", "5", "AB1"}},
        {"", false, {}},
        {"3*", false, {"3", "", "", ""}},
        {"12,", false, {}},
        {"5**7", false, {}},
        {"5$%7", false, {}},
        {"3 *789", false, {}},
        {"3*78 9", false, {"3", "", "", ""}},
        {"3*78'9", false, {"3", "", "", ""}},
        {"A*123", false, {"A", "", "", "123"}},
        {"2*1x$123", false, {"2", "1x", "", "123"}},
        {"3*78€", false, {"3", "", "", ""}},
    };
    for (const auto& c : casos) {
        // A fresh reading for each case, since the parser leaves parts it does not find untouched
        // and values would leak in from the case before.
        TLeitura l;
        EXPECT_EQ(InterpretaCodigoDigitado(c.Texto, l.Quantidade, l.Valor, l.Desconto, l.Codigo), c.Valido) << c.Texto;
        EXPECT_EQ(l, c.Esperado) << c.Texto;
    }
}

// The reference field's reading: an apostrophe belongs to the code, never to a number.
TEST(InterpretaCodigo, ApostropheInTheCodeOfTheReferenceField) {
    // The flag passed as last argument admits the apostrophe in the code alone. In 2*1'5$RDA'9 the
    // quantity 2 is read and the quoted value then refuses the text; a trailing blank is still
    // refused as well.
    const struct {
        const char* Texto;
        bool Valido;
        TLeitura Esperado;
    } casos[] = {
        {"RDA'9", true, {"", "", "", "RDA'9"}},
        {"3*RDA'9", true, {"3", "", "", "RDA'9"}},
        {"2*15,90$D'AGU", true, {"2", "15,90", "", "D'AGU"}},
        {"'OR'1'='1", true, {"", "", "", "'OR'1'='1"}},
        {"3'*789", false, {}},
        {"2*1'5$RDA'9", false, {"2", "", "", ""}},
        {"3*RDA'9 ", false, {"3", "", "", ""}},
    };
    for (const auto& c : casos) {
        TLeitura l;
        EXPECT_EQ(InterpretaCodigoDigitado(c.Texto, l.Quantidade, l.Valor, l.Desconto, l.Codigo, true), c.Valido)
            << c.Texto;
        EXPECT_EQ(l, c.Esperado) << c.Texto;
    }
}

TEST(InterpretaCodigo, OutputsNotAssignedKeepTheCallersValues) {
    // The letters are no numbers, so that it shows which outputs the parser wrote and which it
    // left.
    TLeitura l{"q", "v", "d", "c"};
    // A value followed by a code is a valid form, as 1.234,50$1.234 shows above. The refusal comes
    // from the caller's leftovers, so what the outputs hold before the call matters.
    EXPECT_FALSE(InterpretaCodigoDigitado("7$789", l.Quantidade, l.Valor, l.Desconto, l.Codigo));
    EXPECT_EQ(l, (TLeitura{"q", "7", "d", "789"}));

    // The case of a caller with a preset quantity of 1: an empty text assigns nothing, and 10%789
    // then sets the discount and the code while the 1 stays.
    TLeitura n{"1", "", "", "c"};
    EXPECT_FALSE(InterpretaCodigoDigitado("", n.Quantidade, n.Valor, n.Desconto, n.Codigo));
    EXPECT_EQ(n, (TLeitura{"1", "", "", "c"}));
    EXPECT_TRUE(InterpretaCodigoDigitado("10%789", n.Quantidade, n.Valor, n.Desconto, n.Codigo));
    EXPECT_EQ(n, (TLeitura{"1", "", "10", "789"}));
}

} // namespace

// The observation limits of the configured series and the product picture, on the private cluster.
namespace {

// Fixture with the screen alone: no DAV is open after SetUp, and tests that need an item call
// AbreDav first. Messages are answered by the scope in respostas and collected in Mensagens.
class ObservacoesPedix : public ::testing::Test {
protected:
    void SetUp() override {
        AbreBancosPedix(db, frm);
        tela = std::make_unique<TfrmPedix>();
        respostas = RespondeMensagens(Mensagens, Respostas);
    }
    // The screen is released before the databases it works on are closed.
    void TearDown() override {
        respostas.reset();
        tela.reset();
        LimpaRegistroFormularios();
        FechaBancosPedix();
    }

    static void Exec(const std::string& sql) { korvel::test::Exec(dmGeral().Db, sql); }
    // An empty DAV open on the screen's datasets.
    static void AbreDav() {
        // A header without items, inserted before the queries open so that they see it. Tests
        // append the item they need.
        Exec("INSERT INTO KV_ORC (CODFIL, TIPPED, NUMPED, FILCLI, CODCLI, FLGEST, VLRTOT, VLRFRE, VLRDES, FILPGT,"
             " CODPGT, TIPENT, FILVEN, CODVEN, FILUSU, CODUSU, FILPRE, CODPRE, SIGNAT)"
             " VALUES ('001', 'O', '00000460', '001', '000100', 'A', 0, 0, 0, '001', '000001', '1', '001', '000010',"
             " '001', '000011', '001', 1, 1)");
        TdmPedix& dm = dmPedix();
        dm.AbreQueryPedido("001", "O", "00000460");
        dm.AbreQueryItens("001", "O", "00000460", "001", "1", "001", "IOR.NUMITE", false);
    }
    // Both limits are pasted into the SQL as bare text, so "4" becomes a number and "NULL" an SQL
    // null. The configuration query is reopened because an open one would keep serving the old
    // limits.
    static void Limites(const char* pLinhas, const char* pColunas) {
        Exec(std::string("UPDATE TD_SER SET OBSLIN = ") + pLinhas + ", OBSCOL = " + pColunas + " WHERE CODSER = 'D1'");
        dmPedix().qr_CFG.Close();
        dmPedix().qr_CFG.Open();
    }

    korvel::test::TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu frm;
    korvel::test::PgTestDatabase db{DemoPedix()};
    std::unique_ptr<TfrmPedix> tela;
    std::vector<std::string> Mensagens;
    std::map<std::string, int> Respostas;
    std::unique_ptr<TMessageAnswererScope> respostas;
};

TEST_F(ObservacoesPedix, BlankLinesAreDroppedBeforeTheLimitsOfTheConfiguredSeries) {
    // Exactly as long as the column limit of most cases: 60 characters pass, and one more is
    // refused.
    const std::string linha60(60, 'x');
    const struct {
        const char* Nome;
        const char* Linhas;
        const char* Colunas;
        bool Orcamento;
        std::string Texto;
        bool Aceita;
        // Null means that no message may appear. The blank lines go before the count, so "1\n\n2\n
        // \n3\n4\n" has four lines and passes a limit of 4. A column limit of 0 switches off the
        // line limit too: with OBSLIN 1 a text of three lines is accepted.
        const char* Mensagem;
    } casos[] = {
        {"no limit, blank middle line", "0", "60", false, "um\n  \t \ntres", true, nullptr},
        {"five lines over 4, sale memo", "4", "60", false, "1\n2\n3\n4\n5", false,
         "Aviso.: Máximo de Linhas (4) excedido para observação de venda."},
        {"five lines over 4, DAV memo", "4", "60", true, "1\n2\n3\n4\n5", false,
         "Aviso.: Máximo de Linhas (4) excedido para observação de orçamento."},
        {"blank lines do not count", "4", "60", false, "1\n\n2\n \n3\n4\n", true, nullptr},
        {"a line of exactly OBSCOL", "4", "60", false, "a\n" + linha60, true, nullptr},
        {"one character more", "4", "60", true, "a\n" + linha60 + "y", false,
         "Aviso.: Máximo de Colunas (60) excedido para observação de orçamento."},
        {"accented characters count once", "4", "3", false, "ção", true, nullptr},
        {"column limit 0", "1", "0", false, "1\n2\n" + linha60 + "y", true, nullptr},
        {"empty limits", "NULL", "NULL", false, "1\n2\n3", true, nullptr},
    };
    for (const auto& c : casos) {
        Limites(c.Linhas, c.Colunas);
        // Cleared so that a message of the case before cannot satisfy this one.
        Mensagens.clear();
        // The memo passed in decides the wording of the message, sale or quotation; the limits are
        // the same for both.
        QPlainTextEdit* memo =
            c.Orcamento ? &Controle<QPlainTextEdit>(*tela, "meObsOrc") : &Controle<QPlainTextEdit>(*tela, "meObs");
        memo->setPlainText(QString::fromStdString(c.Texto));
        EXPECT_EQ(tela->CheckTamanhoObs(memo), c.Aceita) << c.Nome;
        EXPECT_EQ(Mensagens, c.Mensagem ? std::vector<std::string>{c.Mensagem} : std::vector<std::string>{}) << c.Nome;
    }
    Limites("0", "0");
    Controle<QPlainTextEdit>(*tela, "meObs").setPlainText("um\n   \ndois  \n\n");
    EXPECT_TRUE(tela->CheckTamanhoObs(&Controle<QPlainTextEdit>(*tela, "meObs")));
    // The memo is rewritten even with the limits off. Lines holding nothing but blanks go, while
    // the trailing blanks of a line with text stay.
    EXPECT_EQ(Controle<QPlainTextEdit>(*tela, "meObs").toPlainText().toStdString(), "um\ndois  ");
}

TEST_F(ObservacoesPedix, ThePictureOfAProductComesFromItsRow) {
    Exec("UPDATE KV_PRO SET NOMIMG = 'esmalte.jpg' WHERE FILMAT = '001' AND CODMAT = '000010'");
    EXPECT_EQ(tela->pegaImagem("001", "000010"), "esmalte.jpg");
    // A missing product and, further down, a null name both give an empty string, so a caller
    // cannot tell the two apart.
    EXPECT_EQ(tela->pegaImagem("001", "999999"), "");
    Exec("UPDATE KV_PRO SET NOMIMG = NULL WHERE FILMAT = '001' AND CODMAT = '000010'");
    EXPECT_EQ(tela->pegaImagem("001", "000010"), "");
    // Blank keys answer at once: the query stays closed.
    dmPedix().qrImagem.Close();
    EXPECT_EQ(tela->pegaImagem("  ", "000010"), "");
    EXPECT_EQ(tela->pegaImagem("001", ""), "");
    // The query was closed just before, so finding it still closed shows that the blank keys were
    // answered without the database.
    EXPECT_FALSE(dmPedix().qrImagem.Active());
}

TEST_F(ObservacoesPedix, TheEnvironmentOfTheItemComesFromTheDescriptionShown) {
    Exec("INSERT INTO TD_AMB (CODTAB, DESAMB, AMBATI) VALUES (7, 'Cozinha', 'T'), (8, 'Sala', 'T')");
    AbreDav();
    TDataSet& itens = dmPedix().qr_Item;
    itens.Append();
    // A code belonging to neither inserted row, so that a write by the combo shows.
    itens.FieldByName("CODAMB").SetAsInteger(3);
    TLookupComboBox& combo = Controle<TLookupComboBox>(*tela, "lc_ambiente");
    combo.clear();
    // SALA differs from the stored Sala in case and must still be found; Varanda has no row and
    // must give 0.
    combo.addItems({"Cozinha", "SALA", "Varanda"});

    // The same choice again changes nothing.
    combo.setCurrentIndex(0);
    // The second argument tells whether the choice changed; with false the event leaves the item's
    // code as it is.
    combo.OnCloseUp(combo, false);
    EXPECT_EQ(itens.FieldByName("CODAMB").AsInteger(), 3);
    combo.OnCloseUp(combo, true);
    EXPECT_EQ(itens.FieldByName("CODAMB").AsInteger(), 7);
    // Back to browse, so that the next choice has to put the row into edit by itself, which the
    // state check confirms.
    itens.Post();
    combo.setCurrentIndex(1);
    combo.OnCloseUp(combo, true);
    EXPECT_EQ(itens.State(), dsEdit);
    EXPECT_EQ(itens.FieldByName("CODAMB").AsInteger(), 8);
    combo.setCurrentIndex(2);
    combo.OnCloseUp(combo, true);
    EXPECT_EQ(itens.FieldByName("CODAMB").AsInteger(), 0);
}

TEST_F(ObservacoesPedix, ShowingAnObservationTabFocusesItsMemo) {
    // Qt gives the focus to visible widgets, so the screen is really shown and the page holding
    // the tabs is made current first.
    tela->show();
    QTabWidget& abas = Controle<QTabWidget>(*tela, "pcObservacoes");
    Controle<QTabWidget>(*tela, "Fichario").setCurrentWidget(&Controle<QWidget>(*tela, "FichaDados"));
    // The memos of a DAV being edited.
    Controle<QPlainTextEdit>(*tela, "meObs").setEnabled(true);
    Controle<QPlainTextEdit>(*tela, "meObsOrc").setEnabled(true);
    abas.setCurrentWidget(&Controle<QWidget>(*tela, "atObsOrc"));
    // Lets the pending show and focus events run before the focus is read.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), &Controle<QPlainTextEdit>(*tela, "meObsOrc"));
    abas.setCurrentWidget(&Controle<QWidget>(*tela, "tsObsVenda"));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), &Controle<QPlainTextEdit>(*tela, "meObs"));
    // A disabled memo is not focused.
    Controle<QPlainTextEdit>(*tela, "meObsOrc").setEnabled(false);
    abas.setCurrentWidget(&Controle<QWidget>(*tela, "atObsOrc"));
    QApplication::processEvents();
    EXPECT_NE(QApplication::focusWidget(), &Controle<QPlainTextEdit>(*tela, "meObsOrc"));
}

TEST_F(ObservacoesPedix, ACancelledPhoneticSearchLeavesTheItemAlone) {
    AbreDav();
    TDataSet& itens = dmPedix().qr_Item;
    itens.Append();
    itens.FieldByName("DESMAT").SetAsString("Rolo de Lã");
    // Posted so that the row is in browse and an edit started by the cancelled search would be
    // seen.
    itens.Post();
    bool expandido = false;
    korvel::test::TVigiaModal<TfrmAchaProFon> vigia({[&](TfrmAchaProFon& d) {
        // Read inside the handler, while the dialog is open: the search starts with its filter
        // expanded.
        expandido = !d.spFiltro->Recolhido();
        d.reject();
    }});
    tela->dbDESFONCustomDlg();
    EXPECT_EQ(vigia.Vistos, 1);
    EXPECT_TRUE(expandido);
    EXPECT_EQ(itens.State(), dsBrowse);
    EXPECT_TRUE(itens.FieldByName("DESFON").IsNull());
}

TEST_F(ObservacoesPedix, ServicesNeedTheProductOfTheItemFirst) {
    AbreDav();
    // A new row with no product yet; the click must stop at the warning.
    dmPedix().qr_Item.Append();
    Controle<QToolButton>(*tela, "bt_InsSrv").click();
    EXPECT_EQ(Mensagens, std::vector<std::string>{"Aviso: É necessário informar o produto antes dos serviços"});
}

} // namespace
