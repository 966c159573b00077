// The salesperson's road to the batch and tint searches: a new DAV of the demo login, the cement CPL-50 typed in
// "Referência" and its cell confirmed with F12 open the batch search, the second supplier typed in its group and its
// batch chosen with the mouse and Enter; the "Tinta" button opens the tint search, a formula searched with F4, ticked
// with Space and taken with F12 (pictures under screenshots/lote-tinta).
#include "platform/data/TDataSet.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/TDbGrid.h"
#include "sales/app/ModulosVendalo.h"
#include "sales/shell/Inicializacao.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/tests/estrada/Estrada.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace korvel::test::estrada;

class EstradaLoteTinta : public TEstrada {
protected:
    EstradaLoteTinta() : TEstrada("lote-tinta") {}

    QWidget* Pedix() const {
        TfrmMenu* menu = frmMenu();
        if (!menu)
            return nullptr;
        for (QWidget* w : menu->findChildren<QWidget*>(QStringLiteral("frmPedix")))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    static TDataSet* Itens(QWidget* pPedix) {
        auto* grade = Acha<TDbGrid>(pPedix, "gd_Item");
        return grade ? grade->DataSet() : nullptr;
    }
    // The result grid of the dialog in front, when it lists rows.
    static TDbGrid* Resultado(const char* pDialogo, const char* pGrade) {
        if (!ModalDe(pDialogo))
            return nullptr;
        auto* g = Acha<TDbGrid>(QApplication::activeModalWidget(), pGrade);
        return g && g->DataSet() && g->DataSet()->Active() && !g->DataSet()->IsEmpty() ? g : nullptr;
    }
    // A row of a grid clicked in the column titled pTitulo (its lines joined by a space).
    static void ClicaLinha(TDbGrid* pGrade, int pLinha, const QString& pTitulo) {
        ASSERT_NE(pGrade, nullptr);
        QAbstractItemModel* m = pGrade->View()->model();
        int coluna = -1;
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString().replace(QLatin1Char('\n'), QLatin1Char(' ')) == pTitulo)
                coluna = c;
        ASSERT_GE(coluna, 0) << Texto(pTitulo);
        const QModelIndex celula = m->index(pLinha, coluna);
        pGrade->View()->scrollTo(celula);
        // a click on a window that does not hold the keyboard activates it first, as a window manager does
        if (QWidget* janela = pGrade->window(); QGuiApplication::focusWindow() != janela->windowHandle()) {
            janela->activateWindow();
            EXPECT_TRUE(QTest::qWaitFor([janela] { return QGuiApplication::focusWindow() == janela->windowHandle(); }));
        }
        QTest::mouseClick(pGrade->View()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          pGrade->View()->visualRect(celula).center());
    }
    static std::vector<std::string> Valores(TDataSet& pDados, const char* pCampo) {
        std::vector<std::string> v;
        for (int r = 1; r <= pDados.RecordCount(); ++r)
            pDados.ReadRecord(r, [&] { v.push_back(Trim(pDados.FieldByName(pCampo).AsString())); });
        return v;
    }
};

