// The big message and the shortcut help offscreen: fitting and centring, the chosen font in the program INI,
// the closing flag, the pages the active screen chooses, and their screenshots.
#include "sales/shell/FormulariosAjuda.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/KVFSOBRE.h"
#include "sales/shell/LOPanelWidget.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/Uteclas.h"
#include "sales/shell/kvfBigMessage.h"

#include "platform/rtl/TIniFile.h"
#include "platform/ui/FileDialogs.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/shell/tests/AmbienteShell.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using korvel::test::TAmbienteShell;

// Checks two windows: a message dialog that sizes itself around its text and buttons, and a
// shortcut help window that picks its page from the object names of the screens in use. Each test
// starts with its own TAmbienteShell, and those that need the shared pictures or the main menu
// also build a TDUMMY before the window. The layout tests work on a dialog that is never shown,
// while the closing and tab tests show the window and run the event loop before taking a picture.
// Retrato saves that picture under the build directory and creates the folder on first use.
void Retrato(QWidget& pJanela, const char* pNome) {
    const std::filesystem::path pasta = std::filesystem::path(KORVEL_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(pasta);
    EXPECT_TRUE(pJanela.grab().save(QString::fromStdString((pasta / pNome).string())));
}

TEST(MensagemGrande, TheVisibleButtonsAreCentredUnderTheMessage) {
    TAmbienteShell ambiente;
    // Visiveis counts the buttons shown from sb1 onwards, so 3 leaves only sb4 hidden.
    struct Caso {
        int Visiveis;
        const char* Texto;
    } casos[] = {
        {1, "DAV gravado."},
        {3, "O cliente possui títulos em atraso. Deseja continuar a venda mesmo assim, enviar para autorização "
            "ou cancelar?"},
        {4, "Quatro"},
    };
    for (const Caso& c : casos) {
        TFrmBigMessage m;
        m.laMessage->setText(QString::fromUtf8(c.Texto));
        QPushButton* botoes[] = {m.sb1, m.sb2, m.sb3, m.sb4};
        // The dialog is not shown here, so isVisible() is false even for the buttons switched on.
        // The fit has to tell them apart by their own hidden flag.
        for (int i = 0; i < 4; ++i)
            botoes[i]->setVisible(i < c.Visiveis);
        m.AjustaTamanho();
        m.AjustaTamanho(); // fitting again changes nothing
        const QRect rotulo = m.laMessage->geometry();
        const int largura = m.loMensagem->width(), altura = m.loMensagem->height();
        EXPECT_EQ(rotulo.width(), largura - rotulo.x() - 6) << c.Texto;
        // QRect::bottom() is the last row inside the label, so adding 1 gives the first row below
        // it. The remaining 40 pixels hold the button row.
        EXPECT_EQ(altura, rotulo.bottom() + 1 + 40) << c.Texto;
        EXPECT_TRUE(m.laMessage->wordWrap());
        // The left margin is esquerda and the right one is largura - direita - 1, so the sum
        // checked below is their difference. A 75-pixel button at x 112 in a 300-pixel panel ends
        // at 186 and gives 112 + 186 + 1 - 300 = -1, within the limit of 1.
        const int esquerda = botoes[0]->x(), direita = botoes[c.Visiveis - 1]->geometry().right();
        // centred to within the halves of the buttons' odd width
        EXPECT_LE(std::abs(esquerda + direita + 1 - largura), c.Visiveis) << c.Texto << ": the row is centred";
        for (int i = 0; i < c.Visiveis; ++i) {
            // bottom() names the button's last row: in a panel 100 high it is 93, which leaves
            // rows 94 to 99 free.
            EXPECT_EQ(botoes[i]->geometry().bottom(), altura - 7) << "6 pixels below each button";
            if (i > 0) {
                EXPECT_EQ(botoes[i]->x(), botoes[i - 1]->geometry().right() + 7) << "a 6-pixel gap";
            }
        }
        // The icon keeps its place and size whatever the length of the text or the number of
        // buttons.
        EXPECT_EQ(m.nbIcones->geometry(), QRect(8, 8, 40, 40));
    }
}

TEST(MensagemGrande, TheChosenFontIsKeptInTheProgramIni) {
    TAmbienteShell ambiente;
    TFrmBigMessage m;
    m.laMessage->setText(QString::fromUtf8("Mensagem com a fonte escolhida pelo usuário"));
    m.AjustaTamanho();
    // Measured after a first fit with the same text, so a larger width later can come only from
    // the font.
    const int antes = m.width();
    bool cancela = true;
    QFont pedida;
    // Stands in for the font dialog: returning false is a cancel, returning true accepts what was
    // written to pFonte and pCor. It captures locals by reference, so the previous answerer has to
    // be put back before the test returns.
    const TFontAnswerer anterior = SetFontAnswerer([&](QFont& pFonte, QColor& pCor) {
        // Copied before the answer overwrites it, to see which font the dialog was offered.
        pedida = pFonte;
        if (cancela)
            return false;
        pFonte = QFont("DejaVu Serif", 22);
        pFonte.setBold(true);
        pFonte.setUnderline(true);
        pCor = QColor(255, 0, 0);
        return true;
    });
    m.FontedaMensagem1->trigger();
    const TIniFile ini(ObtemArquivoIni());
    // A cancelled dialog must not even create the section.
    EXPECT_FALSE(ini.SectionExists("_ConfigBigMessage")) << "cancelled";
    EXPECT_EQ(pedida.pixelSize(), 19) << "the dialog opens on the message's font";

    cancela = false;
    m.FontedaMensagem1->trigger();
    SetFontAnswerer(anterior);
    const TIniFile lido(ObtemArquivoIni());
    // Styles that were not chosen are still written, as 0, and pure red is stored by its colour
    // name. The "?" default below makes a missing key fail instead of passing as an empty value.
    const std::pair<const char*, const char*> chaves[] = {
        {"Fonte", "DejaVu Serif"}, {"Tamanho", "22"}, {"Negrito", "1"}, {"Italico", "0"},
        {"Sublinhado", "1"},       {"Riscado", "0"},  {"Cor", "clRed"}};
    for (const auto& [chave, valor] : chaves)
        EXPECT_EQ(lido.ReadString("_ConfigBigMessage", chave, "?"), valor) << chave;
    EXPECT_EQ(m.laMessage->font().family().toStdString(), "DejaVu Serif");
    EXPECT_GT(m.width(), antes) << "fitted again to the larger font";
    EXPECT_EQ(m.laMessage->width(), m.width() - m.laMessage->x() - 6);
}

TEST(MensagemGrande, ClosesOnlyWhenAllowedAndFocusesTheDefaultButton) {
    TAmbienteShell ambiente;
    TDUMMY dummy;
    CarregaImagensPrograma();
    TFrmBigMessage m;
    m.laMessage->setText(QString::fromUtf8("Confirma a gravação do DAV?"));
    m.sb1->setText("&Sim");
    m.sb2->setText(QString::fromUtf8("&Não"));
    m.sb3->hide();
    m.sb4->hide();
    // Counts from 1, so 2 means sb2. It is set before show() because the focus is checked as soon
    // as the window is up.
    m.BotaoPadrao = 2;
    m.nbIcones->setCurrentIndex(2);
    m.AjustaTamanho();
    m.show();
    QApplication::processEvents();
    for (const char* pagina : {"Information", "Confirmation", "Exclamation"})
        EXPECT_FALSE(m.nbIcones->findChild<QLabel*>(pagina)->pixmap().isNull()) << pagina;
    // focusWidget() gives the child that holds the focus inside this window, so the check does not
    // need the window to be active on the desktop.
    EXPECT_EQ(m.focusWidget(), m.sb2);
    Retrato(m, "mensagem_grande.png");

    // Both ways out are tried while PodeFechar is still false: closing the window and pressing a
    // button.
    m.close();
    m.sb2->click();
    QApplication::processEvents();
    EXPECT_TRUE(m.isVisible()) << "not allowed to close";
    m.PodeFechar = true;
    m.sb2->click();
    EXPECT_FALSE(m.isVisible());
    // The result is the position of the pressed button, counted from 1.
    EXPECT_EQ(m.result(), 2);
}

TEST(TeclasRapidas, TheActiveScreenChoosesThePage) {
    TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu frm;
    // Has to be set before show() to keep the window from being activated when it appears.
    frm.setAttribute(Qt::WA_ShowWithoutActivating);
    frm.show();
    TFormTeclas teclas;
    // Gives the page a known starting value, so that "nothing changes" can be seen as still being
    // on "Grade".
    teclas.SelecionaPagina("Grade");
    // from the main window without a child window, or from the login: nothing changes
    teclas.FormShow();
    QWidget senha;
    senha.setObjectName("frmSenha");
    teclas.AjustaPagina(&senha, nullptr);
    EXPECT_TRUE(teclas.nbteclas->isHidden());
    EXPECT_EQ(teclas.PaginaAtual(), "Grade");

    // A bare widget with an object name is enough, because the page is chosen by name and not by
    // the screen's class.
    auto tela = [](const char* pNome) {
        auto w = std::make_unique<QWidget>();
        w->setObjectName(pNome);
        return w;
    };
    // The cases share one help window and their order matters. The last two expect "Produtos" only
    // because the third case left that page selected.
    struct Caso {
        const char* Ativa;
        const char* Filho;
        const char* Pagina;
    } casos[] = {
        {"frmAchaPar", nullptr, "Busca"},          {"frmMenu", "frmParceiro", "Ficha"},
        {"frmAchaGra", "frmParceiro", "Produtos"}, // a search window over the registration screen
        {"frmParceiro", nullptr, "Produtos"},      // the registration screen counts as a child only
        {"frmMenu", "frmSalEst", "Produtos"},      // a screen without a page keeps the page
    };
    for (const Caso& c : casos) {
        auto ativa = tela(c.Ativa);
        auto filho = c.Filho ? tela(c.Filho) : nullptr;
        // Shown again before each call, so finding it hidden afterwards proves that this call hid
        // it.
        teclas.pcOrca->setTabVisible(3, true);
        teclas.AjustaPagina(ativa.get(), filho.get());
        // The login case above left the pages hidden, so the first round also checks that a normal
        // screen brings them back.
        EXPECT_FALSE(teclas.nbteclas->isHidden()) << c.Ativa;
        EXPECT_EQ(teclas.PaginaAtual(), c.Pagina) << c.Ativa;
        EXPECT_FALSE(teclas.pcOrca->isTabVisible(3)) << c.Ativa;
    }
}

TEST(TeclasRapidas, TheArrowsMoveOverTheVisibleTabsAndTheHelpWindowsAreRegistered) {
    TAmbienteShell ambiente;
    RegistraFormulariosAjuda();
    auto* teclas = dynamic_cast<TFormTeclas*>(CriaFormulario("TFormTeclas").Janela());
    ASSERT_NE(teclas, nullptr);
    EXPECT_NE(dynamic_cast<TfrmSobre*>(CriaFormulario("TfrmSobre").Janela()), nullptr);
    EXPECT_NE(dynamic_cast<TFrmBigMessage*>(CriaFormulario("TFrmBigMessage").Janela()), nullptr);
    auto pedix = std::make_unique<QWidget>();
    pedix->setObjectName("frmPedix");
    // The active screen may be null; the child screen alone then decides the page.
    teclas->AjustaPagina(nullptr, pedix.get());
    EXPECT_EQ(teclas->PaginaAtual(), "Pedidos");
    EXPECT_FALSE(teclas->pcOrca->isTabVisible(3)) << "a DAV screen without the pharmacy panel";
    std::vector<int> abas;
    // With tab 3 hidden the arrows go round tabs 0 to 2. From 0, four steps forward give 1, 2, 0,
    // 1, and the step back gives 0.
    for (int i = 0; i < 4; ++i) {
        teclas->btProximo->click();
        abas.push_back(teclas->pcOrca->currentIndex());
    }
    teclas->btAnterior->click();
    abas.push_back(teclas->pcOrca->currentIndex());
    EXPECT_EQ(abas, (std::vector<int>{1, 2, 0, 1, 0}));
    teclas->show();
    QApplication::processEvents();
    Retrato(*teclas, "teclas_rapidas.png");
    teclas->btFechar->click();
    EXPECT_FALSE(teclas->isVisible());
}

} // namespace
