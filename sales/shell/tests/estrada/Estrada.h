#pragma once

// The road tests' harness: the demo database loaded as scripts/run loads it, the program's own settings files, the
// steps run inside the program's event loops, and the clicks, keys and pictures of a user at the main window.
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RunProgram.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "signing/SigningSettings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace korvel::test::estrada {

namespace fs = std::filesystem;

// Every db/*.sql file that the test template skips holds demo rows: loaded in name order, as the demo database of
// scripts/run gets them. A public file store given holds a copy of db/demo/arquivos and becomes the demo's
// KV_CFG.PATH_ARQUIVOS, as scripts/run lays it out.
inline void CarregaDemo(const PgTestDatabase& pBanco, const std::string& pPastaArquivos = {}) {
    std::vector<fs::path> arquivos;
    for (const auto& e : fs::directory_iterator(KORVEL_SOURCE_DIR "/db")) {
        if (e.path().extension() != ".sql")
            continue;
        std::ifstream f(e.path());
        std::stringstream texto;
        texto << f.rdbuf();
        if (texto.str().find("<> 'korvel_template' AS carrega_demo") != std::string::npos)
            arquivos.push_back(e.path());
    }
    std::sort(arquivos.begin(), arquivos.end());
    ASSERT_FALSE(arquivos.empty());
    std::vector<std::string> comando = {"psql",        "-X",          "-q",         "-v",          "ON_ERROR_STOP=1",
                                        "-h",          pBanco.Host(), "-p",         pBanco.Port(), "-U",
                                        pBanco.User(), "-d",          pBanco.Name()};
    if (!pPastaArquivos.empty()) {
        std::error_code erro;
        fs::create_directories(pPastaArquivos, erro);
        fs::copy(KORVEL_SOURCE_DIR "/db/demo/arquivos", pPastaArquivos, fs::copy_options::recursive, erro);
        ASSERT_FALSE(erro) << erro.message();
        comando.push_back("-v");
        comando.push_back("pasta_arquivos_demo=" + pPastaArquivos);
    }
    for (const fs::path& a : arquivos) {
        comando.push_back("-f");
        comando.push_back(a.string());
    }
    const auto r = RunProgram(comando);
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
}

// What a database server writes in its own words: a message box that holds one of these shows the salesperson an
// untranslated server error.
inline bool TextoDoServidor(const std::string& pTexto) {
    static const char* const kFormas[] = {
        "violates",
        "invalid input syntax",
        "ERROR:",
        "duplicate key",
        "permission denied",
        "does not exist",
        "syntax error at",
        "null value in",
        "value too long for",
        "out of range for type",
        "could not serialize",
        "deadlock detected",
        "server closed the connection",
        "ORA-0",
        "ORA-2",
        "DETAIL:",
        "current transaction is aborted",
        "SQLSTATE",
    };
    std::string minusculas = pTexto;
    std::transform(minusculas.begin(), minusculas.end(), minusculas.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* f : kFormas) {
        std::string forma = f;
        const bool maiusculas = forma.rfind("ORA-", 0) == 0 || forma == "ERROR:" || forma == "DETAIL:";
        if (maiusculas ? pTexto.find(forma) != std::string::npos : minusculas.find(forma) != std::string::npos)
            return true;
    }
    return false;
}

template <class W = QWidget> W* Acha(QWidget* pRaiz, const char* pNome) {
    return pRaiz ? pRaiz->findChild<W*>(QString::fromLatin1(pNome)) : nullptr;
}

inline std::string Texto(const QString& pTexto) {
    return pTexto.toStdString();
}

inline bool ModalDe(const char* pNome) {
    QWidget* w = QApplication::activeModalWidget();
    return w && w->objectName() == QLatin1String(pNome);
}

// One step of the road: it waits until Pronto holds, then acts.
struct TPasso {
    std::string Nome;
    std::function<bool()> Pronto;
    std::function<void()> Acao;
};

// Runs the steps inside the program's own event loops: a step that opens a modal dialog returns only when the
// dialog closes, while the next steps go on in the dialog's loop.
class TRoteiro {
public:
    explicit TRoteiro(std::vector<TPasso> pPassos) : passos_(std::move(pPassos)) {
        timer_.setInterval(25);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tique(); });
    }
    void Inicia() {
        inicio_.start();
        timer_.start();
    }
    bool Completo() const { return feitos_ == passos_.size(); }
    // A dialog that may come up between steps (one per item, or not at all) and how a user answers it: it runs
    // once for each time the dialog shows while the step waited on is not ready.
    void Interrupcao(const std::string& pDialogo, std::function<void(QWidget*)> pAcao) {
        interrupcoes_.emplace_back(pDialogo, std::move(pAcao));
    }
    std::string Falha;

