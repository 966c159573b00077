#pragma once

#include <exception>
#include <functional>

// Runs the work of a screen event: an error it raises goes to the program's handler of unhandled errors
// (EAbort silently), since no exception may pass through Qt.
void RunGuarded(const std::function<void()>& action);

// The program's handler of unhandled errors; without one an error box shows the message.
using TUnhandledErrorHandler = std::function<void(const std::exception&)>;
// Installs the handler and returns the one before (empty: the error box).
TUnhandledErrorHandler SetUnhandledErrorHandler(TUnhandledErrorHandler handler);
// Hands an error to the installed handler, or shows it in the error box.
void HandleUnhandledError(const std::exception& error);
// The error box alone: the message, caption "Erro", error icon.
void ShowErrorBox(const std::exception& error);
