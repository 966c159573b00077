// The partner registration screen against the private cluster with the demo customers, offscreen: the stored
// key, the look-up by code, a new customer, undo and closing, the permissions and the field rules.
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/rtl/MessageAnswerer.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TLookupComboBox.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/KVFValidaDocumento.h"
#include "sales/customers/tests/PesquisaTesteBanco.h"
#include "sales/foundation/ValoresAtuais.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/tests/TelaDesktop.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Exercises the partner registration screen on its data module with demo customers, mostly by
// calling the event handlers directly. A key stored beforehand or a code typed into `EditCodigo`
// loads a partner into `dm->Clientes`; the tests then change fields and compare controls, dataset
// and tables. Session, permissions and current partner are global, so SetUp fills them and
// TearDown clears them. The screen works on the module's datasets and has to be destroyed first.
// The last fixture shows the screen on a desktop to measure real geometry.
class TelaParceiroDb : public korvel::test::PesquisaBanco {
protected:
    // The base opens the database before the demo customers are loaded. The stored partner is
    // emptied at the end, so that `FormShow` starts with no key unless a test sets one.
    void SetUp() override {
        PesquisaBanco::SetUp();
        Exec("SELECT carrega_demo_cadastro_parceiros()");
        Sessao().FilialAtual = "001";
        Sessao().UsuarioFilial = "001";
        // Codes are six characters wide and padded with blanks on the left, for users as for
        // partners.
        Sessao().UsuarioCodigo = "     1";
        Permite({1});
        DefineParceiroAtual("", "");
    }
    // The screen holds a raw pointer to the module, so it goes before the module, and both go
    // before the base takes the database down.
    void TearDown() override {
        frm.reset();
        dm.reset();
        Sessao().Permissoes.assign(TSessao::QuantidadePermissoes, false);
        DefineParceiroAtual("", "");
        PesquisaBanco::TearDown();
    }
    // Replaces the whole set of permissions instead of adding to it. Numbers count from 1 and the
    // vector from 0, so permission 148 sits at index 147; a number outside 1 to
    // `QuantidadePermissoes` would write outside the vector.
    static void Permite(std::initializer_list<int> pNumeros) {
        Sessao().Permissoes.assign(TSessao::QuantidadePermissoes, false);
        for (int n : pNumeros)
            Sessao().Permissoes[n - 1] = true;
    }
    // Assigning `dm` destroys the module that an earlier screen still points to. A test that needs
    // a second screen therefore calls `frm.reset()` before coming here.
    TfrmParceiro& Tela() {
        dm = std::make_unique<TdmParceiro>(&dmGeral().Db);
        frm = std::make_unique<TfrmParceiro>(dm.get());
        return *frm;
    }
    // The screen created and shown with a partner typed into the code.
    TfrmParceiro& Carrega(const char* pCodigo) {
        // `FormShow` is called without showing the window, and `EditCodigoExit` stands in for the
        // focus leaving the code field, which is what triggers the look-up.
        TfrmParceiro& t = Tela();
        t.FormShow();
        t.Controle<QLineEdit>("EditCodigo")->setText(pCodigo);
        t.EditCodigoExit();
        return t;
    }
    // Reads the current row of the customer dataset, unsaved changes included; `Valor` reads what
    // the table holds.
    std::string Campo(const char* pNome) { return dm->Clientes.FieldByName(pNome).AsString(); }
    std::string Valor(const std::string& pSql) { return korvel::test::Scalar(dmGeral().Db, pSql); }

    // Declared before the screen, so even without TearDown the members would be destroyed in the
    // right order.
    std::unique_ptr<TdmParceiro> dm;
    std::unique_ptr<TfrmParceiro> frm;
};

