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
    bool podeConfirmar = false;
    TSearchKeyActions a;
    a.Search = [&] { ++buscas; };
    a.Confirm = [&] { ++confirmacoes; };
    a.CanConfirm = [&] { return podeConfirmar; };
    a.Close = [&] { ++fechamentos; };
    a.ResultView = view;
    a.OtherKey = [&](int k, Qt::KeyboardModifiers) { return k == Qt::Key_F7 && ++outras; };
    InstallSearchKeys(&dialog, a);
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

    QTest::keyClick(primeiro, Qt::Key_Return);
    EXPECT_TRUE(segundo->hasFocus());
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_TRUE(memo->hasFocus());
    EXPECT_EQ(memo->blockCount(), 2);

    podeConfirmar = true;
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
    e.SetDate(EncodeDateTime(2026, 3, 1, 15, 30, 0, 0));
    EXPECT_EQ(e.text(), "01/03/2026");
    EXPECT_EQ(e.Date().Val, EncodeDate(2026, 3, 1).Val);
    e.setText("01/03/20");
    EXPECT_EQ(e.Date().Val, 0);
    e.setText("31/02/2026");
    EXPECT_EQ(e.Date().Val, 0);
    e.SetDate(TDateTime(0));
    EXPECT_TRUE(e.text().isEmpty());
}

} // namespace
