// The standalone sale of additional services and the additional-services queries on the private cluster,
// offscreen.
#include "platform/data/TDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/report/TReport.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dialogs/KVDConsultaServicosAdicionais.h"
#include "sales/dialogs/KVDSERAVU.h"
#include "sales/dialogs/KVFConsultaServicosAdicionais.h"
#include "sales/dialogs/KVFConsultaServicosAdicionaisAvulsos.h"
#include "sales/dialogs/KVFSERAVU.h"
#include "sales/dialogs/tests/ConsultaTeste.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/KVFRELAT.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/tests/AmbienteShell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QToolButton>

#include "sales/dialogs/tests/DialogosTesteBanco.h"
#include <gmock/gmock.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using korvel::test::TAmbienteShell;
using testing::HasSubstr;
using TTextos = std::vector<std::string>;

using korvel::test::SalvaTela;

// Exercises the standalone service sale TfrmSERAVU and the two service query screens against a
// PostgreSQL test database, calling the click and exit handlers directly. A sale starts with a new
// code, needs an accepted customer before a service can be chosen, and is then validated and
// written by GravaServicoAvulso. The forms work on datasets of shared data modules, so the tests
// check the dataset, the widgets, the messages and the stored rows side by side. ConsultasServicos
// builds on the same setup and adds services of several origins for the searches.
class ServicosAvulsos : public ::testing::Test {
protected:
    void SetUp() override {
        korvel::test::AbreBancosDialogos(db, frm, {"carrega_demo_vendalo"});
        // Ana Souza is the consumer-sale customer
        Exec("UPDATE KV_CFG SET VC_FILCLI = '001', VC_CODCLI = '     1'");
        // The tests' numbers come from these rows. Service 801 costs 100 with 10 percent discount
        // and 5 percent surcharge allowed, giving 90 to 105, and lasts 2 months. Service 802 costs
        // 1500 with a rate of 0.38 percent and no duration.
        Exec("INSERT INTO TD_SAD (CODTAB, DESSAD, SADATI, VENAVU, VALSAD, DESMIN, ACRMAX, TIPVAL, VALIDA, PERIOF, "
             "CODRTT) VALUES (801, 'Garantia Avulsa', 'T', 'T', 100, 10, 5, '2', 2, NULL, 1), "
             "(802, 'Seguro Avulso', 'T', 'T', 1500, 0, 0, '0', 0, 0.38, 1), "
             "(803, 'Sem valor', 'T', 'T', 0, 0, 0, '1', 1, NULL, 1)");
        Sessao().FilialAtual = "001";
        Sessao().UsuarioFilial = "001";
        Sessao().UsuarioCodigo = "000010";
        // Permissions are numbered from 1 but the array starts at 0, so permission 363 sits at
        // index 362.
        Sessao().Permissoes[363 - 1] = true;
    }
    void TearDown() override {
        LimpaRegistroFormularios();
        dmGeral().Db.Close();
        // The dialect is a global setting, so it is put back for tests that run later in the same
        // process.
        vendalo::SetTipoBancoSQL(vendalo::tbOracle);
    }
    void Exec(const std::string& sql) { korvel::test::Exec(frm.DBGeral, sql); }
    std::string Valor(const std::string& sql) { return korvel::test::Valor(frm.DBGeral, sql); }
    // Reading also empties the list, so each call returns just the messages since the previous
    // one. A call whose value is ignored serves to discard them.
    TTextos Textos() {
        TTextos t = korvel::test::Textos(ambiente);
        ambiente.Mensagens.clear();
        return t;
    }
    // The record being sold lives in the data module, not in the form, which lets tests set fields
    // without going through the widgets.
    TDataSet& Venda() { return dmSERAVU().qr_ServicoAdicional; }
    // A new sale to Bruno Lima of the service whose description starts with pServico.
    void NovaVenda(TfrmSERAVU& t, const char* pServico) {
        // The order matters: the new record comes first, then branch and code, and the exit
        // handler confirms the customer, which enables the service list. Setting text from code
        // moves no focus, so the exit handler has to be called by hand.
        t.bt_NovoClick();
        t.cb_FilCli->SetValue("002");
        t.cb_CodCli->setText("2");
        t.cb_CodCliExit();
        // A failed ASSERT returns from this helper only; the calling test goes on, so its later
        // failures may just follow from this one.
        ASSERT_TRUE(t.lb_CODSAD->isEnabled());
        // Matched by its beginning because the entry also carries the duration, as in "Garantia
        // Avulsa - 2 meses".
        const int i = t.lb_CODSAD->findText(pServico, Qt::MatchStartsWith);
        ASSERT_GE(i, 0) << pServico;
        t.lb_CODSAD->setCurrentIndex(i);
    }

    TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu frm;
    korvel::test::PgTestDatabase db;
};

TEST_F(ServicosAvulsos, TheValueStaysWithinTheServicesLimitsAndNeedsPermission363) {
    TfrmSERAVU t(&frm.DBGeral);
    NovaVenda(t, "Garantia Avulsa - 2 meses");
    EXPECT_EQ(Venda().FieldByName("VALSADORI").AsFloat(), 100.0);
    const std::string permissao = "É necessário permissão \"363 - Modificar termos dos serviços adicionais ao vender\" "
                                  "para alterar o valor total do serviço.\n";
    // Both limits are inclusive: 90.00 and 105.00 pass, one cent beyond fails. Without the
    // permission just the original 100.00 passes; 99.00 is within the limits but still refused,
    // and 89.99 collects both messages in this order.
    const struct {
        double Valor;
        bool Permitido;
        std::string Mensagens;
    } casos[] = {
        {90.00, true, ""},
        {89.99, true, "Desconto máximo de 10% (R$ 90) excedido.\n"},
        {105.00, true, ""},
        {105.01, true, "Acréscimo máximo de 5% (R$105) excedido.\n"},
        {100.00, false, ""},
        {99.00, false, permissao},
        {89.99, false, "Desconto máximo de 10% (R$ 90) excedido.\n" + permissao},
    };
    for (const auto& c : casos) {
        Sessao().Permissoes[363 - 1] = c.Permitido;
        Venda().FieldByName("VALSAD").SetAsFloat(c.Valor);
        // ValidaServicoAvulso returns the text of the broken rules and an empty string when the
        // sale is acceptable; nothing is saved here.
        EXPECT_EQ(t.ValidaServicoAvulso(), c.Mensagens) << c.Valor << " " << c.Permitido;
    }
    // every missing value is gathered into one warning and nothing is written
    Venda().FieldByName("VALSAD").Clear();
    Venda().FieldByName("DATFIM").Clear();
    Sessao().Permissoes[363 - 1] = true;
    // Saving runs the same validation first, so the refusal must come before any insert.
    EXPECT_FALSE(t.GravaServicoAvulso());
    // an empty value counts as 0, below the discount limit
    EXPECT_EQ(Textos(), TTextos{"Período de validade do serviço adicional deve ser informado.\nValor do serviço "
                                "adicional deve ser informado.\nDesconto máximo de 10% (R$ 90) excedido.\n"});
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_SAV"), "0");
}

TEST_F(ServicosAvulsos, TheTermEndsAfterItsUnitsAndTheIofIsTheDefinitionsRate) {
    TfrmSERAVU t(&frm.DBGeral);
    NovaVenda(t, "Garantia Avulsa");
    Venda().FieldByName("DATINI").SetAsDateTime(EncodeDate(2026, 3, 1));
    // Setting the start date recalculates the end. Two months from 1 March reach 1 May, and the
    // term ends the day before, on 30 April.
    EXPECT_EQ(Venda().FieldByName("DATFIM").AsDateTime().Val, EncodeDate(2026, 4, 30).Val);
    EXPECT_EQ(Venda().FieldByName("VALIDADE").AsString(), "2 meses");
    EXPECT_TRUE(t.ed_VALSAD->isEnabled());
    t.bt_DesfazClick(); // asked, and answered OK: the sale stays
    EXPECT_EQ(Textos(), TTextos{"Desfaz este pedido?"});
    EXPECT_EQ(Venda().State(), dsInsert);
    // With 6 as the queued answer the undo goes through and the record is dropped.
    ambiente.Respostas = {6};
    t.bt_DesfazClick();
    EXPECT_TRUE(Venda().IsEmpty());
    Textos();

    NovaVenda(t, "Seguro Avulso");
    // 1500 times 0.38 percent is 5.70.
    EXPECT_EQ(Venda().FieldByName("VLRIOF").AsFloat(), 5.70);
    Venda().FieldByName("DATINI").SetAsDateTime(EncodeDate(2026, 3, 1));
    // A service without duration ends on the day it starts, with no day taken off.
    EXPECT_EQ(Venda().FieldByName("DATFIM").AsDateTime().Val, EncodeDate(2026, 3, 1).Val);
    EXPECT_EQ(Venda().FieldByName("VALIDADE").AsString(), "0Sem Garantia");
    // the IOF follows the value typed
    t.ed_VALSAD->setText("1000,00");
    // setText clears the modified flag of a line edit, so the flag is set by hand to make the text
    // count as typed before UpdateRecord moves it into the field.
    t.ed_VALSAD->setModified(true);
    t.ed_VALSAD->UpdateRecord();
    t.CalculaIOF();
    EXPECT_EQ(Venda().FieldByName("VALSAD").AsFloat(), 1000.0) << testing::PrintToString(Textos());
    // 1000 times 0.38 percent is 3.80, so the tax is computed from the sale's value and not from
    // the definition's 1500.
    EXPECT_EQ(Venda().FieldByName("VLRIOF").AsFloat(), 3.80);
}

