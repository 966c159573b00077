#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageBox, AnswererSeesTheRequestAndScopesNest) {
    std::vector<TMessageRequest> seen;
    {
        TMessageAnswererScope outer([&](const TMessageRequest& r) {
            seen.push_back(r);
            return idNo;
        });
        EXPECT_EQ(ShowMessageBox({"Grava?", "Confirma", miQuestion, mbYesNo}), idNo);
        {
            TMessageAnswererScope inner([](const TMessageRequest&) { return idCancel; });
            EXPECT_EQ(ShowMessageBox({"x", "y", miQuestion, mbYesNoCancel}), idCancel);
        }
        // the outer answerer is back once the inner scope ends
        EXPECT_EQ(ShowMessageBox({"Sai?", "", miWarning, mbOKCancel}), idNo);
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].Text, "Grava?");
    EXPECT_EQ(seen[0].Caption, "Confirma");
    EXPECT_EQ(seen[0].Buttons, mbYesNo);
    EXPECT_EQ(seen[1].Icon, miWarning);
    EXPECT_FALSE(SetMessageAnswerer({})); // nothing left installed
}

} // namespace
