#pragma once

#include <QWidget>

#include <functional>
#include <map>
#include <set>

class QToolButton;
class TDataSet;

enum TNavButton {
    nbFirst,
    nbPriorPage, // ten back
    nbPrior,
    nbNext,
    nbNextPage, // ten forward
    nbLast,
    nbInsert,
    nbDelete,
    nbPost,
    nbCancel,
    nbSaveBookmark,
    nbRestoreBookmark,
};

// Buttons that move through a dataset and post or cancel its edits.
class TDbNavigator : public QWidget {
public:
    explicit TDbNavigator(QWidget* parent = nullptr);

    void SetDataSet(TDataSet* dataSet) { dataSet_ = dataSet; }
    TDataSet* DataSet() const { return dataSet_; }
    void SetVisibleButtons(const std::set<TNavButton>& buttons);
    const std::set<TNavButton>& VisibleButtons() const { return visible_; }
    QToolButton* Button(TNavButton b) const;
    // Runs a button's action (visible or not).
    void Click(TNavButton b);
    // Runs before every action, so that open editors write their texts first.
    std::function<void()> BeforeAction;

private:
    TDataSet* dataSet_ = nullptr;
    std::map<TNavButton, QToolButton*> buttons_;
    std::set<TNavButton> visible_;
    const void* bookmark_ = nullptr;
};