private:
    void Tique() {
        // a gesture that lets events through (a picture, a wait for the window) has not ended: the next step waits
        // for it, unless it opened a dialog whose own loop now runs
        if (!niveis_.empty() && QThread::currentThread()->loopLevel() <= niveis_.back())
            return;
        // a dialog shown again (the same object) is answered again
        if (atendido_ && QApplication::activeModalWidget() != atendido_)
            atendido_ = nullptr;
        if (!Falha.empty()) {
            Aborta();
            return;
        }
        if (Completo()) {
            timer_.stop();
            QCoreApplication::exit(0);
            return;
        }
        const TPasso& p = passos_[atual_];
        if (atual_ == feitos_ && !p.Pronto() && Interrompe())
            return;
        if (atual_ == feitos_ && !p.Pronto()) {
            if (inicio_.elapsed() > 30000) {
                Falha = "esperando: " + p.Nome + "; janelas:";
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->isVisible())
                        Falha += std::string(" ") + w->metaObject()->className() + "(" + w->objectName().toStdString() +
                                 (w->isModal() ? ", modal" : "") + ")";
                if (QWidget* m = QApplication::activeModalWidget())
                    Falha += std::string("; modal ativo ") + m->metaObject()->className();
                if (QWidget* f = QApplication::focusWidget())
                    Falha += std::string("; foco ") + f->metaObject()->className() + "(" +
                             f->objectName().toStdString() + ")";
                Aborta();
            }
            return;
        }
        if (atual_ != feitos_)
            return;
        ++atual_;
        inicio_.start();
        const size_t indice = feitos_++;
        // run from a timer of its own: a modal loop the step opens keeps this timer ticking
        QTimer::singleShot(0, [this, indice] { Executa(passos_[indice].Acao); });
    }
    bool Interrompe() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == atendido_)
            return false;
        for (const auto& [nome, acao] : interrupcoes_)
            if (modal->objectName() == QString::fromStdString(nome)) {
                atendido_ = modal;
                QTimer::singleShot(0, &timer_, [this, modal, a = acao] {
                    QPointer<QWidget> dialogo(modal);
                    Executa([&] { a(modal); });
                    // answered and closed: the next showing of the same object is a new one
                    if (!dialogo || !dialogo->isVisible())
                        atendido_ = nullptr;
                });
                return true;
            }
        return false;
    }
    // The event-loop level a gesture began in is kept while it runs.
    void Executa(const std::function<void()>& pGesto) {
        niveis_.push_back(QThread::currentThread()->loopLevel());
        pGesto();
        niveis_.pop_back();
    }
    // What is left open goes away, so that the program's loop can end.
    void Aborta() {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* d = qobject_cast<QDialog*>(modal))
                d->reject();
            else
                modal->close();
            return;
        }
        QCoreApplication::exit(1);
    }
    std::vector<TPasso> passos_;
    std::vector<std::pair<std::string, std::function<void(QWidget*)>>> interrupcoes_;
    QPointer<QWidget> atendido_;
    std::vector<int> niveis_;
    size_t atual_ = 0, feitos_ = 0;
    QTimer timer_;
    QElapsedTimer inicio_;
};

// The road's fixture: the demo database, the connection profile and workstation settings of the run script, the
// pictures under screenshots/<pasta> of the build folder and the user's gestures.
class TEstrada : public ::testing::Test {
protected:
    explicit TEstrada(std::string pPasta) : TEstrada(std::move(pPasta), false) {}
    // A road that opens the demo's stored files: the public file store laid out in the settings folder.
    TEstrada(std::string pPasta, bool pArquivosDemo) : nomePasta_(std::move(pPasta)), arquivosDemo_(pArquivosDemo) {
        // Every road on the 1366 × 768 offscreen screen of a desktop, given before the application object is made:
        // roads run in one process share the object the first of them makes.
        setenv("QT_QPA_PLATFORM",
               "offscreen:configfile=" KORVEL_SOURCE_DIR "/sales/shell/tests/estrada/data/tela-1366x768.json", 1);
    }

    void SetUp() override {
        setenv(TSigningSettings::EnvironmentVariable, KORVEL_SOURCE_DIR "/signing/tests/data/guardela.keys", 1);
        TSigningSettings::Reload();
        ambiente_ = std::make_unique<TAmbienteShell>();
        // every message box of the road passes the guard, also those a step clears from the list
        anterior_ = SetMessageAnswerer([this](const TMessageRequest& r) {
            if (TextoDoServidor(r.Text) || TextoDoServidor(r.Caption))
                ADD_FAILURE() << "a message box shows the server's own text: " << r.Caption << ": " << r.Text;
            return anterior_(r);
        });
        CarregaDemo(banco_, arquivosDemo_ ? ambiente_->Pasta() + "/arquivos" : std::string());
        const auto perfil = RunProgram({KORVEL_SOURCE_DIR "/scripts/demo-profile", ambiente_->Pasta(), banco_.Host(),
                                        banco_.Port(), banco_.Name()});
        ASSERT_EQ(perfil.ExitCode, 0) << perfil.Output;
        const auto estacao = RunProgram({KORVEL_SOURCE_DIR "/scripts/demo-workstation", ambiente_->Pasta(),
                                         fs::path(ArquivoPrograma()).filename().string() + ".INI"});
        ASSERT_EQ(estacao.ExitCode, 0) << estacao.Output;
        pasta_ = std::string(KORVEL_BINARY_DIR) + "/screenshots/" + nomePasta_;
        // two tests of one road may start at once in their own processes: neither fails on the other's files
        std::error_code ignorado;
        fs::remove_all(pasta_, ignorado);
        fs::create_directories(pasta_, ignorado);
    }
    void TearDown() override {
        SetMessageAnswerer(std::move(anterior_));
        ambiente_.reset();
    }

