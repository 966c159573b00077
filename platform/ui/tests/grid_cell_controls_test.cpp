/*
 * Checks the controls that stand in for the grid's cell editor, and the mapped combo box on its
 * own and bound to a field. The fixture holds a one-row dataset, a lookup table and a grid that
 * records the fields it reports as changed. The grid tests attach a control to a column, then use
 * EditCell to open the cell, act on the control and commit, and compare the dataset and the
 * recorded names with what was expected.
 */
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TLookupComboBox.h"
#include "platform/ui/TMappedComboBox.h"
#include "platform/ui/tests/UiTestApp.h"

#include "platform/rtl/TDateTime.h"

#include <QAbstractItemDelegate>
#include <QDateTimeEdit>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

namespace {

class GridCellControls : public ::testing::Test {
protected:
    // The grid's dataset gets a single row, which is the row EditCell opens. The lookup table has
    // three rows, so its index 2 is Massa.
    void SetUp() override {
        ds.AddField("LOTE", ftString, 10);
        ds.AddField("SITUACAO", ftString, 2);
        ds.AddField("DESCRI", ftString, 20);
        ds.AddField("ENTREGA", ftDateTime);
        ds.AddField("HORA", ftTime);
        ds.Open();
        ds.Append();
        ds.FieldByName("LOTE").SetAsString("L1");
        ds.FieldByName("SITUACAO").SetAsString("AB");
        ds.FieldByName("DESCRI").SetAsString("Tinta");
        ds.FieldByName("ENTREGA").SetAsDateTime(EncodeDateTime(2026, 12, 14, 9, 30, 0, 0));
        ds.FieldByName("HORA").SetAsDateTime(EncodeTime(8, 0, 0, 0));
        ds.Post();
        produtos.AddField("DESCREVE", ftString, 20);
        produtos.Open();
        for (const char* d : {"Tinta", "Verniz", "Massa"}) {
            produtos.Append();
            produtos.FieldByName("DESCREVE").SetAsString(d);
            produtos.Post();
        }
        grid.SetDataSet(&ds);
        grid.resize(700, 200);
        // Collects the names in the order they are reported, so a test can see both a missing
        // report and a surplus one.
        grid.OnFieldChanged = [this](TDbGrid&, TField& f) { changed.push_back(f.FieldName()); };
    }

    // Finds the column by its header, which shows the field's name as long as no title was set.
    // Gives -1 when there is none, and the index built from that is invalid.
    int Column(const std::string& field) {
        for (int c = 0; c < grid.View()->model()->columnCount(); ++c)
            if (grid.View()->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toStdString() == field)
                return c;
        return -1;
    }

    // Opens the cell of the field, lets the change act on its control and commits it.
    QWidget* EditCell(const std::string& field, const std::function<void(QWidget*)>& change) {
        QModelIndex cell = grid.View()->model()->index(0, Column(field));
        grid.View()->setCurrentIndex(cell);
        grid.View()->edit(cell);
        QWidget* editor = grid.CellEditor();
        if (!editor)
            return nullptr;
        // The control must be shown and lie over its cell, not merely be returned as the editor.
        EXPECT_FALSE(editor->isHidden());
        EXPECT_TRUE(grid.View()->visualRect(cell).intersects(editor->geometry()));
        change(editor);
        QAbstractItemDelegate* d = grid.View()->itemDelegate();
        // These are the signals a delegate sends when the user finishes a cell. The commit comes
        // first, because the value has to be taken from the control before the close puts it away.
        Q_EMIT d->commitData(editor);
        Q_EMIT d->closeEditor(editor);
        return editor;
    }

