#pragma once

// The road tests' harness: the real main window of the sales program over a database holding the demo rows,
// driven only by keys and clicks on the widgets a user sees.
#include "platform/data/TDataSet.h"
#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/ui/TDbGrid.h"
#include "sales/shell/Inicializacao.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/ModulosVendalo.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "signing/SigningSettings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace korvel::test::estrada {

namespace fs = std::filesystem;

// Every db/*.sql file that the test template skips holds demo rows: loaded in name order, as the demo database of
// scripts/run gets them.
inline void CarregaDemo(const korvel::test::PgTestDatabase& pBanco) {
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
    const auto r = korvel::test::RunProgram(comando);
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
}

template <class W = QWidget> inline W* Acha(QWidget* pRaiz, const char* pNome) {
    return pRaiz ? pRaiz->findChild<W*>(QString::fromLatin1(pNome)) : nullptr;
}

inline std::string Texto(const QString& pTexto) {
    return pTexto.toStdString();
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
                if (QWidget* m = QApplication::activeModalWidget())
                    Falha += std::string("; modal ativo ") + m->metaObject()->className();
                Aborta();
            }
            return;
        }
        if (atual_ != feitos_)
            return;
        ++atual_;
        inicio_.start();
        const size_t indice = feitos_++;
        passos_[indice].Acao();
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

// A road through the real program: the demo database, the run script's profile and workstation, and the pictures
// of each step under screenshots/<folder>.
class TEstrada : public ::testing::Test {
protected:
    void SetUp() override {
        setenv(TSigningSettings::EnvironmentVariable, KORVEL_SOURCE_DIR "/signing/tests/data/guardela.keys", 1);
        TSigningSettings::Reload();
        ambiente_ = std::make_unique<korvel::test::TAmbienteShell>();
        CarregaDemo(banco_);
        // the connection profile and the workstation settings, as the run script writes them
        const auto perfil = korvel::test::RunProgram({KORVEL_SOURCE_DIR "/scripts/demo-profile", ambiente_->Pasta(),
                                                      banco_.Host(), banco_.Port(), banco_.Name()});
        ASSERT_EQ(perfil.ExitCode, 0) << perfil.Output;
        const auto estacao =
            korvel::test::RunProgram({KORVEL_SOURCE_DIR "/scripts/demo-workstation", ambiente_->Pasta(),
                                      fs::path(ArquivoPrograma()).filename().string() + ".INI"});
        ASSERT_EQ(estacao.ExitCode, 0) << estacao.Output;
        pasta_ = std::string(KORVEL_BINARY_DIR) + "/screenshots/" + PastaFotos();
        fs::remove_all(pasta_);
        fs::create_directories(pasta_);
        pdfs_ = ambiente_->Pasta() + "/pdf";
        fs::create_directories(pdfs_);
    }
    void TearDown() override { ambiente_.reset(); }
    // The folder of this road's pictures.
    virtual std::string PastaFotos() const = 0;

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

    QWidget* Pedix() const {
        TfrmMenu* menu = frmMenu();
        if (!menu)
            return nullptr;
        for (QWidget* w : menu->findChildren<QWidget*>(QStringLiteral("frmPedix")))
            if (w->isVisible())
                return w;
        return nullptr;
    }

    // A visible, enabled control clicked with the mouse.
    void Clica(QWidget* pControle, const char* pNome) {
        ASSERT_NE(pControle, nullptr) << pNome;
        EXPECT_TRUE(pControle->isVisible()) << pNome;
        EXPECT_TRUE(pControle->isEnabled()) << pNome;
        // a click on a window that does not hold the keyboard activates it first, as a window manager does (a
        // closed drop-down list may keep it on a platform without one)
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

    std::unique_ptr<korvel::test::TAmbienteShell> ambiente_;
    korvel::test::PgTestDatabase banco_;
    std::string pasta_, pdfs_;
    int numeroFoto_ = 1;
};

inline bool ModalDe(const char* pNome) {
    QWidget* w = QApplication::activeModalWidget();
    return w && w->objectName() == QLatin1String(pNome);
}

} // namespace korvel::test::estrada