    static std::string ArquivoPrograma() { return fs::read_symlink("/proc/self/exe").string(); }

    // A picture of the main window and of the dialog in front of it.
    void Foto(const std::string& pNome) {
        QApplication::processEvents();
        const std::string nome =
            pasta_ + "/" + (numeroFoto_ < 10 ? "0" : "") + std::to_string(numeroFoto_) + "-" + pNome;
        ++numeroFoto_;
        if (TfrmMenu* menu = frmMenu())
            menu->grab().save(QString::fromStdString(nome + ".png"));
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->grab().save(QString::fromStdString(nome + "-dialogo.png"));
    }

    // A visible, enabled control clicked with the mouse.
    void Clica(QWidget* pControle, const char* pNome) {
        ASSERT_NE(pControle, nullptr) << pNome;
        EXPECT_TRUE(pControle->isVisible()) << pNome;
        EXPECT_TRUE(pControle->isEnabled()) << pNome;
        // a click on a window that does not hold the keyboard activates it first, as a window manager does
        if (QWidget* janela = pControle->window(); QGuiApplication::focusWindow() != janela->windowHandle()) {
            janela->activateWindow();
            EXPECT_TRUE(QTest::qWaitFor([janela] { return QGuiApplication::focusWindow() == janela->windowHandle(); }))
                << pNome;
        }
        QTest::mouseClick(pControle, Qt::LeftButton, Qt::NoModifier, pControle->rect().center());
    }

    // A field clicked into and typed.
    void Digita(QWidget* pControle, const char* pNome, const QString& pTexto) {
        Clica(pControle, pNome);
        if (auto* e = qobject_cast<QLineEdit*>(pControle))
            e->selectAll();
        else if (auto* c = qobject_cast<QComboBox*>(pControle); c && c->isEditable())
            c->lineEdit()->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), pTexto);
    }

    static void Tecla(Qt::Key pTecla, Qt::KeyboardModifiers pModificadores = Qt::NoModifier) {
        QWidget* foco = QApplication::focusWidget();
        ASSERT_NE(foco, nullptr);
        QTest::keyClick(foco, pTecla, pModificadores);
    }

    // A gesture that opens a modal dialog runs after the step returns: the step's timer does not fire again while
    // its own handler waits in the dialog's loop.
    static void Depois(std::function<void()> pGesto) { QTimer::singleShot(0, std::move(pGesto)); }

    std::vector<std::string> Mensagens() const {
        std::vector<std::string> textos;
        for (const TMessageRequest& m : ambiente_->Mensagens)
            textos.push_back(m.Text);
        return textos;
    }

    // The login the README names, as its first two steps.
    std::vector<TPasso> Login(const char* pUsuario, const char* pSenha) {
        return {
            {"login", [] { return ModalDe("frmSenha"); },
             [this, pUsuario, pSenha] {
                 QWidget* login = QApplication::activeModalWidget();
                 Foto("login");
                 Digita(Acha(login, "edtUsuario"), "edtUsuario", QString::fromUtf8(pUsuario));
                 Digita(Acha(login, "edtSenha"), "edtSenha", QString::fromUtf8(pSenha));
                 Tecla(Qt::Key_Tab);
                 auto* filial = Acha<QComboBox>(login, "EditFilial");
                 ASSERT_NE(filial, nullptr);
                 if (filial->currentText().isEmpty())
                     Digita(filial, "EditFilial", "001");
                 Clica(Acha(login, "btnOK"), "btnOK");
             }},
        };
    }

    // The authorisation prompt of a workstation that demands a password for every operation, answered by the
    // user who types his name and password each time it comes up.
    void RespondeAutorizacao(TRoteiro& pRoteiro, const char* pUsuario, const char* pSenha) {
        pRoteiro.Interrupcao("frmAutoriza", [this, pUsuario, pSenha](QWidget* pDialogo) {
            Digita(Acha(pDialogo, "edNome"), "edNome", QString::fromUtf8(pUsuario));
            Digita(Acha(pDialogo, "edSenha"), "edSenha", QString::fromUtf8(pSenha));
            Clica(Acha(pDialogo, "btnOk"), "btnOk");
            // the window manager gives the keyboard back to the main window once the prompt is gone
            if (TfrmMenu* menu = frmMenu())
                menu->activateWindow();
        });
    }

    std::unique_ptr<TAmbienteShell> ambiente_;
    TMessageAnswerer anterior_;
    PgTestDatabase banco_;
    std::string nomePasta_, pasta_;
    bool arquivosDemo_ = false;
    int numeroFoto_ = 1;
};

} // namespace korvel::test::estrada
