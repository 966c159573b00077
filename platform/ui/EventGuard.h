#pragma once

#include <functional>

// Runs the work of a screen event: an error it raises is shown in an error box, as the program's
// handler of unhandled errors does (EAbort silently), since no exception may pass through Qt.
void RunGuarded(const std::function<void()>& action);
