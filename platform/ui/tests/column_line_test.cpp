/*
 * Checks that a grid's column line, with tabs between field, width, title, read-only flag and
 * optional group, is parsed into its parts and written back as text.
 */
#include "platform/ui/ColumnLine.h"

#include <gtest/gtest.h>

namespace {

TEST(ColumnLine, ParsesAndWritesBackTheGridsLines) {
    struct Case {
        const char* line;
        const char* field;
        int width;
        const char* title;
        bool readOnly;
        bool hasGroup;
        const char* group;
        const char* written; // null: the line itself
    };
    // A trailing tab means a group that is present but empty, and it must survive the round trip.
    // A missing or unreadable width becomes 10, and such lines are written back in the full
    // four-part form.
    const Case cases[] = {
        {"CODCLI\t8\tCódigo\tF", "CODCLI", 8, "Código", false, false, "", nullptr},
        {"VLRTOT\t12\tValor~Total\tT\tTotais", "VLRTOT", 12, "Valor~Total", true, true, "Totais", nullptr},
        {"OBS\t40\tObs\tF\t", "OBS", 40, "Obs", false, true, "", nullptr},
        {"NOME", "NOME", 10, "", false, false, "", "NOME\t10\t\tF"},
        {"QTD\tx\tQtd\tT", "QTD", 10, "Qtd", true, false, "", "QTD\t10\tQtd\tT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        TColumnLine l = TColumnLine::Parse(c.line);
        EXPECT_EQ(l.FieldName, c.field);
        EXPECT_EQ(l.Width, c.width);
        EXPECT_EQ(l.Title, c.title);
        EXPECT_EQ(l.ReadOnly, c.readOnly);
        EXPECT_EQ(l.HasGroup, c.hasGroup);
        EXPECT_EQ(l.Group, c.group);
        EXPECT_EQ(l.Text(), c.written ? c.written : c.line);
    }
    // A tilde in the title is a line break, so two of them give three lines.
    TColumnLine two = TColumnLine::Parse("A\t5\tData~de~Venda\tF");
    EXPECT_EQ(two.DisplayTitle(), "Data\nde\nVenda");
    EXPECT_EQ(two.TitleLines(), 3);
}

} // namespace
