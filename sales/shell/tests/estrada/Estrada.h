#pragma once

// The harness of the road tests: the real main window of the sales program over a database holding the demo rows,
// driven only by keys and clicks on the widgets a user sees, each step leaving pictures under
// screenshots/<road> of the build folder.
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RunProgram.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "signing/SigningSettings.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace korvel::test::estrada {

// Every db/*.sql file that the test template skips holds demo rows: loaded in name order, as the demo database of
// scripts/run gets them.
inline void CarregaDemo(const PgTestDatabase& pBanco) {
    namespace fs = std::filesystem;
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
    for (const fs::path& a : arquivos) {
        comando.push_back("-f");
        comando.push_back(a.string());
    }
    const auto r = RunProgram(comando);
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
}

template <class W = QWidget> W* Acha(QWidget* pRaiz, const char* pNome) {
    return pRaiz ? pRaiz->findChild<W*>(QString::fromLatin1(pNome)) : nullptr;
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
    std::string Falha;

private:
    void Tique() {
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
        if (atual_ == feitos_ && !p.Pronto()) {
            if (inicio_.elapsed() > 30000) {
                Falha = "esperando: " + p.Nome + "; janelas:";
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->isVisible())
                        Falha += std::string(" ") + w->metaObject()->className() + "(" + w->objectName().toStdString() +
                                 (w->isModal() ? ", modal" : "") + ")";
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
        QTimer::singleShot(0, [this, indice] { passos_[indice].Acao(); });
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
    size_t atual_ = 0, feitos_ = 0;
    QTimer timer_;
    QElapsedTimer inicio_;
};

// The fixture of a road: the demo database, the connection profile and workstation settings the run script writes,
// and the picture folder screenshots/<pEstrada>.
class TEstrada : public ::testing::Test {
protected:
    explicit TEstrada(std::string pEstrada) : estrada_(std::move(pEstrada)) {}

    void SetUp() override {
        namespace fs = std::filesystem;
        setenv(TSigningSettings::EnvironmentVariable, KORVEL_SOURCE_DIR "/signing/tests/data/guardela.keys", 1);
        TSigningSettings::Reload();
        ambiente_ = std::make_unique<TAmbienteShell>();
        CarregaDemo(banco_);
        const auto perfil = RunProgram({KORVEL_SOURCE_DIR "/scripts/demo-profile", ambiente_->Pasta(), banco_.Host(),
                                        banco_.Port(), banco_.Name()});
        ASSERT_EQ(perfil.ExitCode, 0) << perfil.Output;
        const auto estacao = RunProgram({KORVEL_SOURCE_DIR "/scripts/demo-workstation", ambiente_->Pasta(),
                                         fs::path(ArquivoPrograma()).filename().string() + ".INI"});
        ASSERT_EQ(estacao.ExitCode, 0) << estacao.Output;
        pasta_ = std::string(KORVEL_BINARY_DIR) + "/screenshots/" + estrada_;
        fs::remove_all(pasta_);
        fs::create_directories(pasta_);
    }
    void TearDown() override { ambiente_.reset(); }

    static std::string ArquivoPrograma() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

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
        QTest::keyClicks(QApplication::focusWidget(), pTexto);
    }

    static void Tecla(Qt::Key pTecla, Qt::KeyboardModifiers pModificadores = Qt::NoModifier) {
        QWidget* foco = QApplication::focusWidget();
        ASSERT_NE(foco, nullptr);
        QTest::keyClick(foco, pTecla, pModificadores);
    }

    std::vector<std::string> Mensagens() const {
        std::vector<std::string> textos;
        for (const TMessageRequest& m : ambiente_->Mensagens)
            textos.push_back(m.Text);
        return textos;
    }

    std::string estrada_;
    std::unique_ptr<TAmbienteShell> ambiente_;
    PgTestDatabase banco_;
    std::string pasta_;
    int numeroFoto_ = 1;
};

} // namespace korvel::test::estrada