TEST_F(TelaParceiroDb, TheStoredKeyStartsANewCustomerOrShowsThatPartner) {
    // The marker that asks for a new customer, in place of a real key.
    DefineParceiroAtual("NEW", "NEW");
    TfrmParceiro& t = Tela();
    t.FormShow();
    // The key is used up by the first show, so showing the screen again would not start another
    // customer.
    EXPECT_EQ(ObtemFilialParceiroAtual(), "");
    EXPECT_TRUE(t.Documento().Carga.Novo);
    EXPECT_TRUE(t.EmEdicao());
    EXPECT_EQ(dm->Clientes.State(), dsInsert);
    EXPECT_EQ(Campo("CODCLI"), "  7101");
    // The number is taken from the counter as soon as the new customer starts: 7100 becomes 7101,
    // and the dataset shows it padded as "  7101".
    EXPECT_EQ(Valor("SELECT ULTCOD FROM KV_COD WHERE FILCOD = '001' AND CODTAB = 'CLI'"), "7101");
    EXPECT_EQ(t.Controle<QLineEdit>("EditCodigo")->text().toStdString(), "  7101");
    EXPECT_EQ(Campo("ESTCIV"), "1");
    EXPECT_EQ(Campo("ESTRAN"), "F");
    EXPECT_EQ(Campo("GLOBAL"), "I");
    // While a new customer is being entered, New is off and Undo is on.
    EXPECT_FALSE(t.Controle<QToolButton>("BtnNovo")->isEnabled());
    EXPECT_TRUE(t.Controle<QToolButton>("BtnDesfaz")->isEnabled());
    frm.reset();

    DefineParceiroAtual("001", "  7002");
    TfrmParceiro& u = Tela();
    u.FormShow();
    EXPECT_FALSE(u.Documento().Carga.Novo);
    // A stored key leads straight into editing, with no need to type the code.
    EXPECT_TRUE(u.EmEdicao());
    EXPECT_EQ(Campo("CODCLI"), "  7002");
    EXPECT_EQ(u.Controle<QComboBox>("DBFLGTIP")->currentIndex(), 1);
    EXPECT_EQ(u.Controle<QTabWidget>("Fichario")->tabText(pgParentes).toStdString(), "Cont&atos");
    EXPECT_TRUE(Textos().empty());
}

TEST_F(TelaParceiroDb, ACodeIsPaddedAndAnUnknownOneLeavesBrowseMode) {
    // Two digits get four blanks in front, which is the form the table stores.
    TfrmParceiro& t = Carrega("12");
    EXPECT_EQ(Campo("CODCLI"), "    12");
    EXPECT_TRUE(t.EmEdicao());
    // The code is locked while its partner is being edited, so the key on screen cannot drift from
    // the loaded row.
    EXPECT_FALSE(t.Controle<QLineEdit>("EditCodigo")->isEnabled());
    // the backslash never reaches a field
    t.Controle<TDbEdit>("DBNOMCLI")->setText("CARLOS");
    // The typed text is a blank, A, one backslash and B; all but the backslash arrive.
    QTest::keyClicks(t.Controle<TDbEdit>("DBNOMCLI"), " A\\B");
    EXPECT_EQ(t.Controle<TDbEdit>("DBNOMCLI")->text().toStdString(), "CARLOS AB");
    // leaving the partner
    ambiente.Respostas = {idYes, idYes};
    t.BtnDesfazClick();
    EXPECT_FALSE(t.EmEdicao());
    // Emptied so that the list below holds the look-up's message alone, not the undo question.
    ambiente.Mensagens.clear();
    t.Controle<QLineEdit>("EditCodigo")->setText("999998");
    t.EditCodigoExit();
    EXPECT_EQ(Textos(), std::vector<std::string>{"Código não existe!"});
    // The failed look-up falls back to browse mode, from where a new customer can be started.
    EXPECT_FALSE(t.EmEdicao());
    EXPECT_TRUE(t.Controle<QToolButton>("BtnNovo")->isEnabled());
}

