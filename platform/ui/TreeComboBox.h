#pragma once

#include <QPixmap>
#include <QTreeWidgetItem>
#include <QWidget>

#include <any>
#include <functional>
#include <string>

class QFrame;
class QLineEdit;
class QToolButton;
class QTreeWidget;

// A node of a tree combo: a text, a picture and a key of the owner's choosing.
class TTreeComboNode : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    std::string Key;
    std::any Data;
    // Shows the expand mark before its children are loaded (or hides it for a node known to have none).
    void SetHasChildren(bool hasChildren);
};

// A drop-down list whose items form a tree: the closed box shows the chosen node's picture and text, the open
// list is a tree view. Choosing a node (click or Enter) closes the list.
class TTreeComboBox : public QWidget {
public:
    explicit TTreeComboBox(QWidget* parent = nullptr);
    ~TTreeComboBox() override;

    // The tree of the drop-down list.
    QTreeWidget* Tree() const { return tree_; }
    // A node under parent (null: a root).
    TTreeComboNode* AddNode(TTreeComboNode* parent, const std::string& text, const QPixmap& picture,
                            const std::string& key);
    void Clear();
    // Nodes of the tree in order: every node before its children, children in order.
    std::vector<TTreeComboNode*> Nodes() const;

    TTreeComboNode* SelectedNode() const { return selected_; }
    void SetSelectedNode(TTreeComboNode* node);
    std::string Text() const;

    void ShowPopup();
    void HidePopup();
    bool PopupVisible() const;

    // The chosen node changed.
    std::function<void(TTreeComboBox&)> OnChange;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ShowSelected();

    QLineEdit* edit_;
    QToolButton* button_;
    QFrame* popup_;
    QTreeWidget* tree_;
    TTreeComboNode* selected_ = nullptr;
};
