// The salesperson's road through the real program: "A Receber › Renegociação" from the main menu, the demo
// customer, two sales ticked, a plan chosen and the new schedule (pictures under screenshots/renegociacao-estrada).
#include "platform/data/TDataSet.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/TDbGrid.h"
#include "sales/app/ModulosVendalo.h"
#include "sales/shell/Inicializacao.h"
#include "sales/shell/tests/estrada/Estrada.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using namespace korvel::test::estrada;

// Renegotiates the sales of a demo customer through the real program, once undoing the new
// schedule and once saving it. The steps returned by Login come first and each test appends its
// own, whose conditions wait for the state the previous action should produce. Ticking sales fills
// the grid of instalments to renegotiate, and choosing a plan then builds the new schedule. The
// fixture reaches the same database through the psql client, both to load the demo data before the
// program starts and to compare the stored rows with what the screen showed.
class EstradaRenegociacao : public TEstrada {
protected:
    EstradaRenegociacao() : TEstrada("renegociacao-estrada") {}

    // Runs a statement for its effect. A failed ASSERT returns from this method only, so the test
    // is marked as failed but goes on.
    void Psql(const std::string& pSql) const {
        const auto r = korvel::test::RunProgram({"psql", "-X", "-q", "-t", "-A", "-h", banco_.Host(), "-p",
                                                 banco_.Port(), "-U", banco_.User(), "-d", banco_.Name(), "-c", pSql});
        ASSERT_EQ(r.ExitCode, 0) << r.Output;
    }

    // Returns a single value as text. The options -t and -A drop headings and padding, and -X
    // ignores the user's psql settings, so the output can be compared literally.
    std::string Consulta(const std::string& pSql) const {
        const auto r = korvel::test::RunProgram({"psql", "-X", "-q", "-t", "-A", "-h", banco_.Host(), "-p",
                                                 banco_.Port(), "-U", banco_.User(), "-d", banco_.Name(), "-c", pSql});
        // EXPECT is used because ASSERT cannot return from a function with a result. After a
        // failure the caller still gets the trimmed output.
        EXPECT_EQ(r.ExitCode, 0) << r.Output;
        // Removes the line end psql prints after the value.
        return Trim(r.Output);
    }

    // A click on the check box cell of RENEG of a row.
    static void MarcaVenda(TDbGrid* pGrade, int pLinha) {
        QTableView* tabela = pGrade->View();
        // Rows count from 0 and the tick is in column 0. The rectangle is in viewport coordinates,
        // which is why the click goes to the viewport.
        const QRect celula = tabela->visualRect(tabela->model()->index(pLinha, 0));
        // on its box, at the cell's left
        QTest::mouseClick(tabela->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(celula.left() + 10, celula.center().y()));
    }
};