TEST_F(TelaParceiroDb, ANewCustomerDoesNotShowTheDebtMarkOfThePartnerShownBefore) {
    // A debt row is what makes the mark `lb_spc` appear for this customer.
    Exec("INSERT INTO kv_dev (codfil, sequen, filcli, codcli, vlrdev) VALUES ('001', 9201, '001', '  7001', 10)");
    TfrmParceiro& t = Carrega("7001");
    ASSERT_FALSE(t.Controle<QLabel>("lb_spc")->isHidden());
    // Started on the same screen with 7001 still loaded, so a mark that was not reset would carry
    // over to the new customer.
    t.BtnNovoClick();
    ASSERT_TRUE(t.Documento().Carga.Novo);
    EXPECT_TRUE(t.Controle<QLabel>("lb_spc")->isHidden());
}

TEST_F(TelaParceiroDb, TheDocumentValidationChoosesCustomerPersonTypeAndCountry) {
    // With this setting, New asks for a document and a country before it decides what to open.
    Exec("UPDATE KV_CFG SET CLIENTE_POR_DOC = 'T'");
    // Returns a scope that answers modal dialogs while it lives. Each use sits in a block of its
    // own, so one scope ends before the next document is set up.
    const auto valida = [](const char* pDocumento, const char* pPais) {
        return TModalDialogScope([=](QDialog& d) {
            TfrmValidaDocumento& v = frmValidaDocumento();
            // The validation form is reused between runs. Starting from Rejected keeps an Accepted
            // left by the run before from passing for a new one.
            d.setResult(QDialog::Rejected);
            d.show();
            v.cb_PaisOrigem->SetValue(pPais);
            v.edNUMDOC->setText(pDocumento);
            // OK goes through the form's own checks; if they refuse the document, the result stays
            // Rejected.
            QTest::mouseClick(v.btOK, Qt::LeftButton);
            const int r = d.result() == QDialog::Accepted ? QDialog::Accepted : QDialog::Rejected;
            d.hide();
            return r;
        });
    };
    // Read from the table so that the test follows the demo data; an empty number would make the
    // first case meaningless, hence the ASSERT.
    const std::string documento = Valor("SELECT NUMDOC FROM KV_CLI WHERE FILCLI = '001' AND CODCLI = '  7001'");
    ASSERT_FALSE(documento.empty());
    TfrmParceiro& t = Tela();
    t.FormShow();
    {
        auto escopo = valida(documento.c_str(), "1058");
        t.BtnNovoClick();
    }
    // The document belongs to a registered partner, so New shows that one and the counter stays at
    // 7100.
    EXPECT_FALSE(t.Documento().Carga.Novo);
    EXPECT_EQ(Campo("CODCLI"), "  7001");
    EXPECT_EQ(Valor("SELECT ULTCOD FROM KV_COD WHERE FILCOD = '001' AND CODTAB = 'CLI'"), "7100");
    // Ends the editing of the partner so that New can be tried again from browse mode.
    ambiente.Respostas = {idYes};
    t.BtnDesfazClick();
    {
        auto escopo = valida("60432187000124", "1058");
        t.BtnNovoClick();
    }
    EXPECT_TRUE(t.Documento().Carga.Novo) << ::testing::PrintToString(Textos());
    // Fourteen digits make the new customer a company: type 1, with the number already in place.
    EXPECT_EQ(Campo("FLGTIP"), "1");
    EXPECT_EQ(Campo("NUMDOC"), "60432187000124");
    EXPECT_EQ(t.Controle<QComboBox>("DBFLGTIP")->currentIndex(), 1);
    ambiente.Respostas = {idYes};
    t.BtnDesfazClick();
    {
        auto escopo = valida("A12345", "2496");
        t.BtnNovoClick();
    }
    EXPECT_TRUE(t.Documento().Carga.Novo);
    // The other country makes the customer foreign, and the country code is kept in the row. This
    // time the type is 0, a physical person.
    EXPECT_EQ(Campo("ESTRAN"), "T");
    EXPECT_EQ(Campo("CODPAI"), "2496");
    EXPECT_EQ(Campo("FLGTIP"), "0");
}

