// The partner screen's addresses against the private cluster with the demo customers, offscreen: the first and
// later addresses, deletion, deactivation, the kinds, the return-of-mail marks, the main and preferred addresses,
// the district check, the state and city fields and the availability grid.
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/data/EditMode.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TLookupComboBox.h"
#include "platform/ui/TMappedComboBox.h"
#include "platform/ui/TRecordView.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/tests/PesquisaTesteBanco.h"
#include "sales/customers/tests/TelaParceiroTeste.h"
#include "sales/foundation/ValoresAtuais.h"

#include <QComboBox>
#include <QTableWidget>
#include <QToolButton>

namespace {

// Each test drives the real customer form over the demo data. Carrega builds a data module and a
// form for one customer code, the test calls the form's handlers as if the user had clicked, and
// the results are read from the data sets in dm or, after Aplica, from the tables. Branch, user,
// permissions and current partner live outside the fixture, so SetUp fixes them and TearDown
// clears the permissions and the current partner for the next test.
class EnderecosParceiroDb : public korvel::test::PesquisaBanco {
protected:
    void SetUp() override {
        PesquisaBanco::SetUp();
        Exec("SELECT carrega_demo_cadastro_parceiros()");
        Sessao().FilialAtual = "001";
        Sessao().UsuarioFilial = "001";
        // Codes are right-aligned with blanks to six characters, so user 1 is five blanks and a
        // digit, and customer 7001 is '  7001' in the SQL further down.
        Sessao().UsuarioCodigo = "     1";
        // Permission 261 is the one the deactivate button asks for; a later test takes it away to
        // see the click do nothing.
        Permite({1, 261});
        DefineParceiroAtual("", "");
    }
    void TearDown() override {
        // The form was built with a plain pointer to the data module, so it has to go first.
        frm.reset();
        dm.reset();
        Sessao().Permissoes.assign(TSessao::QuantidadePermissoes, false);
        DefineParceiroAtual("", "");
        PesquisaBanco::TearDown();
    }
    // Replaces the whole permission set instead of adding to it. The numbers count from 1 while
    // the vector counts from 0, so 261 sets element 260; a number must lie between 1 and
    // QuantidadePermissoes.
    static void Permite(std::initializer_list<int> pNumeros) {
        Sessao().Permissoes.assign(TSessao::QuantidadePermissoes, false);
        for (int n : pNumeros)
            Sessao().Permissoes[n - 1] = true;
    }
    // Drops the old form before the assignment to dm destroys the data module it points to. The
    // returned reference lasts until the next Carrega or TearDown, so a test that loads a second
    // customer must go on with the new reference. The code is typed without its blanks, and
    // EditCodigoExit does the loading.
    TfrmParceiro& Carrega(const char* pCodigo) {
        frm.reset();
        dm = std::make_unique<TdmParceiro>(&dmGeral().Db);
        frm = std::make_unique<TfrmParceiro>(dm.get());
        frm->FormShow();
        frm->Controle<QLineEdit>("EditCodigo")->setText(pCodigo);
        frm->EditCodigoExit();
        return *frm;
    }
    // Reads the row that is current in Enderecos, so the Locate, insertion or handler call before
    // it decides which address is meant.
    std::string End(const char* pNome) { return dm->Enderecos.FieldByName(pNome).AsString(); }
    std::string Valor(const std::string& pSql) { return korvel::test::Scalar(dmGeral().Db, pSql, "<nenhum>"); }
    // The form's changes wait in the data set's cache. An open edit is posted first so that
    // ApplyUpdates sends it too, and CommitUpdates then clears the cache so the same rows are not
    // sent again.
    void Aplica(TDataSet& d) {
        if (IsEditing(d))
            d.Post();
        d.ApplyUpdates();
        d.CommitUpdates();
    }
    // A new address filled in as the user does.
    void NovoEndereco(TfrmParceiro& t, int pTipo, const char* pRua) {
        // The add button refuses while an address still has no kind. Choosing the kind here,
        // before the other fields, is what lets a test call this helper twice in a row.
        t.btIncluiEnderecoClick();
        t.DBDESENDCloseUp(pTipo);
        dm->Enderecos.FieldByName("ENDERE").SetAsString(pRua);
        dm->Enderecos.FieldByName("NUMERO").SetAsString("10");
        dm->Enderecos.FieldByName("NOMCID").SetAsString("Serra");
        dm->Enderecos.Post();
    }

