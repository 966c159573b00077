// The about box over the session database: the version line with the database release, the title with "&",
// the maker's address and the ways out.
#include "sales/shell/KVFSOBRE.h"

#include "platform/rtl/TIniFile.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/ui/FileDialogs.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "shared/system/KVUIdentidadePrograma.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(Sobre, ShowsTheVersionWithTheDatabaseReleaseAndTheTitle) {
    // The environment, TDUMMY and the menu are set up before the box because it takes the release
    // from the session database, which is the menu's DBGeral.
    korvel::test::TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu frm;
    korvel::test::PgTestDatabase db;
    korvel::test::OpenTestConnection(frm.DBGeral, db);
    frm.DBGeral.ExecSQL("SELECT carrega_demo_vendalo()");
    // Must come after the demo data is loaded and before FormShow, which reads the release; 130
    // then appears as "base 130" in the version line.
    frm.DBGeral.ExecSQL("UPDATE KV_IDF SET RELEASE = 130");
    TfrmSobre sobre;
    sobre.FormShow();
    EXPECT_EQ(sobre.Version->text().toStdString(), "Versão:  5.5 r0 build 52 base 130 ");
    EXPECT_EQ(sobre.windowTitle().toStdString(), "Sobre o Korvel Lojane Pedix");
    EXPECT_EQ(sobre.lbSistema->text().toStdString(), "O \"Korvel Lojane Pedix\"");
    EXPECT_EQ(sobre.size(), QSize(444, 304));

    // The identity belongs to the whole process. It is put back right after FormShow and before
    // the checks, so a failing one can't leave the changed title to other tests.
    const TIdentidadePrograma antes = IdentidadePrograma();
    TIdentidadePrograma outra = antes;
    outra.Titulo = "Korvel & Filhos Pedix";
    DefineIdentidadePrograma(outra);
    sobre.FormShow();
    DefineIdentidadePrograma(antes);
    EXPECT_EQ(sobre.windowTitle().toStdString(), "Sobre o Korvel & Filhos Pedix");
    // A QLabel takes a single & as the mark of a shortcut and hides it, so the label needs it
    // doubled; the window title shows it as it is.
    EXPECT_EQ(sobre.lbSistema->text().toStdString(), "O \"Korvel && Filhos Pedix\"");

    // the maker's address is a setting; a click opens it, "aqui" closes the box
    TIniFile(ObtemArquivoIni()).WriteString("Links", "Site", "https://loja.example/");
    std::vector<std::string> abertos;
    // The opener is replaced so that the click records the address instead of starting a browser.
    // It refers to the local list, so the former one must be back before that list goes.
    const TDocumentOpener anterior = SetDocumentOpener([&abertos](const std::string& p) { abertos.push_back(p); });
    sobre.show();
    QApplication::processEvents();
    const std::filesystem::path pasta = std::filesystem::path(KORVEL_BINARY_DIR) / "screenshots";
    // Saving a picture does not create directories; one that already exists is no error here.
    std::filesystem::create_directories(pasta);
    EXPECT_TRUE(sobre.grab().save(QString::fromStdString((pasta / "sobre.png").string())));
    QTest::mouseClick(sobre.lb_Link, Qt::LeftButton);
    SetDocumentOpener(anterior);
    EXPECT_EQ(abertos, (std::vector<std::string>{"https://loja.example/"}));
    // The link leaves the box open, while the click on "aqui" closes it.
    EXPECT_TRUE(sobre.isVisible());
    QTest::mouseClick(sobre.lb_Aqui, Qt::LeftButton);
    EXPECT_FALSE(sobre.isVisible());
    EXPECT_TRUE(ambiente.Mensagens.empty());
}

} // namespace
