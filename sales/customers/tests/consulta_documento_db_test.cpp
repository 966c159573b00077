// The document consult against the private cluster and the middleware stand-in, offscreen.
#include "sales/customers/KVFConsultaDocumento.h"

#include "platform/rtl/Base64.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Streams.h"
#include "platform/testsupport/TestHttpServer.h"
#include "platform/ui/ModalDialog.h"
#include "sales/customers/tests/PesquisaTesteBanco.h"
#include "shared/json/KVUClientWS.h"
#include "shared/json/KVUJSON.h"
#include "signing/SigningSettings.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdlib>
#include <filesystem>

namespace {

using korvel::test::TestHttpServer;

TestHttpServer::Answer Resposta(const std::string& corpo) {
    TestHttpServer::Answer a;
    a.Status = 200;
    a.Body = corpo;
    return a;
}

std::string Captcha() {
    QImage imagem(120, 40, QImage::Format_RGB32);
    imagem.fill(Qt::yellow);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, "BMP");
    return EncodeBase64(std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
}

const char* kCPF = R"({"Chave":"X","Documento":"52998224725","DataNascimento":"12/04/1988 00:00:00",)"
                   R"("DataInscricao":"01/02/2005","Nome":"MARIANA D'AVILA COSTA","Situacao":"REGULAR",)"
                   R"("DigitoVerificador":"00","Emissao":"10/03/2026 14:25:00","CodCtrlControle":"A1B2"})";

class ConsultaDocumentoDb : public korvel::test::PesquisaBanco {
protected:
    void SetUp() override {
        PesquisaBanco::SetUp();
        ::setenv(TSigningSettings::EnvironmentVariable, KORVEL_SOURCE_DIR "/signing/tests/data/guardela.keys", 1);
        TSigningSettings::Reload();
        TClientWS::DefineFonteSenha([] { return std::string("590847"); });
        Exec("UPDATE TD_FIL SET IP_MIDDLE = '127.0.0.1', PORTA_MIDDLE = " + std::to_string(server.Port()) +
             ", CGCFIL = '11222333000181' WHERE CODFIL = '001'");
    }
    void Sessao(int id) { server.Then(Resposta("{\"result\":{\"SessaoID\":" + std::to_string(id) + "}}")); }
    void CaptchaAnswer() {
        server.Then(Resposta(R"({"result":{"controle":{"err":false},"conteudo":{"str":")" + Captcha() + "\"}}}"));
    }
    TJSONValue Corpo(size_t i) const { return TJSONValue::parse(server.Requests().at(i).Body); }

    TestHttpServer server;
};

