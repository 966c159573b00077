// The postal-code component and the address search against the private cluster, offscreen.
#include "sales/customers/KVFBuscaEndereco.h"
#include "sales/customers/KVUBuscaCep.h"

#include "platform/ui/ModalDialog.h"
#include "platform/ui/TDbEdit.h"
#include "sales/customers/tests/PesquisaTesteBanco.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>

#include <filesystem>
#include <memory>

namespace {

// Drives the postal-code component and its search form with the demo customers' data. SetUp ties
// five edits to the fields of one in-memory record and hands them to the component. A test then
// writes the record through Digita, runs Executa and reads the outcome back through Campo. The
// search form is one shared object, reached through frmBuscaEndereco() both by the component and
// by the tests. It is therefore released after every test, before the base class tears down its
// own part.
class BuscaCepDb : public korvel::test::PesquisaBanco {
protected:
    void SetUp() override {
        PesquisaBanco::SetUp();
        Exec("SELECT carrega_demo_cadastro_parceiros()");
        // The fields are declared before Open, and the Append that follows gives the record which
        // Digita fills and Executa writes to.
        for (const char* c : {"CODCEP", "CODLOG", "ENDERE", "COMPLE", "BAIRRO"})
            registro.AddField(c, ftString, 100);
        registro.Open();
        registro.Append();
        // The list holds pointers to the unique_ptr members because the members themselves cannot
        // be copied into it; writing through the pointer creates each edit in place.
        for (auto& [e, c] : std::vector<std::pair<std::unique_ptr<TDbEdit>*, const char*>>{
                 {&cep, "CODCEP"}, {&log, "CODLOG"}, {&rua, "ENDERE"}, {&comple, "COMPLE"}, {&bairro, "BAIRRO"}}) {
            *e = std::make_unique<TDbEdit>();
            (*e)->SetDataField(&registro, c);
        }
        busca.setObjectName("BuscaCep1");
        busca.SetCep(cep.get());
        busca.SetCodLog(log.get());
        busca.SetEndereco(rua.get());
        busca.SetComplemento(comple.get());
        busca.SetBairro(bairro.get());
    }
    void TearDown() override {
        LiberaBuscaEndereco();
        PesquisaBanco::TearDown();
    }
    // Writes to the fields and not to the edits, then refreshes the three edits so that they show
    // the new values. ENDERE and BAIRRO are left alone, so they keep what an earlier Executa in
    // the same test put there.
    void Digita(const std::string& pCep, const std::string& pLog, const std::string& pComple) {
        registro.FieldByName("CODCEP").SetAsString(pCep);
        registro.FieldByName("CODLOG").SetAsString(pLog);
        registro.FieldByName("COMPLE").SetAsString(pComple);
        for (TDbEdit* e : {cep.get(), log.get(), comple.get()})
            e->Refresh();
    }
    std::string Campo(const char* c) { return registro.FieldByName(c).AsString(); }

