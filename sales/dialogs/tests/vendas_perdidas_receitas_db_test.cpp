// The lost-sale dialogs and the prescription look-up and register on the private cluster, offscreen.
#include "platform/data/TDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/RtfText.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dialogs/KVDCDRCT.h"
#include "sales/dialogs/KVFCDRCT.h"
#include "sales/dialogs/KVFLRCT.h"
#include "sales/dialogs/KVFVENPE.h"
#include "sales/dialogs/RegistroDialogos.h"
#include "sales/dialogs/kvfvpdorc.h"
#include "sales/dialogs/tests/ConsultaTeste.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/products/KVFLCGRA.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "sales/shell/tests/VigiaModal.h"

#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "sales/dialogs/tests/DialogosTesteBanco.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using korvel::test::TAmbienteShell;
using korvel::test::TVigiaModal;
using TTextos = std::vector<std::string>;

void SalvaTela(QWidget& pTela, const char* pNome) {
    // Creating the folder is harmless when it already exists, so the order in which the tests run
    // does not matter.
    const std::filesystem::path pasta = std::filesystem::path(KORVEL_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(pasta);
    // drawn without showing, which would run the form's showing again
    if (pTela.layout())
        pTela.layout()->activate();
    EXPECT_TRUE(pTela.grab().toImage().save(QString::fromStdString((pasta / pNome).string())));
}

// Every test works on a fresh database through the connection of the main form, with the session
// set to user 000010 of branch 001. Messages are collected by ambiente and answers to questions
// are queued there beforehand.
class VendasPerdidasReceitas : public ::testing::Test {
protected:
    void SetUp() override {
        korvel::test::AbreBancosDialogos(
            db, frm,
            {"carrega_demo_vendalo", "carrega_demo_dav", "carrega_demo_dav_tintas", "carrega_demo_dav_receitas"});
        // a password with lower-case letters, and a user known by his external code 15
        Exec("INSERT INTO KV_USU (FILUSU, CODUSU, APEUSU, CODEXT, CSENHA, NIVUSU, SIGNAT, PERMIS) VALUES "
             "('002', '000091', 'LUCIA', '0000000091', UPPER(MD5('Rosa3916')), 1, 2, RPAD('S', 1000, 'S')), "
             "('001', '000015', 'QUINZE', '0000000015', UPPER(MD5('quinze')), 1, 2, RPAD('S', 1000, 'S'))");
        // The session and the static fields of TfrmCadRct outlive a single test, so they are set
        // anew here. Otherwise a number written by one test would change how the next one looks up
        // or numbers a prescription.
        Sessao().UsuarioFilial = "001";
        Sessao().UsuarioCodigo = "000010";
        Sessao().CodigoLoja = "001";
        TfrmCadRct::NovaReceita = false;
        TfrmCadRct::GeraNumeroReceita = false;
        TfrmCadRct::NumeroGravado.clear();
    }
    // Forms registered by a test are removed, the connection is closed before db is destroyed, and
    // the global SQL dialect goes back to Oracle for the tests that follow.
    void TearDown() override {
        LimpaRegistroFormularios();
        dmGeral().Db.Close();
        vendalo::SetTipoBancoSQL(vendalo::tbOracle);
    }
    void Exec(const std::string& sql) { korvel::test::Exec(frm.DBGeral, sql); }
    std::string Valor(const std::string& sql) { return korvel::test::Valor(frm.DBGeral, sql); }
    // Hands over the texts collected so far and empties the list, so each expectation covers just
    // the steps since the previous call. An empty result therefore means that nothing was reported
    // in between.
    TTextos Textos() {
        TTextos t;
        for (const TMessageRequest& m : ambiente.Mensagens)
            t.push_back(m.Text);
        ambiente.Mensagens.clear();
        return t;
    }
    // A complement typed for the consumer-sale customer, with its reason, quantity and business unit.
    void DigitaComplemento(TfrmVendasPerdidas& d, const char* pQuantidade) {
        d.edComplemento->setText("  Tinta epóxi importada ");
        d.edComplementoExit();
        d.dbMotivo->SetValue("1");
        d.DBCODCTR->SetValue("1");
        // QLineEdit clears its modified flag on setText, so the flag is set by hand to make the
        // text count as typed when the exit handler runs.
        d.edQTDPerd->setText(pQuantidade);
        d.edQTDPerd->setModified(true);
        d.edQTDPerdExit();
    }
    // The exit handler of the name is what normalises it, so it has to run before OK. The password
    // is taken as it stands.
    void Identifica(TfrmVendasPerdidas& d, const char* pNome, const char* pSenha) {
        d.edNome->setText(pNome);
        d.edNomeExit();
        d.edSenha->setText(pSenha);
    }

    TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu frm;
    korvel::test::PgTestDatabase db;
};

TEST_F(VendasPerdidasReceitas, AComplementForTheConsumerIsWrittenWithTheConfirmingUser) {
    TfrmVendasPerdidas d(&frm.DBGeral);
    d.FormShow();
    // the consumer-sale customer of the settings is proposed
    EXPECT_EQ(d.dbFilCli->Value(), "001");
    EXPECT_EQ(d.CodigoCliente->text().toStdString(), "000001");
    EXPECT_FALSE(d.GroupVendas->isEnabled());
    // F12 on the empty dialog
    QTest::keyClick(&d, Qt::Key_F12);
    // With everything empty this is the sole message: the user is asked for before any missing
    // sale data is listed.
    EXPECT_EQ(Textos(), TTextos{"Informe o usuário!"});

    // a blank complement does not enable the sale data; a typed one does
    d.edComplemento->setText("   ");
    d.edComplementoExit();
    EXPECT_FALSE(d.GroupVendas->isEnabled());
    // The quantity 0 is deliberate. It lets the dialog get as far as the quantity check once the
    // password is right.
    DigitaComplemento(d, "0");
    EXPECT_TRUE(d.GroupVendas->isEnabled());
    // A sale is lost either by complement or by registered product: once the complement is typed,
    // the reference field is locked.
    EXPECT_FALSE(d.RefPro->isEnabled());
    // Accents, the euro sign and a line break are there to test the conversion to rich text and
    // back, checked at the end.
    d.dbObs->setPlainText("Cliente pediu a cor maçã\nVoltará com 50 €");

    // a wrong password, then the quantity of 0
    Identifica(d, "lucia", "rosa3916");
    // The password differs from the stored one just in the case of its first letter and is
    // refused. The name in lower case is no obstacle: it stays as typed here and is accepted
    // below.
    d.btOkClick();
    EXPECT_EQ(Textos(), TTextos{"Usuário ou senha não conferem!"});
    d.edSenha->setText("Rosa3916");
    d.btOkClick();
    // The user is accepted now, and a quantity of 0 counts as not informed. Nothing may be written
    // yet, neither the flag nor a row.
    EXPECT_EQ(Textos(), TTextos{"Informe uma quantidade perdida.\r\n"});
    EXPECT_FALSE(TfrmVendasPerdidas::VendaGravada);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_VPE"), "0");

    d.edQTDPerd->setText("3");
    d.edQTDPerd->setModified(true);
    d.edQTDPerdExit();
    d.btOkClick();
    EXPECT_TRUE(Textos().empty());
    EXPECT_TRUE(TfrmVendasPerdidas::VendaGravada);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // The product columns are NULL and read as "--", because this sale has a complement instead.
    // The seller 002000091 is the user who confirmed with a password, not the session's 001000010.
    // The complement has lost its outer blanks, and the date equals CURRENT_DATE, so it carries no
    // time of day.
    EXPECT_EQ(Valor("SELECT CODFIL || '|' || COALESCE(FILMAT, '-') || COALESCE(CODMAT, '-') || '|' || QTDPER || '|' ||"
                    " CODVPE || '|' || FILCLI || CODCLI || '|' || FILVDD || CODVDD || '|' || COMPLE || '|' || CODCTR"
                    " || '|' || (DATVPE = CURRENT_DATE) FROM KV_VPE"),
              "001|--|3.0000|1|001000001|002000091|Tinta epóxi importada|1|true");
    // the observations stay rich text, read back by the program and by the server
    const std::string obs = Valor("SELECT OBSERV FROM KV_VPE");
    // rfind with start position 0 can match just at the beginning, so this checks the prefix.
    EXPECT_EQ(obs.rfind("{\\rtf1", 0), 0u);
    EXPECT_EQ(RtfToLines(obs), (TTextos{"Cliente pediu a cor maçã", "Voltará com 50 €"}));
    // The server's own conversion must agree with RtfToLines: the same two lines, joined by CR LF
    // and without a trailing break.
    EXPECT_EQ(Valor("SELECT Rtf2txt(OBSERV) FROM KV_VPE"), "Cliente pediu a cor maçã\r\nVoltará com 50 €");
}

TEST_F(VendasPerdidasReceitas, MissingDataIsListedAndTheUserIsTypedByHisCode) {
    TfrmVendasPerdidas d(&frm.DBGeral);
    d.FormShow();
    d.edComplemento->setText("Lixa 220");
    d.edComplementoExit();
    // the user typed as 15 is checked as 0000000015
    Identifica(d, "15", "quinze");
    // The typed number is filled with zeros on the left to ten digits, the form in which CODEXT
    // was stored by SetUp.
    EXPECT_EQ(d.edNome->text().toStdString(), "0000000015");
    EXPECT_EQ(TfrmVendasPerdidas::NormalizaUsuario(" ana "), "ANA");
    d.btOkClick();
    // All missing data come in one message, each on a line of its own ending in CR LF, in the
    // order reason, quantity, business unit.
    EXPECT_EQ(Textos(), TTextos{"Informe um motivo para a não efetivação desta compra\r\n"
                                "Informe uma quantidade perdida.\r\n"
                                "Informe a unidade de negócios.\r\n"});
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_VPE"), "0");

    // a registered product and a customer typed by code (left-padded with blanks)
    ambiente.Respostas = {idYes};
    // Undoing asks first and takes the queued Yes. The typed complement is dropped and the sale
    // data are locked again.
    d.btDesfazClick();
    EXPECT_EQ(Textos(), TTextos{"Foi informado dados para venda não efetivada. Deseja abandonar estas informações?"});
    EXPECT_FALSE(d.GroupVendas->isEnabled());
    // the reference button opens the grade search; no choice, nothing more
    {
        // The watcher attends to the modal dialogs of this type that open while it lives and
        // counts them in Vistos. With an empty list it has no action to run on the search.
        TVigiaModal<TfrmAchaGra> grade({});
        d.RefProCustomDlg();
        EXPECT_EQ(grade.Vistos, 1);
        EXPECT_FALSE(d.GroupVendas->isEnabled());
    }
    d.CodigoCliente->setText("12");
    d.CodigoClienteExit();
    // The reference is given with blanks around it and shown without them. Confirming a product
    // enables the sale data just as a complement does.
    d.ConfirmaProduto(" ROLO ");
    EXPECT_TRUE(d.GroupVendas->isEnabled());
    EXPECT_EQ(d.RefPro->text().toStdString(), "ROLO");
    d.dbMotivo->SetValue("3");
    d.DBCODCTR->SetValue("1");
    d.edQTDPerd->setText("2");
    d.edQTDPerd->setModified(true);
    d.edQTDPerdExit();
    Identifica(d, "15", "quinze");
    d.btOkClick();
    EXPECT_TRUE(Textos().empty());
    // The product reads as branch 001, code 000002, colour 00 and size UN. The customer 12 was
    // filled to six characters with blanks, not zeros. COMPLE is NULL, so nothing remains of the
    // abandoned "Lixa 220".
    EXPECT_EQ(Valor("SELECT FILMAT || CODMAT || CODCOR || CODTAM || '|' || CODCLI || '|' || CODVDD || '|' ||"
                    " COALESCE(COMPLE, '-') FROM KV_VPE"),
              "00100000200UN|    12|000015|-");
}

TEST_F(VendasPerdidasReceitas, AFailedWriteRollsBackAndKeepsTheDialogTyping) {
    Exec("CREATE FUNCTION recusa_vpe() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
         "RAISE EXCEPTION 'venda recusada'; END $$");
    // The trigger refuses every insert, so the dialog passes all its own checks and fails at the
    // server, inside the write.
    Exec("CREATE TRIGGER tg_recusa BEFORE INSERT ON KV_VPE FOR EACH ROW EXECUTE FUNCTION recusa_vpe()");
    TfrmVendasPerdidas d(&frm.DBGeral);
    d.FormShow();
    DigitaComplemento(d, "5");
    Identifica(d, "LUCIA", "Rosa3916");
    d.btOkClick();
    const TTextos textos = Textos();
    ASSERT_EQ(textos.size(), 1u);
    // The server's text must reach the user, but it may be wrapped in other words, so it is
    // searched for rather than compared.
    EXPECT_NE(textos[0].find("venda recusada"), std::string::npos) << textos[0];
    EXPECT_FALSE(TfrmVendasPerdidas::VendaGravada);
    // The failed write has to end its transaction, otherwise the connection would stay blocked for
    // every later statement. The dialog stays open with OK enabled for another try.
    EXPECT_FALSE(frm.DBGeral.InTransaction());
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_TRUE(d.btOk->isEnabled());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_VPE"), "0");
    SalvaTela(d, "vendas_perdidas.png");

    // Esc asks before abandoning; No keeps the typed row
    ambiente.Respostas = {idNo};
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_EQ(Textos(), TTextos{"Foi informado dados para venda não efetivada. Deseja abandonar estas informações?"});
    EXPECT_TRUE(d.btDesfaz->isEnabled());
    // closing: Yes tries the write, which fails again, and the dialog stays; No closes without writing
    ambiente.Respostas = {idYes};
    // The return value says whether the dialog may close. After Yes the write is refused by the
    // trigger, so it is false and two messages arrive: the question and then the error.
    EXPECT_FALSE(d.FormCloseQuery());
    const TTextos fechar = Textos();
    ASSERT_EQ(fechar.size(), 2u);
    EXPECT_EQ(fechar[0], "Dados informados. Salvar informações antes de fechar?");
    EXPECT_NE(fechar[1].find("venda recusada"), std::string::npos);
    ambiente.Respostas = {idNo};
    // With No the dialog may close, and the typed data are dropped without touching the table.
    EXPECT_TRUE(d.FormCloseQuery());
    EXPECT_EQ(Textos(), TTextos{"Dados informados. Salvar informações antes de fechar?"});
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_VPE"), "0");
}

TEST_F(VendasPerdidasReceitas, ALostDavNeedsAReason) {
    TDataSet cabecalho;
    cabecalho.AddField("CODVPE", ftInteger);
    cabecalho.AddField("MSGVPE", ftString, 254);
    cabecalho.Open();
    // The header is a data set in memory, left in insert state by Append, so the dialog can put
    // the reason and the text straight into its current row.
    cabecalho.Append();
    TfrmVendasPerdidasOrc d;
    d.Pedido = &cabecalho;
    d.FormShow();
    d.btOkClick();
    // Caption and icon matter here, so the message is read directly; Textos would keep its text
    // alone.
    ASSERT_EQ(ambiente.Mensagens.size(), 1u);
    EXPECT_EQ(ambiente.Mensagens[0].Text, "Informe um motivo para a perda da venda.");
    EXPECT_EQ(ambiente.Mensagens[0].Caption, "Erro!");
    EXPECT_EQ(ambiente.Mensagens[0].Icon, miInformation);
    EXPECT_NE(d.result(), QDialog::Accepted);
    d.dbMotivo->SetValue("3");
    d.dbObs->setPlainText("Achou mais barato");
    d.btOkClick();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // The dialog leaves its result in the fields of the header: the code of the reason, and the
    // observation as rich text.
    EXPECT_EQ(cabecalho.FieldByName("CODVPE").AsString(), "3");
    EXPECT_EQ(RtfToLines(cabecalho.FieldByName("MSGVPE").AsString()), TTextos{"Achou mais barato"});
}

TEST_F(VendasPerdidasReceitas, ANumberWithPrescriptionsOpensTheChooser) {
    std::string filial, sequencia, paciente;
    TTextos vistos;
    // OK takes the current row; the rows come by buyer
    {
        // The watcher takes one action for each dialog expected, in the order in which they open.
        // This one notes the buyers and then presses OK.
        TVigiaModal<TfrmAchaRCT> vigia({[&vistos](TfrmAchaRCT& c) {
            TDataSet& r = *c.gridReceitas->DataSet();
            for (r.First(); !r.Eof(); r.Next())
                vistos.push_back(r.FieldByName("NOMPAC").AsString());
            // The loop has moved the cursor past the last row. Going back to the first makes Bento
            // Alves the row that OK takes.
            r.First();
            c.btOK->click();
        }});
        // The blanks around the number are ignored in the search.
        EXPECT_TRUE(LocalizaReceita(false, "  4455 ", filial, sequencia, paciente, &frm.DBGeral));
        EXPECT_EQ(vigia.Vistos, 1);
    }
    EXPECT_EQ(vistos, (TTextos{"Bento Alves", "Zélia Prado"}));
    // The prescription belongs to branch 002 although the session is in 001, so the look-up is not
    // limited to the user's branch.
    EXPECT_EQ(filial + "|" + sequencia + "|" + paciente, "002|0000000002|Bento Alves");
    // New: false with empty key; undo: true with "xxx"
    {
        // The two calls below open one chooser each: the first presses New, the second sends Esc
        // to the grid, where the focus would be.
        TVigiaModal<TfrmAchaRCT> vigia(
            {[](TfrmAchaRCT& c) { c.bt_Novo->click(); },
             [](TfrmAchaRCT& c) { QTest::keyClick(static_cast<QWidget*>(c.gridReceitas->View()), Qt::Key_Escape); }});
        // The question marks show that the outputs are really overwritten. The caller tells the
        // two endings apart by the return value and the key: false with empty texts asks for a new
        // prescription, true with "xxx" means that the choice was undone.
        filial = sequencia = "?";
        EXPECT_FALSE(LocalizaReceita(false, "4455", filial, sequencia, paciente, &frm.DBGeral));
        EXPECT_EQ(filial + "|" + sequencia, "|");
        EXPECT_TRUE(LocalizaReceita(false, "4455", filial, sequencia, paciente, &frm.DBGeral));
        EXPECT_EQ(filial + "|" + sequencia + "|" + paciente, "xxx|xxx|xxx");
        EXPECT_EQ(vigia.Vistos, 2);
    }
    // stored with blanks, typed without; one prescription opens the chooser too
    Exec("INSERT INTO KV_RCT (CODFIL, NUMRCT, NOMPAC) VALUES ('001', ' 7788  ', 'Caio Lemos')");
    {
        TVigiaModal<TfrmAchaRCT> vigia({[](TfrmAchaRCT& c) { c.btOK->click(); }});
        EXPECT_TRUE(LocalizaReceita(false, "7788", filial, sequencia, paciente, &frm.DBGeral));
        EXPECT_EQ(vigia.Vistos, 1);
        EXPECT_EQ(paciente, "Caio Lemos");
    }
    // an unknown number: no chooser, the outputs stay as passed
    filial = sequencia = "";
    EXPECT_FALSE(LocalizaReceita(true, "123", filial, sequencia, paciente, &frm.DBGeral));
    // The first argument, true in this call, ends up in the static flag that tells the register to
    // number the prescription itself.
    EXPECT_TRUE(TfrmCadRct::GeraNumeroReceita);
}

TEST_F(VendasPerdidasReceitas, TheRegisterNumbersControlledListsAndTheLookUpFindsTheLatest) {
    // Reads the next number without using it up, as nextval would. If last_value is 7 and was
    // already handed out, the next is 8; on a sequence not used yet it is 7 itself.
    const long proximo =
        std::stol(Valor("SELECT CASE WHEN is_called THEN last_value + 1 ELSE last_value END FROM sqnumrct"));
    // Both flags are static and are read by the form, so they have to be set before it is created
    // and shown.
    TfrmCadRct::GeraNumeroReceita = true;
    TfrmCadRct::NovaReceita = true;
    TDataSet cabecalho;
    for (const char* c : {"NOMCLI", "ULTNOM", "CLI_INSEST"})
        cabecalho.AddField(c, ftString, 60);
    cabecalho.Open();
    cabecalho.Append();
    cabecalho.FieldByName("NOMCLI").SetAsString("Ana");
    cabecalho.FieldByName("ULTNOM").SetAsString("Souza");
    {
        TfrmCadRct r(&frm.DBGeral);
        r.Pedido = &cabecalho;
        r.FormShow();
        EXPECT_TRUE(r.bt_ok->isEnabled());
        EXPECT_FALSE(r.bt_novo->isEnabled());
        EXPECT_EQ(r.ed_numrct->text().toStdString(), "RCE" + std::to_string(proximo));
        // First name and surname of the header, "Ana" and "Souza", are joined with a blank as the
        // proposed buyer.
        EXPECT_EQ(r.ed_nompac->text().toStdString(), "Ana Souza");
        EXPECT_EQ(r.cb_codfil->Value(), "001");
        // digits only, a letter is dropped with a beep
        char32_t tecla = U'a';
        // The handler changes the key through its reference: a letter becomes character 7, the
        // bell, which is how a key is swallowed with a beep.
        TfrmCadRct::ed_numrctKeyPress(tecla);
        EXPECT_EQ(tecla, char32_t(7));
        r.ed_rg_pac->setFocus();
        // Real key events are sent because setText would bypass the filter on typing. Of "12a3-4"
        // the digits 1234 remain.
        QTest::keyClicks(r.ed_rg_pac, "12a3-4");
        EXPECT_EQ(r.ed_rg_pac->text().toStdString(), "1234");
        // the missing date is reported and nothing is written
        r.bt_okClick();
        EXPECT_EQ(Textos(), TTextos{"Informe a Data da Receita\r"});
        r.cb_datrct->SetDate(EncodeDate(2026, 12, 1));
        SalvaTela(r, "cadastro_receitas.png");
        r.bt_okClick();
        EXPECT_TRUE(Textos().empty());
        EXPECT_TRUE(r.bt_novo->isEnabled());
        // The number is kept in a static field, so it can still be read after the form is gone.
        // That is how the look-up further down knows which prescription was just written.
        EXPECT_EQ(TfrmCadRct::NumeroGravado, "RCE" + std::to_string(proximo));
    }
    EXPECT_EQ(Valor("SELECT CODFIL || '|' || NOMPAC || '|' || RG_PAC || '|' || TO_CHAR(DATRCT, 'DD/MM/YYYY HH24:MI')"
                    " FROM KV_RCT WHERE NUMRCT = 'RCE" +
                    std::to_string(proximo) + "'"),
              "001|Ana Souza|1234|01/12/2026 00:00");

    // a new prescription of a typed number: the second look-up skips the chooser and takes the latest
    TfrmCadRct::GeraNumeroReceita = false;
    {
        TfrmCadRct r(&frm.DBGeral);
        // The typed number is handed over before FormShow, and with GeraNumeroReceita off it is
        // used as it is instead of a new one from the sequence.
        r.NumeroDigitado = "4455";
        r.FormShow();
        r.cb_datrct->SetDate(EncodeDate(2026, 12, 2));
        r.ed_nompac->setText("Zélia Prado");
        r.ed_rg_pac->setText("111");
        r.bt_okClick();
        EXPECT_TRUE(Textos().empty());
    }
    TVigiaModal<TfrmAchaRCT> vigia({});
    std::string filial, sequencia, paciente;
    EXPECT_TRUE(LocalizaReceita(false, TfrmCadRct::NumeroGravado, filial, sequencia, paciente, &frm.DBGeral));
    // 4455 already had several prescriptions, yet no chooser opens: the number equals the one just
    // written, so the row with the highest SEQUEN is taken.
    EXPECT_EQ(vigia.Vistos, 0);
    EXPECT_EQ(sequencia, Valor("SELECT MAX(SEQUEN) FROM KV_RCT WHERE NUMRCT = '4455'"));
    EXPECT_EQ(paciente, "Zélia Prado");
}

TEST_F(VendasPerdidasReceitas, AFailedPrescriptionWriteKeepsTheRowTyped) {
    TfrmCadRct r(&frm.DBGeral);
    r.FormShow();
    r.bt_novoClick();
    // opened without a DAV: number, buyer and RG empty; every missing field listed
    EXPECT_TRUE(r.ed_numrct->text().isEmpty());
    EXPECT_TRUE(r.ed_nompac->text().isEmpty());
    // Takes the branch away as well, so that all five required fields are missing and the message
    // must list each of them, separated by CR.
    r.cb_codfil->setCurrentIndex(-1);
    r.bt_okClick();
    EXPECT_EQ(Textos(), TTextos{"Informe a Filial\rInforme o Número da Receita\rInforme a Data da Receita\r"
                                "Informe o nome do Paciente\rInforme o RG do Paciente\r"});
    // The constraint refuses one particular name, so the first write fails at the server and the
    // same row can still be accepted once the name is changed.
    Exec("ALTER TABLE KV_RCT ADD CONSTRAINT CK_RCT_TESTE CHECK (NOMPAC <> 'Recusado')");
    r.cb_codfil->SetValue("001");
    r.ed_numrct->setText("31");
    r.cb_datrct->SetDate(EncodeDate(2026, 12, 3));
    r.ed_nompac->setText("Recusado");
    r.ed_rg_pac->setText("9");
    r.bt_okClick();
    const TTextos textos = Textos();
    ASSERT_EQ(textos.size(), 1u);
    EXPECT_EQ(textos[0].rfind("Não foi possível gravar receita.\n", 0), 0u);
    // The transaction is closed after the failure, but the typed row stays in the form and OK
    // remains enabled.
    EXPECT_FALSE(frm.DBGeral.InTransaction());
    EXPECT_TRUE(r.bt_ok->isEnabled());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_RCT WHERE NUMRCT = '31'"), "0");
    // corrected, the same row goes in
    r.ed_nompac->setText("Aceito");
    // Nothing but the name was typed again. The number, date and RG must have survived the failed
    // write for this one to succeed.
    r.bt_okClick();
    EXPECT_TRUE(Textos().empty());
    EXPECT_EQ(Valor("SELECT NOMPAC FROM KV_RCT WHERE NUMRCT = '31'"), "Aceito");
}

TEST_F(VendasPerdidasReceitas, TheMenuOpensTheLostSalesBehind309AndTheDispatcherTheRegister) {
    RegistraPesquisasDialogos();
    {
        TVigiaModal<TfrmVendasPerdidas> vigia({});
        frm.ExecutaComando("acVenPer");
        // The permission is checked before the dialog is opened: the watcher has seen none, and
        // the message is all the user gets.
        EXPECT_EQ(vigia.Vistos, 0);
        EXPECT_EQ(Textos(), TTextos{"Usuário não tem permissão para acessar a tela de Vendas Perdidas!"});
    }
    // Permissions are numbered from 1 and the array from 0, so permission 309 is element 308.
    Sessao().Permissoes[309 - 1] = true;
    {
        std::string cliente;
        TVigiaModal<TfrmVendasPerdidas> vigia({[&cliente](TfrmVendasPerdidas& d) {
            cliente = d.CodigoCliente->text().toStdString();
            d.reject();
        }});
        frm.ExecutaComando("acVenPer");
        EXPECT_EQ(vigia.Vistos, 1);
        EXPECT_EQ(cliente, "000001");
    }
    // The register opens through its registered name as a window inside the main form's area, not
    // as a modal dialog. The cast then proves that the window holds the register and not some
    // other form.
    frm.AbreTela("frmcadrct");
    ASSERT_EQ(frm.Area->subWindowList().size(), 1);
    EXPECT_NE(dynamic_cast<TfrmCadRct*>(frm.Area->subWindowList().front()->widget()), nullptr);
}

} // namespace
