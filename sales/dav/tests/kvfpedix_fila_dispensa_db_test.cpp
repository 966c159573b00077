// The hand-over of a saved DAV's tints to the tint web application, against a loopback HTTP server and the private
// cluster: the request sent, the tries and waits, the messages of the dialog (answered by script) and its
// configuration read again on every round.
#include "sales/dav/KVFPEDIX.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/TIniFile.h"
#include "platform/testsupport/TestHttpServer.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/ModalDialog.h"
#include "sales/dav/tests/PedixTesteBanco.h"
#include "sales/dialogs/KVFWEBCOM.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDB.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "shared/enums/EEnumeradorInvalido.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using korvel::test::TestHttpServer;

// Runs the real screen and keeps a record of its pauses. The base wait is still called, so the
// retry loop behaves as in the program while Esperas shows how many waits took place and how long
// each was asked to be.
class TPedixFila : public TfrmPedix {
public:
    std::vector<int> Esperas;
    void AguardaNovaTentativa(int pMilissegundos) override {
        Esperas.push_back(pMilissegundos);
        TfrmPedix::AguardaNovaTentativa(pMilissegundos);
    }
};

// What the dialog showed when it went modal.
struct TModal {
    // Plain copies of the widgets' state, taken while the dialog exists, so a test can still check
    // them after the send has returned and the dialog is gone.
    std::string Mensagem, Endereco;
    // Enviando starts true and ErroVisivel and Botoes start false, the opposite of what the tests
    // expect, so a value that was not filled in makes an expectation fail.
    bool Enviando = true, ErroVisivel = false, Botoes = false, Link = false;
};

// Needs its slash at both ends: the targets and the login address are built by plain
// concatenation, with no separator added.
const std::string kBase = "/lojaneweb/servlet/";
const std::string kNaoEnviou = "Não foi possivel enviar as tintas para a fila de dispensa do SelfColor.\r\n"
                               "Verifique se o Korvel Lojane Web está online e grave o orçamento novamente.";

// Builds one scripted answer. Each server.Then call queues one, and a round of five failed tries
// uses up five of them.
TestHttpServer::Answer Resposta(const std::string& pCorpo, int pStatus = 200) {
    TestHttpServer::Answer a;
    a.Status = pStatus;
    a.Body = pCorpo;
    return a;
}

// Counts the dialogs that still exist, hidden ones included, since topLevelWidgets lists both. A
// result of 0 after a send therefore means the dialog was destroyed and not merely closed.
int DialogosAbertos() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += dynamic_cast<TfrmConsultaLojaneWeb*>(w) != nullptr;
    return n;
}

class FilaDispensa : public ::testing::Test {
protected:
    // The databases are opened first because Exec and Configura work through dmGeral().Db, and the
    // screen is created only after the session and the ini file are set.
    void SetUp() override {
        AbreBancosPedix(db, frm);
        Exec("SELECT carrega_demo_dav_tintas()");
        Sessao().FilialAtual = "001";
        Sessao().BancoPostgreSQL = true;
        // A wait of 20 ms keeps the retries short, and it is the value the tests expect to find in
        // Esperas.
        TIniFile(ObtemArquivoIni()).WriteInteger("LojaneWeb", "EsperaTentativa", 20);
        respostas = RespondeMensagens(mensagens, semResposta);
        tela = std::make_unique<TPedixFila>();
        Configura("'127.0.0.1'", server.Port(), "'" + kBase + "'");
        // This handler answers each dialog in the user's place: it records what is shown, runs the
        // scripted action and returns the scripted choice as the modal result.
        modal = std::make_unique<TModalDialogScope>([this](QDialog& d) {
            // The cast is to a reference, so a dialog of another type throws std::bad_cast and
            // cannot be taken for this one.
            auto& f = dynamic_cast<TfrmConsultaLojaneWeb&>(d);
            TModal m;
            m.Mensagem = f.lbMensagemErro->text().toStdString();
            m.Endereco = f.Endereco();
            // isVisibleTo tells whether the panel would be seen if the dialog were shown, so the
            // check doesn't depend on a window on the screen.
            m.Enviando = f.pnMensagemEnvio->isVisibleTo(&f);
            m.ErroVisivel = f.pnMensagemErro->isVisibleTo(&f) && f.lbMensagemErro->isVisibleTo(&f);
            m.Botoes = f.btCancelar->isEnabled() && f.btAtualizar->isEnabled();
            m.Link = f.lLinkLojaneWeb->isVisibleTo(&f);
            modais.push_back(m);
            // The index is that of the entry just added, so dialog number i gets acoes[i] and
            // escolhas[i]. Past the end of either list there is no action and the answer is
            // Rejected, which ends the rounds instead of retrying for ever.
            const size_t i = modais.size() - 1;
            if (i < acoes.size() && acoes[i])
                acoes[i](f);
            return i < escolhas.size() ? escolhas[i] : static_cast<int>(QDialog::Rejected);
        });
    }
    // The dialog handler and the screen go before the databases are closed, so neither is left
    // working on a closed connection.
    void TearDown() override {
        modal.reset();
        tela.reset();
        respostas.reset();
        FechaBancosPedix();
    }

