// Saving and printing a renegotiation offscreen against the private cluster, the boxes answered by the shell
// environment and the report window's print sent to a PDF file.
#include "sales/finance/KVFRenegocia.h"

#include "platform/db/TDbConnection.h"
#include "platform/report/TReport.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/BuscaParceiro.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFRELAT.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/log/KVULogErro.h"

#include <QComboBox>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;

// Reads the whole file into a string. A file that can't be opened gives an empty string, so a log
// that does not exist yet counts as having length 0.
std::string Ler(const std::string& pArquivo) {
    std::ifstream f(pArquivo);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Drives the real screen through its click handlers and then reads the tables back with SQL.
// Message boxes are collected by the shell environment, and report windows are caught by a modal
// scope that prints them to a file and counts them. Dialect, partner search and save-and-print
// mode are shared by the whole process, so the fixture sets them before each case; the first two
// are put back afterwards.
class RenegociacaoGravacaoDb : public ::testing::Test {
protected:
    void SetUp() override {
        vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
        ambiente_ = std::make_unique<korvel::test::TAmbienteShell>();
        // These session values end up in the saved rows: branch 001 and user 000007 are what the
        // cases expect as 001000007.
        Sessao().FilialAtual = "001";
        Sessao().UsuarioFilial = "001";
        Sessao().UsuarioCodigo = "000007";
        conn_.SetProviderName("PostgreSQL");
        korvel::test::OpenTestConnection(conn_, db_);
        conn_.ExecSQL("SELECT carrega_demo_renegociacao()");
        // The search answers true and leaves the codes it was given untouched, so no search window
        // opens. The previous one is kept for TearDown to put back.
        anterior_ = DefineBuscaParceiro([](TTipoBuscaParceiro, std::string&, std::string&, bool) { return true; });
        // Any report window prints to a PDF instead of showing.
        modal_ = std::make_unique<TModalDialogScope>([this](QDialog& d) {
            // A dialog of another kind fails the case. EXPECT_NE does not stop the function, so
            // the null check below is what prevents a null dereference.
            auto* janela = dynamic_cast<TFRMRELATORIOS*>(&d);
            EXPECT_NE(janela, nullptr);
            if (!janela)
                return 0;
            ++impressoes_;
            TReport& r = *janela->Relatorio();
            relatorio_ = r.Name;
            r.DeviceType = "PDFFile";
            // The print-only case reads this same path back. It lies in the shell environment's
            // folder, so the environment has to outlive the modal scope.
            r.TextFileName = ambiente_->Pasta() + "/renegociacao.pdf";
            r.ShowPrintDialog = false;
            r.Print();
            return 0;
        });
        // a case before may have chosen "Salva e Imprime", which lasts for the run
        TfrmRenegocia::EsqueceSalvaEImprime();
        tela_ = std::make_unique<TfrmRenegocia>();
        tela_->UsaConexao(&conn_);
    }
    void TearDown() override {
        // The screen goes first, while the connection, the environment and the modal scope it was
        // used with still exist. The connection is closed after its last user is gone.
        tela_.reset();
        modal_.reset();
        DefineBuscaParceiro(anterior_);
        ambiente_.reset();
        conn_.Close();
        vendalo::SetTipoBancoSQL(vendalo::tbOracle);
    }

    std::string Valor(const std::string& pSql) { return korvel::test::Scalar(conn_, pSql); }
    // What a save writes, as one text.
    std::string Estado() {
        // Three row counts followed by the flags of the instalments and of the sales. COALESCE
        // matters because joining a null gives null and STRING_AGG skips nulls, which would hide a
        // row. The ORDER BY keeps two readings comparable.
        return Valor("SELECT (SELECT COUNT(*) FROM KV_VEN) || '/' || (SELECT COUNT(*) FROM KV_REC) || '/' || "
                     "(SELECT COUNT(*) FROM KV_REN) || '/' || (SELECT STRING_AGG(FLGEST || COALESCE(RENEGO, '-'), ',' "
                     "ORDER BY SEQUEN, NUMPAR) FROM KV_REC) || '/' || (SELECT STRING_AGG(FLGEST || "
                     "COALESCE(QTDREN, 0), ',' ORDER BY SEQUEN) FROM KV_VEN)");
    }
    std::vector<std::string> Textos() const {
        std::vector<std::string> t;
        for (const TMessageRequest& m : ambiente_->Mensagens)
            t.push_back(m.Text);
        return t;
    }

    // The customer, the sales ticked, the plan chosen and the series and business unit given.
    void Prepara(std::initializer_list<const char*> pVendas, const char* pPlano = "RENEG 3X") {
        TStringList series, unidades;
        // An item is its caption and its value separated by a tab; SetValue below selects by the
        // value, RN.
        series.Add("Renegociação\tRN");
        unidades.Add("Varejo\t1");
        tela_->cb_Codser->SetItems(series);
        tela_->cb_Codser->SetValue("RN");
        tela_->cb_Codctr->SetItems(unidades);
        tela_->cb_Codctr->SetValue("1");
        // The code is given without the leading blank it has in the table; the saved sale is later
        // expected with ' 52001'.
        tela_->CarregaCliente("001", "52001");
        TDataSet& v = tela_->dm().qrVendas;
        for (const char* s : pVendas) {
            // ASSERT_ macros return from the function without a value, which is why this helper is
            // void.
            ASSERT_TRUE(v.Locate("SEQUEN", {Variant(std::string(s))}));
            v.Edit();
            v.FieldByName("RENEG").SetAsString("T");
            v.Post();
            // The tick is written straight to the dataset, so the screen's reaction to a changed
            // selection is called by hand. It is what rebuilds the instalments and the schedule.
            tela_->SelecaoAlterada();
        }
        tela_->cb_Plano->setCurrentText(QString::fromUtf8(pPlano));
        // Choosing the text does not count as a user's click here, so the handler that applies the
        // plan is called explicitly.
        tela_->cb_PlanoClick();
        // A missing schedule is caught here, before a case could mistake it for a failing save.
        ASSERT_TRUE(tela_->dm().qrApos.Active());
        ASSERT_FALSE(tela_->dm().qrApos.IsEmpty());
    }

    korvel::test::PgTestDatabase db_;
    TDbConnection conn_;
    std::unique_ptr<korvel::test::TAmbienteShell> ambiente_;
    std::unique_ptr<TModalDialogScope> modal_;
    TBuscaParceiro anterior_;
    std::unique_ptr<TfrmRenegocia> tela_;
    // Counts the report windows caught by the modal scope, so a case can tell a plain save (0)
    // from a print (1).
    int impressoes_ = 0;
    std::string relatorio_;
};

TEST_F(RenegociacaoGravacaoDb, SavesTheNewSaleItsScheduleTheClosedInstalmentsAndTheRecord) {
    Prepara({"0000095001"});
    TdmRenegocia& d = tela_->dm();
    ASSERT_EQ(d.qrApos.RecordCount(), 3);
    // The new sale already has its key and note number before it is saved. Both are read now
    // because a successful save closes the screen's data.
    const std::string sequen = d.qr_VenApos.FieldByName("SEQUEN").AsString();
    const std::string numnot = d.qr_VenApos.FieldByName("NUMNOT").AsString();
    ASSERT_EQ(sequen.size(), 10U);
    ASSERT_EQ(numnot.size(), 6U);
    // the plan's entry of 100.00 and two instalments of 100.00
    EXPECT_EQ(d.qrPlanos.FieldByName("VLRENT").AsFloat(), 100);
    EXPECT_EQ(d.qrPlanos.FieldByName("VLRPAR").AsFloat(), 100);
    EXPECT_EQ(d.qrPlanos.FieldByName("QTDPAR").AsInteger(), 2);
    // one schedule row changed in the grid: the sale takes the schedule's sum, KV_REN the plan row's conditions
    d.qrApos.Last();
    d.qrApos.Edit();
    // The schedule becomes 100.00 + 100.00 + 105.00 = 305.00, while the plan row keeps 100.00. The
    // two totals therefore show which source each table was filled from.
    d.qrApos.FieldByName("VLRPAR").SetAsFloat(d.qrApos.FieldByName("VLRPAR").AsFloat() + 5);
    d.qrApos.Post();
    const std::string antes = Valor("SELECT COUNT(*) FROM KV_VEN");

    tela_->btOKClick();
    // The streamed front() is evaluated only when the check fails, that is, when there is at least
    // one message.
    EXPECT_TRUE(Textos().empty()) << Textos().front();
    EXPECT_EQ(impressoes_, 0);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_VEN"), std::to_string(std::stoi(antes) + 1));
    const std::string chave = "CODFIL = '001' AND SEQUEN = '" + sequen + "'";
    // One joined text checks the whole row at once. A null in any column would make the entire
    // result null, so the comparison also proves that these columns are filled.
    EXPECT_EQ(Valor("SELECT FLGEST || '|' || SIGNAT || '|' || NUMECF || '|' || TIPNOT || '|' || CODAVU || '|' || "
                    "CODNAT || '|' || FILCTA || SEQCTA || TIPCTA || '|' || TO_CHAR(VLRNOT, 'FM990.00') || '|' || "
                    "TO_CHAR(VLRLIQ, 'FM990.00') || '|' || CODCTR || '|' || FILPGT || CODPGT || '|' || FILCLI || "
                    "CODCLI || '|' || FILPRE || CODPRE || '|' || FILUSU || CODUSU || FILVEN || CODVEN FROM KV_VEN "
                    "WHERE " +
                    chave),
              "A|3|000|F|RN" + PreencheEsquerda(numnot, U'0', 6) +
                  "|951|001        90N|305.00|305.00|1|001000903|001 52001|0011|001000007001000007");
    // An entry such as "1 00A1000" reads as NUMPAR 1, SUBPAR ' 0', SIGNAT 0, FLGEST A, PORTAD 1
    // and NUMECF 000.
    EXPECT_EQ(Valor("SELECT STRING_AGG(NUMPAR || SUBPAR || SIGNAT || FLGEST || PORTAD || NUMECF, ',' ORDER BY NUMPAR) "
                    "FROM KV_REC WHERE " +
                    chave),
              "1 00A1000,2 00A1000,3 00A1000");
    EXPECT_EQ(Valor("SELECT TO_CHAR(SUM(VLRPAR), 'FM990.00') FROM KV_REC WHERE " + chave), "305.00");
    // Both old instalments are closed with C, carry 0 as their first RENEGO and point to the new
    // sale through FILREN and SEQREN. PAGAME must equal today's date with no time part.
    EXPECT_EQ(Valor("SELECT STRING_AGG(FLGEST || '|' || RENEGO || '|' || FILREN || SEQREN || '|' || FILUSU || "
                    "CODUSU || '|' || (PAGAME = TRUNC(AGORA())), ',' ORDER BY NUMPAR) FROM KV_REC WHERE SEQUEN = "
                    "'0000095001'"),
              "C|0|001" + sequen + "|001000007|true,C|0|001" + sequen + "|001000007|true");
    EXPECT_EQ(Valor("SELECT FLGEST || QTDREN FROM KV_VEN WHERE SEQUEN = '0000095001'"), "Y1");
    // The sale that was not ticked keeps its state and has no renegotiation counted.
    EXPECT_EQ(Valor("SELECT FLGEST || COALESCE(QTDREN, 0) FROM KV_VEN WHERE SEQUEN = '0000095002'"), "A0");
    // The MAX calls let the columns stand beside COUNT(*); with the expected single row they
    // simply return its values. VLRPAR is still 100.00 here, although the last schedule row was
    // raised to 105.00.
    EXPECT_EQ(Valor("SELECT COUNT(*) || '|' || MAX(CODFIL || FILCLI || CODCLI || FILUSU || CODUSU || FILPGT || CODPGT) "
                    "|| '|' || TO_CHAR(MAX(VLRPRI), 'FM990.00') || '|' || TO_CHAR(MAX(VLRPAR), 'FM990.00') || '|' || "
                    "MAX(QTDPAR) || '|' || BOOL_AND(DATOPE IS NOT NULL AND DATSEQ >= DATPRI) FROM KV_REN"),
              "1|001001 52001001000007001000903|100.00|100.00|2|true");
    // the screen starts again from the customer
    EXPECT_FALSE(d.qrVendas.Active());
    EXPECT_FALSE(tela_->btOk->isEnabled());
}

TEST_F(RenegociacaoGravacaoDb, RenegoFollowsTheHighestAsANumber) {
    // As text '9' sorts above '10', which would lead to 10 again. Compared as numbers the highest
    // is 10, so both instalments get 11, including the one that had 9.
    conn_.ExecSQL("UPDATE KV_REC SET RENEGO = '9' WHERE SEQUEN = '0000095001' AND NUMPAR = 1");
    conn_.ExecSQL("UPDATE KV_REC SET RENEGO = '10' WHERE SEQUEN = '0000095001' AND NUMPAR = 2");
    Prepara({"0000095001"});
    tela_->btOKClick();
    EXPECT_TRUE(Textos().empty());
    EXPECT_EQ(Valor("SELECT STRING_AGG(FLGEST || RENEGO, ',' ORDER BY NUMPAR) FROM KV_REC WHERE SEQUEN = "
                    "'0000095001'"),
              "C11,C11");
}

TEST_F(RenegociacaoGravacaoDb, AFailingInsertLeavesEveryTableAsItWas) {
    conn_.ExecSQL("CREATE FUNCTION falha_ren() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION "
                  "'renegociacao recusada'; END $$");
    // Only the insert into kv_ren is made to fail, so whatever the save wrote to the other tables
    // before it has to be rolled back.
    conn_.ExecSQL("CREATE TRIGGER tg_falha_ren BEFORE INSERT ON kv_ren FOR EACH ROW EXECUTE FUNCTION falha_ren()");
    Prepara({"0000095001", "0000095002"});
    const std::string antes = Estado();
    // The log may already hold entries from earlier cases. Its length now marks where this case's
    // text begins, which relies on the log only growing.
    const std::string logAntes = Ler(ArquivoLogErro());
    tela_->btOKClick();
    ASSERT_EQ(Textos().size(), 1U);
    EXPECT_THAT(Textos()[0], testing::StartsWith("Erro: "));
    EXPECT_THAT(Textos()[0], HasSubstr("renegociacao recusada"));
    EXPECT_EQ(ambiente_->Mensagens[0].Caption, "Erro");
    EXPECT_EQ(Estado(), antes);
    // The rollback must also end the transaction, or later statements on this connection would run
    // inside the failed one.
    EXPECT_FALSE(conn_.InTransaction());
    const std::string log = Ler(ArquivoLogErro()).substr(logAntes.size());
    size_t entradas = 0;
    // Counts the occurrences of the trigger's message in the new part of the log. The error has to
    // be logged exactly once, just as it is shown once.
    for (size_t p = log.find("renegociacao recusada"); p != std::string::npos;
         p = log.find("renegociacao recusada", p + 1))
        ++entradas;
    EXPECT_EQ(entradas, 1U);
    // A failed save also closes the customer's data, so the user starts again from freshly read
    // rows.
    EXPECT_FALSE(tela_->dm().qrVendas.Active());
}

TEST_F(RenegociacaoGravacaoDb, InstalmentsRenegotiatedElsewhereMeanwhileFailTheSave) {
    Prepara({"0000095001"});
    TDbConnection outra;
    outra.SetProviderName("PostgreSQL");
    korvel::test::OpenTestConnection(outra, db_);
    // The second connection closes instalment 2 after the screen has loaded it as open. The save
    // must notice that the row no longer matches instead of renegotiating it twice.
    outra.ExecSQL("UPDATE KV_REC SET FLGEST = 'C', RENEGO = '0' WHERE SEQUEN = '0000095001' AND NUMPAR = 2");
    outra.Close();
    // Taken after the other connection's change, so the comparison below covers what the save
    // itself did.
    const std::string antes = Estado();
    tela_->btOKClick();
    EXPECT_EQ(Textos(), std::vector<std::string>{"Erro: Falha na atualização"});
    EXPECT_EQ(Estado(), antes);
}

// The sale not built: its error, a schedule without a sale, and a save that refuses it and writes nothing.
TEST_F(RenegociacaoGravacaoDb, ASaleThatCouldNotBeBuiltIsNeverSaved) {
    // Building the new sale needs this sequence, so dropping it makes that step fail. CASCADE also
    // removes the objects that depend on it.
    conn_.ExecSQL("DROP SEQUENCE sqven CASCADE");
    Prepara({"0000095001"});
    ASSERT_FALSE(Textos().empty());
    EXPECT_THAT(Textos()[0], testing::StartsWith("Erro ao criar nova venda renegociada: "));
    EXPECT_THAT(Textos()[0], HasSubstr("sqven"));
    EXPECT_EQ(ambiente_->Mensagens[0].Caption, "Erro");
    // The schedule is still built, but its rows have no sale key to belong to.
    EXPECT_EQ(tela_->dm().qrApos.FieldByName("SEQUEN").AsString(), "");
    const std::string antes = Estado();
    // Drops the messages from building the sale, so the list checked below holds just what the
    // save reported.
    ambiente_->Mensagens.clear();
    tela_->btOKClick();
    EXPECT_EQ(Textos(), std::vector<std::string>{"Erro: A venda renegociada não foi criada."});
    EXPECT_EQ(Estado(), antes);
}

TEST_F(RenegociacaoGravacaoDb, ChecksGatherTheirMessagesAndSaveNothing) {
    Prepara({"0000095001"});
    TdmRenegocia& d = tela_->dm();
    d.qrApos.First();
    d.qrApos.Next();
    d.qrApos.Edit();
    // An instalment of zero and a missing business unit are set up together, to show that checking
    // goes on after the first problem.
    d.qrApos.FieldByName("VLRPAR").SetAsFloat(0);
    d.qrApos.Post();
    tela_->cb_Codctr->setCurrentIndex(-1);
    const std::string antes = Estado();
    tela_->btOKClick();
    ASSERT_EQ(ambiente_->Mensagens.size(), 1U);
    EXPECT_EQ(ambiente_->Mensagens[0].Caption, "Aviso");
    // The messages are joined in one box with a line break between them. The instalment number is
    // padded to two characters, hence the two blanks before 2.
    EXPECT_EQ(Textos()[0], "Informe a Unidade de Negócio!\n\rO Valor da Parcela nº  2 tem que ser diferente de 0,00!");
    EXPECT_EQ(Estado(), antes);
    // A save refused by the checks leaves the schedule open for correction, unlike one that fails
    // in the database.
    EXPECT_TRUE(d.qrApos.Active());
}

TEST_F(RenegociacaoGravacaoDb, PrintOnlyWritesNothingAndPrintsTheTickedSales) {
    TDUMMY dummy;
    dummy.IDFCFG.SetConnection(&conn_);
    // The parameters feed the query behind the report's heading; the company name and the user
    // given here are looked for in the printed text below.
    for (const auto& [nome, valor] :
         std::initializer_list<std::pair<const char*, const char*>>{{"VEREXE", "1"},
                                                                    {"VERBAS", "1"},
                                                                    {"NOMEMP", "Lojas Demonstração"},
                                                                    {"APEUSU", "GERENTE"},
                                                                    {"CODFIL", "001"}})
        dummy.IDFCFG.ParamByName(nome).SetAsString(valor);
    dummy.IDFCFG.Open();
    Prepara({"0000095001"});
    const std::string antes = Estado();
    tela_->btImprimirClick();
    EXPECT_TRUE(Textos().empty()) << Textos().front();
    EXPECT_EQ(impressoes_, 1);
    EXPECT_EQ(relatorio_, "rpRenegocia");
    EXPECT_EQ(Estado(), antes);
    // the screen stays as it was, the filter off
    TdmRenegocia& d = tela_->dm();
    EXPECT_TRUE(d.qrApos.Active());
    // The print shows the ticked sales alone, yet the list must be back to both of the customer's
    // sales when it ends.
    EXPECT_FALSE(d.qrVendas.Filtered());
    EXPECT_EQ(d.qrVendas.RecordCount(), 2);
    // The final "-" sends the extracted text to standard output, and -layout keeps what is printed
    // on one line together, which the patterns below need.
    const std::string texto =
        korvel::test::RunProgram({"pdftotext", "-layout", ambiente_->Pasta() + "/renegociacao.pdf", "-"}).Output;
    EXPECT_THAT(texto, HasSubstr("Renegociação"));
    EXPECT_THAT(texto, HasSubstr("MARIA"));
    // the ticked sale only, its date of 10 September 2026 day first
    EXPECT_THAT(texto, ContainsRegex("Documento: *001 / D1 - +501 +Data da Venda: 10/09/2026"));
    EXPECT_THAT(texto, Not(ContainsRegex("Documento: *001 / D1 - +502")));
    EXPECT_THAT(texto, HasSubstr("Situação Após a Renegociação"));
    EXPECT_THAT(texto, HasSubstr("Lojas Demonstração"));
    EXPECT_THAT(texto, HasSubstr("2.5c/ORA-2.8"));
    EXPECT_THAT(texto, HasSubstr("GERENTE"));
    // Every amount of the schedule has to appear in the print, formatted the way the report shows
    // it.
    for (d.qrApos.First(); !d.qrApos.Eof(); d.qrApos.Next())
        EXPECT_THAT(texto, HasSubstr("R$" + FormatFloat("#,0.00", d.qrApos.FieldByName("VLRPAR").AsFloat())));

    // a save afterwards writes the marks again
    tela_->btOKClick();
    // RENEGO is 0 and not 1: the print before it did not use up a renegotiation number.
    EXPECT_EQ(Valor("SELECT STRING_AGG(FLGEST || RENEGO, ',' ORDER BY NUMPAR) FROM KV_REC WHERE SEQUEN = "
                    "'0000095001'"),
              "C0,C0");
}

// Last: once chosen, save-and-print stays on for the rest of the run.
TEST_F(RenegociacaoGravacaoDb, SaveAndPrintSavesThenShowsThePrint) {
    Prepara({"0000095001"});
    // One click both selects the save-and-print mode and runs it: the mode is on, one report is
    // printed and the rows are written.
    tela_->PadraoClick();
    EXPECT_TRUE(Textos().empty()) << Textos().front();
    EXPECT_TRUE(TfrmRenegocia::SalvaEImprime());
    EXPECT_EQ(tela_->btOk->property("ImageIndex").toInt(), 33);
    EXPECT_EQ(impressoes_, 1);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_REN"), "1");
    EXPECT_EQ(Valor("SELECT FLGEST FROM KV_VEN WHERE SEQUEN = '0000095001'"), "Y");
}

} // namespace