    // Declared before frm: members are destroyed in reverse order, so the form would still go
    // before its data module if TearDown did not run to its end.
    std::unique_ptr<TdmParceiro> dm;
    std::unique_ptr<TfrmParceiro> frm;
};

// Loads customers that have no row in kv_end. The load itself has to make address 1, taking its
// kind from the person type: 11 for FLGTIP 0 and 12 for FLGTIP 1.
TEST_F(EnderecosParceiroDb, ACustomerWithoutAddressesGetsAFirstAddressOfItsPersonKind) {
    Exec("INSERT INTO kv_cli (filcli, codcli, nomcli, numdoc, insest, flgtip, codpai, estran, signat) VALUES "
         "('001', '  7010', 'JOANA', '52998224725', '998877', 0, '1058', 'F', 2), "
         "('001', '  7011', 'ACME LTDA', '11444777000161', '123456', 1, '1058', 'F', 2), "
         "('001', '  7012', 'SEM TIPO', '11144477735', NULL, 0, '1058', 'F', 2)");
    const struct {
        const char* Codigo;
        const char* Tipo;
        const char* Documento;
        const char* Inscricao;
    } casos[] = {// a natural person's registration is taken, then left by the person type's rules
                 {"7010", "11", "52998224725", ""},
                 {"7011", "12", "11444777000161", "123456"}};
    for (const auto& c : casos) {
        Carrega(c.Codigo);
        ASSERT_EQ(dm->Enderecos.RecordCount(), 1) << c.Codigo;
        EXPECT_EQ(End("NUMEND"), "1");
        EXPECT_EQ(End("TIPEND"), c.Tipo) << c.Codigo;
        // NOVO is "T" because the load made this row and did not read it from kv_end.
        EXPECT_EQ(End("NOVO"), "T");
        EXPECT_EQ(End("CODPAI"), "1058");
        for (const char* m : {"ENDCOB", "ENDCOR", "USA_NF"})
            EXPECT_EQ(End(m), "T") << m;
        EXPECT_EQ(End("NUMDOC"), c.Documento);
        EXPECT_EQ(End("INSEST"), c.Inscricao);
    }
    // The loop leaves the form on customer 7011, whose first address carries registration 123456,
    // so the clearing below has a value to remove.
    frm->btIncluiEnderecoClick();
    EXPECT_EQ(dm->Enderecos.RecordCount(), 2);
    EXPECT_EQ(End("NUMEND"), "2");
    // the customer's registration leaves its addresses, the current one staying current
    frm->LimpaInscricaoEnderecos();
    EXPECT_EQ(End("NUMEND"), "2");
    ASSERT_TRUE(dm->Enderecos.Locate("NUMEND", Variant(1)));
    EXPECT_TRUE(dm->Enderecos.FieldByName("INSEST").IsNull());
    ASSERT_TRUE(dm->Enderecos.Locate("NUMEND", Variant(2)));
    // An address without a kind is described by its number, here "End. 2".
    EXPECT_EQ(End("DESEND"), "End. 2");
    EXPECT_TRUE(dm->Enderecos.FieldByName("TIPEND").IsNull());
    // the second has no kind yet: nothing more is added
    ambiente.Mensagens.clear();
    frm->btIncluiEnderecoClick();
    EXPECT_EQ(dm->Enderecos.RecordCount(), 2);
    EXPECT_EQ(Textos(), std::vector<std::string>{"Informe os dados do endereço."});

    // With kind 11 gone from td_end, a natural person has no default kind to receive, and the new
    // address gets kind 0.
    Exec("DELETE FROM td_end WHERE codtab = 11");
    Carrega("7012");
    EXPECT_EQ(End("TIPEND"), "0");
}

// Customer 7002 has an open invoice on address 1 and a deactivated address 2, while the only
// stored address of 7001 is its main one. Between them they reach both refusals and the change in
// both directions.
TEST_F(EnderecosParceiroDb, AnAddressWithAnOpenInvoiceOrMainStaysActiveAndOthersToggle) {
    TfrmParceiro& t = Carrega("7002");
    ASSERT_TRUE(dm->Enderecos.Locate("NUMEND", Variant(1)));
    ambiente.Mensagens.clear();
    t.bt_desativaendClick();
    EXPECT_EQ(Textos(),
              std::vector<std::string>{"Não é possível desativar um endereço que tenha alguma fatura em aberto!"});
    EXPECT_EQ(End("SIGNAT"), "2");
    // the deactivated second address comes back
    ASSERT_TRUE(dm->Enderecos.Locate("NUMEND", Variant(2)));
    // Called after Locate so that the button's caption follows the row: "Ativar" on a deactivated
    // address, "Desativar" on an active one.
    t.gd_EnderecosRowChanged();
    EXPECT_EQ(t.Controle<QToolButton>("bt_desativaend")->text().toStdString(), "Ativar");
    t.bt_desativaendClick();
    // Activating writes 0 to SIGNAT, and deactivating writes -1 to the new address further down.
    EXPECT_EQ(End("SIGNAT"), "0");
    EXPECT_EQ(t.Controle<QToolButton>("bt_desativaend")->text().toStdString(), "Desativar");
    ambiente.Mensagens.clear();
    t.btExcluiEnderecoClick();
    EXPECT_EQ(Textos(), std::vector<std::string>{"Endereço já gravado não pode ser excluído"});
    EXPECT_EQ(dm->Enderecos.RecordCount(), 2);
    // Until this point the change exists only in the data set; the query after it reads the table.
    Aplica(dm->Enderecos);
    EXPECT_EQ(Valor("SELECT signat FROM kv_end WHERE codcli = '  7002' AND numend = 2"), "0");

    // This load destroys the form behind t, so the rest of the test uses u or frm, which are the
    // same form.
    TfrmParceiro& u = Carrega("7001");
    ambiente.Mensagens.clear();
    u.bt_desativaendClick();
    EXPECT_EQ(Textos(), std::vector<std::string>{"Não é possível desativar um endereço principal!"});
    EXPECT_EQ(End("SIGNAT"), "2");
    NovoEndereco(*frm, 13, "  RUA NOVA  ");
    frm->bt_desativaendClick();
    EXPECT_EQ(End("SIGNAT"), "-1");
    // ENDCOMPLETO joins kind, street, number and city as they were typed. Four blanks follow the
    // colon: two of the format and two typed before the street.
    EXPECT_EQ(End("ENDCOMPLETO"), "COBRANÇA:    RUA NOVA  , 10 - Serra");
    // The address key is branch 001, customer '  7001', address branch 001 and the number
    // right-aligned in five characters.
    EXPECT_EQ(End("CODENDERECO"), "001  7001001    2");
    Aplica(dm->Enderecos);
    // The stored street has lost the blanks typed around it, although the screen still showed them
    // before the save.
    EXPECT_EQ(Valor("SELECT signat || '|' || endere FROM kv_end WHERE codcli = '  7001' AND numend = 2"),
              "-1|RUA NOVA");
    // without permission 261 nothing changes
    Permite({1});
    frm->bt_desativaendClick();
    EXPECT_EQ(End("SIGNAT"), "-1");
}

// Compares a refused kind on two rows: a new row loses its kind, while a saved row goes back to
// the kind it was stored with.
TEST_F(EnderecosParceiroDb, ANewRowIsDeletedAndADeactivatedKindIsRefused) {
    TfrmParceiro& t = Carrega("7001");
    t.btIncluiEnderecoClick();
    ASSERT_EQ(dm->Enderecos.RecordCount(), 2);
    t.DBDESENDCloseUp(13);
    EXPECT_EQ(End("TIPEND"), "13");
    EXPECT_EQ(End("DESEND"), "COBRANÇA");
    ambiente.Mensagens.clear();
    t.DBDESENDCloseUp(14);
    EXPECT_EQ(Textos(), std::vector<std::string>{"Tipos de endereço desativados não podem ser utilizados"});
    EXPECT_TRUE(dm->Enderecos.FieldByName("TIPEND").IsNull());
    // The row was never saved, so it may be deleted; the test before this one shows the refusal
    // for a stored address.
    t.btExcluiEnderecoClick();
    EXPECT_EQ(dm->Enderecos.RecordCount(), 1);
    // a saved row gets its stored kind back
    t.DBDESENDCloseUp(13);
    // Kind 13 was picked just before, but the refusal of 14 goes back to the stored 11 and not to
    // the last choice.
    t.DBDESENDCloseUp(14);
    EXPECT_EQ(End("TIPEND"), "11");
    EXPECT_EQ(End("DESEND"), "RESIDÊNCIA");
    // the kind list holds the kinds with a use description only, with their columns
    EXPECT_TRUE(dm->Tipo_Endereco.Locate("CODTAB", Variant(13)));
    EXPECT_EQ(dm->Tipo_Endereco.FieldByName("DUPLICIDADE").AsString(), "SIM");
    EXPECT_EQ(dm->Tipo_Endereco.FieldByName("DESDOM").AsString(), "Pessoa Jurídica");
    // A deactivated kind stays in the list, marked "Desativo"; it is the choice that gets refused.
    EXPECT_TRUE(dm->Tipo_Endereco.Locate("CODTAB", Variant(14)));
    EXPECT_EQ(dm->Tipo_Endereco.FieldByName("STATUS").AsString(), "Desativo");
}

// Stored addresses 1 and 3 leave a gap on purpose. The next number has to be 4, the largest plus
// one, where a count of rows plus one would repeat 3.
TEST_F(EnderecosParceiroDb, TheMainAddressIsTakenByItsKeyAndOnlyActiveZeroSignatAddressesAreOffered) {
    Exec("INSERT INTO kv_end (filcli, codcli, filend, numend, tipend, endere, numero, nomcid, signat) VALUES "
         "('001', '  7001', '001', 3, 13, 'RUA CINCO', '5', 'Serra', 5)");
    TfrmParceiro& t = Carrega("7001");
    ASSERT_TRUE(dm->Enderecos.Locate("NUMEND", Variant(1)));
    EXPECT_EQ(End("ENDCOMPLETO"), "RESIDÊNCIA:  SETE DE SETEMBRO,210 - Vitória");
    // Two identical addresses differ only in their number, so the main address can be told apart
    // by its key but not by its text.
    NovoEndereco(t, 13, "RUA IGUAL");
    NovoEndereco(t, 13, "RUA IGUAL");
    ASSERT_TRUE(dm->Enderecos.Locate("NUMEND", Variant(3)));
    t.gd_EnderecosRowChanged();
    // SIGNAT 5 still counts as active for the button, although the address is not offered as main
    // address below.
    EXPECT_EQ(t.Controle<QToolButton>("bt_desativaend")->text().toStdString(), "Desativar");
    // The drop-down handler fills vtEnderecoPrincipal, so it has to run before the list is read.
    t.DBENDPRIBeforeDropDown();
    TDataSet& v = dm->vtEnderecoPrincipal;
    std::vector<std::string> oferecidos;
    for (v.First(); !v.Eof(); v.Next())
        oferecidos.push_back(v.FieldByName("NUMEND").AsString() + " " + v.FieldByName("ENDCOMPLETO").AsString());
    // the saved rows carry signat 2 and 5: only the new ones, without signat, numbered after the largest, are offered
    EXPECT_EQ(oferecidos,
              (std::vector<std::string>{"4 COBRANÇA:  RUA IGUAL, 10 - Serra", "5 COBRANÇA:  RUA IGUAL, 10 - Serra"}));
    // Building the list leaves Enderecos on address 1, although 3 was current before.
    EXPECT_EQ(End("NUMEND"), "1");
    // Picks the second of the equal addresses by its key. The customer receives both the number
    // and the whole key, and the current address does not move.
    t.DBENDPRICloseUp("001  7001001    5");
    EXPECT_EQ(dm->Clientes.FieldByName("NUMEND").AsString(), "5");
    EXPECT_EQ(dm->Clientes.FieldByName("CODENDERECO").AsString(), "001  7001001    5");
    EXPECT_EQ(End("NUMEND"), "1");
    // the limits' list marks a deactivated address
    ASSERT_TRUE(dm->Enderecos.Locate("NUMEND", Variant(4)));
    // The row is left in edit without a Post, and the limits' list still has to show it as
    // deactivated.
    dm->Enderecos.Edit();
    dm->Enderecos.FieldByName("SIGNAT").SetAsInteger(-1);
    t.CarregaEnderecosLimite();
    EXPECT_EQ(End("NUMEND"), "4");
    ASSERT_TRUE(dm->EnderecoLim.Locate("NUMEND", Variant(4)));
    EXPECT_EQ(dm->EnderecoLim.FieldByName("DESEND").AsString(), "COBRANÇA --> Desativado");
}

TEST_F(EnderecosParceiroDb, MarksRegionAndStreetCode) {
    TfrmParceiro& t = Carrega("7001");
    ASSERT_GE(t.Controle<QComboBox>("DBREGAR")->count(), 3);
    EXPECT_EQ(t.Controle<QComboBox>("DBREGAR")->itemText(0).toStdString(), "<Endereço OK>");
    // The cases run one after the other on the same address. Each empty result follows a real
    // mark, so it shows that the old code and type were both removed, for the OK entry as well as
    // for an unknown text.
    const struct {
        const char* Texto;
        const char* Codigo;
        const char* Tipo;
    } casos[] = {{"Mudou-se", "1", "F"},
                 {"<Endereço OK>", "", ""},
                 {"Endereço insuficiente", "2", "F"},
                 {"qualquer coisa", "", ""}};
    for (const auto& c : casos) {
        t.DBREGARCloseUp(c.Texto);
        EXPECT_EQ(End("CODARC"), c.Codigo) << c.Texto;
        EXPECT_EQ(End("TIPARC"), c.Tipo) << c.Texto;
    }
    t.DBREGARCloseUp("Mudou-se");
    // Goes the other way from DBREGARCloseUp: the stored code and type choose the text shown in
    // the combo.
    t.MostraARCEndereco();
    EXPECT_EQ(t.Controle<QComboBox>("DBREGAR")->currentText().toStdString(), "Mudou-se");

    EXPECT_TRUE(t.RegiaoEditavel());
    dm->Cfg.Edit();
    // The trailing blank is deliberate: "2 " must lock the region just as "2" does.
    dm->Cfg.FieldByName("CLI_REGIAO").SetAsString("2 ");
    dm->Cfg.Post();
    EXPECT_FALSE(t.RegiaoEditavel());
    EXPECT_FALSE(t.Controle<QComboBox>("cbRegiao")->isEnabled());

    ambiente.Mensagens.clear();
    // Two digits, one fewer than the three the message asks for.
    t.Controle<TDbEdit>("DBCODLOGCli")->setText("12");
    t.DBCODLOGCliExit();
    EXPECT_EQ(Textos(), std::vector<std::string>{"Informe 3 digitos numéricos."});
}

// First without permission 191, where the click leaves the data set in browse state, then with it
// for two branches.
TEST_F(EnderecosParceiroDb, PreferredAddressesGetKeysFromTheDatabaseAndNeedPermission191) {
    TfrmParceiro& t = Carrega("7001");
    t.btIncluiEndPrefClick();
    EXPECT_EQ(dm->qrEndPref.State(), dsBrowse);
    Permite({1, 191});
    for (const char* filial : {"001", "002"}) {
        t.btIncluiEndPrefClick();
        t.cbFilEndPrefCloseUp(filial);
        t.cbEndPrefCloseUp("001", 1);
        dm->qrEndPref.Post();
    }
    // SEQUEN is not set anywhere in this test. After the save the query counts distinct keys that
    // are not blank: 2 means that each row got its own, where a repeated key would give 1.
    Aplica(dm->qrEndPref);
    EXPECT_EQ(Valor("SELECT COUNT(DISTINCT sequen) || '|' || MIN(codfil) || '|' || MIN(numend) FROM kv_enp WHERE "
                    "codcli = '  7001' AND btrim(sequen) <> ''"),
              "2|001|1");
}

TEST_F(EnderecosParceiroDb, DistrictsAreFoundWithoutAccentsOrCase) {
    // The district check needs only the data and a test double of the screen, so no form is built.
    TdmParceiro dados(&dmGeral().Db);
    korvel::test::TTelaParceiroTeste tela;
    TDocumentoParceiro documento(dados, tela);
    // An empty city or state sets no condition: "centro" alone is found. A state that is given
    // must match, so BELA VISTA is found under "sp" but not under "ES".
    const struct {
        const char* Bairro;
        const char* Cidade;
        const char* Estado;
        bool Existe;
    } casos[] = {
        {"Bela Vista", "SAO PAULO", "", true},
        {"BELA VISTA", "são paulo", "sp", true},
        {"BELA VISTA", "Vitória", "", false},
        {"NAO HA", "SAO PAULO", "SP", false},
        {"centro", "", "", true},
        {"BELA VISTA", "", "ES", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(documento.ExisteBairro("", c.Cidade, c.Bairro, c.Estado), c.Existe) << c.Bairro << "/" << c.Cidade;
}

// Address 1 of customer 7001 is in Vitória, ES. Choosing ES again must keep the city, and choosing
// SP must empty both its code and its name.
TEST_F(EnderecosParceiroDb, AnotherStateEmptiesTheCityAndTheListOffersTheStatesCities) {
    TfrmParceiro& t = Carrega("7001");
    t.cbUFChange("ES");
    EXPECT_EQ(End("CODIBG"), "3205309");
    EXPECT_EQ(End("NOMCID"), "Vitória");
    // Filters qr_IBG down to the cities of the address's state, which are then read in the order
    // they are offered.
    t.DBCODIBGBeforeDropDown();
    std::vector<std::string> cidades;
    for (dm->qr_IBG.First(); !dm->qr_IBG.Eof(); dm->qr_IBG.Next())
        cidades.push_back(dm->qr_IBG.FieldByName("VIRTUAL").AsString());
    EXPECT_EQ(cidades, (std::vector<std::string>{"Serra", "Vitória"}));
    t.DBCODIBGCloseUp("");
    t.cbUFChange("SP");
    EXPECT_TRUE(dm->Enderecos.FieldByName("CODIBG").IsNull());
    EXPECT_TRUE(dm->Enderecos.FieldByName("NOMCID").IsNull());
    EXPECT_EQ(End("SIGEST"), "SP");
    t.DBCODIBGBeforeDropDown();
    EXPECT_EQ(dm->qr_IBG.RecordCount(), 2);
    // The chosen code brings the city's name with it, and closing the list lifts the filter. The
    // full list then has at least 4 rows: two of ES and two of SP.
    t.DBCODIBGCloseUp("3550308");
    EXPECT_EQ(End("CODIBG"), "3550308");
    EXPECT_EQ(End("NOMCID"), "SAO PAULO");
    EXPECT_FALSE(dm->qr_IBG.Filtered());
    EXPECT_GE(dm->qr_IBG.RecordCount(), 4);
    // an empty state offers no city and clears the code, keeping the name
    t.cbUFExit("");
    EXPECT_TRUE(dm->Enderecos.FieldByName("CODIBG").IsNull());
    EXPECT_EQ(End("NOMCID"), "SAO PAULO");
    dm->Enderecos.FieldByName("SIGEST").Clear();
    t.DBCODIBGBeforeDropDown();
    EXPECT_EQ(dm->qr_IBG.RecordCount(), 0);
}

TEST_F(EnderecosParceiroDb, TheStateComboEmptiesTheCityOnlyForAnotherState) {
    TfrmParceiro& t = Carrega("7001");
    // Qt sends activated only when the user picks an entry. Setting the value in code does not, so
    // the signal is emitted by hand with the index just set.
    const auto escolhe = [&t](const char* pEstado) {
        t.Controle<TMappedComboBox>("DBSIGESTCli")->SetValue(pEstado);
        Q_EMIT t.Controle<TMappedComboBox>("DBSIGESTCli")
            ->activated(t.Controle<TMappedComboBox>("DBSIGESTCli")->currentIndex());
    };
    escolhe("ES");
    EXPECT_EQ(End("CODIBG"), "3205309");
    EXPECT_EQ(End("NOMCID"), "Vitória");
    escolhe("SP");
    EXPECT_EQ(End("SIGEST"), "SP");
    EXPECT_TRUE(dm->Enderecos.FieldByName("CODIBG").IsNull());
    EXPECT_TRUE(dm->Enderecos.FieldByName("NOMCID").IsNull());
}

// Address 12 begins with the same digit as address 1, so a filter comparing only the beginning of
// the number would return two rows for 1.
TEST_F(EnderecosParceiroDb, TheExtraFieldsFollowTheCurrentAddress) {
    Exec("INSERT INTO kv_end (filcli, codcli, filend, numend, tipend, endere, numero, nomcid) VALUES "
         "('001', '  7001', '001', 12, 13, 'RUA DOZE', '12', 'Serra')");
    // The column is added before Carrega, so the load already finds PORTAR in the table.
    Exec("ALTER TABLE tp_end ADD portar VARCHAR(30)");
    Exec("INSERT INTO tp_end (filcli, codcli, codfil, numend, portar) VALUES "
         "('001', '  7001', '001', 1, 'SIM'), ('001', '  7001', '001', 12, 'NAO')");
    TfrmParceiro& t = Carrega("7001");
    const struct {
        int Numero;
        const char* Portaria;
    } casos[] = {{1, "SIM"}, {12, "NAO"}};
    for (const auto& c : casos) {
        ASSERT_TRUE(dm->Enderecos.Locate("NUMEND", Variant(c.Numero)));
        t.FiltraEnderecoPersonalizado();
        ASSERT_EQ(dm->EnderecoTP.RecordCount(), 1) << c.Numero;
        EXPECT_EQ(dm->EnderecoTP.FieldByName("NUMEND").AsInteger(), c.Numero);
        EXPECT_EQ(dm->EnderecoTP.FieldByName("PORTAR").AsString(), c.Portaria);
    }
}

// Row n of the grid covers minutes 15(n-1) to 15n. An interval marks rows from start/15 rounded
// down, plus 1, to end/15 rounded up: 490 to 545 gives 33 to 37, and 0 to 15 marks row 1 alone
// because the end is not included.
TEST_F(EnderecosParceiroDb, TheAvailabilityGridMarksTheQuarterHoursOfEachInterval) {
    const struct {
        int Inicio, Fim, Primeira, Ultima;
    } casos[] = {{480, 720, 33, 48}, {490, 545, 33, 37}, {1380, 1439, 93, 96}, {0, 15, 1, 1}};
    for (const auto& c : casos) {
        // Removes the interval of the case before, so the grid shows one interval at a time.
        Exec("DELETE FROM kv_hre");
        Exec("INSERT INTO kv_hre (codfil, sequen, filcli, codcli, filend, numend, diasem, horini, horfim) VALUES "
             "('001', '1', '001', '  7001', '001', 1, 1, '" +
             std::to_string(c.Inicio) + "', '" + std::to_string(c.Fim) + "')");
        TfrmParceiro& t = Carrega("7001");
        t.MontaGradeDisponibilidade();
        std::vector<int> marcadas;
        // Row 0 and column 0 hold the headings, so the marks are looked for from 1. DIASEM 1 falls
        // in column 2.
        for (int r = 1; r <= 96; ++r)
            for (int col = 1; col <= 7; ++col)
                if (t.GradeHoras()[r][col] == "M") {
                    EXPECT_EQ(col, 2);
                    marcadas.push_back(r);
                }
        // Stops here when nothing is marked, since front and back of an empty vector are
        // undefined.
        ASSERT_FALSE(marcadas.empty()) << c.Inicio;
        EXPECT_EQ(marcadas.front(), c.Primeira) << c.Inicio;
        EXPECT_EQ(marcadas.back(), c.Ultima) << c.Inicio;
        // The number of marks equals the length of the range, so there is no gap in it: rows 33 to
        // 48 are 16 marks.
        EXPECT_EQ(static_cast<int>(marcadas.size()), c.Ultima - c.Primeira + 1);
        EXPECT_EQ(t.Controle<QTableWidget>("gdHoras")->item(0, 7)->text().toStdString(), " Sáb");
        EXPECT_EQ(t.Controle<QTableWidget>("gdHoras")->item(96, 0)->text().toStdString(), "23:45 - 24:00");
        EXPECT_EQ(t.Controle<QTableWidget>("gdHoras")->item(c.Primeira, 2)->text().toStdString(), "M");
    }
    ambiente.Mensagens.clear();
    // The grid is for display only here: a double click just says where the hours are marked.
    frm->gdHorasDblClick();
    EXPECT_EQ(Textos(),
              std::vector<std::string>{
                  "As disponibilidades devem ser marcadas em Principal -> Parceiro -> Disponibilidade de Entrega."});
}

} // namespace

// Checks that the load by itself fills the main address and the region, and that a region choice
// is stored or refused according to CLI_REGIAO. The test stands outside the unnamed namespace, but
// the fixture remains visible to the end of the same source file.
TEST_F(EnderecosParceiroDb, TheLoadShowsTheMainAddressAndTheRegionFollowsTheAddress) {
    TfrmParceiro& t = Carrega("7003");
    // the spouse's one address, SIGNAT 0, is the main address of the customer
    EXPECT_EQ(dm->Clientes.FieldByName("CODENDERECO").AsString(), "001  7003001    1");
    EXPECT_EQ(t.Controle<TLookupComboBox>("DBENDPRI")->currentText().toStdString(), End("ENDCOMPLETO"));
    // Without this check, two empty texts would satisfy the comparison above.
    EXPECT_FALSE(t.Controle<TLookupComboBox>("DBENDPRI")->currentText().isEmpty());
    EXPECT_EQ(t.Controle<QComboBox>("cbRegiao")->currentText().toStdString(), "Grande Vitória");

    // a choice is stored in the address; a text naming no region clears it
    t.cbRegiaoCloseUp("Grande Vitória");
    EXPECT_EQ(End("REGIAO"), "31");
    t.cbRegiaoCloseUp("Nenhuma");
    EXPECT_TRUE(dm->Enderecos.FieldByName("REGIAO").IsNull());
    t.MostraRegiaoEndereco();
    EXPECT_EQ(t.Controle<QComboBox>("cbRegiao")->currentIndex(), -1);

    // with CLI_REGIAO "2" the region stays as it is
    Exec("UPDATE kv_cfg SET cli_regiao = '2'");
    TfrmParceiro& u = Carrega("7003");
    u.cbRegiaoCloseUp("Nenhuma");
    EXPECT_EQ(End("REGIAO"), "31");

    // an address not offered as main address shows none
    TfrmParceiro& v = Carrega("7001");
    EXPECT_EQ(v.Controle<TLookupComboBox>("DBENDPRI")->currentIndex(), -1);
}

TEST_F(EnderecosParceiroDb, TheAddressPanelIsCentredAndThePreferredGridIsGrey) {
    TfrmParceiro& t = Carrega("7001");
    QWidget* ficha = t.Controle<QWidget>("pnEnderecoCli")->parentWidget();
    ASSERT_NE(ficha, nullptr);
    // The parent is made 41 wider and 20 higher than the panel. Half of each, rounded down, is the
    // expected position: 20 and 10.
    ficha->resize(t.Controle<QWidget>("pnEnderecoCli")->width() + 41,
                  t.Controle<QWidget>("pnEnderecoCli")->height() + 20);
    t.fgdFichaEndResize();
    EXPECT_EQ(t.Controle<QWidget>("pnEnderecoCli")->pos(), QPoint(20, 10));
    // the preferred addresses are read-only in the grid: their cells are painted in button face
    ASSERT_TRUE(t.Controle<TDbGrid>("gdEndPref")->OnCalcCellColors);
    TCellStyle estilo;
    // The colour handler is called directly with an empty style, so the result can be checked
    // without painting the grid.
    t.Controle<TDbGrid>("gdEndPref")
        ->OnCalcCellColors(*t.Controle<TDbGrid>("gdEndPref"), dm->qrEndPref.FieldByName("FILPRE"), estilo, false,
                           TGridDrawState());
    EXPECT_EQ(estilo.Brush, t.Controle<TDbGrid>("gdEndPref")->palette().color(QPalette::Button));
    EXPECT_EQ(estilo.FontColor, QColor(Qt::black));
    // the address's free fields are shown on its "Personalizado" page
    t.ConfiguraPersonalizadoEndereco(true);
    ASSERT_NE(t.Controle<TRecordViewPanel>("RecViewEnd"), nullptr);
    // isHidden looks at the panel's own state, while isVisible would also depend on its parents
    // being shown.
    EXPECT_FALSE(t.Controle<TRecordViewPanel>("RecViewEnd")->isHidden());
}
