// The waiting form, the folder picker, the text and folder routines and the shared pictures.
#include "sales/shell/IconesPrograma.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFESPER.h"
#include "sales/shell/KVFLCDIR.h"
#include "sales/shell/RotinasPastas.h"

#include "platform/ui/FileDialogs.h"
#include "platform/ui/TDbGrid.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "sales/ui/ExportaGrade.h"
#include "sales/ui/ImagensCompartilhadas.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

using korvel::test::TAmbienteShell;

// Checks the small helpers around the main windows: centring a text with a fill character, listing
// files and folders by pattern, asking for a folder, composing the version text and filling the
// shared picture lists. The listing tests build real files in the folder of their TAmbienteShell.
// The folder question is answered by a replaceable function, which is reset once used, while the
// picker window itself is driven with key presses. The picture tests create a TDUMMY before they
// read the lists and then compare pixels.
TEST(CentralizaTexto, CentresTheTrimmedTextWithTheOddCharacterOnTheRight) {
    // Codigo is the code of the fill character, so 95 is '_'. "_ Modelos _" has 11 characters,
    // which leaves 19 to fill in a width of 30: 9 on the left and 10 on the right. "  ab  "
    // already measures 6, so it gets its asterisks only because it is trimmed first.
    struct Caso {
        std::string Texto;
        int Codigo, Largura;
        std::string Esperado;
    } casos[] = {
        {"_ Modelos _", 95, 30, std::string(9, '_') + "_ Modelos _" + std::string(10, '_')},
        {"  ab  ", '*', 6, "**ab**"},
        {"abc", '-', 6, "-abc--"},
        {"ação", '.', 8, "..ação.."}, // characters, not bytes
        {"longo demais", '*', 5, "longo demais"},
        {"", '=', 3, "==="},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(CentralizaTexto(c.Texto, c.Codigo, c.Largura), c.Esperado) << c.Texto;
    }
    // size() counts bytes, which equals the width only because this text is plain ASCII;
    // "..ação.." is 8 characters but 10 bytes.
    EXPECT_EQ(CentralizaTexto("_ Modelos _", 95, 30).size(), 30u);
}

TEST(ListaPastas, FilesAndFoldersOfAPatternSortedOnlyWhenFound) {
    TAmbienteShell ambiente;
    const std::string p = ambiente.Pasta();
    std::filesystem::create_directories(p + "/so_ocultos");
    std::ofstream(p + "/so_ocultos/.oculto") << "x";
    std::filesystem::create_directories(p + "/misto/zeta");
    std::filesystem::create_directories(p + "/misto/alfa");
    std::filesystem::create_directories(p + "/misto/.git");
    std::ofstream(p + "/misto/b.txt") << "x";
    std::ofstream(p + "/misto/a.sql") << "x";
    std::ofstream(p + "/misto/.escondido") << "x";

    TStringList lista;
    // The folder is not empty, but its one file starts with a dot and is left out.
    ListaArquivos(p + "/so_ocultos/*.*", lista);
    EXPECT_EQ(lista.Count(), 0);

    // The pattern mixes both separators, and the backslash has to work as a folder delimiter too.
    // b.txt was written before a.sql, so the result also shows the sorting, and the subfolders do
    // not appear among the files.
    ListaArquivos(p + "/misto\\*.*", lista);
    EXPECT_EQ(lista.Text(), "a.sql\r\nb.txt\r\n");
    TStringList pastas;
    ListaSubpastas(p + "/misto/*", pastas);
    // Unlike the files, a folder whose name starts with a dot is listed.
    EXPECT_EQ(pastas.Text(), ".git\r\nalfa\r\nzeta\r\n");

    // nothing found: nothing added and the list left in its order
    TStringList fora;
    // Added in reverse order on purpose, so that any sorting of the list would show.
    fora.Add("z");
    fora.Add("a");
    ListaArquivos(p + "/misto/*.pdf", fora);
    // A folder that does not exist counts as nothing found and raises no error.
    ListaArquivos(p + "/nao_existe/*.*", fora);
    EXPECT_EQ(fora.Text(), "z\r\na\r\n");
}

