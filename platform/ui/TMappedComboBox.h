#pragma once

#include "platform/data/TDataSet.h"
#include "platform/rtl/TStringList.h"

#include <QComboBox>

#include <functional>
#include <string>

// A combo box whose items are "text<TAB>value" lines: it shows the texts and stands for the values.
class TMappedComboBox : public QComboBox {
public:
    explicit TMappedComboBox(QWidget* parent = nullptr);

    const TStringList& Items() const { return items_; }
    void SetItems(const TStringList& items);
    // Value of the chosen item; empty when none is chosen.
    std::string Value() const;
    // Chooses the first item with that value; none when no item has it.
    void SetValue(const std::string& value);

    // The list drops down; it closes up, modified when the user chose another item.
    std::function<void(TMappedComboBox&)> OnDropDown;
    std::function<void(TMappedComboBox&, bool modified)> OnCloseUp;
    void showPopup() override;
    void hidePopup() override;

private:
    int indexAtPopup_ = -1;
    bool open_ = false;
    TStringList items_;
};

// A mapped combo box of a dataset field: shows the item of the current record's value and writes the value of
// the item the user chooses (putting the dataset in edit state).
class TDbMappedComboBox : public TMappedComboBox {
public:
    explicit TDbMappedComboBox(QWidget* parent = nullptr);
    ~TDbMappedComboBox() override;

    void SetDataField(TDataSet* dataSet, const std::string& fieldName);
    TField* Field() const;
    void Refresh();

private:
    void WriteChoice();

    TDataSet* dataSet_ = nullptr;
    std::string fieldName_;
    TDataLink link_;
    bool refreshing_ = false;
};
