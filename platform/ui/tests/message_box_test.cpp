/*
 * Checks that message boxes and modal dialogs can be answered by code instead of a user. A scope
 * object installs a callback for its lifetime; ShowMessageBox or ShowModalDialog then returns the
 * callback's result, and the end of the scope puts back what was installed before. The document
 * test uses the same route to catch a warning.
 */
#include "platform/ui/MessageBox.h"

#include "platform/ui/FileDialogs.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/tests/UiTestApp.h"

#include <QDialog>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

TEST(MessageBox, AnswererSeesTheRequestAndScopesNest) {
    std::vector<TMessageRequest> seen;
    {
        // The list of requests is declared outside the scope, so it outlives the callback that
        // writes to it.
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
    // Two and not three: the request made in the inner scope went to the inner answerer alone.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].Text, "Grava?");
    EXPECT_EQ(seen[0].Caption, "Confirma");
    EXPECT_EQ(seen[0].Buttons, mbYesNo);
    EXPECT_EQ(seen[1].Icon, miWarning);
    // The setter returns the answerer it replaces, so an empty result shows that both scopes
    // cleaned up.
    EXPECT_FALSE(SetMessageAnswerer({})); // nothing left installed
}

TEST(ModalDialog, ShowerFillsTheDialogAndItsResultStays) {
    korvel::test::UiApp();
    QDialog dialogo;
    auto* edit = new QLineEdit(&dialogo);
    {
        // The callback stands in for the user: it fills the dialog and picks the result, which
        // must come back both as the return value and in dialogo.result().
        TModalDialogScope scope([](QDialog& d) {
            d.findChild<QLineEdit*>()->setText("123");
            return 5;
        });
        EXPECT_EQ(ShowModalDialog(dialogo), 5);
        EXPECT_EQ(dialogo.result(), 5);
        EXPECT_EQ(edit->text(), "123");
    }
    EXPECT_FALSE(SetModalDialogShower({})); // nothing left installed
}

// An address that no program of the system opens is told to the user, not only to the terminal.
TEST(OpenDocument, AnAddressNoProgramOpensIsAWarning) {
    korvel::test::UiApp();
    std::vector<TMessageRequest> vistos;
    TMessageAnswererScope respostas([&](const TMessageRequest& r) {
        vistos.push_back(r);
        return idOK;
    });
    // The scheme is made up, so that no program is registered for it.
    OpenDocument("korvel-sem-programa://ajuda");
    ASSERT_EQ(vistos.size(), 1u);
    EXPECT_EQ(vistos[0].Text,
              "Não foi possível abrir \"korvel-sem-programa://ajuda\": nenhum programa do sistema abre este endereço.");
    EXPECT_EQ(vistos[0].Icon, miWarning);
}

} // namespace
