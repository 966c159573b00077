#pragma once

#include <functional>

class QMdiArea;
class QWidget;

// The MDI area of the main form, where child forms open.
void SetMainMdiArea(QMdiArea* area);
QMdiArea* MainMdiArea();

// True when the form is one of the area's child windows: it is then restored when minimised and
// brought to the front. False otherwise (also without an area).
bool ActivateMdiChild(QMdiArea* area, QWidget* form);

// Runs pOnActivate each time the form becomes active: as a child of an MDI area when it becomes the area's active
// window, whether or not the main window holds the keyboard (no window manager may be there to give it); as a
// window of its own when it is activated. The area is looked up when the form is first shown.
void OnFormActivate(QWidget* form, std::function<void()> pOnActivate);
