// The editors of the customer's address and current-account pages on the road: GERENTE opens the demo spouse and
// finds its main address and its region shown and chooses another region by keys, then opens the demo person and
// works the grace days of a limit with the spin edit and the week day of a new billing date with its combo, by keys;
// then abandons the changes. The pictures go under screenshots/parceiro-editores.
#include "sales/shell/tests/estrada/EstradaParceiro.h"

#include "platform/data/TDataSet.h"
#include "platform/data/TDataSetModel.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TLookupComboBox.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/app/ModulosVendalo.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/KVFPARCEIRO.h"
#include "sales/shell/Inicializacao.h"
#include "sales/shell/Sessao.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabBar>
#include <QTableView>
#include <QTreeWidget>

namespace {

using namespace korvel::test::estrada;

// Drives the real program by keys and clicks through a list of steps, each a name, a condition to
// wait for and an action. The step that sees the partner form stores it in tela, and later steps
// read controls and datasets through that pointer, so the order of the list matters. One form
// serves two partners in turn; the edits are checked in the datasets and then abandoned with
// Escape. Messages collect in ambiente_ and have to be cleared where they are expected, because
// the test fails on those left at the end.
class EstradaParceiroEditores : public TEstradaParceiro {
protected:
    EstradaParceiroEditores() : TEstradaParceiro("parceiro-editores") {}

    // Goes to a page of Fichario by clicking its tab, as a user would. The visibility check comes
    // first because Qt gives a null rectangle for a hidden tab, and the click would then miss the
    // page. The assertion returns from this method alone, so the step that called it goes on.
    void Pagina(int pPagina) {
        QTabBar* abas = tela->Controle<QTabWidget>("Fichario")->tabBar();
        ASSERT_TRUE(tela->Controle<QTabWidget>("Fichario")->isTabVisible(pPagina));
        QTest::mouseClick(abas, Qt::LeftButton, Qt::NoModifier, abas->tabRect(pPagina).center());
    }

