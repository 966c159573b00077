#pragma once

#include "platform/rtl/TStringList.h"
#include "platform/rtl/Variant.h"

#include <QComboBox>

#include <functional>
#include <string>

class TDataSet;
class QStandardItemModel;

// A combo box over the rows of a look-up dataset: it shows the display columns of its Selected list
// ("FIELD\tWidth\tTitle\tF" lines; the first column is the text shown) and reports its close-up with a flag
// telling whether the user changed the choice. With its columns shown, the list is a table of every display
// column under their titles, with column and row lines.
class TLookupComboBox : public QComboBox {
public:
    explicit TLookupComboBox(QWidget* parent = nullptr);

    TStringList& Selected() { return selected_; }
    const TStringList& Selected() const { return selected_; }

    TDataSet* LookupTable() const { return lookup_; }
    void SetLookupTable(TDataSet* dataSet) { lookup_ = dataSet; }
    // Reloads the items from the look-up rows with the display columns.
    void Refresh();

    // The list as a table of all display columns with their titles.
    bool ShowColumns() const { return showColumns_; }
    void SetShowColumns(bool v);
    // The look-up field whose value an item stands for; empty when items stand for nothing.
    const std::string& KeyField() const { return keyField_; }
    void SetKeyField(std::string v) { keyField_ = std::move(v); }
    // Key of the chosen item (null when none is chosen); choosing by key chooses none for an unknown key.
    Variant KeyValue() const;
    void SetKeyValue(const Variant& key);
    // Typing a character opens the list.
    bool AutoDropDown() const { return autoDropDown_; }
    void SetAutoDropDown(bool v) { autoDropDown_ = v; }

    std::function<void(TLookupComboBox&, bool modified)> OnCloseUp;
    // Runs before the combo handles a key; a key set to 0 is consumed.
    std::function<void(TLookupComboBox&, int& key, Qt::KeyboardModifiers shift)> OnKeyDown;

    void showPopup() override;
    void hidePopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TStringList selected_;
    TDataSet* lookup_ = nullptr;
    std::string keyField_;
    QStandardItemModel* table_ = nullptr;
    int indexAtPopup_ = -1;
    bool open_ = false;
    // The list closes before it hands over the row chosen in it: a close-up told "unchanged" is told again
    // when the choice then arrives.
    int indexAtCloseUp_ = -1;
    bool choicePending_ = false;
    bool showColumns_ = false;
    bool autoDropDown_ = false;
};
