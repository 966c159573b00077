// The roads of the customer's finances through the real program: "Parceiro › Resumo de Débitos" for the demo company
// and "Simulação de Recebimentos" for the renegotiation's demo customer (pictures under screenshots/debitos-estrada and
// screenshots/simulacao-estrada).
#include "platform/data/TDataSet.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TDateTime.h"
#include "platform/ui/TDbGrid.h"
#include "sales/app/ModulosVendalo.h"
#include "sales/shell/Inicializacao.h"
#include "sales/shell/tests/estrada/Estrada.h"

#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>

namespace {

using namespace korvel::test::estrada;

// A click on an entry of the tree menu, found by its caption.
void ClicaMenu(const char* pEntrada, const char* pGrupo) {
    auto* arvore = Acha<QTreeWidget>(frmMenu(), "TreeMenu");
    ASSERT_NE(arvore, nullptr);
    // Exactly one match is required. With none, front() would have no element, and with two
    // entries of the same caption the click could land on the wrong one.
    const auto achados = arvore->findItems(QString::fromUtf8(pEntrada), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(achados.size(), 1) << pEntrada;
    // A null pGrupo skips this check. Otherwise the entry must sit directly under the named group,
    // so a top-level entry with the right caption fails too.
    if (pGrupo) {
        ASSERT_NE(achados.front()->parent(), nullptr);
        EXPECT_EQ(achados.front()->parent()->text(0).toStdString(), pGrupo);
    }
    // The scroll has to come first, because visualItemRect gives viewport coordinates and the
    // centre of a row outside the visible part would miss the viewport.
    arvore->scrollToItem(achados.front());
    QTest::mouseClick(arvore->viewport(), Qt::LeftButton, Qt::NoModifier,
                      arvore->visualItemRect(achados.front()).center());
}

// Clicks the first tab whose title matches exactly. An unknown title fails the test, but ASSERT
// and FAIL return only from this helper, so the calling step goes on with its remaining lines.
void ClicaAba(QTabWidget* pAbas, const char* pTitulo) {
    ASSERT_NE(pAbas, nullptr);
    for (int i = 0; i < pAbas->count(); ++i)
        if (pAbas->tabText(i) == QString::fromUtf8(pTitulo)) {
            QTabBar* barra = pAbas->tabBar();
            QTest::mouseClick(barra, Qt::LeftButton, Qt::NoModifier, barra->tabRect(i).center());
            return;
        }
    FAIL() << pTitulo;
}

// Joins the last four characters of each DOCUME with commas, in list order, so the comparison
// checks both content and sorting. Each value needs at least four characters. The walk moves the
// cursor of the list itself, which is the one the grid shows.
std::string Documentos(TDataSet* pLista) {
    std::string s;
    for (pLista->First(); !pLista->Eof(); pLista->Next()) {
        const std::string d = pLista->FieldByName("DOCUME").AsString();
        s += (s.empty() ? "" : ",") + d.substr(d.size() - 4);
    }
    return s;
}

class EstradaDebitos : public TEstrada {
protected:
    EstradaDebitos() : TEstrada("debitos-estrada") {}
};

class EstradaSimulacao : public TEstrada {
protected:
    EstradaSimulacao() : TEstrada("simulacao-estrada") {}
};

// Each step pairs a condition with an action, and later conditions rely on what earlier actions
// did. The lambdas capture the locals by reference, so these must stay alive until ExecutaVendalo
// returns.
TEST_F(EstradaDebitos, TheDemoCompanySeesTheInvoicesOfBothBranches) {
    QApplication& app = korvel::test::UiApp();
    // Lets the closing of the last window end the event loop.
    app.setQuitOnLastWindowClosed(true);
    RegistraModulosVendalo();
    // An open modal dialog blocks input to the other windows, so steps that click on the main
    // window or a screen check this first.
    auto semModal = [] { return QApplication::activeModalWidget() == nullptr; };
    // Null until the "resumo de débitos" action sets it. The steps after that one use it without a
    // check, so none may be moved ahead of it.
    QWidget* tela = nullptr;
    std::vector<TPasso> passos = Login("GERENTE", "Balcao48");
    std::vector<TPasso> resto = {
        {"janela principal", [&] { return semModal() && frmMenu() && Sessao().Conectado; },
         [&] { Clica(Acha(frmMenu(), "ImgMenuCom"), "ImgMenuCom"); }},
        {"menu aberto", [&] { return Acha(frmMenu(), "pn_menu") && Acha(frmMenu(), "pn_menu")->isVisible(); },
         [&] { ClicaMenu("Resumo de Débitos", "Parceiro"); }},
        {"resumo de débitos",
         [&] {
             // Finding the widget is not enough: it may exist while hidden, and clicks need it on
             // the screen.
             QWidget* w = Acha(frmMenu(), "frmDebitos");
             return semModal() && w && w->isVisible();
         },
         [&] {
             tela = Acha(frmMenu(), "frmDebitos");
             EXPECT_EQ(tela->windowTitle().toStdString(), "Resumo de Débitos");
             Foto("debitos-inicio");
             // F4 without a customer
             Clica(Acha(tela, "ComboDlgCli"), "ComboDlgCli");
             Tecla(Qt::Key_F4);
             EXPECT_EQ(Mensagens(), (std::vector<std::string>{"Selecione o cliente."}));
             Digita(Acha(tela, "cbCliFil"), "cbCliFil", "001");
             Digita(Acha(tela, "ComboDlgCli"), "ComboDlgCli", "61001");
             // Leaving the field brings up the customer's name, which the next step waits for
             // before it presses F4.
             Tecla(Qt::Key_Tab);
         }},
        {"cliente", [&] { return !Acha<QLineEdit>(tela, "DBNOMCLI")->text().isEmpty(); },
         [&] {
             EXPECT_EQ(Acha<QLineEdit>(tela, "DBNOMCLI")->text().toStdString(), "TRANSPORTES ALFA LTDA");
             Tecla(Qt::Key_F4);
         }},
        {"débitos", [&] { return Acha(tela, "btDesfaz")->isEnabled(); },
         [&] {
             Foto("debitos-faturados-abertos");
             auto* abertas = Acha<TDbGrid>(tela, "grdFatAberto");
             EXPECT_EQ(Documentos(abertas->DataSet()), "9101,9103");
             EXPECT_EQ(abertas->FooterValue("VLRLAN"), "370,00");
             // The customer is locked while debts are listed; btDesfaz releases the screen again
             // further down.
             EXPECT_FALSE(Acha(tela, "ComboDlgCli")->isEnabled());
             // the second invoice clicked: its debits below
             QTableView* v = abertas->View();
             QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier,
                               v->visualRect(v->model()->index(1, 0)).center());
         }},
        {"débitos da segunda fatura",
         [&] { return Acha<TDbGrid>(tela, "grdDetFatAberto")->DataSet()->RecordCount() == 1; },
         [&] {
             // The single record awaited by the condition shows that the lower grid now follows
             // the clicked invoice; its value confirms which one.
             EXPECT_EQ(Acha<TDbGrid>(tela, "grdDetFatAberto")->DataSet()->FieldByName("VLRLAN").AsFloat(), 70);
             ClicaAba(Acha<QTabWidget>(tela, "pcDebitos"), "Cheques Pendentes");
         }},
        {"cheques", [&] { return Acha<TDbGrid>(tela, "grdCheques")->isVisible(); },
         [&] {
             Foto("debitos-cheques");
             EXPECT_EQ(Acha<TDbGrid>(tela, "grdCheques")->DataSet()->RecordCount(), 3);
             ClicaAba(Acha<QTabWidget>(tela, "pcDebitos"), "Total da Dívida");
         }},
        {"total", [&] { return Acha(tela, "lbTotal")->isVisible(); },
         [&] {
             // In the total below, 80, 53 and 10 count against the 370 and 55: 425 less 143 is
             // 282, shown with a minus sign.
             Foto("debitos-total");
             // both branches: 370 invoiced, 55 not invoiced, 80 returned, 53 pending, 10 in open sales
             EXPECT_EQ(Acha<QLabel>(tela, "lbTotal")->text().toStdString(), "-282,00");
             Clica(Acha(tela, "btDesfaz"), "btDesfaz");
         }},
        {"desfeito", [&] { return Acha(tela, "btPesquisar")->isEnabled(); },
         [&] {
             // Undoing clears the search but keeps the customer.
             EXPECT_EQ(Acha<QLineEdit>(tela, "DBNOMCLI")->text().toStdString(), "TRANSPORTES ALFA LTDA");
             Clica(Acha(tela, "cbCliFil"), "cbCliFil");
             Tecla(Qt::Key_Escape);
         }},
        {"fechada",
         [&] {
             // A closed screen may be destroyed or merely hidden, and both count.
             QWidget* w = Acha(frmMenu(), "frmDebitos");
             return semModal() && (!w || !w->isVisible());
         },
         [&] { Foto("janela-principal"); }},
    };
    // The login steps must run first, so the rest go behind them.
    passos.insert(passos.end(), resto.begin(), resto.end());
    TRoteiro roteiro(std::move(passos));
    // The script is started before ExecutaVendalo, because the checks below run only once that
    // call has returned.
    roteiro.Inicia();
    (void)ExecutaVendalo(app);
    EXPECT_TRUE(roteiro.Falha.empty()) << roteiro.Falha;
    EXPECT_TRUE(roteiro.Completo());
    // The whole list is compared again, so one further message at any later step fails the test.
    EXPECT_EQ(Mensagens(), (std::vector<std::string>{"Selecione o cliente."}));
}

TEST_F(EstradaSimulacao, TheRenegotiationCustomerSeesItsOpenInstalmentsTheOverdueTicked) {
    QApplication& app = korvel::test::UiApp();
    app.setQuitOnLastWindowClosed(true);
    RegistraModulosVendalo();
    auto semModal = [] { return QApplication::activeModalWidget() == nullptr; };
    QWidget* tela = nullptr;
    TDataSet* parcelas = nullptr;
    // The total as it stood before the first row's box is clicked; the next step waits until the
    // shown text differs from it.
    std::string totalAntes;
    // Reads the first column of the first totals row, or gives an empty string while there is no
    // row. It needs tela to be set.
    auto total = [&] {
        QTreeWidgetItem* i = Acha<QTreeWidget>(tela, "lv_Totais")->topLevelItem(0);
        return i ? i->text(0).toStdString() : std::string();
    };
    std::vector<TPasso> passos = Login("GERENTE", "Balcao48");
    std::vector<TPasso> resto = {
        {"janela principal", [&] { return semModal() && frmMenu() && Sessao().Conectado; },
         [&] { Clica(Acha(frmMenu(), "ImgMenuCom"), "ImgMenuCom"); }},
        {"menu aberto", [&] { return Acha(frmMenu(), "pn_menu") && Acha(frmMenu(), "pn_menu")->isVisible(); },
         [&] { ClicaMenu("Simulação de Recebimentos", nullptr); }},
        {"simulação",
         [&] {
             QWidget* w = Acha(frmMenu(), "FrmSimulaRec");
             return semModal() && w && w->isVisible();
         },
         [&] {
             tela = Acha(frmMenu(), "FrmSimulaRec");
             EXPECT_EQ(tela->windowTitle().toStdString(), "Simulação de Recebimento em Datas Futuras");
             // the search state
             EXPECT_TRUE(Acha(tela, "bt_Pesquisar")->isEnabled());
             EXPECT_FALSE(Acha(tela, "bt_Cancelar")->isEnabled());
             Foto("simulacao-inicio");
             Digita(Acha(tela, "cb_Filial"), "cb_Filial", "001");
             Digita(Acha(tela, "cb_Parceiro"), "cb_Parceiro", "52001");
             Tecla(Qt::Key_Tab);
         }},
        {"cliente", [&] { return !Acha<QLineEdit>(tela, "ed_Parceiro")->text().isEmpty(); },
         [&] {
             EXPECT_EQ(Acha<QLineEdit>(tela, "ed_Parceiro")->text().toStdString(), "MARIA");
             Tecla(Qt::Key_F4);
         }},
        {"parcelas", [&] { return Acha(tela, "bt_Cancelar")->isEnabled(); },
         [&] {
             Foto("simulacao-parcelas");
             parcelas = Acha<TDbGrid>(tela, "gd_Parcelas")->DataSet();
             // the one paid by cheque stays out; the overdue ones come ticked
             EXPECT_EQ(parcelas->RecordCount(), 5);
             // Read once, so that all rows are measured against the same day.
             const TDateTime hoje = Date();
             double marcadas = 0;
             for (parcelas->First(); !parcelas->Eof(); parcelas->Next()) {
                 // Only the day counts and the comparison is strict: an instalment due today, at
                 // whatever hour, is not overdue and must show "F".
                 const bool vencida = DateOf(parcelas->FieldByName("VENCIMENTO").AsDateTime()).Val < hoje.Val;
                 EXPECT_EQ(parcelas->FieldByName("CONSIDERAR").AsString(), vencida ? "T" : "F");
                 if (vencida)
                     marcadas += parcelas->FieldByName("VALOR").AsFloat();
             }
             // The loop left the cursor at the end; it goes back to the first row, the one clicked
             // below.
             parcelas->First();
             EXPECT_EQ(total(), FormatFloat("#,##0.00", marcadas));
             totalAntes = total();
             // the box of the first row clicked
             QTableView* v = Acha<TDbGrid>(tela, "gd_Parcelas")->View();
             // The click goes 10 pixels from the cell's left edge, where the box is, and not to
             // the centre of the cell.
             const QRect celula = v->visualRect(v->model()->index(0, 0));
             QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier,
                               QPoint(celula.left() + 10, celula.center().y()));
         }},
        {"marcada", [&] { return total() != totalAntes; },
         [&] {
             Foto("simulacao-marcada");
             // Marking all gives 470,00 whichever way the previous click turned the first row, so
             // the next condition does not depend on it.
             Clica(Acha(tela, "bt_MarcarTodos"), "bt_MarcarTodos");
         }},
        {"todas", [&] { return total() == "470,00"; },
         [&] {
             Foto("simulacao-todas");
             Clica(Acha(tela, "lv_Totais"), "lv_Totais");
             // With instalments listed, Esc only returns to the search state. The second Esc,
             // pressed from cb_Filial in the next step, closes the screen.
             Tecla(Qt::Key_Escape);
         }},
        {"cancelada", [&] { return Acha(tela, "bt_Pesquisar")->isEnabled(); },
         [&] {
             Clica(Acha(tela, "cb_Filial"), "cb_Filial");
             Tecla(Qt::Key_Escape);
         }},
        {"fechada",
         [&] {
             QWidget* w = Acha(frmMenu(), "FrmSimulaRec");
             return semModal() && (!w || !w->isVisible());
         },
         [&] { Foto("janela-principal"); }},
    };
    passos.insert(passos.end(), resto.begin(), resto.end());
    TRoteiro roteiro(std::move(passos));
    roteiro.Inicia();
    (void)ExecutaVendalo(app);
    EXPECT_TRUE(roteiro.Falha.empty()) << roteiro.Falha;
    EXPECT_TRUE(roteiro.Completo());
    // The text after << is evaluated only when the check fails, so front() is called only with at
    // least one message in the list.
    EXPECT_TRUE(Mensagens().empty()) << Mensagens().front();
}

} // namespace
