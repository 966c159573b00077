// The tint-manufacturing search on the private cluster, and the dispensing status window offscreen.
#include "platform/testsupport/TestSql.h"
#include "sales/dialogs/KVFSELFC.h"
#include "sales/dialogs/KVFWEBCOM.h"

#include "platform/rtl/StrUtils.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/tests/AmbienteShell.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Linhas = std::vector<std::string>;

// Shows the window and runs the event loop once, so that layout and painting have happened before
// the picture is taken. Hiding it again leaves the window invisible for the caller, whatever its
// state was before.
void SalvaTela(QWidget& w, const char* nome) {
    w.show();
    QApplication::processEvents();
    const std::filesystem::path pasta = std::filesystem::path(KORVEL_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(pasta);
    EXPECT_TRUE(w.grab().toImage().save(QString::fromStdString((pasta / nome).string())));
    w.hide();
}

// Each test gets its own database with the demo data plus five manufacturings of its own, and
// drives the search through Seleciona. The connection is the global one of dmGeral, so SetUp
// points it at the test database and TearDown closes it again.
class PesquisaSelfColor : public ::testing::Test {
protected:
    void SetUp() override {
        // The SQL dialect and the provider are set before the connection is opened. Close comes
        // first because the connection is global and another test may have left it open.
        vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
        dmGeral().Db.Close();
        dmGeral().Db.SetProviderName("PostgreSQL");
        korvel::test::OpenTestConnection(dmGeral().Db, db);
        for (const char* f : {"carrega_demo_vendalo", "carrega_demo_dav", "carrega_demo_dav_tintas"})
            Exec(std::string("SELECT ") + f + "()");
        // Never listed: cancelled, of a DAV formula, tied to a DAV item; listed, but without colourants to sell.
        Exec("INSERT INTO KV_BSC (CODFIL, ID, FILUSU, CODUSU, DATINC, QTDMOV, PRECOV, VLRMOV, FLGEST, FLGORI, FILPRE,"
             " CODPRE, FILMAT, CODMAT, CODCOR, CODTAM, FILPED, TIPPED, NUMPED, ITEPED) VALUES"
             " ('001', 501, '001', '000010', LOCALTIMESTAMP, 1, 60, 60, 'C', 'S', '001', 1, '001', '000141', '01',"
             " '3,6L', NULL, NULL, NULL, NULL),"
             " ('001', 502, '001', '000010', LOCALTIMESTAMP, 1, 60, 60, 'A', 'O', '001', 1, '001', '000141', '01',"
             " '3,6L', NULL, NULL, NULL, NULL),"
             " ('001', 503, '001', '000010', LOCALTIMESTAMP, 1, 60, 60, 'A', 'S', '001', 1, '001', '000141', '01',"
             " '3,6L', '001', 'O', '00000012', 1),"
             " ('001', 504, '001', '000011', LOCALTIMESTAMP, 2, 60, 120, 'A', 'S', '001', 1, '001', '000141', '01',"
             " '3,6L', NULL, NULL, NULL, NULL),"
             " ('002', 505, '001', '000010', LOCALTIMESTAMP, 1, 60, 60, 'A', 'S', '001', 1, '001', '000141', '01',"
             " '3,6L', NULL, NULL, NULL, NULL)");
        // Both colourants of 504 have no quantity, one as 0 and the other as NULL, so both forms
        // must be skipped when the lines are built. Its seller 000011 also sets it apart from 500
        // in the seller filter.
        Exec("INSERT INTO KV_CSC (CODFIL, ID, NUMITE, QTDITE, FILMAT, CODMAT, CODCOR, CODTAM, PRECOV) VALUES"
             " ('001', 504, 1, 0, '001', '000142', '00', 'ML', 10), ('001', 504, 2, NULL, '001', '000143', '00', 'ML', "
             "8)");
    }
    // A test that stops halfway can leave a transaction open, so it is rolled back before closing.
    // This runs before the members are destroyed, so the connection is already closed when db
    // goes.
    void TearDown() override {
        if (dmGeral().Db.InTransaction())
            dmGeral().Db.Rollback();
        dmGeral().Db.Close();
    }
    void Exec(const std::string& sql) { korvel::test::Exec(dmGeral().Db, sql); }
    // Joins caption and text of each message as "Erro: ...". The list is not cleared here, so
    // within one test every later expectation also contains the messages of the earlier steps.
    std::vector<std::string> Mensagens() const {
        std::vector<std::string> t;
        for (const TMessageRequest& m : ambiente.Mensagens)
            t.push_back(m.Caption + ": " + m.Text);
        return t;
    }
    // The dialog as the user leaves it: pAcao searches and picks; OK closes it, anything else cancels.
    bool Seleciona(TStringList& lista, const std::function<void(TfrmSelfColor&)>& pAcao) {
        // The scope supplies the handler that stands in for the modal loop: SelecionaFabricacoes
        // reaches it when it runs the dialog, and the handler's return value is the dialog's
        // result. FormShow is called by hand, before pAcao touches any control.
        TfrmSelfColor dlg;
        TModalDialogScope escopo([&](QDialog& d) {
            auto& f = static_cast<TfrmSelfColor&>(d);
            f.FormShow();
            pAcao(f);
            // Without an accepted result the dialog is rejected, as if the user had left it. An
            // ASSERT failing inside pAcao returns from that lambda alone, so this line still ends
            // the dialog properly.
            if (f.result() != QDialog::Accepted)
                f.reject();
            return f.result();
        });
        const bool ok = dlg.SelecionaFabricacoes(lista, "001");
        // Both queries must be closed again whichever way the dialog ended, by OK or by
        // cancelling.
        EXPECT_FALSE(dlg.dm.qr_BaseCor.Active());
        EXPECT_FALSE(dlg.dm.qr_Colorantes.Active());
        return ok;
    }
    // Reads the IDs in the order of the query and leaves the cursor past the last row. A test that
    // wants to press OK afterwards has to position the row again with Locate.
    static Linhas Ids(TfrmSelfColor& f) {
        Linhas ids;
        TDataSet& q = f.dm.qr_BaseCor;
        for (q.First(); !q.Eof(); q.Next())
            ids.push_back(q.FieldByName("ID").AsString());
        return ids;
    }

    // Members are built in this order and destroyed in reverse, so the shell environment exists
    // before the main form and outlives it.
    korvel::test::TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu frm;
    korvel::test::PgTestDatabase db;
};

TEST_F(PesquisaSelfColor, FabricacaoEmLinhasDeLarguraFixa) {
    TStringList lista;
    // An entry left from before must disappear: the count of 4 further down leaves no room for it
    // beside the base line and the three colourants.
    lista.Add("antiga");
    const bool ok = Seleciona(lista, [&](TfrmSelfColor& f) {
        f.btPesquisarClick();
        EXPECT_EQ(Ids(f), (Linhas{"500", "504"}));
        SalvaTela(f, "pesquisa_selfcolor.png");
        // Ids has run the cursor to the end, so the manufacturing to be picked is made current
        // again.
        ASSERT_TRUE(f.dm.qr_BaseCor.Locate("ID", Variant(500)));
        f.btOKClick();
    });
    ASSERT_TRUE(ok);
    EXPECT_TRUE(Mensagens().empty());
    ASSERT_EQ(lista.Count(), 4);
    // The base line is 3 + 10 + 20 + 18 + 18 + 3 + 5 = 77 characters wide. Colourant lines add
    // five more, positions 78 to 82, for their item number, which makes 82.
    EXPECT_EQ(Length(lista[0]), 77);
    for (int n = 1; n < 4; ++n)
        EXPECT_EQ(Length(lista[n]), 82) << n;
    // Cuts a field by its first and last position, counted from 1 and both included: 34 to 51
    // gives 51 - 34 + 1 = 18 characters. Beyond the end of the line it gives an empty text, which
    // is why the base line is expected to end in "".
    auto campo = [&](int linha, int de, int ate) { return Trim(Copy(lista[linha], de, ate - de + 1)); };
    // branch, id, reference, price, quantity, price table; the colourants carry the manufacturing's table
    const Linhas esperado[] = {{"001", "500", "BASEA-36", "60", "1", "001", "1", ""},
                               {"001", "500", "CORAM", "10", "0,77", "001", "1", "1"},
                               {"001", "500", "CORAZ", "8", "0,25", "001", "1", "2"},
                               {"001", "500", "CORPR", "12", "0,125", "001", "1", "3"}};
    for (int n = 0; n < 4; ++n) {
        const Linhas lido = {campo(n, 1, 3),   campo(n, 4, 13),  campo(n, 14, 33), campo(n, 34, 51),
                             campo(n, 52, 69), campo(n, 70, 72), campo(n, 73, 77), campo(n, 78, 82)};
        EXPECT_EQ(lido, esperado[n]) << n;
    }
    // campo trims, so it cannot show the alignment. This reads the price field untrimmed: 16
    // blanks and then "10", right-aligned in 18 positions.
    EXPECT_EQ(Copy(lista[1], 34, 18), "                10");
}

TEST_F(PesquisaSelfColor, FiltrosERecusas) {
    TStringList lista;
    // No colourant with a quantity: the dialog stays open with an empty list.
    EXPECT_FALSE(Seleciona(lista, [&](TfrmSelfColor& f) {
        f.btPesquisarClick();
        ASSERT_TRUE(f.dm.qr_BaseCor.Locate("ID", Variant(504)));
        f.btOKClick();
        EXPECT_NE(f.result(), QDialog::Accepted);
        // After the refusal the query is still open with the same rows, so the user can pick
        // another one.
        EXPECT_EQ(Ids(f), (Linhas{"500", "504"}));
    }));
    EXPECT_EQ(Mensagens(), Linhas{"Erro: Produção não contém nenhum item"});
    EXPECT_EQ(lista.Count(), 0);

    // Nothing searched yet; then the period the wrong way round.
    EXPECT_FALSE(Seleciona(lista, [&](TfrmSelfColor& f) {
        // OK before any search must be refused with a message instead of reading a query that was
        // never opened. The message is checked after the dialog has ended, together with that of
        // the reversed period.
        f.btOKClick();
        f.dtde->SetDate(Date());
        // Val counts days, so subtracting 1 gives yesterday: the start, today, now lies after the
        // end.
        f.dtate->SetDate(TDateTime{Date().Val - 1});
        f.btPesquisarClick();
        EXPECT_FALSE(f.dm.qr_BaseCor.Active());
        // today only, then yesterday only
        f.dtate->SetDate(Date());
        // 504 was inserted with the current time, not midnight, so a period from today to today
        // has to cover the whole day to find it.
        f.btPesquisarClick();
        EXPECT_EQ(Ids(f), (Linhas{"500", "504"}));
        f.dtde->SetDate(TDateTime{Date().Val - 1});
        f.dtate->SetDate(TDateTime{Date().Val - 1});
        f.btPesquisarClick();
        EXPECT_TRUE(Ids(f).empty());
        // a seller counts only with its box ticked
        f.dtde->SetDate(TDateTime());
        f.dtate->SetDate(TDateTime());
        // The value is branch and code in one text: 001 and 000011, the seller of 504. With the
        // box unticked the choice has no effect and both rows stay.
        f.cbvendedor->SetValue("001000011");
        f.btPesquisarClick();
        EXPECT_EQ(Ids(f), (Linhas{"500", "504"}));
        f.chVendedor->setChecked(true);
        EXPECT_TRUE(f.cbvendedor->isEnabled());
        f.btPesquisarClick();
        EXPECT_EQ(Ids(f), Linhas{"504"});
    }));
    // The first message comes from the previous dialog of this test, since the list keeps growing;
    // the other two follow in the order of the steps above.
    EXPECT_EQ(Mensagens(), (Linhas{"Erro: Produção não contém nenhum item", "Erro: Nenhuma produção foi selecionada",
                                   "Aviso: Data inicial maior que data final."}));

    // A price wider than its field is refused with the field's name, never shifting the line.
    Exec("ALTER TABLE KV_BSC ALTER COLUMN PRECOV TYPE NUMERIC(30,10)");
    // The integer part alone has 19 digits, one more than the 18 positions of the price field. The
    // column is widened first so that the server accepts the value and the refusal comes from
    // building the line.
    Exec("UPDATE KV_BSC SET PRECOV = 1234567890123456789.5 WHERE ID = 500");
    EXPECT_FALSE(Seleciona(lista, [&](TfrmSelfColor& f) {
        f.btPesquisarClick();
        ASSERT_TRUE(f.dm.qr_BaseCor.Locate("ID", Variant(500)));
        f.btOKClick();
    }));
    ASSERT_EQ(Mensagens().size(), 4u);
    EXPECT_NE(Mensagens()[3].find("do campo PRECOV não cabe nas 18 posições"), std::string::npos) << Mensagens()[3];
    EXPECT_EQ(lista.Count(), 0);
}

TEST(ConsultaLojaneWeb, BotoesLinkEResultados) {
    korvel::test::TAmbienteShell ambiente;
    std::vector<std::string> abertos;
    // Documents to be opened are collected in abertos instead of reaching the desktop. The
    // previous opener is kept and put back at the end, because the new one refers to a local
    // variable of this test.
    const TDocumentOpener antes = SetDocumentOpener([&](const std::string& e) { abertos.push_back(e); });
    {
        TfrmConsultaLojaneWeb d;
        d.show();
        QApplication::processEvents();
        EXPECT_FALSE(d.btCancelar->isEnabled());
        EXPECT_FALSE(d.btAtualizar->isEnabled());
        EXPECT_TRUE(d.pnMensagemEnvio->isVisible());
        EXPECT_FALSE(d.lbMensagemErro->isVisible());
        EXPECT_FALSE(d.lLinkLojaneWeb->isVisible());
        // Without an address the link is hidden, and even a click delivered straight to it must
        // open nothing.
        QTest::mouseClick(d.lLinkLojaneWeb, Qt::LeftButton);
        EXPECT_TRUE(abertos.empty());

        const std::string endereco = "http://tintas.example:8080/lojane/br.com.korvel.login";
        d.DefineEndereco(endereco);
        EXPECT_TRUE(d.lLinkLojaneWeb->isVisible());
        QTest::mouseClick(d.lLinkLojaneWeb, Qt::LeftButton);
        EXPECT_EQ(abertos, Linhas{endereco});
        d.lLinkLojaneWebMouseEnter();
        EXPECT_EQ(d.lLinkLojaneWeb->palette().color(QPalette::WindowText), QColor(Qt::blue));
        d.lLinkLojaneWebMouseLeave();
        // Leaving restores the text colour of the dialog itself, not a fixed colour, so the check
        // compares the two palettes.
        EXPECT_EQ(d.lLinkLojaneWeb->palette().color(QPalette::WindowText), d.palette().color(QPalette::WindowText));
        d.hide();

        // A failed sending as the DAV screen shows it: the error, both choices.
        d.btCancelar->setEnabled(true);
        d.btAtualizar->setEnabled(true);
        d.pnMensagemEnvio->setVisible(false);
        d.lbMensagemErro->setText(QStringLiteral("ERRO: fila de dispensa indisponível"));
        d.lbMensagemErro->setVisible(true);
        SalvaTela(d, "dispensa_erro.png");
        d.btAtualizar->click();
        EXPECT_EQ(d.result(), TfrmConsultaLojaneWeb::mrRetry);
        // The retry has ended the dialog, so it is shown again before Esc is sent. The result must
        // then change from mrRetry to Rejected.
        d.show();
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_EQ(d.result(), QDialog::Rejected);
        d.btCancelar->click();
        EXPECT_EQ(d.result(), QDialog::Rejected);
    }
    SetDocumentOpener(antes);
}

} // namespace