    void Exec(const std::string& sql) { korvel::test::Exec(dmGeral().Db, sql); }
    // Host and base path are pasted in as SQL text, so the caller adds the quotes and can pass
    // NULL bare. Being an UPDATE, it changes nothing when gx_cfg has no row.
    void Configura(const std::string& pHost, int pPorta, const std::string& pBase) {
        Exec("UPDATE gx_cfg SET gx_cfglojanewebhost = " + pHost + ", gx_cfglojanewebport = " + std::to_string(pPorta) +
             ", gx_cfglojanewebbaseurl = " + pBase);
    }
    // Puts the rows of kv_bsc into one ordered string, so that two snapshots can be compared with
    // a single equality.
    std::string Manufaturas() {
        TDbQuery q(&dmGeral().Db);
        // NVL puts a dash for a null, as in 001/5/-/-. Without it the concatenation would be null
        // and STRING_AGG would leave the row out unnoticed.
        q.SQL().SetText("SELECT STRING_AGG(codfil || '/' || id || '/' || NVL(flgest, '-') || '/' || NVL(numped, '-'),"
                        " ';' ORDER BY codfil, id) AS l FROM kv_bsc");
        q.Open();
        return q.FieldByName("L").AsString();
    }
    // Lists the requests since the server started, so the counts add up over several sends in one
    // test.
    std::vector<std::string> Alvos() {
        std::vector<std::string> alvos;
        for (const auto& r : server.Requests())
            alvos.push_back(r.Method + " " + r.Target);
        return alvos;
    }
    std::vector<std::string> Repete(const std::string& pAlvo, size_t pVezes) {
        return std::vector<std::string>(pVezes, "GET " + pAlvo);
    }
    void Envia(unsigned char pSistema = 1, const std::string& pOrigem = "O") {
        tela->EnviaFilaDispensa("001", "12345", pSistema, pOrigem);
    }

    korvel::test::TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu frm;
    korvel::test::PgTestDatabase db{DemoPedix()};
    TestHttpServer server;
    std::unique_ptr<TPedixFila> tela;
    std::unique_ptr<TMessageAnswererScope> respostas;
    // The handler uses modais, escolhas and acoes, which are declared below and so destroyed
    // earlier than this member. The reset in TearDown ends it while they still exist.
    std::unique_ptr<TModalDialogScope> modal;
    std::vector<std::string> mensagens;
    std::map<std::string, int> semResposta;
    std::vector<TModal> modais;
    std::vector<int> escolhas;
    std::vector<std::function<void(TfrmConsultaLojaneWeb&)>> acoes;
};

// Built from kBase, which must stay defined above it in this file to be initialised first. The
// query holds branch, origin and DAV number, separated by commas.
const std::string kSelf = kBase + "br.com.korvel.aprocessafabricacoesselfcolor?001,O,12345";
const std::string kShot = kBase + "br.com.korvel.aprocessafabricacoesshotcolor?001,O,12345";

TEST_F(FilaDispensa, AcceptedAnswerEndsAfterOneRequestWithoutWaitOrDialog) {
    const struct {
        unsigned char Sistema;
        std::string Alvo;
    } casos[] = {{1, kSelf}, {2, kShot}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Alvo);
        // Requests accumulate over the two cases, so each one is measured against the count before
        // it.
        const size_t antes = server.Requests().size();
        // Text after the OK doesn't stop the answer from being an acceptance.
        server.Then(Resposta("OK fabricações enfileiradas: 3"));
        Envia(c.Sistema);
        const auto recebidas = server.Requests();
        ASSERT_EQ(recebidas.size(), antes + 1);
        const auto& r = recebidas.back();
        EXPECT_EQ(r.Method + " " + r.Target, "GET " + c.Alvo);
        EXPECT_EQ(r.Body, "");
        EXPECT_EQ(r.Header("Authorization"), "");
    }
    EXPECT_TRUE(tela->Esperas.empty());
    EXPECT_TRUE(modais.empty());
    EXPECT_TRUE(mensagens.empty());
    EXPECT_EQ(DialogosAbertos(), 0);
}

