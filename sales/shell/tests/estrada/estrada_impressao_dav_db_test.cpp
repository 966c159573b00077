// The manager prints a DAV from "Movimentação de DAV": DAV 181 found by its number, "Imprimir › Padrão" with the
// mouse and keys, the graphic DAV in the report window's preview, Esc back and Esc out (pictures under
// screenshots/impressao-dav).
#include "sales/shell/tests/estrada/Estrada.h"

#include "platform/data/TDataSet.h"
#include "platform/ui/TDbGrid.h"
#include "sales/app/ModulosVendalo.h"
#include "sales/followup/KVDHIORC.h"
#include "sales/followup/KVFHIORC.h"
#include "sales/shell/Inicializacao.h"
#include "sales/shell/Sessao.h"

#include <QMenu>
#include <QTreeWidget>

namespace {

using namespace korvel::test::estrada;

// Drives the running program through one list of steps, each made of a name, a condition on the
// screen and an action, which TRoteiro receives before ExecutaVendalo is called. The login steps
// come first, then those of the DAV movement screen. The step that first sees this screen keeps
// its window in the local tela, and later steps use that pointer, so their order matters. The
// outcome is checked after the program returns.
class EstradaImpressaoDav : public TEstrada {
protected:
    EstradaImpressaoDav() : TEstrada("impressao-dav") {}

    // Only a visible window counts, so a hidden one with the same object name reads as closed.
    // Without a main window the answer is null, which lets a step's condition ask at any time.
    static QWidget* Tela(const char* pNome) {
        TfrmMenu* menu = frmMenu();
        if (!menu)
            return nullptr;
        for (QWidget* w : menu->findChildren<QWidget*>(QString::fromLatin1(pNome)))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    // Gives -1 when the grid or its dataset is absent or closed, and 0 for an open result with no
    // rows; the "> 0" of the search step rejects both.
    static int Linhas(QWidget* pTela, const char* pGrade) {
        auto* g = Acha<TDbGrid>(pTela, pGrade);
        TDataSet* d = g ? g->DataSet() : nullptr;
        return d && d->Active() ? d->RecordCount() : -1;
    }
    static void ClicaMenu(const char* pTexto) {
        auto* arvore = Acha<QTreeWidget>(frmMenu(), "TreeMenu");
        ASSERT_NE(arvore, nullptr);
        const auto achados = arvore->findItems(QString::fromUtf8(pTexto), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(achados.size(), 1) << pTexto;
        // The entry has to be scrolled into view before its rectangle is taken, since
        // visualItemRect gives viewport coordinates and the click goes to the viewport.
        arvore->scrollToItem(achados.front());
        QTest::mouseClick(arvore->viewport(), Qt::LeftButton, Qt::NoModifier,
                          arvore->visualItemRect(achados.front()).center());
    }
};

TEST_F(EstradaImpressaoDav, TheDavIsPrintedFromItsMovementScreen) {
    QApplication& app = korvel::test::UiApp();
    app.setQuitOnLastWindowClosed(true);
    RegistraModulosVendalo();
    // A menu is a popup and not a modal widget, so both have to be absent before a step may use
    // the screen behind.
    auto semModal = [] { return QApplication::activeModalWidget() == nullptr && !QApplication::activePopupWidget(); };
    QWidget* tela = nullptr;
    std::vector<TPasso> passos = Login("GERENTE", "Balcao48");
    const std::vector<TPasso> estrada = {
        {"janela principal", [&] { return semModal() && frmMenu() && Sessao().Conectado; },
         [&] { Clica(Acha(frmMenu(), "ImgMenuCom"), "ImgMenuCom"); }},
        {"menu aberto", [&] { return Acha(frmMenu(), "pn_menu") && Acha(frmMenu(), "pn_menu")->isVisible(); },
         [&] { Depois([] { ClicaMenu("Movimentação de DAV"); }); }},
        {"identificação", [&] { return ModalDe("frmAutoriza"); },
         [&] {
             // Fetched inside the action, because the dialog does not exist yet while the list of
             // steps is being built.
             QWidget* d = QApplication::activeModalWidget();
             Digita(Acha(d, "edNome"), "edNome", "GERENTE");
             Digita(Acha(d, "edSenha"), "edSenha", "Balcao48");
             Clica(Acha(d, "btnOk"), "btnOk");
         }},
        {"tela de movimentação", [&] { return semModal() && (tela = Tela("frmhistoricoorcamento")) != nullptr; },
         [&] {
             Clica(Acha(tela, "ckOrcamento"), "ckOrcamento");
             Tecla(Qt::Key_Tab);
             Tecla(Qt::Key_Down);
             Tecla(Qt::Key_Tab);
             // The keys go to whichever field holds the focus, so this step depends on the tab
             // order of the filters.
             QTest::keyClicks(QApplication::focusWidget(), "181");
             Tecla(Qt::Key_Tab);
             Tecla(Qt::Key_F4);
         }},
        {"DAV 181", [&] { return semModal() && Linhas(tela, "gridOrcamento") > 0; },
         [&] {
             Foto("dav-181");
             // the button opens its menu of layouts
             Depois([&] { Clica(Acha(tela, "btImprime"), "btImprime"); });
         }},
        {"menu de impressão", [&] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
         [&] {
             auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
             // Stops the action here when the menu is empty, as front() on an empty list is
             // undefined.
             ASSERT_FALSE(menu->actions().isEmpty());
             EXPECT_EQ(Texto(menu->actions().front()->text()), "Padrão");
             QAction* padrao = menu->actions().front();
             // menu and padrao are locals of this action; copied into the closure, they stay
             // usable even if it runs after the action has returned.
             Depois([menu, padrao] {
                 QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(padrao).center());
             });
         }},
        {"prévia", [&] { return ModalDe("FRMRELATORIOS"); },
         [&] {
             Foto("dav-181-previa");
             // every goods item counts as marked in the standard layout
             auto* f = dynamic_cast<TfrmHistoricoOrcamento*>(tela);
             // The cast gives null if the window is of another class, and the check comes before f
             // is dereferenced.
             ASSERT_NE(f, nullptr);
             EXPECT_EQ(f->Dm().qrdyn_Item.RecordCount(), 2);
             Tecla(Qt::Key_Escape);
         }},
        {"de volta", [&] { return semModal() && Tela("frmhistoricoorcamento") != nullptr; },
         [&] {
             Clica(Acha<TDbGrid>(tela, "gridOrcamento")->View(), "gridOrcamento");
             Tecla(Qt::Key_Escape);
             // Both keys are sent without a wait between them; the next condition only looks at
             // the result, the screen being gone.
             Tecla(Qt::Key_Escape);
         }},
        {"tela fechada", [&] { return semModal() && Tela("frmhistoricoorcamento") == nullptr; },
         [&] { Foto("janela-principal"); }},
    };
    passos.insert(passos.end(), estrada.begin(), estrada.end());
    TRoteiro roteiro(std::move(passos));
    roteiro.Inicia();
    (void)ExecutaVendalo(app);
    EXPECT_TRUE(roteiro.Falha.empty()) << roteiro.Falha;
    EXPECT_TRUE(roteiro.Completo());
    // The text after << is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(Mensagens().empty()) << Mensagens().front();
}

} // namespace