TEST_F(TelaParceiroDb, ALapsedCreditWindowZeroesTheLimit) {
    // The credit date of 2020 is far more than 30 days back and there is no last purchase, so the
    // window has lapsed and the limit of 500 reads as 0.
    Exec("UPDATE KV_CFG SET LIMDIA = 30");
    Exec("UPDATE KV_CLI SET VALOR1 = 500, EDICRE = 'T', DATCRE = DATE '2020-01-01', ULTCOM = NULL "
         "WHERE CODCLI = '  7001'");
    Carrega("7001");
    EXPECT_DOUBLE_EQ(dm->Clientes.FieldByName("VALOR1").AsFloat(), 0);
    frm.reset();
    // Just the date is renewed. The second load still finds 500, so the zero shown before stayed
    // in the dataset and did not reach the table.
    Exec("UPDATE KV_CLI SET DATCRE = CURRENT_DATE WHERE CODCLI = '  7001'");
    Carrega("7001");
    EXPECT_DOUBLE_EQ(dm->Clientes.FieldByName("VALOR1").AsFloat(), 500);
}

TEST_F(TelaParceiroDb, UndoAsksForChangesEscClosesAndClosingAsksToSave) {
    TfrmParceiro& t = Tela();
    // Really shown here, because closing and Esc are about a visible window.
    t.show();
    ASSERT_TRUE(t.isVisible());
    t.Controle<QLineEdit>("EditCodigo")->setText("7001");
    t.EditCodigoExit();
    ASSERT_TRUE(t.EmEdicao());
    // Changes the row without typing, which is enough for the undo to ask.
    dm->Clientes.FieldByName("NOMCLI").SetAsString("OUTRO NOME");
    ambiente.Respostas = {idNo};
    t.BtnDesfazClick();
    // No keeps the edit going with the change in place; the same question answered Yes drops it.
    EXPECT_TRUE(t.EmEdicao());
    ambiente.Respostas = {idYes};
    t.BtnDesfazClick();
    EXPECT_FALSE(t.EmEdicao());
    EXPECT_EQ(Textos(), (std::vector<std::string>(
                            2, "Foram alterados dados deste parceiro. Deseja abandonar estas alterações?")));
    EXPECT_EQ(ambiente.Mensagens.back().Caption, "Abandono de alteração");
    // Field and table agree again, so the new name is gone from both.
    EXPECT_EQ(Valor("SELECT NOMCLI FROM KV_CLI WHERE CODCLI = '  7001'"), Campo("NOMCLI"));
    // a change kept: closing asks to save; Cancel stays, No closes
    t.EditCodigoExit();
    // The code was still in the field, so leaving it once more loads the same partner.
    ASSERT_TRUE(t.EmEdicao());
    dm->Clientes.FieldByName("NOMCLI").SetAsString("OUTRO NOME");
    ambiente.Mensagens.clear();
    // One answer per call of `close`. Cancel turns the first down and the window stays; No lets
    // the second through.
    ambiente.Respostas = {idCancel, idNo};
    t.close();
    EXPECT_TRUE(t.isVisible());
    t.close();
    EXPECT_FALSE(t.isVisible());
    EXPECT_EQ(Textos(), (std::vector<std::string>(
                            2, "O arquivo de Clientes foi alterado. Deseja gravá-lo antes de sair da tela?")));
    // Closing the screen also closes the customer dataset, so showing it again starts afresh.
    EXPECT_FALSE(dm->Clientes.Active());
    // in browse mode Esc closes
    t.show();
    ASSERT_TRUE(t.isVisible());
    // Undo being off confirms browse mode; that is the state in which Esc is expected to close the
    // window.
    ASSERT_FALSE(t.Controle<QToolButton>("BtnDesfaz")->isEnabled());
    QTest::keyClick(&t, Qt::Key_Escape);
    EXPECT_FALSE(t.isVisible());
}

