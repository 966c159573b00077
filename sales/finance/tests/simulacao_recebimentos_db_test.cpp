// The receivable simulation offscreen against the private cluster: a customer's open instalments around today, the
// boxes answered by the shell environment.
#include "sales/finance/KVFSimulaRec.h"

#include "platform/db/StatementObserver.h"
#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/BuscaParceiro.h"
#include "sales/finance/RegistroTelas.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/ServicosTelas.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "sales/shell/tests/ServicosTelasTeste.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Screenshots go under the build directory, not into the source tree.
const std::string kFotos = std::string(KORVEL_BINARY_DIR) + "/screenshots/simulacao-recebimentos";

// Gives each test a fresh database with three customers: 70001 with open and excluded instalments,
// 70002 whose rows must not leak in, and 70003 with none. Due dates are relative to the server's
// current date, so the expected ticks do not age. Tests go through Pesquisa and read the result
// back with Ticks and Total.
class SimulaRecDb : public ::testing::Test {
protected:
    void SetUp() override {
        vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
        ambiente_ = std::make_unique<korvel::test::TAmbienteShell>();
        conn_.SetProviderName("PostgreSQL");
        korvel::test::OpenTestConnection(conn_, db_);
        conn_.ExecSQL("SELECT carrega_demo_renegociacao()");
        conn_.ExecSQL("INSERT INTO kv_cli (filcli, codcli, nomcli) VALUES ('001', ' 70001', 'SIMULADO'),"
                      " ('001', ' 70002', 'OUTRO'), ('001', ' 70003', 'SEM PARCELAS')");
        // cnt_ro differs on purpose: 4 shows as the suffix [4] in the sale's label, while 0 shows
        // none.
        conn_.ExecSQL(
            "INSERT INTO kv_ven (codfil, sequen, numecf, codser, numnot, cnt_ro, dathor, vlrliq, flgest,"
            " filcli, codcli, filpgt, codpgt) VALUES"
            " ('001', '0000097001', '001', 'D1', '  7001', 4, TIMESTAMP '2026-01-05 10:00', 500, 'A', '001',"
            " ' 70001', '001', '000901'),"
            " ('001', '0000097002', '002', 'D1', '  7002', 0, TIMESTAMP '2026-01-06 10:00', 40, 'A', '001',"
            " ' 70001', NULL, NULL),"
            " ('001', '0000097003', '001', 'D1', '  7003', NULL, TIMESTAMP '2026-01-07 10:00', 99, 'A', '001',"
            " ' 70002', NULL, NULL)");
        // two overdue the same day, one due today, one later; paid by cheque, by card, settled, another customer's
        conn_.ExecSQL("INSERT INTO kv_rec (codfil, sequen, numpar, subpar, flgest, vlrpar, datven, seqche, cartao)"
                      " VALUES ('001', '0000097001', 1, ' 0', 'A', 100, CURRENT_DATE - 10, NULL, NULL),"
                      " ('001', '0000097001', 2, ' 0', 'A', 50, CURRENT_DATE - 10, NULL, NULL),"
                      " ('001', '0000097001', 3, ' 0', 'A', 80, CURRENT_DATE + TIME '15:00', NULL, NULL),"
                      " ('001', '0000097002', 1, ' 0', 'A', 60, CURRENT_DATE + 30, NULL, NULL),"
                      " ('001', '0000097002', 2, ' 0', 'A', 70, CURRENT_DATE - 5, '0000000001', NULL),"
                      " ('001', '0000097002', 3, ' 0', 'A', 90, CURRENT_DATE - 5, NULL, 1),"
                      " ('001', '0000097002', 4, ' 0', 'P', 30, CURRENT_DATE - 5, NULL, NULL),"
                      " ('001', '0000097003', 1, ' 0', 'A', 99, CURRENT_DATE - 5, NULL, NULL)");
        // Registers the postings service that the Financeiro button asks for; a test sets its
        // reply through RespondeLancamentos.
        Registra<ILancamentosFinanceiros>(LancamentosFinanceiros());
        anterior_ = DefineBuscaParceiro([](TTipoBuscaParceiro, std::string&, std::string&, bool) { return true; });
        tela_ = std::make_unique<TFrmSimulaRec>();
        // The screen works on the fixture's own connection, which must be handed over before the
        // first search.
        tela_->UsaConexao(&conn_);
    }
    void TearDown() override {
        // The screen is released before its connection closes. Clearing the reply below also drops
        // a lambda that refers to a local variable of a finished test.
        tela_.reset();
        LimpaRegistroFormularios();
        korvel::test::RespondeLancamentos(nullptr);
        DefineBuscaParceiro(anterior_);
        ambiente_.reset();
        conn_.Close();
        vendalo::SetTipoBancoSQL(vendalo::tbOracle);
    }

