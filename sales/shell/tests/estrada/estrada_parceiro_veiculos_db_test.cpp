// The partner registration's vehicles and contacts through the real program: a demo customer typed by code, the
// vehicle of another customer typed and transferred, a plate out of the national format refused, the "Ativo"
// column inverted from its menu; on the contacts, collect-products refused for a person's relative, a bad e-mail
// refused and, without permission 32, the down arrow kept off the next row. Pictures under
// screenshots/parceiro-veiculos.
#include "sales/shell/tests/estrada/EstradaParceiro.h"

#include "platform/data/TDataSet.h"
#include "platform/data/TDataSetModel.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/ui/TDbGrid.h"
#include "sales/app/ModulosVendalo.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/KVFPARCEIRO.h"
#include "sales/shell/Inicializacao.h"
#include "sales/shell/Sessao.h"

#include <QMenu>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using namespace korvel::test::estrada;

// Drives the vehicle and contact grids by mouse and keyboard, as a list of steps that each wait
// for a condition and then act. Each entry is checked twice: by the message shown and by the field
// left in the form's in-memory datasets. Several conditions just wait for a message to appear, so
// each step that has checked one must clear the list before provoking the next. Questions are
// answered from a queue filled before the action that raises them. The session ends by abandoning
// the changes, so nothing is read back from the database.
class EstradaParceiroVeiculos : public TEstradaParceiro {
protected:
    EstradaParceiroVeiculos() : TEstradaParceiro("parceiro-veiculos") {}

    // Keys typed into whatever holds the focus, one by one, as the editor opens on the first.
    static void Escreve(const char* pTexto) {
        // The focus is asked for again at each character: the first key goes to the grid and the
        // following ones to the editor it opened. The text must be ASCII, because a UTF-8 letter
        // of two bytes would be sent as two keys.
        for (const char* c = pTexto; *c; ++c)
            QTest::keyClick(QApplication::focusWidget(), *c);
    }
    // Reads the current row of the dataset in memory, so the result depends on where the cursor
    // stands and includes changes not yet saved.
    std::string Veiculo(const char* pCampo) { return tela->Dados().Veiculo.FieldByName(pCampo).AsString(); }

    // Set by the "tela de parceiros" step and not owned here; the steps before that one must not
    // use it.
    TfrmParceiro* tela = nullptr;
};

