// The 166 look-up lists on the demo rows.
#include "sales/foundation/KVDDOMIN.h"

#include "platform/db/TDbQuery.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/ui/TMappedComboBox.h"
#include "platform/ui/tests/UiTestApp.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each test gets a database of its own, filled with the demo rows before the test body runs. The
// member order matters: members are destroyed in reverse, so dominio, which holds a pointer to
// conn, goes first, then conn, then db.
class DominioBanco : public ::testing::Test {
protected:
    void SetUp() override {
        korvel::test::OpenTestConnection(conn, db);
        TDbQuery q(&conn);
        q.SQL().Add("SELECT carrega_demo_vendalo()");
        q.Open();
    }

    korvel::test::PgTestDatabase db;
    TDbConnection conn;
    TdmDominio dominio{&conn};
};

// Every list runs and gives rows; a condition that holds for no row empties exactly the lists that
// take a condition.
TEST_F(DominioBanco, EveryListRunsWithAndWithoutCondition) {
    for (int n = 0; n < TdmDominio::QuantidadeListas; ++n) {
        const bool temCondicao = TdmDominio::ComandoLista(n).find("%MACRO%") != std::string::npos;
        TStringList itens;
        // The try block sits inside the loop so that a failing statement is reported with its
        // number and text while the remaining lists still run.
        try {
            dominio.CarregaComboPadrao(itens, n);
            EXPECT_GT(itens.Count(), 0) << "lista " << n;
            dominio.CarregaCombo(itens, n, "1 = 1");
            EXPECT_GT(itens.Count(), 0) << "lista " << n;
            dominio.CarregaCombo(itens, n, "1 = 0");
            EXPECT_EQ(itens.Count() == 0, temCondicao) << "lista " << n;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "lista " << n << ": " << e.what() << "\n" << TdmDominio::ComandoLista(n);
        }
    }
}

TEST_F(DominioBanco, InactiveRowsAreMarked) {
    TStringList itens;
    dominio.CarregaComboPadrao(itens, 0);
    ASSERT_EQ(itens.Count(), 2);
    // An entry is the shown text, a tab, then the code. The marker for an inactive row belongs to
    // the text and stands before the tab, so the code 2 stays clean.
    EXPECT_EQ(itens[0], "Primeiro de td_cl1\t1");
    EXPECT_EQ(itens[1], "Segundo de td_cl1 --> Desativado\t2");
    dominio.CarregaCombo(itens, 0, "CL1ATI = 'T'");
    ASSERT_EQ(itens.Count(), 1);
    // A second call with another condition works on the kept statement.
    dominio.CarregaCombo(itens, 0, "CODTAB = 2");
    ASSERT_EQ(itens.Count(), 1);
    EXPECT_EQ(itens[0], "Segundo de td_cl1 --> Desativado\t2");
    // The highest list number is 165, so 200 has no statement. itens still holds the row of the
    // call before, which shows that the target is emptied even then.
    dominio.CarregaCombo(itens, 200, "");
    EXPECT_EQ(itens.Count(), 0);
}

TEST_F(DominioBanco, UsersWithTheirStateInTheCode) {
    TStringList itens;
    dominio.CarregaComboPadrao(itens, 126);
    ASSERT_EQ(itens.Count(), 2);
    // The last character of the code repeats the state: F on the row marked Desativado, T on the
    // active one.
    EXPECT_EQ(itens[0], "ANTIGO --> Desativado\t001000004F");
    EXPECT_EQ(itens[1], "CAIXA\t001000003T");
}

TEST_F(DominioBanco, ComboShowsTextsAndStoresCodes) {
    // A Qt widget needs an existing application object, so this comes before the combo is built.
    korvel::test::UiApp();
    TMappedComboBox combo;
    dominio.CarregaComboPadrao(combo, 68);
    ASSERT_EQ(combo.count(), 3);
    combo.SetValue("2");
    EXPECT_EQ(combo.currentText().toStdString(), "Avariados --> Desativado");
    dominio.CarregaCombo(combo, 68, "MULATI = 'T'");
    EXPECT_EQ(combo.count(), 2);
    // The refill drops the inactive row with code 2, which was the selected one, so the value
    // falls back to empty.
    EXPECT_EQ(combo.Value(), "");
}

} // namespace
