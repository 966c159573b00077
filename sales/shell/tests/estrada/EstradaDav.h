#pragma once
// The DAV screen's roads: the screen found in the main window, its grids' cells clicked and typed, its pages
// opened by their tabs, and the stored rows read back by psql.
#include "platform/data/TDataSet.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/ui/TDbGrid.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/tests/estrada/Estrada.h"
#include "shared/base/KVUFuncoes.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QGuiApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <cstdio>
#include <string>

namespace korvel::test::estrada {

inline TDataSet* Itens(QWidget* pPedix) {
    auto* grade = Acha<TDbGrid>(pPedix, "gd_Item");
    return grade ? grade->DataSet() : nullptr;
}

// The column of a grid whose title reads pTitulo (its lines joined by a space).
inline int Coluna(TDbGrid* pGrade, const QString& pTitulo) {
    QAbstractItemModel* m = pGrade->View()->model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString().replace(QLatin1Char('\n'), QLatin1Char(' ')) == pTitulo)
            return c;
    return -1;
}

class TEstradaDav : public TEstrada {
protected:
    explicit TEstradaDav(std::string pPasta) : TEstrada(std::move(pPasta)) {}

    QWidget* Pedix() const {
        TfrmMenu* menu = frmMenu();
        if (!menu)
            return nullptr;
        for (QWidget* w : menu->findChildren<QWidget*>(QStringLiteral("frmPedix")))
            if (w->isVisible())
                return w;
        return nullptr;
    }

    // A click on a window that does not hold the keyboard activates it first, as a window manager does (a
    // closed drop-down list or a closed dialog may keep it on a platform without one).
    static void Ativa(QWidget* pControle, const char* pNome) {
        if (QWidget* janela = pControle->window(); QGuiApplication::focusWindow() != janela->windowHandle()) {
            janela->activateWindow();
            EXPECT_TRUE(QTest::qWaitFor([janela] { return QGuiApplication::focusWindow() == janela->windowHandle(); }))
                << pNome;
        }
    }

    // A cell of a grid clicked, the grid scrolled to it as a user would.
    static void ClicaCelula(TDbGrid* pGrade, int pLinha, const char* pTitulo) {
        ASSERT_NE(pGrade, nullptr);
        const int coluna = Coluna(pGrade, QString::fromUtf8(pTitulo));
        ASSERT_GE(coluna, 0) << pTitulo;
        const QModelIndex celula = pGrade->View()->model()->index(pLinha, coluna);
        pGrade->View()->scrollTo(celula);
        Ativa(pGrade, pTitulo);
        QTest::mouseClick(pGrade->View()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          pGrade->View()->visualRect(celula).center());
    }

    // Keys typed one by one into whatever holds the keyboard, as a keyboard does: the first key into a grid
    // opens the cell's editor, which takes the next ones.
    static void Escreve(const char* pTexto) {
        for (const QChar c : QString::fromUtf8(pTexto)) {
            QWidget* foco = QApplication::focusWidget();
            ASSERT_NE(foco, nullptr);
            QTest::keyClicks(foco, QString(c));
        }
    }

    // A grid cell clicked and typed, the edit confirmed with Enter.
    static void DigitaCelula(TDbGrid* pGrade, int pLinha, const char* pTitulo, const char* pTexto) {
        ClicaCelula(pGrade, pLinha, pTitulo);
        Escreve(pTexto);
        Tecla(Qt::Key_Return);
    }

    static double Quantidade(QWidget* pPedix, int pSeq) {
        TDataSet* itens = Itens(pPedix);
        if (!itens || !itens->Active() || itens->State() != dsBrowse)
            return -1;
        double q = -1;
        for (int r = 1; r <= itens->RecordCount(); ++r)
            itens->ReadRecord(r, [&] {
                if (itens->FieldByName("ORDITE").AsInteger() == pSeq)
                    q = itens->FieldByName("QTDITE").AsFloat();
            });
        return q;
    }

    // The tab of a page of the DAV screen's notebook clicked.
    static void ClicaAba(QWidget* pPedix, const char* pPagina) {
        auto* fichario = Acha<QTabWidget>(pPedix, "Fichario");
        ASSERT_NE(fichario, nullptr);
        QWidget* pagina = Acha(pPedix, pPagina);
        ASSERT_NE(pagina, nullptr) << pPagina;
        auto* barra = fichario->findChild<QTabBar*>();
        ASSERT_NE(barra, nullptr);
        const int i = fichario->indexOf(pagina);
        ASSERT_TRUE(fichario->isTabVisible(i)) << pPagina;
        Ativa(barra, pPagina);
        QTest::mouseClick(barra, Qt::LeftButton, Qt::NoModifier, barra->tabRect(i).center());
        EXPECT_EQ(fichario->currentWidget(), pagina) << pPagina;
    }

    // The customer's commercial agreements offered for an item when the plan changes, answered with pBotao ("OK"
    // takes the first agreement, "Cancelar" keeps the item's price).
    void RespondeAcordo(TRoteiro& pRoteiro, const char* pBotao) {
        pRoteiro.Interrupcao("frmAchaAcordoComercial", [this, pBotao](QWidget* pDialogo) {
            Foto("acordo-comercial");
            for (QAbstractButton* b : pDialogo->findChildren<QAbstractButton*>())
                if (b->isVisible() && b->text().remove(QLatin1Char('&')) == QLatin1String(pBotao)) {
                    Clica(b, pBotao);
                    return;
                }
            ADD_FAILURE() << "the agreement dialog has no " << pBotao << " button";
        });
    }

    // The seller confirms each save with the password, and no authorisation is asked (each request a failure).
    void ConfirmaSemAutorizacao(TRoteiro& pRoteiro) {
        pRoteiro.Interrupcao("frmAutorizacao", [this](QWidget* pDialogo) {
            Foto("aprovacao");
            TDataSet* pedidos = Acha<TDbGrid>(pDialogo, "GridErros")->DataSet();
            if (pedidos && pedidos->Active())
                for (int r = 1; r <= pedidos->RecordCount(); ++r)
                    pedidos->ReadRecord(r, [&] {
                        ADD_FAILURE() << "authorisation asked: " << pedidos->FieldByName("COMPLE").AsString();
                    });
            Digita(Acha(pDialogo, "edSenha"), "edSenha", "Balcao48");
            Clica(Acha(pDialogo, "BtnOk"), "BtnOk");
        });
    }

    // The rows a query gives, read by psql (fields split by "|", one row a line).
    std::string Consulta(const std::string& pSql) const {
        const auto r = korvel::test::RunProgram({"psql", "-X", "-q", "-At", "-h", banco_.Host(), "-p", banco_.Port(),
                                                 "-U", banco_.User(), "-d", banco_.Name(), "-c", pSql});
        EXPECT_EQ(r.ExitCode, 0) << r.Output;
        std::string saida = r.Output;
        while (!saida.empty() && saida.back() == '\n')
            saida.pop_back();
        return saida;
    }

    // An amount as the database prints a numeric rounded to the cent.
    static std::string Dinheiro(double pValor) {
        char texto[32];
        std::snprintf(texto, sizeof texto, "%.2f", ArredondaValor(pValor, 2));
        return texto;
    }
};

} // namespace korvel::test::estrada
