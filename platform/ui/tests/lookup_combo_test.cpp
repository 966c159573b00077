/*
 * Fills small datasets, hangs a TLookupComboBox on them and checks when its list reports closing,
 * which columns it shows, and how it maps a key value to a row. The display columns are set first,
 * then the table, and Refresh loads the rows; after that the combo is driven through its QComboBox
 * interface, simulated keys and key values. The datasets are declared before the combos, so they
 * outlive the combos that point to them.
 */
#include "platform/ui/TLookupComboBox.h"
#include "platform/ui/tests/UiTestApp.h"

#include "platform/data/TDataSet.h"

#include <QAbstractItemView>
#include <QTest>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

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
    // The choice changes while the list is open, so the first close reports true; the second
    // opening changes nothing and reports false.
    combo.setCurrentIndex(1);
    list.hidePopup();
    list.showPopup();
    list.hidePopup();
    EXPECT_EQ(closeUps, (std::vector<bool>{true, false}));
    // Enter on another row of the open list: the list closes first, the choice that follows is a change
    closeUps.clear();
    list.showPopup();
    QAbstractItemView* view = combo.view();
    view->setCurrentIndex(view->model()->index(0, 0));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(combo.currentIndex(), 0);
    // Only the last report is checked: the list closes before the choice is made, so an earlier
    // report may come without the change.
    ASSERT_FALSE(closeUps.empty());
    EXPECT_TRUE(closeUps.back());
}

TEST(LookupComboBox, ColumnsTitlesAndKeys) {
    korvel::test::UiApp();
    TDataSet rows;
    rows.AddField("CHAVE", ftString, 9);
    rows.AddField("APELIDO", ftString, 10);
    rows.AddField("VALOR", ftFloat);
    rows.Open();
    for (auto [chave, apelido, valor] : {std::tuple{"001000010", "E+3", 183.68}, std::tuple{"001000011", "3X", 0.5}}) {
        rows.Append();
        rows.FieldByName("CHAVE").SetAsString(chave);
        rows.FieldByName("APELIDO").SetAsString(apelido);
        rows.FieldByName("VALOR").SetAsFloat(valor);
        rows.Post();
    }
    TLookupComboBox combo;
    // Lines are separated by CR LF. FALTA has no field in the table, so VALOR, the third line,
    // becomes model column 1.
    combo.Selected().SetText("APELIDO\t10\tApelido\tF\r\nFALTA\t5\tSem campo\tF\r\nVALOR\t10\tValor\tF");
    combo.SetShowColumns(true);
    combo.SetKeyField("CHAVE");
    combo.SetLookupTable(&rows);
    combo.Refresh();
    ASSERT_EQ(combo.count(), 2);
    QAbstractItemModel* model = combo.model();
    // A display column without a field is left out.
    ASSERT_EQ(model->columnCount(), 2);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString().toStdString(), "Valor");
    // The number is shown with a decimal comma and aligned right, as numbers are in a column.
    EXPECT_EQ(model->index(0, 1).data().toString().toStdString(), "183,68");
    EXPECT_EQ(model->index(0, 1).data(Qt::TextAlignmentRole).toInt(),
              static_cast<int>(Qt::AlignRight | Qt::AlignVCenter));
    // The key is matched against CHAVE, which is not among the shown columns; the text shown is
    // the row's APELIDO.
    combo.SetKeyValue(Variant("001000011"));
    EXPECT_EQ(combo.currentText().toStdString(), "3X");
    EXPECT_EQ(combo.KeyValue().AsString(), "001000011");
    // A key found in no row clears the choice, and KeyValue then gives null instead of the "999"
    // that was set.
    combo.SetKeyValue(Variant("999"));
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_TRUE(combo.KeyValue().IsNull());

    // A key set to 0 by the handler is consumed.
    std::vector<int> teclas;
    combo.OnKeyDown = [&](TLookupComboBox&, int& key, Qt::KeyboardModifiers) {
        teclas.push_back(key);
        if (key == Qt::Key_Down)
            key = 0;
    };
    // From the first row, Down would move to the second; staying at 0 shows that the key was
    // consumed.
    combo.setCurrentIndex(0);
    QTest::keyClick(&combo, Qt::Key_Down);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(teclas, std::vector<int>{Qt::Key_Down});
    combo.OnKeyDown = nullptr;

    // The list shows the rows as they are when it opens, on the chosen key.
    combo.SetKeyValue(Variant("001000011"));
    // VALOR changes from 0.5 to 119.33 with no call to Refresh, so opening the list has to reload
    // the rows and then find the chosen key again.
    rows.Last();
    rows.Edit();
    rows.FieldByName("VALOR").SetAsFloat(119.33);
    rows.Post();
    combo.show();
    combo.showPopup();
    EXPECT_EQ(model->index(1, 1).data().toString().toStdString(), "119,33");
    EXPECT_EQ(combo.KeyValue().AsString(), "001000011");
    combo.hidePopup();
}

} // namespace