TEST(LocalizaDiretorio, CancelLeavesThePathTrimmedAndOkGivesTheChosenFolder) {
    TAmbienteShell ambiente;
    std::string inicio;
    // Takes the place of the folder dialog: the first argument is the starting folder, the second
    // receives the choice, and false means cancelled.
    SetFolderAnswerer([&inicio](const std::string& p, std::string&) {
        inicio = p;
        return false;
    });
    std::string path = "  /tmp/relatorios  ";
    EXPECT_FALSE(LocalizaDiretorio(path));
    // The path is trimmed in the caller's own string even though the answer was a cancel, and the
    // dialog also started from the trimmed one.
    EXPECT_EQ(path, "/tmp/relatorios");
    EXPECT_EQ(inicio, "/tmp/relatorios");

    SetFolderAnswerer([](const std::string&, std::string& escolhida) {
        escolhida = "/srv/exportacoes";
        return true;
    });
    EXPECT_TRUE(LocalizaDiretorio(path));
    EXPECT_EQ(path, "/srv/exportacoes");
    // The answerer outlives the test, so it is cleared here for those that follow.
    SetFolderAnswerer(nullptr);
}

TEST(LocalizaDiretorio, ThePickerAnswersF12AndEscAndGivesTheFolderWithoutAFinalDelimiter) {
    TAmbienteShell ambiente;
    std::filesystem::create_directories(ambiente.Pasta() + "/destino");
    for (const auto& [tecla, resultado] :
         {std::pair{Qt::Key_F12, QDialog::Accepted}, {Qt::Key_Escape, QDialog::Rejected}}) {
        TfrmDir dir;
        EXPECT_EQ(dir.windowTitle().toStdString(), "Localiza Diretório");
        dir.DefinePasta(ambiente.Pasta() + "/destino/");
        // canonical() resolves symbolic links, so the comparison holds even when the temporary
        // folder is reached through one. It also drops nothing the picker should keep: the final
        // slash given above must be gone from PastaAtual().
        EXPECT_EQ(dir.PastaAtual(), std::filesystem::canonical(ambiente.Pasta() + "/destino").string());
        // open() returns at once, whereas exec() would wait for the dialog to end before the key
        // could be sent.
        dir.open();
        QTest::keyClick(&dir, tecla);
        EXPECT_EQ(dir.result(), resultado);
    }
    // a key goes nowhere while its button is disabled
    TfrmDir dir;
    dir.btnOK->setEnabled(false);
    dir.open();
    QTest::keyClick(&dir, Qt::Key_F12);
    EXPECT_TRUE(dir.isVisible());
    dir.reject();
}

