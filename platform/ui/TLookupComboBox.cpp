/*
 * Fills a combo box from the rows of a look-up dataset and reports how its list closed. Refresh
 * turns the Selected lines into columns, walks the dataset and stores the row's key with the item,
 * and KeyValue and SetKeyValue translate between index and key through it. showPopup reloads the
 * rows and notes the index, which hidePopup compares at close-up. SetShowColumns(true) swaps in an
 * empty model, so a Refresh has to follow it.
 */
#include "platform/ui/TLookupComboBox.h"

#include "platform/data/TDataSet.h"
#include "platform/data/TField.h"
#include "platform/ui/ColumnLine.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>
#include <utility>

namespace {

// Item role that holds the key as text; Qt::UserRole itself is the one addItem uses for its user
// data.
constexpr int kChave = Qt::UserRole + 1;

} // namespace

TLookupComboBox::TLookupComboBox(QWidget* parent) : QComboBox(parent) {
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int) {
        // Opened at 2 and closed still at 2, the list is first reported as unchanged; if activated
        // then arrives with 5 current, OnCloseUp runs again with modified true. The exchange
        // allows one such repeat for a close-up.
        if (!std::exchange(choicePending_, false) || currentIndex() == indexAtCloseUp_)
            return;
        if (OnCloseUp)
            OnCloseUp(*this, currentIndex() != indexAtPopup_);
    });
}

void TLookupComboBox::SetShowColumns(bool v) {
    if (v == showColumns_)
        return;
    showColumns_ = v;
    if (!v)
        return;
    table_ = new QStandardItemModel(this);
    auto* view = new QTableView(this);
    view->setShowGrid(true);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    setModel(table_);
    setView(view);
    setModelColumn(0);
}

void TLookupComboBox::Refresh() {
    clear();
    if (!lookup_ || !lookup_->Active() || selected_.Count() == 0)
        return;
    std::vector<TColumnLine> colunas;
    std::vector<TField*> campos;
    for (int i = 0; i < selected_.Count() && (showColumns_ || i == 0); ++i) {
        TColumnLine linha = TColumnLine::Parse(selected_[i]);
        TField* f = lookup_->FindField(linha.FieldName);
        // The first column gives the item text, so nothing can be listed without its field. A
        // later column whose field is missing is left out of both vectors, which keeps colunas and
        // campos at matching indexes.
        if (!f && i == 0)
            return;
        if (!f)
            continue;
        colunas.push_back(std::move(linha));
        campos.push_back(f);
    }
    TField* chave = keyField_.empty() ? nullptr : lookup_->FindField(keyField_);
    if (showColumns_) {
        table_->setColumnCount(static_cast<int>(colunas.size()));
        for (size_t c = 0; c < colunas.size(); ++c)
            table_->setHeaderData(static_cast<int>(c), Qt::Horizontal,
                                  QString::fromStdString(colunas[c].DisplayTitle()));
    }
    // The loop moves the dataset's own cursor, so its place is kept in a bookmark and restored
    // while the controls are still disabled.
    const TBookmark bm = lookup_->GetBookmark();
    lookup_->DisableControls();
    for (lookup_->First(); !lookup_->Eof(); lookup_->Next()) {
        const int linha = count();
        addItem(QString::fromStdString(campos[0]->DisplayText()));
        if (chave)
            setItemData(linha, QString::fromStdString(chave->AsString()), kChave);
        // campos has more than one entry only with showColumns_ set, so table_ exists whenever
        // this loop runs.
        for (size_t c = 1; c < campos.size(); ++c) {
            auto* celula = new QStandardItem(QString::fromStdString(campos[c]->DisplayText()));
            if (campos[c]->IsNumeric())
                celula->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table_->setItem(linha, static_cast<int>(c), celula);
        }
    }
    if (lookup_->BookmarkValid(bm))
        lookup_->GotoBookmark(bm);
    lookup_->EnableControls();
    if (showColumns_) {
        auto* tabela = static_cast<QTableView*>(view());
        const int letra = tabela->fontMetrics().averageCharWidth();
        int largura = 0;
        for (size_t c = 0; c < colunas.size(); ++c) {
            // Wide enough for its title too.
            const int titulo = tabela->horizontalHeader()->fontMetrics().horizontalAdvance(
                QString::fromStdString(colunas[c].DisplayTitle()));
            // A Width of 10 at 7 pixels a letter with a 50-pixel title gives max(70, 58) + 12 =
            // 82.
            const int w = std::max(colunas[c].Width * letra, titulo + 8) + 12;
            tabela->setColumnWidth(static_cast<int>(c), w);
            largura += w;
        }
        tabela->setMinimumWidth(largura + 4);
    }
}

Variant TLookupComboBox::KeyValue() const {
    if (currentIndex() < 0)
        return Variant::Null();
    const QVariant v = itemData(currentIndex(), kChave);
    return v.isValid() ? Variant(v.toString().toStdString()) : Variant::Null();
}

void TLookupComboBox::SetKeyValue(const Variant& key) {
    // The key is compared as text, the form Refresh stored it in. An unknown key gives -1, which
    // clears the choice just as a null key does.
    const int i = key.IsNull() ? -1 : findData(QString::fromStdString(key.AsString()), kChave, Qt::MatchExactly);
    setCurrentIndex(i);
}

void TLookupComboBox::showPopup() {
    // The list shows the look-up rows as they are now, the chosen key kept.
    if (lookup_ && lookup_->Active() && lookup_->State() == dsBrowse && count() > 0) {
        // Reloading clears and reselects items; blocked signals keep listeners from taking that
        // for a change of choice.
        const QSignalBlocker bloqueio(this);
        const int atual = currentIndex();
        const Variant chave = KeyValue();
        Refresh();
        // Without a key the position is all that identifies the choice: index 4 in a list that now
        // has 3 rows becomes -1.
        if (keyField_.empty())
            setCurrentIndex(atual < count() ? atual : -1);
        else
            SetKeyValue(chave);
    }
    indexAtPopup_ = currentIndex();
    open_ = true;
    choicePending_ = false;
    QComboBox::showPopup();
}

void TLookupComboBox::hidePopup() {
    QComboBox::hidePopup();
    // a combo that is hidden closes its list too, shown or not
    if (!std::exchange(open_, false))
        return;
    indexAtCloseUp_ = currentIndex();
    // A moved index is reported as modified right below; an unmoved one may still be followed by
    // activated, so the second report stays open.
    choicePending_ = indexAtCloseUp_ == indexAtPopup_;
    if (OnCloseUp)
        OnCloseUp(*this, currentIndex() != indexAtPopup_);
}

void TLookupComboBox::keyPressEvent(QKeyEvent* event) {
    int key = event->key();
    if (OnKeyDown) {
        OnKeyDown(*this, key, event->modifiers());
        // Of the values a handler may leave in key, only 0 has an effect here: the base class gets
        // the original event.
        if (key == 0) {
            event->accept();
            return;
        }
    }
    QComboBox::keyPressEvent(event);
    // The printable test keeps arrows, Tab and Enter from opening the list, and open_ covers a
    // list the base class has just opened.
    if (autoDropDown_ && !open_ && !event->text().isEmpty() && event->text().at(0).isPrint())
        showPopup();
}
