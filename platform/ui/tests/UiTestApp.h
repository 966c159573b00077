#pragma once

#include <QApplication>

namespace korvel::test {

// The one application object of a screen test program, created on first use.
inline QApplication& UiApp() {
    static int argc = 1;
    static char name[] = "korvel_ui_test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

} // namespace korvel::test