TEST_F(EstradaRenegociacao, TheDemoCustomerTicksTwoSalesAndGetsANewSchedule) {
    QApplication& app = korvel::test::UiApp();
    app.setQuitOnLastWindowClosed(true);
    RegistraModulosVendalo();
    // The function runs only when the customer is missing, so the demo data is not loaded twice
    // into the same database. The stored code has a leading space, though 52001 is typed on the
    // screen.
    Psql("SELECT carrega_demo_renegociacao() WHERE NOT EXISTS (SELECT 1 FROM kv_cli WHERE codcli = ' 52001')");

    auto semModal = [] { return QApplication::activeModalWidget() == nullptr; };
    QPointer<QWidget> tela; // the screen deletes itself when it closes
    // The login steps open the list and the steps of this road are appended to them further down.
    std::vector<TPasso> passos = Login("GERENTE", "Balcao48");
    std::vector<TPasso> resto = {
        {"janela principal", [&] { return semModal() && frmMenu() && Sessao().Conectado; },
         [&] { Clica(Acha(frmMenu(), "ImgMenuCom"), "ImgMenuCom"); }},
        {"menu aberto", [&] { return Acha(frmMenu(), "pn_menu") && Acha(frmMenu(), "pn_menu")->isVisible(); },
         [&] {
             auto* arvore = Acha<QTreeWidget>(frmMenu(), "TreeMenu");
             ASSERT_NE(arvore, nullptr);
             const auto achados =
                 arvore->findItems(QString::fromUtf8("Renegociação"), Qt::MatchExactly | Qt::MatchRecursive);
             ASSERT_EQ(achados.size(), 1);
             // The entry must sit below another one, and this is checked before the parent's title
             // is read.
             ASSERT_NE(achados.front()->parent(), nullptr);
             EXPECT_EQ(achados.front()->parent()->text(0).toStdString(), "A Receber");
             arvore->scrollToItem(achados.front());
             QTest::mouseClick(arvore->viewport(), Qt::LeftButton, Qt::NoModifier,
                               arvore->visualItemRect(achados.front()).center());
         }},
        // the customer by its code
        {"renegociação",
         [&] {
             QWidget* w = Acha(frmMenu(), "frmRenegocia");
             return semModal() && w && w->isVisible();
         },
         [&] {
             // Kept in a QPointer, which turns null when the screen is destroyed, so the last
             // condition can accept either a hidden or a deleted screen.
             tela = Acha(frmMenu(), "frmRenegocia");
             EXPECT_EQ(tela->windowTitle().toStdString(), "Manutenção de Renegociação");
             Foto("renegociacao-inicio");
             Digita(Acha(tela, "edParFil"), "edParFil", "001");
             Digita(Acha(tela, "ComboDlgPar"), "ComboDlgPar", "52001");
             // Tab leaves the customer field, and the next step waits for the sales grid to open.
             Tecla(Qt::Key_Tab);
         }},
        {"vendas do cliente",
         [&] {
             auto* g = Acha<TDbGrid>(tela, "grdVendas");
             return g && g->DataSet()->Active();
         },
         [&] {
             auto* g = Acha<TDbGrid>(tela, "grdVendas");
             // The demo customer has two sales, and both get ticked in separate steps.
             EXPECT_EQ(g->DataSet()->RecordCount(), 2);
             EXPECT_EQ(Acha<QLineEdit>(tela, "DBNOMPAR")->text().toStdString(), "MARIA");
             Foto("renegociacao-vendas");
             MarcaVenda(g, 0);
         }},
        {"uma marcada", [&] { return true; },
         [&] {
             Foto("renegociacao-uma-marcada");
             // The second tick has a step of its own whose condition is plainly true, so the
             // picture with one sale ticked is taken between the two clicks.
             MarcaVenda(Acha<TDbGrid>(tela, "grdVendas"), 1);
         }},
        {"a renegociar",
         [&] {
             auto* g = Acha<TDbGrid>(tela, "grdAposReneg");
             return g && g->DataSet()->Active() && !g->DataSet()->IsEmpty();
         },
         [&] {
             // Two sales ticked give four instalments. The other test ticks the first sale alone
             // and gets two.
             EXPECT_EQ(Acha<TDbGrid>(tela, "grdRenegociacao")->DataSet()->RecordCount(), 4);
             auto* plano = Acha<QComboBox>(tela, "cb_Plano");
             ASSERT_NE(plano, nullptr);
             Clica(plano, "cb_Plano");
             // Esc closes the list the click opened, so the arrow keys below work on the closed
             // combo box.
             Tecla(Qt::Key_Escape);
             const int alvo = plano->findText(QStringLiteral("RENEG ORIGINAL"));
             // findText gives -1 for a missing plan. The assertion stops the action there, since
             // the loop would do nothing and leave another plan chosen.
             ASSERT_GE(alvo, 0);
             // Each Down moves one entry, so going from index 0 to a plan at index 3 takes three
             // presses and passes over the plans between them.
             while (plano->currentIndex() < alvo)
                 QTest::keyClick(plano, Qt::Key_Down);
         }},
        {"nova situação",
         [&] {
             auto* g = Acha<TDbGrid>(tela, "grdAposReneg");
             return g->DataSet()->RecordCount() == 4;
         },
         [&] {
             Foto("renegociacao-nova-situacao");
             TDataSet* apos = Acha<TDbGrid>(tela, "grdAposReneg")->DataSet();
             // The row must be set explicitly before the instalment number is read.
             apos->First();
             EXPECT_EQ(apos->FieldByName("NUMPAR").AsInteger(), 1);
             // The screen shows amounts with a decimal comma, so the text is compared in that
             // form.
             EXPECT_EQ(Acha<QLineEdit>(tela, "edTotal")->text().toStdString(), "418,00");
             // Desfaz asks before dropping the new schedule; Yes resets. Esc with Desfaz disabled closes the form.
             ambiente_->Respostas = {idYes};
             Clica(Acha(tela, "btDesfaz"), "btDesfaz");
         }},
        {"limpa", [&] { return !Acha(tela, "btDesfaz")->isEnabled(); },
         [&] {
             tela->activateWindow();
             // Esc must reach this form, so its window is activated and one of its fields focused
             // before the key is pressed.
             Acha(tela, "edParFil")->setFocus();
             Tecla(Qt::Key_Escape);
         }},
        {"fechada", [&] { return semModal() && (!tela || !tela->isVisible()); }, [&] { Foto("janela-principal"); }},
    };
    // Appending keeps the login ahead of the steps that need a connected session.
    passos.insert(passos.end(), resto.begin(), resto.end());
    TRoteiro roteiro(std::move(passos));
    roteiro.Inicia();
    const int codigo = ExecutaVendalo(app);
    (void)codigo;
    EXPECT_TRUE(roteiro.Falha.empty()) << roteiro.Falha;
    EXPECT_TRUE(roteiro.Completo());
    // The whole list is compared: the question must appear exactly once and no other message may
    // appear.
    EXPECT_EQ(Mensagens(), (std::vector<std::string>{"Foram inseridos dados. Deseja abandonar as alterações?"}));
}