TEST_F(ConsultaDocumentoDb, ACaptchaAndTheConsultRunInOneSession) {
    TfrmConsultaDocumento frm(&dmGeral().Db);
    Sessao(41);
    CaptchaAnswer();
    Sessao(42);
    CaptchaAnswer();
    server.Then(Resposta(std::string(R"({"result":{"controle":{"err":false},"conteudo":{"livre":)") + kCPF + "}}}"));
    bool consultou = false;
    TModalDialogScope dialogo([&](QDialog&) {
        EXPECT_FALSE(frm.imgCaptcha->pixmap().isNull());
        frm.ed_TextoCaptcha->setText("abc");
        frm.CarregaCaptcha(); // "Atualiza Captcha": a new session, the typed text cleared
        EXPECT_TRUE(frm.ed_TextoCaptcha->text().isEmpty());
        frm.ed_TextoCaptcha->setText("k7Q2");
        consultou = frm.Consulta();
        frm.show();
        QApplication::processEvents();
        const std::filesystem::path pasta = std::filesystem::path(KORVEL_BINARY_DIR) / "screenshots";
        std::filesystem::create_directories(pasta);
        EXPECT_TRUE(frm.grab().save(QString::fromStdString((pasta / "frmConsultaDocumento.png").string())));
        frm.hide();
        return QDialog::Accepted;
    });
    ASSERT_TRUE(frm.Executa("001", "0", "52998224725", EncodeDate(1988, 4, 12), 0));
    ASSERT_TRUE(consultou) << ::testing::PrintToString(Textos());
    ASSERT_TRUE(frm.ConsultaCPF);
    EXPECT_EQ(frm.ConsultaCPF->Nome, "MARIANA D'AVILA COSTA");
    EXPECT_EQ(frm.Campo("Situacao")->text(), "REGULAR");
    const auto pedidos = server.Requests();
    ASSERT_EQ(pedidos.size(), 5u);
    EXPECT_EQ(pedidos[1].Target, "/middleware/rest/TLojaneLocalAPI/ConsultaCPFCaptcha");
    EXPECT_EQ(pedidos[1].Header("Authorization"), "Basic a29ydmVsOjU5MDg0Nw==");
    EXPECT_EQ(Corpo(1)["Parametros"]["Dados"].dump(),
              R"({"CNPJFilial":"11222333000181","ArquivoCompactado":false,"FormatoBitmap":true})");
    EXPECT_EQ(Corpo(4)["Parametros"]["Id"].get<int>(), 42);
    EXPECT_EQ(
        Corpo(4)["Parametros"]["Dados"].dump(),
        R"({"CNPJFilial":"11222333000181","CPF":"52998224725","DataNascimento":"12/04/1988 00:00:00","Captcha":"k7Q2"})");

    // the answer written back, byte for byte
    const std::string esperado = ReadFileBytes(KORVEL_SOURCE_DIR "/sales/customers/tests/data/consulta_cpf.json");
    EXPECT_EQ(TConsultaCPFHelper::toJSON(frm.ConsultaCPF.get())->dump() + "\n", esperado);
    EXPECT_EQ(TConsultaCPFHelper::toJSON(nullptr), nullptr);
    EXPECT_EQ(TConsultaCPFHelper::fromJSON(nullptr), nullptr);
}

TEST_F(ConsultaDocumentoDb, MissingEntriesAndUnreadableAnswersAreShown) {
    TfrmConsultaDocumento frm(&dmGeral().Db);
    Sessao(7);
    CaptchaAnswer();
    server.Then(Resposta(R"({"result":{"controle":{"err":false},"conteudo":{"str":"x"}}})"));
    TModalDialogScope dialogo([&](QDialog&) {
        EXPECT_FALSE(frm.Consulta());
        frm.ed_TextoCaptcha->setText("k7Q2");
        frm.ed_CPF->clear();
        EXPECT_FALSE(frm.Consulta());
        frm.ed_CPF->setText("52998224725");
        frm.ed_DataNascimento->setText("12/04/1988");
        EXPECT_FALSE(frm.Consulta());
        EXPECT_FALSE(frm.btOK->isEnabled());
        return QDialog::Rejected;
    });
    EXPECT_FALSE(frm.Executa("001", "0", "52998224725", TDateTime(), 0));
    EXPECT_EQ(Textos(), (std::vector<std::string>{
                            "Captcha deve ser informado!\nData Nascimento deve ser informado!\n",
                            "CPF deve ser informado!\nData Nascimento deve ser informado!\n",
                            "Não foi possível realizar a consulta do documento!\nErro: Erro na leitura do Retorno!"}));
}

TEST_F(ConsultaDocumentoDb, ABranchWithoutMiddlewareRaisesBeforeAnyDialog) {
    Exec("UPDATE TD_FIL SET IP_MIDDLE = NULL WHERE CODFIL = '001'");
    int mostrados = 0;
    TModalDialogScope dialogo([&](QDialog&) { return ++mostrados, QDialog::Rejected; });
    TfrmConsultaDocumento frm(&dmGeral().Db);
    try {
        frm.Executa("001", "1", "11444777000161", TDateTime(), 0);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Não foram encontradas as configurações de IP e Porta do Middleware da Filial. Informe "
                               "em KVConfig >> Outros >> Filiais >> Middleware");
    }
    try {
        frm.Executa("999", "1", "11444777000161", TDateTime(), 0);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Não foi possível carregar configuração da Filial!");
    }
    EXPECT_EQ(mostrados, 0);
    EXPECT_TRUE(server.Requests().empty());
}

} // namespace
