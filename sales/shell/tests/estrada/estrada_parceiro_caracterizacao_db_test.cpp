// The customer's characterisation and questionnaire on the road: GERENTE opens a demo customer, types values into
// the characterisation tree (one refused, one cut to its decimals), saves, and answers the questionnaire the save
// asks, first forgetting a required comment. The pictures go under screenshots/parceiro-caracterizacao.
#include "sales/shell/tests/estrada/EstradaParceiro.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/testsupport/TestSql.h"
#include "sales/app/ModulosVendalo.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/KVFCaraterizacaoCadastro.h"
#include "sales/customers/KVFPARCEIRO.h"
#include "sales/foundation/KVDDB.h"
#include "sales/shell/Inicializacao.h"
#include "sales/shell/Sessao.h"

#include <QHeaderView>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using namespace korvel::test::estrada;

// Plays a list of waiting conditions and actions against the running program, and then reads the
// database to see what the save wrote. The actions edit cells of the characteristics tree through
// EditaValor and answer the questionnaire in whichever modal dialog is active. They share the
// pointer to the partner screen, the list of received messages and the list of prepared answers.
// Messages are cleared before an action whose outcome is recognised by a new message, so the
// clearing and the following condition belong together. Authorisation requests are answered by a
// handler registered before the script starts.
class EstradaParceiroCaracterizacao : public TEstradaParceiro {
protected:
    EstradaParceiroCaracterizacao() : TEstradaParceiro("parceiro-caracterizacao") {}

    static std::string Valor(const std::string& pSql) { return korvel::test::Scalar(dmGeral().Db, pSql, "<nenhum>"); }
    // An option clicked on its box (a click right of a short caption misses it, as with a user's).
    static void MarcaOpcao(QWidget* pOpcao) {
        ASSERT_NE(pOpcao, nullptr);
        ASSERT_TRUE(pOpcao->isVisible());
        // The point is 8 pixels from the left edge at half height, so an option 20 pixels high is
        // clicked at (8, 10), whatever the width of the widget.
        QTest::mouseClick(pOpcao, Qt::LeftButton, Qt::NoModifier, QPoint(8, pOpcao->height() / 2));
    }
    // The value cell of a characteristic clicked and opened with F2, the text typed and confirmed with Enter.
    void EditaValor(TfrmCaraterizacaoCadastro& pFrame, const char* pCodigo, const char* pTexto) {
        QTreeWidgetItem* item = pFrame.Item(pCodigo);
        ASSERT_NE(item, nullptr) << pCodigo;
        QTreeWidget* arvore = pFrame.Inspector;
        // The row must be in view before its rectangle is taken, because the click is made in
        // viewport coordinates.
        arvore->scrollToItem(item);
        const QRect linha = arvore->visualItemRect(item);
        // Horizontally 20 pixels into column 1, where the value is; vertically the middle of the
        // row. With the column starting at 180, the click falls at x = 200.
        const QPoint ponto(arvore->header()->sectionPosition(1) + 20, linha.center().y());
        Clica(arvore->viewport(), "Inspector");
        QTest::mouseClick(arvore->viewport(), Qt::LeftButton, Qt::NoModifier, ponto);
        QTest::keyClick(arvore, Qt::Key_F2);
        // Waits for the cell editor to take the focus from the tree. Without the wait the text
        // could be typed into the tree itself; if no editor appears, the wait fails with the code
        // of the characteristic.
        ASSERT_TRUE(QTest::qWaitFor([arvore] { return QApplication::focusWidget() != arvore; })) << pCodigo;
        QWidget* editor = QApplication::focusWidget();
        // Selects what the cell already holds, so the typed text replaces it instead of being
        // added to it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QString::fromUtf8(pTexto));
        QTest::keyClick(editor, Qt::Key_Return);
    }
};