TEST_F(TelaParceiroDb, PermissionsRuleNewDeactivationAndHistory) {
    // Permission 32 without permission 1: partners can be looked at but not registered.
    Permite({32});
    TfrmParceiro& t = Tela();
    t.FormShow();
    EXPECT_FALSE(t.Controle<QLabel>("lb_aviso")->isHidden());
    EXPECT_EQ(t.Controle<QLabel>("lb_aviso")->text().toStdString(), "Usuário sem a permissão 001 - Cadastrar Cliente.");
    EXPECT_FALSE(t.Controle<QToolButton>("BtnNovo")->isEnabled());
    t.Controle<QLineEdit>("EditCodigo")->setText("7001");
    t.EditCodigoExit();
    EXPECT_TRUE(t.Documento().SomenteConsulta());
    // The mode counts as editing even in a consultation. Code that wants to know whether data may
    // change has to ask `SomenteConsulta` too.
    EXPECT_TRUE(t.EmEdicao());
    EXPECT_FALSE(t.Controle<QToolButton>("BtnDesativa")->isEnabled());
    EXPECT_FALSE(t.Controle<QToolButton>("BtnHistorico")->isEnabled());
    EXPECT_FALSE(t.Controle<TDbEdit>("DBNOMCLI")->isEnabled()) << "a consultation keeps the data locked";
    frm.reset();

    // Adds the registration permission and two more; with these, deactivation and history open up
    // and the data fields unlock.
    Permite({1, 148, 323});
    TfrmParceiro& u = Carrega("7001");
    EXPECT_TRUE(u.Controle<QLabel>("lb_aviso")->isHidden());
    EXPECT_TRUE(u.Controle<QToolButton>("BtnDesativa")->isEnabled());
    EXPECT_TRUE(u.Controle<QToolButton>("BtnHistorico")->isEnabled());
    EXPECT_TRUE(u.Controle<TDbEdit>("DBNOMCLI")->isEnabled());
    frm.reset();

    Permite({});
    // Set before the load, when access is decided, and put back to "1" ahead of the checks so that
    // it does not stay changed.
    DefineConfig("Config", "SenhaOperacao", std::string("0"));
    TfrmParceiro& v = Carrega("7001");
    DefineConfig("Config", "SenhaOperacao", std::string("1"));
    EXPECT_FALSE(v.EmEdicao());
    // The last message is the one that matters, as the list may hold others from the screens
    // above.
    EXPECT_EQ(Textos().back(), "Usuário não tem permissão para acessar o cadastro de parceiros!");
}

