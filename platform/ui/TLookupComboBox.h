#pragma once

#include "platform/rtl/TStringList.h"

#include <QComboBox>

#include <functional>
#include <string>

class TDataSet;

// A combo box over the rows of a look-up dataset: it shows the display columns of its Selected list
// ("FIELD\tWidth\tTitle\tF" lines; the first column is the text shown) and reports its close-up with a flag
// telling whether the user changed the choice.
class TLookupComboBox : public QComboBox {
public:
    explicit TLookupComboBox(QWidget* parent = nullptr);

    TStringList& Selected() { return selected_; }
    const TStringList& Selected() const { return selected_; }

    TDataSet* LookupTable() const { return lookup_; }
    void SetLookupTable(TDataSet* dataSet) { lookup_ = dataSet; }
    // Reloads the items from the look-up rows with the first display column.
    void Refresh();

    std::function<void(TLookupComboBox&, bool modified)> OnCloseUp;

protected:
    void showPopup() override;
    void hidePopup() override;

private:
    TStringList selected_;
    TDataSet* lookup_ = nullptr;
    int indexAtPopup_ = -1;
    bool open_ = false;
};
