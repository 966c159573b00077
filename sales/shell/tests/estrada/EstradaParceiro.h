/*
 * Finds the visible customer form under the main menu and drives it with real mouse clicks.
 * Parceiro looks the form up afresh on each call, so FotoTela pictures whichever instance is
 * visible then, while the click helpers keep no state and aim from the current geometry of the tab
 * bar or grid passed in.
 */
#pragma once

// The customer form's roads: the visible form, its own picture, tabs and grid cells clicked with the mouse.
#include "platform/data/TDataSet.h"
#include "platform/data/TDataSetModel.h"
#include "platform/ui/TDbGrid.h"
#include "sales/shell/tests/estrada/Estrada.h"

#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

namespace korvel::test::estrada {

class TEstradaParceiro : public TEstrada {
protected:
    explicit TEstradaParceiro(std::string pPasta) : TEstrada(std::move(pPasta)) {}

    QWidget* Parceiro() const {
        TfrmMenu* menu = frmMenu();
        if (!menu)
            return nullptr;
        for (QWidget* w : menu->findChildren<QWidget*>(QStringLiteral("frmParceiro")))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    void FotoTela(const std::string& pNome) {
        Foto(pNome);
        if (QWidget* p = Parceiro())
            p->grab().save(QString::fromStdString(pasta_ + "/tela-" + pNome + ".png"));
    }
    static void ClicaAba(QTabWidget* pAbas, int pIndice) {
        QTabBar* abas = pAbas->tabBar();
        QTest::mouseClick(abas, Qt::LeftButton, Qt::NoModifier, abas->tabRect(pIndice).center());
    }
    // pCampo is compared with the upper-cased field name, so it must itself be in upper case:
    // "CODCLI" can match, "codcli" cannot.
    static void ClicaCelula(TDbGrid* pGrade, int pLinha, const char* pCampo) {
        QTableView* v = pGrade->View();
        auto* modelo = static_cast<TDataSetModel*>(v->model());
        int coluna = -1;
        for (int c = 0; c < modelo->columnCount(); ++c)
            if (TField* f = modelo->ColumnField(c); f && QString::fromStdString(f->FieldName()).toUpper() == pCampo)
                coluna = c;
        ASSERT_GE(coluna, 0) << pCampo;
        const QModelIndex i = modelo->index(pLinha, coluna);
        // Scrolling comes before visualRect is read, because the rectangle is in viewport
        // coordinates and changes when the view moves.
        v->scrollTo(i);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, v->visualRect(i).center());
    }
};

} // namespace korvel::test::estrada
