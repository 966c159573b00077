/*
 * Builds a form of labelled edits over the current record and writes their texts back. Rebuild
 * makes a label and a bound edit for the column lines whose field exists; editors_ and labels_
 * keep them at matching indexes, and an edit's object name is its field name, which EditorOf and
 * LabelOf search by. Changes to style, widths, read-only state or selection show after the next
 * Rebuild. The dialog rebuilds when shown and writes the edits before navigator actions and on
 * closing.
 */
#include "platform/ui/TRecordView.h"

#include "platform/data/TDataSet.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/ColumnLine.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TDbNavigator.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

TRecordViewPanel::TRecordViewPanel(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setWidget(new QWidget);
}

void TRecordViewPanel::SetDataSet(TDataSet* dataSet) {
    dataSet_ = dataSet;
    Rebuild();
}

void TRecordViewPanel::Rebuild() {
    // Emptied first because setWidget deletes the old content with its labels and edits. Pointers
    // obtained earlier from Editors, EditorOf or LabelOf are invalid after a Rebuild.
    editors_.clear();
    labels_.clear();
    auto* content = new QWidget;
    content->setObjectName("pnRegistro");
    setWidget(content); // the old content goes with its edits
    if (!dataSet_)
        return;
    std::vector<TColumnLine> lines = ColumnLinesOf(selected_, *dataSet_);
    int widest = 1;
    for (const auto& l : lines)
        widest = std::max(widest, l.Width);
    auto* grid = new QGridLayout(content);
    int cw = fontMetrics().averageCharWidth();
    int index = 0;
    for (const auto& l : lines) {
        TField* f = dataSet_->FindField(l.FieldName);
        // A line without a field is skipped before index advances, so it leaves no gap in the
        // grid.
        if (!f)
            continue;
        auto* label = new QLabel(QString::fromStdString(l.DisplayTitle()), content);
        QWidget* editor;
        bool ro = readOnly_ || l.ReadOnly;
        if (f->DataType() == ftMemo) {
            auto* m = new TDbMemo(content);
            m->SetDataField(dataSet_, f->FieldName());
            m->SetEditReadOnly(ro);
            m->setFixedHeight(m->fontMetrics().lineSpacing() * MemoLines + 10);
            editor = m;
        } else {
            auto* e = new TDbEdit(content);
            e->SetDataField(dataSet_, f->FieldName());
            e->SetEditReadOnly(ro);
            editor = e;
        }
        editor->setObjectName(QString::fromStdString(f->FieldName()));
        int chars = ConsistentEditWidth ? widest : l.Width;
        // At 7 pixels a character, a width of 10 gives 82 pixels, while 80 is capped at 60
        // characters and gives 432. With ConsistentEditWidth and these two lines, both edits get
        // 432.
        editor->setMinimumWidth(std::min(chars, 60) * cw + 12);
        label->setBuddy(editor);
        if (Style == rvsVertical) {
            grid->addWidget(label, index, 0, Qt::AlignRight | Qt::AlignTop);
            grid->addWidget(editor, index, 1, Qt::AlignLeft);
        } else {
            grid->addWidget(label, 0, index, Qt::AlignLeft | Qt::AlignBottom);
            grid->addWidget(editor, 1, index, Qt::AlignLeft | Qt::AlignTop);
        }
        editors_.push_back(editor);
        labels_.push_back(label);
        ++index;
    }
    // index is now one past the last row or column used; giving that empty one the stretch packs
    // the edits together at the start.
    if (Style == rvsVertical)
        grid->setRowStretch(index, 1);
    else
        grid->setColumnStretch(index, 1);
}

void TRecordViewPanel::UpdateRecord() {
    // Covers the two editor types Rebuild creates; a new type needs its own branch here, or its
    // text is not written.
    for (QWidget* w : editors_) {
        if (auto* e = dynamic_cast<TDbEdit*>(w))
            e->UpdateRecord();
        else if (auto* m = dynamic_cast<TDbMemo*>(w))
            m->UpdateRecord();
    }
}

QWidget* TRecordViewPanel::EditorOf(const std::string& fieldName) const {
    for (QWidget* w : editors_)
        if (SameText(w->objectName().toStdString(), fieldName))
            return w;
    return nullptr;
}

QLabel* TRecordViewPanel::LabelOf(const std::string& fieldName) const {
    for (size_t i = 0; i < editors_.size(); ++i)
        if (SameText(editors_[i]->objectName().toStdString(), fieldName))
            return labels_[i];
    return nullptr;
}

TRecordViewDialog::TRecordViewDialog(QWidget* parent)
    : QDialog(parent), panel_(new TRecordViewPanel(this)), navigator_(new TDbNavigator(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(navigator_);
    layout->addWidget(panel_, 1);
    // Puts texts still waiting in the edits into the record before the navigator acts on the
    // dataset.
    navigator_->BeforeAction = [this] { panel_->UpdateRecord(); };
    resize(420, 360);
}

void TRecordViewDialog::SetDataSet(TDataSet* dataSet) {
    navigator_->SetDataSet(dataSet);
    panel_->SetDataSet(dataSet);
}

void TRecordViewDialog::showEvent(QShowEvent* e) {
    // Applies settings changed through Panel() since the last build.
    panel_->Rebuild();
    QDialog::showEvent(e);
}

void TRecordViewDialog::done(int r) {
    // accept and reject both end in done, so the edits are written whatever the result.
    panel_->UpdateRecord();
    QDialog::done(r);
}