    // Fills in the filter and searches as a user would, calling the exit handler by hand because
    // setting the text moves no focus.
    void Pesquisa(const char* pCodigo) {
        tela_->cb_Filial->setEditText("001");
        tela_->cb_Parceiro->setText(pCodigo);
        tela_->cb_ParceiroExit();
        tela_->bt_PesquisarClick();
    }
    std::string Valor(const std::string& pSql) { return korvel::test::Scalar(conn_, pSql); }
    // The corrected value of the customer's instalments due before today (or all when pTodas), at today + pDias.
    std::string Corrigido(int pDias, bool pTodas = false) {
        // The expected value is computed by calcrecatu on the server, so no rate is written into
        // the tests. The filter repeats the screen's rule: open, not paid by cheque or card.
        TDbQuery q(&conn_);
        q.SQL().Add("SELECT SUM(calcrecatu(codfil, sequen, numpar, subpar, 0, CURRENT_DATE + " + std::to_string(pDias) +
                    ")) FROM kv_rec WHERE sequen IN ('0000097001', '0000097002') AND flgest = 'A' AND seqche IS"
                    " NULL AND cartao IS NULL" +
                    (pTodas ? std::string() : " AND datven < CURRENT_DATE"));
        // Formatted like the totals on screen, so the two can be compared as text.
        q.Open();
        return FormatFloat("#,##0.00", q.Fields(0).AsFloat());
    }
    // Joins the marks in row order, e.g. "TTFF". It walks the screen's own data set and leaves the
    // cursor past the end, so callers reposition before reading a row.
    std::string Ticks() {
        TDataSet& p = tela_->dm().qr_Parcelas;
        std::string t;
        for (p.First(); !p.Eof(); p.Next())
            t += p.FieldByName("CONSIDERAR").AsString();
        return t;
    }
    // Column 0 is the plain sum and column 1 the corrected one; an empty text means there is no
    // totals row.
    std::string Total(int pColuna) const {
        QTreeWidgetItem* i = tela_->lv_Totais->topLevelItem(0);
        return i ? i->text(pColuna).toStdString() : "";
    }
    std::vector<std::string> Textos() const {
        std::vector<std::string> t;
        for (const TMessageRequest& m : ambiente_->Mensagens)
            t.push_back(m.Text);
        return t;
    }

    korvel::test::PgTestDatabase db_;
    TDbConnection conn_;
    std::unique_ptr<korvel::test::TAmbienteShell> ambiente_;
    TBuscaParceiro anterior_;
    std::unique_ptr<TFrmSimulaRec> tela_;
};

