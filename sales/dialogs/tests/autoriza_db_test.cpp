// The identification prompt as the DAV movement command asks it, on the private cluster.
#include "sales/dialogs/KVFckaut.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/TDateTime.h"
#include "sales/foundation/KVULogPedix.h"
#include "shared/log/KVULogErro.h"

#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/ServicosTelas.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "sales/shell/tests/ServicosTelasTeste.h"
#include "sales/shell/tests/VigiaModal.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using korvel::test::TAmbienteShell;
using korvel::test::TVigiaModal;
using TResposta = std::function<void(TfrmAutoriza&)>;

// Gives an answer that fills in the prompt and presses OK. It keeps the two pointers and not
// copies of the texts, so they must stay valid until the prompt appears; string literals do.
TResposta Digita(const char* pNome, const char* pSenha) {
    return [pNome, pSenha](TfrmAutoriza& d) {
        d.edNome->setText(QString::fromUtf8(pNome));
        d.edSenha->setText(QString::fromUtf8(pSenha));
        d.btnOk->click();
    };
}

class Autoriza : public ::testing::Test {
protected:
    void SetUp() override {
        vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
        korvel::test::OpenTestConnection(frm.DBGeral, db);
        // MARIA's own PERMIS holds 'S' in all 1000 places, and the stored password is the
        // upper-case MD5 of the typed one.
        frm.DBGeral.ExecSQL("INSERT INTO KV_USU (FILUSU, CODUSU, APEUSU, CODEXT, CSENHA, NIVUSU, SIGNAT, PERMIS) "
                            "VALUES ('001', '000091', 'MARIA', '0000000091', UPPER(MD5('Rosa3916')), 1, 2, "
                            "RPAD('S', 1000, 'S'))");
        RegistraServicosDialogos();
        Registra<IIdentificacaoUsuario>(IdentificacaoUsuarioDialogos());
        Registra<ISolicitacaoAutorizacao>(SolicitacaoAutorizacaoDialogos());
        Registra<IDataPromessa>(DataPromessaDialogos());
        Registra<IDialogosParceiro>(DialogosParceiro());
        // A plain widget takes the place of the screen, as the tests only check whether a window
        // opens.
        RegistraJanela<QWidget>("TfrmHistoricoOrcamento");
        DefineConfig("Config", "SenhaOperacao", std::string("1"));
        // The remembered name is shared by the whole process; without this, one test's name would
        // be proposed in the next.
        TfrmAutoriza::NomeLembrado().clear();
    }
    void TearDown() override {
        // The services and the SQL dialect are global, so they are put back for the tests that
        // follow in the same process.
        korvel::test::LimpaServicosTelas();
        Desregistra<IDialogosParceiro>();
        vendalo::SetTipoBancoSQL(vendalo::tbOracle);
    }
    std::vector<std::string> Textos() const {
        std::vector<std::string> t;
        for (const TMessageRequest& m : ambiente.Mensagens)
            t.push_back(m.Text);
        return t;
    }

    // Declared first, so that the messages are captured while the other members are built and
    // destroyed.
    TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu frm;
    korvel::test::PgTestDatabase db;
};

TEST_F(Autoriza, TheDavMovementAsksWhoIsThereAndThenThePermission) {
    // cancelled: nothing opens and nothing is said
    {
        // The command blocks in a modal prompt, so the answers are handed over beforehand, one for
        // each prompt to be dealt with; Vistos counts those seen.
        TVigiaModal<TfrmAutoriza> vigia({[](TfrmAutoriza& d) { d.btnSai->click(); }});
        frm.ExecutaComando("HistricodeOramentos1");
        EXPECT_EQ(vigia.Vistos, 1);
        EXPECT_TRUE(ambiente.Mensagens.empty());
    }
    // identified, but the session lacks permission 324
    {
        std::string rotulo;
        // The first answer has a wrong password, so a second one is needed before the command goes
        // on to the permission check.
        TVigiaModal<TfrmAutoriza> vigia({[&rotulo](TfrmAutoriza& d) {
                                             rotulo = d.Label1->text().toStdString();
                                             Digita("maria", "errada")(d);
                                         },
                                         Digita("maria", "Rosa3916")});
        frm.ExecutaComando("HistricodeOramentos1");
        EXPECT_EQ(rotulo, "Usuário");
        // The permission is refused although MARIA's PERMIS grants everything: the command checks
        // the session's permissions, not those of the person identified.
        EXPECT_EQ(Textos(), (std::vector<std::string>{"Supervisor ou senha não conferem!",
                                                      "Usuário sem permissão 324 - Acesso a Movimentação de DAV ."}));
        // The identification is kept even though the permission check then fails.
        EXPECT_EQ(Sessao().UsuarioIdentificado, "MARIA");
        EXPECT_TRUE(frm.Area->subWindowList().isEmpty());
    }
    // with the permission the screen opens; the last name is proposed again
    ambiente.Mensagens.clear();
    // Permissions count from 1 and the container from 0, so number 324 is at index 323.
    Sessao().Permissoes[324 - 1] = true;
    std::string proposto;
    TVigiaModal<TfrmAutoriza> vigia({[&proposto](TfrmAutoriza& d) {
        proposto = d.edNome->text().toStdString();
        Digita("MARIA", "Rosa3916")(d);
    }});
    frm.ExecutaComando("HistricodeOramentos1");
    EXPECT_EQ(proposto, "MARIA");
    EXPECT_TRUE(ambiente.Mensagens.empty());
    EXPECT_EQ(frm.Area->subWindowList().size(), 1);
}