TEST_F(FilaDispensa, UnreachableApplicationGetsFiveTriesEachRoundAndCancelChangesNothing) {
    const std::string manufaturas = Manufaturas();
    ASSERT_FALSE(manufaturas.empty());
    // An error status counts as not reachable, whatever the body says.
    for (int i = 0; i < 5; ++i)
        server.Then(Resposta("OK", 503));
    // Retry in the first dialog starts round two, and Rejected in the second ends the send.
    escolhas = {TfrmConsultaLojaneWeb::mrRetry, QDialog::Rejected};
    // The second round finds the application down: a port nobody listens on.
    int fechada = 0;
    {
        // The temporary server obtains a free port and gives it up at the end of the block, which
        // leaves a port number with no listener.
        TestHttpServer temporario;
        fechada = temporario.Port();
    }
    // Runs while the first dialog is open, before its Retry is returned, so only a fresh read of
    // gx_cfg can send round two to the closed port.
    acoes = {[&](TfrmConsultaLojaneWeb&) { Configura("'127.0.0.1'", fechada, "'" + kBase + "'"); }};
    Envia();
    EXPECT_EQ(Alvos(), Repete(kSelf, 5));
    // Five tries have four waits between them and none after the last, so two rounds give 2 × 4 =
    // 8 waits of 20 ms.
    EXPECT_EQ(tela->Esperas, std::vector<int>(8, 20));
    ASSERT_EQ(modais.size(), 2u);
    for (size_t i = 0; i < modais.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(modais[i].Mensagem, kNaoEnviou);
        EXPECT_FALSE(modais[i].Enviando);
        EXPECT_TRUE(modais[i].ErroVisivel);
        EXPECT_TRUE(modais[i].Botoes);
        EXPECT_TRUE(modais[i].Link);
    }
    // The address follows the configuration of its own round: the server's port in the first
    // dialog and the closed one in the second.
    EXPECT_EQ(modais[0].Endereco, "http://127.0.0.1:" + std::to_string(server.Port()) + kBase + "br.com.korvel.login");
    EXPECT_EQ(modais[1].Endereco, "http://127.0.0.1:" + std::to_string(fechada) + kBase + "br.com.korvel.login");
    EXPECT_EQ(Manufaturas(), manufaturas);
    EXPECT_TRUE(mensagens.empty());
    EXPECT_EQ(DialogosAbertos(), 0);
}

TEST_F(FilaDispensa, RefusalsAreRetriedAndTheLastOneShown) {
    for (int i = 0; i < 5; ++i)
        server.Then(Resposta("ERRO x"));
    Envia();
    EXPECT_EQ(Alvos(), Repete(kSelf, 5));
    EXPECT_EQ(tela->Esperas.size(), 4u);
    ASSERT_EQ(modais.size(), 1u);
    EXPECT_EQ(modais[0].Mensagem, "Erro ao enviar as tintas para a fila de dispensa do SelfColor.\r\nERRO x");

    // A refusal, then an acceptance on the second try.
    server.Then(Resposta("ERRO fila ocupada"));
    server.Then(Resposta("OK"));
    Envia(2);
    // Five requests from the first send and two from this one make 7; the waits go from 4 to 5,
    // one between the two tries.
    EXPECT_EQ(Alvos().size(), 7u);
    EXPECT_EQ(Alvos().back(), "GET " + kShot);
    EXPECT_EQ(tela->Esperas.size(), 5u);
    EXPECT_EQ(modais.size(), 1u);

    // A ShotColor refusal names its brand.
    for (int i = 0; i < 5; ++i)
        server.Then(Resposta("ERRO base sem estoque"));
    Envia(2);
    ASSERT_EQ(modais.size(), 2u);
    EXPECT_EQ(modais[1].Mensagem,
              "Erro ao enviar as tintas para a fila de dispensa do ShotColor.\r\nERRO base sem estoque");
    EXPECT_EQ(DialogosAbertos(), 0);
}

