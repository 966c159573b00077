/*
 * Checks that UTF-8 text survives the trip to QString and back, and that the text of a line edit
 * is read whole or with its outer blanks trimmed, a null edit included.
 */
#include "platform/ui/QtText.h"

#include "platform/ui/tests/UiTestApp.h"

#include <QLineEdit>
#include <gtest/gtest.h>

TEST(QtText, UtfEightBothWaysAndTheTextOfAnEdit) {
    korvel::test::UiApp();
    const std::string texto = "Ação nº 7";
    EXPECT_EQ(ToQString(texto), QString::fromUtf8("Ação nº 7"));
    EXPECT_EQ(ToStdString(ToQString(texto)), texto);
    QLineEdit edit;
    edit.setText(QString::fromUtf8("  São Paulo \t"));
    EXPECT_EQ(TextOf(&edit), "  São Paulo \t");
    EXPECT_EQ(TrimmedTextOf(&edit), "São Paulo");
    EXPECT_EQ(TextOf(nullptr), "");
    EXPECT_EQ(TrimmedTextOf(nullptr), "");
}
