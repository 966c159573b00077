// The customer's pharmacy lists, linked partners and loyalty programme through the real program: the demo person
// opened from the menu; a disease code that does not exist typed and refused, a known one typed; a drug chosen in
// its look-up opened by F4; on the financial page the linked partner shown, the guarantor typed, the cheque-limit
// switch cleared, the indicator shown on the sales page and a programme chosen in the loyalty tree combo; the
// grouped billing chosen on the current-account page; then the save, read back from the database. Pictures under
// screenshots/parceiro-vinculos.
#include "sales/shell/tests/estrada/EstradaParceiro.h"

#include "platform/data/TDataSetModel.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "platform/ui/TreeComboBox.h"
#include "sales/app/ModulosVendalo.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/KVFPARCEIRO.h"
#include "sales/customers/PesquisaDescricao.h"
#include "sales/foundation/KVDDB.h"
#include "sales/shell/Inicializacao.h"
#include "sales/shell/Sessao.h"

#include "platform/db/TDbQuery.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using namespace korvel::test::estrada;

// Takes a demo customer through several pages of the registration in one session and checks the
// result in two places. While the form is open, the steps compare its controls and datasets; after
// the save, SQL reads the same values from the tables. Each step waits for a condition, such as an
// open dialog, a closed list or a filled field, and then acts, so each action prepares the next
// condition. What is chosen along the way stays in the form until the single save near the end, so
// the final checks depend on all the earlier pages.
class EstradaParceiroVinculos : public TEstradaParceiro {
protected:
    EstradaParceiroVinculos() : TEstradaParceiro("parceiro-vinculos") {}

    // The marker passed as third argument differs from all the values expected below, so it cannot
    // pass for one of them.
    static std::string Valor(const std::string& pSql) { return korvel::test::Scalar(dmGeral().Db, pSql, "<nenhum>"); }
    // Sends the text key by key to the widget that has the focus at that moment, so the keys after
    // the first reach the cell editor it opened. ASCII only, as each byte becomes one key.
    static void Escreve(const char* pTexto) {
        for (const char* c = pTexto; *c; ++c)
            QTest::keyClick(QApplication::focusWidget(), *c);
    }
    // Finds a page by the object name of its widget, so neither captions nor the position of the
    // page matter. Returns the first match, or -1 when there is none.
    static int IndiceAba(QTabWidget* pAbas, const char* pNome) {
        for (int i = 0; i < pAbas->count(); ++i)
            if (pAbas->widget(i)->objectName() == QLatin1String(pNome))
                return i;
        return -1;
    }
};