TEST_F(TelaParceiroDb, PersonTypeReshapesTheIdentification) {
    TfrmParceiro& t = Carrega("7001");
    ASSERT_EQ(t.Controle<QComboBox>("DBFLGTIP")->currentIndex(), 0);
    // Given a value first, so that the 0 expected for a company proves a reset and not an empty
    // field.
    dm->Clientes.FieldByName("CODSEX").SetAsInteger(1);
    // Sets the box and the field to the same number and then calls the handler itself, so the test
    // doesn't depend on a signal firing. The box index equals the stored type.
    const auto escolhe = [&](int pTipo) {
        t.Controle<QComboBox>("DBFLGTIP")->setCurrentIndex(pTipo);
        dm->Clientes.FieldByName("FLGTIP").SetAsInteger(pTipo);
        t.DBFLGTIPChange();
    };
    escolhe(1);
    // A company has neither sex nor marital status: both fields go to 0 and their boxes are
    // hidden, not just disabled.
    EXPECT_EQ(Campo("CODSEX"), "0");
    EXPECT_EQ(Campo("ESTCIV"), "0");
    EXPECT_TRUE(t.Controle<QComboBox>("DBCODSEX")->isHidden());
    EXPECT_TRUE(t.Controle<QComboBox>("DBESTCIV")->isHidden());
    EXPECT_EQ(t.Controle<QLabel>("lbNome")->text().toStdString(), "Razão Social:");
    EXPECT_EQ(t.Controle<QLabel>("lbNascimento")->text().toStdString(), "Fundação:");
    // the company's name labels show their whole text between the name fields
    const auto cabe = [](QLabel* pRotulo, QWidget* pCampo) {
        // `sizeHint` is the width the label's text needs, so a narrower label would cut it.
        EXPECT_GE(pRotulo->width(), pRotulo->sizeHint().width()) << pRotulo->text().toStdString();
        // `right()` is the last column inside a rectangle: a label at 10 with width 50 ends at 59,
        // so a field at 60 passes and one at 59 fails.
        EXPECT_LT(pRotulo->geometry().right(), pCampo->x()) << pRotulo->text().toStdString();
    };
    cabe(t.Controle<QLabel>("lbNome"), t.Controle<TDbEdit>("DBNOMCLI"));
    cabe(t.Controle<QLabel>("lbSobrenome"), t.Controle<TDbEdit>("DBULTNOM"));
    EXPECT_LT(t.Controle<TDbEdit>("DBNOMCLI")->geometry().right(), t.Controle<QLabel>("lbSobrenome")->x());
    EXPECT_FALSE(t.Controle<QComboBox>("DBPOREMP")->isHidden());
    escolhe(0);
    cabe(t.Controle<QLabel>("lbSobrenome"), t.Controle<TDbEdit>("DBULTNOM"));
    // Going back to a physical person sets the marital status to 1 instead of leaving the
    // company's 0, which would be refused for a person.
    EXPECT_EQ(Campo("ESTCIV"), "1");
    EXPECT_EQ(t.Controle<QComboBox>("DBESTCIV")->currentText().toStdString(), "Solteiro(a)");
    EXPECT_FALSE(t.Controle<QComboBox>("DBESTCIV")->isHidden());
    EXPECT_TRUE(t.Controle<QComboBox>("DBPOREMP")->isHidden());
    EXPECT_EQ(t.Controle<QTabWidget>("Fichario")->tabText(pgSPC).toStdString(), "S&PC");
    // an entity without type
    dm->Clientes.FieldByName("DETTIP").Clear();
    // Both are emptied so that the values found after the change are defaults given by the
    // handler.
    dm->Clientes.FieldByName("ENTISE").Clear();
    escolhe(2);
    EXPECT_EQ(Campo("DETTIP"), "O");
    EXPECT_TRUE(t.Controle<QCheckBox>("cbEntIsenta")->isChecked());
    EXPECT_FALSE(t.Controle<TMappedComboBox>("DBDETTIP")->isHidden());
    EXPECT_EQ(t.Controle<QGroupBox>("gbConjuge")->title().toStdString(), "Contato Principal:");
    // the marital status of a physical person cannot be undefined
    escolhe(0);
    // Index 0 is the undefined status; the handler answers it with a message.
    t.Controle<QComboBox>("DBESTCIV")->setCurrentIndex(0);
    t.DBESTCIVChange();
    EXPECT_EQ(Textos().back(), "Pessoa Física não pode ter Estado Civil Indefinido!");
    // Index 2 is a status with a spouse, which brings the spouse group into view.
    t.Controle<QComboBox>("DBESTCIV")->setCurrentIndex(2);
    dm->Clientes.FieldByName("ESTCIV").SetAsInteger(2);
    t.DBESTCIVChange();
    EXPECT_FALSE(t.Controle<QGroupBox>("gbConjuge")->isHidden());
}

