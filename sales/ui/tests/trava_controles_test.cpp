#include "sales/ui/TravaControles.h"

#include "platform/data/TDataSet.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TRecordView.h"
#include "platform/ui/tests/UiTestApp.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

bool Habilitado(const QWidget* w) {
    return !w->testAttribute(Qt::WA_ForceDisabled);
}

template <class T> T* Cria(QWidget* pai, const char* nome) {
    auto* w = new T(pai);
    w->setObjectName(nome);
    return w;
}

// A form with a panel of data controls, a nested group and a page control.
class Trava : public ::testing::Test {
protected:
    void SetUp() override {
        form.setObjectName("frmTrava");
        painel = Cria<QWidget>(&form, "pnDados");
        e1 = Cria<QLineEdit>(painel, "edCodigo");
        e2 = Cria<QLineEdit>(painel, "edNome");
        combo = Cria<QComboBox>(painel, "cbTipo");
        grade = Cria<TDbGrid>(painel, "gdItens");
        rotulo = Cria<QLabel>(painel, "lbNome");
        semNome = new QLineEdit(painel);
        grupo = Cria<QGroupBox>(painel, "grbEndereco");
        e3 = Cria<QLineEdit>(grupo, "edRua");
        paginas = Cria<QTabWidget>(painel, "pcFichas");
        auto* pagina = new QWidget; // pages may be unnamed
        paginas->addTab(pagina, "Geral");
        e4 = Cria<QLineEdit>(pagina, "edObs");
        e1->setEnabled(false);
    }

    QApplication& app = korvel::test::UiApp();
    QWidget form;
    QWidget* painel;
    QLineEdit *e1, *e2, *e3, *e4, *semNome;
    QComboBox* combo;
    TDbGrid* grade;
    QLabel* rotulo;
    QGroupBox* grupo;
    QTabWidget* paginas;
};

TEST_F(Trava, UnlockLeavesDisabledWhatWasDisabledBeforeTheLock) {
    TravaControles(painel, 0);
    for (QWidget* w : std::initializer_list<QWidget*>{e1, e2, e3, e4, combo, grade, rotulo})
        EXPECT_FALSE(Habilitado(w)) << w->objectName().toStdString();
    EXPECT_TRUE(Habilitado(painel));
    EXPECT_TRUE(Habilitado(grupo)); // containers are descended into, not changed
    EXPECT_TRUE(Habilitado(semNome));
    TravaControles(painel, 1);
    EXPECT_FALSE(Habilitado(e1));
    for (QWidget* w : std::initializer_list<QWidget*>{e2, e3, e4, combo, grade, rotulo})
        EXPECT_TRUE(Habilitado(w)) << w->objectName().toStdString();
}

TEST_F(Trava, SecondLockAndUnknownUnlockChangeNothing) {
    TravaControles(painel, 0);
    TravaControles(painel, 0); // would otherwise note every control as disabled before
    TravaControles(painel, 1);
    EXPECT_TRUE(Habilitado(e2));
    EXPECT_FALSE(Habilitado(e1));
    e2->setEnabled(false);
    TravaControles(grupo, 1); // never locked
    EXPECT_TRUE(Habilitado(e3));
    EXPECT_FALSE(Habilitado(e2));
}

TEST_F(Trava, SlotsOfOtherFormsAreFreedWhenAllAreTaken) {
    std::vector<QWidget*> paineis;
    for (int i = 0; i < 15; ++i) {
        auto* p = Cria<QWidget>(&form, "");
        p->setObjectName(QString("pnLote%1").arg(i));
        Cria<QLineEdit>(p, "edLote");
        paineis.push_back(p);
        TravaControles(p, 0);
    }
    // a sixteenth container of the same form finds no slot and is left alone
    TravaControles(painel, 0);
    EXPECT_TRUE(Habilitado(e2));

    QWidget outro;
    outro.setObjectName("frmOutro");
    auto* pn = Cria<QWidget>(&outro, "pnOutro");
    auto* ed = Cria<QLineEdit>(pn, "edOutro");
    TravaControles(pn, 0); // the slots of frmTrava's panels are given up
    EXPECT_FALSE(Habilitado(ed));
    TravaControles(pn, 1);
    EXPECT_TRUE(Habilitado(ed));
    TravaControles(paineis[0], 1); // its slot is gone: nothing happens
    EXPECT_FALSE(Habilitado(paineis[0]->findChild<QLineEdit*>()));
}

TEST_F(Trava, AFormClosedWhileLockedLeavesNoLockBehind) {
    {
        QWidget anterior;
        anterior.setObjectName("frmTrava");
        auto* pn = Cria<QWidget>(&anterior, "pnDados");
        Cria<QLineEdit>(pn, "edCodigo");
        TravaControles(pn, 0);
    }
    // a new form of the same names locks as the first lock would
    TravaControles(painel, 0);
    EXPECT_FALSE(Habilitado(e2));
    TravaControles(painel, 1);
    EXPECT_TRUE(Habilitado(e2));
    EXPECT_FALSE(Habilitado(e1));
}

TEST_F(Trava, RecordViewPanelEditsAreLocked) {
    TDataSet ds;
    ds.AddField("NOME", ftString, 20);
    ds.Open();
    auto* rv = Cria<TRecordViewPanel>(&form, "rvCliente");
    rv->SetDataSet(&ds);
    QWidget* edit = rv->EditorOf("NOME");
    ASSERT_NE(edit, nullptr);
    TravaControles(rv, 0);
    EXPECT_FALSE(Habilitado(edit));
    TravaControles(rv, 1);
    EXPECT_TRUE(Habilitado(edit));
    delete rv; // its edits go before the dataset they watch
}

} // namespace
