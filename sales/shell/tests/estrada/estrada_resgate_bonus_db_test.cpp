// The bonus redemption through the real program: "Bônus › Resgate" from the main menu, the demo customer 001/502
// with a balance of 70.00, a current-account redemption of 10 that credits 5.00, and 2 of the bonus cement typed on
// the products page: the closing question keeps the screen, OK makes the bonus DAV and the balance drops by 20
// (pictures under screenshots/resgate-bonus).
#include "sales/shell/tests/estrada/Estrada.h"

#include "platform/data/TDataSet.h"
#include "platform/data/TDataSetModel.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/TDbGrid.h"
#include "sales/app/ModulosVendalo.h"
#include "sales/shell/Inicializacao.h"
#include "sales/shell/Sessao.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTableView>
#include <QTreeWidget>

namespace {

using namespace korvel::test::estrada;

// Plays a customer's bonus redemption against the running program and checks the screen and the
// database after each stage. The road is a list of steps, each a name, a condition to wait for and
// an action, so an action usually ends with the key or click that makes the next condition true.
// The steps share the screen pointer, the recorded messages and the rows written so far, which
// fixes their order: the current-account redemption takes the balance from 70 to 60, and the
// product redemption starts from that 60 and leaves 40.
class EstradaResgateBonus : public TEstrada {
protected:
    EstradaResgateBonus() : TEstrada("resgate-bonus") {}

