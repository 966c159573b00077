// The promised payment date and the charge calls, on the private cluster.
#include "platform/testsupport/TestSql.h"
#include "sales/dialogs/KVFDATPRO.h"
#include "sales/foundation/ValoresAtuais.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/OptionalDateEdit.h"
#include "sales/dialogs/tests/ConsultaTeste.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "sales/shell/tests/VigiaModal.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using korvel::test::TAmbienteShell;
using korvel::test::TVigiaModal;

// These tests run the promised-date dialog against a PostgreSQL test database and read back what
// it stored. Each one seeds calls in KV_SUP and, where needed, links in KV_COB, then opens the
// dialog through Promete, which answers the modal window and returns its result. Afterwards the
// tables, the recorded messages, the reload counter and the transaction state are compared. All
// cases work on installment 1, sub-number ' 0', of sale 0000090001 and on customer ' 41230', so
// seeded rows and dialog must agree on those keys, blanks included.
const char* const kChamado = "INSERT INTO KV_SUP (CODFIL, SEQUEN, FILCLI, CODCLI, SITUAC, PERFIL, DATPRO) "
                             "VALUES ('001', '%s', '001', ' 41230', '%s', 'C', NULL)";

class DataPromessa : public ::testing::Test {
protected:
    // The SQL dialect is shared by the whole process and TearDown puts it back to Oracle, so every
    // test has to select PostgreSQL again before it uses the database.
    void SetUp() override {
        vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
        korvel::test::OpenTestConnection(frm.DBGeral, db);
        frm.DBGeral.ExecSQL("SELECT carrega_demo_dav_clientes()");
        Sessao().CodigoLoja = "001";
        // The leading blank belongs to the key: the calls inserted by kChamado carry the same '
        // 41230', and a trimmed code would not equal it.
        DefineClienteHistorico("001", " 41230");
        // Counting the reload callback lets a test tell a stored date from a refused or failed one
        // without looking at a screen.
        dialogo.RecarregaParcelas = [this] { ++recargas; };
    }
    void TearDown() override { vendalo::SetTipoBancoSQL(vendalo::tbOracle); }
    void Executa(const std::string& pSql) { korvel::test::Exec(frm.DBGeral, pSql); }
    void Chamado(const char* pSequen, const char* pSituacao) {
        char sql[512];
        std::snprintf(sql, sizeof sql, kChamado, pSequen, pSituacao);
        Executa(sql);
    }
    // Ties the installment that Promete opens to an existing call. The call's branch is fixed at
    // '001', as in kChamado, so only the sequence has to match.
    void Vincula(const char* pSequen) {
        Executa(std::string("INSERT INTO KV_COB (FILCLI, CODCLI, FILREC, SEQREC, NUMPAR, SUBPAR, FILSUP, SEQSUP) "
                            "VALUES ('001', ' 41230', '001', '0000090001', 1, ' 0', '001', '") +
                pSequen + "')");
    }
    std::string Valor(const std::string& pSql) { return korvel::test::Valor(frm.DBGeral, pSql); }
    std::vector<std::string> Linhas(const std::string& pSql) { return korvel::test::Linhas(frm.DBGeral, pSql); }
    std::vector<std::string> Textos() const { return korvel::test::Textos(ambiente); }
    // Shows the first installment of the sale and confirms the date.
    int Promete(TDateTime pData, std::function<void(TFrmDatPro&)> pDepois = {}) {
        // The watcher acts while InformaDataPromessa is blocked in its modal window. Without
        // pDepois it clicks OK itself; a test that passes pDepois takes over the clicking.
        TVigiaModal<TFrmDatPro> vigia({[&](TFrmDatPro& d) {
            d.dt_datapromessa->SetDate(pData);
            if (pDepois)
                pDepois(d);
            else
                d.bt_Ok->click();
            // A refused OK leaves the window open, which would block the test forever. Closing it
            // with -1 ends the modal loop and gives the caller a value distinct from Accepted and
            // Rejected.
            if (d.isVisible())
                d.done(-1);
        }});
        return dialogo.InformaDataPromessa("001", "0000090001", "1", " 0");
    }
    std::string Promessa() const { return FormatDateTime("yyyy-mm-dd", Date() + 3); }

    TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu frm;
    korvel::test::PgTestDatabase db;
    // Holds a pointer to the connection inside frm, so it is declared after frm and therefore
    // destroyed before it.
    TFrmDatPro dialogo{&frm.DBGeral};
    int recargas = 0;
};

