#pragma once

#include <functional>

class QWidget;

// Runs the handler on every character typed into the widget; the handler may replace the key:
// 0 drops it, 7 (bell) drops it with a beep, any other character is typed instead.
using TKeyPressHandler = std::function<void(QWidget* control, char32_t& key)>;
void InstallKeyPressHandler(QWidget* control, TKeyPressHandler handler);
