/*
 * Makes a drop-down box out of a read-only line edit, an arrow button and a popup frame holding a
 * tree. The button, a press on the edit or Alt+Down opens the list; an item click or Enter passes
 * through SetSelectedNode, which updates selected_, redraws the closed box and calls OnChange. One
 * event filter serves both the edit and the tree. The tree owns the nodes and selected_ merely
 * points at one, so a chosen node must be deselected before it is deleted.
 */
#include "platform/ui/TreeComboBox.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// With false, the mark still appears once the node gets children.
void TTreeComboNode::SetHasChildren(bool hasChildren) {
    setChildIndicatorPolicy(hasChildren ? QTreeWidgetItem::ShowIndicator
                                        : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

TTreeComboBox::TTreeComboBox(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    edit_ = new QLineEdit(this);
    edit_->setReadOnly(true);
    edit_->installEventFilter(this);
    button_ = new QToolButton(this);
    button_->setArrowType(Qt::DownArrow);
    // Clicking the arrow leaves the focus where it is; the edit is the part that takes it for the
    // whole box.
    button_->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(edit_, 1);
    layout->addWidget(button_);
    setFocusProxy(edit_);

    // A Qt::Popup window also closes by itself when the user clicks outside it, without passing
    // through HidePopup.
    popup_ = new QFrame(this, Qt::Popup);
    popup_->setFrameShape(QFrame::Box);
    auto* popupLayout = new QVBoxLayout(popup_);
    popupLayout->setContentsMargins(1, 1, 1, 1);
    tree_ = new QTreeWidget(popup_);
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    tree_->installEventFilter(this);
    popupLayout->addWidget(tree_);

    QObject::connect(button_, &QToolButton::clicked, this, [this] { PopupVisible() ? HidePopup() : ShowPopup(); });
    QObject::connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        // An item that is not a TTreeComboNode casts to null, which clears the choice.
        SetSelectedNode(dynamic_cast<TTreeComboNode*>(item));
        HidePopup();
    });
}

TTreeComboBox::~TTreeComboBox() = default;

TTreeComboNode* TTreeComboBox::AddNode(TTreeComboNode* parent, const std::string& text, const QPixmap& picture,
                                       const std::string& key) {
    // The constructor attaches the node to its parent or to the tree, which then owns it.
    auto* node = parent ? new TTreeComboNode(parent) : new TTreeComboNode(tree_);
    node->setText(0, QString::fromStdString(text));
    if (!picture.isNull())
        node->setIcon(0, QIcon(picture));
    node->Key = key;
    return node;
}

void TTreeComboBox::Clear() {
    // Reset before clear() deletes the nodes, and directly, so that emptying the tree does not
    // call OnChange.
    selected_ = nullptr;
    tree_->clear();
    ShowSelected();
}

std::vector<TTreeComboNode*> TTreeComboBox::Nodes() const {
    std::vector<TTreeComboNode*> out;
    // A std::function, because the lambda has to call itself. Roots A and D with B and C under A
    // come out as A, B, C, D.
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
        if (auto* n = dynamic_cast<TTreeComboNode*>(item))
            out.push_back(n);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i));
    };
    for (int i = 0; i < tree_->topLevelItemCount(); ++i)
        walk(tree_->topLevelItem(i));
    return out;
}

void TTreeComboBox::SetSelectedNode(TTreeComboNode* node) {
    if (node == selected_)
        return;
    // Set before OnChange, so the handler already sees the new node. Choosing null leaves the
    // tree's current item as it was.
    selected_ = node;
    if (node)
        tree_->setCurrentItem(node);
    ShowSelected();
    if (OnChange)
        OnChange(*this);
}

std::string TTreeComboBox::Text() const {
    return edit_->text().toStdString();
}

void TTreeComboBox::ShowSelected() {
    edit_->setText(selected_ ? selected_->text(0) : QString());
    // addAction adds to what is there, so without this the icons of earlier choices would pile up
    // in the edit.
    for (QAction* a : edit_->actions())
        edit_->removeAction(a);
    if (selected_ && !selected_->icon(0).isNull())
        edit_->addAction(selected_->icon(0), QLineEdit::LeadingPosition);
}

void TTreeComboBox::ShowPopup() {
    if (!isEnabled())
        return;
    // A box 300 wide gets a list 300 wide, one of 150 gets 240. The popup is a window of its own,
    // hence the global position just below the box.
    popup_->resize(std::max(width(), 240), 240);
    popup_->move(mapToGlobal(QPoint(0, height())));
    popup_->show();
    // Arrow keys, Enter and Escape have to reach the tree.
    tree_->setFocus();
}

void TTreeComboBox::HidePopup() {
    popup_->hide();
}

bool TTreeComboBox::PopupVisible() const {
    return popup_->isVisible();
}

// Returning true ends the event here, so the edit or tree does not also act on a key or press that
// opened or closed the list.
bool TTreeComboBox::eventFilter(QObject* object, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (object == edit_ && key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier)) {
            ShowPopup();
            return true;
        }
        if (object == tree_ && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            SetSelectedNode(dynamic_cast<TTreeComboNode*>(tree_->currentItem()));
            HidePopup();
            return true;
        }
        if (object == tree_ && key->key() == Qt::Key_Escape) {
            HidePopup();
            return true;
        }
    }
    if (object == edit_ && event->type() == QEvent::MouseButtonPress) {
        ShowPopup();
        return true;
    }
    return QWidget::eventFilter(object, event);
}

void TTreeComboBox::changeEvent(QEvent* event) {
    // ShowPopup refuses a disabled box; this closes a list already open when the box becomes
    // disabled.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        HidePopup();
    QWidget::changeEvent(event);
}