TEST_F(ServicosAvulsos, TheConsumerAndUnknownCustomersAreRefused) {
    TfrmSERAVU t(&frm.DBGeral);
    t.bt_NovoClick();
    // The code comes in as 1 while the configuration holds it padded to six characters, so the two
    // must be recognised as the same customer.
    EXPECT_FALSE(t.ConfirmaCliente("001", "1"));
    EXPECT_EQ(Textos(), TTextos{"Não é permitida venda de serviço avulso ao consumidor"});
    EXPECT_FALSE(t.lb_CODSAD->isEnabled());
    // A refused customer must not be left in the record, or a later save could carry it.
    EXPECT_TRUE(Venda().FieldByName("CODCLI").IsNull());
    t.cb_CodCli->setText("999");
    // An unknown customer is refused differently from the consumer: the code box is emptied and no
    // message appears.
    EXPECT_FALSE(t.ConfirmaCliente("001", "999"));
    EXPECT_TRUE(t.cb_CodCli->text().isEmpty());
    EXPECT_TRUE(Textos().empty());
    EXPECT_TRUE(t.ConfirmaCliente("002", "2"));
    EXPECT_EQ(Venda().FieldByName("NOMCLI").AsString(), "Bruno Lima");
    // The short code 2 is stored in its padded six-character form.
    EXPECT_EQ(Venda().FieldByName("CODCLI").AsString(), "     2");
    EXPECT_TRUE(t.lb_CODSAD->isEnabled());
}

TEST_F(ServicosAvulsos, ASavedSaleHasItsCodeFromTheSequenceAndAnUndoneOneLosesIt) {
    TfrmSERAVU t(&frm.DBGeral);
    t.bt_NovoClick();
    const std::string desfeito = t.ed_CodigoAvulso->text().toStdString();
    // The code is drawn as soon as a new sale begins, not when it is saved. Reading last_value
    // looks at the sequence without advancing it.
    EXPECT_EQ(desfeito, Valor("SELECT last_value FROM squid"));
    ambiente.Respostas = {6};
    t.bt_DesfazClick();
    EXPECT_EQ(Textos(), TTextos{"Desfaz este pedido?"});
    EXPECT_TRUE(t.ed_CodigoAvulso->text().isEmpty());
    EXPECT_TRUE(t.bt_Novo->isEnabled());

    NovaVenda(t, "Garantia Avulsa");
    const std::string codigo = t.ed_CodigoAvulso->text().toStdString();
    // An undone sale uses up its code: a PostgreSQL sequence does not step back, so gaps in the
    // numbering are normal.
    EXPECT_NE(codigo, desfeito);
    t.ed_NUMSER->setText("SN-778");
    t.ed_NUMSER->setModified(true);
    t.ed_OBSERV->setPlainText("Cliente levou o manual");
    // The notes editor keeps its modified flag in the document, so this is the counterpart of the
    // flag set on the serial number above.
    t.ed_OBSERV->document()->setModified(true);
    EXPECT_TRUE(t.GravaServicoAvulso()) << testing::PrintToString(Textos());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_SAV WHERE CODAVU = '" + desfeito + "'"), "0");
    // Joining the columns checks them in one comparison; in PostgreSQL a NULL in one of them makes
    // the whole text NULL, so a field left unwritten fails the test too.
    EXPECT_EQ(Valor("SELECT CODFIL || '|' || FLGEST || '|' || SOMTOT || '|' || FILCLI || CODCLI || '|' || CODSAD || "
                    "'|' || VALSAD || '|' || NUMSER || '|' || OBSERV || '|' || (DATINC IS NOT NULL) FROM KV_SAV "
                    "WHERE CODAVU = '" +
                    codigo + "'"),
              "001|A|T|002     2|801|100.0000|SN-778|Cliente levou o manual|true");
    // After a save the screen is back to waiting for a code, with nothing left to confirm.
    EXPECT_TRUE(t.ed_CodigoAvulso->isEnabled());
    EXPECT_FALSE(t.bt_OK->isEnabled());

    // reopened by its code: open, editable, the definition shown in the look-up; a change is written back
    t.ed_CodigoAvulso->setText(QString::fromStdString(codigo));
    t.ed_CodigoAvulsoExit();
    // A stored sale is reopened for editing, unlike a new one, which is in dsInsert; the next save
    // must therefore update the row.
    EXPECT_EQ(Venda().State(), dsEdit);
    EXPECT_TRUE(t.ed_VALSAD->isEnabled());
    EXPECT_THAT(t.lb_CODSAD->currentText().toStdString(), HasSubstr("Garantia Avulsa"));
    Venda().FieldByName("NUMSER").SetAsString("SN-779");
    EXPECT_TRUE(t.GravaServicoAvulso());
    EXPECT_EQ(Valor("SELECT NUMSER FROM KV_SAV WHERE CODAVU = '" + codigo + "'"), "SN-779");

    t.ed_CodigoAvulso->setText("99999999");
    // A code that is not found gives a message and an empty box, so the wrong code does not stay
    // on screen.
    t.ed_CodigoAvulsoExit();
    EXPECT_EQ(Textos(), TTextos{"Código Avulso não cadastrado."});
    EXPECT_TRUE(t.ed_CodigoAvulso->text().isEmpty());
}

