// The salesperson's road through the real program: the main window of the sales program over a database
// holding the demo rows, driven only by keys and clicks on the widgets a user sees. A DAV is typed with three
// items, saved, printed and reopened; every step leaves a picture under screenshots/road.
#include "platform/data/TDataSet.h"
#include "platform/report/ReportPrinting.h"
#include "platform/rtl/StrUtils.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/ui/TDbGrid.h"
#include "sales/app/ModulosVendalo.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/shell/Inicializacao.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/tests/estrada/EstradaDav.h"
#include "shared/base/KVUFuncoes.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace korvel::test::estrada;

// Fixture of both roads: it adds a folder for PDF files and helpers that work on the DAV window
// through its widget names. The helpers take the window as an argument and keep no pointer to it,
// since a road may close that window and open another.
class EstradaDav : public TEstradaDav {
protected:
    EstradaDav() : TEstradaDav("road") {}

    // The base set-up runs first because the PDF folder is placed under ambiente_, which comes
    // from the base class. create_directories accepts a folder that is already there.
    void SetUp() override {
        TEstradaDav::SetUp();
        pdfs_ = ambiente_->Pasta() + "/pdf";
        fs::create_directories(pdfs_);
    }

    // The save menu (Alt+F12) walked down to the item of pCaminho, a sub-menu opened with Right, the last one taken.
    static void EscolheNoMenu(const std::vector<const char*>& pCaminho, size_t pNivel) {
        // One call handles one level of the path, on whichever popup is on top at that moment.
        // With a two-item path, level 0 stands on the first item and opens its sub-menu; the
        // caller must wait for that sub-menu to be the active popup before calling again with
        // level 1.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QAction* alvo = nullptr;
        // The text is compared without its mnemonic marks, so "&Salva" matches "Salva".
        // QAction::text returns a copy, so removing the marks leaves the menu as it is. The loop
        // does not stop at a match: with two equal texts the later one would be taken.
        for (QAction* a : menu->actions())
            if (a->text().remove(QLatin1Char('&')) == QString::fromUtf8(pCaminho[pNivel]))
                alvo = a;
        ASSERT_NE(alvo, nullptr) << pCaminho[pNivel];
        // The item is reached by keyboard, as a user would, and not triggered directly. The limit
        // of 40 presses ends the loop when Down never lands on the item, and the assertion after
        // it then reports that.
        for (int i = 0; i < 40 && menu->activeAction() != alvo; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        ASSERT_EQ(menu->activeAction(), alvo);
        // Right opens the sub-menu while the path has a further level, Return takes the last item.
        // For a path of two items, level 0 gives 0 + 1 < 2 and sends Right; level 1 gives 1 + 1 =
        // 2 and sends Return.
        QTest::keyClick(menu, pNivel + 1 < pCaminho.size() ? Qt::Key_Right : Qt::Key_Return);
    }

    // The save menu opened with Alt+F12, the window holding the keyboard first (as after a click in it).
    static void MenuSalvar(QWidget* pPedix) {
        Ativa(pPedix, "frmPedix");
        QWidget* foco = QApplication::focusWidget();
        // The key goes to the widget with the focus when that widget belongs to the DAV's window.
        // With no focus, or with the focus in another window, it goes to the form itself, so the
        // shortcut does not reach a different window.
        QTest::keyClick(foco && foco->window() == pPedix->window() ? foco : pPedix, Qt::Key_F12, Qt::AltModifier);
    }

    // The cash plan taken in the open list of plans: Up to its top, then Down until it stands on the plan.
    static void EscolhePlanoAVista(QWidget* pPedix) {
        QAbstractItemView* lista = Acha<QComboBox>(pPedix, "cb_Plano")->view();
        // Tells whether the current row is the cash plan. Each column of the row is searched, so
        // the test does not depend on which column shows the plan's name. With no current row the
        // index is invalid, the loop body does not run and the answer is false.
        const auto noPlano = [lista] {
            const QModelIndex i = lista->currentIndex();
            for (int c = 0; i.isValid() && c < lista->model()->columnCount(); ++c)
                if (lista->model()->index(i.row(), c).data().toString().contains(QString::fromUtf8("À vista com 5%")))
                    return true;
            return false;
        };
        // The upward loop also stops on the plan itself, in which case the downward loop ends at
        // once. Each loop is limited to 60 presses, so a list without the plan ends in a failed
        // expectation and not in an endless loop.
        for (int i = 0; i < 60 && !noPlano(); ++i)
            QTest::keyClick(lista, Qt::Key_Up);
        for (int i = 0; i < 60 && !noPlano(); ++i)
            QTest::keyClick(lista, Qt::Key_Down);
        // A non-fatal check: Return is still sent after a failure, so the list is not simply left
        // open under the next step.
        EXPECT_TRUE(noPlano());
        QTest::keyClick(lista, Qt::Key_Return);
    }

    // The live and the cancelled lines of the open DAV, as "REFPRO quantity" in grid order.
    static std::vector<std::string> Linhas(QWidget* pPedix, bool pCanceladas) {
        std::vector<std::string> linhas;
        TDataSet* itens = Itens(pPedix);
        // Records are numbered from 1 here, unlike grid rows, which start at 0. A null data set
        // stops the loop before its first pass and gives an empty list.
        for (int r = 1; itens && r <= itens->RecordCount(); ++r)
            itens->ReadRecord(r, [&] {
                // FLGEST "C" marks a cancelled line. Comparing the test's result with pCanceladas
                // serves both calls: a "C" line gives true == true for the cancelled list and true
                // == false for the live one, so a line lands in exactly one of the two.
                if ((itens->FieldByName("FLGEST").AsString() == "C") == pCanceladas)
                    linhas.push_back(itens->FieldByName("REFPRO").AsString() + " " +
                                     Dinheiro(itens->FieldByName("QTDITE").AsFloat()));
            });
        return linhas;
    }
    // Folder for the file the first road prints; its test builds the name dav.pdf under it.
    std::string pdfs_;
};

// The first road is a list of steps, each with a name, a condition that tells when the screen is
// ready and an action that checks it and gives the next input. An action must therefore leave the
// program in the state the following condition looks for. The steps share the locals declared
// before the list by reference, so those must live until ExecutaVendalo has returned.
TEST_F(EstradaDav, ANewDavIsTypedPricedSavedPrintedAndReopened) {
    QApplication& app = korvel::test::UiApp();
    // Closing the last window ends the application's event loop, which lets ExecutaVendalo return
    // to the checks at the end.
    app.setQuitOnLastWindowClosed(true);
    RegistraModulosVendalo();

    // Most conditions start with this, so that a step does not type into the DAV while a dialog is
    // open over it. Steps that work inside a dialog ask for that dialog by name instead.
    auto semModal = [] { return QApplication::activeModalWidget() == nullptr; };
    // Set inside the conditions that wait for the DAV window, not in an action. The road closes
    // that window and opens it again, so the pointer is stale from the closing until the "aberto
    // com Ctrl+O" condition assigns the new one.
    QWidget* pedix = nullptr;
    // Taken once, so that the typed date and the later comparisons agree even if the day changes
    // during the run.
    const QDate previsao = QDate::currentDate().addDays(7);
    // Leaving the date box gives no distinct screen state to wait for, so the action raises this
    // flag and the next condition reads it.
    bool entregaDigitada = false;
    // The number and, below it, the total are filled in when the DAV has been saved. Steps before
    // "gravado" must not use them, and the later ones compare the reopened DAV with them.
    std::string numero;
    double totalGravado = 0;
    const std::string pdf = pdfs_ + "/dav.pdf";
    std::vector<TPasso> passos = {
        // 1. the login the README names
        {"login", [] { return ModalDe("frmSenha"); },
         [&] {
             QWidget* login = QApplication::activeModalWidget();
             Foto("login");
             Digita(Acha(login, "edtUsuario"), "edtUsuario", "GERENTE");
             Digita(Acha(login, "edtSenha"), "edtSenha", "Balcao48");
             Tecla(Qt::Key_Tab);
             auto* filial = Acha<QComboBox>(login, "EditFilial");
             // A fatal assertion inside a step returns from that step's lambda, not from the test.
             // The remaining input of the step is skipped, so the state the next condition waits
             // for may not come about.
             ASSERT_NE(filial, nullptr);
             // The branch box may already hold a value at this point. It is kept, and 001 is typed
             // only into an empty box.
             if (filial->currentText().isEmpty())
                 Digita(filial, "EditFilial", "001");
             Foto("login-preenchido");
             Clica(Acha(login, "btnOK"), "btnOK");
         }},
        {"janela principal", [&] { return semModal() && frmMenu() && Sessao().Conectado; },
         [&] {
             TfrmMenu* menu = frmMenu();
             // Pending events are handled first, so that the picture shows the window painted and
             // laid out.
             QApplication::processEvents();
             Foto("menu-apos-login");
             auto* botao = Acha(menu, "ImgMenuCom");
             ASSERT_NE(botao, nullptr);
             EXPECT_TRUE(botao->isVisible());
             EXPECT_FALSE(Texto(menu->windowTitle()).empty());
             auto* logo = Acha<QLabel>(menu, "ImgEsquerda");
             ASSERT_NE(logo, nullptr);
             EXPECT_TRUE(logo->isVisible());
             // Visibility alone is not enough here: a label with no picture can be visible too, so
             // the pixmap is checked on its own.
             EXPECT_FALSE(logo->pixmap().isNull()) << "the banner shows no picture";
             // 2. DAV/Pré-Venda from the menu
             Clica(botao, "ImgMenuCom");
         }},
        {"menu aberto", [&] { return Acha(frmMenu(), "pn_menu") && Acha(frmMenu(), "pn_menu")->isVisible(); },
         [&] {
             auto* arvore = Acha<QTreeWidget>(frmMenu(), "TreeMenu");
             ASSERT_NE(arvore, nullptr);
             // The search goes through all levels of the tree and compares the whole text. Exactly
             // one hit is asked for, because with two entries of the same name the click could
             // open the wrong one.
             const auto achados =
                 arvore->findItems(QString::fromUtf8("DAV/Pré-Venda"), Qt::MatchExactly | Qt::MatchRecursive);
             ASSERT_EQ(achados.size(), 1);
             // The tree is scrolled before the rectangle is read, since visualItemRect gives
             // viewport coordinates and an entry outside the view could not be clicked.
             arvore->scrollToItem(achados.front());
             Foto("menu-painel");
             const QRect r = arvore->visualItemRect(achados.front());
             QTest::mouseClick(arvore->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
         }},
        {"tela do DAV", [&] { return semModal() && (pedix = Pedix()) != nullptr; },
         [&] {
             QApplication::processEvents();
             Foto("dav-aberto");
             auto* tipo = Acha<QComboBox>(pedix, "cbTipOrc");
             ASSERT_NE(tipo, nullptr);
             // the kind of DAV chosen in its list
             Clica(tipo, "cbTipOrc");
             // The letters go to the widget that has the focus after the click, which may be the
             // opened list and not the combo box. The check after Return proves that the choice
             // arrived in the box.
             QTest::keyClicks(QApplication::focusWidget(), "DAV");
             Tecla(Qt::Key_Return);
             EXPECT_EQ(Texto(tipo->currentText()), "DAV");
             Clica(Acha(pedix, "BtnNovo"), "BtnNovo");
         }},
        // 3. item 1 by its reference typed in "Referência"
        {"novo DAV", [&] { return semModal() && Acha(pedix, "BtnDesfaz")->isEnabled(); },
         [&] {
             Foto("dav-novo");
             EXPECT_TRUE(Acha(pedix, "pnEnt")->isVisible()) << "the delivery group is hidden while editing";
             Digita(Acha(pedix, "edReferencia"), "edReferencia", "MC25");
             Tecla(Qt::Key_Return);
         }},
        {"item 1", [&] { return semModal(); },
         [&] {
             Foto("item1-referencia");
             auto* grade = Acha<TDbGrid>(pedix, "gd_Item");
             ASSERT_NE(grade, nullptr);
             ASSERT_NE(grade->DataSet(), nullptr);
             TDataSet& itens = *grade->DataSet();
             // Fatal, because the checks that follow read fields of the current record and mean
             // nothing if the item was not added.
             ASSERT_EQ(itens.RecordCount(), 1);
             itens.First();
             EXPECT_EQ(itens.FieldByName("REFPRO").AsString(), "MC25");
             EXPECT_EQ(itens.FieldByName("DESMAT").AsString(), "MASSA CORRIDA 25KG");
             EXPECT_EQ(itens.FieldByName("ORDITE").AsInteger(), 1);
             // No quantity has been typed yet, so this is the value a new line starts with.
             EXPECT_DOUBLE_EQ(itens.FieldByName("QTDITE").AsFloat(), 1);
             // the item takes the DAV's delivery type, which the delivery group shows
             EXPECT_FALSE(itens.FieldByName("TIPENT").AsString().empty());
             EXPECT_FALSE(Texto(Acha<QComboBox>(pedix, "cb_Transpor")->currentText()).empty());
             // the reference field is emptied for the next entry
             EXPECT_TRUE(Acha<QLineEdit>(pedix, "edReferencia")->text().isEmpty());
             // item 2: F4 in "Referência" opens the grade search
             Clica(Acha(pedix, "edReferencia"), "edReferencia");
             Tecla(Qt::Key_F4);
         }},
        {"pesquisa grade", [] { return ModalDe("frmAchaGra"); },
         [&] {
             QWidget* busca = QApplication::activeModalWidget();
             Foto("item2-pesquisa-grade");
             Digita(Acha(busca, "edGradeInicia"), "edGradeInicia", "LIXA");
             Tecla(Qt::Key_F4);
         }},
        {"grade achada",
         [] {
             auto* g = ModalDe("frmAchaGra") ? Acha<TDbGrid>(QApplication::activeModalWidget(), "GridItens") : nullptr;
             return g && g->DataSet() && g->DataSet()->Active() && g->DataSet()->RecordCount() > 0;
         },
         [&] {
             QWidget* busca = QApplication::activeModalWidget();
             auto* g = Acha<TDbGrid>(busca, "GridItens");
             Foto("item2-grade-achada");
             // the first of the sandpapers
             const QModelIndex celula = g->View()->model()->index(0, g->View()->model()->columnCount() - 1);
             // The click lands in the last column of the first row. This makes the row current,
             // and Return then takes it into the DAV.
             QTest::mouseClick(g->View()->viewport(), Qt::LeftButton, Qt::NoModifier,
                               g->View()->visualRect(celula).center());
             Tecla(Qt::Key_Return);
         }},
        {"item 2", [&] { return semModal() && Itens(pedix) && Itens(pedix)->RecordCount() == 2; },
         [&] {
             Foto("item2-grade");
             TDataSet& itens = *Itens(pedix);
             // The cursor is moved to the last record because the item just added is expected at
             // the end; the order number 2 below confirms it.
             itens.Last();
             EXPECT_EQ(itens.FieldByName("REFPRO").AsString(), "LX120");
             EXPECT_EQ(itens.FieldByName("DESMAT").AsString(), "LIXA 120");
             EXPECT_EQ(itens.FieldByName("ORDITE").AsInteger(), 2);
             // item 3: Down in the grid gives a new row, whose code cell takes the product code
             auto* grade = Acha<TDbGrid>(pedix, "gd_Item");
             // Grid rows count from 0, so row 1 is the second and last item. Down must start from
             // the last row to ask for a new one; from row 0 it would merely move to row 1.
             ClicaCelula(grade, 1, "Código");
             Tecla(Qt::Key_Down);
         }},
        {"linha nova", [&] { return semModal() && Itens(pedix)->State() == dsInsert; },
         [&] {
             Foto("item3-linha-nova");
             auto* grade = Acha<TDbGrid>(pedix, "gd_Item");
             // The next text is typed without naming a target, so the cell holding the cursor is
             // checked first. In another column the code would be entered as some other value.
             ASSERT_NE(grade->SelectedField(), nullptr);
             EXPECT_EQ(Texto(QString::fromStdString(grade->SelectedField()->FieldName()).toUpper()), "REFPRO");
             Escreve("ZZZ999");
             Tecla(Qt::Key_Return);
         }},
        {"codigo desconhecido", [&] { return ModalDe("frmMensagem") || semModal(); },
         [&] {
             Foto("item3-codigo-desconhecido");
             const std::vector<std::string> m = Mensagens();
             // Fatal, because back() on an empty vector is undefined.
             ASSERT_FALSE(m.empty()) << "an unknown code is taken without a message";
             EXPECT_EQ(m.back(), "Nenhum produto foi encontrado com este código!");
             // An expected message is cleared once it has been checked: the test ends by reporting
             // a failure for each message still in the list.
             ambiente_->Mensagens.clear();
             // The refused code must leave no row behind. The count stays at the two items entered
             // before it, and the row of the next attempt can become number three.
             EXPECT_EQ(Itens(pedix)->RecordCount(), 2);
             // item 3 by its product code in a new row
             ClicaCelula(Acha<TDbGrid>(pedix, "gd_Item"), 1, "Código");
             Tecla(Qt::Key_Down);
             // The apostrophe is part of the product code. Inside a quoted SQL literal it has to
             // be doubled or bound as a parameter, so this item also shows that such a code passes
             // through lookup, saving and reopening.
             Escreve("RDA'9");
             Tecla(Qt::Key_Return);
         }},
        {"item 3", [&] { return semModal() && Itens(pedix)->RecordCount() == 3; },
         [&] {
             Foto("item3-codigo");
             TDataSet& itens = *Itens(pedix);
             itens.Last();
             EXPECT_EQ(itens.FieldByName("REFPRO").AsString(), "RDA'9");
             // The refused row used up no order number: after items 1 and 2 the next one is 3.
             EXPECT_EQ(itens.FieldByName("ORDITE").AsInteger(), 3);
             // the quantities typed in Qtde.
             DigitaCelula(Acha<TDbGrid>(pedix, "gd_Item"), 2, "Qtde.", "3");
         }},
        {"quantidade 3", [&] { return semModal() && Quantidade(pedix, 3) == 3; },
         [&] { DigitaCelula(Acha<TDbGrid>(pedix, "gd_Item"), 1, "Qtde.", "2"); }},
        {"quantidade 2", [&] { return semModal() && Quantidade(pedix, 2) == 2; },
         [&] {
             Foto("quantidades");
             // the pharmacy panel shows the current item's units, its period as a list
             EXPECT_EQ(Itens(pedix)->FieldByName("REFPRO").AsString(), "LX120");
             for (auto [caixa, texto] :
                  {std::pair{"dbUNIVEND", "UN"}, std::pair{"dbEMBALAGEM", "FL"}, std::pair{"dbAPLICACAO", "FL"}})
                 EXPECT_EQ(Texto(Acha<QLineEdit>(pedix, caixa)->text()), texto) << caixa;
             // The text is not compared with a fixed value; the box just has to show something.
             EXPECT_FALSE(Acha<QLineEdit>(pedix, "dbQTDEMB")->text().isEmpty());
             auto* periodo = Acha<QComboBox>(pedix, "dbPeriod2");
             EXPECT_EQ(periodo->count(), 3);
             EXPECT_EQ(Texto(periodo->itemText(0)), "Diário");
             // 4. the customer by its code on the general page
             ClicaAba(pedix, "FichaDados");
             Foto("geral");
             auto* filial = Acha<QComboBox>(pedix, "cb_FilCli");
             // As in the login, a branch that is already filled in is kept. It is settled before
             // the customer's code is typed in the next box.
             if (filial->currentText().trimmed().isEmpty()) {
                 Clica(filial, "cb_FilCli");
                 Escreve("001");
                 Tecla(Qt::Key_Return);
             }
             Digita(Acha(pedix, "cb_CodCli"), "cb_CodCli", "000100");
             // Tab leaves the box and so ends the entry. The next condition waits for the name
             // label to be filled, which shows that the code was looked up.
             Tecla(Qt::Key_Tab);
         }},
        {"cliente", [&] { return semModal() && !Acha<QLabel>(pedix, "DBText2")->text().isEmpty(); },
         [&] {
             Foto("cliente");
             EXPECT_TRUE(Acha<QLabel>(pedix, "DBText2")->isVisible());
             // The name proves that code 000100 found its customer; a visible label could also
             // hold a different one.
             EXPECT_EQ(Texto(Acha<QLabel>(pedix, "DBText2")->text()), "Ana Souza");
             EXPECT_FALSE(Acha<QLabel>(pedix, "DBText3")->text().trimmed().isEmpty()) << "the address is blank";
             // the other data page: no box covers a label
             ClicaAba(pedix, "FichaOutros");
             Foto("outros-dados");
             QWidget* outros = Acha(pedix, "FichaOutros");
             // Each label is compared with each edit box of the page. Only pairs with the same
             // parent count, because geometry() is relative to the parent and rectangles from two
             // panels cannot be compared. Hidden controls and labels without text are left out, as
             // they cover nothing a user reads.
             for (QLabel* rotulo : outros->findChildren<QLabel*>())
                 for (QLineEdit* caixa : outros->findChildren<QLineEdit*>())
                     if (rotulo->isVisible() && caixa->isVisible() && !rotulo->text().isEmpty() &&
                         rotulo->parentWidget() == caixa->parentWidget()) {
                         EXPECT_FALSE(rotulo->geometry().intersects(caixa->geometry()))
                             << Texto(rotulo->text()) << " under " << caixa->objectName().toStdString();
                     }
             // the payment plan: its list opens at the click, Enter takes the plan the list stands on
             ClicaAba(pedix, "FichaParcelas");
             Clica(Acha(pedix, "cb_Plano"), "cb_Plano");
         }},
        {"lista de planos", [&] { return semModal() && Acha<QComboBox>(pedix, "cb_Plano")->view()->isVisible(); },
         [&] {
             Foto("lista-planos");
             // the cash plan with its discount, whose one payment covers the DAV: Down until the list stands on it
             QAbstractItemView* lista = Acha<QComboBox>(pedix, "cb_Plano")->view();
             // The plan's name is looked for in each column of the current row. An invalid index,
             // which means that no row is current, gives false.
             const auto noPlano = [lista] {
                 const QModelIndex i = lista->currentIndex();
                 for (int c = 0; i.isValid() && c < lista->model()->columnCount(); ++c)
                     if (lista->model()
                             ->index(i.row(), c)
                             .data()
                             .toString()
                             .contains(QString::fromUtf8("À vista com 5%")))
                         return true;
                 return false;
             };
             // the list opens on the DAV's current plan: Up to the top first, then Down
             for (int i = 0; i < 60 && !noPlano(); ++i)
                 QTest::keyClick(lista, Qt::Key_Up);
             // When the upward loop has already stopped on the plan this loop does nothing. The
             // limit of 60 presses ends the search in a list that lacks the plan.
             for (int i = 0; i < 60 && !noPlano(); ++i)
                 QTest::keyClick(lista, Qt::Key_Down);
             EXPECT_TRUE(noPlano()) << "the cash plan is not in the list";
             QTest::keyClick(lista, Qt::Key_Return);
         }},
        {"plano", [&] { return semModal() && !Acha<QComboBox>(pedix, "cb_Plano")->view()->isVisible(); },
         [&] {
             Foto("plano");
             EXPECT_FALSE(Acha<QComboBox>(pedix, "cb_Plano")->currentText().isEmpty());
             // the instalments grid: one row, due from today on, summing to the DAV's total
             TDataSet& h = dmPedix().qr_Pedido;
             // The instalments are read from the grid's own data set, so the checks see the rows
             // the user is shown.
             TDataSet* p = Acha<TDbGrid>(pedix, "gd_Parcelas")->DataSet();
             ASSERT_NE(p, nullptr);
             double soma = 0;
             for (int r = 1; r <= p->RecordCount(); ++r)
                 p->ReadRecord(r, [&] {
                     // A negative number of days would put the instalment before the day of the
                     // sale. The due date is printed with the failure to identify the row.
                     EXPECT_GE(p->FieldByName("DIAS").AsInteger(), 0) << p->FieldByName("DATVEN").AsString();
                     soma += p->FieldByName("VLRPAR").AsFloat();
                 });
             EXPECT_EQ(p->RecordCount(), 1);
             // The sum is a floating-point value, so it may differ by up to half a cent: 190.004
             // agrees with 190.00, while 190.01 does not.
             EXPECT_NEAR(soma, h.FieldByName("VLRTOT").AsFloat(), 0.005);
             // the delivery date typed in "Previsão" on the items page
             ClicaAba(pedix, "FichaItens");
             auto* entrega = Acha<QDateEdit>(pedix, "ed_Entrega");
             Clica(entrega, "ed_Entrega");
             // The click's events are handled before typing, so that the box has finished its
             // reaction to the click when the digits arrive.
             QApplication::processEvents();
             // Eight digits in the order day, month, year, without slashes; the box has to place
             // them in its own sections.
             Escreve(previsao.toString("ddMMyyyy").toUtf8().constData());
             Tecla(Qt::Key_Tab);
             entregaDigitada = true;
         }},
        {"previsao", [&] { return semModal() && entregaDigitada; },
         [&] {
             Foto("previsao");
             EXPECT_EQ(Acha<QDateEdit>(pedix, "ed_Entrega")->date(), previsao);
             TDataSet& h = dmPedix().qr_Pedido;
             // The box and the record are checked separately: a date shown on the screen is saved
             // only if it has also reached the DATENT field, which gives it with slashes.
             EXPECT_EQ(h.FieldByName("DATENT").AsString(), Texto(previsao.toString("dd/MM/yyyy")));
             // 5. OK F12 saves the DAV
             Clica(Acha(pedix, "btnOk"), "btnOk");
         }},
        {"gravado", [&] { return semModal() && !Acha(pedix, "BtnDesfaz")->isEnabled(); },
         [&] {
             Foto("gravado");
             TDataSet& h = dmPedix().qr_Pedido;
             // The number is kept exactly as the field gives it, because the queries below compare
             // it with the stored column. It is trimmed only where it is typed or looked for in a
             // text.
             numero = h.FieldByName("NUMPED").AsString();
             // An empty number would make the queries below find nothing and the reopening
             // meaningless, so the step stops here.
             ASSERT_FALSE(Trim(numero).empty());
             // one header row and three item rows, their amounts the grid's and the footer's figures
             const std::string cabecalho = Consulta("SELECT count(*), round(max(vlrtot), 2), round(max(vlrdes), 2) "
                                                    "FROM kv_orc WHERE codfil = '001' AND numped = '" +
                                                    numero + "'");
             // Columns of a result are joined with "|". One header with a total of 190.00 and a
             // discount of 10.00 reads "1|190.00|10.00"; a second header row would change the
             // leading 1.
             EXPECT_EQ(cabecalho, "1|" + Dinheiro(h.FieldByName("VLRTOT").AsFloat()) + "|" +
                                      Dinheiro(h.FieldByName("VLRDES").AsFloat()));
             // Kept as the reference for the reopened DAV and for the state after the undo.
             totalGravado = h.FieldByName("VLRTOT").AsFloat();
             std::string esperado;
             TDataSet& itens = *Itens(pedix);
             // The expected text is built from the grid's records in the column order of the query
             // below, with one line for each item. Changing a column in one of the two means
             // changing it in the other.
             for (int r = 1; r <= itens.RecordCount(); ++r)
                 itens.ReadRecord(r, [&] {
                     esperado += itens.FieldByName("ORDITE").AsString() + "|" + itens.FieldByName("REFPRO").AsString() +
                                 "|" + Dinheiro(itens.FieldByName("QTDITE").AsFloat()) + "|" +
                                 Dinheiro(itens.FieldByName("VLRITE").AsFloat()) + "|" +
                                 Dinheiro(itens.FieldByName("VLRCUS").AsFloat()) + "\n";
                 });
             // The join takes all four key columns of the product grade, because the item row
             // holds keys and the reference is in the other table. Joining on fewer columns could
             // repeat an item for each colour or size.
             const std::string gravados = Consulta(
                 "SELECT i.ordite, g.refpro, round(i.qtdite, 2), round(i.vlrite, 2), round(i.vlrcus, 2) FROM kv_ior i"
                 " JOIN kv_gra g ON g.filmat = i.filmat AND g.codmat = i.codmat AND g.codcor = i.codcor"
                 " AND g.codtam = i.codtam WHERE i.codfil = '001' AND i.numped = '" +
                 numero + "' ORDER BY i.ordite");
             // The expected text ends each line with a line break and the query's result has none
             // after its last row, hence the one added here.
             EXPECT_EQ(gravados + "\n", esperado);
             // each item's amount is its price times its quantity, to the cent
             EXPECT_EQ(Consulta("SELECT count(*) FROM kv_ior WHERE codfil = '001' AND numped = '" + numero +
                                "' AND round(vlrcus, 2) <> round(vlrite * qtdite, 2)"),
                       "0");
             // 7. the DAV reopened by its number
             Digita(Acha(pedix, "EditCodigo"), "EditCodigo", QString::fromStdString(Trim(numero)));
             Tecla(Qt::Key_Return);
         }},
        {"reaberto", [&] { return semModal() && Itens(pedix) && Itens(pedix)->RecordCount() == 3; },
         [&] {
             Foto("reaberto");
             TDataSet& itens = *Itens(pedix);
             // Three items alone do not prove that the right DAV came back, so its number is
             // compared as well.
             EXPECT_EQ(dmPedix().qr_Pedido.FieldByName("NUMPED").AsString(), numero);
             std::vector<std::string> linhas;
             for (int r = 1; r <= itens.RecordCount(); ++r)
                 itens.ReadRecord(r, [&] {
                     linhas.push_back(itens.FieldByName("ORDITE").AsString() + " " +
                                      itens.FieldByName("REFPRO").AsString());
                 });
             // The order number and reference together show that the items kept their sequence and
             // that the code with the apostrophe came back unchanged.
             EXPECT_EQ(linhas, (std::vector<std::string>{"1 MC25", "2 LX120", "3 RDA'9"}));
             EXPECT_NEAR(dmPedix().qr_Pedido.FieldByName("VLRTOT").AsFloat(), totalGravado, 0.005);
             // 6. "Salva DAV e Imprime" to the non-fiscal printer, from the save menu (Alt+F12)
             Tecla(Qt::Key_F12, Qt::AltModifier);
         }},
        {"menu salvar", [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
         [&] {
             // The step's condition has already made sure that the active popup is a QMenu, so the
             // cast gives a valid pointer.
             auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
             Foto("menu-salvar");
             QAction* alvo = nullptr;
             for (QAction* a : menu->actions())
                 if (a->text().remove(QLatin1Char('&')) == QString::fromUtf8("Salva DAV e Imprime"))
                     alvo = a;
             ASSERT_NE(alvo, nullptr);
             // The limit of 30 presses stops the walk if the item cannot be made active; the
             // assertion then fails before a key is sent to the wrong item.
             for (int i = 0; i < 30 && menu->activeAction() != alvo; ++i)
                 QTest::keyClick(menu, Qt::Key_Down);
             ASSERT_EQ(menu->activeAction(), alvo);
             // Right opens the sub-menu. The next condition waits until the popup on top has
             // "Impressora Não-fiscal" as its active item, because Return acts on whatever is
             // active.
             QTest::keyClick(menu, Qt::Key_Right);
         }},
        {"submenu",
         [] {
             auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
             return m && m->activeAction() &&
                    m->activeAction()->text().remove(QLatin1Char('&')) == QString::fromUtf8("Impressora Não-fiscal");
         },
         [&] {
             Foto("menu-nao-fiscal");
             QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);
         }},
        {"previa", [] { return ModalDe("FRMRELATORIOS"); },
         [&] {
             QWidget* previa = QApplication::activeModalWidget();
             Foto("impressao-previa");
             Clica(Acha(previa, "SpdBtnImprimir"), "SpdBtnImprimir");
         }},
        {"impresso", [&] { return fs::exists(pdf) && fs::file_size(pdf) > 0; },
         [&] {
             // The condition asks for a file with content, since a file can exist before anything
             // is written to it. pdftotext with "-" writes the text to its standard output, and
             // -layout keeps the columns side by side.
             const std::string texto = korvel::test::RunProgram({"pdftotext", "-layout", pdf, "-"}).Output;
             EXPECT_NE(texto.find(Trim(numero)), std::string::npos) << texto;
             for (const char* d : {"MASSA CORRIDA 25KG", "LIXA 120", "ROLO D'ÁGUA"})
                 EXPECT_NE(texto.find(d), std::string::npos) << d << "\n" << texto;
             // The preview is closed only if a dialog is still open, because it may have closed by
             // itself after printing.
             if (QWidget* previa = QApplication::activeModalWidget())
                 Clica(Acha(previa, "SpdBtnFechar"), "SpdBtnFechar");
         }},
        {"gravado e impresso", [&] { return semModal() && !Acha(pedix, "BtnDesfaz")->isEnabled(); },
         [&] {
             Foto("gravado-impresso");
             // Printing saved the DAV a second time. The count must still be three, which shows
             // that the items were not inserted again.
             EXPECT_EQ(Consulta("SELECT count(*) FROM kv_ior WHERE codfil = '001' AND numped = '" + numero + "'"), "3");
             // 7. reopened, a quantity changed and undone
             Digita(Acha(pedix, "EditCodigo"), "EditCodigo", QString::fromStdString(Trim(numero)));
             Tecla(Qt::Key_Return);
         }},
        {"reaberto para alterar",
         [&] { return semModal() && Acha(pedix, "BtnDesfaz")->isEnabled() && Quantidade(pedix, 3) == 3; },
         [&] { DigitaCelula(Acha<TDbGrid>(pedix, "gd_Item"), 2, "Qtde.", "5"); }},
        {"quantidade alterada", [&] { return semModal() && Quantidade(pedix, 3) == 5; },
         [&] {
             Foto("quantidade-alterada");
             // The answer is put in place before the click, because the question comes up while
             // the click is being handled.
             ambiente_->Respostas = {idYes};
             Clica(Acha(pedix, "BtnDesfaz"), "BtnDesfaz");
         }},
        {"desfeito", [&] { return semModal() && !Acha(pedix, "BtnDesfaz")->isEnabled(); },
         [&] {
             Foto("desfeito");
             const std::vector<std::string> m = Mensagens();
             // The question is searched for among the messages and not expected to be the sole
             // one.
             EXPECT_NE(std::find(m.begin(), m.end(), "Desfaz este pedido?"), m.end());
             ambiente_->Mensagens.clear();
             // the item change written while typing is undone: the stored quantity is the old one, header and
             // items agree
             EXPECT_EQ(Consulta("SELECT round(qtdite, 2) FROM kv_ior WHERE codfil = '001' AND numped = '" + numero +
                                "' AND ordite = 3"),
                       "3.00");
             // The total is compared as well as the quantity: an undone item under a header that
             // kept the changed total would pass the check above.
             EXPECT_EQ(
                 Consulta("SELECT round(vlrtot, 2) FROM kv_orc WHERE codfil = '001' AND numped = '" + numero + "'"),
                 Dinheiro(totalGravado));
             EXPECT_EQ(Consulta("SELECT count(*) FROM kv_ior WHERE codfil = '001' AND numped = '" + numero +
                                "' AND round(vlrcus, 2) <> round(vlrite * qtdite, 2)"),
                       "0");
             Digita(Acha(pedix, "EditCodigo"), "EditCodigo", QString::fromStdString(Trim(numero)));
             Tecla(Qt::Key_Return);
         }},
        {"reaberto depois de desfazer",
         [&] { return semModal() && Acha(pedix, "BtnDesfaz")->isEnabled() && Itens(pedix)->RecordCount() == 3; },
         [&] {
             Foto("reaberto-depois-de-desfazer");
             EXPECT_EQ(Quantidade(pedix, 3), 3);
             EXPECT_NEAR(dmPedix().qr_Pedido.FieldByName("VLRTOT").AsFloat(), totalGravado, 0.005);
             // The order numbers are collected in grid order, so the comparison finds a gap, a
             // repeated number and a changed sequence alike: 1, 3, 2 fails just as 1, 2, 4 does.
             std::vector<int> seq;
             TDataSet& itens = *Itens(pedix);
             for (int r = 1; r <= itens.RecordCount(); ++r)
                 itens.ReadRecord(r, [&] { seq.push_back(itens.FieldByName("ORDITE").AsInteger()); });
             EXPECT_EQ(seq, (std::vector<int>{1, 2, 3}));
             // the window closed (its changes undone first), and opened again with Ctrl+O
             ambiente_->Respostas = {idYes};
             Clica(Acha(pedix, "BtnDesfaz"), "BtnDesfaz");
         }},
        {"fechar", [&] { return semModal() && !Acha(pedix, "BtnDesfaz")->isEnabled(); },
         [&] {
             // The undo asked its question again, so its message is removed before the closing
             // begins.
             ambiente_->Mensagens.clear();
             // Esc on an idle DAV closes its window
             Clica(Acha(pedix, "EditCodigo"), "EditCodigo");
             // The click into the number box before this puts the focus in the DAV window, so that
             // Esc is received there. The next condition waits until Pedix() finds no window.
             Tecla(Qt::Key_Escape);
         }},
        {"fechado", [&] { return semModal() && Pedix() == nullptr; },
         [&] {
             Foto("fechado");
             // The main window is made active first, as the shortcut is meant for it and the DAV
             // window that had the keyboard is gone.
             Ativa(frmMenu(), "frmMenu");
             QTest::keyClick(frmMenu(), Qt::Key_O, Qt::ControlModifier);
         }},
        {"aberto com Ctrl+O", [&] { return semModal() && (pedix = Pedix()) != nullptr; },
         [&] {
             Foto("aberto-ctrl-o");
             // The window is a new one, so the kind of DAV is chosen again before the number is
             // typed.
             auto* tipo = Acha<QComboBox>(pedix, "cbTipOrc");
             Clica(tipo, "cbTipOrc");
             QTest::keyClicks(QApplication::focusWidget(), "DAV");
             Tecla(Qt::Key_Return);
             EXPECT_EQ(Texto(tipo->currentText()), "DAV");
             Digita(Acha(pedix, "EditCodigo"), "EditCodigo", QString::fromStdString(Trim(numero)));
             Tecla(Qt::Key_Return);
         }},
        {"reaberto na janela nova", [&] { return semModal() && Itens(pedix) && Itens(pedix)->RecordCount() == 3; },
         [&] {
             Foto("reaberto-janela-nova");
             EXPECT_EQ(dmPedix().qr_Pedido.FieldByName("NUMPED").AsString(), numero);
             // Checks that the undone change to 5 did not come back with the new window.
             EXPECT_EQ(Quantidade(pedix, 3), 3);
             ambiente_->Respostas = {idYes};
             Clica(Acha(pedix, "BtnDesfaz"), "BtnDesfaz");
         }},
        // the demo's own DAV 30 opens within its validity, its items as stored
        {"DAV 30", [&] { return semModal() && !Acha(pedix, "BtnDesfaz")->isEnabled(); },
         [&] {
             // Removes the message of the undo above, so that it is not reported at the end of the
             // test.
             ambiente_->Mensagens.clear();
             Digita(Acha(pedix, "EditCodigo"), "EditCodigo", "30");
             Tecla(Qt::Key_Return);
         }},
        {"DAV 30 aberto", [&] { return semModal() && Itens(pedix) && Itens(pedix)->RecordCount() == 3; },
         [&] {
             Foto("dav-30");
             std::string grade;
             TDataSet& itens = *Itens(pedix);
             for (int r = 1; r <= itens.RecordCount(); ++r)
                 itens.ReadRecord(r, [&] {
                     grade += itens.FieldByName("REFPRO").AsString() + " " +
                              Dinheiro(itens.FieldByName("QTDITE").AsFloat()) + " " +
                              Dinheiro(itens.FieldByName("VLRITE").AsFloat()) + " " +
                              Dinheiro(itens.FieldByName("VLRCUS").AsFloat()) + "\n";
                 });
             // The amounts follow from quantity times price: 2 x 100.00 = 200.00, 3 x 10.00 =
             // 30.00 and 1 x 50.00 = 50.00. The text also fixes the order of the three items.
             EXPECT_EQ(grade, "MC25 2.00 100.00 200.00\nLX120 3.00 10.00 30.00\nRDA'9 1.00 50.00 50.00\n");
         }},
    };
    // Moving the list hands over the step lambdas but not the locals they refer to, which stay in
    // this function and have to outlive the run.
    TRoteiro roteiro(std::move(passos));
    // the customer's commercial agreements are offered for each item when the plan changes: the first is taken
    RespondeAcordo(roteiro, "OK");
    // the seller confirms each save with the password; a configured store asks no authorisation for this DAV
    ConfirmaSemAutorizacao(roteiro);
    // the print dialog sends the DAV to the workstation's printer as a PDF file
    const TPrintDialogAnswererScope impressora([&](QPrinter& pImpressora) {
        // Returning true accepts the print dialog. The answerer is a scope object, so it has to
        // stay alive while the program runs; the name it writes to is the one the "impresso"
        // condition watches.
        pImpressora.setOutputFormat(QPrinter::PdfFormat);
        pImpressora.setOutputFileName(QString::fromStdString(pdf));
        return true;
    });
    // The road is started before the program, because ExecutaVendalo returns only when the program
    // has ended and the steps have to run meanwhile.
    roteiro.Inicia();
    // the end of the road closes the program
    const int codigo = ExecutaVendalo(app);
    (void)codigo;
    // The failure text and completeness are checked separately: a program that ends early could
    // leave steps undone without a failure text to show for it.
    EXPECT_TRUE(roteiro.Falha.empty()) << roteiro.Falha;
    EXPECT_TRUE(roteiro.Completo());
    // Expected messages were cleared along the way, so what is left here was not foreseen by a
    // step and is reported one by one.
    for (const std::string& m : Mensagens())
        ADD_FAILURE() << "message: " << m;
}

// A pre-sale typed with three items, one quantity changed, the customer found by a masked CPF, the delivery date
// typed as digits, saved and printed to the demo printer, reopened as saved; a new pre-sale given up; a new DAV
// numbered beside a row whose number is no number, saved in the standard format.
TEST_F(EstradaDav, APreSaleIsTypedChangedPrintedReopenedAndANewDavIsNumbered) {
    QApplication& app = korvel::test::UiApp();
    app.setQuitOnLastWindowClosed(true);
    RegistraModulosVendalo();
    // the demo printer of scripts/run, its PDF files in a folder of this test
    const std::string impressos = ambiente_->Pasta() + "/impressos", cups = ambiente_->Pasta() + "/cups";
    const auto inicio = korvel::test::RunProgram({KORVEL_SOURCE_DIR "/scripts/demo-printer", "start", cups, impressos});
    // Asserted before the guard below exists, so the stop command is run only after a start that
    // succeeded.
    ASSERT_EQ(inicio.ExitCode, 0) << inicio.Output;
    // the print system's server read again at the start and at the end: roads run in one process before and after
    // this one keep theirs
    struct TParaImpressora {
        std::string Pasta;
        // The old value is read when the guard is built, before the variable is changed further
        // down. Antes must stay declared ahead of Servidor, whose initialiser uses it. The text is
        // copied because the pointer getenv returns need not remain valid after setenv; later
        // Antes is tested only for null.
        const char* Antes = std::getenv("CUPS_SERVER");
        std::string Servidor = Antes ? Antes : "";
        // As a destructor this also runs when an assertion leaves the test early, so the demo
        // printer is stopped and the environment restored on those paths too.
        ~TParaImpressora() {
            korvel::test::RunProgram({KORVEL_SOURCE_DIR "/scripts/demo-printer", "stop", Pasta});
            // A variable that was set gets its old text back; one that was not set is removed.
            // Setting it to an empty text instead would not restore the earlier state.
            if (Antes)
                setenv("CUPS_SERVER", Servidor.c_str(), 1);
            else
                unsetenv("CUPS_SERVER");
            // The CUPS library remembers its server, so changing the variable is not enough. A
            // null server makes it go back to its default and read the environment again.
            cupsSetServer(nullptr);
        }
    } paraImpressora{cups};
    {
        std::ifstream env(cups + "/env");
        std::string linha;
        std::getline(env, linha);
        // rfind with position 0 can match only at the start, so this is a test for a prefix. If
        // the file cannot be read the line stays empty, and the assertion stops the test before
        // the variable is set.
        ASSERT_EQ(linha.rfind("CUPS_SERVER=", 0), 0u) << linha;
        // "CUPS_SERVER=" has 12 characters, so substr(12) leaves the value alone:
        // "CUPS_SERVER=/tmp/sock" gives "/tmp/sock".
        setenv("CUPS_SERVER", linha.substr(12).c_str(), 1);
        // Makes the library drop a server remembered from an earlier road and take the one just
        // set.
        cupsSetServer(nullptr);
    }
    // Returns the path of a PDF in the printer's folder, or an empty text while there is none; the
    // printing step waits on that. The queue chooses the file name, so the search goes by
    // extension. With the error code, a folder that cannot be opened gives an empty listing and no
    // exception.
    const auto pdfImpresso = [&] {
        std::error_code e;
        for (const auto& f : fs::directory_iterator(impressos, e))
            if (f.path().extension() == ".pdf")
                return f.path().string();
        return std::string();
    };

    auto semModal = [] { return QApplication::activeModalWidget() == nullptr; };
    QWidget* pedix = nullptr;
    const QDate previsao = QDate::currentDate().addDays(9);
    bool entregaDigitada = false;
    // numero belongs to the pre-sale that is saved, abandonado to the one given up later; both are
    // read from the header record during the road.
    std::string numero, abandonado;
    // pedix is captured by reference, so the lambda can be made while it is still null. It is
    // called once the DAV window has been found.
    const auto listaAberta = [&] { return semModal() && Acha<QComboBox>(pedix, "cb_Plano")->view()->isVisible(); };
    auto passos = Login("GERENTE", "Balcao48");
    // Kept apart from the login steps, which are already in passos, and appended to them after the
    // list. These steps therefore begin with a signed-in session.
    std::vector<TPasso> estrada = {
        {"janela principal", [&] { return semModal() && frmMenu() && Sessao().Conectado; },
         [&] { Clica(Acha(frmMenu(), "ImgMenuCom"), "ImgMenuCom"); }},
        {"menu aberto", [&] { return Acha(frmMenu(), "pn_menu") && Acha(frmMenu(), "pn_menu")->isVisible(); },
         [&] {
             auto* arvore = Acha<QTreeWidget>(frmMenu(), "TreeMenu");
             ASSERT_NE(arvore, nullptr);
             const auto achados =
                 arvore->findItems(QString::fromUtf8("DAV/Pré-Venda"), Qt::MatchExactly | Qt::MatchRecursive);
             ASSERT_EQ(achados.size(), 1);
             arvore->scrollToItem(achados.front());
             QTest::mouseClick(arvore->viewport(), Qt::LeftButton, Qt::NoModifier,
                               arvore->visualItemRect(achados.front()).center());
         }},
        {"tela do DAV", [&] { return semModal() && (pedix = Pedix()) != nullptr; },
         [&] {
             auto* tipo = Acha<QComboBox>(pedix, "cbTipOrc");
             ASSERT_NE(tipo, nullptr);
             Clica(tipo, "cbTipOrc");
             // One letter is typed to pick the entry in the list; the check below makes sure that
             // it led to "Pré-Venda" and not to another kind.
             QTest::keyClicks(QApplication::focusWidget(), "P");
             Tecla(Qt::Key_Return);
             EXPECT_EQ(Texto(tipo->currentText()), "Pré-Venda");
             Clica(Acha(pedix, "BtnNovo"), "BtnNovo");
         }},
        {"nova pré-venda", [&] { return semModal() && Acha(pedix, "BtnDesfaz")->isEnabled(); },
         [&] {
             Foto("prevenda-nova");
             Digita(Acha(pedix, "edReferencia"), "edReferencia", "MC25");
             Tecla(Qt::Key_Return);
         }},
        {"item 1", [&] { return semModal() && Itens(pedix) && Itens(pedix)->RecordCount() == 1; },
         [&] {
             Clica(Acha(pedix, "edReferencia"), "edReferencia");
             Tecla(Qt::Key_F4);
         }},
        {"pesquisa grade", [] { return ModalDe("frmAchaGra"); },
         [&] {
             QWidget* busca = QApplication::activeModalWidget();
             // the dialog fits the screen of a workstation
             EXPECT_LE(busca->frameGeometry().width(), 1366);
             Digita(Acha(busca, "edGradeInicia"), "edGradeInicia", "LIXA");
             Tecla(Qt::Key_F4);
         }},
        {"grade achada",
         [] {
             auto* g = ModalDe("frmAchaGra") ? Acha<TDbGrid>(QApplication::activeModalWidget(), "GridItens") : nullptr;
             return g && g->DataSet() && g->DataSet()->Active() && g->DataSet()->RecordCount() > 0;
         },
         [&] {
             QWidget* busca = QApplication::activeModalWidget();
             auto* g = Acha<TDbGrid>(busca, "GridItens");
             // a click in the cell "Selecionar" ticks the row; OK takes it
             ClicaCelula(g, 0, "Selecionar");
             // The tick is read from the data set, which shows that the click changed the record
             // and not merely the picture of the cell. F12 then takes the marked row.
             EXPECT_EQ(g->DataSet()->FieldByName("VIRTUAL").AsString(), "T");
             Foto("prevenda-grade-marcada");
             Tecla(Qt::Key_F12);
         }},
        {"item 2", [&] { return semModal() && Itens(pedix) && Itens(pedix)->RecordCount() == 2; },
         [&] {
             // Row 1 is the last of the two items, counted from 0, and Down from there opens the
             // new row the next condition waits for.
             ClicaCelula(Acha<TDbGrid>(pedix, "gd_Item"), 1, "Código");
             Tecla(Qt::Key_Down);
         }},
        {"linha nova", [&] { return semModal() && Itens(pedix)->State() == dsInsert; },
         [&] {
             Escreve("RDA'9");
             Tecla(Qt::Key_Return);
         }},
        {"item 3", [&] { return semModal() && Itens(pedix)->RecordCount() == 3; },
         [&] { DigitaCelula(Acha<TDbGrid>(pedix, "gd_Item"), 2, "Qtde.", "3"); }},
        {"quantidade do item 3", [&] { return semModal() && Quantidade(pedix, 3) == 3; },
         [&] {
             // the pre-sale's quantity rule: the line is cancelled and a new one made with the quantity
             ambiente_->Respostas = {idYes};
             DigitaCelula(Acha<TDbGrid>(pedix, "gd_Item"), 1, "Qtde.", "2");
         }},
        {"quantidade trocada", [&] { return semModal() && Itens(pedix)->RecordCount() == 4; },
         [&] {
             Foto("prevenda-quantidade");
             // Changing the sandpaper's quantity from 1 to 2 leaves two lines: the old one,
             // cancelled with its 1.00, and a new one with 2.00. With the two other items this
             // makes the four records the condition waited for.
             EXPECT_EQ(Linhas(pedix, true), std::vector<std::string>{"LX120 1.00"});
             std::vector<std::string> vivas = Linhas(pedix, false);
             // The live lines are sorted so that the check does not depend on where the
             // replacement line was placed in the grid.
             std::sort(vivas.begin(), vivas.end());
             EXPECT_EQ(vivas, (std::vector<std::string>{"LX120 2.00", "MC25 1.00", "RDA'9 3.00"}));
             ambiente_->Mensagens.clear();
             // the customer: a code of no customer opens the partner search
             ClicaAba(pedix, "FichaDados");
             auto* filial = Acha<QComboBox>(pedix, "cb_FilCli");
             if (filial->currentText().trimmed().isEmpty()) {
                 Clica(filial, "cb_FilCli");
                 Escreve("001");
                 Tecla(Qt::Key_Return);
             }
             Digita(Acha(pedix, "cb_CodCli"), "cb_CodCli", "999999");
             Tecla(Qt::Key_Tab);
         }},
        {"pesquisa de parceiro", [] { return ModalDe("frmAchaPar"); },
         [&] {
             QWidget* busca = QApplication::activeModalWidget();
             auto* documento = Acha<QLineEdit>(busca, "edDocPar");
             ASSERT_NE(documento, nullptr);
             // a masked CPF shows whole in its box
             EXPECT_GE(documento->width(), documento->fontMetrics().horizontalAdvance("123.456.789-09"));
             // The number is typed with its dots and dash, so the search has to cope with the
             // mask; the customer code checked in the next step shows that it did.
             Digita(documento, "edDocPar", "123.456.789-09");
             Tecla(Qt::Key_F4);
         }},
        {"parceiro achado",
         [&] {
             auto* grade = Acha<TDbGrid>(QApplication::activeModalWidget(), "gd_par");
             return grade && grade->DataSet()->Active() && grade->DataSet()->RecordCount() > 0;
         },
         [&] {
             auto* grade = Acha<TDbGrid>(QApplication::activeModalWidget(), "gd_par");
             Foto("prevenda-cpf");
             EXPECT_EQ(grade->DataSet()->FieldByName("CODCLI").AsString(), "000100");
             // The click gives the grid the focus before F12 takes the partner, since the last
             // input went to the search box.
             Clica(grade->View()->viewport(), "gd_par");
             Tecla(Qt::Key_F12);
         }},
        {"cliente", [&] { return semModal() && Texto(Acha<QLabel>(pedix, "DBText2")->text()) == "Ana Souza"; },
         [&] {
             ambiente_->Mensagens.clear();
             // The code typed before the search was 999999, so the box must now show the one the
             // search gave back.
             EXPECT_EQ(Texto(Acha<QLineEdit>(pedix, "cb_CodCli")->text().trimmed()), "000100");
             // the cash plan, as the first road takes it
             ClicaAba(pedix, "FichaParcelas");
             Clica(Acha(pedix, "cb_Plano"), "cb_Plano");
         }},
        {"lista de planos", listaAberta, [&] { EscolhePlanoAVista(pedix); }},
        {"plano", [&] { return semModal() && !Acha<QComboBox>(pedix, "cb_Plano")->view()->isVisible(); },
         [&] {
             // the delivery date typed as digits, the cursor wherever the click left it
             ClicaAba(pedix, "FichaItens");
             Clica(Acha(pedix, "ed_Entrega"), "ed_Entrega");
             Escreve(previsao.toString("ddMMyyyy").toUtf8().constData());
             Tecla(Qt::Key_Tab);
             // Raised only after Tab, so the next step checks the date when the entry has been
             // completed.
             entregaDigitada = true;
         }},
        {"previsão", [&] { return semModal() && entregaDigitada; },
         [&] {
             EXPECT_EQ(Acha<QDateEdit>(pedix, "ed_Entrega")->date(), previsao);
             MenuSalvar(pedix);
         }},
        {"menu salvar", [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
         [&] { EscolheNoMenu({"Salva Pré-Venda e Imprime"}, 0); }},
        {"prévia", [] { return ModalDe("FRMRELATORIOS"); },
         [&] {
             Foto("prevenda-previa");
             Clica(Acha(QApplication::activeModalWidget(), "SpdBtnImprimir"), "SpdBtnImprimir");
         }},
        {"impresso", [&] { return !pdfImpresso().empty(); },
         [&] {
             // The number is read at this point because the pre-sale has been saved by the time
             // its print is there.
             numero = dmPedix().qr_Pedido.FieldByName("NUMPED").AsString();
             const std::string texto = korvel::test::RunProgram({"pdftotext", "-layout", pdfImpresso(), "-"}).Output;
             EXPECT_NE(texto.find(Trim(numero)), std::string::npos) << texto;
             for (const char* d : {"MASSA CORRIDA 25KG", "ROLO D'ÁGUA"})
                 EXPECT_NE(texto.find(d), std::string::npos) << d << "\n" << texto;
             // the cancelled line is not printed: the sandpaper once, with its new quantity
             const size_t lixa = texto.find("LIXA 120");
             // The first position is kept so that the next line can search behind it for a second
             // one. If nothing was found, npos + 1 wraps to 0 and the second search starts from
             // the beginning again, so only this check fails.
             EXPECT_NE(lixa, std::string::npos) << texto;
             EXPECT_EQ(texto.find("LIXA 120", lixa + 1), std::string::npos) << texto;
             if (QWidget* previa = QApplication::activeModalWidget())
                 Clica(Acha(previa, "SpdBtnFechar"), "SpdBtnFechar");
         }},
        {"gravada", [&] { return semModal() && !Acha(pedix, "BtnDesfaz")->isEnabled(); },
         [&] {
             Foto("prevenda-gravada");
             // The type is part of the condition because the number is looked up together with its
             // branch and type. After the later save as a DAV this condition would no longer find
             // the rows.
             const std::string chave = "codfil = '001' AND tipped = 'P' AND numped = '" + numero + "'";
             EXPECT_EQ(Consulta("SELECT flgest FROM kv_orc WHERE " + chave), "A");
             // The first figure counts the cancelled lines and the second all lines: "1|4" is the
             // old sandpaper line beside the three live ones. Deleting the line instead of
             // cancelling it would give "0|3".
             EXPECT_EQ(
                 Consulta("SELECT count(*) FILTER (WHERE flgest = 'C') || '|' || count(*) FROM kv_ior WHERE " + chave),
                 "1|4");
             // the cancelled line is never goods to separate
             EXPECT_EQ(Consulta("SELECT count(*) FROM kv_ivo v JOIN kv_ior i ON i.codfil = v.filped AND i.tipped ="
                                " v.tipped AND i.numped = v.numped AND i.numite = v.numite WHERE i.flgest = 'C'"),
                       "0");
             Digita(Acha(pedix, "EditCodigo"), "EditCodigo", QString::fromStdString(Trim(numero)));
             Tecla(Qt::Key_Return);
         }},
        {"reaberta", [&] { return semModal() && Itens(pedix) && Itens(pedix)->RecordCount() == 4; },
         [&] {
             Foto("prevenda-reaberta");
             // Date, plan and customer were entered on different pages of the form, so the three
             // checks show that each part was stored and loaded again.
             EXPECT_EQ(Acha<QDateEdit>(pedix, "ed_Entrega")->date(), previsao);
             EXPECT_FALSE(Acha<QComboBox>(pedix, "cb_Plano")->currentText().trimmed().isEmpty());
             EXPECT_EQ(Texto(Acha<QLineEdit>(pedix, "cb_CodCli")->text().trimmed()), "000100");
             EXPECT_FALSE(Acha<QLineEdit>(pedix, "DBPED_EM")->text().trimmed().isEmpty());
             // saved again in the standard format: the pre-sale becomes a DAV, its rows with it
             MenuSalvar(pedix);
         }},
        {"menu padrão", [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
         [&] {
             // Level 0 stands on the first item and opens its sub-menu with Right. The second item
             // is taken in a later step, once the sub-menu has become the active popup.
             EscolheNoMenu({"Salvar em Arquivo ou Enviar DAV", "Salvar ou Enviar formato Padrão"}, 0);
         }},
        {"submenu padrão",
         [] {
             auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
             return m && m->activeAction() &&
                    m->activeAction()->text().remove(QLatin1Char('&')).startsWith("Salvar ou");
         },
         [&] {
             // The same path with level 1 now works on the sub-menu and ends with Return, because
             // no further level follows.
             EscolheNoMenu({"Salvar em Arquivo ou Enviar DAV", "Salvar ou Enviar formato Padrão"}, 1);
         }},
        {"prévia padrão", [] { return ModalDe("FRMRELATORIOS"); },
         [&] {
             Foto("padrao-previa");
             Clica(Acha(QApplication::activeModalWidget(), "SpdBtnFechar"), "SpdBtnFechar");
         }},
        {"gravada como DAV", [&] { return semModal() && !Acha(pedix, "BtnDesfaz")->isEnabled(); },
         [&] {
             Foto("padrao-gravado");
             const std::string chave = "codfil = '001' AND numped = '" + numero + "'";
             // The type is left out of the condition on purpose: a header copied instead of
             // converted would show here as two letters, not as the single "O".
             EXPECT_EQ(Consulta("SELECT string_agg(tipped, ',') FROM kv_orc WHERE " + chave), "O");
             // DISTINCT reduces the types of the four item rows to one letter. "O|4" means that
             // all of them changed with the header, the cancelled one included; a row left behind
             // would add a "P".
             EXPECT_EQ(
                 Consulta("SELECT string_agg(DISTINCT tipped, ',') || '|' || count(*) FROM kv_ior WHERE " + chave),
                 "O|4");
             ambiente_->Mensagens.clear();
         }},
        // a new pre-sale given up before its first save leaves no open sale behind
        {"ociosa", semModal, [&] { Ativa(pedix, "frmPedix"); }},
        {"janela ativa",
         [&] { return semModal() && QGuiApplication::focusWindow() == pedix->window()->windowHandle(); },
         [&] { Clica(Acha(pedix, "cbTipOrc"), "cbTipOrc"); }},
        {"tipos", [&] { return Acha<QComboBox>(pedix, "cbTipOrc")->view()->isVisible(); },
         [&] {
             // The keys go straight to the opened list. The condition waited for it to be visible,
             // and the steps before had made the window active after the preview was closed.
             QAbstractItemView* lista = Acha<QComboBox>(pedix, "cbTipOrc")->view();
             QTest::keyClick(lista, Qt::Key_Down);
             QTest::keyClick(lista, Qt::Key_Return);
         }},
        {"tipo pré-venda",
         [&] {
             return semModal() && Texto(Acha<QComboBox>(pedix, "cbTipOrc")->currentText()) == "Pré-Venda" &&
                    Acha(pedix, "BtnNovo")->isEnabled();
         },
         [&] { Clica(Acha(pedix, "BtnNovo"), "BtnNovo"); }},
        {"outra pré-venda", [&] { return semModal() && Acha(pedix, "BtnDesfaz")->isEnabled(); },
         [&] {
             Digita(Acha(pedix, "edReferencia"), "edReferencia", "MC25");
             Tecla(Qt::Key_Return);
         }},
        {"item da outra", [&] { return semModal() && Itens(pedix) && Itens(pedix)->RecordCount() == 1; },
         [&] {
             // The number is read before the undo, while the header record still belongs to this
             // pre-sale; the query in the next step needs it.
             abandonado = dmPedix().qr_Pedido.FieldByName("NUMPED").AsString();
             ASSERT_FALSE(Trim(abandonado).empty());
             ambiente_->Respostas = {idYes};
             Clica(Acha(pedix, "BtnDesfaz"), "BtnDesfaz");
         }},
        {"desistida", [&] { return semModal() && !Acha(pedix, "BtnDesfaz")->isEnabled(); },
         [&] {
             // The query asks for no open row, not for no row at all: a row in another state would
             // still satisfy it.
             EXPECT_EQ(Consulta("SELECT count(*) FROM kv_orc WHERE codfil = '001' AND numped = '" + abandonado +
                                "' AND flgest = 'A'"),
                       "0");
             ambiente_->Mensagens.clear();
             // a new DAV of type DAV beside a row another program numbered with letters
             Consulta("INSERT INTO kv_orc (codfil, tipped, numped) VALUES ('001', 'O', 'SE000001')");
             auto* tipo = Acha<QComboBox>(pedix, "cbTipOrc");
             Clica(tipo, "cbTipOrc");
             QTest::keyClicks(QApplication::focusWidget(), "DAV");
             Tecla(Qt::Key_Return);
             EXPECT_EQ(Texto(tipo->currentText()), "DAV");
             Clica(Acha(pedix, "BtnNovo"), "BtnNovo");
         }},
        {"novo DAV", [&] { return semModal() && Acha(pedix, "BtnDesfaz")->isEnabled(); },
         [&] {
             Digita(Acha(pedix, "edReferencia"), "edReferencia", "MC25");
             Tecla(Qt::Key_Return);
         }},
        {"DAV numerado", [&] { return semModal() && Itens(pedix) && Itens(pedix)->RecordCount() == 1; },
         [&] {
             // The number must be eight digits. The length alone would not show a bad one, since
             // "SE000001" has eight characters as well; the search for a character that is no
             // digit finds its "S" at position 0.
             const std::string novo = dmPedix().qr_Pedido.FieldByName("NUMPED").AsString();
             EXPECT_EQ(novo.size(), 8u);
             EXPECT_EQ(novo.find_first_not_of("0123456789"), std::string::npos) << novo;
             ambiente_->Respostas = {idYes};
             Clica(Acha(pedix, "BtnDesfaz"), "BtnDesfaz");
         }},
        {"DAV desfeito", [&] { return semModal() && !Acha(pedix, "BtnDesfaz")->isEnabled(); },
         [&] { ambiente_->Mensagens.clear(); }},
    };
    // The steps of this road go behind the login steps, and the order in the list is the order of
    // the road. The lambdas are copied, but the copies refer to the same locals.
    passos.insert(passos.end(), estrada.begin(), estrada.end());
    TRoteiro roteiro(std::move(passos));
    // the customer's agreements are offered once per item: none is taken, the sale keeps its prices
    int acordos = 0;
    // Answers a dialog that may come up between steps, so no step has to expect it. The count is
    // kept for the check at the end.
    roteiro.Interrupcao("frmAchaAcordoComercial", [&](QWidget* pDialogo) {
        ++acordos;
        // The button is found by its visible text without the mnemonic mark, and the handler
        // returns after the click because the dialog may be closing. If no such button is visible,
        // the failure is recorded here.
        for (QAbstractButton* b : pDialogo->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->text().remove(QLatin1Char('&')) == QLatin1String("Cancelar")) {
                Clica(b, "Cancelar");
                return;
            }
        ADD_FAILURE() << "the agreement dialog has no Cancelar button";
    });
    // The save may ask for the seller's password at a moment that belongs to no step, so this too
    // is answered as an interruption.
    roteiro.Interrupcao("frmAutorizacao", [&](QWidget* pDialogo) {
        Foto("prevenda-aprovacao");
        Digita(Acha(pDialogo, "edSenha"), "edSenha", "Balcao48");
        Clica(Acha(pDialogo, "BtnOk"), "BtnOk");
    });
    // the print dialog takes the workstation's default printer, the demo's PDF queue
    const TPrintDialogAnswererScope impressora([&](QPrinter& pImpressora) {
        // The native format sends the job to the named print queue and not directly to a file. The
        // output then appears in the queue's own folder, where pdfImpresso looks for it.
        pImpressora.setOutputFormat(QPrinter::NativeFormat);
        pImpressora.setPrinterName(QStringLiteral("DAV_PDF"));
        return true;
    });
    // The interruptions and the print answer are registered before the road starts and the program
    // runs, so they are in place for the first dialog.
    roteiro.Inicia();
    ExecutaVendalo(app);
    EXPECT_TRUE(roteiro.Falha.empty()) << roteiro.Falha;
    // Asked besides the failure text, so that a road cut short by the program's end does not pass.
    EXPECT_TRUE(roteiro.Completo());
    // one product of the demo has agreements for this customer: asked when its price was set, and again only
    // when the plan changed its conditions
    EXPECT_LE(acordos, 2);
    // The questions answered during the road were cleared from the list by its steps; a message
    // still held was not expected and fails the test.
    for (const std::string& m : Mensagens())
        ADD_FAILURE() << "message: " << m;
}

} // namespace
