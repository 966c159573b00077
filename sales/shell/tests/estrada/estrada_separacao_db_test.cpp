// The stock-room operator's road through the goods separation: "Separação de Mercadorias" from the main menu, the DAV
// button and the demo DAV typed in the entry, a row clicked for its product, the footers, the legend and the help
// link; then "Conferência de Mercadorias", which closes the separation first, the DAV loaded with F8 and the
// checking legend with F1 (pictures under screenshots/separacao).
#include "platform/data/TDataSet.h"
#include "platform/rtl/TIniFile.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/TDbGrid.h"
#include "sales/app/ModulosVendalo.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/shell/Inicializacao.h"
#include "sales/shell/tests/estrada/Estrada.h"

#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>

namespace {

using namespace korvel::test::estrada;

// Takes one DAV through goods separation and then through checking, two modes of a screen with the
// same object name. The steps wait on the row count, the modal dialog in front or the window
// title, and each action prepares the next condition. Opening the checking closes the separation,
// so the shared screen pointer is fetched again there and the operator has to be identified a
// second time. The test also replaces the program's document opener to record the help link, and
// puts the former one back once the program has ended.
class EstradaSeparacao : public TEstrada {
protected:
    EstradaSeparacao() : TEstrada("separacao") {}

    // Returns the visible screen in either mode, as separation and checking share the object name;
    // the window title is what tells them apart.
    static QWidget* Tela() {
        TfrmMenu* menu = frmMenu();
        if (!menu)
            return nullptr;
        for (QWidget* w : menu->findChildren<QWidget*>(QStringLiteral("frmSeparacaoMer")))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    // Returns -1 while there is no grid or its dataset is closed, which keeps "nothing loaded"
    // distinct from an open dataset with 0 rows.
    static int Linhas(QWidget* pTela) {
        auto* g = Acha<TDbGrid>(pTela, "gd_ItemVolumePed");
        return g && g->DataSet() && g->DataSet()->Active() ? g->DataSet()->RecordCount() : -1;
    }
    void ClicaMenu(const char* pTexto) {
        auto* arvore = Acha<QTreeWidget>(frmMenu(), "TreeMenu");
        ASSERT_NE(arvore, nullptr);
        const auto achados = arvore->findItems(QString::fromUtf8(pTexto), Qt::MatchExactly | Qt::MatchRecursive);
        // Exactly one entry has to carry the whole text, or the click could land on a different
        // screen; the failure names the entry looked for.
        ASSERT_EQ(achados.size(), 1) << pTexto;
        arvore->scrollToItem(achados.front());
        QTest::mouseClick(arvore->viewport(), Qt::LeftButton, Qt::NoModifier,
                          arvore->visualItemRect(achados.front()).center());
    }
    // Leaves a tree already on show alone, so it can be called in either state; the step after it
    // waits for MenuVisivel.
    void AbreMenu() {
        auto* arvore = Acha<QTreeWidget>(frmMenu(), "TreeMenu");
        if (!arvore || !arvore->isVisible())
            Clica(Acha(frmMenu(), "ImgMenuCom"), "ImgMenuCom");
    }
    // The stock-room operator's badge, F11 and the password, typed into the entry.
    void Identifica(QWidget* pTela) {
        Digita(Acha(pTela, "ed_EntradaDado"), "ed_EntradaDado", "U0000000170");
        Tecla(Qt::Key_Return);
        Tecla(Qt::Key_F11);
        // The password goes to whatever holds the focus after F11, not to a control looked up by
        // name.
        QTest::keyClicks(QApplication::focusWidget(), "Separa70");
        Tecla(Qt::Key_Return);
    }
    static bool MenuVisivel() { return Acha(frmMenu(), "TreeMenu") && Acha(frmMenu(), "TreeMenu")->isVisible(); }
};

TEST_F(EstradaSeparacao, ADavIsLoadedForSeparationAndForCheckingWithItsLegend) {
    QApplication& app = korvel::test::UiApp();
    app.setQuitOnLastWindowClosed(true);
    RegistraModulosVendalo();
    std::vector<std::string> abertos;
    // The replacement writes into the local list by reference, and the opener it displaced is kept
    // so that it can be restored.
    const TDocumentOpener antes = SetDocumentOpener([&abertos](const std::string& p) { abertos.push_back(p); });

    auto semModal = [] { return QApplication::activeModalWidget() == nullptr; };
    QWidget* tela = nullptr;
    std::vector<TPasso> passos = Login("GERENTE", "Balcao48");
    const std::vector<TPasso> estrada = {
        {"janela principal", [&] { return semModal() && frmMenu() && Sessao().Conectado; },
         [&] {
             // Written before the screen is opened, so the address is there whenever the screen
             // comes to read it.
             TIniFile(ObtemArquivoIni()).WriteString("Links", "SeparacaoMercadorias", "https://ajuda.invalid/sep");
             AbreMenu();
         }},
        // 1. separation from the menu
        {"menu aberto", [&] { return MenuVisivel(); }, [&] { ClicaMenu("Separação de Mercadorias"); }},
        {"tela de separação", [&] { return semModal() && (tela = Tela()) != nullptr; },
         [&] {
             Foto("separacao-vazia");
             EXPECT_EQ(Texto(tela->windowTitle()), "Separação de Mercadorias");
             // The hidden checking bar and the visible filter bar mark the separation mode; in the
             // checking the two are the other way round.
             EXPECT_FALSE(Acha(tela, "tbConferir")->isVisible());
             EXPECT_TRUE(Acha(tela, "tbFiltro")->isVisible());
             EXPECT_FALSE(Acha(tela, "bt_Salva")->isEnabled());
             // 2. the operator's badge and password, the DAV button, the number typed in the entry, Enter
             Identifica(tela);
             Clica(Acha(tela, "bt_Pedido"), "bt_Pedido");
             // Three characters of branch, one of type and eight of number: 001, o and 00000170.
             // The header then shows "001, O / 00000170", so the lower-case type is accepted.
             Digita(Acha(tela, "ed_EntradaDado"), "ed_EntradaDado", "001o00000170");
             Tecla(Qt::Key_Return);
         }},
        {"DAV carregado", [&] { return Linhas(tela) == 3; },
         [&] {
             Foto("separacao-dav");
             EXPECT_EQ(Texto(Acha<QLabel>(tela, "lb_LabelCabecalho")->text()), "Pedido:");
             EXPECT_EQ(Texto(Acha<QLabel>(tela, "lb_DataCabecalho")->text()), "001, O / 00000170");
             EXPECT_TRUE(Acha(tela, "bt_Salva")->isEnabled());
             // The button that chose the document kind is locked while a DAV is loaded.
             EXPECT_FALSE(Acha(tela, "bt_Pedido")->isEnabled());
             // The quantity footer has four decimals and the value footer two, and the texts are
             // compared as shown, decimal comma included.
             EXPECT_EQ(Acha<TDbGrid>(tela, "gd_ItemVolumePed")->FooterValue("QTDITE"), "22,5000");
             EXPECT_EQ(Acha<TDbGrid>(tela, "gd_ItemVolumePed")->FooterValue("VLRTOT"), "46,50");
             // 3. the second row clicked: its product in the panel
             auto* grade = Acha<TDbGrid>(tela, "gd_ItemVolumePed");
             QTableView* v = grade->View();
             Clica(v->viewport(), "gd_ItemVolumePed");
             // Rows and columns count from zero, so index 1, 1 is a cell of the second row,
             // confirmed by item number 2 below.
             QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier,
                               v->visualRect(v->model()->index(1, 1)).center());
             EXPECT_EQ(grade->DataSet()->FieldByName("NUMITE").AsInteger(), 2);
             EXPECT_EQ(Texto(Acha<QLabel>(tela, "lb_DesProduto")->text().toUpper()), "ARRUELA LISA");
             EXPECT_EQ(Texto(Acha<QLabel>(tela, "lbLocalizacao")->text()), "A0103");
             EXPECT_EQ(Texto(Acha<QGroupBox>(tela, "gb_Mensagem")->title()), "Produto");
             Foto("separacao-produto");
             // 4. a count read by the scanner: 3 of the 5 screws
             Digita(Acha(tela, "ed_EntradaDado"), "ed_EntradaDado", "3X7891700000701");
             Tecla(Qt::Key_Return);
             // The count is checked inside this same step, with no condition to wait on, so
             // pending events are run here first.
             QApplication::processEvents();
             // The click above left the dataset on item 2, so item 1 is looked up before its count
             // is read.
             ASSERT_TRUE(grade->DataSet()->Locate("NUMITE", Variant(1)));
             EXPECT_DOUBLE_EQ(grade->DataSet()->FieldByName("CONTEM").AsFloat(), 3);
             // The footer adds up all three rows; 3,0000 means the scan counted on no other item.
             EXPECT_EQ(grade->FooterValue("CONTEM"), "3,0000");
             Foto("separacao-contada");
             // the help link
             Clica(Acha(tela, "lbAjuda"), "lbAjuda");
             EXPECT_EQ(abertos, std::vector<std::string>{"https://ajuda.invalid/sep"});
             // 5. the legend
             Depois([this, &tela] { Clica(Acha(tela, "bt_sepleg"), "bt_sepleg"); });
         }},
        {"legenda da separação", [] { return ModalDe("frmSepLeg"); },
         [&] {
             QWidget* d = QApplication::activeModalWidget();
             Foto("legenda-separacao");
             auto* paginas = Acha<QTabWidget>(d, "PageControl");
             // The same dialog serves both modes and opens on the page of the caller: "Default"
             // here, "Conferencia" from the checking screen.
             EXPECT_EQ(Texto(paginas->currentWidget()->objectName()), "Default");
             EXPECT_EQ(Texto(d->windowTitle()), "Legendas da Separação de Mercadorias");
             Clica(Acha(d, "btOk"), "btOk");
         }},
        // 6. the label options: labels checked, Esc keeps them
        {"legenda fechada", [&] { return semModal(); },
         [&] { Depois([this, &tela] { Clica(Acha(tela, "bt_configura"), "bt_configura"); }); }},
        {"opções de etiqueta", [] { return ModalDe("frmCfgSeparacaoMer"); },
         [&] {
             QWidget* d = QApplication::activeModalWidget();
             Foto("opcoes-etiqueta");
             EXPECT_EQ(Texto(d->windowTitle()), "Configurações de Impressão");
             Clica(Acha(d, "cb_Terminais"), "cb_Terminais");
             Tecla(Qt::Key_Escape);
         }},
        // 7. checking from the menu: the separation is closed first
        {"opções fechadas", [&] { return semModal(); },
         [&] {
             // The print button being enabled shows that the option ticked in the dialog was kept
             // although it was left with Esc.
             EXPECT_TRUE(Acha(tela, "bt_imprime")->isEnabled());
             AbreMenu();
         }},
        {"menu de novo", [&] { return MenuVisivel(); }, [&] { ClicaMenu("Conferência de Mercadorias"); }},
        {"tela de conferência",
         [&] {
             // The pointer is fetched anew at each test because the separation screen is being
             // closed. The title is needed too, since the old screen answers to the same object
             // name and would otherwise pass for the new one.
             tela = Tela();
             return semModal() && tela && tela->windowTitle() == QString::fromUtf8("Conferência de Mercadorias");
         },
         [&] {
             const auto m = Mensagens();
             // Searched for instead of comparing the whole list, because this road does not clear
             // the messages recorded earlier.
             EXPECT_NE(std::find(m.begin(), m.end(),
                                 "Existe uma tela de Separação ativa no momento. Fechar e abrir a tela de Conferência "
                                 "de Mercadorias?"),
                       m.end());
             EXPECT_TRUE(Acha(tela, "tbConferir")->isVisible());
             EXPECT_FALSE(Acha(tela, "tbFiltro")->isVisible());
             // 8. the operator again, F8 in the entry, the number, Enter
             Identifica(tela);
             // F8 takes the place of the DAV button used in the separation; the number is then
             // typed into the focused control, this time in upper case.
             Tecla(Qt::Key_F8);
             QTest::keyClicks(QApplication::focusWidget(), "001O00000170");
             Tecla(Qt::Key_Return);
         }},
        {"DAV na conferência", [&] { return Linhas(tela) == 3; },
         [&] {
             Foto("conferencia-dav");
             EXPECT_TRUE(Acha(tela, "tbConferir")->isEnabled());
             // the separation's rows are the ones checked: their counts came from nobody yet
             Depois([] { Tecla(Qt::Key_F1); });
         }},
        {"legenda da conferência", [] { return ModalDe("frmSepLeg"); },
         [&] {
             QWidget* d = QApplication::activeModalWidget();
             Foto("legenda-conferencia");
             EXPECT_EQ(Texto(Acha<QTabWidget>(d, "PageControl")->currentWidget()->objectName()), "Conferencia");
             Tecla(Qt::Key_Escape);
         }},
        // 9. Esc closes the screen
        {"legenda fechada de novo", [&] { return semModal(); },
         [&] {
             // Puts the focus back in the screen's entry after the dialog, so that Esc reaches the
             // screen itself.
             Clica(Acha(tela, "ed_EntradaDado"), "ed_EntradaDado");
             Tecla(Qt::Key_Escape);
         }},
        {"tela fechada", [&] { return Tela() == nullptr; }, [&] { Foto("fechada"); }},
    };
    passos.insert(passos.end(), estrada.begin(), estrada.end());
    TRoteiro roteiro(std::move(passos));
    roteiro.Inicia();
    const int codigo = ExecutaVendalo(app);
    (void)codigo;
    // Has to happen before the test body ends, because the replaced opener refers to the local
    // list; it also keeps the recorder from staying in place for later tests in the process.
    SetDocumentOpener(antes);
    EXPECT_TRUE(roteiro.Falha.empty()) << roteiro.Falha;
    // Without this, a program that closed early without a failed step would pass.
    EXPECT_TRUE(roteiro.Completo());
}

} // namespace
