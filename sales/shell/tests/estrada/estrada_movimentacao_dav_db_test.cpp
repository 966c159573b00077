// The road of a manager who follows DAVs up: the real main window over the demo database, driven only by keys and
// clicks. "Movimentação de DAV" opens from the menu after the identification; a search without filters and one
// with an empty region are refused, DAV 181 is typed as "181" and found on two rows (two delivery regions), its
// tabs are visited, Esc returns to the filters and closes the screen. Every step leaves a picture under
// screenshots/movimentacao.
#include "sales/shell/tests/estrada/Estrada.h"

#include "platform/data/TDataSet.h"
#include "platform/data/TField.h"
#include "platform/ui/TDbGrid.h"
#include "sales/app/ModulosVendalo.h"
#include "sales/foundation/ValoresAtuais.h"
#include "sales/shell/Inicializacao.h"
#include "sales/shell/Sessao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>

#include <algorithm>

namespace {

using namespace korvel::test::estrada;

// Runs the program inside the test process and walks its screens from a list of steps, each with a
// label, a condition to wait for and an action to perform. The steps from Login come first, the
// road below is appended to them, and a TRoteiro started before ExecutaVendalo plays them while
// the program runs. The fixture's helpers find a visible screen by object name, read the dataset
// behind a grid and click tabs or menu entries by caption. The steps share the pointer tela, which
// the waiting conditions themselves set, and the growing list of messages, so their order matters.
// After the run, the script must be complete and the messages limited to the two expected
// refusals.
class EstradaMovimentacao : public TEstrada {
protected:
    EstradaMovimentacao() : TEstrada("movimentacao") {}