// The demo customer's first sale renegotiated under "RENEG 3X" in the business unit "Varejo", and saved.
TEST_F(EstradaRenegociacao, TheDemoCustomerRenegotiatesASaleAndSaves) {
    QApplication& app = korvel::test::UiApp();
    app.setQuitOnLastWindowClosed(true);
    RegistraModulosVendalo();
    Psql("SELECT carrega_demo_renegociacao() WHERE NOT EXISTS (SELECT 1 FROM kv_cli WHERE codcli = ' 52001')");
    // Counted before the program starts, so the later checks are relative to it and do not depend
    // on how many sales the database already holds.
    const std::string vendasAntes = Consulta("SELECT COUNT(*) FROM kv_ven");

    auto semModal = [] { return QApplication::activeModalWidget() == nullptr; };
    QPointer<QWidget> tela; // the screen deletes itself when it closes
    // Picks an entry by its text using only arrow keys, in either direction. From index 4 to 1 it
    // presses Up three times; with nothing selected and a target of 2 it starts with one Down and
    // continues downwards until it gets there.
    auto escolhe = [](QComboBox* pCombo, const char* pTexto) {
        ASSERT_NE(pCombo, nullptr);
        const int alvo = pCombo->findText(QString::fromUtf8(pTexto));
        // A missing text gives -1 and ends the choice here, before the loops try to reach an index
        // that does not exist.
        ASSERT_GE(alvo, 0) << pTexto;
        if (pCombo->currentIndex() < 0)
            QTest::keyClick(pCombo, Qt::Key_Down);
        while (pCombo->currentIndex() < alvo)
            QTest::keyClick(pCombo, Qt::Key_Down);
        while (pCombo->currentIndex() > alvo)
            QTest::keyClick(pCombo, Qt::Key_Up);
    };
    std::vector<TPasso> passos = Login("GERENTE", "Balcao48");
    std::vector<TPasso> resto = {
        {"janela principal", [&] { return semModal() && frmMenu() && Sessao().Conectado; },
         [&] { Clica(Acha(frmMenu(), "ImgMenuCom"), "ImgMenuCom"); }},
        {"menu aberto", [&] { return Acha(frmMenu(), "pn_menu") && Acha(frmMenu(), "pn_menu")->isVisible(); },
         [&] {
             auto* arvore = Acha<QTreeWidget>(frmMenu(), "TreeMenu");
             ASSERT_NE(arvore, nullptr);
             const auto achados =
                 arvore->findItems(QString::fromUtf8("Renegociação"), Qt::MatchExactly | Qt::MatchRecursive);
             ASSERT_EQ(achados.size(), 1);
             arvore->scrollToItem(achados.front());
             QTest::mouseClick(arvore->viewport(), Qt::LeftButton, Qt::NoModifier,
                               arvore->visualItemRect(achados.front()).center());
         }},
        {"renegociação",
         [&] {
             QWidget* w = Acha(frmMenu(), "frmRenegocia");
             return semModal() && w && w->isVisible();
         },
         [&] {
             tela = Acha(frmMenu(), "frmRenegocia");
             Digita(Acha(tela, "edParFil"), "edParFil", "001");
             Digita(Acha(tela, "ComboDlgPar"), "ComboDlgPar", "52001");
             // Enter takes the code and moves on
             Tecla(Qt::Key_Return);
         }},
        {"vendas do cliente",
         [&] {
             auto* g = Acha<TDbGrid>(tela, "grdVendas");
             return g && g->DataSet()->Active();
         },
         [&] {
             // Return must have moved the focus out of the customer field as well as taken the
             // code.
             EXPECT_NE(QApplication::focusWidget(), Acha(tela, "ComboDlgPar"));
             auto* unidade = Acha<QComboBox>(tela, "cb_Codctr");
             Clica(unidade, "cb_Codctr");
             Tecla(Qt::Key_Escape);
             escolhe(unidade, "Varejo");
             // Once the business unit is chosen, cb_Codser must already show an entry.
             EXPECT_FALSE(Acha<QComboBox>(tela, "cb_Codser")->currentText().isEmpty());
             // Only the first sale is ticked, and its number is the one used in the queries after
             // saving.
             MarcaVenda(Acha<TDbGrid>(tela, "grdVendas"), 0);
         }},
        {"a renegociar",
         [&] {
             auto* g = Acha<TDbGrid>(tela, "grdAposReneg");
             return g && g->DataSet()->Active() && !g->DataSet()->IsEmpty();
         },
         [&] {
             EXPECT_EQ(Acha<TDbGrid>(tela, "grdRenegociacao")->DataSet()->RecordCount(), 2);
             auto* plano = Acha<QComboBox>(tela, "cb_Plano");
             Clica(plano, "cb_Plano");
             Tecla(Qt::Key_Escape);
             escolhe(plano, "RENEG 3X");
         }},
        {"nova situação",
         [&] {
             auto* g = Acha<TDbGrid>(tela, "grdAposReneg");
             // RENEG 3X replaces the two old instalments with three new ones, and this count shows
             // that the plan has taken effect.
             return g->DataSet()->RecordCount() == 3;
         },
         [&] {
             // The same total is checked in the database after saving, written there as 300.00.
             EXPECT_EQ(Acha<QLineEdit>(tela, "edTotal")->text().toStdString(), "300,00");
             // the print first, which writes nothing
             Depois([&] { Clica(Acha(tela, "btImprimir"), "btImprimir"); });
         }},
        {"impressão", [&] { return ModalDe("FRMRELATORIOS"); },
         [&] {
             Foto("renegociacao-impressao");
             // Asked while the print dialog is still open: the number of sales must not have
             // changed.
             EXPECT_EQ(Consulta("SELECT COUNT(*) FROM kv_ven"), vendasAntes);
             Tecla(Qt::Key_Escape);
         }},
        {"de volta", [&] { return semModal() && Acha(tela, "btOk")->isEnabled(); },
         [&] {
             Foto("renegociacao-antes-de-salvar");
             // Saving is confirmed by the next condition, which waits for btDesfaz to be disabled
             // and no dialog to be open.
             Clica(Acha(tela, "btOk"), "btOk");
         }},
        {"salva", [&] { return semModal() && !Acha(tela, "btDesfaz")->isEnabled(); },
         [&] {
             Foto("renegociacao-salva");
             // The renegotiation adds one sale of its own: with 12 sales before, 13 are expected.
             EXPECT_EQ(Consulta("SELECT COUNT(*) FROM kv_ven"), std::to_string(std::stoi(vendasAntes) + 1));
             // Both columns are joined into one text, Y and 1. In SQL a null in either makes the
             // whole result null, which prints as empty and fails the comparison.
             EXPECT_EQ(Consulta("SELECT flgest || qtdren FROM kv_ven WHERE sequen = '0000095001'"), "Y1");
             // One entry per old instalment in order of its number, so C0,C0 also proves that the
             // sale has exactly two of them.
             EXPECT_EQ(Consulta("SELECT string_agg(flgest || renego, ',' ORDER BY numpar) FROM kv_rec WHERE sequen "
                                "= '0000095001'"),
                       "C0,C0");
             // The old instalments hold the number of the new sale in seqren. The inner query
             // follows it, and the outer one finds three new instalments adding up to 300.00.
             EXPECT_EQ(Consulta("SELECT COUNT(*) || '|' || SUM(vlrpar) FROM kv_rec WHERE sequen = (SELECT "
                                "MAX(seqren) FROM kv_rec WHERE sequen = '0000095001')"),
                       "3|300.00");
             // One renegotiation is recorded for the customer. The other test undoes its schedule
             // without saving and so does not add to this count.
             EXPECT_EQ(Consulta("SELECT COUNT(*) FROM kv_ren WHERE codcli = ' 52001'"), "1");
             // The new sale, found through the same link, must carry the code of the business unit
             // chosen as Varejo.
             EXPECT_EQ(Consulta("SELECT codctr FROM kv_ven WHERE sequen = (SELECT MAX(seqren) FROM kv_rec WHERE "
                                "sequen = '0000095001')"),
                       "1");
             tela->activateWindow();
             // The focus has to be inside the form for Esc to close it, which the next step waits
             // for.
             Acha(tela, "edParFil")->setFocus();
             Tecla(Qt::Key_Escape);
         }},
        {"fechada", [&] { return semModal() && (!tela || !tela->isVisible()); },
         [&] { Foto("janela-principal-salva"); }},
    };
    passos.insert(passos.end(), resto.begin(), resto.end());
    TRoteiro roteiro(std::move(passos));
    roteiro.Inicia();
    const int codigo = ExecutaVendalo(app);
    (void)codigo;
    // The failure text is printed with the result, which shows where the road stopped.
    EXPECT_TRUE(roteiro.Falha.empty()) << roteiro.Falha;
    EXPECT_TRUE(roteiro.Completo());
    // No message is expected when saving. The streamed front() is evaluated only when the check
    // fails, so it is not called on an empty list.
    EXPECT_TRUE(Mensagens().empty()) << Mensagens().front();
}

} // namespace
