// The road of a manager who follows DAVs up: the real main window over the demo database, driven only by keys and
// clicks. "Movimentação de DAV" opens from the menu after the identification; a search without filters and one
// with an empty region are refused, DAV 181 is typed as "181" and found on two rows (two delivery regions), its
// tabs are visited, Esc returns to the filters and closes the screen. Every step leaves a picture under
// screenshots/movimentacao.
#include "sales/shell/tests/estrada/Estrada.h"

#include "platform/data/TDataSet.h"
#include "platform/data/TField.h"
#include "platform/ui/TDbGrid.h"
#include "sales/shell/Inicializacao.h"
#include "sales/shell/ModulosVendalo.h"
#include "sales/shell/Sessao.h"

#include <QCheckBox>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>

namespace {

using namespace korvel::test::estrada;

class EstradaMovimentacao : public TEstrada {
protected:
    EstradaMovimentacao() : TEstrada("movimentacao") {}

    static QWidget* Tela(const char* pNome) {
        TfrmMenu* menu = frmMenu();
        if (!menu)
            return nullptr;
        for (QWidget* w : menu->findChildren<QWidget*>(QString::fromLatin1(pNome)))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    static TDataSet* Dados(QWidget* pTela, const char* pGrade) {
        auto* g = Acha<TDbGrid>(pTela, pGrade);
        return g ? g->DataSet() : nullptr;
    }
    static int Linhas(QWidget* pTela, const char* pGrade) {
        TDataSet* d = Dados(pTela, pGrade);
        return d && d->Active() ? d->RecordCount() : -1;
    }
    void ClicaAba(QWidget* pTela, const char* pTitulo) {
        auto* abas = Acha<QTabWidget>(pTela, "PageControl1");
        ASSERT_NE(abas, nullptr);
        QTabBar* barra = abas->tabBar();
        for (int i = 0; i < barra->count(); ++i)
            if (barra->tabText(i) == QString::fromUtf8(pTitulo)) {
                QTest::mouseClick(barra, Qt::LeftButton, Qt::NoModifier, barra->tabRect(i).center());
                EXPECT_EQ(abas->currentIndex(), i) << pTitulo;
                return;
            }
        ADD_FAILURE() << "no tab " << pTitulo;
    }
    void ClicaMenu(const char* pTexto) {
        auto* arvore = Acha<QTreeWidget>(frmMenu(), "TreeMenu");
        ASSERT_NE(arvore, nullptr);
        const auto achados = arvore->findItems(QString::fromUtf8(pTexto), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(achados.size(), 1) << pTexto;
        arvore->scrollToItem(achados.front());
        QTest::mouseClick(arvore->viewport(), Qt::LeftButton, Qt::NoModifier,
                          arvore->visualItemRect(achados.front()).center());
    }
    bool Recebeu(const std::string& pTexto) const {
        const auto m = Mensagens();
        return std::find(m.begin(), m.end(), pTexto) != m.end();
    }
};

TEST_F(EstradaMovimentacao, DavsAreFollowedUpThroughTheirDocumentsAndDeliveries) {
    QApplication& app = korvel::test::UiApp();
    app.setQuitOnLastWindowClosed(true);
    RegistraModulosVendalo();

    auto semModal = [] { return QApplication::activeModalWidget() == nullptr; };
    QWidget* tela = nullptr;
    std::vector<TPasso> passos = Login("GERENTE", "Balcao48");
    const std::vector<TPasso> estrada = {
        {"janela principal", [&] { return semModal() && frmMenu() && Sessao().Conectado; },
         [&] { Clica(Acha(frmMenu(), "ImgMenuCom"), "ImgMenuCom"); }},
        {"menu aberto", [&] { return Acha(frmMenu(), "pn_menu") && Acha(frmMenu(), "pn_menu")->isVisible(); },
         [&] {
             Foto("menu");
             Depois([this] { ClicaMenu("Movimentação de DAV"); });
         }},
        // 1. the identification before the screen
        {"identificação", [&] { return ModalDe("frmAutoriza"); },
         [&] {
             QWidget* d = QApplication::activeModalWidget();
             Digita(Acha(d, "edNome"), "edNome", "GERENTE");
             Digita(Acha(d, "edSenha"), "edSenha", "Balcao48");
             Foto("identificacao");
             Clica(Acha(d, "btnOk"), "btnOk");
         }},
        // 2. no filter, then an empty region
        {"tela de movimentação", [&] { return semModal() && (tela = Tela("frmhistoricoorcamento")) != nullptr; },
         [&] {
             Foto("movimentacao-vazia");
             EXPECT_EQ(Texto(tela->windowTitle()), "Movimentação de DAV - PAF/ECF Requisito XXVI");
             EXPECT_FALSE(Acha(tela, "ToolBar2")->isVisible());
             Clica(Acha(tela, "btPesquisar"), "btPesquisar");
             EXPECT_TRUE(Recebeu("Selecione pelo menos uma condição!"));
             Clica(Acha(tela, "ckRegiao"), "ckRegiao");
             Clica(Acha(tela, "btPesquisar"), "btPesquisar");
             EXPECT_TRUE(Recebeu("Selecione a região para efetuar a pesquisa."));
             EXPECT_EQ(QApplication::focusWidget(), Acha(tela, "cbregiao"));
             Clica(Acha(tela, "ckRegiao"), "ckRegiao");
             // 3. DAV 181 typed short, padded on leaving
             Clica(Acha(tela, "ckOrcamento"), "ckOrcamento");
             Tecla(Qt::Key_Tab);
             EXPECT_EQ(QApplication::focusWidget(), Acha(tela, "cbFILORC"));
             Tecla(Qt::Key_Down);
             Tecla(Qt::Key_Tab);
             QTest::keyClicks(QApplication::focusWidget(), "181");
             Tecla(Qt::Key_Tab);
             EXPECT_EQ(Texto(Acha<QLineEdit>(tela, "cbNUMPED")->text()), "00000181");
             Foto("filtro-dav-181");
             Tecla(Qt::Key_F4);
         }},
        {"DAV 181", [&] { return semModal() && Linhas(tela, "gridOrcamento") > 0; },
         [&] {
             Foto("dav-181");
             TDataSet& davs = *Dados(tela, "gridOrcamento");
             EXPECT_EQ(davs.RecordCount(), 2); // one row per delivery region
             EXPECT_EQ(davs.FieldByName("QTDPAR").AsInteger(), 4);
             EXPECT_EQ(davs.FieldByName("LPNPED").AsString(), "0000000181");
             // the footer counts the DAV once
             EXPECT_EQ(Acha<TDbGrid>(tela, "gridOrcamento")->FooterValue("VLRTOT"), "200,00");
             TDataSet& itens = *Dados(tela, "gridItensOrcamento");
             ASSERT_EQ(itens.RecordCount(), 2);
             itens.First();
             EXPECT_DOUBLE_EQ(itens.FieldByName("VLRDES").AsFloat(), -10);
             EXPECT_DOUBLE_EQ(itens.FieldByName("TAXDES").AsFloat(), -10);
             EXPECT_DOUBLE_EQ(itens.FieldByName("TOTDES").AsFloat(), -20);
             ClicaAba(tela, "Notas Vinculadas");
             EXPECT_EQ(Linhas(tela, "gridNotas"), 2); // the sale and its return
             Foto("dav-181-notas");
             ClicaAba(tela, "Romaneios");
             EXPECT_EQ(Linhas(tela, "gridRomaneios"), 1);
             EXPECT_EQ(Linhas(tela, "gdItemRomaneio"), 2);
             Foto("dav-181-romaneios");
             ClicaAba(tela, "Separações");
             EXPECT_EQ(Linhas(tela, "gd_Ivo"), 2);
             Foto("dav-181-separacoes");
             ClicaAba(tela, "Itens");
             // 4. Esc back to the filters, Esc again closes
             Clica(Acha<TDbGrid>(tela, "gridOrcamento")->View(), "gridOrcamento");
             Tecla(Qt::Key_Escape);
             EXPECT_TRUE(Acha(tela, "btPesquisar")->isEnabled());
             Foto("filtros-de-novo");
             Tecla(Qt::Key_Escape);
         }},
        {"tela fechada", [&] { return semModal() && Tela("frmhistoricoorcamento") == nullptr; },
         [&] { Foto("movimentacao-fechada"); }},
    };
    passos.insert(passos.end(), estrada.begin(), estrada.end());
    TRoteiro roteiro(std::move(passos));
    roteiro.Inicia();
    const int codigo = ExecutaVendalo(app);
    (void)codigo;
    EXPECT_TRUE(roteiro.Falha.empty()) << roteiro.Falha;
    EXPECT_TRUE(roteiro.Completo());
    const std::vector<std::string> esperadas = {"Selecione pelo menos uma condição!",
                                                "Selecione a região para efetuar a pesquisa."};
    for (const std::string& m : Mensagens())
        if (std::find(esperadas.begin(), esperadas.end(), m) == esperadas.end())
            ADD_FAILURE() << "message: " << m;
}

} // namespace
