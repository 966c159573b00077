// The login against the private cluster, offscreen: checks of an attempt, branch choice, versions,
// session values, the two access rows and the unattended login of the built program.
#include "sales/shell/KVFSENHA.h"

#include "platform/testsupport/PgTestDatabase.h"
#include "sales/foundation/KVUUsuarios.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/tests/AmbienteLogin.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves it to the program to declare this variable. It is handed to posix_spawn below, so
// the started program gets the environment of the test process.
extern char** environ;

namespace {

using korvel::test::AmbienteLogin;

// Adds nothing to the base; it gives these tests their own suite name.
class Login : public AmbienteLogin {};

TEST_F(Login, EdgeCasesOfOneAttempt) {
    // VELHO keeps the older codes of a password that breaks the rules, and it has expired
    adm.ExecSQL("INSERT INTO KV_USU (FILUSU, CODUSU, APEUSU, CODEXT, SENHA1, SENHA2, VALSEN, PERMIS, SIGNAT) VALUES "
                "('001', '000092', 'VELHO', '0000000092', '" +
                CodificaSenha("001", "000092", 1, "abc") + "', '" + CodificaSenha("001", "000092", 2, "abc") +
                "', TIMESTAMP '2020-01-01 00:00:00', RPAD('S', 1000, 'S'), 2)");
    // The row in KV_USU is the system's user; the connection also needs a database role of the
    // same name.
    korvel::test::GaranteLogin(adm, "VELHO");
    // Senha is the database password and Korvel the system password. Mensagens is the exact list
    // of texts expected, where an empty list means silence, and Conectado is the outcome. The two
    // are independent: "empty database password" fails without a text, while "fixed branch" shows
    // one and still connects.
    struct Caso {
        const char* Nome;
        const char* Usuario;
        const char* Senha;
        const char* Korvel;
        const char* Filial;
        std::vector<std::string> Mensagens;
        bool Conectado;
    } casos[] = {
        {"empty user", "", "x", "x", "001", {"Informe o usuário!"}, false},
        {"empty database password", "MARIA", "", "x", "001", {}, false},
        {"empty system password", "MARIA", "x", "", "001", {}, false},
        {"wrong system password",
         "MARIA",
         "x",
         "errada",
         "001",
         {"Senha de acesso ao Korvel Lojane Pedix inválida!"},
         false},
        {"owner, lower case, any system password, deactivated branch", "dono_tl", "x", "?", "009", {}, true},
        {"older codes moved to MD5", "CAIXA", "x", "Troco93", "001", {}, true},
        {"older codes expired and breaking the rules: not moved", "VELHO", "x", "abc", "001", {}, true},
        {"fixed branch",
         "FIXO",
         "x",
         "Fixo7391",
         "001",
         {"Usuário não tem acesso neste local de trabalho - 001 (Loja Centro)\n\rLocal permitido - 002 (Loja Norte)"},
         true},
        {"deactivated user",
         "ANTIGO",
         "x",
         "Velho71",
         "001",
         {"Usuário inativo não pode acessar o Korvel Lojane Pedix."},
         false},
    };
    // A new session for each case keeps the messages and the connected state of one attempt out of
    // the next. The button is checked after refusals as well, since the user must be able to try
    // again.
    for (const Caso& c : casos) {
        ReiniciaSessao();
        Entra(c.Usuario, c.Senha, c.Korvel, c.Filial);
        EXPECT_EQ(Textos(), c.Mensagens) << c.Nome;
        EXPECT_EQ(Sessao().Conectado, c.Conectado) << c.Nome;
        EXPECT_TRUE(frm->btnOK->isEnabled()) << c.Nome;
    }

    ReiniciaSessao();
    // The owner gets in with "?" as system password and at the deactivated branch 009; the checks
    // below show level 0 and all the permissions.
    Entra("dono_tl", "x", "?", "009");
    int permitidas = 0;
    // Each granted permission adds one to the sum, so 1000 means that none of the numbers 1 to
    // 1000 was denied.
    for (int n = 1; n <= 1000; ++n)
        permitidas += Sessao().Permitido(n);
    EXPECT_EQ(permitidas, 1000);
    EXPECT_EQ(Sessao().UsuarioNivel, 0);
    EXPECT_EQ(Sessao().FilialAtual, "009");
    // The loop's login as CAIXA filled CSENHA with the upper-case MD5 of the typed password.
    EXPECT_EQ(Valor("SELECT CSENHA FROM KV_USU WHERE APEUSU = 'CAIXA'"), Valor("SELECT UPPER(MD5('Troco93'))"));
    // "abc" breaks the password rules and has expired: VELHO was let in, but no MD5 code was
    // stored.
    EXPECT_EQ(Valor("SELECT CSENHA FROM KV_USU WHERE APEUSU = 'VELHO'"), "<null>");
    // FIXO asks for 001 but is tied to 002. The login goes on at the permitted branch, so
    // FilialAtual ends as 002.
    Entra("FIXO", "x", "Fixo7391", "001");
    EXPECT_EQ(Sessao().FilialAtual, "002");
    EXPECT_EQ(Sessao().UsuarioNivel, 2);
}

TEST_F(Login, SeveralBranchesAskForOneAndTheSecondOkGoesOnWithoutReconnecting) {
    // With no branch typed and several to choose from, the attempt stops after both connections
    // are open: their process ids are read below.
    Entra("MARIA", "x", "Rosa3916", "");
    EXPECT_EQ(Textos(), std::vector<std::string>{"Indique o local de trabalho!"});
    EXPECT_FALSE(Sessao().Conectado);
    // The four branches are already in the list when the user is asked for one.
    ASSERT_EQ(frm->EditFilial->count(), 4);
    // A reconnection would get another server process and so another id. Equal ids after the
    // second OK show that both connections were kept, and an equal count in KV_UID that no access
    // row was added.
    const std::string pidSessao = Pid(menu->DBGeral), pidDireta = Pid(dmGeral().Db);
    const std::string acessos = Valor("SELECT COUNT(*) FROM KV_UID");

    frm->EditFilial->SetValue("001");
    OK();
    EXPECT_EQ(Textos(), std::vector<std::string>{});
    EXPECT_TRUE(Sessao().Conectado);
    EXPECT_EQ(Sessao().FilialAtual, "001");
    EXPECT_EQ(Pid(menu->DBGeral), pidSessao);
    EXPECT_EQ(Pid(dmGeral().Db), pidDireta);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_UID"), acessos);
}

// A key on whatever holds the focus, its events handled before the next key.
void TeclaNoFoco(Qt::Key pTecla) {
    // Reading the focus anew for each key makes the test follow the form's own moves. A failed
    // ASSERT leaves just this helper, not the calling test, which goes on to its next line.
    QWidget* foco = QApplication::focusWidget();
    ASSERT_NE(foco, nullptr);
    QTest::keyClick(foco, pTecla);
    QApplication::processEvents();
}

std::string NomeDoFoco() {
    QWidget* foco = QApplication::focusWidget();
    return foco ? foco->metaObject()->className() + std::string(" ") + foco->objectName().toStdString() : "<none>";
}

// The text goes to whatever has the focus, so an Enter that failed to move on would put the next
// value into the wrong field and the login below would fail.
void EscreveNoFoco(const char* pTexto) {
    QWidget* foco = QApplication::focusWidget();
    ASSERT_NE(foco, nullptr);
    QTest::keyClicks(foco, pTexto);
    QApplication::processEvents();
}

TEST_F(Login, EnterOnAnEmptyBranchAsksForOneAndAfterThePickTheNextEnterLogsIn) {
    // every message a real box over the form, closed with Enter once it holds the keyboard
    TMessageAnswererScope caixas([this](const TMessageRequest& r) {
        // The request is recorded here because this answerer takes over the messages, and the
        // checks on Textos need them.
        ambiente->Mensagens.push_back(r);
        QMessageBox caixa(QMessageBox::Warning, QString::fromStdString(r.Caption), QString::fromStdString(r.Text),
                          QMessageBox::Ok, QApplication::activeWindow());
        QTimer enter;
        // The timer repeats because the box may not be active yet at the first tick; until it is,
        // no key is sent. With the box as the context object, the connection ends together with
        // it.
        QObject::connect(&enter, &QTimer::timeout, &caixa, [&caixa] {
            if (QApplication::activeWindow() == &caixa && QApplication::focusWidget())
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        });
        enter.start(5);
        // Runs an event loop of its own, in which the timer above fires; it returns once Enter has
        // closed the box.
        caixa.exec();
        return idOK;
    });
    frm->show();
    // Focus exists only in an active window. Both waits must succeed first, or the keys would find
    // no widget to go to.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == frm->edtUsuario; }));

    EscreveNoFoco("MARIA");
    TeclaNoFoco(Qt::Key_Enter);
    EscreveNoFoco("x");
    TeclaNoFoco(Qt::Key_Enter);
    EscreveNoFoco("Rosa3916");
    TeclaNoFoco(Qt::Key_Enter);
    // Three Enters have led from the user over the database password and the system password to
    // the branch list, which is still empty of a choice.
    ASSERT_EQ(QApplication::focusWidget(), frm->EditFilial);
    // Enter on the empty branch starts the attempt. The message box opens and closes inside this
    // call, so its text can be checked right after.
    TeclaNoFoco(Qt::Key_Enter);
    EXPECT_EQ(Textos(), std::vector<std::string>{"Indique o local de trabalho!"});
    ASSERT_FALSE(Sessao().Conectado);

    // the list is open: the user picks a branch with Enter
    QAbstractItemView* lista = frm->EditFilial->view();
    ASSERT_TRUE(QTest::qWaitFor([lista] { return lista->isVisible(); }));
    // findText gives -1 for a missing entry, hence the check before the row is used as an index.
    const int centro = frm->EditFilial->findText("001 (Loja Centro)");
    ASSERT_GE(centro, 0);
    // This only moves the highlight in the open list; the Enter that follows makes the choice and
    // closes the list.
    lista->setCurrentIndex(lista->model()->index(centro, 0));
    TeclaNoFoco(Qt::Key_Enter);
    ASSERT_TRUE(QTest::qWaitFor([lista] { return !lista->isVisible(); }));
    // the list closed, the form holds the keyboard again (the offscreen platform gives it to the list and does not
    // give it back)
    QApplication::setActiveWindow(frm.get());
    QApplication::processEvents();
    // The choice must leave the focus on the branch field, because the next Enter is sent to
    // whatever holds it.
    EXPECT_EQ(QApplication::focusWidget(), frm->EditFilial) << NomeDoFoco();
    EXPECT_EQ(frm->EditFilial->currentText().toStdString(), "001 (Loja Centro)");
    // Still the one message from before: the Enter that picked the branch did not also start a
    // login.
    EXPECT_EQ(Textos(), std::vector<std::string>{"Indique o local de trabalho!"});

    // the next Enter logs in
    TeclaNoFoco(Qt::Key_Enter);
    EXPECT_TRUE(Sessao().Conectado) << ::testing::PrintToString(Textos());
    EXPECT_EQ(Sessao().FilialAtual, "001");
    EXPECT_EQ(Textos(), std::vector<std::string>{"Indique o local de trabalho!"});
}

TEST_F(Login, VersionsOfTheDatabase) {
    // A different release is a warning: the message appears and the login still succeeds.
    adm.ExecSQL("UPDATE KV_IDF SET RELEASE = 3");
    Entra("MARIA", "x", "Rosa3916", "001");
    EXPECT_EQ(Textos(), std::vector<std::string>{"Release do sistema (0) está diferente da base de dados (3).\r\n\r\n"
                                                 "Faça a atualização."});
    EXPECT_TRUE(Sessao().Conectado);

    ReiniciaSessao();
    // RELEASE goes back to 0, the program's own value, so the version is the one thing that
    // differs. 221 is above the program's 220, and this time the login is refused.
    adm.ExecSQL("UPDATE KV_IDF SET VERBAS = 221, RELEASE = 0");
    Entra("MARIA", "x", "Rosa3916", "001");
    EXPECT_EQ(Textos(), std::vector<std::string>{"Versão da base de dados (221) maior que a configurada para o sistema "
                                                 "(220).\r\n\r\nFaça o \"upgrade\" do Korvel para continuar."});
    EXPECT_FALSE(Sessao().Conectado);
}

TEST_F(Login, SessionValuesCaptionPrinterRuleAndTheTwoAccessRows) {
    // These rows must be set before the login, which copies them to the session: VC_CODPGT comes
    // back below as ConsumidorPlanoCodigo "000007" and CODDEP of branch 003 as FilialDeposito
    // "001".
    adm.ExecSQL("UPDATE KV_CFG SET VC_FILCLI = '001', VC_CODCLI = '     1', VC_FILPGT = '001', VC_CODPGT = '000007'");
    adm.ExecSQL("UPDATE TD_FIL SET CODDEP = '001' WHERE CODFIL = '003'");
    // the user's own scratch files go, another user's stay
    for (const char* nome : {"/$000091a.tmp", "/$000091.DB", "/$000092.DB"})
        std::ofstream(ambiente->Pasta() + nome) << "x";
    Entra("MARIA", "x", "Rosa3916", "003");
    // MARIA's code is 000091. Both her files go, the one with a further letter after the code and
    // the one without.
    EXPECT_FALSE(std::filesystem::exists(ambiente->Pasta() + "/$000091a.tmp"));
    EXPECT_FALSE(std::filesystem::exists(ambiente->Pasta() + "/$000091.DB"));
    EXPECT_TRUE(std::filesystem::exists(ambiente->Pasta() + "/$000092.DB"));
    // An ASSERT, because the values below are filled by a successful login and would otherwise
    // fail one after another.
    ASSERT_TRUE(Sessao().Conectado) << ::testing::PrintToString(Textos());
    const TSessao& s = Sessao();
    // A CNPJ of 14 digits is grouped as 2.3.3/4-2: 12.345.678/0001-95.
    EXPECT_EQ(menu->windowTitle().toStdString(), "Korvel Lojane Pedix - LOJA 1 - 12.345.678/0001-95");
    EXPECT_EQ(Valor("SELECT DAVNFS FROM TD_FIL WHERE CODFIL = '003'"), "F");
    EXPECT_EQ(vendalo::GetTipoBancoSQL(), 1);
    EXPECT_EQ(GetTipoBancoSQL(), 1);
    EXPECT_TRUE(s.BancoPostgreSQL);
    EXPECT_EQ(s.AliasBanco, "KORVEL_POSTGRESQL");
    EXPECT_EQ(s.CodigoLoja, "001");
    EXPECT_EQ(s.FilialDeposito, "001");
    EXPECT_EQ(s.ValidadeOrcamento, 10);
    EXPECT_EQ(s.UsuarioApelido, "MARIA");
    EXPECT_EQ(s.UsuarioCodigo, "000091");
    EXPECT_EQ(s.VendedorCodigo, "000091");
    EXPECT_EQ(s.UltimoTipoBanco, "1");
    EXPECT_EQ(s.UltimoServidor, "KORVEL_POSTGRESQL");
    EXPECT_EQ(s.UsuarioSenha, "x");
    EXPECT_EQ(s.ConsumidorPlanoCodigo, "000007");
    EXPECT_EQ(s.ConexaoBanco, db->Name());
    EXPECT_EQ(menu->Paineis["pnFil"]->text().toStdString(), "003");
    EXPECT_EQ(menu->Paineis["pnEmpresa"]->text().toStdString(), "LOJA 1");
    // the report header row with bound values
    dummy->IDFCFG.Open();
    // The version field puts together the program's version, the kind of database and the database
    // version 220, the number that the version test above finds as the configured one.
    EXPECT_EQ(dummy->IDFCFG.FieldByName("VERSAO").AsString(), "55/PGSQL-220");
    EXPECT_EQ(dummy->IDFCFG.FieldByName("NOMEMP").AsString(), "Casa Exemplo Materiais Ltda");
    EXPECT_EQ(dummy->IDFCFG.FieldByName("CODFIL").AsString(), "003");

    // one open access row per connection, each of its own session
    EXPECT_EQ(Valor("SELECT STRING_AGG(CAST(SESSION_ID AS VARCHAR), ',' ORDER BY SESSION_ID) FROM KV_UID "
                    "WHERE TERMIN = 'F'"),
              std::min(Pid(menu->DBGeral), Pid(dmGeral().Db)) + "," + std::max(Pid(menu->DBGeral), Pid(dmGeral().Db)));

    // a branch CNPJ of other than 14 characters leaves the caption without it
    adm.ExecSQL("UPDATE TD_FIL SET CGCFIL = '1234567800019' WHERE CODFIL = '001'");
    // The caption is made at login, so the changed row shows after a new one. The CNPJ now has 13
    // characters, and the caption ends with the branch name.
    ReiniciaSessao();
    Entra("MARIA", "x", "Rosa3916", "001");
    EXPECT_EQ(menu->windowTitle().toStdString(), "Korvel Lojane Pedix - Loja Centro");
}

TEST_F(Login, NewerSigningDemandedEndsTheProgramWithAFailureCode) {
    // A demanded signing version of 99,99 is above the program's. The attempt stops before the
    // configuration is read, as ConfiguracaoLida shows.
    adm.ExecSQL("UPDATE KV_IDF SET VERSEG = '99,99'");
    Entra("MARIA", "x", "Rosa3916", "001");
    ASSERT_EQ(ambiente->Mensagens.size(), 1u);
    EXPECT_EQ(ambiente->Mensagens[0].Caption, "Aviso");
    EXPECT_FALSE(Sessao().Conectado);
    EXPECT_FALSE(Sessao().ConfiguracaoLida);
    // The request to end the program is recorded in codigosFim instead of ending the test process;
    // 1 is the exit code.
    EXPECT_EQ(codigosFim, std::vector<int>{1});
}

TEST_F(Login, UnattendedWithABranchMatchingNoneOfSeveralIsRefused) {
    // The order of the parameters is user, server with port, database password, system password,
    // branch. Here 777 matches none of the branches.
    DefineParametrosPrograma({"MARIA", db->Host() + ":" + db->Port(), "x", "Rosa3916", "777"});
    frm->FormActivate();
    // True tells that the login ran from the parameters, not that it succeeded: the session is not
    // connected. With nobody there to pick a branch, the program ends with code 1.
    EXPECT_TRUE(frm->LoginAutomatico());
    EXPECT_EQ(Textos(), std::vector<std::string>{"É obrigatória a indicação do local de trabalho!"});
    EXPECT_FALSE(Sessao().Conectado);
    EXPECT_EQ(codigosFim, std::vector<int>{1});

    // naming a branch that exists logs in
    codigosFim.clear();
    DefineParametrosPrograma({"MARIA", db->Host() + ":" + db->Port(), "x", "Rosa3916", "002"});
    ambiente->Mensagens.clear();
    frm->FormActivate();
    EXPECT_TRUE(Sessao().Conectado) << ::testing::PrintToString(Textos());
    EXPECT_EQ(Sessao().FilialAtual, "002");
    EXPECT_TRUE(codigosFim.empty());
}

TEST_F(Login, MissingDirectConnectionFeatureEndsTheAttempt) {
    // The direct connection depends on this row: without it the attempt ends in an exception
    // rather than a message.
    adm.ExecSQL("DELETE FROM KV_FUN WHERE NOMFUN = 'SEM_BDE'");
    frm->FormActivate();
    Digita("MARIA", "x", "Rosa3916", "001");
    // Written out instead of EXPECT_THROW because the text is checked too. FAIL returns from the
    // test when nothing is thrown.
    try {
        frm->btnOKClick();
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Não existe no banco a funcionalidade SEM_BDE");
    }
    EXPECT_FALSE(Sessao().Conectado);
    // The button is enabled again even when the attempt ends through an exception.
    EXPECT_TRUE(frm->btnOK->isEnabled());
}

// Reads to the end of the stream instead of asking for the size, which files under /proc give as
// 0. Binary mode and std::string keep the zero bytes that part the arguments in cmdline. A file
// that can't be opened gives an empty string.
std::string LeArquivo(const std::string& pCaminho) {
    std::ifstream f(pCaminho, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST_F(Login, TheBuiltProgramLogsInUnattendedWithoutShowingThePasswords) {
    const std::string servidor = db->Host() + ":" + db->Port();
    // The first entry is the program's own path, as argv[0]; the rest follow the order of the
    // unattended parameters.
    std::vector<std::string> args = {KORVEL_VENDALO_PATH, "MARIA", servidor, "SenhaDoBanco1", "Rosa3916", "001"};
    std::vector<char*> argv;
    // argv holds pointers into the strings of args, so args must stay unchanged until the spawn.
    for (std::string& a : args)
        argv.push_back(a.data());
    // posix_spawn finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    pid_t pid = 0;
    // The result is the error number itself and 0 means started; errno is not used.
    ASSERT_EQ(posix_spawn(&pid, KORVEL_VENDALO_PATH, nullptr, nullptr, argv.data(), environ), 0);
    int linhas = 0;
    // Waits up to 600 times 50 ms, about 30 seconds, and stops as soon as two open access rows are
    // there, one for each connection of the program.
    for (int i = 0; i < 600 && linhas < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        linhas = std::stoi(Valor("SELECT COUNT(*) FROM KV_UID WHERE TERMIN = 'F'"));
    }
    // Must be read while the program still runs: the entry under /proc loses its content when the
    // process ends.
    const std::string linha = LeArquivo("/proc/" + std::to_string(pid) + "/cmdline");
    kill(pid, SIGTERM);
    int estado = 0;
    // Collects the ended child, which would otherwise stay behind as a zombie.
    waitpid(pid, &estado, 0);
    EXPECT_EQ(linhas, 2);
    // Also guards the next two checks: a command line that could not be read would be empty, and
    // an empty one contains no password either.
    EXPECT_NE(linha.find("MARIA"), std::string::npos) << "the other parameters stay";
    EXPECT_EQ(linha.find("SenhaDoBanco1"), std::string::npos);
    EXPECT_EQ(linha.find("Rosa3916"), std::string::npos);
}

} // namespace
