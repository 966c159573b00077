// The clerk's road through the customer history: "Histórico" under "Parceiro" of the main window's tree menu, the
// demo customer 001/48 typed in, "Vendas" chosen, the search after the operation password, the events of the
// customer's sales with the items and instalments of the one clicked and its record on a double click, the
// financial summary and the debts, the sales print from the print button's menu, the chart; then the customer's
// mail and one of its packed attachments viewed (pictures under screenshots/historico-parceiro-estrada).
#include "platform/data/TDataSet.h"
#include "platform/report/ReportPrinting.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/TChart.h"
#include "platform/ui/TDbGrid.h"
#include "sales/app/ModulosVendalo.h"
#include "sales/customers/Kvfhipar.h"
#include "sales/shell/Inicializacao.h"
#include "sales/shell/tests/estrada/Estrada.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using namespace korvel::test::estrada;

// Drives the customer history through two searches, first sales and then mail, and checks the
// events grid, its detail panes, the printed report and the viewed attachments. Both searches go
// through the same password dialog, answered by one shared lambda. The screen reloads its details
// some time after a click, so the steps wait until nothing is pending before reading them.
// Printing and opening documents are redirected, so the results can be read from files and a list.
class EstradaHistoricoParceiro : public TEstrada {
protected:
    EstradaHistoricoParceiro() : TEstrada("historico-parceiro-estrada", true) {}

    // Null stands for both "not open yet" and "closed again"; the last step relies on the second
    // meaning to see that Esc has closed the screen.
    static QWidget* Tela(const char* pNome) {
        TfrmMenu* menu = frmMenu();
        if (!menu)
            return nullptr;
        for (QWidget* w : menu->findChildren<QWidget*>(QString::fromLatin1(pNome)))
            if (w->isVisible())
                return w;
        return nullptr;
    }
};

