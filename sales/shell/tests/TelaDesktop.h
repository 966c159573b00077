#pragma once

// A screen test on the 1366 × 768 offscreen screen of a desktop, as the roads run: a base class listed before the
// fixture's, so that the screen is given before the application object is made. The object is one per process:
// the screen holds only when the test runs in a process of its own (as ctest runs each).
#include <QGuiApplication>
#include <QRect>
#include <QScreen>

#include <cstdlib>

namespace korvel::test {

class TelaDesktop {
protected:
    TelaDesktop() {
        setenv("QT_QPA_PLATFORM",
               "offscreen:configfile=" KORVEL_SOURCE_DIR "/sales/shell/tests/estrada/data/tela-1366x768.json", 1);
    }
    static QRect AreaDesktop() { return QRect(0, 0, 1366, 768); }
    static bool NaTelaDesktop() {
        return QGuiApplication::primaryScreen() &&
               QGuiApplication::primaryScreen()->availableGeometry() == AreaDesktop();
    }
};

} // namespace korvel::test