    // Runs the statement in a psql process of its own, so it sees only what the program has
    // already committed. The -t and -A switches leave bare values without headers or padding,
    // which lets the callers compare plain strings. A failed query marks the test as failed but
    // still returns psql's output, so the comparison after it fails too.
    std::string Consulta(const std::string& pSql) const {
        const auto r = korvel::test::RunProgram({"psql", "-X", "-q", "-t", "-A", "-h", banco_.Host(), "-p",
                                                 banco_.Port(), "-U", banco_.User(), "-d", banco_.Name(), "-c", pSql});
        EXPECT_EQ(r.ExitCode, 0) << r.Output;
        return Trim(r.Output);
    }
    // Looks the screen up afresh on each call and counts only a visible one. It therefore serves
    // both as the sign that the screen has opened and, when null, as the sign that it has closed.
    QWidget* Tela() const {
        TfrmMenu* menu = frmMenu();
        if (!menu)
            return nullptr;
        for (QWidget* w : menu->findChildren<QWidget*>(QStringLiteral("frmResgateBonus")))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    // Needs the screen to be open and the label to exist, since the result of the lookup is used
    // unchecked.
    std::string Rotulo(const char* pNome) const { return Texto(Acha<QLabel>(Tela(), pNome)->text()); }
    // The cell of a field in a row of the grid, clicked.
    static void ClicaCelula(TDbGrid* pGrade, int pLinha, const char* pCampo) {
        // The column is found by field name, not by position, so the order of the grid's columns
        // may change. The model's name is put in upper case before comparing, so pCampo has to be
        // given in upper case.
        QTableView* v = pGrade->View();
        auto* modelo = static_cast<TDataSetModel*>(v->model());
        int coluna = -1;
        for (int c = 0; c < modelo->columnCount(); ++c)
            if (TField* f = modelo->ColumnField(c); f && QString::fromStdString(f->FieldName()).toUpper() == pCampo)
                coluna = c;
        // A missing field ends this helper only; the step that called it carries on with its next
        // line.
        ASSERT_GE(coluna, 0) << pCampo;
        const QModelIndex i = modelo->index(pLinha, coluna);
        // Scrolling comes first because visualRect is in viewport coordinates, and the centre of a
        // cell out of view would not be a point the click can hit.
        v->scrollTo(i);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, v->visualRect(i).center());
    }
    // Keys typed into whatever holds the focus, one by one, as the editor opens on the first.
    static void Escreve(const char* pTexto) {
        for (const char* c = pTexto; *c; ++c)
            QTest::keyClick(QApplication::focusWidget(), *c);
    }
    void AbreMenu(std::vector<TPasso>& pPassos) {
        // Copied into the step below by [=], as the steps run long after this method has returned.
        auto semModal = [] { return QApplication::activeModalWidget() == nullptr; };
        std::vector<TPasso> menu = {
            {"janela principal", [=] { return semModal() && frmMenu() && Sessao().Conectado; },
             [this] { Clica(Acha(frmMenu(), "ImgMenuCom"), "ImgMenuCom"); }},
            {"menu aberto", [] { return Acha(frmMenu(), "pn_menu") && Acha(frmMenu(), "pn_menu")->isVisible(); },
             [] {
                 auto* arvore = Acha<QTreeWidget>(frmMenu(), "TreeMenu");
                 ASSERT_NE(arvore, nullptr);
                 // The text alone does not settle the entry, so the parent has to be "Bônus" as
                 // well; should several match, the last one is clicked.
                 QTreeWidgetItem* alvo = nullptr;
                 for (QTreeWidgetItem* i :
                      arvore->findItems(QStringLiteral("Resgate"), Qt::MatchExactly | Qt::MatchRecursive))
                     if (i->parent() && i->parent()->text(0) == QString::fromUtf8("Bônus"))
                         alvo = i;
                 ASSERT_NE(alvo, nullptr);
                 arvore->scrollToItem(alvo);
                 QTest::mouseClick(arvore->viewport(), Qt::LeftButton, Qt::NoModifier,
                                   arvore->visualItemRect(alvo).center());
             }},
        };
        pPassos.insert(pPassos.end(), menu.begin(), menu.end());
    }
};

TEST_F(EstradaResgateBonus, TheDemoCustomerRedeemsTenToTheCurrentAccountAndTypesProducts) {
    QApplication& app = korvel::test::UiApp();
    app.setQuitOnLastWindowClosed(true);
    RegistraModulosVendalo();
    // Counted before the program starts, so the later check is for one row more than before and
    // does not depend on how many the demo data holds.
    const std::string creditosAntes = Consulta("SELECT COUNT(*) FROM kv_ccc");

    auto semModal = [] { return QApplication::activeModalWidget() == nullptr; };
    // Filled by the first step on the screen and read by the later ones through their reference
    // captures; it lives until after the program has run.
    QWidget* tela = nullptr;
    std::vector<TPasso> passos = Login("GERENTE", "Balcao48");
    AbreMenu(passos);
    const std::vector<TPasso> resto = {
        {"resgate", [&] { return semModal() && Tela(); },
         [&] {
             tela = Tela();
             EXPECT_EQ(Texto(tela->windowTitle()), "Resgate de Bônus");
             // Disabled here and awaited as enabled by the next step, which is how the road knows
             // that the customer has been loaded after Tab leaves the code field.
             EXPECT_FALSE(Acha(tela, "btResgateCC")->isEnabled());
             Digita(Acha(tela, "DBParFil"), "DBParFil", "001");
             Digita(Acha(tela, "DBParCod"), "DBParCod", "502");
             Tecla(Qt::Key_Tab);
         }},
        {"cliente", [&] { return Acha(tela, "btResgateCC")->isEnabled(); },
         [&] {
             Foto("cliente");
             EXPECT_EQ(Texto(Acha<QLineEdit>(tela, "DBNOMPAR")->text()), "Carla");
             EXPECT_EQ(Rotulo("lbSaldoAtual"), "70,00");
             Clica(Acha(tela, "btResgateCC"), "btResgateCC");
         }},
        {"pagina c/c", [&] { return Acha(tela, "DBQTDUTILIZADA")->isEnabled(); },
         [&] {
             EXPECT_EQ(Acha<QStackedWidget>(tela, "Notebook")->currentIndex(), 1);
             Digita(Acha(tela, "DBQTDUTILIZADA"), "DBQTDUTILIZADA", "10");
             Tecla(Qt::Key_Return);
         }},
        {"saldo final", [&] { return Rotulo("lbSaldoFinal") == "60,00"; },
         [&] {
             Foto("resgate-cc");
             Clica(Acha(tela, "btOk"), "btOk");
         }},
        {"creditado", [&] { return semModal() && !Acha(tela, "btOk")->isEnabled(); },
         [&] {
             // The whole list is compared, so an extra message fails the step as much as a wrong
             // one.
             EXPECT_EQ(Mensagens(),
                       std::vector<std::string>{"Resgate para crédito em Conta Corrente realizado com sucesso."});
             EXPECT_EQ(Consulta("SELECT COUNT(*) FROM kv_ccc"), std::to_string(std::stoi(creditosAntes) + 1));
             // The customer code is stored padded on the left to six characters, so 502 reads as
             // three spaces and 502 after the branch 001.
             EXPECT_EQ(Consulta("SELECT vlrlan || '|' || filcli || codcli FROM kv_ccc WHERE numdoc = 'RESGATE BÔNUS'"),
                       "5.00|001   502");
             // The 5.00 credited to the customer stands as -5.00 in this table, while the bonus
             // balance below falls by the full 10.
             EXPECT_EQ(Consulta("SELECT vlrmov FROM kv_fin WHERE numdoc = 'RESGATE DE BÔNUS'"), "-5.00");
             EXPECT_EQ(Consulta("SELECT SUM(vlrlan) FROM kv_bon WHERE codcli = '   502' AND datres IS NULL"), "60.00");
             // Later conditions wait for the list to be non-empty and then compare it whole; a
             // message left here would let them through too early.
             ambiente_->Mensagens.clear();
             // the kind buttons come back once the customer code is left again
             Digita(Acha(tela, "DBParCod"), "DBParCod", "502");
             Tecla(Qt::Key_Tab);
         }},
        {"de novo", [&] { return Acha(tela, "btResgateProduto")->isEnabled(); },
         [&] {
             EXPECT_EQ(Rotulo("lbSaldoAtual"), "60,00");
             Clica(Acha(tela, "btResgateProduto"), "btResgateProduto");
         }},
        {"pagina produtos", [&] { return Acha(tela, "btInsPro")->isEnabled(); },
         [&] {
             Clica(Acha(tela, "btInsPro"), "btInsPro");
             ClicaCelula(Acha<TDbGrid>(tela, "gdResgateProduto"), 0, "REFPRO");
             Escreve("CIM-20");
             Tecla(Qt::Key_Return);
         }},
        {"produto",
         [&] { return Acha<TDbGrid>(tela, "gdResgateProduto")->DataSet()->FieldByName("DESMAT").AsString() != ""; },
         [&] {
             TDbGrid* grade = Acha<TDbGrid>(tela, "gdResgateProduto");
             EXPECT_EQ(grade->DataSet()->FieldByName("PRECOM").AsFloat(), 10);
             ClicaCelula(grade, 0, "QTDREG");
             Escreve("2");
             Tecla(Qt::Key_Return);
         }},
        {"quantidade", [&] { return Rotulo("lbSaldoFinal") == "40,00"; },
         [&] {
             Foto("resgate-produtos");
             EXPECT_EQ(Acha<TDbGrid>(tela, "gdResgateProduto")->FooterValue("TOTBON"), "20,00");
             // Esc asks; cancel keeps the screen
             ambiente_->Respostas = {idCancel};
             Tecla(Qt::Key_Escape);
         }},
        {"pergunta", [&] { return !Mensagens().empty(); },
         [&] {
             EXPECT_EQ(Mensagens(), std::vector<std::string>{"Foram alterados dados do bônus. Deseja gravar as "
                                                             "alterações antes de sair da tela?"});
             EXPECT_TRUE(Tela() != nullptr);
             ambiente_->Mensagens.clear();
             Clica(Acha(tela, "btOk"), "btOk");
         }},
        {"dav bonus", [&] { return !Mensagens().empty() && !Acha(tela, "btOk")->isEnabled(); },
         [&] {
             Foto("dav-bonus");
             // The number is read from the database because the program assigns it; it then
             // completes the expected message and selects the items.
             const std::string numero = Consulta("SELECT numped FROM kv_orc WHERE flgbon = 'T' AND codcli = '   502'");
             EXPECT_EQ(numero.size(), 8U);
             EXPECT_EQ(Mensagens(), std::vector<std::string>{
                                        "Resgate de Produto realizado com sucesso.\r\nDAV Bônus Nº: " + numero});
             // Five columns run together give OAAD2, with O the document type that the item query
             // also uses; the total and sinal are both 20.00.
             EXPECT_EQ(
                 Consulta(
                     "SELECT tipped || flgest || aprova || predav || signat || '|' || round(vlrtot, 2) || '|' || sinal "
                     "FROM kv_orc WHERE flgbon = 'T' AND codcli = '   502'"),
                 "OAAD2|20.00|20.00");
             // Each item becomes number:quantity x price = paid, joined by commas in item order,
             // so a second item would show up in the string.
             EXPECT_EQ(
                 Consulta("SELECT string_agg(numite || ':' || round(qtdite, 2) || 'x' || round(vlrite, 2) || '=' "
                          "|| round(vlrpgt, 2), ',' ORDER BY numite) FROM kv_ior WHERE tipped = 'O' AND numped = '" +
                          numero + "'"),
                 "1:2.00x10.00=20.00");
             EXPECT_EQ(Consulta("SELECT SUM(vlrlan) FROM kv_bon WHERE codcli = '   502' AND datres IS NULL"), "40.00");
             ambiente_->Mensagens.clear();
             Tecla(Qt::Key_Escape);
         }},
        {"fechada", [&] { return semModal() && Tela() == nullptr; }, [&] { Foto("janela-principal"); }},
    };
    passos.insert(passos.end(), resto.begin(), resto.end());
    TRoteiro roteiro(std::move(passos));
    roteiro.Inicia();
    const int codigo = ExecutaVendalo(app);
    (void)codigo;
    EXPECT_TRUE(roteiro.Falha.empty()) << roteiro.Falha;
    // Checked apart from Falha, so a program that ends before the last step is not taken for a
    // finished road.
    EXPECT_TRUE(roteiro.Completo());
    // The steps clear the messages they expect, so what is left here was shown after the last
    // clearing, and each one fails the test.
    for (const std::string& m : Mensagens())
        ADD_FAILURE() << "message: " << m;
}

} // namespace