TEST(TfrmEspera, ShowsTheModuleAndTheVersion) {
    TAmbienteShell ambiente;
    TfrmEspera espera;
    EXPECT_EQ(espera.lb_Titulo->text().toStdString(), "Pedix");
    EXPECT_EQ(espera.lb_Versao->text().toStdString(), " 5.5 r0");
    EXPECT_EQ(espera.im_LogoKorvel->geometry(), QRect(0, 0, 500, 235));
    EXPECT_TRUE(espera.windowFlags() & Qt::FramelessWindowHint);

    // The first digit is followed by a point, and a lone digit gets a zero: "55" gives 5.5 and "5"
    // gives 5.0. The detail goes before the space, which is why the text starts with a blank when
    // it is empty. The custom mark follows an underscore after 5.5 but not after 5.512.
    struct Caso {
        const char *Versao, *Detalhe, *Personalizada, *Esperado;
    } casos[] = {
        {"55", "", "", " 5.5 r0"},
        {"5", "", "", " 5.0 r0"},
        {"55", "", "X", " 5.5_X r0"},
        {"5512", "D", "X", "D 5.512X r0"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TfrmEspera::TextoVersao(c.Versao, c.Detalhe, c.Personalizada, "r0"), c.Esperado) << c.Versao;
}

TEST(ImagensPrograma, TheGridEditorButtonShowsPicture98OfTheFilledList) {
    TAmbienteShell ambiente;
    TDUMMY dummy;
    // Picture 98 is read below, so the list needs at least 99 entries.
    ASSERT_GE(ImagensFormularios16().Count(), 99);
    ASSERT_GE(ImagensFormularios24().Count(), 99);
    // Compares addresses: the buttons use the very same list, not a copy of it.
    EXPECT_EQ(ListaImagensBotoes(), &ImagensFormularios16());
    EXPECT_EQ(ImagensFormularios16().GetBitmap(0).size(), QSize(16, 16));
    EXPECT_EQ(ImagensFormularios24().GetBitmap(0).size(), QSize(24, 24));
    EXPECT_EQ(dummy.IDFCFG.Name, "IDFCFG");
    EXPECT_EQ(dummy.DataSets().size(), 2u);

    QWidget form;
    // Owned by the form, which deletes it.
    auto* grade = new TDbGrid(&form);
    AdicionaBotaoEditorGrades(&form);
    ASSERT_NE(grade->IndicatorButton(), nullptr);
    // Both images are brought to one format because QImage also compares formats, so equal pixels
    // alone would not be enough.
    const QImage botao =
        grade->IndicatorButton()->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage figura = ImagensFormularios16().GetBitmap(98).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(botao, figura);
    // The neighbouring picture must differ, otherwise an index off by one or a list of identical
    // pictures would pass.
    EXPECT_NE(botao, ImagensFormularios16().GetBitmap(97).toImage().convertToFormat(QImage::Format_ARGB32));
}

// The pictures the menu tree, the DAV states and the item marks use are drawn in both sizes, also past the end
// of the strips, each in place of the strip's numbered picture.
TEST(ImagensPrograma, TheMenuTreeAndDavPicturesAreDrawnInBothSizes) {
    TAmbienteShell ambiente;
    TDUMMY dummy;
    // The strip holds its pictures side by side, 16 pixels each, so picture n starts at x = n *
    // 16.
    const QImage numeradas = QPixmap(":/vendalo/imagens/botoes16.png").toImage();
    const std::vector<int> numeros = NumerosIconesPrograma();
    for (int n : {37, 46, 76, 77, 24, 9, 35, 71, 106, 108, 102})
        EXPECT_NE(std::find(numeros.begin(), numeros.end(), n), numeros.end()) << n;
    for (int n : numeros) {
        for (auto [lista, lado] : {std::pair{&ImagensFormularios16(), 16}, std::pair{&ImagensFormularios24(), 24}}) {
            const QPixmap figura = lista->GetBitmap(n);
            ASSERT_EQ(figura.size(), QSize(lado, lado)) << n;
            const QImage imagem = figura.toImage().convertToFormat(QImage::Format_ARGB32);
            // Only the small size is compared with the strip, and only for numbers inside it; a
            // number past its end has no picture there to differ from.
            if (lado == 16 && n < numeradas.width() / 16) {
                EXPECT_NE(imagem, numeradas.copy(n * 16, 0, 16, 16).convertToFormat(QImage::Format_ARGB32)) << n;
            }
            // drawn, not empty
            int pintados = 0;
            for (int y = 0; y < lado; ++y)
                for (int x = 0; x < lado; ++x)
                    pintados += qAlpha(imagem.pixel(x, y)) > 0;
            // Integer division sets the limits: more than 25 painted pixels at size 16 and more
            // than 57 at size 24.
            EXPECT_GT(pintados, lado * lado / 10) << n;
        }
    }
}

} // namespace
