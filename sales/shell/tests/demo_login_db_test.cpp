// The demo as a new user meets it: the demo rows loaded as the demo database gets them, the profile written
// as the run script writes it, and GERENTE typed into the login form of the main window's login loop.
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RunProgram.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/FormulariosLogin.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/KVFSENHA.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "shared/db/KVUSQLAD.h"
#include "signing/SigningSettings.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include "platform/ui/TMappedComboBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

void SalvaTela(QWidget& pTela, const std::string& pNome) {
    QCoreApplication::processEvents();
    const std::string pasta = std::string(KORVEL_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(pasta);
    pTela.grab().toImage().save(QString::fromStdString(pasta + "/" + pNome + ".png"));
}

TEST(DemoLogin, GerenteTypedIntoTheLoginFormReachesTheMainWindow) {
    setenv(TSigningSettings::EnvironmentVariable, KORVEL_SOURCE_DIR "/signing/tests/data/guardela.keys", 1);
    korvel::test::TAmbienteShell ambiente;
    korvel::test::PgTestDatabase db;
    const auto demo = korvel::test::RunProgram(
        {"psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", db.Host(), "-p", db.Port(), "-U", db.User(), "-d",
         db.Name(), "-f", KORVEL_SOURCE_DIR "/db/90_demo.sql", "-f", KORVEL_SOURCE_DIR "/db/95_demo_vendalo.sql"});
    ASSERT_EQ(demo.ExitCode, 0) << demo.Output;
    const auto perfil = korvel::test::RunProgram(
        {KORVEL_SOURCE_DIR "/scripts/demo-profile", ambiente.Pasta(), db.Host(), db.Port(), db.Name()});
    ASSERT_EQ(perfil.ExitCode, 0) << perfil.Output;

    RegistraModulosBase();
    RegistraFormulariosLogin();
    {
        TDUMMY dummy;
        TfrmMenu menu;
        menu.resize(1024, 700);
        int vistas = 0;
        QTimer digita;
        QObject::connect(&digita, &QTimer::timeout, [&] {
            auto* frm = dynamic_cast<TfrmSenha*>(QApplication::activeModalWidget());
            // the second look: the activation has run
            if (!frm || ++vistas < 2)
                return;
            digita.stop();
            frm->edtUsuario->setText("GERENTE");
            frm->edtSenha->setText("Balcao48");
            frm->edtSenhaExit();
            frm->EditFilial->setEditText("001");
            SalvaTela(*frm, "vendalo_login");
            frm->btnOK->click();
        });
        digita.start(50);
        // the first activation's work, before the window shows (so that showing starts no second login)
        menu.PrimeiraAtivacao();
        menu.show();
        menu.resize(1024, 700);
        menu.AplicaTemaMenu(false);

        EXPECT_TRUE(Sessao().Conectado) << ::testing::PrintToString(ambiente.Mensagens.size());
        for (const TMessageRequest& m : ambiente.Mensagens)
            ADD_FAILURE() << m.Text;
        EXPECT_TRUE(menu.isVisible());
        EXPECT_EQ(menu.windowTitle().toStdString(), "Korvel Lojane Pedix - Loja Centro");
        EXPECT_EQ(Sessao().UsuarioApelido, "GERENTE");
        EXPECT_TRUE(Sessao().Permitido(Permissao::LogarFilialDesativada));
        SalvaTela(menu, "vendalo_menu_apos_login");
        LimpaRegistroFormularios();
        menu.DBGeral.Close();
        dmGeral().Db.Close();
    }
    vendalo::SetTipoBancoSQL(vendalo::tbOracle);
    SetTipoBancoSQL(0);
}

// A demo product whose assembly mark is unset would make every DAV holding it refuse the save ("Usa montagem deve
// ser preenchido."): the last demo step gives each product the mark a store's registration gives it.
TEST(DemoLogin, EveryDemoProductSaysWhetherItTakesAssembly) {
    korvel::test::PgTestDatabase db;
    const auto psql = [&](std::vector<std::string> pArgs) {
        std::vector<std::string> c = {"psql", "-X",      "-q", "-tA",     "-v", "ON_ERROR_STOP=1", "-h", db.Host(),
                                      "-p",   db.Port(), "-U", db.User(), "-d", db.Name()};
        c.insert(c.end(), pArgs.begin(), pArgs.end());
        return korvel::test::RunProgram(c);
    };
    const auto carga = psql({"-f", KORVEL_SOURCE_DIR "/db/90_demo.sql", "-c", "SELECT carrega_demo_produtos_busca()"});
    ASSERT_EQ(carga.ExitCode, 0) << carga.Output;
    const auto ultimo = psql({"-f", KORVEL_SOURCE_DIR "/db/99_demo_validade.sql"});
    ASSERT_EQ(ultimo.ExitCode, 0) << ultimo.Output;
    const auto sem = psql({"-c", "SELECT count(*) FROM kv_pro WHERE montar IS NULL"});
    ASSERT_EQ(sem.ExitCode, 0) << sem.Output;
    EXPECT_EQ(sem.Output, "0\n");
}

} // namespace