TEST_F(Autoriza, APermissionIsGrantedByItsLetterOrToTheSchemaOwner) {
    // PERMIS is 30 times 'N', one 'S' and 969 times 'N', 1000 in all, so JOAO holds permission 31
    // and no other.
    frm.DBGeral.ExecSQL("INSERT INTO KV_USU (FILUSU, CODUSU, APEUSU, CODEXT, CSENHA, NIVUSU, SIGNAT, PERMIS) "
                        "VALUES ('001', '000092', 'JOAO', '0000000092', UPPER(MD5('Lima77')), 1, 2, "
                        "RPAD('N', 30, 'N') || 'S' || RPAD('N', 969, 'N'))");
    // the schema owner, by nickname or by external code, holds every permission
    frm.DBGeral.ExecSQL("INSERT INTO KV_USU (FILUSU, CODUSU, APEUSU, CODEXT, CSENHA, NIVUSU, SIGNAT, PERMIS) "
                        "VALUES ('001', '000093', QUALDONO(), '0000000093', UPPER(MD5('Dono1')), 1, 2, "
                        "RPAD('N', 1000, 'N'))");
    TfrmAutoriza autoriza(&frm.DBGeral);
    struct Caso {
        const char* nome;
        const char* senha;
        int permissao;
        int esperado;
        const char* mensagem;
    };
    // A name in digits is taken as an external code: 92 finds '0000000092'. User 93 has 'N' in
    // every place and still gets 265, because his nickname is the schema owner's. The messages pad
    // the permission to three digits, 5 becoming 005.
    const Caso casos[] = {
        {"JOAO", "Lima77", 31, 0, nullptr},
        {"joao", "Lima77", 32, 1, "Você não possui privilégios suficientes para esta operação.\r\nPermissão: 032"},
        {"92", "Lima77", 5, 1, "Você não possui privilégios suficientes para esta operação.\r\nPermissão: 005"},
        {"93", "Dono1", 265, 0, nullptr},
        {"JOAO", "Lima77", 7, 1, "Você não possui privilégios suficientes para esta operação.\r\nPermissão: 007"},
        {"JOAO", "Lima77", 431, 1, "Você não possui privilégios suficientes para esta operação.\r\nPermissão: 431"},
    };
    for (const Caso& c : casos) {
        ambiente.Mensagens.clear();
        TVigiaModal<TfrmAutoriza> vigia({Digita(c.nome, c.senha)});
        std::string filial, codigo, permissoes;
        // The result is 0 when granted and 1 when the person is known but lacks the permission.
        // The outputs are filled in both cases, which the checks below rely on.
        EXPECT_EQ(autoriza.SolicitaAutorizacao(filial, codigo, permissoes, c.permissao, true), c.esperado) << c.nome;
        EXPECT_EQ(autoriza.Label1->text().toStdString(), "Supervisor");
        EXPECT_EQ(filial, "001");
        EXPECT_EQ(permissoes.size(), 1000u);
        EXPECT_EQ(Textos(), c.mensagem ? std::vector<std::string>{c.mensagem} : std::vector<std::string>{}) << c.nome;
    }
    // the owner by his nickname
    {
        TDbQuery q(&frm.DBGeral);
        // The owner's name depends on the database the test runs in, so it is read and not written
        // out here.
        q.SQL().SetText("SELECT QUALDONO() AS DONO FROM DUAL");
        q.Open();
        const std::string dono = q.FieldByName("DONO").AsString();
        TVigiaModal<TfrmAutoriza> vigia({[&dono](TfrmAutoriza& d) {
            d.edNome->setText(QString::fromStdString(dono));
            d.edSenha->setText("Dono1");
            d.btnOk->click();
        }});
        std::string filial, codigo, permissoes;
        EXPECT_EQ(autoriza.SolicitaAutorizacao(filial, codigo, permissoes, 999, false), 0);
        EXPECT_EQ(codigo, "000093");
    }
    // cancelled: 2 and the outputs untouched
    TVigiaModal<TfrmAutoriza> vigia({[](TfrmAutoriza& d) { d.btnSai->click(); }});
    // Filled beforehand to prove that a cancelled prompt leaves the caller's variables as they
    // were. This overload has no output for the permissions.
    std::string filial = "x", codigo = "y";
    EXPECT_EQ(autoriza.SolicitaAutorizacao(filial, codigo, 31, false), 2);
    EXPECT_EQ(autoriza.Label1->text().toStdString(), "Usuário");
    EXPECT_EQ(filial, "x");
    EXPECT_EQ(codigo, "y");
}