TEST_F(SimulaRecDb, OverdueInstalmentsComeTickedAndTheTotalsAreCorrected) {
    Pesquisa("70001");
    EXPECT_TRUE(Textos().empty());
    ASSERT_TRUE(tela_->EmResultados());
    TDataSet& p = tela_->dm().qr_Parcelas;
    // cheque, card, settled and the other customer's never appear
    ASSERT_EQ(p.RecordCount(), 4);
    // The third instalment falls due today at 15:00 and is not ticked: overdue means before today,
    // not before the present moment.
    EXPECT_EQ(Ticks(), "TTFF");
    p.First();
    EXPECT_EQ(p.FieldByName("VENDA").AsString(), "D1/001-7001[4]");
    EXPECT_EQ(p.FieldByName("PARCELA").AsString(), "1-0");
    EXPECT_EQ(p.FieldByName("PLANO").AsString(), "RENEG ORIGINAL");
    // The user may change the tick but not the amounts.
    EXPECT_TRUE(p.FieldByName("VALOR").ReadOnly());
    EXPECT_FALSE(p.FieldByName("CONSIDERAR").ReadOnly());
    p.Last();
    EXPECT_EQ(p.FieldByName("VENDA").AsString(), "D1/002-7002");
    // The two overdue instalments, 100 + 50.
    EXPECT_EQ(Total(0), "150,00");
    EXPECT_EQ(Total(1), Corrigido(0));
    // Makes sure the correction really changes the value; otherwise the comparison above would
    // also pass with no correction applied.
    EXPECT_NE(Total(1), "150,00");
    // the states
    EXPECT_FALSE(tela_->bt_Pesquisar->isEnabled());
    EXPECT_FALSE(tela_->cb_Parceiro->isEnabled());
    EXPECT_TRUE(tela_->bt_Cancelar->isEnabled());
    EXPECT_TRUE(tela_->ed_Data->isEnabled());

    // The directory has to exist beforehand, since saving the image does not create it.
    std::filesystem::create_directories(kFotos);
    tela_->show();
    tela_->grab().save(QString::fromStdString(kFotos + "/simulacao.png"));
    tela_->close();
}

TEST_F(SimulaRecDb, TheMarkingButtonsAndTheDateChange) {
    Pesquisa("70001");
    tela_->bt_MarcarTodosClick();
    EXPECT_EQ(Ticks(), "TTTT");
    // 100 + 50 + 80 + 60, the four instalments on screen.
    EXPECT_EQ(Total(0), "290,00");
    EXPECT_EQ(Total(1), Corrigido(0, true));
    tela_->bt_DesmarcarTodosClick();
    EXPECT_EQ(Total(0), "0,00");
    // Inverting from none ticked gives all ticked.
    tela_->bt_InvRecClick();
    EXPECT_EQ(Ticks(), "TTTT");
    // a tick in the grid re-totals; a later date searches again and drops the ticks
    TDataSet& p = tela_->dm().qr_Parcelas;
    p.First();
    tela_->gd_Parcelas->SetSelectedField("CONSIDERAR");
    p.Edit();
    p.FieldByName("CONSIDERAR").SetAsString("F");
    p.Post();
    // The row was edited through the data set, so the totals are asked for explicitly. 290 less
    // the 100 just unticked gives 190.
    tela_->Totaliza();
    EXPECT_EQ(Total(0), "190,00");
    // Changing the date searches again on its own. The ticks return to the default, which still
    // goes by today: the instalment due today stays unticked although the new date is 20 days
    // later.
    tela_->ed_Data->setDate(tela_->ed_Data->date().addDays(20));
    EXPECT_EQ(Ticks(), "TTFF");
    EXPECT_EQ(Total(0), "150,00");
    EXPECT_EQ(Total(1), Corrigido(20));
    EXPECT_TRUE(Textos().empty());
}

// A tick totals the rows on screen; a new date reads the instalments once, at that date.
TEST_F(SimulaRecDb, TicksTotalTheRowsOnScreenAndANewDateReadsOnce) {
    Pesquisa("70001");
    int leituras = 0;
    // Installed after the first search, so that reading is not counted. Statements are recognised
    // by calcrecatu, in lower case to ignore how the SQL is written.
    SetStatementObserver(
        conn_, [&](const std::string& pSql) { leituras += LowerCase(pSql).find("calcrecatu") != std::string::npos; });
    // Turns TTFF into FFTT; ticking the first row then gives TFTT, worth 100 + 80 + 60 = 240.
    tela_->bt_InvRecClick();
    TDataSet& p = tela_->dm().qr_Parcelas;
    p.First();
    p.Edit();
    p.FieldByName("CONSIDERAR").SetAsString("T");
    p.Post();
    tela_->Totaliza();
    EXPECT_EQ(Ticks(), "TFTT");
    EXPECT_EQ(Total(0), "240,00");
    // Changing ticks must total the rows already in memory, with no further reading of corrected
    // values.
    EXPECT_EQ(leituras, 0);
    tela_->ed_Data->setDate(tela_->ed_Data->date().addDays(20));
    EXPECT_EQ(leituras, 1);
    // The observer refers to the local counter, so it is removed before the test ends.
    SetStatementObserver(conn_, {});
    EXPECT_EQ(Total(1), Corrigido(20));
}

