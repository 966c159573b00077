/*
 * Gives plain Qt widgets the extra state and the tree queries that forms work with. Tag, help
 * context and composite mark are dynamic properties stored on the widget itself, so they go away
 * with it, and one that was never set reads as 0 or false. IsInput decides the palette role for
 * both colour functions, which keeps reading and writing in step. ContainsControls relies on
 * ChildControls, which in turn stops at the widgets IsCompositeDataControl accepts.
 */
#include "platform/ui/Controls.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>

namespace {

constexpr const char* kTag = "korvelTag";
constexpr const char* kHelpContext = "korvelHelpContext";
constexpr const char* kComposite = "korvelComposite";

bool IsInput(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractItemView*>(w);
}

// Qt gives its internal children names with this prefix, such as "qt_scrollarea_viewport"; a form
// control named that way would be left out too.
bool IsQtInner(const QObject* o) {
    return o->objectName().startsWith("qt_");
}

} // namespace

int Tag(const QObject* control) {
    return control->property(kTag).toInt();
}
void SetTag(QObject* control, int tag) {
    control->setProperty(kTag, tag);
}
int HelpContext(const QObject* control) {
    return control->property(kHelpContext).toInt();
}
void SetHelpContext(QObject* control, int helpContext) {
    control->setProperty(kHelpContext, helpContext);
}
std::string ControlName(const QObject* control) {
    return control->objectName().toStdString();
}

QColor ControlColor(const QWidget* control) {
    return control->palette().color(IsInput(control) ? QPalette::Base : QPalette::Window);
}

void SetControlColor(QWidget* control, const QColor& color) {
    QPalette p = control->palette();
    if (IsInput(control)) {
        p.setColor(QPalette::Base, color);
    } else {
        p.setColor(QPalette::Window, color);
        // A plain child widget does not paint its Window colour by itself, so without this the new
        // colour could stay unseen.
        control->setAutoFillBackground(true);
    }
    control->setPalette(p);
}

bool Visible(const QWidget* control) {
    return !control->isHidden();
}

bool CanFocus(const QWidget* control) {
    // A top-level widget counts as hidden until it is shown, so controls of an unshown form fail
    // here. The walk ends at the first window: the state of a dialog's owner does not matter.
    for (const QWidget* w = control; w; w = w->parentWidget()) {
        if (w->isHidden() || !w->isEnabled())
            return false;
        if (w->isWindow())
            return true;
    }
    return false;
}

bool IsLabel(const QWidget* control) {
    return qobject_cast<const QLabel*>(control) != nullptr;
}
bool IsCheckBox(const QWidget* control) {
    return qobject_cast<const QCheckBox*>(control) != nullptr;
}

std::vector<QWidget*> ChildControls(const QWidget* container) {
    std::vector<QWidget*> out;
    // The direct children of a tab widget are its tab bar and inner stack, so the pages are
    // fetched by index, in tab order.
    if (auto* tabs = qobject_cast<const QTabWidget*>(container)) {
        for (int i = 0; i < tabs->count(); ++i)
            out.push_back(tabs->widget(i));
        return out;
    }
    if (auto* stack = qobject_cast<const QStackedWidget*>(container)) {
        for (int i = 0; i < stack->count(); ++i)
            out.push_back(stack->widget(i));
        return out;
    }
    // Must precede the QAbstractScrollArea test below, because a QScrollArea is one as well and
    // would come out empty.
    if (auto* scroll = qobject_cast<const QScrollArea*>(container)) {
        if (scroll->widget())
            out.push_back(scroll->widget());
        return out;
    }
    if (IsCompositeDataControl(container) || qobject_cast<const QAbstractScrollArea*>(container))
        return out; // their inner widgets are not the form's controls
    for (QObject* o : container->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        // Dialogs parented to the container are windows of their own and are not listed.
        if (w && !w->isWindow() && !IsQtInner(w))
            out.push_back(w);
    }
    return out;
}

// Page containers and scroll areas count even when empty; inputs, buttons and labels do not,
// whatever children they have.
bool ContainsControls(const QWidget* control) {
    if (qobject_cast<const QTabWidget*>(control) || qobject_cast<const QStackedWidget*>(control) ||
        qobject_cast<const QScrollArea*>(control))
        return true;
    if (IsInput(control) || qobject_cast<const QAbstractButton*>(control) || IsLabel(control))
        return false;
    return !ChildControls(control).empty();
}

bool IsNotebookPage(const QWidget* control) {
    const QWidget* parent = control->parentWidget();
    // QTabWidget keeps its pages in an inner QStackedWidget, so this one test covers both kinds.
    return parent && qobject_cast<const QStackedWidget*>(parent);
}

bool IsCompositeDataControl(const QWidget* control) {
    if (control->property(kComposite).toBool())
        return true;
    return qobject_cast<const QComboBox*>(control) || qobject_cast<const QAbstractSpinBox*>(control) ||
           qobject_cast<const QAbstractItemView*>(control);
}

void SetCompositeControl(QWidget* control, bool composite) {
    control->setProperty(kComposite, composite);
}

QWidget* FormOf(QWidget* control) {
    return control ? control->window() : nullptr;
}

QWidget* FindControl(QWidget* form, const std::string& name) {
    // Unnamed widgets are common, so an empty name could otherwise match an arbitrary one.
    if (!form || name.empty())
        return nullptr;
    return form->findChild<QWidget*>(QString::fromStdString(name));
}
