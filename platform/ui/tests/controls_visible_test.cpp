#include "platform/ui/Controls.h"

#include "platform/ui/tests/UiTestApp.h"

#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The visible flag is the control's own; taking the focus needs the whole chain up to a shown form.
TEST(ControlsVisible, OwnFlagAndFocusAlongTheParents) {
    korvel::test::UiApp();
    QWidget form;
    auto* panel = new QWidget(&form);
    auto* edit = new QLineEdit(panel);
    struct Caso {
        const char* Estado;
        bool FormShown, PanelHidden, EditHidden, EditDisabled;
        bool Visible, CanFocus;
    } casos[] = {
        {"form not shown yet", false, false, false, false, true, false},
        {"form shown", true, false, false, false, true, true},
        {"control hidden", true, false, true, false, false, false},
        {"parent hidden", true, true, false, false, true, false},
        {"control disabled", true, false, false, true, true, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.Estado);
        form.setVisible(c.FormShown);
        panel->setHidden(c.PanelHidden);
        edit->setHidden(c.EditHidden);
        edit->setEnabled(!c.EditDisabled);
        EXPECT_EQ(Visible(edit), c.Visible);
        EXPECT_EQ(CanFocus(edit), c.CanFocus);
        // Whether the control is on screen depends on the form; the flag does not.
        EXPECT_EQ(edit->isVisible(), c.FormShown && !c.PanelHidden && !c.EditHidden);
    }
}

} // namespace
