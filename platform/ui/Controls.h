#pragma once

#include <QColor>
#include <QWidget>

#include <string>
#include <vector>

// The properties forms give their controls besides Qt's own: a tag, a help context (a non-zero
// one marks a required field) and a colour.
int Tag(const QObject* control);
void SetTag(QObject* control, int tag);
int HelpContext(const QObject* control);
void SetHelpContext(QObject* control, int helpContext);
std::string ControlName(const QObject* control);

// The three colours of input controls.
inline const QColor clWindow{0xFF, 0xFF, 0xFF};
inline const QColor clInfoBk{0xFF, 0xFF, 0xE1};
inline const QColor clBtnFace{0xF0, 0xF0, 0xF0};
// Background of an input control (its base colour) or of any other control.
QColor ControlColor(const QWidget* control);
void SetControlColor(QWidget* control, const QColor& color);

// The control's own visible flag (what a form's Visible property holds): false only when the control itself
// was hidden, whether or not its form is on screen, so a rule reads the same headless and on a desktop.
bool Visible(const QWidget* control);
// Whether the control can take the focus: it and every parent up to its form visible and enabled, the form
// shown.
bool CanFocus(const QWidget* control);

bool IsLabel(const QWidget* control);
bool IsCheckBox(const QWidget* control);

// The controls a container holds, in creation order: the pages of a page control, the widget of a
// scroll area, the direct child widgets otherwise. Qt's own inner widgets are left out.
std::vector<QWidget*> ChildControls(const QWidget* container);
// True when the control holds controls of its own.
bool ContainsControls(const QWidget* control);
// A page of a page control or stacked widget.
bool IsNotebookPage(const QWidget* control);
// Data controls made of several widgets that are enabled or disabled as one (grids, combos, spin
// edits, date pickers, navigators, radio groups): widgets of that kind, or marked by SetCompositeControl.
bool IsCompositeDataControl(const QWidget* control);
void SetCompositeControl(QWidget* control, bool composite = true);
// The form a control sits on (its top-level widget).
QWidget* FormOf(QWidget* control);
// A control of the form by name, at any depth; null when none.
QWidget* FindControl(QWidget* form, const std::string& name);

// The widgets of a class at any depth below the root, in creation order. Our widget classes carry no
// meta-object of their own, so Qt's findChildren cannot tell them apart.
template <class T> std::vector<T*> ControlsOf(const QObject* root) {
    std::vector<T*> out;
    for (QWidget* w : root->findChildren<QWidget*>())
        if (auto* t = dynamic_cast<T*>(w))
            out.push_back(t);
    return out;
}

template <class T> T* FindControlOf(const QObject* root, const std::string& name) {
    for (T* t : ControlsOf<T>(root))
        if (t->objectName().toStdString() == name)
            return t;
    return nullptr;
}