TEST_F(EstradaParceiroCaracterizacao, TypedCharacteristicsAndTheQuestionnaireAreWrittenWithTheSave) {
    QApplication& app = korvel::test::UiApp();
    app.setQuitOnLastWindowClosed(true);
    RegistraModulosVendalo();

    auto semModal = [] { return QApplication::activeModalWidget() == nullptr; };
    // Looks the dialog up at each call, so the same lambda follows whichever modal dialog is
    // active at that moment.
    auto modal = [](const char* pNome) { return Acha(QApplication::activeModalWidget(), pNome); };
    // Null until the partner screen has opened; the step that finds it stores it here, and the
    // later ones read it through the reference they captured.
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
             QTest::mouseClick(arvore->viewport(), Qt::LeftButton, Qt::NoModifier,
                               arvore->visualItemRect(achados.front()).center());
         }},
        {"tela de parceiros", [&] { return semModal() && Parceiro() != nullptr; },
         [&] {
             tela = dynamic_cast<TfrmParceiro*>(Parceiro());
             ASSERT_NE(tela, nullptr);
             Digita(tela->Controle<QLineEdit>("EditCodigo"), "EditCodigo", "7001");
             // Leaving the code field is what makes the customer load; the next step waits for the
             // screen to enter edit mode.
             Tecla(Qt::Key_Tab);
         }},
        {"cliente carregado", [&] { return semModal() && tela->EmEdicao(); },
         [&] {
             tela->grab().save(QString::fromStdString(pasta_ + "/tela-identificacao.png"));
             // Emptied so that a message seen by the next condition can come from this change of
             // page alone.
             ambiente_->Mensagens.clear();
             QTabBar* abas = tela->Controle<QTabWidget>("Fichario")->tabBar();
             QTest::mouseClick(abas, Qt::LeftButton, Qt::NoModifier, abas->tabRect(pgFinanceiro).center());
         }},
        {"financeiro",
         [&] {
             // Either outcome ends the wait: the page becomes current, or a message arrives in its
             // place.
             return semModal() &&
                    (tela->Controle<QTabWidget>("Fichario")->currentIndex() == pgFinanceiro || !Mensagens().empty());
         },
         [&] {
             tela->grab().save(QString::fromStdString(pasta_ + "/tela-financeiro.png"));
             QTabBar* abas = tela->Controle<QTabWidget>("Fichario")->tabBar();
             // A hidden tab has no usable rectangle to click, so its visibility is required first.
             ASSERT_TRUE(tela->Controle<QTabWidget>("Fichario")->isTabVisible(pgPersonalizado));
             QTest::mouseClick(abas, Qt::LeftButton, Qt::NoModifier, abas->tabRect(pgPersonalizado).center());
         }},
        {"personalizado",
         [&] {
             // Being on the page is not enough: the characterisation must exist too, since the
             // action goes straight to its controls.
             return tela->Controle<QTabWidget>("Fichario")->currentIndex() == pgPersonalizado &&
                    tela->CaracterizacaoParceiro();
         },
         [&] {
             QTabBar* abas = tela->Controle<QTabWidget>("pc_Personalizado")->tabBar();
             // The index is taken from the page widget, so the click does not depend on the order
             // of the inner tabs.
             const int indice =
                 tela->Controle<QTabWidget>("pc_Personalizado")->indexOf(tela->Controle<QWidget>("ts_caracterizacao"));
             QTest::mouseClick(abas, Qt::LeftButton, Qt::NoModifier, abas->tabRect(indice).center());
             // the tree comes collapsed: the user opens it
             EXPECT_FALSE(
                 tela->Controle<TfrmCaraterizacaoCadastro>("frmCaraterizacaoCadastro1")->Item("010")->isExpanded());
             Clica(tela->Controle<TfrmCaraterizacaoCadastro>("frmCaraterizacaoCadastro1")->btExpande, "btExpande");
         }},
        {"arvore aberta",
         [&] {
             return tela->Controle<TfrmCaraterizacaoCadastro>("frmCaraterizacaoCadastro1")->Item("011")->isExpanded();
         },
         [&] {
             TfrmCaraterizacaoCadastro& f = *tela->Controle<TfrmCaraterizacaoCadastro>("frmCaraterizacaoCadastro1");
             // the group listed before its parent is under it; the stored values are shown
             EXPECT_EQ(f.Item("011")->parent(), f.Item("010"));
             // Values the customer already had. They are not touched by the test and must come out
             // of the save unchanged.
             EXPECT_EQ(f.TextoNo("1101"), "T");
             EXPECT_EQ(f.TextoNo("1104"), "Loja");
             ambiente_->Mensagens.clear();
             EditaValor(f, "1102", "0,5");
         }},
        {"valor recusado", [&] { return semModal() && !Mensagens().empty(); },
         [&] {
             // 0,5 lies below the lower limit of 1,5. The list was emptied before typing, so this
             // must be the one message received.
             EXPECT_EQ(Mensagens(), std::vector<std::string>{"O Valor digitado para o campo Compras por mês deve "
                                                             "estar entre: 1,5 e 10 ."});
             // The refused value must not stay in the tree: the cell is empty again.
             EXPECT_EQ(tela->Controle<TfrmCaraterizacaoCadastro>("frmCaraterizacaoCadastro1")->TextoNo("1102"), "");
             // Needed for the next condition, which waits for a message to arrive; the refusal
             // just checked would satisfy it at once.
             ambiente_->Mensagens.clear();
             EditaValor(*tela->Controle<TfrmCaraterizacaoCadastro>("frmCaraterizacaoCadastro1"), "1102", "3,14159");
         }},
        {"valor truncado", [&] { return semModal() && !Mensagens().empty(); },
         [&] {
             // 3,14159 is within 1,5 and 10, so it is accepted but cut to two decimals. The cut is
             // announced by a message as well, which is what this step waited for.
             EXPECT_EQ(tela->Controle<TfrmCaraterizacaoCadastro>("frmCaraterizacaoCadastro1")->TextoNo("1102"), "3,14");
             Foto("caracterizacao");
             tela->Controle<TfrmCaraterizacaoCadastro>("frmCaraterizacaoCadastro1")
                 ->grab()
                 .save(QString::fromStdString(pasta_ + "/arvore.png"));
             EditaValor(*tela->Controle<TfrmCaraterizacaoCadastro>("frmCaraterizacaoCadastro1"), "1107", "Mari");
         }},
        {"apelido",
         [&] {
             // This value is not expected to raise a message, so the wait looks at the text of the
             // node.
             return tela->Controle<TfrmCaraterizacaoCadastro>("frmCaraterizacaoCadastro1")->TextoNo("1107") == "Mari";
         },
         [&] {
             ambiente_->Mensagens.clear();
             // The answer must be in place before the save asks its question. The click itself
             // goes through Depois, as the save brings up the modal questionnaire that the next
             // step fills in.
             ambiente_->Respostas = {idYes};
             Depois([&] { Clica(tela->Controle<QToolButton>("OKBtn"), "OKBtn"); });
         }},
        {"questionario", [&] { return ModalDe("frmRespQuest"); },
         [&] {
             // the two-monthly question answered four months ago is asked again
             EXPECT_EQ(Texto(Acha<QLabel>(QApplication::activeModalWidget(), "paNrPergunta")->text()), "003");
             ambiente_->Respostas.clear();
             // The suffix ties the controls together: rb_, ed_ and sb_ with 001_00001_3 belong to
             // option 3 of question 00001, later found in the database as "00001/3". Ticking the
             // option makes its comment field visible.
             MarcaOpcao(modal("rb_001_00001_3"));
             EXPECT_TRUE(modal("ed_001_00001_3")->isVisible());
             EXPECT_NE(modal("sb_001_00001_3"), nullptr);
             Foto("questionario");
             // Emptied so that the comparison after btOk finds just the complaint about the
             // missing comment.
             ambiente_->Mensagens.clear();
             Clica(modal("btOk"), "btOk");
             EXPECT_EQ(Mensagens(), std::vector<std::string>{"Resposta 3 da Pergunta 1 exige comentário!"});
             Digita(modal("ed_001_00001_3"), "ed_001_00001_3", QString::fromUtf8("pelo jornal"));
             Clica(modal("btProximo"), "btProximo");
         }},
        {"segunda pergunta", [&] { return modal("ck_001_00002_1") != nullptr; },
         [&] {
             MarcaOpcao(modal("ck_001_00002_1"));
             EXPECT_TRUE(qobject_cast<QAbstractButton*>(modal("ck_001_00002_1"))->isChecked());
             MarcaOpcao(modal("ck_001_00002_2"));
             // The first option must stay ticked after the second is clicked: this question takes
             // several answers, and both are expected in the database.
             EXPECT_TRUE(qobject_cast<QAbstractButton*>(modal("ck_001_00002_1"))->isChecked());
             EXPECT_TRUE(qobject_cast<QAbstractButton*>(modal("ck_001_00002_2"))->isChecked());
             Foto("questionario-multipla");
             ambiente_->Mensagens.clear();
             Clica(modal("btOk"), "btOk");
         }},
        {"gravado", [&] { return semModal() && !tela->EmEdicao(); },
         [&] {
             // Nothing may have been said since the list was emptied just before btOk, so the
             // answers and the save went through without a warning.
             EXPECT_TRUE(Mensagens().empty());
             // The nodes 1101, 1102, 1104 and 1107 of the tree are stored as 101, 102, 104 and
             // 107. The comma inside "3,14" is the decimal one, not a separator of the list. The
             // customer code is padded with blanks to six characters.
             EXPECT_EQ(Valor("SELECT STRING_AGG(codcrt || '=' || descrt, ',' ORDER BY codcrt) FROM kv_crtxcli"
                             " WHERE filcli = '001' AND codcli = '  7001'"),
                       "101=T,102=3,14,104=Loja,107=Mari");
             // One row per chosen option, with "-" standing for a null comment. The limit on
             // dathor keeps out the answer given months ago and leaves those of this run.
             EXPECT_EQ(Valor("SELECT STRING_AGG(codper || '/' || codopc || '/' || COALESCE(coment, '-'), ','"
                             " ORDER BY codper, codopc) FROM kv_res WHERE codcli = '  7001' AND dathor > agora() - 1"),
                       "00001/3/pelo jornal,00002/1/-,00002/2/-");
             // The three answer rows must share a single date and time, as one questionnaire.
             EXPECT_EQ(
                 Valor("SELECT COUNT(DISTINCT dathor) FROM kv_res WHERE codcli = '  7001' AND dathor > agora() - 1"),
                 "1");
             // The screen is out of edit mode by now, so Esc in the code field closes it.
             Clica(tela->Controle<QLineEdit>("EditCodigo"), "EditCodigo");
             Tecla(Qt::Key_Escape);
         }},
        {"tela fechada", [&] { return Parceiro() == nullptr; }, [&] { Foto("fechada"); }},
    };
    passos.insert(passos.end(), resto.begin(), resto.end());
    TRoteiro roteiro(std::move(passos));
    // the workstation asks the password at each partner read
    RespondeAutorizacao(roteiro, "GERENTE", "Balcao48");
    // Started after the authorisation handler is registered and before the program runs, since
    // ExecutaVendalo returns when the program ends.
    roteiro.Inicia();
    const int saida = ExecutaVendalo(app);
    (void)saida;
    EXPECT_TRUE(roteiro.Falha.empty()) << roteiro.Falha;
    // Complements the check on Falha: the program must also have lived long enough for the last
    // step to be played.
    EXPECT_TRUE(roteiro.Completo());
}

} // namespace