    // Gives the first visible descendant of the main form with this object name, passing over
    // hidden ones. Null means no main form or no such visible widget, so the same call serves to
    // wait for a screen to open (not null) and to close (null).
    static QWidget* Tela(const char* pNome) {
        TfrmMenu* menu = frmMenu();
        if (!menu)
            return nullptr;
        for (QWidget* w : menu->findChildren<QWidget*>(QString::fromLatin1(pNome)))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    // Null when the grid is not found, and otherwise whatever DataSet() returns. The steps that
    // dereference the result rely on a condition that has already seen rows through Linhas.
    static TDataSet* Dados(QWidget* pTela, const char* pGrade) {
        auto* g = Acha<TDbGrid>(pTela, pGrade);
        return g ? g->DataSet() : nullptr;
    }
    // A missing grid, a missing dataset and a closed one give -1, while an open dataset without
    // rows gives 0. A wait on "Linhas > 0" therefore holds until the search has really brought
    // rows.
    static int Linhas(QWidget* pTela, const char* pGrade) {
        TDataSet* d = Dados(pTela, pGrade);
        return d && d->Active() ? d->RecordCount() : -1;
    }
    // Looks the tab up by its exact caption, so the order of the pages does not matter, and checks
    // that the click made it current. A failure in here leaves this helper alone: the calling step
    // goes on.
    void ClicaAba(QWidget* pTela, const char* pTitulo) {
        auto* abas = Acha<QTabWidget>(pTela, "PageControl1");
        ASSERT_NE(abas, nullptr);
        QTabBar* barra = abas->tabBar();
        for (int i = 0; i < barra->count(); ++i)
            if (barra->tabText(i) == QString::fromUtf8(pTitulo)) {
                // tabRect is in the tab bar's own coordinates, which is why the click goes to the
                // bar and not to the tab widget.
                QTest::mouseClick(barra, Qt::LeftButton, Qt::NoModifier, barra->tabRect(i).center());
                EXPECT_EQ(abas->currentIndex(), i) << pTitulo;
                return;
            }
        ADD_FAILURE() << "no tab " << pTitulo;
    }
    // Clicks a menu entry by its caption at whatever depth of the tree it sits. The caption must
    // match exactly one entry: none or a duplicate fails before the click.
    void ClicaMenu(const char* pTexto) {
        auto* arvore = Acha<QTreeWidget>(frmMenu(), "TreeMenu");
        ASSERT_NE(arvore, nullptr);
        const auto achados = arvore->findItems(QString::fromUtf8(pTexto), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(achados.size(), 1) << pTexto;
        // visualItemRect is relative to the viewport, so an entry scrolled out of sight would have
        // its centre outside it and the click would miss. Scrolling has to come before the
        // rectangle is read.
        arvore->scrollToItem(achados.front());
        QTest::mouseClick(arvore->viewport(), Qt::LeftButton, Qt::NoModifier,
                          arvore->visualItemRect(achados.front()).center());
    }
    // Searches the whole list of messages, so neither the position of the text nor what else was
    // said matters. The text must match exactly, accents and final punctuation included.
    bool Recebeu(const std::string& pTexto) const {
        const auto m = Mensagens();
        return std::find(m.begin(), m.end(), pTexto) != m.end();
    }
};

TEST_F(EstradaMovimentacao, DavsAreFollowedUpThroughTheirDocumentsAndDeliveries) {
    QApplication& app = korvel::test::UiApp();
    // With this set, Qt leaves the event loop when the last window is closed.
    app.setQuitOnLastWindowClosed(true);
    RegistraModulosVendalo();

    // Shared condition of the steps that need the main window free of dialogs. A popup menu is not
    // a modal widget to Qt, so the steps around the replicate menu look at activePopupWidget()
    // instead.
    auto semModal = [] { return QApplication::activeModalWidget() == nullptr; };
    // Assigned inside the conditions that wait for a screen: first the DAV screen, later the
    // e-commerce one. The lambdas hold it by reference, so an action sees what its condition has
    // just stored. Between the closing of one screen and the opening of the next it must not be
    // used.
    QWidget* tela = nullptr;
    std::vector<TPasso> passos = Login("GERENTE", "Balcao48");
    const std::vector<TPasso> estrada = {
        {"janela principal", [&] { return semModal() && frmMenu() && Sessao().Conectado; },
         [&] { Clica(Acha(frmMenu(), "ImgMenuCom"), "ImgMenuCom"); }},
        {"menu aberto", [&] { return Acha(frmMenu(), "pn_menu") && Acha(frmMenu(), "pn_menu")->isVisible(); },
         [&] {
             Foto("menu");
             // The click is handed to Depois instead of being made inside this action, because it
             // leads to the modal frmAutoriza that the next step has to answer.
             Depois([this] { ClicaMenu("Movimentação de DAV"); });
         }},
        // 1. the identification before the screen
        {"identificação", [&] { return ModalDe("frmAutoriza"); },
         [&] {
             QWidget* d = QApplication::activeModalWidget();
             Digita(Acha(d, "edNome"), "edNome", "GERENTE");
             Digita(Acha(d, "edSenha"), "edSenha", "Balcao48");
             Foto("identificacao");
             Clica(Acha(d, "btnOk"), "btnOk");
         }},
        // 2. no filter, then an empty region
        {"tela de movimentação", [&] { return semModal() && (tela = Tela("frmhistoricoorcamento")) != nullptr; },
         [&] {
             Foto("movimentacao-vazia");
             EXPECT_EQ(Texto(tela->windowTitle()), "Movimentação de DAV - PAF/ECF Requisito XXVI");
             // No search has been accepted yet, and this toolbar must still be hidden.
             EXPECT_FALSE(Acha(tela, "ToolBar2")->isVisible());
             Clica(Acha(tela, "btPesquisar"), "btPesquisar");
             EXPECT_TRUE(Recebeu("Selecione pelo menos uma condição!"));
             // The box is ticked and cbregiao left untouched: a condition is now selected but has
             // no value, so the refusal differs from the first one and the focus must land on the
             // empty field.
             Clica(Acha(tela, "ckRegiao"), "ckRegiao");
             Clica(Acha(tela, "btPesquisar"), "btPesquisar");
             EXPECT_TRUE(Recebeu("Selecione a região para efetuar a pesquisa."));
             EXPECT_EQ(QApplication::focusWidget(), Acha(tela, "cbregiao"));
             // A second click unticks the region. Left ticked and empty, it would have the search
             // for the DAV refused again.
             Clica(Acha(tela, "ckRegiao"), "ckRegiao");
             // 3. DAV 181 typed short, padded on leaving
             Clica(Acha(tela, "ckOrcamento"), "ckOrcamento");
             // From here the fields are reached by Tab alone. The number goes to whatever widget
             // has the focus, so the tab order is under test too: the box, then cbFILORC, then
             // cbNUMPED.
             Tecla(Qt::Key_Tab);
             EXPECT_EQ(QApplication::focusWidget(), Acha(tela, "cbFILORC"));
             Tecla(Qt::Key_Down);
             Tecla(Qt::Key_Tab);
             QTest::keyClicks(QApplication::focusWidget(), "181");
             Tecla(Qt::Key_Tab);
             // The three typed digits become eight characters, five zeros and "181". The LPNPED
             // read from the result below is ten characters wide, with seven zeros.
             EXPECT_EQ(Texto(Acha<QLineEdit>(tela, "cbNUMPED")->text()), "00000181");
             Foto("filtro-dav-181");
             // The search is started by key this time; the two refused ones used the button. The
             // next step waits for its rows.
             Tecla(Qt::Key_F4);
         }},
        {"DAV 181", [&] { return semModal() && Linhas(tela, "gridOrcamento") > 0; },
         [&] {
             Foto("dav-181");
             TDataSet& davs = *Dados(tela, "gridOrcamento");
             EXPECT_EQ(davs.RecordCount(), 2); // one row per delivery region
             EXPECT_EQ(davs.FieldByName("QTDPAR").AsInteger(), 4);
             EXPECT_EQ(davs.FieldByName("LPNPED").AsString(), "0000000181");
             // the footer counts the DAV once
             EXPECT_EQ(Acha<TDbGrid>(tela, "gridOrcamento")->FooterValue("VLRTOT"), "200,00");
             TDataSet& itens = *Dados(tela, "gridItensOrcamento");
             ASSERT_EQ(itens.RecordCount(), 2);
             // FieldByName reads the current row, so the cursor is placed before the three
             // discount values are compared.
             itens.First();
             EXPECT_DOUBLE_EQ(itens.FieldByName("VLRDES").AsFloat(), -10);
             EXPECT_DOUBLE_EQ(itens.FieldByName("TAXDES").AsFloat(), -10);
             EXPECT_DOUBLE_EQ(itens.FieldByName("TOTDES").AsFloat(), -20);
             ClicaAba(tela, "Notas Vinculadas");
             EXPECT_EQ(Linhas(tela, "gridNotas"), 2); // the sale and its return
             Foto("dav-181-notas");
             ClicaAba(tela, "Romaneios");
             EXPECT_EQ(Linhas(tela, "gridRomaneios"), 1);
             EXPECT_EQ(Linhas(tela, "gdItemRomaneio"), 2);
             Foto("dav-181-romaneios");
             ClicaAba(tela, "Separações");
             EXPECT_EQ(Linhas(tela, "gd_Ivo"), 2);
             Foto("dav-181-separacoes");
             // Goes back to the first of the visited pages before the keyboard part.
             ClicaAba(tela, "Itens");
             // 4. Esc back to the filters, Esc again closes
             Clica(Acha<TDbGrid>(tela, "gridOrcamento")->View(), "gridOrcamento");
             // The key goes to the focused widget, hence the click on the grid just before. After
             // this first Esc the screen must still be there, since its search button is read
             // next.
             Tecla(Qt::Key_Escape);
             EXPECT_TRUE(Acha(tela, "btPesquisar")->isEnabled());
             Foto("filtros-de-novo");
             Tecla(Qt::Key_Escape);
         }},
        {"tela fechada", [&] { return semModal() && Tela("frmhistoricoorcamento") == nullptr; },
         [&] {
             Foto("movimentacao-fechada");
             // Clicked directly, without Depois: this entry is followed by a screen and not by a
             // modal identification.
             ClicaMenu("Controle de Vendas no E-Commerce");
         }},
        // 5. the online-shop DAVs of March
        {"vendas do e-commerce", [&] { return semModal() && (tela = Tela("frmVendasECommerce")) != nullptr; },
         [&] {
             Foto("ecommerce-vazia");
             Clica(Acha(tela, "bt_Pesquisar"), "bt_Pesquisar");
             EXPECT_TRUE(Recebeu("Selecione pelo menos uma condição!"));
             Clica(Acha(tela, "ckFiltrarPedidoEm"), "ckFiltrarPedidoEm");
             Digita(Acha(tela, "dt_dePedidoEm"), "dt_dePedidoEm", "01/03/2026");
             Digita(Acha(tela, "dt_atePEdidoEm"), "dt_atePEdidoEm", "31/03/2026");
             Tecla(Qt::Key_F4);
         }},
        {"quatro linhas", [&] { return semModal() && Linhas(tela, "gr_Vendas") > 0; },
         [&] {
             Foto("ecommerce-resultado");
             TDataSet& v = *Dados(tela, "gr_Vendas");
             EXPECT_EQ(v.RecordCount(), 4); // DAV 183 on two rows, one per receipt
             // The cursor is moved on purpose: the choices in DBFLGECO depend on the stored value
             // of the current row, so they are counted at DAV 185 and again at DAV 183.
             v.First();
             EXPECT_EQ(v.FieldByName("NUMPED").AsString(), "00000185");
             // stored "E": back to "F" or stays
             auto* situacoes = Acha<QComboBox>(tela, "DBFLGECO");
             EXPECT_EQ(situacoes->count(), 2);
             v.Last();
             EXPECT_EQ(v.FieldByName("NUMPED").AsString(), "00000183");
             EXPECT_EQ(v.FieldByName("NUMCAR").AsString().size(), 4u);
             EXPECT_EQ(situacoes->count(), 2); // stored "T": "P" or "T"
             // Back to DAV 185: its date is the one to replicate, and the history opened at the
             // end must be that of the current DAV, which is expected to be 00000185.
             v.First();
             // 6. the sent date of DAV 185 replicated to every row
             auto* grade = Acha<TDbGrid>(tela, "gr_Vendas");
             QTableView* vista = grade->View();
             // The column is looked up by its header, which must contain both words, so moving
             // columns does not disturb the step. With several matches the last one counts; -1
             // means none and stops the step before the index is used.
             int coluna = -1;
             for (int c = 0; c < vista->model()->columnCount(); ++c)
                 if (vista->model()->headerData(c, Qt::Horizontal).toString().contains(QString::fromUtf8("Envio")) &&
                     vista->model()->headerData(c, Qt::Horizontal).toString().contains(QString::fromUtf8("Data")))
                     coluna = c;
             ASSERT_GE(coluna, 0);
             vista->scrollTo(vista->model()->index(0, coluna));
             QTest::mouseClick(vista->viewport(), Qt::LeftButton, Qt::NoModifier,
                               vista->visualRect(vista->model()->index(0, coluna)).center());
             // Confirms through the field name that the header search and the click reached the
             // intended column, as the replication works on the selected one.
             EXPECT_EQ(grade->SelectedField()->FieldName(), "datenv");
             Foto("ecommerce-coluna-envio");
             // Deferred because the button opens a popup menu that the next step handles. The
             // screen pointer is copied into the lambda, so the click does not depend on tela
             // later on.
             Depois([this, t = tela] { Clica(Acha(t, "bt_Replicar"), "bt_Replicar"); });
         }},
        {"menu replicar", [&] { return QApplication::activePopupWidget() != nullptr; },
         [&] {
             auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
             ASSERT_NE(menu, nullptr);
             QAction* todos = menu->actions().front();
             // The two spaces before "ao" belong to the expected text.
             EXPECT_EQ(Texto(todos->text()), "Replicar 'Data de Envio  ao Cliente' para todos");
             Foto("ecommerce-menu-replicar");
             // actionGeometry is in the menu's coordinates, so the click goes to the menu itself.
             QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(todos).center());
         }},
        {"data replicada", [&] { return QApplication::activePopupWidget() == nullptr && semModal(); },
         [&] {
             TDataSet& v = *Dados(tela, "gr_Vendas");
             // The replication changes rows in memory and leaves them pending; they stay so until
             // F12 below, after which nothing may be pending.
             EXPECT_TRUE(v.UpdatesPending());
             Foto("ecommerce-replicado");
             // 7. F12 writes one update per DAV
             Clica(Acha<TDbGrid>(tela, "gr_Vendas")->View(), "gr_Vendas");
             Tecla(Qt::Key_F12);
             EXPECT_FALSE(v.UpdatesPending());
             // 8. the history of the current DAV
             Clica(Acha(tela, "bt_HistoricoOrc"), "bt_HistoricoOrc");
         }},
        {"histórico do DAV", [&] { return semModal() && Tela("frmhistoricoorcamento") != nullptr; },
         [&] {
             // Kept in a local of its own, because tela must go on pointing to the e-commerce
             // screen, which the last step cancels and closes.
             QWidget* historico = Tela("frmhistoricoorcamento");
             Foto("ecommerce-historico");
             // The test has ticked neither box here: the screen comes up with its filters set and
             // the search done for the DAV it was opened from.
             EXPECT_TRUE(Acha<QCheckBox>(historico, "ckOrcamento")->isChecked());
             EXPECT_TRUE(Acha<QCheckBox>(historico, "ckTitulo")->isChecked());
             TDataSet* davs = Dados(historico, "gridOrcamento");
             ASSERT_NE(davs, nullptr);
             EXPECT_EQ(davs->RecordCount(), 1);
             EXPECT_EQ(davs->FieldByName("NUMPED").AsString(), "00000185");
             EXPECT_EQ(ObtemProdutoAtual(), ""); // the key cleared once the screen opened
             // The close is sent to the widget that holds the screen; the next step waits until
             // the history is no longer visible.
             historico->parentWidget()->close();
         }},
        {"fim", [&] { return semModal() && Tela("frmhistoricoorcamento") == nullptr; },
         [&] {
             // Cancelling drops the result and gives the search button back, and then the screen
             // is closed.
             Clica(Acha(tela, "bt_cancelar"), "bt_cancelar");
             EXPECT_TRUE(Acha(tela, "bt_Pesquisar")->isEnabled());
             Foto("ecommerce-cancelado");
             tela->parentWidget()->close();
         }},
    };
    passos.insert(passos.end(), estrada.begin(), estrada.end());
    TRoteiro roteiro(std::move(passos));
    // Has to come before ExecutaVendalo, which runs the program and returns when it ends. The
    // lambdas refer to locals of this test, which stay alive for the whole run.
    roteiro.Inicia();
    const int codigo = ExecutaVendalo(app);
    (void)codigo;
    EXPECT_TRUE(roteiro.Falha.empty()) << roteiro.Falha;
    // Checked apart from Falha, so that a program that ended before the last step does not pass
    // for a finished road.
    EXPECT_TRUE(roteiro.Completo());
    const std::vector<std::string> esperadas = {"Selecione pelo menos uma condição!",
                                                "Selecione a região para efetuar a pesquisa."};
    // Each message outside the two refusals is reported as a failure of its own, so an unexpected
    // warning on the way shows up even when the steps went through.
    for (const std::string& m : Mensagens())
        if (std::find(esperadas.begin(), esperadas.end(), m) == esperadas.end())
            ADD_FAILURE() << "message: " << m;
}

} // namespace