TEST_F(EstradaHistoricoParceiro, TheSalesOfTheDemoCustomerAreListed) {
    QApplication& app = korvel::test::UiApp();
    app.setQuitOnLastWindowClosed(true);
    RegistraModulosVendalo();
    auto semModal = [] { return QApplication::activeModalWidget() == nullptr; };
    QWidget* tela = nullptr;
    // The same path is used in three places: the print dialog's answer writes to it, a condition
    // waits for it, and the text is read from it.
    const std::string pdf = ambiente_->Pasta() + "/vendas.pdf";
    std::vector<std::string> abertos;
    // SetDocumentOpener hands back the opener that was in force, kept here so that it can be put
    // back after the run. Until then each document to be opened is merely noted by its path.
    const TDocumentOpener opener = SetDocumentOpener([&abertos](const std::string& p) { abertos.push_back(p); });
    // Used as the action of both password steps. It looks up the active dialog when it is called,
    // so it works for either appearance of the dialog.
    auto identifica = [this] {
        QWidget* d = QApplication::activeModalWidget();
        Digita(Acha(d, "edNome"), "edNome", "GERENTE");
        Digita(Acha(d, "edSenha"), "edSenha", "Balcao48");
        Clica(Acha(d, "btnOk"), "btnOk");
    };
    std::vector<TPasso> passos = Login("GERENTE", "Balcao48");
    const std::vector<TPasso> resto = {
        {"janela principal", [&] { return semModal() && frmMenu() && Sessao().Conectado; },
         [&] { Clica(Acha(frmMenu(), "ImgMenuCom"), "ImgMenuCom"); }},
        // 1. "Parceiro › Histórico" from the tree menu
        {"menu aberto", [&] { return Acha(frmMenu(), "pn_menu") && Acha(frmMenu(), "pn_menu")->isVisible(); },
         [&] {
             auto* arvore = Acha<QTreeWidget>(frmMenu(), "TreeMenu");
             ASSERT_NE(arvore, nullptr);
             QTreeWidgetItem* item = nullptr;
             // More than one group may have an entry of this caption, so the parent's text
             // decides; it must be exactly "Parceiro".
             for (QTreeWidgetItem* i :
                  arvore->findItems(QString::fromUtf8("Histórico"), Qt::MatchExactly | Qt::MatchRecursive))
                 if (i->parent() && i->parent()->text(0) == QStringLiteral("Parceiro"))
                     item = i;
             ASSERT_NE(item, nullptr);
             arvore->scrollToItem(item);
             Foto("menu");
             QTest::mouseClick(arvore->viewport(), Qt::LeftButton, Qt::NoModifier,
                               arvore->visualItemRect(item).center());
         }},
        // 2. the customer typed in, the kind chosen from the keyboard, the search
        {"histórico", [&] { return semModal() && (tela = Tela("frmHistParc")) != nullptr; },
         [&] {
             EXPECT_EQ(Texto(tela->windowTitle()), "Histórico de Parceiro");
             // The result pages are disabled until a search has been made.
             EXPECT_FALSE(Acha(tela, "PageControl2")->isEnabled());
             Digita(Acha(tela, "edParFil"), "edParFil", "001");
             Digita(Acha(tela, "ComboParCod"), "ComboParCod", "48");
             // Tab leaves the code field; the next condition then waits for the customer's name to
             // appear before going on.
             Tecla(Qt::Key_Tab);
         }},
        {"parceiro", [&] { return Texto(Acha<QLineEdit>(tela, "DBNOMPAR")->text()) == "JOANA"; },
         [&] {
             EXPECT_TRUE(Acha(tela, "lb_spc")->isVisible());
             Clica(Acha(tela, "ComboEvento"), "ComboEvento");
         }},
        {"lista de tipos", [] { return true; },
         [&] {
             // the list drops down on the click; the kind is typed
             Tecla(Qt::Key_Escape);
             // With the list closed, a letter typed into the combo selects the entry that begins
             // with it, here "Vendas". The text is checked at once, as a wrong kind would make all
             // the later figures wrong.
             QTest::keyClicks(Acha(tela, "ComboEvento"), "V");
             EXPECT_EQ(Texto(Acha<QComboBox>(tela, "ComboEvento")->currentText()), "Vendas");
             Foto("condicoes");
             // The click leads to the modal password dialog, so it is handed to Depois and the
             // next step can answer the dialog. tela is captured by reference, so the pointer is
             // read when the click takes place.
             Depois([this, &tela] { Clica(Acha(tela, "btPesquisar"), "btPesquisar"); });
         }},
        // 3. the operation password
        {"identificação", [] { return ModalDe("frmAutoriza"); }, identifica},
        // 4. the customer's four sales
        {"eventos",
         [&] {
             auto* g = Acha<TDbGrid>(tela, "grdEventos");
             return semModal() && g && g->DataSet()->Active();
         },
         [&] {
             Foto("eventos");
             TDataSet* e = Acha<TDbGrid>(tela, "grdEventos")->DataSet();
             EXPECT_EQ(e->RecordCount(), 4);
             // The loop leaves the cursor at the end of the events; the clicks below put it back
             // on a row.
             for (e->First(); !e->Eof(); e->Next())
                 EXPECT_EQ(e->FieldByName("TIPEVE").AsString(), "VEN");
             EXPECT_TRUE(Acha(tela, "btImpressao")->isEnabled());
             // the second sale clicked, then back to the first: the panes follow after the rest
             auto* g = Acha<TDbGrid>(tela, "grdEventos");
             QTableView* v = g->View();
             // Row 1 is clicked and then row 0 straight away, so the details asked for first are
             // already out of date when the second click comes. The next step must see those of
             // row 0.
             for (int linha : {1, 0})
                 QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier,
                                   v->visualRect(v->model()->index(linha, 1)).center());
         }},
        {"detalhes",
         [&] {
             // The cast is unchecked and relies on tela having been found under the name
             // "frmHistParc".
             auto* h = static_cast<TfrmHistParc*>(tela);
             // Open details alone could still be those of the row clicked first. The parameter has
             // to hold the key of the first sale, and nothing may be pending, before the counts
             // are read.
             return !h->DetalhesPendentes() && h->Dm().Itens.Active() &&
                    h->Dm().Itens.ParamByName("CHVEVE").AsString() == "0000048001";
         },
         [&] {
             Foto("detalhes");
             auto* h = static_cast<TfrmHistParc*>(tela);
             // the kit's component is left out
             EXPECT_EQ(h->Dm().Itens.RecordCount(), 2);
             EXPECT_EQ(h->Dm().Parcelas.RecordCount(), 2);
             EXPECT_TRUE(Acha(tela, "pn_Parcelas")->isVisible());
             QTableView* v = Acha<TDbGrid>(tela, "grdEventos")->View();
             // The point is worked out now and captured by value with the view, because these
             // locals are gone when the double click is sent.
             const QPoint p = v->visualRect(v->currentIndex()).center();
             Depois([v, p] { QTest::mouseDClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, p); });
         }},
        {"registro", [] { return ModalDe("RecordPanelDemo"); },
         [&] {
             EXPECT_EQ(Texto(QApplication::activeModalWidget()->windowTitle()), "Detalhes da Venda");
             Foto("registro");
             Tecla(Qt::Key_Escape);
         }},
        {"de volta", [&] { return semModal(); },
         [&] {
             auto* abas = Acha<QTabWidget>(tela, "PageControl2")->tabBar();
             QTest::mouseClick(abas, Qt::LeftButton, Qt::NoModifier, abas->tabRect(2).center());
         }},
        // 5. the summary, then the debts of the customer's CPF
        {"resumo", [&] { return Acha(tela, "pnResumo")->isVisible(); },
         [&] {
             Foto("resumo");
             // The amounts are compared as shown, with a decimal comma, so the formatting is
             // checked along with the value.
             EXPECT_EQ(Texto(Acha<QLabel>(tela, "RFC_VLRAVE")->text()), "120,00");
             EXPECT_EQ(Texto(Acha<QLabel>(tela, "RFC_VLRCAR")->text()), "180,00");
             auto* abas = Acha<QTabWidget>(tela, "PageControl2")->tabBar();
             QTest::mouseClick(abas, Qt::LeftButton, Qt::NoModifier, abas->tabRect(3).center());
         }},
        {"dívidas", [&] { return Acha<TDbGrid>(tela, "gd_Dividas")->DataSet()->Active(); },
         [&] {
             Foto("dividas");
             auto* dividas = Acha<TDbGrid>(tela, "gd_Dividas");
             // The count and the footer's total are both checked: a row replaced by another would
             // keep the count but change the sum.
             EXPECT_EQ(dividas->DataSet()->RecordCount(), 3);
             EXPECT_EQ(dividas->FooterValue("VLRDIV"), "389,50");
             // 6. "Vendas" › "Padrão" from the print button's arrow, printed from the report window
             QToolButton* imprimir = Acha<QToolButton>(tela, "btImpressao");
             // The click goes 3 pixels inside the right edge, at mid height, where the button's
             // menu arrow is: on a button 60 wide, at x = 57. The pointer is captured by value
             // because the local is gone by then.
             Depois([imprimir] {
                 QTest::mouseClick(imprimir, Qt::LeftButton, Qt::NoModifier,
                                   QPoint(imprimir->width() - 3, imprimir->height() / 2));
             });
         }},
        {"menu de impressão", [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
         [&] {
             auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
             Foto("menu-impressao");
             QAction* alvo = nullptr;
             // Menu texts can carry '&' marks for their shortcut letters; these are removed so
             // that the caption can be compared as it is read on screen.
             for (QAction* a : menu->actions())
                 if (a->text().remove(QLatin1Char('&')) == QStringLiteral("Vendas"))
                     alvo = a;
             ASSERT_NE(alvo, nullptr);
             EXPECT_TRUE(alvo->isEnabled());
             // Down is pressed until the wanted entry is active, at most ten times, so a menu that
             // cannot reach it ends in the assertion below instead of looping for ever.
             for (int i = 0; i < 10 && menu->activeAction() != alvo; ++i)
                 QTest::keyClick(menu, Qt::Key_Down);
             ASSERT_EQ(menu->activeAction(), alvo);
             // Right opens the submenu of the active entry, which then becomes the active popup
             // that the next condition examines.
             QTest::keyClick(menu, Qt::Key_Right);
         }},
        {"padrão das vendas",
         [] {
             // The popup is asked for again, as it should now be the submenu. Its active entry
             // must be "Padrão" before Return is sent, or another format would be chosen.
             auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
             return m && m->activeAction() &&
                    m->activeAction()->text().remove(QLatin1Char('&')) == QString::fromUtf8("Padrão");
         },
         [&] { QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return); }},
        {"prévia das vendas", [] { return ModalDe("FRMRELATORIOS"); },
         [&] {
             Foto("vendas-previa");
             Clica(Acha(QApplication::activeModalWidget(), "SpdBtnImprimir"), "SpdBtnImprimir");
         }},
        {"vendas impressas", [&] { return fs::exists(pdf) && fs::file_size(pdf) > 0; },
         [&] {
             // The final "-" makes pdftotext write to its standard output, and -layout keeps the
             // columns in place, so phrases of one printed line can be found as they stand. The
             // condition has waited for the file to exist and not be empty, asking for its size
             // after its existence.
             const std::string texto = korvel::test::RunProgram({"pdftotext", "-layout", pdf, "-"}).Output;
             for (const char* t :
                  {"Histórico de Parceiros - VENDAS", "48 - JOANA, PEREIRA", "001/D1/001-4801", "Total:"})
                 EXPECT_NE(texto.find(t), std::string::npos) << t << "\n" << texto;
             // Printing leaves the preview open, so it is closed here; the next step waits until
             // no modal window is left.
             Clica(Acha(QApplication::activeModalWidget(), "SpdBtnFechar"), "SpdBtnFechar");
         }},
        {"de volta às dívidas", [&] { return semModal(); },
         [&] {
             // A click in the debts grid comes first, so the road goes on from the result page
             // after the report window has closed.
             Clica(Acha<TDbGrid>(tela, "gd_Dividas")->View()->viewport(), "gd_Dividas");
             auto* abas = Acha<QTabWidget>(tela, "PageControl2")->tabBar();
             QTest::mouseClick(abas, Qt::LeftButton, Qt::NoModifier, abas->tabRect(1).center());
         }},
        // 7. the chart: the sales of a month and the purchase of the same month side by side
        {"gráfico", [&] { return Acha(tela, "DBChartBar")->isVisible(); },
         [&] {
             Foto("grafico");
             const TChartData& d = Acha<TChart>(tela, "DBChartBar")->Painted();
             // Comparing the whole vector checks the number and the order of the labels too, not
             // just that each is there.
             EXPECT_EQ(d.Labels, (std::vector<std::string>{"11/2026 -", "11/2026", "12/2026 -"}));
             auto* abas = Acha<QTabWidget>(tela, "PageControl2")->tabBar();
             QTest::mouseClick(abas, Qt::LeftButton, Qt::NoModifier, abas->tabRect(0).center());
             Clica(Acha(tela, "ComboEvento"), "ComboEvento");
             Tecla(Qt::Key_Escape);
             // Both characters are typed in one go, so they are taken together as the beginning of
             // the entry's text. Esc before them closes the list that the click dropped down.
             QTest::keyClicks(Acha(tela, "ComboEvento"), "E-");
             EXPECT_EQ(Texto(Acha<QComboBox>(tela, "ComboEvento")->currentText()), "E- Mail");
             Depois([this, &tela] { Clica(Acha(tela, "btPesquisar"), "btPesquisar"); });
         }},
        {"identificação do e-mail", [] { return ModalDe("frmAutoriza"); }, identifica},
        // 8. the mail, its attachments, and the first one viewed
        {"e-mail",
         [&] {
             // The grid may still show the four sales from the first search. Waiting for exactly
             // one record tells the mail's result from that older one.
             auto* g = Acha<TDbGrid>(tela, "grdEventos");
             return semModal() && g->DataSet()->Active() && g->DataSet()->RecordCount() == 1;
         },
         [&] {
             QTableView* v = Acha<TDbGrid>(tela, "grdEventos")->View();
             QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier,
                               v->visualRect(v->model()->index(0, 1)).center());
         }},
        {"anexos do e-mail",
         [&] {
             auto* h = static_cast<TfrmHistParc*>(tela);
             // The first sale also had two instalments in this dataset, so the count by itself
             // proves nothing; the pending flag and the enabled attachments button complete the
             // condition.
             return !h->DetalhesPendentes() && h->Dm().Parcelas.Active() && h->Dm().Parcelas.RecordCount() == 2 &&
                    Acha(tela, "bt_AnexosMail")->isEnabled();
         },
         [&] {
             Foto("email");
             // the mail above, its two attachments below, each with the dictionary's columns
             auto* h = static_cast<TfrmHistParc*>(tela);
             // The two grids are reused for sales and for mail, so the number of columns shows
             // that the layout was changed with the kind of event.
             EXPECT_EQ(h->grdItens->View()->model()->columnCount(), 7);
             EXPECT_EQ(h->grdParcelas->View()->model()->columnCount(), 3);
             Clica(Acha(tela, "bt_AnexosMail"), "bt_AnexosMail");
         }},
        {"menu dos anexos",
         [] {
             QWidget* m = QApplication::activePopupWidget();
             // The popup is recognised by its object name, so another menu that happens to be open
             // is not taken for it.
             return m && m->objectName() == QLatin1String("me_AnexoMail");
         },
         [&] {
             QWidget* m = QApplication::activePopupWidget();
             Foto("menu-anexos");
             // With no entry active, Up goes round to the last one. The next step waits for two
             // documents, so the entry chosen this way is expected to open both attachments.
             QTest::keyClick(m, Qt::Key_Up);
             QTest::keyClick(m, Qt::Key_Return);
         }},
        {"anexos visualizados", [&] { return abertos.size() == 2 && !QApplication::activePopupWidget(); },
         [&] {
             // The order matters: the first path noted must be carne.pdf and the second
             // recibo.pdf. Just the file name is compared, as the folder is chosen by the program.
             for (const auto& [arquivo, nome] : std::vector<std::pair<std::string, std::string>>{
                      {abertos[0], "carne.pdf"}, {abertos[1], "recibo.pdf"}}) {
                 EXPECT_EQ(fs::path(arquivo).filename(), nome);
                 std::ifstream f(arquivo, std::ios::binary);
                 // The buffer starts as eight zero characters, so a file that cannot be opened or
                 // is too short fails the comparison below instead of matching by chance.
                 std::string inicio(8, '\0');
                 f.read(inicio.data(), 8);
                 EXPECT_EQ(inicio, "%PDF-1.4") << arquivo;
             }
             // A wait cursor set while the attachments were unpacked must have been taken back by
             // now.
             EXPECT_EQ(QApplication::overrideCursor(), nullptr);
             Clica(Acha<TDbGrid>(tela, "grdEventos")->View()->viewport(), "grdEventos");
             Tecla(Qt::Key_Escape);
         }},
        {"fechada", [&] { return semModal() && !Tela("frmHistParc"); }, [&] { Foto("janela-principal"); }},
    };
    passos.insert(passos.end(), resto.begin(), resto.end());
    // The steps are moved, not copied, so passos is spent after this line.
    TRoteiro roteiro(std::move(passos));
    // the print dialog sends the report to the workstation's printer as a PDF file
    const TPrintDialogAnswererScope impressora([&](QPrinter& pImpressora) {
        // This runs when the program asks for a printer. It sets the format and the file on the
        // printer itself, and true accepts the dialog. The scope has to last until ExecutaVendalo
        // has returned.
        pImpressora.setOutputFormat(QPrinter::PdfFormat);
        pImpressora.setOutputFileName(QString::fromStdString(pdf));
        return true;
    });
    roteiro.Inicia();
    const int codigo = ExecutaVendalo(app);
    (void)codigo;
    // The opener is put back as soon as the program has ended and before the checks, because it is
    // shared beyond this test.
    SetDocumentOpener(opener);
    // the viewed copies go with the screen
    for (const std::string& a : abertos)
        EXPECT_FALSE(fs::exists(a)) << a;
    // An empty failure text and a completed road are both required, since the program may also end
    // before the last step without a reason being noted.
    EXPECT_TRUE(roteiro.Falha.empty()) << roteiro.Falha;
    EXPECT_TRUE(roteiro.Completo());
    for (const std::string& m : Mensagens())
        ADD_FAILURE() << "message: " << m;
}

} // namespace