TEST_F(EstradaParceiroVinculos, PharmacyListsLinkedPartnersAndLoyaltyOfADemoCustomer) {
    QApplication& app = korvel::test::UiApp();
    app.setQuitOnLastWindowClosed(true);
    RegistraModulosVendalo();

    auto semModal = [] { return QApplication::activeModalWidget() == nullptr; };
    // A local captured by reference: the steps are built while it is still null and see the form
    // once the "tela de parceiros" step has assigned it. It must outlive the run of the script.
    TfrmParceiro* tela = nullptr;
    std::vector<TPasso> passos = Login("GERENTE", "Balcao48");
    const std::vector<TPasso> demais = {
        {"janela principal", [&] { return semModal() && frmMenu() && Sessao().Conectado; },
         [&] { Clica(Acha(frmMenu(), "ImgMenuCom"), "ImgMenuCom"); }},
        {"menu aberto", [&] { return Acha(frmMenu(), "pn_menu") && Acha(frmMenu(), "pn_menu")->isVisible(); },
         [&] {
             auto* arvore = Acha<QTreeWidget>(frmMenu(), "TreeMenu");
             ASSERT_NE(arvore, nullptr);
             // The search covers nested entries and must give one hit, the one clicked below.
             const auto achados = arvore->findItems("Cadastro", Qt::MatchExactly | Qt::MatchRecursive);
             ASSERT_EQ(achados.size(), 1);
             // The click point is taken from the visible rectangle, so the item has to be inside
             // the viewport.
             arvore->scrollToItem(achados.front());
             QTest::mouseClick(arvore->viewport(), Qt::LeftButton, Qt::NoModifier,
                               arvore->visualItemRect(achados.front()).center());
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
             // A hidden tab could not be clicked, so its visibility is required before going on.
             ASSERT_TRUE(tela->Controle<QTabWidget>("Fichario")->isTabVisible(pgPersonalizado));
             ClicaAba(tela->Controle<QTabWidget>("Fichario"), pgPersonalizado);
         }},
        {"farmacia",
         [&] {
             // Both conditions are needed, since the step goes straight on to the grid inside the
             // page.
             return tela->Controle<QTabWidget>("Fichario")->currentIndex() == pgPersonalizado &&
                    tela->Controle<TDbGrid>("grdoe")->isVisible();
         },
         [&] {
             // One disease and one drug exist at the start, so the rows added below are row 1 in
             // both grids, and the database must end with two of each.
             EXPECT_EQ(tela->Dados().qrdoe.RecordCount(), 1);
             EXPECT_EQ(tela->Dados().qrdru.RecordCount(), 1);
             Clica(tela->Controle<QToolButton>("btIncluidoe"), "btIncluidoe");
             // Return after the code closes the entry and has it checked; the next step waits for
             // the resulting message.
             ClicaCelula(tela->Controle<TDbGrid>("grdoe"), 1, "CODCID");
             Escreve("Z99");
             Tecla(Qt::Key_Return);
         }},
        {"doenca recusada", [&] { return semModal() && !Mensagens().empty(); },
         [&] {
             FotoTela("doenca-recusada");
             EXPECT_EQ(Mensagens(), std::vector<std::string>{"Código não existe!"});
             // The refused code leaves the field null, so the same row can take the next attempt
             // and no further line is added.
             EXPECT_TRUE(tela->Dados().qrdoe.FieldByName("CODCID").IsNull());
             // Emptied after the check, as later steps require that no message has appeared since.
             ambiente_->Mensagens.clear();
             ClicaCelula(tela->Controle<TDbGrid>("grdoe"), 1, "CODCID");
             Escreve("E11");
             Tecla(Qt::Key_Return);
         }},
        {"doenca aceita", [&] { return semModal() && !tela->Dados().qrdoe.FieldByName("DESCID").AsString().empty(); },
         [&] {
             // Only the code was typed; the description is filled in from it, and its arrival is
             // what this step waited for.
             EXPECT_EQ(tela->Dados().qrdoe.FieldByName("DESCID").AsString(),
                       "Diabetes mellitus não insulino-dependente");
             Clica(tela->Controle<QToolButton>("btIncluidru"), "btIncluidru");
             ClicaCelula(tela->Controle<TDbGrid>("grdru"), 1, "CODDRO");
             // The key is handed to Depois instead of being pressed inside the step; the next
             // condition then waits for the look-up to be the active modal window.
             Depois([] { Tecla(Qt::Key_F4); });
         }},
        {"pesquisa de remedios", [&] { return ModalDe("frmlcdro"); },
         [&] {
             QWidget* busca = QApplication::activeModalWidget();
             Digita(Acha(busca, "edInicia"), "edInicia", "METF");
             // Inside the look-up the same key starts the search for the typed beginning; the next
             // step waits for its result.
             Tecla(Qt::Key_F4);
         }},
        {"remedio na lista",
         [&] {
             // The cast gives null when another window, or none, is active, and the dataset must
             // be open before its count is asked for. One record means that OK needs no choice of
             // row.
             auto* busca = dynamic_cast<TfrmPesquisaDescricao*>(QApplication::activeModalWidget());
             return busca && busca->gd_pesq->DataSet()->Active() && busca->gd_pesq->DataSet()->RecordCount() == 1;
         },
         [&] {
             Foto("pesquisa-remedios");
             Clica(dynamic_cast<TfrmPesquisaDescricao*>(QApplication::activeModalWidget())->bt_ok, "bt_ok");
         }},
        {"remedio escolhido", [&] { return semModal() && tela->Dados().qrdru.FieldByName("CODDRO").AsInteger() == 1; },
         [&] {
             FotoTela("farmacia");
             // The drug's code was taken over from the look-up, and the description must belong to
             // it.
             EXPECT_EQ(tela->Dados().qrdru.FieldByName("DESDRO").AsString(), "METFORMINA 850MG");
             ClicaAba(tela->Controle<QTabWidget>("Fichario"), pgFinanceiro);
         }},
        {"financeiro",
         [&] { return semModal() && tela->Controle<QTabWidget>("Fichario")->currentIndex() == pgFinanceiro; },
         [&] {
             // Starts from the first inner page, whichever one was open.
             ClicaAba(tela->Controle<QTabWidget>("pg_fin"), 0);
             EXPECT_EQ(Texto(tela->Controle<QLineEdit>("edNomVin")->text()), "PAPELARIA CAPIXABA LTDA");
             // the guarantor chosen by branch and typed by code: found without the search
             Clica(tela->Controle<TMappedComboBox>("cb_FilFia"), "cb_FilFia");
         }},
        {"filiais", [&] { return tela->Controle<TMappedComboBox>("cb_FilFia")->view()->isVisible(); },
         [&] {
             int filial = -1;
             // Keeps the first item whose text contains 001; the test on filial stops a later
             // match from replacing it.
             for (int i = 0; i < tela->Controle<TMappedComboBox>("cb_FilFia")->count(); ++i)
                 if (tela->Controle<TMappedComboBox>("cb_FilFia")->Items()[i].find("001") != std::string::npos &&
                     filial < 0)
                     filial = i;
             // With -1 the loop below would press no arrow and Return would take the first branch.
             ASSERT_GE(filial, 0);
             // Home gives a fixed starting point, whatever was selected before. From there an item
             // at index 2, for example, takes two presses of the down arrow.
             Tecla(Qt::Key_Home);
             for (int i = 0; i < filial; ++i)
                 Tecla(Qt::Key_Down);
             Tecla(Qt::Key_Return);
         }},
        {"filial do fiador", [&] { return !tela->Controle<TMappedComboBox>("cb_FilFia")->view()->isVisible(); },
         [&] {
             // Value() gives the mapped code, not the text shown in the list, so it can be
             // compared with 001 directly.
             EXPECT_EQ(tela->Controle<TMappedComboBox>("cb_FilFia")->Value(), "001");
             // Leaving the field with Tab triggers the search by code within the branch just
             // chosen; the next step waits for the name to be filled in.
             Digita(tela->Controle<QLineEdit>("cd_CodFia"), "cd_CodFia", "7003");
             Tecla(Qt::Key_Tab);
         }},
        {"fiador", [&] { return semModal() && !tela->Controle<QLineEdit>("ed_fiador")->text().isEmpty(); },
         [&] {
             EXPECT_EQ(Texto(tela->Controle<QLineEdit>("ed_fiador")->text()), "ROBERTO CARLOS");
             // The box must start ticked, because the click toggles it; the saved F depends on
             // that.
             EXPECT_TRUE(tela->Controle<QCheckBox>("DBNAODIV")->isChecked());
             Clica(tela->Controle<QCheckBox>("DBNAODIV"), "DBNAODIV");
             FotoTela("financeiro");
             // The limit is empty here and must be stored as null, which the final query shows as
             // a dash.
             EXPECT_TRUE(tela->Controle<TDbEdit>("ed_limiteche")->text().isEmpty());
             ClicaAba(tela->Controle<QTabWidget>("pg_fin"),
                      IndiceAba(tela->Controle<QTabWidget>("pg_fin"), "tsVendas"));
         }},
        {"vendas", [&] { return semModal() && tela->Controle<QLineEdit>("edNomGui")->isVisible(); },
         [&] {
             EXPECT_EQ(Texto(tela->Controle<QLineEdit>("edNomGui")->text()), "ROBERTO CARLOS");
             ClicaAba(tela->Controle<QTabWidget>("pg_fin"),
                      IndiceAba(tela->Controle<QTabWidget>("pg_fin"), "tsFidelizacao"));
         }},
        {"fidelizacao", [&] { return semModal() && tela->Controle<TTreeComboBox>("fcTreeCombo")->isVisible(); },
         [&] {
             FotoTela("fidelizacao");
             EXPECT_EQ(Texto(tela->Controle<QPlainTextEdit>("MemoFidelizacao")->toPlainText()),
                       "Caminho das imagens não encontrado: ");
             EXPECT_EQ(tela->Controle<TTreeComboBox>("fcTreeCombo")->Text(), "CLIENTE PRATA");
             // The combo is a composite control, and its inner button is the part that opens the
             // tree.
             auto* botao = tela->Controle<TTreeComboBox>("fcTreeCombo")->findChild<QToolButton*>();
             ASSERT_NE(botao, nullptr);
             Clica(botao, "fcTreeCombo");
         }},
        {"programas", [&] { return tela->Controle<TTreeComboBox>("fcTreeCombo")->PopupVisible(); },
         [&] {
             Foto("programas");
             QTreeWidget* arvore = tela->Controle<TTreeComboBox>("fcTreeCombo")->Tree();
             // Without the recursive flag just the top level is searched, so the programme must be
             // a root item of this tree.
             const auto achados = arvore->findItems("CLIENTE OURO", Qt::MatchExactly);
             ASSERT_EQ(achados.size(), 1);
             QTest::mouseClick(arvore->viewport(), Qt::LeftButton, Qt::NoModifier,
                               arvore->visualItemRect(achados.front()).center());
         }},
        {"programa escolhido", [&] { return !tela->Controle<TTreeComboBox>("fcTreeCombo")->PopupVisible(); },
         [&] {
             FotoTela("programa-escolhido");
             EXPECT_EQ(tela->Controle<TTreeComboBox>("fcTreeCombo")->Text(), "CLIENTE OURO");
             // The choice must reach the customer's dataset as a code; the final query looks for
             // the same 1 in CODFID.
             EXPECT_EQ(tela->Dados().Clientes.FieldByName("CODFID").AsInteger(), 1);
             // The list was last cleared after the refused disease code, so this covers the
             // look-up and the financial pages as well.
             EXPECT_TRUE(Mensagens().empty());
             ClicaAba(tela->Controle<QTabWidget>("Fichario"), pgContaCorrente);
         }},
        {"conta corrente", [&] { return semModal() && tela->Controle<TMappedComboBox>("DBGLOBAL")->isVisible(); },
         [&] {
             // Makes sure that the choice below really changes the value.
             EXPECT_EQ(Texto(tela->Controle<TMappedComboBox>("DBGLOBAL")->currentText()), "Individual");
             Clica(tela->Controle<TMappedComboBox>("DBGLOBAL"), "DBGLOBAL");
         }},
        {"formas de faturamento", [&] { return tela->Controle<TMappedComboBox>("DBGLOBAL")->view()->isVisible(); },
         [&] {
             // Home goes to the first item, which must be the grouped billing; the dataset is
             // expected to hold G afterwards.
             Tecla(Qt::Key_Home);
             Tecla(Qt::Key_Return);
         }},
        {"agrupado", [&] { return !tela->Controle<TMappedComboBox>("DBGLOBAL")->view()->isVisible(); },
         [&] {
             FotoTela("agrupado");
             // the customer has a link: the grouped billing is kept
             EXPECT_EQ(tela->Dados().Clientes.FieldByName("GLOBAL").AsString(), "G");
             EXPECT_TRUE(Mensagens().empty());
             // F12 starts the save. It is passed to Depois, as F4 was, because a dialog may open
             // while the key is being handled.
             Depois([] { Tecla(Qt::Key_F12); });
         }},
        // the save may ask the customer the registration's questionnaire: left without answers
        {"questionario", [&] { return ModalDe("frmRespQuest") || (semModal() && !tela->EmEdicao()); },
         [&] {
             // The condition is met either by the questionnaire or by a finished save, so the step
             // asks again which one it is. When the save has already ended there is nothing to do
             // and the next step follows.
             if (ModalDe("frmRespQuest")) {
                 // The answer is ready before the click, since leaving the questionnaire raises a
                 // question.
                 ambiente_->Respostas = {idNo};
                 Clica(Acha(QApplication::activeModalWidget(), "btSair"), "btSair");
             }
         }},
        {"gravado", [&] { return semModal() && !tela->EmEdicao(); },
         [&] {
             FotoTela("gravado");
             // Starts with a blank and includes the WHERE, so it can be appended to each query as
             // it stands.
             const std::string chave = " WHERE FILCLI = '001' AND CODCLI = '  7001'";
             // The order inside the aggregate makes the text predictable. E11 was typed here, I10
             // is the disease already present; likewise drug 1 was chosen here and 3 was there
             // before.
             EXPECT_EQ(Valor("SELECT STRING_AGG(CODCID, ',' ORDER BY CODCID) FROM KV_DOE" + chave), "E11,I10");
             EXPECT_EQ(Valor("SELECT STRING_AGG(TO_CHAR(CODDRO), ',' ORDER BY CODDRO) FROM KV_DRU" + chave), "1,3");
             // Joins the fields into one text so that a single comparison covers them: linked
             // partner, guarantor, switch, limit, programme and billing. COALESCE gives a null
             // limit a visible dash. Branch 001 and the code padded to six characters give "001
             // 7002".
             EXPECT_EQ(Valor("SELECT FILVIN || CODVIN || '|' || FILFIA || CODFIA || '|' || NAODIV || '|' || "
                             "COALESCE(TO_CHAR(LIMCHE), '-') || '|' || CODFID || '|' || GLOBAL FROM KV_CLI" +
                             chave),
                       "001  7002|001  7003|F|-|1|G");
             // Messages of the save are dropped here; those raised while closing would still reach
             // the loop at the end.
             ambiente_->Mensagens.clear();
             Clica(tela->Controle<QLineEdit>("EditCodigo"), "EditCodigo");
             Tecla(Qt::Key_Escape);
         }},
        {"tela fechada", [&] { return Parceiro() == nullptr; }, [&] { Foto("fechada"); }},
    };
    // The list built above is const, so its steps are copied behind the login steps; passos is
    // then moved into the script and not used again.
    passos.insert(passos.end(), demais.begin(), demais.end());
    TRoteiro roteiro(std::move(passos));
    // the workstation asks the password at each partner read
    RespondeAutorizacao(roteiro, "GERENTE", "Balcao48");
    roteiro.Inicia();
    // The script has been started by now and does its work during this call. The exit code is not
    // judged.
    const int codigo = ExecutaVendalo(app);
    (void)codigo;
    EXPECT_TRUE(roteiro.Falha.empty()) << roteiro.Falha;
    // An empty failure text alone would also fit a session cut short, so the script must have
    // reached its last step.
    EXPECT_TRUE(roteiro.Completo());
    // Reports each leftover message by its text, which shows at once which dialog was not
    // expected.
    for (const std::string& m : Mensagens())
        ADD_FAILURE() << "message: " << m;
}

} // namespace
