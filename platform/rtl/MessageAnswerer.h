#pragma once

#include <functional>
#include <string>

// What a message box asks and the answerer that replies in place of the user. Free of any widget
// layer, so that the libraries, which show no boxes, share it with the sales program.

// Icon and buttons of an application message box.
enum TMsgIcon { miError, miWarning, miInformation, miQuestion };
enum TMsgButtons { mbOK, mbYesNo, mbYesNoCancel, mbOKCancel };

// Button identifiers a box returns.
inline constexpr int idOK = 1;
inline constexpr int idCancel = 2;
inline constexpr int idYes = 6;
inline constexpr int idNo = 7;

struct TMessageRequest {
    std::string Text;
    std::string Caption;
    TMsgIcon Icon = miError;
    TMsgButtons Buttons = mbOK;
};

// Answers a box in place of the user; returns the identifier of the button "pressed".
using TMessageAnswerer = std::function<int(const TMessageRequest&)>;

// Installs the answerer every box goes through and returns the one before; empty shows real boxes.
TMessageAnswerer SetMessageAnswerer(TMessageAnswerer answerer);

// Asks the installed answerer; false, with the button untouched, when none is installed.
bool AskMessageAnswerer(const TMessageRequest& request, int& button);

// The identifier of a box's first button: idYes for the Yes/No boxes, else idOK.
int FirstButton(TMsgButtons buttons);

// Installs an answerer for the lifetime of the object.
class TMessageAnswererScope {
public:
    explicit TMessageAnswererScope(TMessageAnswerer answerer) : previous_(SetMessageAnswerer(std::move(answerer))) {}
    ~TMessageAnswererScope() { SetMessageAnswerer(std::move(previous_)); }
    TMessageAnswererScope(const TMessageAnswererScope&) = delete;
    TMessageAnswererScope& operator=(const TMessageAnswererScope&) = delete;

private:
    TMessageAnswerer previous_;
};
