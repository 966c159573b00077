// The stock-room head's road through the separation list: "Relatório de Separação" from the main menu, the DAV group
// checked and searched empty (one warning of two lines), DAV 175 typed short and found with what is left of its
// partly counted row, Esc back, the invoice 175 typed short and found, its row clicked, "Imprimir › Padrão" with the
// mouse, the preview printed (to a PDF file through the print dialog) and Esc out (pictures under
// screenshots/lista-separacao).
#include "sales/shell/tests/estrada/Estrada.h"

#include "platform/data/TDataSet.h"
#include "platform/data/TField.h"
#include "platform/report/ReportPrinting.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/ui/TDbGrid.h"
#include "sales/app/ModulosVendalo.h"
#include "sales/shell/Inicializacao.h"
#include "sales/shell/Sessao.h"

#include <QCheckBox>
#include <QMenu>
#include <QPrinter>
#include <QTableView>
#include <QTreeWidget>

#include <algorithm>

namespace {

using namespace korvel::test::estrada;

// Searches the separation list by DAV and then by invoice in a single visit, and prints the second
// result to a PDF whose text is read back. The steps follow those of the login, and their lambdas
// share the locals tela and pdf by reference. Each step starts from the state the one before it
// left: which groups are checked, where the focus is, whether filters or rows are in use. The
// answer to the print dialog is installed before the script starts, and the messages collected on
// the way are examined at the end.
class EstradaListaSeparacao : public TEstrada {
protected:
    EstradaListaSeparacao() : TEstrada("lista-separacao") {}

