// The partner's addresses on the road: GERENTE opens a demo customer, goes to its address page, adds an address,
// types its street and finds it offered as main address, then looks at the delivery availability. The pictures
// go under screenshots/parceiro-enderecos.
#include "sales/shell/tests/estrada/EstradaParceiro.h"

#include "platform/rtl/MessageAnswerer.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TLookupComboBox.h"
#include "sales/app/ModulosVendalo.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/KVFPARCEIRO.h"
#include "sales/shell/Inicializacao.h"
#include "sales/shell/Sessao.h"

#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using namespace korvel::test::estrada;

// Walks one customer through its address page: an address is added and typed, looked up in the
// main-address list, and the delivery hours of the main address are read. The steps lean on one
// another's results: the record count seen on arrival is what makes the insertion visible, and the
// dataset has to be back on the first address by the time the hours are checked. Nothing is saved;
// the test ends by abandoning the partner and comparing the question this brings up.
class EstradaParceiroEnderecos : public TEstradaParceiro {
protected:
    EstradaParceiroEnderecos() : TEstradaParceiro("parceiro-enderecos") {}
};

TEST_F(EstradaParceiroEnderecos, AnAddressAddedOnThePageIsOfferedAsMainAddress) {
    QApplication& app = korvel::test::UiApp();
    app.setQuitOnLastWindowClosed(true);
    RegistraModulosVendalo();

    auto semModal = [] { return QApplication::activeModalWidget() == nullptr; };
    // Filled by a step and read by the later ones through reference captures; declared ahead of
    // roteiro, it outlives the steps.
    TfrmParceiro* tela = nullptr;
    std::vector<TPasso> passos = Login("GERENTE", "Balcao48");
    const std::vector<TPasso> resto = {
        {"janela principal", [&] { return semModal() && frmMenu() && Sessao().Conectado; },
         [&] { Clica(Acha(frmMenu(), "ImgMenuCom"), "ImgMenuCom"); }},
        {"menu aberto", [&] { return Acha(frmMenu(), "pn_menu") && Acha(frmMenu(), "pn_menu")->isVisible(); },
         [&] {
             auto* arvore = Acha<QTreeWidget>(frmMenu(), "TreeMenu");
             ASSERT_NE(arvore, nullptr);
             const auto achados = arvore->findItems("Cadastro", Qt::MatchExactly | Qt::MatchRecursive);
             ASSERT_EQ(achados.size(), 1);
             arvore->scrollToItem(achados.front());
             const QRect r = arvore->visualItemRect(achados.front());
             QTest::mouseClick(arvore->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
         }},
        {"tela de parceiros", [&] { return semModal() && Parceiro() != nullptr; },
         [&] {
             tela = dynamic_cast<TfrmParceiro*>(Parceiro());
             ASSERT_NE(tela, nullptr);
             Digita(tela->Controle<QLineEdit>("EditCodigo"), "EditCodigo", "7001");
             Tecla(Qt::Key_Tab);
         }},
        {"cliente carregado", [&] { return semModal() && tela->EmEdicao(); },
         [&] {
             QTabBar* abas = tela->Controle<QTabWidget>("Fichario")->tabBar();
             QTest::mouseClick(abas, Qt::LeftButton, Qt::NoModifier, abas->tabRect(pgEnderecos).center());
         }},
        {"enderecos", [&] { return tela->Controle<QTabWidget>("Fichario")->currentIndex() == pgEnderecos; },
         [&] {
             FotoTela("enderecos");
             // tabText gives the caption with its mnemonic mark, so the ampersand is part of the
             // expected text.
             EXPECT_EQ(Texto(tela->Controle<QTabWidget>("Fichario")->tabText(pgEnderecos)), "E&ndereços");
             // The next step recognises the insertion by a count of 2, which works only if the
             // customer starts with one address.
             EXPECT_EQ(tela->Dados().Enderecos.RecordCount(), 1);
             EXPECT_TRUE(tela->Controle<TDbGrid>("gd_Enderecos")->isVisible());
             EXPECT_EQ(Texto(tela->Controle<QToolButton>("btIncluiEndereco")->text()), "Inclui");
             Clica(tela->Controle<QToolButton>("btIncluiEndereco"), "btIncluiEndereco");
         }},
        {"endereco incluido", [&] { return tela->Dados().Enderecos.RecordCount() == 2; },
         [&] {
             EXPECT_EQ(tela->Dados().Enderecos.FieldByName("NUMEND").AsInteger(), 2);
             EXPECT_EQ(tela->Dados().Enderecos.FieldByName("DESEND").AsString(), "End. 2");
             Digita(tela->Controle<TDbEdit>("DBENDERECli"), "DBENDERECli", "RUA DA ESTRADA");
             // Tab leaves the street field, so the entry is finished before the main-address list
             // is opened.
             Tecla(Qt::Key_Tab);
             FotoTela("endereco-incluido");
             Clica(tela->Controle<TLookupComboBox>("DBENDPRI"), "DBENDPRI");
         }},
        {"enderecos principais", [&] { return QApplication::activePopupWidget() != nullptr; },
         [&] {
             FotoTela("endereco-principal");
             bool oferecido = false;
             // The place of the new entry in the list is not assumed, and contains is used because
             // an entry may hold more than the street.
             for (int i = 0; i < tela->Controle<TLookupComboBox>("DBENDPRI")->count(); ++i)
                 oferecido =
                     oferecido || tela->Controle<TLookupComboBox>("DBENDPRI")->itemText(i).contains("RUA DA ESTRADA");
             EXPECT_TRUE(oferecido);
             // Escape is sent to the popup itself and closes just the list. On the form the same
             // key starts abandoning the partner, as it does at the end.
             QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
         }},
        {"lista fechada", [&] { return QApplication::activePopupWidget() == nullptr; },
         [&] {
             QTabBar* abas = tela->Controle<QTabWidget>("FicharioEnd")->tabBar();
             QTest::mouseClick(abas, Qt::LeftButton, Qt::NoModifier, abas->tabRect(1).center());
         }},
        {"disponibilidade", [&] { return tela->Controle<QTabWidget>("FicharioEnd")->currentIndex() == 1; },
         [&] {
             FotoTela("disponibilidade");
             EXPECT_EQ(Texto(tela->Controle<QTabWidget>("FicharioEnd")->tabText(1)), "Disponibilidade");
             EXPECT_TRUE(tela->Controle<QTableWidget>("gdHoras")->isVisible());
             // One row above the quarter hours and then 24 x 4 = 96 of them make 97, so row r
             // begins at (r - 1) x 15 minutes.
             EXPECT_EQ(tela->Controle<QTableWidget>("gdHoras")->rowCount(), 97);
             // the main-address list went back to the main address: its demo Monday from 8:00 to 12:00
             EXPECT_EQ(tela->Dados().Enderecos.FieldByName("NUMEND").AsInteger(), 1);
             int marcadas = 0;
             // Row 0 is left out, being no quarter hour. item returns null for a cell that was not
             // filled, so it is tested before its text is read; 8:00 to 12:00 gives 4 x 4 = 16
             // marks.
             for (int r = 1; r < 97; ++r)
                 marcadas += tela->Controle<QTableWidget>("gdHoras")->item(r, 2) &&
                             tela->Controle<QTableWidget>("gdHoras")->item(r, 2)->text() == "M";
             EXPECT_EQ(marcadas, 16);
             // (33 - 1) x 15 = 480 minutes, which is 8:00.
             EXPECT_EQ(Texto(tela->Controle<QTableWidget>("gdHoras")->item(33, 0)->text()), "08:00 - 08:15");
             ambiente_->Respostas = {idYes};
             Clica(tela->Controle<QTableWidget>("gdHoras"), "gdHoras");
             Tecla(Qt::Key_Escape);
         }},
        {"abandonado", [&] { return semModal() && !tela->EmEdicao(); },
         [&] {
             // The whole list is compared, so a second message would fail as well as a missing
             // one.
             EXPECT_EQ(Mensagens(), std::vector<std::string>{"Foram alterados dados deste parceiro. Deseja "
                                                             "abandonar estas alterações?"});
             ambiente_->Mensagens.clear();
         }},
    };
    passos.insert(passos.end(), resto.begin(), resto.end());
    TRoteiro roteiro(std::move(passos));
    // the workstation asks the password at each partner read
    RespondeAutorizacao(roteiro, "GERENTE", "Balcao48");
    // The road is started first because ExecutaVendalo runs the program, and the checks below are
    // reached once that call has returned.
    roteiro.Inicia();
    const int codigo = ExecutaVendalo(app);
    (void)codigo;
    EXPECT_TRUE(roteiro.Falha.empty()) << roteiro.Falha;
    EXPECT_TRUE(roteiro.Completo());
    for (const std::string& m : Mensagens())
        ADD_FAILURE() << "message: " << m;
}

} // namespace
