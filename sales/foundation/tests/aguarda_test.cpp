#include "sales/foundation/Aguarda.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

TEST(Aguarda, HandlesEventsWhileWaiting) {
    int argc = 1;
    char name[] = "aguarda";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    bool disparou = false;
    QTimer::singleShot(0, [&] { disparou = true; });
    Aguarda(30);
    EXPECT_TRUE(disparou);
}
