#include "sales/foundation/Aguarda.h"

#include "platform/ui/tests/UiTestApp.h"

#include <QTimer>

#include <gtest/gtest.h>

TEST(Aguarda, HandlesEventsWhileWaiting) {
    // the program's one application object: the other tests of the program use it too
    korvel::test::UiApp();
    bool disparou = false;
    QTimer::singleShot(0, [&] { disparou = true; });
    Aguarda(30);
    EXPECT_TRUE(disparou);
}