TEST_F(ServicosAvulsos, AClosedSaleOpensLockedAndIsUndoneWithoutAQuestion) {
    // The sale is written straight to the table with state F, which is what locks it; duration
    // type 2 with 2 units gives the text "2 meses" checked below.
    Exec("INSERT INTO KV_SAV (CODFIL, SEQUEN, CODAVU, FLGEST, FILCLI, CODCLI, CODSAD, VALSAD, VALSADORI, TIPVAL, "
         "VALIDA) VALUES ('001', '5001', '77', 'F', '002', '     2', 801, 100, 100, 2, 2)");
    TfrmSERAVU t(&frm.DBGeral);
    t.ed_CodigoAvulso->setText("77");
    t.ed_CodigoAvulsoExit();
    // The panel stays enabled while the editors in it are locked one by one, so checking the panel
    // alone would not show the lock.
    EXPECT_TRUE(t.pn_Dados->isEnabled());
    for (QWidget* w : std::initializer_list<QWidget*>{t.ed_VALSAD, t.ed_NUMSER, t.ed_OBSERV})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_EQ(Venda().FieldByName("VALIDADE").AsString(), "2 meses");
    t.bt_DesfazClick();
    EXPECT_TRUE(Textos().empty());
    EXPECT_TRUE(Venda().IsEmpty());
    EXPECT_TRUE(t.bt_Novo->isEnabled());
}

TEST_F(ServicosAvulsos, AFailedSaveRollsBackAndKeepsTheSale) {
    Exec("CREATE FUNCTION recusa_sav() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'gravacao "
         "recusada'; END $$");
    // The trigger fires after the insert, so the row has already been written inside the
    // transaction when the error comes and has to be rolled back.
    Exec("CREATE TRIGGER tg_recusa_sav AFTER INSERT ON KV_SAV FOR EACH ROW EXECUTE FUNCTION recusa_sav()");
    TfrmSERAVU t(&frm.DBGeral);
    NovaVenda(t, "Garantia Avulsa");
    // The database error does not leave this method: it is turned into a message and a false
    // result.
    EXPECT_FALSE(t.GravaServicoAvulso());
    const TTextos textos = Textos();
    ASSERT_EQ(textos.size(), 1u);
    EXPECT_THAT(textos[0], testing::StartsWith("Ocorreu um erro interno, comunique o suporte: "));
    EXPECT_THAT(textos[0], HasSubstr("gravacao recusada"));
    EXPECT_FALSE(frm.DBGeral.InTransaction());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_SAV"), "0");
    // The typed sale is still pending in the dataset and OK stays enabled, so the user can try
    // again without entering it anew.
    EXPECT_TRUE(Venda().UpdatesPending());
    EXPECT_TRUE(t.bt_OK->isEnabled());
    // closing asks; cancel stays
    ambiente.Respostas = {2};
    EXPECT_FALSE(t.FormCloseQuery());
    EXPECT_THAT(Textos(), testing::ElementsAre(HasSubstr("Deseja gravar as alterações antes de sair da tela?")));
}