TEST_F(Autoriza, TheSalesmanFieldTheLayoutAndTheRememberedTexts) {
    TfrmAutoriza autoriza(&frm.DBGeral);
    // the plain prompt: its size, its buttons, a numeric name taken as an external code, Enter and Esc
    struct {
        // Here ok and sai are the horizontal positions of the two buttons. The values are copied
        // out while the prompt is up and checked once it has closed.
        int largura = 0, altura = 0, ok = 0, sai = 0;
        std::string nome;
    } visto;
    {
        TVigiaModal<TfrmAutoriza> vigia({[&visto](TfrmAutoriza& d) {
            visto = {d.width(), d.height(), d.btnOk->x(), d.btnSai->x(), ""};
            QDir().mkpath(QString(KORVEL_BINARY_DIR) + "/screenshots");
            d.grab().save(QString(KORVEL_BINARY_DIR) + "/screenshots/autoriza.png");
            d.edNome->setText("91");
            // Setting the text moves no focus, so the exit handler is called by hand. It pads "91"
            // to the ten digits of an external code.
            d.edNomeExit();
            visto.nome = d.edNome->text().toStdString();
            d.edSenha->setText("errada");
            // Enter submits the wrong password, which gives the one message expected below and
            // leaves the prompt to be closed by Esc, hence the result 2.
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(&d, &enter);
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&d, &esc);
        }});
        std::string filial, codigo, permissoes;
        EXPECT_EQ(autoriza.IdentificaUsuario(filial, codigo, permissoes, false), 2);
    }
    EXPECT_EQ(visto.largura, 270);
    EXPECT_EQ(visto.altura, 158);
    EXPECT_EQ(visto.ok, 34);
    EXPECT_EQ(visto.sai, 127);
    EXPECT_EQ(visto.nome, "0000000091");
    EXPECT_EQ(Textos(), std::vector<std::string>{"Supervisor ou senha não conferem!"});
    // the typed password is kept out of the error log and the DAV trace file
    for (const std::string& arquivo : {ArquivoLogErro(), ArquivoLogPedix(Now())}) {
        std::ifstream f(arquivo, std::ios::binary);
        std::stringstream t;
        t << f.rdbuf();
        EXPECT_EQ(t.str().find("errada"), std::string::npos) << arquivo;
    }

    // with the salesman field shown by the caller
    ambiente.Mensagens.clear();
    // The salesman field is shown by the caller before the prompt runs, on the same dialog object
    // that served the plain prompt.
    autoriza.edVendedor->show();
    autoriza.lbVendedor->show();
    std::string rotulo, permis;
    {
        TVigiaModal<TfrmAutoriza> vigia({[&](TfrmAutoriza& d) {
            rotulo = d.Label1->text().toStdString();
            // An unknown nickname gives the single message checked below; the lower-case "maria"
            // is then found, so case doesn't matter.
            d.edVendedor->setText("NINGUEM");
            d.edVendedorExit();
            d.edVendedor->setText("maria");
            d.edVendedorExit();
            // Branch 001, code 000091 and the first three permission letters are joined, giving
            // "001000091SSS".
            permis = d.qrDinVendedor.FieldByName("FILUSU").AsString() +
                     d.qrDinVendedor.FieldByName("CODUSU").AsString() +
                     d.qrDinVendedor.FieldByName("PERMIS").AsString().substr(0, 3);
            Digita("MARIA", "Rosa3916")(d);
        }});
        std::string filial, codigo, permissoes;
        EXPECT_EQ(autoriza.IdentificaUsuario(filial, codigo, permissoes, true), 0);
    }
    EXPECT_EQ(rotulo, "Responsável");
    EXPECT_EQ(permis, "001000091SSS");
    // The salesman's query stays open after the prompt has closed, so the caller can still read
    // the record found.
    EXPECT_TRUE(autoriza.qrDinVendedor.Active());
    EXPECT_EQ(Textos(), std::vector<std::string>{"Vendedor não cadastrado!"});
    EXPECT_EQ(Sessao().VendedorIdentificado, "MARIA");
    // the next showing proposes both
    std::string propostos;
    {
        TVigiaModal<TfrmAutoriza> vigia({[&propostos](TfrmAutoriza& d) {
            // Joined by slashes, so the expected "MARIA/MARIA/" also shows that the password is
            // not proposed again.
            propostos = d.edVendedor->text().toStdString() + "/" + d.edNome->text().toStdString() + "/" +
                        d.edSenha->text().toStdString();
            d.btnSai->click();
        }});
        std::string filial, codigo, permissoes;
        EXPECT_EQ(autoriza.IdentificaUsuario(filial, codigo, permissoes, true), 2);
    }
    EXPECT_EQ(propostos, "MARIA/MARIA/");
}

} // namespace
