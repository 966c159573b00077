#pragma once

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
