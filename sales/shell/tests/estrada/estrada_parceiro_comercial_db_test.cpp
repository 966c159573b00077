// The customer's commercial settings through the real program: the demo person opened from the menu, its default
// seller changed on "Vendas" of the financial page, a bonus quantity and an agreement typed in their grids (an
// agreement above 100 % first set back to 0, then its product's reference through the grade search), the save, and the
// customer read again with what was typed. Pictures under screenshots/parceiro-comercial.
#include "sales/shell/tests/estrada/EstradaParceiro.h"

#include "platform/data/TDataSet.h"
#include "platform/data/TDataSetModel.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TLookupComboBox.h"
#include "sales/app/ModulosVendalo.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/KVFPARCEIRO.h"
#include "sales/foundation/KVDDB.h"
#include "sales/shell/Inicializacao.h"
#include "sales/shell/Sessao.h"

#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using namespace korvel::test::estrada;

// Steers the running program through waiting conditions and actions, checking each edit first in
// the screen's datasets, then in the database and finally in a fresh read of the customer. A grid
// edit takes three moves: click the cell and press F2, wait for its editor to be visible, then
// type with DigitaCelula and wait for the field to change. The fixture keeps the screen pointer
// that the steps share, set once the partner screen is open. The message list must be empty at
// most checkpoints, so a step that provokes a message clears it afterwards. Two handlers
// registered before the start deal with dialogs that may cut in between the steps.
class EstradaParceiroComercial : public TEstradaParceiro {
protected:
    EstradaParceiroComercial() : TEstradaParceiro("parceiro-comercial") {}