TEST_F(EstradaLoteTinta, ADavItemTakesABatchAndTheTintButtonAddsAFormula) {
    QApplication& app = korvel::test::UiApp();
    app.setQuitOnLastWindowClosed(true);
    RegistraModulosVendalo();

    auto semModal = [] { return QApplication::activeModalWidget() == nullptr; };
    QWidget* pedix = nullptr;
    std::vector<TPasso> passos = Login("GERENTE", "Balcao48");
    const std::vector<TPasso> estrada = {
        {"janela principal", [&] { return semModal() && frmMenu() && Sessao().Conectado; },
         [&] { Clica(Acha(frmMenu(), "ImgMenuCom"), "ImgMenuCom"); }},
        {"menu aberto", [&] { return Acha(frmMenu(), "pn_menu") && Acha(frmMenu(), "pn_menu")->isVisible(); },
         [&] {
             auto* arvore = Acha<QTreeWidget>(frmMenu(), "TreeMenu");
             ASSERT_NE(arvore, nullptr);
             const auto achados =
                 arvore->findItems(QString::fromUtf8("DAV/Pré-Venda"), Qt::MatchExactly | Qt::MatchRecursive);
             ASSERT_EQ(achados.size(), 1);
             arvore->scrollToItem(achados.front());
             QTest::mouseClick(arvore->viewport(), Qt::LeftButton, Qt::NoModifier,
                               arvore->visualItemRect(achados.front()).center());
         }},
        {"tela do DAV", [&] { return semModal() && (pedix = Pedix()) != nullptr; },
         [&] {
             auto* tipo = Acha<QComboBox>(pedix, "cbTipOrc");
             ASSERT_NE(tipo, nullptr);
             Clica(tipo, "cbTipOrc");
             QTest::keyClicks(QApplication::focusWidget(), "DAV");
             Tecla(Qt::Key_Return);
             Clica(Acha(pedix, "BtnNovo"), "BtnNovo");
         }},
        // the lot product typed in "Referência": its first quantity asks for the batch
        {"novo DAV", [&] { return semModal() && Acha(pedix, "BtnDesfaz")->isEnabled(); },
         [&] {
             Digita(Acha(pedix, "edReferencia"), "edReferencia", "CPL-50");
             Tecla(Qt::Key_Return);
         }},
        // a lot product's cell is confirmed in the reference search, its lot left to the batch search
        {"pesquisa referência", [] { return ModalDe("frmAchaRef"); },
         [&] {
             Foto("pesquisa-referencia");
             // the cement's stock is kept by its batches only: the user goes on
             ambiente_->Respostas = {idYes};
             Tecla(Qt::Key_F12);
         }},
        {"pesquisa lote", [] { return Resultado("frmAchaLot", "gdLotes") != nullptr; },
         [&] {
             QWidget* busca = QApplication::activeModalWidget();
             Foto("pesquisa-lote");
             EXPECT_EQ(Mensagens(), std::vector<std::string>{"Não existe estoque suficiente para esta quantidade neste "
                                                             "produto. Continuar?"});
             ambiente_->Mensagens.clear();
             EXPECT_EQ(Texto(Acha<QLineEdit>(busca, "cdRefPro")->text()), "CPL-50");
             TDbGrid* lotes = Resultado("frmAchaLot", "gdLotes");
             // the active batches with a balance, by supplier
             EXPECT_EQ(Valores(*lotes->DataSet(), "SEQUEN"), (std::vector<std::string>{"901", "904", "905"}));
             // the second supplier typed in its group: branch from the combo, code, F4
             Clica(Acha(busca, "ckFornecedor"), "ckFornecedor");
             Clica(Acha(busca, "cbFilFor"), "cbFilFor");
             QTest::keyClicks(QApplication::focusWidget(), "001");
             Tecla(Qt::Key_Return);
             EXPECT_EQ(Texto(Acha<QComboBox>(busca, "cbFilFor")->currentText()).substr(0, 3), "001");
             Digita(Acha(busca, "edCodFor"), "edCodFor", "000401");
             Tecla(Qt::Key_Tab);
             Tecla(Qt::Key_F4);
         }},
        {"lotes do fornecedor",
         [] {
             TDbGrid* g = Resultado("frmAchaLot", "gdLotes");
             return g && g->DataSet()->RecordCount() == 2;
         },
         [&] {
             QWidget* busca = QApplication::activeModalWidget();
             Foto("lotes-do-fornecedor");
             EXPECT_EQ(Texto(Acha<QLineEdit>(busca, "edNomFor")->text()), "Argamassas do Sul");
             TDbGrid* lotes = Resultado("frmAchaLot", "gdLotes");
             EXPECT_EQ(Valores(*lotes->DataSet(), "SEQUEN"), (std::vector<std::string>{"904", "905"}));
             // its batch of the shared number, clicked and taken with Enter
             ClicaLinha(lotes, 0, QString::fromUtf8("Número do lote"));
             EXPECT_EQ(Trim(lotes->DataSet()->FieldByName("SEQUEN").AsString()), "904");
             Tecla(Qt::Key_Return);
         }},
        {"lote escolhido",
         [&] {
             TDataSet* itens = Itens(pedix);
             return semModal() && itens && itens->RecordCount() == 1 &&
                    Trim(itens->FieldByName("SEQLOT").AsString()) == "904";
         },
         [&] {
             Foto("lote-escolhido");
             TDataSet& itens = *Itens(pedix);
             EXPECT_EQ(itens.FieldByName("NUMLOT").AsString(), "L2026-A");
             EXPECT_EQ(itens.FieldByName("LOT_CODFOR").AsString(), "000401");
             // the tint button of the items page
             Clica(Acha(pedix, "btnInserirTinta"), "btnInserirTinta");
         }},
        {"pesquisa tintas", [] { return ModalDe("frmAchaTinta"); },
         [&] {
             QWidget* busca = QApplication::activeModalWidget();
             Foto("pesquisa-tintas");
             Digita(Acha(busca, "ed_DesMatInicia"), "ed_DesMatInicia", "verde");
             EXPECT_EQ(Texto(Acha<QLineEdit>(busca, "ed_DesMatInicia")->text()), "VERDE");
             Tecla(Qt::Key_F4);
         }},
        {"tintas achadas", [] { return Resultado("frmAchaTinta", "gdTintas") != nullptr; },
         [&] {
             TDbGrid* tintas = Resultado("frmAchaTinta", "gdTintas");
             TDataSet& q = *tintas->DataSet();
             EXPECT_EQ(Valores(q, "DESMAT"), std::vector<std::string>{"Verde Limão"});
             EXPECT_EQ(q.FieldByName("DESC_SISTIN").AsString(), "SelfColor");
             // the quantity cell clicked, then Space on the grid ticks the row
             ClicaLinha(tintas, 0, QStringLiteral("Quantidade"));
             Tecla(Qt::Key_Space);
             EXPECT_EQ(q.FieldByName("VIRTUAL").AsString(), "T");
             Foto("tinta-marcada");
             Tecla(Qt::Key_F12);
         }},
        {"tinta inserida", [&] { return semModal() && Itens(pedix) && Itens(pedix)->RecordCount() == 2; },
         [&] {
             Foto("tinta-inserida");
             EXPECT_EQ(Valores(*Itens(pedix), "REFPRO"), (std::vector<std::string>{"CPL-50", "TINTA"}));
             EXPECT_EQ(Valores(*Itens(pedix), "DESMAT"), (std::vector<std::string>{"CIMENTO PORTLAND", "Verde Limão"}));
             // the DAV given up
             ambiente_->Respostas = {idYes};
             Clica(Acha(pedix, "BtnDesfaz"), "BtnDesfaz");
         }},
        {"desfeito", [&] { return semModal() && !Acha(pedix, "BtnDesfaz")->isEnabled(); },
         [&] {
             const std::vector<std::string> m = Mensagens();
             EXPECT_NE(std::find(m.begin(), m.end(), "Desfaz este pedido?"), m.end());
             ambiente_->Mensagens.clear();
         }},
    };
    passos.insert(passos.end(), estrada.begin(), estrada.end());
    TRoteiro roteiro(std::move(passos));
    roteiro.Interrupcao("frmAchaAcordoComercial", [&](QWidget* pDialogo) {
        for (QAbstractButton* b : pDialogo->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->text().remove(QLatin1Char('&')) == QLatin1String("OK")) {
                Clica(b, "OK");
                return;
            }
        ADD_FAILURE() << "the agreement dialog has no OK button";
    });
    roteiro.Inicia();
    const int codigo = ExecutaVendalo(app);
    (void)codigo;
    EXPECT_TRUE(roteiro.Falha.empty()) << roteiro.Falha;
    EXPECT_TRUE(roteiro.Completo());
    for (const std::string& m : Mensagens())
        ADD_FAILURE() << "message: " << m;
}

} // namespace
