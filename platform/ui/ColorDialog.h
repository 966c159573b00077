#pragma once

#include <QColor>

#include <functional>

// Answers a colour question in place of the user: true with the chosen colour, false when cancelled.
using TColorAnswerer = std::function<bool(const QColor& initial, QColor& chosen)>;
// Installs the answerer every colour question goes through and returns the one before; empty shows the dialog.
TColorAnswerer SetColorAnswerer(TColorAnswerer answerer);

// Installs an answerer for the lifetime of the object.
class TColorAnswererScope {
public:
    explicit TColorAnswererScope(TColorAnswerer answerer) : previous_(SetColorAnswerer(std::move(answerer))) {}
    ~TColorAnswererScope() { SetColorAnswerer(std::move(previous_)); }
    TColorAnswererScope(const TColorAnswererScope&) = delete;
    TColorAnswererScope& operator=(const TColorAnswererScope&) = delete;

private:
    TColorAnswerer previous_;
};

// The colour dialog over the active window, starting at initial; false, with chosen untouched, when cancelled.
bool PromptForColor(const QColor& initial, QColor& chosen);