    // Looks among the main window's descendants and skips hidden ones, so null means both "not
    // opened yet" and "already closed"; the first and last steps of this screen rely on it.
    static QWidget* Tela() {
        TfrmMenu* menu = frmMenu();
        if (!menu)
            return nullptr;
        for (QWidget* w : menu->findChildren<QWidget*>(QStringLiteral("frmIMPSEP")))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    // May return null. The actions that dereference it run in steps whose condition, Linhas(tela)
    // > 0, already needs a dataset.
    static TDataSet* Dados(QWidget* pTela) {
        auto* g = Acha<TDbGrid>(pTela, "gd_dados");
        return g ? g->DataSet() : nullptr;
    }
    // An open dataset without rows gives 0 and a missing or closed one gives -1, so neither passes
    // for a finished search.
    static int Linhas(QWidget* pTela) {
        TDataSet* d = Dados(pTela);
        return d && d->Active() ? d->RecordCount() : -1;
    }
    void ClicaMenu(const char* pTexto) {
        auto* arvore = Acha<QTreeWidget>(frmMenu(), "TreeMenu");
        ASSERT_NE(arvore, nullptr);
        // The search is recursive because entries may sit below others, and exact so that a longer
        // caption containing the same words does not match.
        const auto achados = arvore->findItems(QString::fromUtf8(pTexto), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(achados.size(), 1) << pTexto;
        arvore->scrollToItem(achados.front());
        QTest::mouseClick(arvore->viewport(), Qt::LeftButton, Qt::NoModifier,
                          arvore->visualItemRect(achados.front()).center());
    }
    // Compares the whole text, line breaks included. The list is first copied to a local so that
    // begin and end belong to the same container.
    bool Recebeu(const std::string& pTexto) const {
        const auto m = Mensagens();
        return std::find(m.begin(), m.end(), pTexto) != m.end();
    }
};

TEST_F(EstradaListaSeparacao, TheOpenRowsOfADavAndAnInvoiceAreListedAndPrinted) {
    QApplication& app = korvel::test::UiApp();
    app.setQuitOnLastWindowClosed(true);
    RegistraModulosVendalo();
    // Shared by the printer's answer, which sets it as the output file, and by the "impresso"
    // step, which waits for that file to have content.
    const std::string pdf = pasta_ + "/lista-separacao.pdf";

    auto semModal = [] { return QApplication::activeModalWidget() == nullptr && !QApplication::activePopupWidget(); };
    // Declared outside the list because the steps capture it by reference: "tela da lista" fills
    // it and the later ones read it, so it has to outlive the program's run.
    QWidget* tela = nullptr;
    std::vector<TPasso> passos = Login("GERENTE", "Balcao48");
    const std::vector<TPasso> estrada = {
        {"janela principal", [&] { return semModal() && frmMenu() && Sessao().Conectado; },
         [&] { Clica(Acha(frmMenu(), "ImgMenuCom"), "ImgMenuCom"); }},
        {"menu aberto", [&] { return Acha(frmMenu(), "TreeMenu") && Acha(frmMenu(), "TreeMenu")->isVisible(); },
         [&] { ClicaMenu("Relatório de Separação"); }},
        // 1. the DAV group checked with nothing in it
        {"tela da lista", [&] { return semModal() && (tela = Tela()) != nullptr; },
         [&] {
             Foto("lista-vazia");
             EXPECT_EQ(Texto(tela->windowTitle()), "Relatório de Separação");
             EXPECT_FALSE(Acha(tela, "bt_imp")->isEnabled());
             // The number is disabled while its group is unchecked; the click that follows enables
             // it.
             EXPECT_FALSE(Acha(tela, "cb_CodOrc")->isEnabled());
             Clica(Acha(tela, "ck_Orc"), "ck_Orc");
             EXPECT_TRUE(Acha(tela, "cb_CodOrc")->isEnabled());
             Tecla(Qt::Key_F4);
             // Both missing values come in one message, each on its own line. It stays in the
             // collected list, so the loop at the end has to let it through.
             EXPECT_TRUE(Recebeu("Informe a filial do Orçamento!\nInforme o número do Orçamento!\n"));
             // 2. DAV 175 typed short, padded on leaving
             Clica(Acha(tela, "ck_Orc"), "ck_Orc");
             // The group was already on, so the first click turned it off and this one turns it on
             // again, leaving the focus where Tab leads to the branch.
             Clica(Acha(tela, "ck_Orc"), "ck_Orc");
             EXPECT_TRUE(Acha<QCheckBox>(tela, "ck_Orc")->isChecked());
             Tecla(Qt::Key_Tab);
             // Confirms the tab order before keys are sent to whatever has the focus; a moved
             // field would otherwise receive the wrong text.
             EXPECT_EQ(QApplication::focusWidget(), Acha(tela, "cb_FilOrc"));
             Tecla(Qt::Key_Down);
             Tecla(Qt::Key_Tab);
             QTest::keyClicks(QApplication::focusWidget(), "175");
             Tecla(Qt::Key_Tab);
             // Leaving the field pads with zeros to eight characters: "175" gains five.
             EXPECT_EQ(Texto(Acha<QLineEdit>(tela, "cb_CodOrc")->text()), "00000175");
             Foto("filtro-dav-175");
             Tecla(Qt::Key_F4);
         }},
        {"DAV 175", [&] { return semModal() && Linhas(tela) > 0; },
         [&] {
             Foto("dav-175");
             TDataSet& d = *Dados(tela);
             EXPECT_EQ(d.RecordCount(), 1);
             EXPECT_EQ(d.FieldByName("docume").AsString(), "PED 001/00000175");
             EXPECT_EQ(d.FieldByName("refpro").AsString(), "PS840");
             EXPECT_DOUBLE_EQ(d.FieldByName("qtdsep").AsFloat(), 3); // 1 of 4 counted
             // While rows are listed the search button and the invoice group are disabled, so the
             // next search has to begin with Esc.
             EXPECT_FALSE(Acha(tela, "bt_pesquisa")->isEnabled());
             EXPECT_FALSE(Acha(tela, "ck_Doc")->isEnabled());
             // 3. Esc back to the filters, the DAV group off (its values cleared), the invoice typed short
             Clica(Acha<TDbGrid>(tela, "gd_dados")->View(), "gd_dados");
             Tecla(Qt::Key_Escape);
             EXPECT_TRUE(Acha(tela, "bt_pesquisa")->isEnabled());
             Clica(Acha(tela, "ck_Orc"), "ck_Orc");
             // Unchecking the group empties its number, so the DAV typed before does not linger in
             // the invoice search.
             EXPECT_TRUE(Acha<QLineEdit>(tela, "cb_CodOrc")->text().isEmpty());
             Clica(Acha(tela, "ck_Doc"), "ck_Doc");
             Tecla(Qt::Key_Tab);
             EXPECT_EQ(QApplication::focusWidget(), Acha(tela, "cb_FilDoc"));
             Tecla(Qt::Key_Down);
             Tecla(Qt::Key_Tab);
             QTest::keyClicks(QApplication::focusWidget(), "01");
             Tecla(Qt::Key_Tab);
             QTest::keyClicks(QApplication::focusWidget(), "001");
             Tecla(Qt::Key_Tab);
             // Shows that the two values typed just before went to the fields ahead of the number,
             // one Tab apart.
             EXPECT_EQ(QApplication::focusWidget(), Acha(tela, "ed_NumDoc"));
             QTest::keyClicks(QApplication::focusWidget(), "175");
             Tecla(Qt::Key_Return);
             // Here the padding is with blanks on the left, up to six characters: three blanks and
             // "175". Return triggers it, with no Tab needed.
             EXPECT_EQ(Texto(Acha<QLineEdit>(tela, "ed_NumDoc")->text()), "   175");
             Foto("filtro-nota-175");
             Clica(Acha(tela, "bt_pesquisa"), "bt_pesquisa");
         }},
        {"nota 175", [&] { return semModal() && Linhas(tela) > 0; },
         [&] {
             TDataSet& d = *Dados(tela);
             EXPECT_EQ(d.RecordCount(), 1);
             EXPECT_EQ(d.FieldByName("docume").AsString(), "NF 001/01-175");
             EXPECT_DOUBLE_EQ(d.FieldByName("qtdsep").AsFloat(), 2);
             // the row clicked
             QTableView* v = Acha<TDbGrid>(tela, "gd_dados")->View();
             Clica(v->viewport(), "gd_dados");
             // visualRect is relative to the viewport, so the click goes there and not to the
             // view; the cell is the first row's second column.
             QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier,
                               v->visualRect(v->model()->index(0, 1)).center());
             EXPECT_EQ(v->currentIndex().row(), 0);
             Foto("nota-175");
             // 4. the print menu
             Depois([&] { Clica(Acha(tela, "bt_imp"), "bt_imp"); });
         }},
        {"menu de impressão", [&] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
         [&] {
             auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
             ASSERT_FALSE(menu->actions().isEmpty());
             QAction* padrao = menu->actions().front();
             EXPECT_EQ(Texto(padrao->text()), "Padrão");
             Foto("menu-impressao");
             // Captures the two pointers by value, since they are locals of this action and the
             // closure may run after it ends.
             Depois([menu, padrao] {
                 QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(padrao).center());
             });
         }},
        {"prévia", [&] { return ModalDe("FRMRELATORIOS"); },
         [&] {
             QWidget* previa = QApplication::activeModalWidget();
             Foto("previa");
             // The print dialog this leads to is answered by impressora, so no step has to wait
             // for it.
             Clica(Acha(previa, "SpdBtnImprimir"), "SpdBtnImprimir");
         }},
        {"impresso", [&] { return fs::exists(pdf) && fs::file_size(pdf) > 0; },
         [&] {
             // The final "-" makes pdftotext write to standard output, which is where the text is
             // read from; the tool has to be installed on the machine.
             const std::string texto = korvel::test::RunProgram({"pdftotext", "-layout", pdf, "-"}).Output;
             // Short pieces are looked for one by one, so column spacing and line breaks do not
             // matter. "2,00" is the quantity 2 seen in the grid, printed with a decimal comma.
             for (const char* t : {"Relatório de Separação", "Documento:", "NF 001/01-175", "Referência",
                                   "Qtd. Separar", "PS840", "Ana", "Souza", "2,00"})
                 EXPECT_NE(texto.find(t), std::string::npos) << t << "\n" << texto;
             Tecla(Qt::Key_Escape);
         }},
        // 5. Esc back to the filters, Esc again closes
        {"de volta", [&] { return semModal() && Tela() != nullptr; },
         [&] {
             // Closing the preview leaves the rows listed, so printing is still possible.
             EXPECT_TRUE(Acha(tela, "bt_imp")->isEnabled());
             Clica(Acha<TDbGrid>(tela, "gd_dados")->View(), "gd_dados");
             Tecla(Qt::Key_Escape);
             // Checked between the two Esc keys: the first only gives the filters back, the second
             // closes the screen.
             EXPECT_TRUE(Acha(tela, "bt_pesquisa")->isEnabled());
             Tecla(Qt::Key_Escape);
         }},
        {"tela fechada", [&] { return semModal() && Tela() == nullptr; }, [&] { Foto("janela-principal"); }},
    };
    passos.insert(passos.end(), estrada.begin(), estrada.end());
    TRoteiro roteiro(std::move(passos));
    // the print dialog sends the list to the workstation's printer as a PDF file
    const TPrintDialogAnswererScope impressora([&](QPrinter& pImpressora) {
        pImpressora.setOutputFormat(QPrinter::PdfFormat);
        pImpressora.setOutputFileName(QString::fromStdString(pdf));
        return true;
    });
    roteiro.Inicia();
    (void)ExecutaVendalo(app);
    EXPECT_TRUE(roteiro.Falha.empty()) << roteiro.Falha;
    EXPECT_TRUE(roteiro.Completo());
    // The warning of the empty search is expected and was checked in its step; each other message
    // is reported as a failure of its own.
    for (const std::string& m : Mensagens())
        if (m != "Informe a filial do Orçamento!\nInforme o número do Orçamento!\n")
            ADD_FAILURE() << "message: " << m;
}

} // namespace
