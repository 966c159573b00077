// The debts summary offscreen against the private cluster over the demo customers of carrega_demo_financeiro(), the
// boxes answered by the shell environment.
#include "sales/finance/KVFDebitos.h"

#include "platform/db/TDbConnection.h"
#include "platform/rtl/TDateTime.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/BuscaParceiro.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/kvcFiltroData.h"
#include "sales/shell/kvcItemFiltroData.h"
#include "sales/shell/tests/AmbienteShell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kFotos = std::string(KORVEL_BINARY_DIR) + "/screenshots/debitos";

// Each test gets its own shell environment, connection and window, so a filter or sort order set
// in one test does not reach the next. The window works through a pointer to conn_, hence it is
// built last in SetUp and destroyed first in TearDown.
class DebitosDb : public ::testing::Test {
protected:
    void SetUp() override {
        // The dialect is set apart from the connection and outlives the fixture; TearDown puts
        // tbOracle back so that later tests do not inherit PostgreSQL.
        vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
        ambiente_ = std::make_unique<korvel::test::TAmbienteShell>();
        conn_.SetProviderName("PostgreSQL");
        korvel::test::OpenTestConnection(conn_, db_);
        conn_.ExecSQL("SELECT carrega_demo_financeiro()");
        // Stands in for the customer lookup: it accepts and leaves both strings as they came, so
        // the code given to Escolhe() is the one searched. The replaced lookup is kept for
        // TearDown.
        anterior_ = DefineBuscaParceiro([](TTipoBuscaParceiro, std::string&, std::string&, bool) { return true; });
        tela_ = std::make_unique<TfrmDebitos>();
        tela_->UsaConexao(&conn_);
    }
    void TearDown() override {
        tela_.reset();
        LimpaRegistroFormularios();
        DefineBuscaParceiro(anterior_);
        ambiente_.reset();
        conn_.Close();
        vendalo::SetTipoBancoSQL(vendalo::tbOracle);
    }