TEST_F(ServicosAvulsos, SaveAndPrintShowsTheBoletoWithTheTypedLine) {
    TfrmSERAVU t(&frm.DBGeral);
    NovaVenda(t, "Garantia Avulsa");
    SalvaTela(t, "venda_servicos_avulsos.png");
    const std::string codigo = t.ed_CodigoAvulso->text().toStdString();
    const std::string pdf = ambiente.Pasta() + "/boleto.pdf";
    std::string relatorio, linha;
    {
        // The handler stands in for the user when the report window opens inside SalvaImprime, and
        // its return value is the dialog's result. EXPECT and an explicit return are used because
        // ASSERT does not compile in a function that returns a value.
        TModalDialogScope modal([&](QDialog& d) {
            auto* janela = dynamic_cast<TFRMRELATORIOS*>(&d);
            EXPECT_NE(janela, nullptr);
            if (!janela)
                return 0;
            relatorio = janela->Relatorio()->Name;
            linha = dmSERAVU().qr_ServicoAdicional.FieldByName("LIN_DIGITAVEL").AsString();
            TReport& r = *janela->Relatorio();
            // Printing to a file without the print dialog keeps the run free of a printer and of
            // further windows.
            r.DeviceType = "PDFFile";
            r.TextFileName = pdf;
            r.ShowPrintDialog = false;
            r.Print();
            return 0;
        });
        t.SalvaImprime();
    }
    EXPECT_EQ(relatorio, "rpSERAVU");
    // The database functions recompute the line from the saved row. No WHERE is needed, since the
    // table starts empty and this test writes one sale.
    EXPECT_EQ(linha, Valor("SELECT Aux_TrazLinhaDigitavel('000', '00001', '00801', CODAVU, VALSAD, DATINC, "
                           "Aux_TrazCodBarra('000', '00001', '00801', CODAVU, VALSAD, DATINC)) FROM KV_SAV"));
    // An empty line must stop the test here, because an empty substring is found in any text and
    // the check on the PDF would pass.
    ASSERT_FALSE(linha.empty());
    // The dash makes pdftotext write to standard output, where the text is picked up.
    const std::string texto = korvel::test::RunProgram({"pdftotext", pdf, "-"}).Output;
    EXPECT_THAT(texto, HasSubstr("Bruno Lima"));
    EXPECT_THAT(texto, HasSubstr(linha));
    EXPECT_THAT(texto, HasSubstr(codigo));
    EXPECT_FALSE(t.bt_OK->isEnabled());
}

