/*
 * Types into a plain line edit through an installed key handler, which may drop a character or
 * swap it before the edit takes it.
 */
#include "platform/ui/KeyPressFilter.h"

#include "platform/ui/tests/UiTestApp.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(KeyPressFilter, HandlerDropsRingsOrReplacesTheKey) {
    korvel::test::UiApp();
    QLineEdit edit;
    InstallKeyPressHandler(&edit, [](QWidget*, char32_t& k) {
        if (k == U'x')
            k = 0;
        else if (k == U'9')
            k = 7;
        else if (k == U'.')
            k = U',';
    });
    // The x becomes 0 and the 9 becomes 7, and neither leaves text; the dot turns into a comma, so
    // "1x2.9a" ends as "12,a".
    QTest::keyClicks(&edit, "1x2.9a");
    EXPECT_EQ(edit.text(), "12,a");
    QTest::keyClick(&edit, Qt::Key_Backspace); // editing keys are not the handler's
    EXPECT_EQ(edit.text(), "12,");
}

} // namespace
