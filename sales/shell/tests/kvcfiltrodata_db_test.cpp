// The date-range filter: summaries, the SQL conditions with their reference figures, and each condition run
// against the private cluster through the compatibility TO_DATE.
#include "sales/shell/kvcFiltroData.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/TStringList.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/ui/tests/UiTestApp.h"
#include "sales/shell/kvcItemFiltroData.h"

#include <QDateTimeEdit>
#include <gtest/gtest.h>

#include <optional>

namespace {

// Feeds one date range, ticked and dated in several ways, to the filter and compares the summary,
// the condition text and the ids that this condition selects from a small table. A single filter
// object serves all the cases, so Define rewrites both ends of the range before anything is read.
// The accepted ranges come first; the refused ones follow and need no query, since they must raise
// an exception before giving a condition.
struct TLinha {
    bool Marcada = false;
    // Without a value the row's date is cleared, which is a different state from an unticked row
    // that still holds a date.
    std::optional<TDateTime> Data;
};

// Overwrites both the date and the tick, so nothing set by the previous case remains in the row.
// The tick comes last and therefore has the final word.
void Define(TkvItemFiltroData& pLinha, const TLinha& pValor) {
    if (pValor.Data)
        pLinha.DefineData(*pValor.Data);
    else
        pLinha.LimpaData();
    pLinha.SetChecked(pValor.Marcada);
}

// Year and month are fixed: Dia(1, 10) is 2026-12-01 10:00:00.
TDateTime Dia(int d, int h = 0, int m = 0) {
    return EncodeDateTime(2026, 12, d, h, m, 0, 0);
}

TEST(FiltroData, ConditionsSummariesAndTheRowsTheySelect) {
    korvel::test::UiApp();
    korvel::test::PgTestDatabase db;
    TDbConnection conn;
    korvel::test::OpenTestConnection(conn, db);
    conn.ExecSQL("CREATE TABLE LIS (ID INTEGER, DATVAL TIMESTAMP)");
    // Rows 1 and 2 lie one second apart around the start of 1 December, rows 3 and 4 around the
    // end of the 14th. A limit that is off by a second therefore changes the ids. Row 5 can be
    // found only by IS NULL.
    conn.ExecSQL("INSERT INTO LIS VALUES (1, TIMESTAMP '2026-11-30 23:59:59'), (2, TIMESTAMP '2026-12-01 00:00:00'), "
                 "(3, TIMESTAMP '2026-12-14 23:59:59'), (4, TIMESTAMP '2026-12-15 00:00:00'), (5, NULL)");

    TkvFiltroData filtro;
    filtro.AdicionaFaixa("Data", "LIS.DATVAL");
    struct Caso {
        const char* Nome;
        TLinha De, Ate;
        std::string Condicao; // empty: none
        std::string Linhas;   // ids selected
        std::string Resumo;
    } casos[] = {
        {"nothing ticked", {false, Dia(1)}, {false, Dia(14)}, "", "", "<Sem Filtro>"},
        {"from only",
         {true, Dia(1)},
         {},
         "LIS.DATVAL >= TO_DATE('01/12/2026','DD/MM/YYYY')",
         "2,3,4",
         "Desde 01/12/2026 00:00:00 "},
        {"from and to",
         {true, Dia(1)},
         {true, Dia(14)},
         "LIS.DATVAL >= TO_DATE('01/12/2026','DD/MM/YYYY') AND LIS.DATVAL <= TO_DATE('14/12/2026 "
         "23:59:59','DD/MM/YYYY HH24:MI:SS')",
         "2,3",
         "Desde 01/12/2026 00:00:00 Até 14/12/2026 00:00:00"},
        {"same day, earlier to-time",
         {true, Dia(1, 10)},
         {true, Dia(1, 9)},
         "LIS.DATVAL >= TO_DATE('01/12/2026 10:00:00','DD/MM/YYYY HH24:MI:SS') AND LIS.DATVAL <= "
         "TO_DATE('01/12/2026 09:00:00','DD/MM/YYYY HH24:MI:SS')",
         "",
         "Desde 01/12/2026 00:00:00 Até 01/12/2026 00:00:00"},
        {"ticked from without a date",
         {true, std::nullopt},
         {true, Dia(14)},
         "LIS.DATVAL IS NULL ",
         "5",
         "Igual a Nulo"},
        {"unticked from, ticked empty to",
         {false, Dia(1)},
         {true, std::nullopt},
         "LIS.DATVAL IS NULL ",
         "5",
         "Igual a Nulo"},
    };
    for (const Caso& c : casos) {
        Define(*filtro.LinhaDe(0), c.De);
        Define(*filtro.LinhaAte(0), c.Ate);
        EXPECT_EQ(filtro.Resumo(0), c.Resumo) << c.Nome;
        // The first case has a date but no tick, so the date box must follow the tick and not the
        // date.
        EXPECT_EQ(filtro.LinhaDe(0)->dtFiltro->isEnabled(), c.De.Marcada) << c.Nome;
        TStringList lista;
        // An entry already in the list shows that MontaFiltroSQL appends: the count stays 1
        // without a condition, otherwise the new one is at index 1.
        lista.Add("anterior");
        filtro.MontaFiltroSQL(lista);
        ASSERT_EQ(lista.Count(), c.Condicao.empty() ? 1 : 2) << c.Nome;
        if (c.Condicao.empty())
            continue;
        EXPECT_EQ(lista[1], c.Condicao) << c.Nome;
        TDbQuery q(&conn);
        // The inner ORDER BY fixes the order of the ids. With no matching row the aggregate is
        // NULL, expected to read as an empty string.
        q.SQL().Add("SELECT STRING_AGG(CAST(ID AS VARCHAR), ',' ORDER BY ID) AS IDS FROM LIS WHERE " + lista[1]);
        q.Open();
        EXPECT_EQ(q.FieldByName("IDS").AsString(), c.Linhas) << c.Nome;
    }

    // The order rule looks at days: 10:00 to 09:00 on 1 December is accepted above and selects
    // nothing, while 14 to 1 December is refused.
    struct Recusa {
        const char* Nome;
        TLinha De, Ate;
    } recusas[] = {
        {"dates reversed", {true, Dia(14)}, {true, Dia(1)}},
        {"filled from, ticked empty to", {true, Dia(14)}, {true, std::nullopt}},
    };
    for (const Recusa& r : recusas) {
        Define(*filtro.LinhaDe(0), r.De);
        Define(*filtro.LinhaAte(0), r.Ate);
        TStringList lista;
        try {
            filtro.MontaFiltroSQL(lista);
            ADD_FAILURE() << r.Nome;
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "As datas devem estar em ordem cronológica em Data") << r.Nome;
        }
        // A refusal must not leave half a condition behind in the caller's list.
        EXPECT_EQ(lista.Count(), 0) << r.Nome;
    }
}

} // namespace