// Services of every origin: a DAV's (value 0, with rich-text notes and a log), a sale's, a receipt's of code
// "12", a standalone sale of code "12" and one whose key holds an apostrophe.
class ConsultasServicos : public ServicosAvulsos {
protected:
    void SetUp() override {
        // The base setup opens the connection and adds services 801 and 802, which the rows below
        // refer to.
        ServicosAvulsos::SetUp();
        Exec("INSERT INTO KV_ORC (CODFIL, TIPPED, NUMPED, FILCLI, CODCLI) VALUES ('001', 'O', '00000123', '002', "
             "'     2')");
        Exec("INSERT INTO KV_VEN (CODFIL, SEQUEN, CODSER, NUMECF, NUMNOT, FILCLI, CODCLI) VALUES ('001', '700', 'D1', "
             "'001', '   456', '001', '     1')");
        Exec("INSERT INTO KV_RTT (CODFIL, SEQUEN, CODAVU) VALUES ('001', '900', '12')");
        Exec("INSERT INTO KV_SAV (CODFIL, SEQUEN, FILPED, TIPPED, NUMPED, NUMITE, CODSAD, VALSAD, FLGEST, NUMSER, "
             "OBSERV, DATINC, ATU_EM) VALUES ('001', 'S1', '001', 'O', '00000123', 1, 801, 0, 'A', 'SN-1', "
             "'{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Troca\\par em casa}', TIMESTAMP '2026-03-10 10:00', TIMESTAMP "
             "'2026-03-10 10:00')");
        // S2 is the closed service among them: state F, item 2 of sale 700, whose note number 456
        // later appears in its key.
        Exec("INSERT INTO KV_SAV (CODFIL, SEQUEN, FILVEN, SEQVEN, NUMIVE, CODSAD, VALSAD, FLGEST, DATINC, ATU_EM) "
             "VALUES ('001', 'S2', '001', '700', 2, 802, 50, 'F', TIMESTAMP '2026-03-11 10:00', TIMESTAMP '2026-03-11 "
             "10:00')");
        // S3 has no standalone code of its own; the 12 it is found by belongs to receipt 900.
        Exec("INSERT INTO KV_SAV (CODFIL, SEQUEN, FILRTT, SEQRTT, CODSAD, VALSAD, FLGEST, DATINC, ATU_EM) "
             "VALUES ('001', 'S3', '001', '900', 801, 30, 'A', TIMESTAMP '2026-03-12 10:00', TIMESTAMP '2026-03-12 "
             "10:00')");
        // S4 carries the code 12 itself. The second row has the key O'4, with the apostrophe
        // doubled for SQL, and is item 2 of the same DAV as S1.
        Exec("INSERT INTO KV_SAV (CODFIL, SEQUEN, CODAVU, FILCLI, CODCLI, FILPED, TIPPED, NUMPED, NUMITE, CODSAD, "
             "VALSAD, FLGEST, NUMSEQ, DATINC) VALUES ('001', 'S4', '12', '002', '     2', NULL, NULL, NULL, NULL, 801, "
             "100, 'A', 55, TIMESTAMP '2026-03-13 10:00'), ('001', 'O''4', NULL, NULL, NULL, '001', 'O', '00000123', "
             "2, 802, "
             "20, 'A', NULL, TIMESTAMP '2026-03-14 10:00')");
        // The entry under the key O is a decoy: a query that cut O'4 at its apostrophe would show
        // "Outra" in the wrong log.
        Exec("INSERT INTO TL_SAV (FILSAV, SEQSAV, DATOPE, MSGLOG) VALUES ('001', 'S1', TIMESTAMP '2026-03-10 11:00', "
             "'Valor "
             "alterado'), ('001', 'O''4', TIMESTAMP '2026-03-14 11:00', 'Série trocada'), ('001', 'O''4', "
             "TIMESTAMP '2026-03-14 12:00', 'Cancelamento desfeito'), ('001', 'O', TIMESTAMP '2026-03-14 13:00', "
             "'Outra')");
    }
    // Walks the dataset to its end and leaves it there. With more than one row, a test that then
    // needs the current record or its details must call First again.
    std::vector<std::string> Coluna(TDataSet& pDados, const char* pCampo) {
        std::vector<std::string> v;
        for (pDados.First(); !pDados.Eof(); pDados.Next())
            v.push_back(pDados.FieldByName(pCampo).AsString());
        return v;
    }
};