TEST_F(TelaParceiroDb, TheCepFillsRegionStreetTypeAndCity) {
    Exec("UPDATE KV_CFG SET CLI_REGIAO = '1'");
    // Three cities with nested ranges. The code 70550 used below lies in 70000-70999 and in
    // 70500-70600 but not in 70560-70580, so the inner of the two that hold it is chosen:
    // Estreita.
    Exec("INSERT INTO KV_MUN (CODIGO, NOMCID, SIGEST, CODIBG, CEPINI, CODCEP) VALUES "
         "('7000001', 'Larga', 'GO', 7000001, '70000', '70999'), "
         "('7000002', 'Estreita', 'GO', 7000002, '70500', '70600'), "
         "('7000003', 'Adiante', 'GO', 7000003, '70560', '70580')");
    TfrmParceiro& t = Carrega("7001");
    // The address row must exist, since the fields filled below belong to it.
    ASSERT_GT(dm->Enderecos.RecordCount(), 0);
    ambiente.Mensagens.clear();
    // Four digits: the look-up stops with a message before it touches the address.
    t.Controle<TDbEdit>("DBCODCEPCli")->setText("2901");
    t.PreencheMunicipio(t.Controle<TDbEdit>("DBCODCEPCli"));
    EXPECT_EQ(Textos(), std::vector<std::string>{"Informe o CEP com 5 digitos numéricos."});
    TDataSet& e = dm->Enderecos;
    // The dataset has to be in edit mode before fields are assigned. The postal code is set both
    // in the field and in the control, so the two agree when the look-up starts.
    e.Edit();
    e.FieldByName("CODCEP").SetAsString("29010");
    e.FieldByName("CODLOG").SetAsString("120");
    t.Controle<TDbEdit>("DBCODCEPCli")->setText("29010");
    // the city box starts empty, as on a new address
    auto* cidade = t.Controle<TLookupComboBox>("DBCODIBG");
    // Emptied so that a city shown afterwards can come from the look-up alone.
    cidade->setCurrentIndex(-1);
    t.PreencheMunicipio(t.Controle<TDbEdit>("DBCODCEPCli"));
    // One look-up fills the region, the street type and the city with its state.
    EXPECT_EQ(e.FieldByName("REGIAO").AsString(), "31");
    EXPECT_EQ(t.Controle<QComboBox>("cbRegiao")->currentText().toStdString(), "Grande Vitória");
    EXPECT_EQ(e.FieldByName("TIPLOG").AsString(), "Avenida");
    EXPECT_EQ(e.FieldByName("NOMCID").AsString(), "VITORIA");
    EXPECT_EQ(e.FieldByName("SIGEST").AsString(), "ES");
    // the city box beside the city code shows the city found
    ASSERT_GE(cidade->currentIndex(), 0);
    // The box must sit on the same city as the row, not just on some entry.
    EXPECT_EQ(cidade->KeyValue().AsString(), e.FieldByName("CODIBG").AsString());
    const QString vitoria = cidade->currentText();
    EXPECT_FALSE(vitoria.isEmpty());
    t.Controle<TDbEdit>("DBCODCEPCli")->setText("70550");
    t.PreencheMunicipio(t.Controle<TDbEdit>("DBCODCEPCli"));
    EXPECT_EQ(e.FieldByName("CODCID").AsString(), "7000002");
    // The city was stored as "Estreita" and arrives in capitals.
    EXPECT_EQ(e.FieldByName("NOMCID").AsString(), "ESTREITA");
    // a city outside the list of cities leaves the box empty, not on the earlier city
    EXPECT_NE(cidade->currentText(), vitoria);
    // The list is not emptied by reading it here, so a size of 1 means that neither successful
    // look-up added a message to the five-digit one.
    EXPECT_EQ(Textos().size(), 1u);
    // the foreign layout drops the Brazilian keys
    t.Brasileira(1, false);
    // The flag is "T" for a foreign address. The city code is made null, so the Brazilian city
    // found above does not remain on it.
    EXPECT_EQ(e.FieldByName("FLGNAC").AsString(), "T");
    EXPECT_TRUE(e.FieldByName("CODCID").IsNull());
    EXPECT_FALSE(t.Controle<TDbEdit>("DBESTRANCli")->isHidden());
    EXPECT_TRUE(t.Controle<TDbEdit>("DBCODCEPCli")->isHidden());
    // The foreign layout also moves controls, so the street and state fields are checked by
    // position.
    EXPECT_EQ(t.Controle<TDbEdit>("DBENDERECli")->y(), 48);
    EXPECT_EQ(t.Controle<TMappedComboBox>("DBSIGESTCli")->x(), 468);
}