    // Null until the step "tela de parceiros" fills it; it is a member because Pagina needs it
    // too.
    TfrmParceiro* tela = nullptr;
    // The grace days as loaded, kept for a later step so that its check can be relative to the
    // demo data; -1 until read.
    int carencia = -1;
};

TEST_F(EstradaParceiroEditores, TheMainAddressRegionAndTheCurrentAccountEditorsAreWorkedByKeys) {
    QApplication& app = korvel::test::UiApp();
    app.setQuitOnLastWindowClosed(true);
    RegistraModulosVendalo();

    auto semModal = [] { return QApplication::activeModalWidget() == nullptr; };
    std::vector<TPasso> passos = Login("GERENTE", "Balcao48");
    // The lambdas capture by reference and run later, so they may use only what outlives the run:
    // locals of this test and, through this, the members.
    const std::vector<TPasso> resto = {
        {"janela principal", [&] { return semModal() && frmMenu() && Sessao().Conectado; },
         [&] { Clica(Acha(frmMenu(), "ImgMenuCom"), "ImgMenuCom"); }},
        {"menu aberto", [&] { return Acha(frmMenu(), "pn_menu") && Acha(frmMenu(), "pn_menu")->isVisible(); },
         [&] {
             auto* arvore = Acha<QTreeWidget>(frmMenu(), "TreeMenu");
             ASSERT_NE(arvore, nullptr);
             const auto achados = arvore->findItems("Cadastro", Qt::MatchExactly | Qt::MatchRecursive);
             ASSERT_EQ(achados.size(), 1);
             // Scrolling comes before the rectangle is taken, since visualItemRect gives viewport
             // coordinates for the present scroll position. The click goes to the viewport for the
             // same reason.
             arvore->scrollToItem(achados.front());
             const QRect r = arvore->visualItemRect(achados.front());
             QTest::mouseClick(arvore->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
         }},
        {"tela de parceiros", [&] { return semModal() && Parceiro() != nullptr; },
         [&] {
             tela = dynamic_cast<TfrmParceiro*>(Parceiro());
             ASSERT_NE(tela, nullptr);
             Digita(tela->Controle<QLineEdit>("EditCodigo"), "EditCodigo", "7003");
             Tecla(Qt::Key_Tab);
         }},
        {"conjuge carregado", [&] { return semModal() && tela->EmEdicao(); }, [&] { Pagina(pgEnderecos); }},
        {"enderecos", [&] { return tela->Controle<QTabWidget>("Fichario")->currentIndex() == pgEnderecos; },
         [&] {
             FotoTela("endereco-principal");
             // the spouse's address is its main address, shown as loaded, with its region
             EXPECT_FALSE(tela->Controle<TLookupComboBox>("DBENDPRI")->currentText().isEmpty());
             EXPECT_EQ(tela->Controle<TLookupComboBox>("DBENDPRI")->currentText().toStdString(),
                       tela->Dados().Enderecos.FieldByName("ENDCOMPLETO").AsString());
             EXPECT_EQ(tela->Controle<QComboBox>("cbRegiao")->currentText().toStdString(), "Grande Vitória");
             EXPECT_TRUE(Mensagens().empty());
             // another region chosen by keys reaches the address
             ASSERT_TRUE(tela->Controle<QComboBox>("cbRegiao")->isEnabled());
             ASSERT_GT(tela->Controle<QComboBox>("cbRegiao")->count(), 1);
             // the click opens the list; the arrow moves in it and Enter chooses
             const Qt::Key seta = tela->Controle<QComboBox>("cbRegiao")->currentIndex() + 1 <
                                          tela->Controle<QComboBox>("cbRegiao")->count()
                                      ? Qt::Key_Down
                                      : Qt::Key_Up;
             // The arrow was picked to have somewhere to go: with 5 regions, index 4 makes 4 + 1 <
             // 5 false and so gives Up, while index 0 gives Down.
             Clica(tela->Controle<QComboBox>("cbRegiao"), "cbRegiao");
             Tecla(seta);
             Tecla(Qt::Key_Return);
             const std::string escolhida = tela->Controle<QComboBox>("cbRegiao")->currentText().toStdString();
             EXPECT_NE(escolhida, "Grande Vitória");
             // Locate moves Regiao to the chosen row, so that CODTAB below is that region's code.
             // The address holds the code, not the name shown in the combo.
             ASSERT_TRUE(tela->Dados().Regiao.Locate("REGIAO", Variant(escolhida)));
             EXPECT_EQ(tela->Dados().Enderecos.FieldByName("REGIAO").AsInteger(),
                       tela->Dados().Regiao.FieldByName("CODTAB").AsInteger());
             // The answer is set before Escape because that key brings up the question about
             // abandoning the changes.
             ambiente_->Respostas = {idYes};
             Clica(tela->Controle<TDbEdit>("DBNOMCLI"), "DBNOMCLI");
             Tecla(Qt::Key_Escape);
         }},
        {"conjuge deixado", [&] { return semModal() && !tela->EmEdicao(); },
         [&] {
             // The question just answered is dropped here, or the later checks for an empty
             // message list would fail.
             ambiente_->Mensagens.clear();
             Digita(tela->Controle<QLineEdit>("EditCodigo"), "EditCodigo", "7001");
             Tecla(Qt::Key_Tab);
         }},
        {"cliente carregado", [&] { return semModal() && tela->EmEdicao(); }, [&] { Pagina(pgContaCorrente); }},
        {"conta corrente", [&] { return tela->Controle<QTabWidget>("Fichario")->currentIndex() == pgContaCorrente; },
         [&] {
             ASSERT_FALSE(tela->Controle<TDbGrid>("gdlimccc")->ReadOnly());
             carencia = tela->Dados().qrlim.FieldByName("CARENC").AsInteger();
             ClicaCelula(tela->Controle<TDbGrid>("gdlimccc"), 0, "CARENC");
             Tecla(Qt::Key_F2);
         }},
        {"carencia aberta",
         [&] { return tela->Controle<TDbGrid>("gdlimccc")->CellEditor() == tela->Controle<QSpinBox>("spCarenc"); },
         [&] {
             FotoTela("carencia");
             Tecla(Qt::Key_Up);
             Tecla(Qt::Key_Up);
             Tecla(Qt::Key_Return);
         }},
        {"carencia gravada", [&] { return tela->Controle<TDbGrid>("gdlimccc")->CellEditor() == nullptr; },
         [&] {
             // The dataset, not the spin box, is compared: 10 grace days as loaded must now be 12.
             EXPECT_EQ(tela->Dados().qrlim.FieldByName("CARENC").AsInteger(), carencia + 2);
             Clica(tela->Controle<QToolButton>("btIncluiFat"), "btIncluiFat");
         }},
        {"data incluida", [&] { return tela->Dados().qrdxc.State() == dsInsert; },
         [&] {
             // the new date is the grid's last row
             ClicaCelula(tela->Controle<TDbGrid>("gddatas"),
                         tela->Controle<TDbGrid>("gddatas")->View()->model()->rowCount() - 1, "DIASEM");
             Tecla(Qt::Key_F2);
         }},
        {"dia da semana aberto",
         [&] {
             return tela->Controle<TDbGrid>("gddatas")->CellEditor() == tela->Controle<TMappedComboBox>("cbdiasemana");
         },
         [&] {
             // Sunday, Monday, Tuesday
             Tecla(Qt::Key_Down);
             // With nothing chosen at first, the first Down lands on the first entry, so three
             // presses and not two reach Tuesday.
             Tecla(Qt::Key_Down);
             Tecla(Qt::Key_Down);
             EXPECT_EQ(tela->Controle<TMappedComboBox>("cbdiasemana")->currentText().toStdString(), "Terça");
             Tecla(Qt::Key_Return);
         }},
        {"dia da semana gravado", [&] { return tela->Controle<TDbGrid>("gddatas")->CellEditor() == nullptr; },
         [&] {
             FotoTela("dia-da-semana");
             // The combo shows a name and the dataset gets its mapped value: the third entry,
             // Terça, is stored as 3.
             EXPECT_EQ(tela->Dados().qrdxc.FieldByName("DIASEM").AsString(), "3");
             EXPECT_EQ(tela->Dados().qrdxc.FieldByName("DIAMES").AsString(), "0");
             EXPECT_TRUE(Mensagens().empty());
             ambiente_->Respostas = {idYes};
             Clica(tela->Controle<TDbEdit>("DBNOMCLI"), "DBNOMCLI");
             Tecla(Qt::Key_Escape);
         }},
        {"abandonado", [&] { return semModal() && !tela->EmEdicao(); },
         [&] {
             FotoTela("abandonado");
             ambiente_->Mensagens.clear();
             // With no partner in edit, Escape closes the form, as the last step confirms.
             Clica(tela->Controle<QLineEdit>("EditCodigo"), "EditCodigo");
             Tecla(Qt::Key_Escape);
         }},
        {"tela fechada", [&] { return Parceiro() == nullptr; }, [&] { Foto("fechada"); }},
    };
    // Login's steps have to come first: the first step added here waits for a connected session.
    passos.insert(passos.end(), resto.begin(), resto.end());
    TRoteiro roteiro(std::move(passos));
    // the workstation asks the password at each partner read
    RespondeAutorizacao(roteiro, "GERENTE", "Balcao48");
    roteiro.Inicia();
    // The exit code does not decide the test; the verdict comes from the road's own state below.
    const int codigo = ExecutaVendalo(app);
    (void)codigo;
    EXPECT_TRUE(roteiro.Falha.empty()) << roteiro.Falha;
    EXPECT_TRUE(roteiro.Completo());
    for (const std::string& m : Mensagens())
        ADD_FAILURE() << "message: " << m;
}

} // namespace
