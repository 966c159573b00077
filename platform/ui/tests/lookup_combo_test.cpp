#include "platform/ui/TLookupComboBox.h"
#include "platform/ui/tests/UiTestApp.h"

#include "platform/data/TDataSet.h"

#include <gtest/gtest.h>

namespace {

TEST(LookupComboBox, ClosesUpOnlyAfterItsListWasOpen) {
    korvel::test::UiApp();
    TDataSet rows;
    rows.AddField("NOME", ftString, 20);
    rows.Open();
    for (const char* n : {"Rua A", "Rua B"}) {
        rows.Append();
        rows.FieldByName("NOME").SetAsString(n);
        rows.Post();
    }
    TLookupComboBox combo;
    combo.Selected().Add("NOME\t20\tNome\tF");
    combo.SetLookupTable(&rows);
    combo.Refresh();
    std::vector<bool> closeUps;
    combo.OnCloseUp = [&](TLookupComboBox&, bool modified) { closeUps.push_back(modified); };
    combo.show();
    // Hiding the combo hides a list that was never shown: no close-up.
    combo.hide();
    EXPECT_TRUE(closeUps.empty());
    combo.show();
    QComboBox& list = combo;
    list.showPopup();
    combo.setCurrentIndex(1);
    list.hidePopup();
    list.showPopup();
    list.hidePopup();
    EXPECT_EQ(closeUps, (std::vector<bool>{true, false}));
}

} // namespace