    void Escolhe(const char* pCodigo) {
        tela_->cbCliFil->setEditText("001");
        tela_->ComboDlgCli->setText(pCodigo);
        tela_->ComboDlgCliExit();
    }
    // A successful search locks the inputs, so a caller that searches again has to call
    // btDesfazClick() first. The check box is set each time, which keeps a value from an earlier
    // search out of this one.
    void Pesquisa(const char* pCodigo, bool pIgnora = false) {
        Escolhe(pCodigo);
        tela_->cb_IgnorarOutrasFiliais->setChecked(pIgnora);
        tela_->btPesquisarClick();
    }
    // The numbers of the documents of a list ("9101,9103"), sorted.
    static std::string Documentos(TDataSet& pLista, const char* pCampo) {
        // A closed list gives "fechada" and an open one without rows gives "", so an expected ""
        // also proves that the query was opened.
        if (!pLista.Active())
            return "fechada";
        std::vector<std::string> d;
        for (pLista.First(); !pLista.Eof(); pLista.Next()) {
            const std::string t = pLista.FieldByName(pCampo).AsString();
            // Keeps the last four characters, enough to tell the demo documents apart; the value
            // must have at least four, as a shorter one makes the unsigned subtraction wrap and
            // substr throw.
            d.push_back(t.substr(t.size() - 4));
        }
        std::sort(d.begin(), d.end());
        std::string s;
        for (const std::string& x : d)
            s += (s.empty() ? "" : ",") + x;
        return s;
    }
    static void Linha(TkvFiltroData* pFiltro, int pFaixa, TDateTime pDe, TDateTime pAte) {
        pFiltro->LinhaDe(pFaixa)->SetChecked(true);
        pFiltro->LinhaDe(pFaixa)->DefineData(pDe);
        pFiltro->LinhaAte(pFaixa)->SetChecked(true);
        pFiltro->LinhaAte(pFaixa)->DefineData(pAte);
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
    std::unique_ptr<TfrmDebitos> tela_;
};

// Checks the condition as text, without a database. A foreign customer ("T") is matched by branch
// and code even with a fourteen digit document; a local one is matched by the eight digit root, by
// the whole document, or by branch and code when the document is blank.
TEST(CondicaoClienteTest, TheRootOnlyJoinsTheBranchesOfACompany) {
    struct {
        const char *Estran, *NumDoc;
        bool Ignora;
        const char* Texto;
        // The first bound value only: for a match by branch and code that is the branch "001", and
        // the code is not compared.
        const char* Valor;
    } casos[] = {
        {"T", "12345678000350", false, "FILCLI = :FILCLI AND CODCLI = :CODCLI", "001"},
        {"F", "12345678000190", false, "TRIM(NUMDOC) LIKE :NUMDOC_PAR", "12345678%"},
        {"F", "12345678000190", true, "TRIM(NUMDOC) = :NUMDOC", "12345678000190"},
        // a CPF, a formatted document and no document never match by the root
        {"F", "11122233344", false, "TRIM(NUMDOC) = :NUMDOC", "11122233344"},
        {"F", "12.345.678/0001", false, "TRIM(NUMDOC) = :NUMDOC", "12.345.678/0001"},
        {"F", "  ", false, "FILCLI = :FILCLI AND CODCLI = :CODCLI", "001"},
    };
    for (const auto& c : casos) {
        const TCondicaoCliente r = CondicaoCliente("001", " 61001", c.Estran, c.NumDoc, c.Ignora);
        EXPECT_EQ(r.Texto, c.Texto) << c.NumDoc;
        // Has to stop the test here, because front() on an empty container is undefined.
        ASSERT_FALSE(r.Parametros.empty());
        EXPECT_EQ(r.Parametros.front().second, c.Valor) << c.NumDoc;
        EXPECT_EQ(r.Estrangeiro, std::string(c.Estran) == "T");
    }
}

TEST_F(DebitosDb, EachCustomerSeesItsOwnOrItsCompanysDebts) {
    struct {
        const char* Codigo;
        bool Ignora;
        const char *Abertas, *Pagas, *Cheques, *Vendas;
        int NaoFaturados, Limites;
    } casos[] = {
        // the company's matrix sees both branches, its cash sales are its own
        {"61001", false, "9101,9103", "9102,9104", "0101,0102,0201", "9120", 3, 2},
        {"61001", true, "9101", "9102", "0101,0102", "9120", 2, 1},
        {"61002", false, "9101,9103", "9102,9104", "0101,0102,0201", "9123", 3, 2},
        // a foreign customer of the company's root: only its own rows and no cheque
        {"61005", false, "9107", "", "", "", 0, 0},
        // two persons whose CPFs share 8 digits
        {"61003", false, "9105", "", "0301", "", 0, 1},
        {"61004", false, "9106", "", "", "", 0, 1},
        // without document: only its own
        {"61006", false, "9108", "", "", "", 0, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Codigo);
        if (tela_->Travado())
            tela_->btDesfazClick();
        Pesquisa(c.Codigo, c.Ignora);
        TdmDebitos& d = tela_->dm();
        ASSERT_TRUE(tela_->Travado()) << (Textos().empty() ? "" : Textos().back());
        EXPECT_EQ(Documentos(d.qr_FatAberto, "DOCUME"), c.Abertas);
        EXPECT_EQ(Documentos(d.qr_FatPago, "DOCUME"), c.Pagas);
        EXPECT_EQ(Documentos(d.qr_cheques, "CHEQUE"), c.Cheques);
        EXPECT_EQ(Documentos(d.qr_AVista_A, "CUPFIS"), c.Vendas);
        EXPECT_EQ(d.qr_NaoFat.RecordCount(), c.NaoFaturados);
        EXPECT_EQ(d.qr_Limite.RecordCount(), c.Limites);
    }
    EXPECT_TRUE(Textos().empty());
}

TEST_F(DebitosDb, TheDateFiltersNarrowThePaidInvoicesAndCashSalesOnly) {
    // "Emissão" in September: the invoice of 01/09; "Vencimento" in July: the one due 10/07
    Linha(tela_->FiltroDataFat, 0, EncodeDate(2026, 9, 1), EncodeDate(2026, 9, 30));
    // The two rows are alternatives: 9102 is found here with due dates in July and again below
    // with due dates in August, so its issue date alone is enough. 9104 is found by its due date
    // and drops out once July is replaced.
    Linha(tela_->FiltroDataFat, 1, EncodeDate(2026, 7, 1), EncodeDate(2026, 7, 31));
    Linha(tela_->FiltroDataAVista, 0, EncodeDate(2026, 11, 1), EncodeDate(2026, 11, 30));
    Pesquisa("61001");
    TdmDebitos& d = tela_->dm();
    EXPECT_EQ(Documentos(d.qr_FatPago, "DOCUME"), "9102,9104");
    EXPECT_EQ(Documentos(d.qr_FatAberto, "DOCUME"), "9101,9103");
    EXPECT_EQ(Documentos(d.qr_AVista_A, "CUPFIS"), "9120");
    EXPECT_EQ(Documentos(d.qr_AVista_Q, "CUPFIS"), "");
    EXPECT_EQ(Documentos(d.qr_AVista_C, "CUPFIS"), "");

    tela_->btDesfazClick();
    // The customer stays open after the undo, so the second search needs no new choice, just the
    // changed rows.
    Linha(tela_->FiltroDataFat, 1, EncodeDate(2026, 8, 1), EncodeDate(2026, 8, 31));
    Linha(tela_->FiltroDataAVista, 0, EncodeDate(2026, 10, 1), EncodeDate(2026, 10, 31));
    tela_->btPesquisarClick();
    EXPECT_EQ(Documentos(d.qr_FatPago, "DOCUME"), "9102");
    EXPECT_EQ(Documentos(d.qr_AVista_Q, "CUPFIS"), "9121");
    EXPECT_EQ(Documentos(d.qr_AVista_C, "CUPFIS"), "9122");
    EXPECT_TRUE(Textos().empty());
}

TEST_F(DebitosDb, ASearchWithoutCustomerOrWithDatesOutOfOrderStops) {
    // No customer has been entered yet, so this click gives the first message; the second click
    // has a customer but a range from 30/09 back to 01/09.
    tela_->btPesquisarClick();
    Linha(tela_->FiltroDataFat, 0, EncodeDate(2026, 9, 30), EncodeDate(2026, 9, 1));
    Escolhe("61001");
    tela_->btPesquisarClick();
    EXPECT_EQ(Textos(), (std::vector<std::string>{"Selecione o cliente.",
                                                  "As datas devem estar em ordem cronológica em Emissão"}));
    // The dates are checked before any list opens: the open invoices stay closed too, though the
    // filter does not apply to them.
    EXPECT_FALSE(tela_->dm().qr_FatPago.Active());
    EXPECT_FALSE(tela_->dm().qr_FatAberto.Active());
    EXPECT_FALSE(tela_->Travado());
    EXPECT_TRUE(tela_->btPesquisar->isEnabled());
}

TEST_F(DebitosDb, TheTotalPageTurnsTheSignOfTheInvoicedDebts) {
    Pesquisa("61001", true);
    EXPECT_EQ(tela_->lbFatAbertos->text().toStdString(), "-300,00");
    EXPECT_EQ(tela_->lbNaoFaturados->text().toStdString(), "-50,00");
    EXPECT_EQ(tela_->lbChequesDevolvidos->text().toStdString(), "80,00");
    EXPECT_EQ(tela_->lbChequesPendentes->text().toStdString(), "20,00");
    EXPECT_EQ(tela_->lbVendasAbertas->text().toStdString(), "10,00");
    // -300 - 50 + 80 + 20 + 10 = -240: the invoiced and not invoiced debts enter as negative, the
    // cheques and open cash sales as positive.
    EXPECT_EQ(tela_->lbTotal->text().toStdString(), "-240,00");
    // The footer keeps the sign of the rows, while the label for the same sum shows -300,00.
    EXPECT_EQ(tela_->grdFatAberto->FooterValue("VLRLAN"), "300,00");
    EXPECT_EQ(tela_->grdFatPago->FooterValue("VLRPGT"), "120,00");
    EXPECT_EQ(tela_->grdCheques->FooterValue("VLRCHE"), "100,00");
    EXPECT_EQ(tela_->grdLimite->FooterValue("VSALDO"), "700,00");
    // the debits of the invoice under the cursor, the returned cheque in red
    EXPECT_EQ(tela_->dm().qr_DetFatAbertos.RecordCount(), 2);
    TDataSet& cheques = tela_->dm().qr_cheques;
    // CellColor() is asked for the row under the cursor, so each Locate() has to succeed first.
    ASSERT_TRUE(cheques.Locate("FLGEST", {Variant(std::string("Devolvido"))}));
    EXPECT_EQ(tela_->grdCheques->CellColor(cheques.FieldByName("CHEQUE")), QColor(Qt::red));
    ASSERT_TRUE(cheques.Locate("FLGEST", {Variant(std::string("Pendente"))}));
    EXPECT_NE(tela_->grdCheques->CellColor(cheques.FieldByName("CHEQUE")), QColor(Qt::red));

    std::filesystem::create_directories(kFotos);
    tela_->show();
    tela_->pcDebitos->setCurrentIndex(tela_->pcDebitos->count() - 1);
    tela_->grab().save(QString::fromStdString(kFotos + "/resumo-total.png"));
    tela_->pcDebitos->setCurrentIndex(0);
    tela_->grab().save(QString::fromStdString(kFotos + "/resumo-faturados.png"));
}

TEST_F(DebitosDb, TheRowChangeAndTheSortingAndTheStates) {
    Pesquisa("61001");
    TdmDebitos& d = tela_->dm();
    // "Data": the debits not invoiced by their moment; the invoice under the cursor gives its debits
    d.qr_NaoFat.First();
    EXPECT_EQ(d.qr_NaoFat.FieldByName("VLRLAN").AsFloat(), 20);
    // The debits follow the invoice under the cursor: moving to this one changes them, here to a
    // single debit of 70.
    ASSERT_TRUE(d.qr_FatAberto.Locate("SEQUEN", {Variant(std::string("0000096103"))}));
    EXPECT_EQ(d.qr_DetFatAbertos.RecordCount(), 1);
    EXPECT_EQ(d.qr_DetFatAbertos.FieldByName("VLRLAN").AsFloat(), 70);
    // After a search the inputs are frozen, so the lists cannot drift from the customer and
    // filters shown; btDesfaz is the way back.
    EXPECT_FALSE(tela_->btPesquisar->isEnabled());
    EXPECT_FALSE(tela_->cbCliFil->isEnabled());
    EXPECT_FALSE(tela_->ComboDlgCli->isEnabled());
    EXPECT_FALSE(tela_->cb_IgnorarOutrasFiliais->isEnabled());
    EXPECT_FALSE(tela_->FiltroDataFat->isEnabled());
    EXPECT_TRUE(tela_->btDesfaz->isEnabled());
    EXPECT_TRUE(tela_->pcDebitos->isEnabled());

    tela_->btDesfazClick();
    EXPECT_FALSE(d.qr_FatAberto.Active());
    EXPECT_TRUE(d.ClienteAberto());
    EXPECT_EQ(tela_->DBNOMCLI->text().toStdString(), "TRANSPORTES ALFA LTDA");
    EXPECT_TRUE(tela_->btPesquisar->isEnabled());
    EXPECT_FALSE(tela_->btDesfaz->isEnabled());
    EXPECT_FALSE(tela_->pcDebitos->isEnabled());

    // "Tipo": by TIPDEB, then DATOPE
    tela_->cbOrdem->setCurrentIndex(1);
    tela_->btPesquisarClick();
    std::vector<double> valores;
    for (d.qr_NaoFat.First(); !d.qr_NaoFat.Eof(); d.qr_NaoFat.Next())
        valores.push_back(d.qr_NaoFat.FieldByName("VLRLAN").AsFloat());
    // The same three debits in another order: 20 came first by date and comes last by type. The 5
    // is the other branch's, as 61001 alone adds up to 50.
    EXPECT_EQ(valores, (std::vector<double>{30, 5, 20}));
    // another branch typed closes the customer
    tela_->btDesfazClick();
    tela_->show();
    tela_->cbCliFil->setEditText("002");
    // Changing the branch text is enough; no exit handler is called here.
    EXPECT_FALSE(d.ClienteAberto());
    tela_->close();
}

} // namespace