    // The cell's editor open with its text replaced by pTexto, and Enter.
    static void DigitaCelula(QLineEdit* pEditor, const char* pTexto) {
        // The editor must already be on screen: each call is made from a step that waited for it
        // to be visible. The old content is selected first, so typing replaces it.
        QTest::keyClick(pEditor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(pEditor, QString::fromUtf8(pTexto));
        QTest::keyClick(pEditor, Qt::Key_Return);
    }
    static std::string Valor(const std::string& pSql) { return korvel::test::Scalar(dmGeral().Db, pSql, "<nenhum>"); }

    // Null until the step that waits for the partner screen fills it. It is a member, so
    // FotoTela's neighbours among the steps and the lambda carrega all read the same pointer.
    TfrmParceiro* tela = nullptr;
};

TEST_F(EstradaParceiroComercial, ASellerABonusAndAnAgreementAreTypedSavedAndReadAgain) {
    QApplication& app = korvel::test::UiApp();
    app.setQuitOnLastWindowClosed(true);
    RegistraModulosVendalo();

    auto semModal = [] { return QApplication::activeModalWidget() == nullptr; };
    // Used twice, for the first opening and for the reading after the save. It needs tela already
    // set, and leaving the field with Tab starts the load, so both uses are followed by a wait for
    // edit mode.
    const auto carrega = [&] {
        Digita(tela->Controle<QLineEdit>("EditCodigo"), "EditCodigo", "7001");
        Tecla(Qt::Key_Tab);
    };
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
             QTest::mouseClick(arvore->viewport(), Qt::LeftButton, Qt::NoModifier,
                               arvore->visualItemRect(achados.front()).center());
         }},
        {"tela de parceiros", [&] { return semModal() && Parceiro() != nullptr; },
         [&] {
             tela = dynamic_cast<TfrmParceiro*>(Parceiro());
             ASSERT_NE(tela, nullptr);
             // The list holds numbers counted from 1 and the array starts at 0: permission 158 is
             // at index 157. They are granted before carrega, so they are in force when the
             // customer is read.
             for (int n : {158, 159, 165, 166, 167, 192, 198, 255})
                 Sessao().Permissoes[n - 1] = true;
             carrega();
         }},
        {"cliente carregado", [&] { return semModal() && tela->EmEdicao(); },
         [&] { ClicaAba(tela->Controle<QTabWidget>("Fichario"), pgFinanceiro); }},
        {"financeiro", [&] { return tela->Controle<QTabWidget>("Fichario")->currentIndex() == pgFinanceiro; },
         [&] {
             // Finds the inner tab through its page widget, so the position of the page inside
             // pg_fin is not fixed here.
             ClicaAba(tela->Controle<QTabWidget>("pg_fin"),
                      tela->Controle<QTabWidget>("pg_fin")->indexOf(Acha(tela, "tsVendas")));
         }},
        {"vendas", [&] { return tela->Controle<TLookupComboBox>("cmbVendedor")->isVisible(); },
         [&] {
             EXPECT_TRUE(Mensagens().empty());
             // The starting point: the plan stays as it is and the seller is about to change, so
             // both are checked before typing.
             EXPECT_EQ(Texto(tela->Controle<TLookupComboBox>("cmbPlanos")->currentText()), "AVISTA CAD");
             EXPECT_EQ(Texto(tela->Controle<TLookupComboBox>("cmbVendedor")->currentText()), "CARLOSV");
             FotoTela("vendas");
             Clica(tela->Controle<TLookupComboBox>("cmbVendedor")->lineEdit(), "cmbVendedor");
             // Selects the current name so that the new one replaces it. Tab then leaves the
             // field, and the next step waits for the dataset to hold code 000070 and not merely
             // for the text in the box.
             QTest::keyClick(tela->Controle<TLookupComboBox>("cmbVendedor")->lineEdit(), Qt::Key_A,
                             Qt::ControlModifier);
             QTest::keyClicks(tela->Controle<TLookupComboBox>("cmbVendedor")->lineEdit(), "PROSPECTA");
             Tecla(Qt::Key_Tab);
         }},
        {"vendedor escolhido", [&] { return tela->Dados().Clientes.FieldByName("CODVEN").AsString() == "000070"; },
         [&] { ClicaAba(tela->Controle<QTabWidget>("Fichario"), pgBonus); }},
        {"bonus", [&] { return tela->Controle<TDbGrid>("gridBonus")->isVisible(); },
         [&] {
             EXPECT_TRUE(Mensagens().empty());
             EXPECT_EQ(tela->Dados().qrBonus.RecordCount(), 1);
             FotoTela("bonus");
             // Row 0 is the single bonus of this customer, as checked above. F2 opens the cell's
             // editor, and the next step waits until it is visible.
             ClicaCelula(tela->Controle<TDbGrid>("gridBonus"), 0, "QTDBON");
             Tecla(Qt::Key_F2);
         }},
        {"bonus em edicao", [&] { return tela->Controle<QLineEdit>("cb_Qtdbon")->isVisible(); },
         [&] { DigitaCelula(tela->Controle<QLineEdit>("cb_Qtdbon"), "4"); }},
        {"bonus digitado", [&] { return tela->Dados().qrBonus.FieldByName("QTDBON").AsFloat() == 4; },
         [&] { ClicaAba(tela->Controle<QTabWidget>("Fichario"), pgAcordos); }},
        {"acordos", [&] { return tela->Controle<TDbGrid>("gdDesconto")->isVisible(); },
         [&] {
             EXPECT_TRUE(Mensagens().empty());
             // The agreement's product before the edit; it is replaced further down by typing
             // another reference.
             EXPECT_EQ(tela->Dados().qrDesCon.FieldByName("REFPRO").AsString(), "CAD-200-UN");
             FotoTela("acordos");
             ClicaCelula(tela->Controle<TDbGrid>("gdDesconto"), 0, "ACORDO");
             Tecla(Qt::Key_F2);
         }},
        {"acordo em edicao", [&] { return tela->Controle<QLineEdit>("cb_acordo")->isVisible(); },
         [&] { DigitaCelula(tela->Controle<QLineEdit>("cb_acordo"), "150"); }},
        {"acordo acima de 100", [&] { return !Mensagens().empty(); },
         [&] {
             EXPECT_EQ(Mensagens(), std::vector<std::string>{"O percentual de acordo não pode ser maior que 100!"});
             // 150 is over the limit of 100, so the field falls back to 0 instead of keeping the
             // earlier or the typed value.
             EXPECT_EQ(tela->Dados().qrDesCon.FieldByName("ACORDO").AsFloat(), 0);
             // The refusal was expected. Left in the list, it would fail the next check that no
             // message has arrived.
             ambiente_->Mensagens.clear();
             // The cell has to be selected and opened again, because Enter ended the previous
             // edit.
             ClicaCelula(tela->Controle<TDbGrid>("gdDesconto"), 0, "ACORDO");
             Tecla(Qt::Key_F2);
         }},
        {"acordo de novo", [&] { return tela->Controle<QLineEdit>("cb_acordo")->isVisible(); },
         [&] { DigitaCelula(tela->Controle<QLineEdit>("cb_acordo"), "8"); }},
        {"acordo digitado", [&] { return tela->Dados().qrDesCon.FieldByName("ACORDO").AsFloat() == 8; },
         [&] {
             EXPECT_TRUE(Mensagens().empty());
             // Same row, another column: the 8 % stays and the product of the agreement changes.
             ClicaCelula(tela->Controle<TDbGrid>("gdDesconto"), 0, "REFPRO");
             Tecla(Qt::Key_F2);
         }},
        {"referencia em edicao", [&] { return tela->Controle<TComboDlg>("cdRefProDes")->isVisible(); },
         [&] { DigitaCelula(tela->Controle<TComboDlg>("cdRefProDes"), "CAN-AZ-UN"); }},
        {"produto escolhido", [&] { return tela->Dados().qrDesCon.FieldByName("CODMAT").AsString() == "007102"; },
         [&] {
             // Just the reference was typed; the code 007102 and this description were filled in
             // from the product found.
             EXPECT_EQ(tela->Dados().qrDesCon.FieldByName("DESMAT").AsString(), "CANETA ESFEROGRÁFICA AZUL");
             EXPECT_TRUE(Mensagens().empty());
             FotoTela("acordo-digitado");
             Clica(tela->Controle<QToolButton>("OKBtn"), "OKBtn");
         }},
        {"gravado", [&] { return semModal() && !tela->EmEdicao(); },
         [&] {
             EXPECT_TRUE(Mensagens().empty());
             // Key shared by the three queries. The code typed as 7001 is stored with two blanks
             // in front, six characters in all.
             const std::string chave = "FILCLI = '001' AND CODCLI = '  7001'";
             // Branch and code are joined on each side of the bar: 001 with seller 000070, then
             // 001 with plan 901 after three blanks of padding. The seller is the new one, the
             // plan must not have moved.
             EXPECT_EQ(Valor("SELECT FILVEN || CODVEN || '|' || FILPLA || CODPLA FROM KV_CLI WHERE " + chave),
                       "001000070|001   901");
             // The sold quantity of 10 was not edited and must survive the save; the bonus shows
             // the typed 4, with the four decimals of the column.
             EXPECT_EQ(Valor("SELECT QTDVEN || '/' || QTDBON FROM KV_BONXCLI WHERE " + chave), "10.0000/4.0000");
             // Type P followed by the accepted 8, and the product chosen through the reference.
             // Neither the 150 nor the 0 that replaced it may be left.
             EXPECT_EQ(Valor("SELECT TIPACO || ACORDO || '|' || CODMAT FROM KV_DESXCLI WHERE " + chave),
                       "P8.0000|007102");
             // The screen stays open and the same code is entered again, so the values checked
             // next come from a new load and not from the edit that was just saved.
             Clica(tela->Controle<QLineEdit>("EditCodigo"), "EditCodigo");
             carrega();
         }},
        {"lido de novo", [&] { return semModal() && tela->EmEdicao(); },
         [&] {
             ClicaAba(tela->Controle<QTabWidget>("Fichario"), pgAcordos);
             EXPECT_EQ(tela->Dados().qrDesCon.FieldByName("ACORDO").AsFloat(), 8);
             EXPECT_EQ(tela->Dados().qrBonus.FieldByName("QTDBON").AsFloat(), 4);
             EXPECT_EQ(Texto(tela->Controle<TLookupComboBox>("cmbVendedor")->currentText()), "PROSPECTA");
             FotoTela("lido-de-novo");
             // The answer is prepared before the click, because undoing asks for confirmation. The
             // edit has to be abandoned before Esc can close the screen.
             ambiente_->Respostas = {idYes};
             Clica(tela->Controle<QToolButton>("BtnDesfaz"), "BtnDesfaz");
         }},
        {"abandonado", [&] { return semModal() && !tela->EmEdicao(); },
         [&] {
             // Drops what the undo said; the loop after the run counts each message still in the
             // list as a failure.
             ambiente_->Mensagens.clear();
             Clica(tela->Controle<QLineEdit>("EditCodigo"), "EditCodigo");
             Tecla(Qt::Key_Escape);
         }},
        {"tela fechada", [&] { return Parceiro() == nullptr; }, [&] {}},
    };
    passos.insert(passos.end(), resto.begin(), resto.end());
    TRoteiro roteiro(std::move(passos));
    // the workstation asks the password at each partner read
    RespondeAutorizacao(roteiro, "GERENTE", "Balcao48");
    // the save asks the registration's questionnaire: left without answers
    roteiro.Interrupcao("frmRespQuest", [this](QWidget* pDialogo) {
        // The answer goes in before btSair is clicked, for the question that leaving the
        // questionnaire raises. The messages are emptied afterwards, so that the step checking the
        // saved data finds none.
        ambiente_->Respostas = {idNo};
        Clica(Acha(pDialogo, "btSair"), "btSair");
        ambiente_->Mensagens.clear();
    });
    // Both handlers are registered by now. They must be there before the script starts, as the
    // first customer read may already ask for the password.
    roteiro.Inicia();
    const int codigo = ExecutaVendalo(app);
    EXPECT_TRUE(roteiro.Falha.empty()) << roteiro.Falha;
    (void)codigo;
    // The expected messages were cleared along the way, so whatever remains here was not foreseen
    // and is reported one by one.
    for (const std::string& m : Mensagens())
        ADD_FAILURE() << "message: " << m;
}

} // namespace