TEST_F(EstradaParceiroVeiculos, VehiclesAndContactsAreWorkedThroughTheWindow) {
    QApplication& app = korvel::test::UiApp();
    app.setQuitOnLastWindowClosed(true);
    RegistraModulosVendalo();

    // True while no modal dialog is open, that is, when the windows beneath can take clicks again.
    auto semModal = [] { return QApplication::activeModalWidget() == nullptr; };
    std::vector<TPasso> passos = Login("GERENTE", "Balcao48");
    const std::vector<TPasso> resto = {
        {"janela principal", [&] { return semModal() && frmMenu() && Sessao().Conectado; },
         [&] { Clica(Acha(frmMenu(), "ImgMenuCom"), "ImgMenuCom"); }},
        {"menu aberto", [&] { return Acha(frmMenu(), "pn_menu") && Acha(frmMenu(), "pn_menu")->isVisible(); },
         [&] {
             auto* arvore = Acha<QTreeWidget>(frmMenu(), "TreeMenu");
             ASSERT_NE(arvore, nullptr);
             // Searches all levels of the tree and insists on a single hit, because front() is
             // clicked without a further check.
             const auto achados = arvore->findItems("Cadastro", Qt::MatchExactly | Qt::MatchRecursive);
             ASSERT_EQ(achados.size(), 1);
             // Brings the item into the viewport first; the rectangle of a hidden item would give
             // a point outside it.
             arvore->scrollToItem(achados.front());
             QTest::mouseClick(arvore->viewport(), Qt::LeftButton, Qt::NoModifier,
                               arvore->visualItemRect(achados.front()).center());
         }},
        {"tela de parceiros", [&] { return semModal() && Parceiro() != nullptr; },
         [&] {
             tela = dynamic_cast<TfrmParceiro*>(Parceiro());
             ASSERT_NE(tela, nullptr);
             Digita(tela->Controle<QLineEdit>("EditCodigo"), "EditCodigo", "7001");
             // Leaving the field with Tab makes the form look up the code; the next step waits
             // until the form is in edit mode.
             Tecla(Qt::Key_Tab);
         }},
        {"cliente carregado", [&] { return semModal() && tela->EmEdicao(); },
         [&] {
             QTabBar* abas = tela->Controle<QTabWidget>("Fichario")->tabBar();
             // The tab rectangle is in the coordinates of the tab bar, so the bar and not the tab
             // widget gets the click.
             QTest::mouseClick(abas, Qt::LeftButton, Qt::NoModifier, abas->tabRect(pgVeiculos).center());
         }},
        {"veiculos", [&] { return tela->Controle<QTabWidget>("Fichario")->currentIndex() == pgVeiculos; },
         [&] {
             EXPECT_TRUE(tela->Controle<TDbGrid>("grVeiculo")->isVisible());
             // The customer starts without vehicles, so the new line is row 0 and the counts
             // further down refer to the transferred one alone.
             EXPECT_EQ(tela->Dados().Veiculo.RecordCount(), 0);
             Clica(tela->Controle<QToolButton>("btIncluiVeiculo"), "btIncluiVeiculo");
             ClicaCelula(tela->Controle<TDbGrid>("grVeiculo"), 0, "PLACAS");
             // the plate of a vehicle of the company 7002, in lower case; the transfer is accepted
             ambiente_->Respostas = {idYes};
             // Typed in lower case on purpose: the check below expects LIV4321. The answer is
             // queued above, before Return, because the question comes up while the key is being
             // handled.
             Escreve("liv4321");
             Tecla(Qt::Key_Return);
         }},
        {"transferido", [&] { return !Mensagens().empty(); },
         [&] {
             FotoTela("veiculo-transferido");
             EXPECT_EQ(Mensagens(), std::vector<std::string>{"Este veículo já esta cadastrado para outro parceiro "
                                                             "(001/7002 - PAPELARIA CAPIXABA LTDA)\n\rDeseja "
                                                             "transferí-lo para o parceiro atual?"});
             EXPECT_EQ(Veiculo("PLACAS"), "LIV4321");
             // The vehicle now carries this customer's code, padded on the left to six characters.
             EXPECT_EQ(Veiculo("CODCLI"), "  7001");
             // The model was never typed here, so it must have come from the record of the
             // transferred vehicle.
             EXPECT_EQ(Veiculo("MODVEI"), "STRADA");
             // The transfer is still a pending update at this point, which is why it can be
             // abandoned at the end.
             EXPECT_TRUE(tela->Dados().qrDinVei.UpdatesPending());
             // Without this the step that waits for the plate's refusal would be met at once by
             // the old message.
             ambiente_->Mensagens.clear();
             // the down arrow past the last row adds the next one
             ClicaCelula(tela->Controle<TDbGrid>("grVeiculo"), 0, "MODVEI");
             Tecla(Qt::Key_Down);
         }},
        {"segunda linha", [&] { return tela->Dados().Veiculo.State() == dsInsert; },
         [&] {
             // The dataset is in insert state, yet the count stays at 1: the new row is not
             // counted before it is posted.
             EXPECT_EQ(tela->Dados().Veiculo.RecordCount(), 1);
             ClicaCelula(tela->Controle<TDbGrid>("grVeiculo"), 1, "PLACAS");
             // Seven characters, as in a valid plate, but two letters and five digits instead of
             // three and four, so the refusal concerns the pattern and not the length.
             Escreve("ab12345");
             Tecla(Qt::Key_Return);
         }},
        {"placa recusada", [&] { return !Mensagens().empty(); },
         [&] {
             FotoTela("placa-recusada");
             EXPECT_EQ(Mensagens(), std::vector<std::string>{"Placa fora do formato nacional: 3 letras e 4 dígitos"});
             // The refused text must not stay in the row.
             EXPECT_EQ(Veiculo("PLACAS"), "");
             ambiente_->Mensagens.clear();
             // the blank row goes; then the menu of the "Inverter seleção" button
             Clica(tela->Controle<QToolButton>("btIncluiVeiculo"), "btIncluiVeiculo");
             // Cancels directly on the dataset, so that a row still being inserted is dropped and
             // one vehicle remains for the inversion.
             tela->Dados().Veiculo.Cancel();
             Clica(tela->Controle<QToolButton>("bt_Inverter"), "bt_Inverter");
         }},
        {"menu inverter", [&] { return QApplication::activePopupWidget() == tela->Controle<QMenu>("pm_InvVei"); },
         [&] {
             FotoTela("menu-inverter");
             // The entry is found by object name, independent of its caption, and clicked at its
             // place within the menu.
             QAction* ativo = tela->Controle<QMenu>("pm_InvVei")->findChild<QAction*>("InvertercolunaAtivo1");
             ASSERT_NE(ativo, nullptr);
             QTest::mouseClick(tela->Controle<QMenu>("pm_InvVei"), Qt::LeftButton, Qt::NoModifier,
                               tela->Controle<QMenu>("pm_InvVei")->actionGeometry(ativo).center());
         }},
        {"ativo invertido", [&] { return QApplication::activePopupWidget() == nullptr; },
         [&] {
             FotoTela("veiculos");
             EXPECT_EQ(tela->Dados().Veiculo.RecordCount(), 1);
             // Veiculo() reads the current row, so the cursor is put on the one vehicle before its
             // flag is checked.
             tela->Dados().Veiculo.First();
             EXPECT_EQ(Veiculo("VEIATI"), "T");
             QTabBar* abas = tela->Controle<QTabWidget>("Fichario")->tabBar();
             QTest::mouseClick(abas, Qt::LeftButton, Qt::NoModifier, abas->tabRect(pgParentes).center());
         }},
        {"contatos", [&] { return tela->Controle<QTabWidget>("Fichario")->currentIndex() == pgParentes; },
         [&] {
             FotoTela("contatos");
             TDataSet& c = tela->Dados().Parentes;
             // The steps below click on row 0, and the count is compared again after the down
             // arrow.
             ASSERT_EQ(c.RecordCount(), 2);
             EXPECT_TRUE(tela->Controle<TDbGrid>("gdParentes")->isVisible());
             // the person's relative may not collect products
             ClicaCelula(tela->Controle<TDbGrid>("gdParentes"), 0, "RETPRO");
             // Space tries to tick the cell; the refusal must leave the field at F, as the next
             // step checks.
             Tecla(Qt::Key_Space);
         }},
        {"retira recusado", [&] { return !Mensagens().empty(); },
         [&] {
             EXPECT_EQ(Mensagens(),
                       std::vector<std::string>{"Não é permitido marcar Retira Produto em parentes de pessoa física."});
             EXPECT_EQ(tela->Dados().Parentes.FieldByName("RETPRO").AsString(), "F");
             ambiente_->Mensagens.clear();
             ClicaCelula(tela->Controle<TDbGrid>("gdParentes"), 0, "E_MAIL");
             // There is no @ in the text, so it cannot be an address.
             Escreve("helena.email");
             Tecla(Qt::Key_Return);
         }},
        {"email recusado", [&] { return !Mensagens().empty(); },
         [&] {
             FotoTela("email-recusado");
             EXPECT_EQ(Mensagens(), std::vector<std::string>{"O endereço de e-mail digitado não é válido."});
             // The extra text is built just when the comparison fails. Taking front() is possible
             // because this step waited for a message and clears the list afterwards.
             EXPECT_EQ(tela->Dados().Parentes.FieldByName("E_MAIL").AsString(), "")
                 << "state " << tela->Dados().Parentes.State() << " caption " << ambiente_->Mensagens.front().Caption
                 << " icon " << static_cast<int>(ambiente_->Mensagens.front().Icon) << " editor "
                 << (tela->Controle<TDbGrid>("gdParentes")->CellEditor() != nullptr);
             ambiente_->Mensagens.clear();
             // without permission 32 the down arrow moves along the row, not to the next one
             Sessao().Permissoes[31] = false;
             ClicaCelula(tela->Controle<TDbGrid>("gdParentes"), 0, "CONTAT");
             // The position is taken after the click, so the expected move is relative: same row,
             // next column. Permission 32 is the element at index 31, switched off above.
             const int linha = tela->Controle<TDbGrid>("gdParentes")->View()->currentIndex().row();
             const int coluna = tela->Controle<TDbGrid>("gdParentes")->View()->currentIndex().column();
             // Sent to the view itself, since the key is to be handled by the grid and not by a
             // cell editor.
             QTest::keyClick(tela->Controle<TDbGrid>("gdParentes")->View(), Qt::Key_Down);
             EXPECT_EQ(tela->Controle<TDbGrid>("gdParentes")->View()->currentIndex().row(), linha);
             EXPECT_EQ(tela->Controle<TDbGrid>("gdParentes")->View()->currentIndex().column(), coluna + 1);
             // Still two contacts: the arrow did not open a new row either.
             EXPECT_EQ(tela->Dados().Parentes.RecordCount(), 2);
             // The session is shared by the whole program, so the permission is given back before
             // the remaining steps.
             Sessao().Permissoes[31] = true;
             // the changes abandoned
             ambiente_->Respostas = {idYes};
             Clica(tela->Controle<QToolButton>("BtnDesfaz"), "BtnDesfaz");
         }},
        {"abandonado", [&] { return semModal() && !tela->EmEdicao(); },
         [&] {
             // The question appears because of the changes still pending, and the queued yes lets
             // the form leave edit mode.
             EXPECT_EQ(Mensagens(), std::vector<std::string>{"Foram alterados dados deste parceiro. Deseja "
                                                             "abandonar estas alterações?"});
             ambiente_->Mensagens.clear();
             Clica(tela->Controle<QLineEdit>("EditCodigo"), "EditCodigo");
             Tecla(Qt::Key_Escape);
         }},
        {"tela fechada", [&] { return Parceiro() == nullptr; }, [&] {}},
    };
    // Login steps first, then these; the first condition here already expects a connected session.
    passos.insert(passos.end(), resto.begin(), resto.end());
    TRoteiro roteiro(std::move(passos));
    // the workstation asks the password at each partner read
    RespondeAutorizacao(roteiro, "GERENTE", "Balcao48");
    roteiro.Inicia();
    // Runs the program with the script already started; the verdict comes from the script and the
    // messages, not from the exit code.
    const int codigo = ExecutaVendalo(app);
    (void)codigo;
    EXPECT_TRUE(roteiro.Falha.empty()) << roteiro.Falha;
    // Catches a program that ended early without any step reporting a failure.
    EXPECT_TRUE(roteiro.Completo());
    // The steps clear the messages they expected, so whatever is left here was not foreseen.
    for (const std::string& m : Mensagens())
        ADD_FAILURE() << "message: " << m;
}

} // namespace
