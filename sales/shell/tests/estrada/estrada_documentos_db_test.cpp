// The road of a user who looks issued documents up: the real main window over the demo database, driven only by
// keys and clicks. "Manutenção" opens from the menu; a key found once loads at once, the items switch between
// kit components and headers, the history tabs are visited, an observation is saved with F12 and read again; a key
// under two CROs is chosen in the search dialog,
// F4 searches by SAT series, Esc closes the screen. Every step leaves a picture under screenshots/documentos.
#include "sales/shell/tests/estrada/Estrada.h"

#include "platform/data/TDataSet.h"
#include "platform/data/TField.h"
#include "platform/ui/TDbGrid.h"
#include "sales/app/ModulosVendalo.h"
#include "sales/shell/Inicializacao.h"
#include "sales/shell/Sessao.h"

#include <QCheckBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>

namespace {

using namespace korvel::test::estrada;

class EstradaDocumentos : public TEstrada {
protected:
    EstradaDocumentos() : TEstrada("documentos") {}

    static QWidget* Tela() {
        TfrmMenu* menu = frmMenu();
        if (!menu)
            return nullptr;
        for (QWidget* w : menu->findChildren<QWidget*>(QStringLiteral("frmConNot")))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    static TDataSet* Dados(QWidget* pTela, const char* pGrade) {
        auto* g = Acha<TDbGrid>(pTela, pGrade);
        return g ? g->DataSet() : nullptr;
    }
    static std::string Valor(QWidget* pTela, const char* pGrade, const char* pCampo) {
        TDataSet* d = Dados(pTela, pGrade);
        return d && d->Active() && !d->IsEmpty() ? d->FieldByName(pCampo).AsString() : std::string();
    }
    // A tab of the screen's page control clicked by its title.
    void ClicaAba(QWidget* pTela, const char* pTitulo) {
        auto* abas = Acha<QTabWidget>(pTela, "PageControl1");
        ASSERT_NE(abas, nullptr);
        QTabBar* barra = abas->tabBar();
        for (int i = 0; i < barra->count(); ++i)
            if (barra->tabText(i) == QString::fromUtf8(pTitulo)) {
                // a tab scrolled out of sight is brought in as the arrows would
                abas->tabBar()->setCurrentIndex(abas->currentIndex());
                if (!barra->tabRect(i).intersects(barra->rect()))
                    barra->setCurrentIndex(i);
                QTest::mouseClick(barra, Qt::LeftButton, Qt::NoModifier, barra->tabRect(i).center());
                EXPECT_EQ(abas->currentIndex(), i) << pTitulo;
                return;
            }
        ADD_FAILURE() << "no tab " << pTitulo;
    }
    // The key typed into the screen's fields; Tab out of "Nota:" loads it (after the step, since it may open the
    // search dialog).
    void DigitaChave(QWidget* pTela, const char* pEcf, const char* pSerie, const char* pNota) {
        Digita(Acha(pTela, "EdECF"), "EdECF", QString::fromLatin1(pEcf));
        Tecla(Qt::Key_Tab);
        Digita(Acha(pTela, "cb_Serie"), "cb_Serie", QString::fromLatin1(pSerie));
        Digita(Acha(pTela, "Ednota"), "Ednota", QString::fromLatin1(pNota));
        Depois([] { Tecla(Qt::Key_Tab); });
    }
};

TEST_F(EstradaDocumentos, IssuedDocumentsAreFoundLoadedAndBrowsed) {
    QApplication& app = korvel::test::UiApp();
    app.setQuitOnLastWindowClosed(true);
    RegistraModulosVendalo();

    auto semModal = [] { return QApplication::activeModalWidget() == nullptr; };
    auto carregada = [](QWidget* t, const char* pNumero) {
        auto* nota = Acha<QLineEdit>(t, "Ednota");
        auto* ok = Acha<QPushButton>(t, "btOk");
        return nota && ok && ok->isEnabled() && nota->text() == QLatin1String(pNumero);
    };
    QWidget* tela = nullptr;
    std::string croEscolhido;
    std::vector<TPasso> passos = Login("GERENTE", "Balcao48");
    const std::vector<TPasso> estrada = {
        {"janela principal", [&] { return semModal() && frmMenu() && Sessao().Conectado; },
         [&] {
             Foto("menu-apos-login");
             Clica(Acha(frmMenu(), "ImgMenuCom"), "ImgMenuCom");
         }},
        // 1. "Manutenção" of the menu tree
        {"menu aberto", [&] { return Acha(frmMenu(), "pn_menu") && Acha(frmMenu(), "pn_menu")->isVisible(); },
         [&] {
             auto* arvore = Acha<QTreeWidget>(frmMenu(), "TreeMenu");
             ASSERT_NE(arvore, nullptr);
             const auto achados =
                 arvore->findItems(QString::fromUtf8("Manutenção"), Qt::MatchExactly | Qt::MatchRecursive);
             ASSERT_EQ(achados.size(), 1);
             arvore->scrollToItem(achados.front());
             Foto("menu-manutencao");
             QTest::mouseClick(arvore->viewport(), Qt::LeftButton, Qt::NoModifier,
                               arvore->visualItemRect(achados.front()).center());
         }},
        // 2. a key found once loads without the dialog
        {"tela de manutenção", [&] { return semModal() && (tela = Tela()) != nullptr; },
         [&] {
             Foto("manutencao-vazia");
             EXPECT_EQ(Texto(tela->windowTitle()), "Manutenção de Notas");
             EXPECT_FALSE(Acha<QPushButton>(tela, "btOk")->isEnabled());
             DigitaChave(tela, "1", "1", "4801");
         }},
        {"nota 4801", [&] { return semModal() && carregada(tela, "4801"); },
         [&] {
             Foto("nota-4801-dados");
             EXPECT_EQ(Texto(Acha<QLineEdit>(tela, "edNomCli")->text()), "Marina");
             EXPECT_EQ(Texto(Acha<QLineEdit>(tela, "edPlaca")->text()), "FGH4J56");
             EXPECT_EQ(Texto(Acha<QComboBox>(tela, "cbEndEnt")->currentText()), "São Paulo/Comercial/001//SP");
             ClicaAba(tela, "&2 - Itens");
             EXPECT_EQ(Dados(tela, "gd_Itens")->RecordCount(), 5);
             Foto("nota-4801-itens");
             // 3. the kit headers instead of the components
             Clica(Acha(tela, "rbHeaders"), "rbHeaders");
         }},
        {"itens por kit", [&] { return semModal() && Dados(tela, "gd_Itens")->RecordCount() == 4; },
         [&] {
             ClicaAba(tela, "&2 - Itens");
             Foto("nota-4801-itens-headers");
             TDataSet& itens = *Dados(tela, "gd_Itens");
             bool cabecalho = false;
             for (itens.First(); !itens.Eof(); itens.Next())
                 cabecalho = cabecalho || itens.FieldByName("Kit").AsString() == "Kit";
             EXPECT_TRUE(cabecalho);
             Clica(Acha(tela, "rbItens"), "rbItens");
         }},
        // 4. the history and document tabs
        {"abas da nota", [&] { return semModal() && Dados(tela, "gd_Itens")->RecordCount() == 5; },
         [&] {
             ClicaAba(tela, "&3 - Doc. Eletrônico");
             Foto("nota-4801-doc-eletronico");
             ClicaAba(tela, "&5 - Parcelas");
             EXPECT_EQ(Dados(tela, "gd_Parcelas")->RecordCount(), 1);
             Foto("nota-4801-parcelas");
             ClicaAba(tela, "&6 - Personalizado");
             Foto("nota-4801-personalizado");
             ClicaAba(tela, "&7 - Alterações");
             EXPECT_EQ(Valor(tela, "gd_Log", "APEUSU"), "GERENTE");
             Foto("nota-4801-alteracoes");
             ClicaAba(tela, "&8 - Autorizações");
             EXPECT_EQ(Valor(tela, "gd_Aut", "COMAUT"), "Desconto acima do limite do vendedor");
             Foto("nota-4801-autorizacoes");
             ClicaAba(tela, "&9 - Operações");
             EXPECT_EQ(Valor(tela, "gd_Ope", "TIPOPE"), "Dinheiro");
             Foto("nota-4801-operacoes");
             ClicaAba(tela, "Carta de Correção Eletrônica");
             EXPECT_EQ(Dados(tela, "gd_Carta")->RecordCount(), 1);
             Foto("nota-4801-carta");
             // 5. the observation changed and saved with F12
             ClicaAba(tela, "&4 - Observações");
             Clica(Acha(tela, "DBOBSERV"), "DBOBSERV");
             Tecla(Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(QApplication::focusWidget(), "Retirar na doca 2.");
             Foto("nota-4801-observacao");
             Tecla(Qt::Key_F12);
         }},
        // the save prints the second copy: its preview comes up, and Esc closes it
        {"segunda via", [&] { return ModalDe("FRMRELATORIOS"); },
         [&] {
             Foto("nota-4801-segunda-via");
             Tecla(Qt::Key_Escape);
         }},
        {"nota gravada", [&] { return semModal() && !Acha<QPushButton>(tela, "btOk")->isEnabled(); },
         [&] {
             Foto("nota-4801-gravada");
             EXPECT_FALSE(Acha<QPushButton>(tela, "btnFinanceiro")->isEnabled());
             DigitaChave(tela, "1", "1", "4801");
         }},
        {"nota relida", [&] { return semModal() && carregada(tela, "4801"); },
         [&] {
             EXPECT_EQ(Texto(Acha<QPlainTextEdit>(tela, "DBOBSERV")->toPlainText()), "Retirar na doca 2.");
             // 6. the key under two CROs opens the search with both
             DigitaChave(tela, "1", "1", "4804");
         }},
        {"busca com dois CROs", [&] { return ModalDe("frmLocalizaNF"); },
         [&] {
             QWidget* busca = QApplication::activeModalWidget();
             auto* grade = Acha<TDbGrid>(busca, "gd_NF");
             ASSERT_NE(grade, nullptr);
             EXPECT_EQ(grade->DataSet()->RecordCount(), 2);
             EXPECT_TRUE(Acha<QCheckBox>(busca, "ch_Documento")->isChecked());
             Foto("busca-dois-cros");
             // the second row (the older one, CRO 1) clicked and chosen
             QTableView* vista = grade->View();
             const QRect linha = vista->visualRect(vista->model()->index(1, 2));
             QTest::mouseClick(vista->viewport(), Qt::LeftButton, Qt::NoModifier, linha.center());
             croEscolhido = grade->DataSet()->FieldByName("CNT_RO").AsString();
             Clica(Acha(busca, "btOk"), "btOk");
         }},
        {"nota 4804 escolhida", [&] { return semModal() && carregada(tela, "4804"); },
         [&] {
             Foto("nota-4804");
             EXPECT_EQ(croEscolhido, "1");
             EXPECT_EQ(Texto(Acha<QLineEdit>(tela, "DBCNT_RO")->text()), "1");
             // 7. F4 searches with the last filters: the SAT series this time
             Clica(Acha(tela, "EdECF"), "EdECF");
             Depois([] { Tecla(Qt::Key_F4); });
         }},
        {"busca por série SAT", [&] { return ModalDe("frmLocalizaNF"); },
         [&] {
             QWidget* busca = QApplication::activeModalWidget();
             EXPECT_FALSE(Acha<QCheckBox>(busca, "ch_Documento")->isChecked());
             Clica(Acha(busca, "ck_FiltraSerieSat"), "ck_FiltraSerieSat");
             Digita(Acha(busca, "ed_FiltraSerieSat"), "ed_FiltraSerieSat", "900123");
             Clica(Acha(busca, "btPesquisar"), "btPesquisar");
             EXPECT_EQ(Acha<TDbGrid>(busca, "gd_NF")->DataSet()->RecordCount(), 1);
             Foto("busca-serie-sat");
             Tecla(Qt::Key_F12);
         }},
        {"cupom SAT", [&] { return semModal() && carregada(tela, "4809"); },
         [&] {
             Foto("cupom-sat");
             EXPECT_EQ(Texto(Acha<QComboBox>(tela, "cb_Serie")->currentText()), "S1");
             EXPECT_EQ(Acha<QComboBox>(tela, "cbEndEnt")->count(), 0);
             ClicaAba(tela, "&3 - Doc. Eletrônico");
             EXPECT_EQ(Texto(Acha<QLineEdit>(tela, "DBSATSER")->text()), "900123");
             Foto("cupom-sat-doc-eletronico");
             // 8. Esc closes the screen
             Clica(Acha(tela, "EdECF"), "EdECF");
             Tecla(Qt::Key_Escape);
         }},
        {"tela fechada", [&] { return semModal() && Tela() == nullptr; }, [&] { Foto("manutencao-fechada"); }},
    };
    passos.insert(passos.end(), estrada.begin(), estrada.end());
    TRoteiro roteiro(std::move(passos));
    roteiro.Inicia();
    // the end of the road closes the program
    const int codigo = ExecutaVendalo(app);
    (void)codigo;
    EXPECT_TRUE(roteiro.Falha.empty()) << roteiro.Falha;
    EXPECT_TRUE(roteiro.Completo());
    for (const std::string& m : Mensagens())
        ADD_FAILURE() << "message: " << m;
}

} // namespace