TEST_F(ConsultasServicos, TheChecksRefuseASearchWithoutFiltersAndEachScreenSpeaksItsWording) {
    TfrmConsultaServicosAdicionais t(&frm.DBGeral);
    t.FormShow();
    // Choosing a sort order does not count as a filter, so the search is still refused.
    t.rg_Ordenacao->setCurrentIndex(2);
    EXPECT_FALSE(t.bt_PesquisarClick());
    EXPECT_EQ(Textos(), TTextos{"É necessário pelo menos um filtro para a pesquisa."});
    EXPECT_FALSE(t.ed_NumDav->isEnabled());
    t.ck_DAV->setChecked(true);
    EXPECT_TRUE(t.ed_NumDav->isEnabled());
    t.cb_FilDav->SetValue("001");
    t.ed_NumDav->setText("123");
    t.ed_NumDavExit();
    // Leaving the field pads the number with zeros to eight digits, the form in which NUMPED is
    // stored.
    EXPECT_EQ(t.ed_NumDav->text().toStdString(), "00000123");
    // a DAV's and a sale's criteria together find nothing
    t.ck_Venda->setChecked(true);
    EXPECT_FALSE(t.bt_PesquisarClick());
    EXPECT_EQ(Textos(), TTextos{"Nenhum registro satisfaz a condição."});
    EXPECT_TRUE(t.bt_Pesquisar->isEnabled());
    t.ck_Venda->setChecked(false);
    t.ck_DataInclusao->setChecked(true);
    EXPECT_FALSE(t.bt_PesquisarClick());
    EXPECT_EQ(Textos(), TTextos{"Selecione a data inicial do campo \"Data de Inclusão\"!"});
    EXPECT_TRUE(t.dt_Ate->HasDate()); // an empty end became today

    TfrmConsultaServicosAdicionaisAvulsos a(&frm.DBGeral);
    a.FormShow();
    EXPECT_FALSE(a.ck_DAV->isVisibleTo(&a));
    // Both screens make the same checks but word them differently. Each row pairs the check box of
    // one screen with that of the other and the exact texts expected.
    const struct {
        QCheckBox* Principal;
        QCheckBox* Avulso;
        std::string TextoPrincipal, TextoAvulso;
    } casos[] = {
        {t.ck_Parceiro, a.ck_Parceiro, "Selecione a filial do parceiro.", "Selecione a Filial do Parceiro."},
        {t.ck_CodigoAvulso, a.ck_CodigoAvulso, "Informe o código avulso.", "Informe o Código Avulso."},
        {t.ck_TipoServico, a.ck_TipoServico, "Informe o tipo do serviço adicional.",
         "Informe o tipo do Serviço Adicional."},
        {t.ck_NumSeq, a.ck_NumSeq, "Informe o número sequencial do contrato.",
         "Informe o Número Sequencial do Contrato."},
    };
    // Filters left ticked from the steps above would bring in their own conditions, so they are
    // cleared and each loop pass tests one filter alone.
    t.ck_DAV->setChecked(false);
    t.ck_DataInclusao->setChecked(false);
    for (const auto& c : casos) {
        c.Principal->setChecked(true);
        c.Avulso->setChecked(true);
        EXPECT_FALSE(t.bt_PesquisarClick());
        EXPECT_FALSE(a.bt_PesquisarClick());
        // The main screen searches first, so its text comes first in the list.
        EXPECT_EQ(Textos(), (TTextos{c.TextoPrincipal, c.TextoAvulso}));
        c.Principal->setChecked(false);
        c.Avulso->setChecked(false);
    }
    t.ck_Valor->setChecked(true);
    // The value range is kept in a dataset, not in plain edits, so it is changed with Edit and
    // Post. The upper end stays at 0, which makes a start of 10 too large.
    dmConsultaServicosAdicionais().qr_ValorSeguro.Edit();
    dmConsultaServicosAdicionais().qr_ValorSeguro.FieldByName("VALOR1").SetAsFloat(10);
    dmConsultaServicosAdicionais().qr_ValorSeguro.Post();
    EXPECT_FALSE(t.bt_PesquisarClick());
    EXPECT_EQ(Textos(), TTextos{"O valor do seguro inicial não pode ser maior que o final."});
}