    // Members are built in the order declared and destroyed in reverse, so the application exists
    // before the grid, and the grid is gone before the datasets it shows.
    QApplication& app = korvel::test::UiApp(); // before the grid
    TDataSet ds, produtos;
    TDbGrid grid;
    std::vector<std::string> changed;
};

// Runs five kinds of control through the same two rounds: opened and left alone, then opened and
// changed. The first round shows that merely visiting a cell writes nothing.
TEST_F(GridCellControls, ControlsShowTheCellAndWriteWhatWasChosen) {
    auto* lote = new TComboDlg(&grid);
    auto* situacao = new TMappedComboBox(&grid);
    TStringList itens;
    itens.Add("Aberto\tAB");
    itens.Add("Fechado\tFE");
    situacao->SetItems(itens);
    auto* descri = new TLookupComboBox(&grid);
    descri->Selected().Add("DESCREVE\t20\tDescrição\tF");
    descri->SetLookupTable(&produtos);
    auto* entrega = new QDateEdit(&grid);
    auto* hora = new QTimeEdit(&grid);
    // The field is named LOTE; attaching in lower case checks that the case of the name doesn't
    // matter.
    grid.AttachCellControl("lote", lote);
    grid.AttachCellControl("SITUACAO", situacao);
    grid.AttachCellControl("DESCRI", descri);
    grid.AttachCellControl("ENTREGA", entrega);
    grid.AttachCellControl("HORA", hora);

    // The control is kept as a plain QWidget so that one loop serves all five; the functions of a
    // row cast it back to its own class and must match it.
    struct Case {
        std::string field;
        QWidget* control;
        std::function<bool(QWidget*)> shows; // what the control holds when the cell opens
        std::function<void(QWidget*)> change;
        std::function<bool()> written;
    } cases[] = {
        {"LOTE", lote, [](QWidget* w) { return static_cast<TComboDlg*>(w)->text() == "L1"; },
         [](QWidget* w) { static_cast<TComboDlg*>(w)->setText("L2"); },
         [&] { return ds.FieldByName("LOTE").AsString() == "L2"; }},
        {"SITUACAO", situacao, [](QWidget* w) { return static_cast<TMappedComboBox*>(w)->currentText() == "Aberto"; },
         [](QWidget* w) { static_cast<TMappedComboBox*>(w)->SetValue("FE"); },
         [&] { return ds.FieldByName("SITUACAO").AsString() == "FE"; }},
        {"DESCRI", descri, [](QWidget* w) { return static_cast<TLookupComboBox*>(w)->currentText() == "Tinta"; },
         [](QWidget* w) { static_cast<TLookupComboBox*>(w)->setCurrentIndex(2); },
         [&] { return ds.FieldByName("DESCRI").AsString() == "Massa"; }},
        // a new day keeps the time of day
        {"ENTREGA", entrega, [](QWidget* w) { return static_cast<QDateEdit*>(w)->date() == QDate(2026, 12, 14); },
         [](QWidget* w) { static_cast<QDateEdit*>(w)->setDate(QDate(2026, 12, 20)); },
         [&] { return ds.FieldByName("ENTREGA").AsDateTime().Val == EncodeDateTime(2026, 12, 20, 9, 30, 0, 0).Val; }},
        {"HORA", hora, [](QWidget* w) { return static_cast<QTimeEdit*>(w)->time() == QTime(8, 0); },
         [](QWidget* w) { static_cast<QTimeEdit*>(w)->setTime(QTime(17, 45)); },
         [&] { return ds.FieldByName("HORA").AsDateTime().Val == EncodeTime(17, 45, 0, 0).Val; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        changed.clear();
        // opened and left as shown: nothing is written
        QWidget* editor = EditCell(c.field, [&](QWidget* w) { EXPECT_TRUE(c.shows(w)); });
        // The editor must be the attached control itself, and it must be hidden but still alive
        // after the close, since the second round opens it again.
        EXPECT_EQ(editor, c.control);
        EXPECT_TRUE(changed.empty());
        EXPECT_TRUE(c.control->isHidden());
        // the same control again, this time changed
        EXPECT_EQ(EditCell(c.field, c.change), c.control);
        EXPECT_TRUE(c.written());
        // Exactly one report per change: a second one for the same commit would make the list
        // longer and fail here.
        EXPECT_EQ(changed, std::vector<std::string>{c.field});
        EXPECT_EQ(grid.CellEditor(), nullptr);
    }
    // No edit may stay open on the dataset once the cells are closed.
    EXPECT_EQ(ds.State(), dsBrowse);
}

// The button's handler runs while the cell is open and only sets the control's text; the commit
// that follows in EditCell brings it to the field.
TEST_F(GridCellControls, DialogButtonRunsTheOwnersDialogAndDetachedColumnsUseTheLineEditor) {
    auto* lote = new TComboDlg(&grid);
    int dialogs = 0;
    lote->OnCustomDlg = [&](TComboDlg& edit) {
        ++dialogs;
        edit.setText("ESCOLHIDO");
    };
    grid.AttachCellControl("LOTE", lote);
    EditCell("LOTE", [](QWidget* w) { static_cast<TComboDlg*>(w)->Button()->click(); });
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(ds.FieldByName("LOTE").AsString(), "ESCOLHIDO");

    // Attaching null gives the column back to the grid's ordinary line editor, which is why the
    // cast below is to QLineEdit. The old control still exists, so the two pointers can be
    // compared.
    grid.AttachCellControl("LOTE", nullptr);
    QWidget* editor = EditCell("LOTE", [](QWidget* w) { static_cast<QLineEdit*>(w)->setText("L9"); });
    EXPECT_NE(editor, lote);
    EXPECT_EQ(ds.FieldByName("LOTE").AsString(), "L9");
}

// The order of the calls is recorded as text. The first drop-down closes with C still chosen, so
// it is not modified; during the second the choice moves to index 1, so the close reports F as
// modified.
TEST_F(GridCellControls, MappedComboTellsItsDropDownAndWhetherTheCloseUpChangedTheChoice) {
    TMappedComboBox combo;
    TStringList items;
    items.SetText("Contrato\tC\r\nFaturamento\tF\r\n");
    combo.SetItems(items);
    combo.SetValue("C");
    std::vector<std::string> seen;
    combo.OnDropDown = [&](TMappedComboBox& c) { seen.push_back("drop " + c.Value()); };
    combo.OnCloseUp = [&](TMappedComboBox& c, bool modified) {
        seen.push_back("close " + c.Value() + (modified ? " modified" : ""));
    };
    combo.hidePopup(); // hidden without its list shown: no close-up
    combo.showPopup();
    combo.hidePopup();
    combo.showPopup();
    combo.setCurrentIndex(1);
    combo.hidePopup();
    EXPECT_EQ(seen, (std::vector<std::string>{"drop C", "close C", "drop C", "close F modified"}));
}

// A bound mapped combo follows the record and the field; the user's choice is written in the field.
TEST_F(GridCellControls, BoundMappedComboShowsAndWritesTheFieldsValue) {
    TDbMappedComboBox combo;
    TStringList items;
    items.SetText("Aberto\tAB\r\nFechado\tFE\r\n");
    combo.SetItems(items);
    // Adds a second row with FE and leaves it current, so binding must show Fechado at once, and
    // First must then switch to the other row's AB.
    ds.Append();
    ds.FieldByName("SITUACAO").SetAsString("FE");
    ds.Post();
    combo.SetDataField(&ds, "SITUACAO");
    EXPECT_EQ(combo.currentText(), "Fechado");
    ds.First();
    EXPECT_EQ(combo.currentText(), "Aberto");
    ds.Edit();
    ds.FieldByName("SITUACAO").SetAsString("XX"); // no item of that value
    EXPECT_EQ(combo.currentIndex(), -1);
    // Cancel drops the unknown value, and the combo must return to the record's AB by itself.
    ds.Cancel();
    EXPECT_EQ(combo.Value(), "AB");
    // Changing the index from code doesn't emit activated, the signal Qt sends for a user's
    // choice, so the test emits it by hand. The combo must then put the dataset into edit mode
    // before it writes.
    combo.setCurrentIndex(1);
    Q_EMIT combo.activated(1);
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_EQ(ds.FieldByName("SITUACAO").AsString(), "FE");
    ds.Post();
    // With the dataset closed there is no value to show, so no item may stay chosen.
    ds.Close();
    EXPECT_EQ(combo.currentIndex(), -1);
}

// Uses a dataset of its own, with an integer column and a column of one letter. The latter starts
// out as a check box and must become an editable text cell once a control is attached.
TEST_F(GridCellControls, ASpinEditWritesItsNumberAndAOneLetterColumnWithAControlIsText) {
    TDataSet d;
    d.AddField("DIAS", ftInteger);
    d.AddField("DIA", ftString, 1);
    d.Open();
    d.Append();
    d.FieldByName("DIAS").SetAsInteger(5);
    d.FieldByName("DIA").SetAsString("3");
    d.Post();
    grid.SetDataSet(&d);
    const QModelIndex letra = grid.View()->model()->index(0, Column("DIA"));
    // without a control a one-letter column is a check box
    EXPECT_TRUE(grid.View()->model()->flags(letra) & Qt::ItemIsUserCheckable);
    auto* dias = new QSpinBox(&grid);
    dias->setRange(0, 999);
    auto* dia = new TMappedComboBox(&grid);
    TStringList itens;
    itens.Add("Segunda\t2");
    itens.Add("Terça\t3");
    dia->SetItems(itens);
    grid.AttachCellControl("DIAS", dias);
    grid.AttachCellControl("DIA", dia);
    EXPECT_FALSE(grid.View()->model()->flags(letra) & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(grid.View()->model()->flags(letra) & Qt::ItemIsEditable);
    // An invalid check state tells the view to draw no check box, so it is tested besides the
    // flags.
    EXPECT_FALSE(grid.View()->model()->data(letra, Qt::CheckStateRole).isValid());
    EXPECT_EQ(grid.View()->model()->data(letra, Qt::DisplayRole).toString(), "3");

    // Opens the cell and leaves the 5 alone, which must not count as a change.
    EXPECT_EQ(EditCell("DIAS", [](QWidget* w) { EXPECT_EQ(static_cast<QSpinBox*>(w)->value(), 5); }), dias);
    EXPECT_TRUE(changed.empty());
    EXPECT_EQ(EditCell("DIAS", [](QWidget* w) { static_cast<QSpinBox*>(w)->setValue(12); }), dias);
    EXPECT_EQ(d.FieldByName("DIAS").AsInteger(), 12);
    EXPECT_EQ(EditCell("DIA", [](QWidget* w) { static_cast<TMappedComboBox*>(w)->SetValue("2"); }), dia);
    EXPECT_EQ(d.FieldByName("DIA").AsString(), "2");
    EXPECT_EQ(changed, (std::vector<std::string>{"DIAS", "DIA"}));
    // The dataset is local and goes away before the fixture's grid, so the grid has to let go of
    // it first.
    grid.SetDataSet(nullptr);
}

} // namespace
