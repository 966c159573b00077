#pragma once

#include "platform/rtl/TStringList.h"

#include <QComboBox>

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

private:
    TStringList items_;
};
