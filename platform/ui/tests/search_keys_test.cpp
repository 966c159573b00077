/*
 * Checks the keyboard scheme of search dialogs and the two date edits. InstallSearchKeys connects
 * keys and double clicks on the result view to the callbacks of an actions struct, and counters
 * show which callback ran. The date tests send real key strokes, because slashes, padding and
 * cursor position are settled while the user types. Text that is not a full, real date reads as
 * the zero date in the optional edit, while the typed edit keeps its former date.
 */
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/SearchKeys.h"

#include "platform/ui/tests/UiTestApp.h"

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

TEST(SearchKeys, FunctionKeysEnterAndDoubleClickFollowTheScheme) {
    korvel::test::UiApp();
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* primeiro = new QLineEdit(&dialog);
    auto* segundo = new QLineEdit(&dialog);
    auto* memo = new QPlainTextEdit(&dialog);
    auto* view = new QTableView(&dialog);
    QStandardItemModel model(2, 1);
    view->setModel(&model);
    for (QWidget* w : {static_cast<QWidget*>(primeiro), static_cast<QWidget*>(segundo), static_cast<QWidget*>(memo),
                       static_cast<QWidget*>(view)})
        layout->addWidget(w);
    int buscas = 0, confirmacoes = 0, fechamentos = 0, outras = 0;
    // Captured by reference, so changing it later opens the guard of the actions already
    // installed.
    bool podeConfirmar = false;
    TSearchKeyActions a;
    a.Search = [&] { ++buscas; };
    a.Confirm = [&] { ++confirmacoes; };
    a.CanConfirm = [&] { return podeConfirmar; };
    a.Close = [&] { ++fechamentos; };
    a.ResultView = view;
    // Returns true only for F7, which is then counted as handled; other keys give false and leave
    // the counter alone because && stops early.
    a.OtherKey = [&](int k, Qt::KeyboardModifiers) { return k == Qt::Key_F7 && ++outras; };
    InstallSearchKeys(&dialog, a);
    // Focus needs a shown and active window, and the short wait lets those events arrive before
    // the first key.
    dialog.show();
    dialog.activateWindow();
    primeiro->setFocus();
    QTest::qWait(20);

    QTest::keyClick(primeiro, Qt::Key_F4);
    QTest::keyClick(primeiro, Qt::Key_F12); // refused by its guard
    QTest::keyClick(primeiro, Qt::Key_F7);
    EXPECT_EQ(buscas, 1);
    EXPECT_EQ(confirmacoes, 0);
    EXPECT_EQ(outras, 1);

    // Return moves on from a line edit, but in a memo it must stay a line break, hence two blocks
    // there.
    QTest::keyClick(primeiro, Qt::Key_Return);
    EXPECT_TRUE(segundo->hasFocus());
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_TRUE(memo->hasFocus());
    EXPECT_EQ(memo->blockCount(), 2);

    podeConfirmar = true;
    // Return on the result view and a double click confirm once each, which makes two.
    QTest::keyClick(view, Qt::Key_Return);
    Q_EMIT view->doubleClicked(model.index(0, 0));
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(confirmacoes, 2);
    EXPECT_EQ(fechamentos, 1);
}

TEST(OptionalDateEdit, EmptyOrPartialTextIsTheZeroDate) {
    korvel::test::UiApp();
    TOptionalDateEdit e;
    EXPECT_EQ(e.placeholderText(), "DD/MM/YYYY");
    EXPECT_FALSE(e.HasDate());
    // The time of day is dropped: 15:30 is neither shown nor returned by Date().
    e.SetDate(EncodeDateTime(2026, 3, 1, 15, 30, 0, 0));
    EXPECT_EQ(e.text(), "01/03/2026");
    EXPECT_EQ(e.Date().Val, EncodeDate(2026, 3, 1).Val);
    // A year of two digits is unfinished text and 31 February does not exist; both give 0.
    e.setText("01/03/20");
    EXPECT_EQ(e.Date().Val, 0);
    e.setText("31/02/2026");
    EXPECT_EQ(e.Date().Val, 0);
    e.SetDate(TDateTime(0));
    EXPECT_TRUE(e.text().isEmpty());
}

TEST(OptionalDateEdit, DatesAreTakenAsTypedWithOrWithoutSlashes) {
    korvel::test::UiApp();
    // Slashes appear once more digits follow: 2812 gives 28/12 with none at the end. A typed slash
    // closes its part and pads it, so 5/ becomes 05/. A ninth digit is dropped.
    const struct {
        const char* Digitado;
        const char* Data;
    } casos[] = {
        {"28122026", "28/12/2026"},  {"28/12/2026", "28/12/2026"},
        {"5/1/2027", "05/01/2027"},  {"05/1/2027", "05/01/2027"},
        {"2812", "28/12"},           {"28/", "28/"},
        {"281220261", "28/12/2026"}, {"", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Digitado);
        EXPECT_EQ(DateAsTyped(QString::fromUtf8(c.Digitado)), QString::fromUtf8(c.Data));
        TOptionalDateEdit e;
        // Typing key by key must end in the same text as formatting the whole string at once.
        QTest::keyClicks(&e, QString::fromUtf8(c.Digitado));
        EXPECT_EQ(e.text(), QString::fromUtf8(c.Data));
    }
    // a digit typed in the middle stays where it was typed
    TOptionalDateEdit e;
    // These seven digits show as 28/12/026. A 1 typed after the first slash gives the digits
    // 28112026, so the text becomes 28/11/2026 with the cursor just after the new digit.
    QTest::keyClicks(&e, "2812026");
    e.setCursorPosition(3);
    QTest::keyClicks(&e, "1");
    EXPECT_EQ(e.text(), "28/11/2026");
    EXPECT_EQ(e.cursorPosition(), 4);
}

TEST(TypedDateEdit, TheDateTypedReplacesTheShownOneWhereverTheCursorStood) {
    korvel::test::UiApp();
    TTypedDateEdit e;
    e.setDate(QDate(2026, 12, 28));
    e.show();
    // the cursor in the year, as a click there leaves it
    e.setFocus();
    e.findChild<QLineEdit*>()->setCursorPosition(8);
    // The first key starts a new date from the day, though the cursor stood in the year.
    QTest::keyClicks(&e, "05012027");
    EXPECT_EQ(e.date(), QDate(2027, 1, 5));
    QTest::keyClicks(&e, "6/2/2027");
    EXPECT_EQ(e.date(), QDate(2027, 2, 6));
    // an impossible date keeps the one shown
    QTest::keyClicks(&e, "31022027");
    EXPECT_EQ(e.date(), QDate(2027, 2, 6));
    EXPECT_EQ(e.findChild<QLineEdit*>()->text(), "06/02/2027");
}

} // namespace
