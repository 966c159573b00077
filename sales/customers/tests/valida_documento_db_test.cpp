// The document validation against the private cluster, offscreen: numbers judged by country, the customer found
// by document, the consult button.
#include "sales/customers/KVFValidaDocumento.h"

#include "platform/testsupport/TestHttpServer.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/KVFConsultaDocumento.h"
#include "sales/customers/tests/PesquisaTesteBanco.h"
#include "shared/json/KVUClientWS.h"
#include "signing/SigningSettings.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>

namespace {

// Drives the document dialog through its own widgets against the demo customers, which SetUp loads
// again before each test. Valida plays the user: it picks a country, types a number, clicks OK and
// hands back what Executa wrote, while the refusals are read from Textos(). The consult button is
// tried first with a branch that has no middleware address, then against a local HTTP server whose
// answers are queued before the call. The form comes by reference from frmValidaDocumento(), so
// the tests that show it hide it again at the end.
class ValidaDocumentoDb : public korvel::test::PesquisaBanco {
protected:
    void SetUp() override {
        PesquisaBanco::SetUp();
        Exec("SELECT carrega_demo_cadastro_parceiros()");
        Sessao().FilialAtual = "001";
    }
    // Runs the dialog; the answer types the number and chooses the country, then presses OK.
    std::string Valida(const std::string& pNumero, const std::string& pPais, std::string& pFilial,
                       std::string& pCodigo) {
        TfrmValidaDocumento& frm = frmValidaDocumento();
        // The handler answers the modal dialog, so the scope has to exist before Executa is called
        // and live until it returns.
        TModalDialogScope dialogo([&](QDialog& d) {
            // The result is preset to Rejected, so a click on OK that refuses the number does not
            // report an Accepted left over from an earlier run.
            d.setResult(QDialog::Rejected);
            d.show();
            frm.cb_PaisOrigem->SetValue(pPais);
            frm.edNUMDOC->setText(QString::fromStdString(pNumero));
            QTest::mouseClick(frm.btOK, Qt::LeftButton);
            const int r = d.result() == QDialog::Accepted ? QDialog::Accepted : QDialog::Rejected;
            d.hide();
            return r;
        });
        // The "?" shows that Executa writes the output itself: a refused number must come back as
        // "", not as the start value.
        std::string documento = "?";
        frm.Executa(pFilial, pCodigo, documento);
        return documento;
    }
};

TEST_F(ValidaDocumentoDb, NumbersAreJudgedByCountryAndLength) {
    // Country 1058 checks the digits: 12345678900 ends in 00 where the CPF rule gives 09, and
    // 529982247250 is a good CPF with one digit too many. Country 2496 looks at the length alone,
    // from 5 to 20, so 4 and 21 characters fail.
    const struct {
        const char* numero;
        const char* pais;
        bool aceito;
    } casos[] = {{"12345678900", "1058", false},  {"12345678900", "2496", true},
                 {"1234", "2496", false},         {"123456789012345678901", "2496", false},
                 {"12345", "2496", true},         {"12345678901234567890", "2496", true},
                 {"529982247250", "1058", false}, {"52998224725", "1058", true}};
    for (const auto& c : casos) {
        ambiente.Mensagens.clear();
        std::string filial = "x", codigo = "y";
        const std::string documento = Valida(c.numero, c.pais, filial, codigo);
        EXPECT_EQ(documento, c.aceito ? c.numero : "") << c.numero << " " << c.pais;
        EXPECT_EQ(Textos(),
                  c.aceito ? std::vector<std::string>{} : std::vector<std::string>{"Número de documento inválido."})
            << c.numero;
    }
}

TEST_F(ValidaDocumentoDb, TheDocumentFindsItsCustomerAlsoThroughAnAddress) {
    // Both variables are reused by the three calls. The last number is valid but belongs to no
    // customer, so it is accepted and the 7002 left by the call before must be cleared.
    std::string filial, codigo;
    EXPECT_EQ(Valida("52998224725", "1058", filial, codigo), "52998224725");
    EXPECT_EQ(codigo, "  7001");
    EXPECT_EQ(Valida("11444777000242", "1058", filial, codigo), "11444777000242");
    EXPECT_EQ(filial, "001");
    EXPECT_EQ(codigo, "  7002");
    EXPECT_EQ(Valida("11444777000323", "1058", filial, codigo), "11444777000323");
    EXPECT_EQ(codigo, "");
}

TEST_F(ValidaDocumentoDb, TheConsultIsOnlyForBrazilAndPasteTakesTheWholeClipboard) {
    TfrmValidaDocumento& frm = frmValidaDocumento();
    frm.show();
    QApplication::processEvents();
    EXPECT_EQ(frm.cb_PaisOrigem->Value(), "1058");
    EXPECT_TRUE(frm.btConsulta->isEnabled());
    frm.cb_PaisOrigem->SetValue("2496");
    EXPECT_FALSE(frm.btConsulta->isEnabled());
    frm.cb_PaisOrigem->SetValue("1058");
    EXPECT_TRUE(frm.btConsulta->isEnabled());

    // Typed keys are filtered, so "12a3.4" leaves 1234. Paste is not: it replaces the whole text
    // and keeps letters and the space.
    QTest::keyClicks(frm.edNUMDOC, "12a3.4");
    EXPECT_EQ(frm.edNUMDOC->text(), "1234");
    QApplication::clipboard()->setText("ab 12");
    QTest::keySequence(frm.edNUMDOC, QKeySequence::Paste);
    EXPECT_EQ(frm.edNUMDOC->text(), "ab 12");

    const std::filesystem::path pasta = std::filesystem::path(KORVEL_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(pasta);
    EXPECT_TRUE(frm.grab().save(QString::fromStdString((pasta / "frmValidaDocumento.png").string())));

    // without a number nothing is asked; a branch without middleware gives the consult's error
    frm.edNUMDOC->clear();
    // The messages of both clicks pile up in order: the empty field stops the first, the missing
    // middleware settings the second.
    QTest::mouseClick(frm.btConsulta, Qt::LeftButton);
    frm.edNUMDOC->setText("52998224725");
    QTest::mouseClick(frm.btConsulta, Qt::LeftButton);
    EXPECT_EQ(Textos(), (std::vector<std::string>{
                            "Documento deve ser informado!",
                            "Não foi possível realizar a consulta do documento!\nErro: Não foram encontradas as "
                            "configurações de IP e Porta do Middleware da Filial. Informe em KVConfig >> Outros >> "
                            "Filiais >> Middleware"}));
    frm.hide();
}

TEST_F(ValidaDocumentoDb, AConsultedDocumentReplacesTheTypedOneAndItsAnswerIsCopied) {
    korvel::test::TestHttpServer server;
    ::setenv(TSigningSettings::EnvironmentVariable, KORVEL_SOURCE_DIR "/signing/tests/data/guardela.keys", 1);
    // The settings are reloaded because the variable naming the key file has only just been set.
    TSigningSettings::Reload();
    TClientWS::DefineFonteSenha([] { return std::string("590847"); });
    // The port is known only once the server runs, so the branch is pointed at it here.
    Exec("UPDATE TD_FIL SET IP_MIDDLE = '127.0.0.1', PORTA_MIDDLE = " + std::to_string(server.Port()) +
         " WHERE CODFIL = '001'");
    const auto resposta = [](const std::string& corpo) {
        korvel::test::TestHttpServer::Answer a;
        a.Status = 200;
        a.Body = corpo;
        return a;
    };
    // The answers are queued in the order they are used: the session, the captcha image, then the
    // company's data.
    server.Then(resposta(R"({"result":{"SessaoID":3}})"));
    server.Then(resposta(R"({"result":{"controle":{"err":false},"conteudo":{"str":"Qk0="}}})"));
    server.Then(
        resposta(R"({"result":{"controle":{"err":false},"conteudo":{"livre":{"Chave":"K","RazaoSocial":)"
                 R"("PAPELARIA CAPIXABA LTDA","Documento":"11444777000161","DataAbertura":"15/06/2021 10:30:00",)"
                 R"("Situacao":"ATIVA"}}}})"));
    TfrmValidaDocumento& frm = frmValidaDocumento();
    frm.show();
    QApplication::processEvents();
    frm.edNUMDOC->setText("11.444.777/0001-61");
    TModalDialogScope dialogo([](QDialog& d) {
        auto& consulta = dynamic_cast<TfrmConsultaDocumento&>(d);
        consulta.ed_TextoCaptcha->setText("k7Q2");
        return consulta.Consulta() ? QDialog::Accepted : QDialog::Rejected;
    });
    frm.ConsultaDocumento();
    EXPECT_TRUE(Textos().empty()) << ::testing::PrintToString(Textos());
    // The punctuated number typed above gives way to the plain digits of the answer's Documento.
    EXPECT_EQ(frm.edNUMDOC->text(), "11444777000161");
    ASSERT_TRUE(frm.ConsultaCNPJ);
    EXPECT_EQ(frm.ConsultaCNPJ->RazaoSocial, "PAPELARIA CAPIXABA LTDA");
    // The answer's Chave is "K", yet the copy kept by the form has it empty. The opening date
    // loses its 10:30 and stays 15/06/2021.
    EXPECT_EQ(frm.ConsultaCNPJ->Chave, "");
    EXPECT_EQ(frm.ConsultaCNPJ->DataAbertura.Val, EncodeDate(2021, 6, 15).Val);
    EXPECT_FALSE(frm.ConsultaCPF);
    frm.hide();
}

} // namespace