    // Declared before the edits and the component, hence destroyed after them: the edits hold a
    // pointer to this data set.
    TDataSet registro;
    std::unique_ptr<TDbEdit> cep, log, rua, comple, bairro;
    TKVBuscaCep busca;
};

TEST_F(BuscaCepDb, ACompleteCodeFillsTheAddressWithoutTheDialog) {
    int mostrados = 0;
    // Answers each dialog with a cancel and counts it, so the count tells whether Executa opened
    // the search form.
    TModalDialogScope dialogo([&mostrados](QDialog&) { return ++mostrados, QDialog::Rejected; });
    // The leading blank is part of the case: the look-up still succeeds and CODCEP holds "29010"
    // afterwards.
    Digita(" 29010", "130", "");
    ASSERT_TRUE(busca.Executa(true, true, true));
    EXPECT_EQ(mostrados, 0);
    EXPECT_EQ(Campo("CODCEP"), "29010");
    EXPECT_EQ(Campo("ENDERE"), "SETE DE SETEMBRO");
    EXPECT_EQ(Campo("BAIRRO"), "CENTRO");
    EXPECT_EQ(Campo("CODLOG"), "130");

    // a code not in the register: false, and the message only when asked for
    Digita("29010", "999", "");
    // The second argument governs the message: with false the miss is reported by the return value
    // alone, with true the text is shown as well.
    EXPECT_FALSE(busca.Executa(true, false, false));
    EXPECT_TRUE(Textos().empty());
    EXPECT_FALSE(busca.Executa(true, true, false));
    EXPECT_EQ(Textos(), std::vector<std::string>{"Endereço/Cep não encontrado!"});

    // without the street code and without the dialog nothing happens; with it, cancelling changes nothing
    Digita("29010", "", "X");
    // The third argument allows the dialog. An incomplete code counts as success in both calls,
    // and only the second one raises the count to 1.
    EXPECT_TRUE(busca.Executa(true, true, false));
    EXPECT_TRUE(busca.Executa(true, true, true));
    EXPECT_EQ(mostrados, 1);
    EXPECT_EQ(frmBuscaEndereco().edCodCep->text(), "29010");
    EXPECT_EQ(frmBuscaEndereco().windowTitle(), QString::fromUtf8("Busca Endereço por Cep"));
    EXPECT_EQ(Campo("COMPLE"), "X");
}

TEST_F(BuscaCepDb, TheComplementIsKeptWhenTheStreetsHoldsItAndAppendedOtherwise) {
    // 120 is a street with a complement of its own, 130 one without
    const struct {
        const char* log;
        const char* atual;
        const char* depois;
    } casos[] = {{"120", "", "ATÉ 699 - LADO ÍMPAR"},
                 {"130", "", ""},
                 {"120", "699", "699"},
                 {"120", "ATÉ 699 - LADO ÍMPAR", "ATÉ 699 - LADO ÍMPAR"},
                 {"120", "FUNDOS", "FUNDOS ATÉ 699 - LADO ÍMPAR"},
                 {"120", "FUNDOS ATÉ 699 - LADO ÍMPAR", "FUNDOS ATÉ 699 - LADO ÍMPAR ATÉ 699 - LADO ÍMPAR"}};
    // An empty field takes the street's complement. Otherwise the test is whether the street's
    // text contains the field's: "699" lies within "ATÉ 699 - LADO ÍMPAR" and stays, "FUNDOS" does
    // not and gets it appended after a blank. The containment is not tried the other way round,
    // hence the doubled text of the last row.
    for (const auto& c : casos) {
        Digita("29010", c.log, c.atual);
        ASSERT_TRUE(busca.Executa(true, false, false));
        EXPECT_EQ(Campo("COMPLE"), c.depois) << c.log << " " << c.atual;
    }
}

TEST_F(BuscaCepDb, SearchesByCepRangeAndByAddressWithThePlainLetters) {
    TfrmBuscaEndereco& frm = frmBuscaEndereco();
    // Page 1 searches by code and page 0 by address; Pesquisa goes by the page that is current.
    frm.Paginas->setCurrentIndex(1);
    frm.edCodCep->setText("29010");
    frm.edCodLog->clear();
    ASSERT_TRUE(frm.Pesquisa());
    EXPECT_EQ(frm.Endereco.RecordCount(), 3);
    frm.edCodLog->setText("12");
    EXPECT_FALSE(frm.Pesquisa());
    // The street code is still the short "12", yet the message is about the Cep, so the Cep is
    // checked first.
    frm.edCodCep->setText("2901");
    EXPECT_FALSE(frm.Pesquisa());

    frm.Paginas->setCurrentIndex(0);
    EXPECT_FALSE(frm.Pesquisa());
    frm.cbEstado->setCurrentIndex(frm.cbEstado->findText("ES"));
    // Qt emits activated only for a choice made by the user, so the test emits it after
    // setCurrentIndex to let the form react to the state before a city is looked up.
    Q_EMIT frm.cbEstado->activated(frm.cbEstado->currentIndex());
    EXPECT_FALSE(frm.Pesquisa());
    frm.cbCidade->setCurrentIndex(frm.cbCidade->findText(QString::fromUtf8("Vitória")));
    frm.edEndereco->setText(QString::fromUtf8("SÃO PAULO"));
    ASSERT_TRUE(frm.Pesquisa());
    ASSERT_EQ(frm.Endereco.RecordCount(), 1);
    EXPECT_EQ(frm.Endereco.FieldByName("NOMBAI").AsString(), "PRAIA DO CANTO");
    // One text for each of the four refused searches, in order; the two that succeeded left none.
    EXPECT_EQ(Textos(),
              (std::vector<std::string>{"Informe três dígitos para o Logradouro!", "Informe cinco dígitos para o Cep!",
                                        "É necessário informar o Estado!", "É necessário informar a Cidade!"}));

    // With the street emptied the neighbourhood alone narrows the search, and the three rows found
    // include streets the previous search left out.
    frm.edEndereco->clear();
    frm.edBairro->setText("CENTRO");
    ASSERT_TRUE(frm.Pesquisa());
    ASSERT_EQ(frm.Endereco.RecordCount(), 3);
    frm.Grade->selectRow(1);
    EXPECT_EQ(frm.mmComple->toPlainText(), QString::fromUtf8("ATÉ 699 - LADO ÍMPAR"));
    EXPECT_EQ(frm.Grade->model()->headerData(3, Qt::Horizontal).toString(), QString::fromUtf8("Endereço"));
    frm.show();
    // Lets the pending show and paint events run before the window is grabbed for the picture.
    QApplication::processEvents();
    const std::filesystem::path pasta = std::filesystem::path(KORVEL_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(pasta);
    EXPECT_TRUE(frm.grab().save(QString::fromStdString((pasta / "frmBuscaEndereco.png").string())));
    frm.hide();
}

TEST_F(BuscaCepDb, AccentsBecomePlainAndMissingLinksAreNamed) {
    EXPECT_EQ(RemoveAcentosEndereco("áàãâäÁÀÃÂÄéèêëÉÈÊËíìîïÍÌÎÏóòôõöÓÒÔÕÖúùûüÚÙÛÜçÇ"),
              "aaaaaAAAAAeeeeEEEEiiiiIIIIoooooOOOOOuuuuUUUUcC");
    // Letters outside the table, here Ñ and ý, pass unchanged, as do the hyphen, the blank and the
    // digits.
    EXPECT_EQ(RemoveAcentosEndereco("Ñ-ý 12"), "Ñ-ý 12");

    const struct {
        // The setter that is called with nullptr to take away one link.
        void (TKVBuscaCep::*desliga)(TDbEdit*);
        const char* texto;
    } casos[] = {{&TKVBuscaCep::SetCep, "Informe a propriedade Cep para o componente: BuscaCep1!"},
                 {&TKVBuscaCep::SetCodLog, "Informe a propriedade CodLog  para o componente: BuscaCep1!"},
                 {&TKVBuscaCep::SetEndereco, "Informe a propriedade Endereco para o componente: BuscaCep1!"},
                 {&TKVBuscaCep::SetComplemento, "Informe a propriedade Complemento para o componente: BuscaCep1!"},
                 {&TKVBuscaCep::SetBairro, "Informe a propriedade Bairro para o componente: BuscaCep1!"}};
    for (const auto& c : casos) {
        // A new component for each row, fully linked first, so that exactly one link is missing
        // when Executa runs.
        TKVBuscaCep outra;
        outra.setObjectName("BuscaCep1");
        outra.SetCep(cep.get());
        outra.SetCodLog(log.get());
        outra.SetEndereco(rua.get());
        outra.SetComplemento(comple.get());
        outra.SetBairro(bairro.get());
        (outra.*c.desliga)(nullptr);
        try {
            outra.Executa(true, true, true);
            // Reached only when Executa did not throw; without it a missing check would go
            // unnoticed.
            ADD_FAILURE() << c.texto;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.texto);
        }
    }
    // a destroyed edit clears its link
    bairro.reset();
    // Nobody called SetBairro(nullptr), so the link must have gone null by itself; a plain pointer
    // would still hold the address of the deleted edit.
    EXPECT_TRUE(busca.Bairro.isNull());
}

} // namespace