// The screen shown for real on a desktop's screen.
class TelaParceiroNaTelaDb : protected korvel::test::TelaDesktop, public TelaParceiroDb {};

TEST_F(TelaParceiroNaTelaDb, TheProspectingDatesShowAWholeDateInsideTheirBox) {
    // Stops here when the process does not have the desktop screen, since the measurements below
    // would mean nothing.
    ASSERT_TRUE(NaTelaDesktop()) << "the test needs the screen of its own process";
    TfrmParceiro& t = Carrega("7001");
    t.move(0, 0);
    t.show();
    t.Controle<QTabWidget>("Fichario")->setCurrentIndex(pgIdentificacao);
    // Lets the show and the page change take effect before any geometry is read.
    QApplication::processEvents();
    EXPECT_TRUE(AreaDesktop().contains(t.frameGeometry()));
    auto* caixa = t.Controle<QGroupBox>("gbProspeccao");
    QWidget* pagina = caixa->parentWidget();
    // A widget's geometry is given in its parent's coordinates, so it is compared with the
    // parent's `rect()`, which starts at 0,0.
    EXPECT_TRUE(pagina->rect().contains(caixa->geometry()));
    // clear of the other controls, as the whole-screen checks count it (more than 2 px both ways)
    const auto sobrepostos = [](const QWidget* a, const QWidget* b) {
        // Rectangles that don't meet give an empty intersection. A shared strip of 2 by 30 pixels
        // still passes, while 3 by 3 counts as an overlap.
        const QRect comum = a->geometry().intersected(b->geometry());
        return comum.width() > 2 && comum.height() > 2;
    };
    // Direct children share one coordinate system; deeper ones are placed relative to their own
    // parents and could not be compared this way.
    for (QWidget* w : pagina->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w != caixa && w->isVisible()) {
            EXPECT_FALSE(sobrepostos(w, caixa)) << w->objectName().toStdString();
        }
    }
    // The birth date field serves as the measure for the two prospecting dates.
    const QWidget* nascimento = t.Controle<QWidget>("DBDATNAS");
    for (const char* nome : {"dt_DePP", "dt_AtePP"}) {
        auto* data = t.Controle<QLineEdit>(nome);
        data->setText("28/12/2026");
        EXPECT_TRUE(data->isVisible()) << nome;
        EXPECT_TRUE(caixa->rect().contains(data->geometry())) << nome;
        EXPECT_GE(data->width(), nascimento->width()) << nome << ": as wide as the other date fields";
        EXPECT_GE(data->height(), nascimento->height()) << nome;
        // the edit's text area (less the frame, the text margins and Qt's 2 px a side) holds the whole date and
        // the empty edit's "DD/MM/YYYY"
        QStyleOptionFrame opcao;
        opcao.initFrom(data);
        // `initFrom` does not set the frame width. Left at 0, the contents area would come out too
        // wide and a cut date could pass.
        opcao.lineWidth = data->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opcao, data);
        const QRect texto = data->style()->subElementRect(QStyle::SE_LineEditContents, &opcao, data);
        // The 4 is Qt's 2 pixels on each side: a contents area 80 wide with no text margins leaves
        // 76 for the date.
        const int livre = texto.width() - data->textMargins().left() - data->textMargins().right() - 4;
        for (const QString& s : {data->text(), data->placeholderText()})
            EXPECT_GE(livre, data->fontMetrics().horizontalAdvance(s)) << nome << ": " << s.toStdString();
        // The same overlap rule, now among the controls inside the group box.
        for (QWidget* w : caixa->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w != data && w->isVisible()) {
                EXPECT_FALSE(sobrepostos(w, data)) << nome << " and " << w->objectName().toStdString();
            }
        }
    }
    EXPECT_TRUE(caixa->rect().contains(t.Controle<QWidget>("cb_UsuPP")->geometry()));
}

} // namespace