TEST_F(ConsultasServicos, TheMainQueryUnitesTheOriginsWithTheirKeysStatesAndNotes) {
    TfrmConsultaServicosAdicionais t(&frm.DBGeral);
    t.FormShow();
    t.ck_Valor->setChecked(true); // from 0 to 0
    ASSERT_TRUE(t.bt_PesquisarClick()) << testing::PrintToString(Textos());
    TDataSet& r = dmConsultaServicosAdicionais().qrDin_ConsultaSAV;
    // S1 is the one service with value 0, so the range from 0 to 0 finds it alone.
    ASSERT_EQ(r.RecordCount(), 1);
    EXPECT_EQ(r.FieldByName("ORIGEM").AsString(), "Orçamento");
    // The key is made of branch, DAV number and item.
    EXPECT_EQ(r.FieldByName("CHAVE").AsString(), "001/00000123-1");
    EXPECT_EQ(r.FieldByName("SITUACAO").AsString(), "Aberto");
    EXPECT_EQ(r.FieldByName("NOMCLI").AsString(), "Bruno Lima");
    // The rich-text markup is removed, and the paragraph break in the notes comes out as two
    // spaces.
    EXPECT_EQ(r.FieldByName("OBSERV").AsString(), "Troca  em casa");
    EXPECT_EQ(Coluna(dmConsultaServicosAdicionais().qr_LogSAV, "MSGLOG"), TTextos{"Valor alterado"});
    // A successful search locks the criteria until undo, so the rows on screen keep matching the
    // filters shown.
    EXPECT_FALSE(t.pn_Criterios->isEnabled());
    EXPECT_FALSE(t.bt_Pesquisar->isEnabled());
    SalvaTela(t, "consulta_servicos_adicionais.png");
    t.bt_DesfazClick();
    EXPECT_TRUE(t.pn_Criterios->isEnabled());
    EXPECT_FALSE(r.Active());

    // every origin, newest first; the sale's key and the receipt's
    t.ck_Valor->setChecked(false);
    t.ck_DataInclusao->setChecked(true);
    t.dt_De->SetDate(EncodeDate(2026, 3, 1));
    // The last service dates from 10:00 on 14 March and must be listed, so the end date covers its
    // whole day.
    t.dt_Ate->SetDate(EncodeDate(2026, 3, 14));
    ASSERT_TRUE(t.bt_PesquisarClick());
    // Four of the five services appear. The key 001/12 could stand for S3 or S4, as both go by
    // code 12; the search by code further down checks SEQUEN to tell them apart.
    EXPECT_EQ(Coluna(r, "CHAVE"), (TTextos{"001/00000123-2", "001/12", "001/   456-2", "001/00000123-1"}));
    EXPECT_EQ(Coluna(r, "SITUACAO"), (TTextos{"Aberto", "Aberto", "Fechado", "Aberto"}));
    // the change log of the row whose key holds an apostrophe: its own rows only
    r.First();
    EXPECT_EQ(Coluna(dmConsultaServicosAdicionais().qr_LogSAV, "MSGLOG"),
              (TTextos{"Cancelamento desfeito", "Série trocada"}));
    t.bt_DesfazClick();

    // the standalone code on the main screen finds only the receipt of that code
    t.ck_DataInclusao->setChecked(false);
    t.ck_CodigoAvulso->setChecked(true);
    t.ed_CodigoAvulso->setText("12");
    ASSERT_TRUE(t.bt_PesquisarClick());
    EXPECT_EQ(Coluna(r, "ORIGEM"), TTextos{"Recebimento de Terceiros"});
    EXPECT_EQ(Coluna(r, "SEQUEN"), TTextos{"S3"});
}

TEST_F(ConsultasServicos, TheStandaloneQueryHandsTheChosenCodeToTheSale) {
    // This is the shared instance that the sale screen's search also opens, which is why the
    // chosen code can be read from it at the end.
    TfrmConsultaServicosAdicionaisAvulsos& a = FrmConsultaServicosAdicionaisAvulsos();
    a.FormShow();
    a.bt_OKClick();
    EXPECT_EQ(Textos(), TTextos{"Nenhum Serviço Avulso foi selecionado."});
    a.ck_CodigoAvulso->setChecked(true);
    a.ed_CodigoAvulso->setText("12");
    ASSERT_TRUE(a.bt_PesquisarClick());
    TDataSet& r = dmConsultaServicosAdicionaisAvulsos().qrDin_ConsultaSERAVU;
    // Here code 12 finds the standalone sale S4 and not the receipt S3, the reverse of the main
    // screen.
    EXPECT_EQ(Coluna(r, "SEQUEN"), TTextos{"S4"});
    EXPECT_EQ(r.FieldByName("NOMCLI").AsString(), "Bruno Lima");
    EXPECT_TRUE(a.bt_OK->isEnabled());

    // the sale screen's search opens it modally and reopens the chosen sale
    TfrmSERAVU t(&frm.DBGeral);
    TModalDialogScope modal([](QDialog& d) {
        // Casting to a reference throws if some other dialog opens, so a wrong window cannot pass
        // unnoticed.
        auto& consulta = dynamic_cast<TfrmConsultaServicosAdicionaisAvulsos&>(d);
        consulta.ck_CodigoAvulso->setChecked(true);
        consulta.ed_CodigoAvulso->setText("12");
        if (consulta.bt_PesquisarClick())
            consulta.bt_OKClick();
        // bt_OKClick sets the dialog's result, and handing it on tells the sale screen whether a
        // sale was chosen.
        return consulta.result();
    });
    t.bt_BuscaClick();
    EXPECT_EQ(a.CodigoAvulsoSelecionado, "12");
    EXPECT_EQ(t.ed_CodigoAvulso->text().toStdString(), "12");
    // SEQUEN shows that the stored sale was really loaded, not just its code copied into the box;
    // being open, it comes up ready for editing.
    EXPECT_EQ(Venda().FieldByName("SEQUEN").AsString(), "S4");
    EXPECT_EQ(Venda().State(), dsEdit);
}

} // namespace
