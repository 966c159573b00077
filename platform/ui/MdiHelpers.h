#pragma once

class QMdiArea;
class QWidget;

// The MDI area of the main form, where child forms open.
void SetMainMdiArea(QMdiArea* area);
QMdiArea* MainMdiArea();

// True when the form is one of the area's child windows: it is then restored when minimised and
// brought to the front. False otherwise (also without an area).
bool ActivateMdiChild(QMdiArea* area, QWidget* form);
