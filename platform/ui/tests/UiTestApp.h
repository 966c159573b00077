#pragma once

#include <QApplication>

namespace korvel::test {

// The one application object of a screen test program, created on first use. It is never destroyed:
// Qt's exit sequence must not run after the static objects it relies on are gone.
inline QApplication& UiApp() {
    static int argc = 1;
    static char name[] = "korvel_ui_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

} // namespace korvel::test