TEST_F(DataPromessa, WithoutOpenCallsANewCallIsCreatedAndTheInstallmentLinked) {
    std::string identificacao, parcela, valor, vencimento;
    // yesterday is refused, today accepted
    const int resultado = Promete(Date() - 1, [&](TFrmDatPro& d) {
        identificacao = d.edIdentificacao->text().toStdString();
        parcela = d.edParcela->text().toStdString();
        valor = d.edVlrPar->text().toStdString();
        vencimento = d.edDatVen->text().toStdString();
        QDir().mkpath(QString(KORVEL_BINARY_DIR) + "/screenshots");
        d.grab().save(QString(KORVEL_BINARY_DIR) + "/screenshots/data_promessa.png");
        // The first click is made with yesterday's date and must leave the window open; only then
        // is the date moved to today and OK clicked again.
        d.bt_Ok->click();
        EXPECT_TRUE(d.isVisible());
        d.dt_datapromessa->SetDate(Date());
        d.bt_Ok->click();
    });
    EXPECT_EQ(resultado, QDialog::Accepted);
    EXPECT_EQ(identificacao, "D1/001-123");
    EXPECT_EQ(parcela, "1/0");
    EXPECT_EQ(valor, "150,00");
    EXPECT_EQ(vencimento, "10/04/2026");
    EXPECT_EQ(Textos(), (std::vector<std::string>{"Data de Promessa não pode ser vazia ou menor que a Data Atual!",
                                                  "Data de Promessa atualizada com sucesso"}));
    // There is no WHERE clause, so a second call created by mistake, for instance by the refused
    // click, would show up as an extra line.
    EXPECT_EQ(Linhas("SELECT DESSUP || '|' || SITUAC || '|' || FILRES || CODRES || '|' || FILEND || NUMEND || '|' || "
                     "TO_CHAR(DATPRO, 'YYYY-MM-DD') || '|' || CODFIL FROM KV_SUP"),
              (std::vector<std::string>{"Cobranca de ANA SOUZA|N|001000001|0011|" +
                                        FormatDateTime("yyyy-mm-dd", Date()) + "|001"}));
    // The join goes through FILSUP and SEQSUP, so a row comes back only if the link really points
    // at the call just created. The text reads as sale 001 + 0000090001, installment 1, sub-number
    // ' 0'.
    EXPECT_EQ(Linhas("SELECT COB.FILREC || COB.SEQREC || '/' || COB.NUMPAR || COB.SUBPAR || '/' || "
                     "TO_CHAR(COB.DATVEN, 'YYYY-MM-DD') || '/' || COB.CODFIL FROM KV_COB COB "
                     "JOIN KV_SUP SUP ON SUP.CODFIL = COB.FILSUP AND SUP.SEQUEN = COB.SEQSUP"),
              (std::vector<std::string>{"0010000090001/1 0/2026-04-10/001"}));
    // OK was clicked twice but only the accepted click may reload the installments.
    EXPECT_EQ(recargas, 1);
    EXPECT_FALSE(frm.DBGeral.InTransaction());
}

TEST_F(DataPromessa, OpenCallsTakeTheDateLinkedOrNot) {
    // two open calls, one linked to the installment: both take the date, no new link
    Chamado("0000000001", "A");
    Chamado("0000000002", "N");
    // Status R is the counterexample: this call belongs to the same customer but must keep an
    // empty date, shown as '-' by the COALESCE below.
    Chamado("0000000003", "R");
    Vincula("0000000001");
    EXPECT_EQ(Promete(Date() + 3), QDialog::Accepted);
    EXPECT_EQ(Linhas("SELECT SEQUEN || ':' || COALESCE(TO_CHAR(DATPRO, 'YYYY-MM-DD'), '-') FROM KV_SUP ORDER BY 1"),
              (std::vector<std::string>{"0000000001:" + Promessa(), "0000000002:" + Promessa(), "0000000003:-"}));
    // Still the one row from Vincula: the second open call took the date without gaining a link of
    // its own.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_COB"), "1");
    // an open call not linked: it takes the date and the installment is linked to it
    Executa("DELETE FROM KV_COB");
    Executa("DELETE FROM KV_SUP");
    Chamado("0000000007", "A");
    Chamado("0000000004", "R");
    EXPECT_EQ(Promete(Date() + 3), QDialog::Accepted);
    EXPECT_EQ(Linhas("SELECT SEQUEN || ':' || COALESCE(TO_CHAR(DATPRO, 'YYYY-MM-DD'), '-') FROM KV_SUP ORDER BY 1"),
              (std::vector<std::string>{"0000000004:-", "0000000007:" + Promessa()}));
    EXPECT_EQ(Linhas("SELECT FILSUP || SEQSUP FROM KV_COB"), (std::vector<std::string>{"0010000000007"}));
    // The counter is not reset between the two rounds of this test, so two confirmed dates add up
    // to 2.
    EXPECT_EQ(recargas, 2);
}

TEST_F(DataPromessa, APaidInstallmentOrAFailureWritesNothing) {
    Chamado("0000000001", "A");
    Vincula("0000000001");
    Executa("UPDATE KV_REC SET FLGEST = 'P' WHERE SEQUEN = '0000090001' AND NUMPAR = 1");
    // The -1 comes from Promete's own closing, which proves that OK did not close the window for a
    // paid installment.
    EXPECT_EQ(Promete(Date() + 3), -1);
    EXPECT_EQ(Textos(),
              (std::vector<std::string>{"Esta parcela já esta paga. Não é possível atualizar data da promessa!"}));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_SUP WHERE DATPRO IS NOT NULL"), "0");
    EXPECT_FALSE(frm.DBGeral.InTransaction());
    // the link refused by the database takes the new call back with it
    Executa("UPDATE KV_REC SET FLGEST = 'A'");
    Executa("DELETE FROM KV_COB");
    Executa("DELETE FROM KV_SUP");
    // The installment number is 1, so every insert into KV_COB now breaks the check. The table has
    // to be emptied first, because PostgreSQL also validates existing rows when a constraint is
    // added.
    Executa("ALTER TABLE KV_COB ADD CONSTRAINT ck_teste CHECK (NUMPAR < 0)");
    ambiente.Mensagens.clear();
    // The handler is called directly instead of through click(), so that the exception reaches the
    // expectation without passing through Qt's signal delivery.
    Promete(Date() + 3, [](TFrmDatPro& d) { EXPECT_ANY_THROW(d.bt_OkClick()); });
    EXPECT_EQ(Textos(), (std::vector<std::string>{"Problemas na atualização da Data de Promessa!"}));
    // The new call is written before its link is refused; a count of 0 shows that both belong to
    // one transaction and were rolled back together.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_SUP"), "0");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_COB"), "0");
    EXPECT_FALSE(frm.DBGeral.InTransaction());
    EXPECT_EQ(recargas, 0);
}

} // namespace