TEST_F(SimulaRecDb, TheSearchRefusalsAndCancel) {
    // Searching with no customer chosen is refused before customer 70003, who has no instalments,
    // produces the second message.
    tela_->bt_PesquisarClick();
    Pesquisa("70003");
    EXPECT_EQ(Textos(), (std::vector<std::string>{"Selecione o cliente a pesquisar!",
                                                  "Nenhuma parcela em aberto foi encontrada!"}));
    // An empty result closes the data set and returns the screen to the search state, as
    // cancelling does.
    EXPECT_FALSE(tela_->dm().qr_Parcelas.Active());
    EXPECT_FALSE(tela_->EmResultados());
    EXPECT_TRUE(tela_->bt_Pesquisar->isEnabled());
    EXPECT_FALSE(tela_->ed_Data->isEnabled());
    Pesquisa("70001");
    tela_->bt_CancelarClick();
    EXPECT_FALSE(tela_->dm().qr_Parcelas.Active());
    EXPECT_TRUE(tela_->bt_Pesquisar->isEnabled());
    // Cancelling empties the totals too, so no figures of the previous customer remain.
    EXPECT_EQ(tela_->lv_Totais->topLevelItemCount(), 0);
}

TEST_F(SimulaRecDb, FinanceiroShowsThePostingsOfTheInstalmentUnderTheCursor) {
    std::vector<std::string> pedido;
    // Records the arguments in the order received: the origin, then branch, sequence, instalment
    // and sub-instalment.
    korvel::test::RespondeLancamentos([&](const std::string& o, const std::string& f, const std::string& s,
                                          const std::string& n, const std::string& sp) {
        pedido = {o, f, s, n, sp};
    });
    Pesquisa("70001");
    // Moves off the first row, so the request proves that it follows the cursor. The
    // sub-instalment must arrive as " 0", with its leading blank.
    tela_->dm().qr_Parcelas.Last();
    tela_->btnFinanceiroClick();
    EXPECT_EQ(pedido, (std::vector<std::string>{"REC", "001", "0000097002", "1", " 0"}));
}

// Two instalments due the same day may come back from the two queries in either order: each adds its own value.
TEST_F(SimulaRecDb, ThePairingGoesByTheInstalmentKey) {
    // Each row carries the plain and the corrected value. The third is unticked, so its 10 must
    // enter neither sum.
    const std::string linhas =
        "SELECT * FROM (VALUES ('T', '001', 'S1', 1, ' 0', 100.0, 101.0), ('T', '001', 'S1', 2, ' 0',"
        " 50.0, 57.0), ('F', '001', 'S1', 3, ' 0', 10.0, 10.0)) AS v (CONSIDERAR, CODFIL, SEQUEN,"
        " NUMPAR, SUBPAR, VALOR, VALATU) ORDER BY ";
    TDbDataSet parcelas(&conn_), auxiliar(&conn_);
    parcelas.SQL().Add(linhas + "NUMPAR");
    // Same rows in reverse. Pairing by position would add 10 + 57 = 67; pairing by key gives 101 +
    // 57 = 158.
    auxiliar.SQL().Add(linhas + "NUMPAR DESC");
    parcelas.Open();
    auxiliar.Open();
    // Placed in the middle to show that the summing walks the rows and then returns the cursor to
    // where it was.
    parcelas.SetRecNo(2);
    const TTotaisSimulacao t = SomaParcelasMarcadas(parcelas, auxiliar);
    EXPECT_DOUBLE_EQ(t.Valor, 150);
    EXPECT_DOUBLE_EQ(t.Corrigido, 158);
    EXPECT_EQ(parcelas.RecNo(), 2);
}

} // namespace