TEST_F(FilaDispensa, InvalidConfigurationSendsNothingUntilFixedAndRetried) {
    const std::string host = "'127.0.0.1'", base = "'" + kBase + "'";
    const int porta = server.Port();
    // Each case breaks one part of the configuration and names the brand and target expected once
    // it is repaired.
    const struct {
        const char* Nome;
        std::function<void()> Estraga;
        unsigned char Sistema;
        std::string Marca, Alvo;
    } casos[] = {
        {"port 0", [&] { Configura(host, 0, base); }, 1, "SelfColor", kSelf},
        {"no base path", [&] { Configura(host, porta, "NULL"); }, 2, "ShotColor", kShot},
        {"no host", [&] { Configura("NULL", porta, base); }, 1, "SelfColor", kSelf},
        {"no row", [&] { Exec("DELETE FROM gx_cfg"); }, 1, "SelfColor", kSelf},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Nome);
        c.Estraga();
        // Emptying the list also takes the handler's index back to 0, so the choices and actions
        // set below apply to this case's first dialog.
        modais.clear();
        const size_t antes = server.Requests().size();
        escolhas = {TfrmConsultaLojaneWeb::mrRetry, QDialog::Rejected};
        // Checks that nothing was sent before the dialog opened, then repairs the configuration.
        // The row is deleted and inserted again because, in the case without a row, an UPDATE
        // would find nothing to change.
        acoes = {[&](TfrmConsultaLojaneWeb&) {
            EXPECT_EQ(server.Requests().size(), antes);
            Exec("DELETE FROM gx_cfg");
            Exec("INSERT INTO gx_cfg VALUES (" + host + ", " + std::to_string(porta) + ", " + base + ")");
        }};
        server.Then(Resposta("OK"));
        Envia(c.Sistema);
        ASSERT_EQ(modais.size(), 1u);
        EXPECT_EQ(modais[0].Mensagem, "Não foi possivel realizar o processo de Fabricação para " + c.Marca +
                                          ".\r\nConfiguração inválida ou não encontrada.");
        EXPECT_FALSE(modais[0].Link);
        // Without a usable configuration there is no address to offer, so the link is hidden as
        // well.
        EXPECT_EQ(modais[0].Endereco, "");
        EXPECT_TRUE(modais[0].Botoes);
        const auto alvos = Alvos();
        ASSERT_EQ(alvos.size(), antes + 1);
        EXPECT_EQ(alvos.back(), "GET " + c.Alvo);
    }
    // A bad configuration goes straight to the dialog without the timed tries, and each repaired
    // send is accepted at once, so no wait is recorded.
    EXPECT_TRUE(tela->Esperas.empty());
}

TEST_F(FilaDispensa, OtherOriginsAndCodesSendNothing) {
    // Without the table any read would fail.
    Exec("ALTER TABLE gx_cfg RENAME TO gx_cfg_fora");
    // Only the exact origin O is sent: lower case, an empty text or a trailing space leaves
    // quietly, before gx_cfg is read.
    for (const char* origem : {"M", "o", "", "O "})
        EXPECT_NO_THROW(Envia(1, origem)) << origem;
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(modais.empty());
    EXPECT_EQ(DialogosAbertos(), 0);
    Exec("ALTER TABLE gx_cfg_fora RENAME TO gx_cfg");
    // 0 and 3 lie just outside the accepted codes 1 and 2. With the origin O they raise an error
    // instead of being ignored.
    for (unsigned char sistema : {0, 3})
        EXPECT_THROW(Envia(sistema), EEnumeradorInvalido) << int(sistema);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(FilaDispensa, DatabaseErrorReachesTheCallerAndFreesTheDialog) {
    for (int i = 0; i < 5; ++i)
        server.Then(Resposta("ERRO x"));
    escolhas = {TfrmConsultaLojaneWeb::mrRetry};
    acoes = {[&](TfrmConsultaLojaneWeb& d) {
        // Activating the layout places the controls before the picture is taken, as the dialog may
        // not have been laid out on a screen.
        d.layout()->activate();
        const std::filesystem::path pasta = std::filesystem::path(KORVEL_BINARY_DIR) / "screenshots";
        std::filesystem::create_directories(pasta);
        EXPECT_TRUE(d.grab().save(QString::fromStdString((pasta / "frmconsultalojaneweb_erro.png").string())));
        Exec("ALTER TABLE gx_cfg RENAME TO gx_cfg_fora");
    }};
    // A try block is used instead of EXPECT_THROW because the error's text must name the table,
    // which shows that it comes from reading the configuration again.
    try {
        Envia();
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("gx_cfg"), std::string::npos) << e.what();
    }
    EXPECT_EQ(modais.size(), 1u);
    // The five requests belong to the first round; the second fails on its configuration before it
    // sends one.
    EXPECT_EQ(server.Requests().size(), 5u);
    EXPECT_EQ(DialogosAbertos(), 0);
}

} // namespace
