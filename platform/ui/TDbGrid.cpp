/*
 * Shows a dataset as a table whose first columns can stay put while the rest scroll. One
 * TGridModel feeds two views: the main one, and a second laid over it that shows the fixed columns
 * and shares its selection. Column lines go from selected_ through ApplySelected to the model and
 * through ApplyLayout to the header, and CurrentLines reads order and widths back from the screen.
 * The current row is kept in step with the dataset both ways. While applying_ is set, a change
 * counts as the grid's own: it fires no column events and does not move the dataset.
 */
#include "platform/ui/TDbGrid.h"

#include "platform/data/EditMode.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TIniFile.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/TLookupComboBox.h"
#include "platform/ui/TMappedComboBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

// The dataset model with the titles and read-only flags of the column lines.
class TGridModel : public TDataSetModel {
public:
    TGridModel(TDataSet& ds, TDbGrid& grid) : TDataSetModel(ds), grid_(grid) {}

    // Filled by ApplySelected. SetColumnReadOnly changes an entry in place, and CurrentLines
    // starts from these entries, so such a change is carried along when the layout is read back.
    std::map<std::string, TColumnLine> lines; // by upper-case field name

    // The pointer leads into the map and is good only until ApplySelected clears it. Null means
    // that the column has no field or that its field has no line.
    const TColumnLine* LineOf(int column) const {
        TField* f = ColumnField(column);
        if (!f)
            return nullptr;
        auto it = lines.find(UpperCase(f->FieldName()));
        return it == lines.end() ? nullptr : &it->second;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // Row headers get an empty text, which keeps the base model's own labels out of the narrow
        // strip on the left.
        if (orientation == Qt::Vertical)
            return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
        if (role == Qt::DisplayRole)
            if (const TColumnLine* l = LineOf(section))
                return QString::fromStdString(l->DisplayTitle());
        // a title wider than its column is elided by the header: the whole title is its tool tip
        if (role == Qt::ToolTipRole) {
            const QString titulo = headerData(section, orientation, Qt::DisplayRole).toString();
            const QHeaderView* cabecalho = grid_.View() ? grid_.View()->horizontalHeader() : nullptr;
            if (!cabecalho || titulo.isEmpty())
                return {};
            const QFontMetrics fm(cabecalho->font());
            int largura = 0;
            // A title may have several lines, and the widest one decides. If it measures 60
            // pixels, the tip appears while the column is narrower than 68 and is absent from 68
            // on.
            for (const QString& linha : titulo.split(QLatin1Char('\n')))
                largura = std::max(largura, fm.horizontalAdvance(linha));
            return cabecalho->sectionSize(section) < largura + 8 ? QVariant(titulo) : QVariant();
        }
        return TDataSetModel::headerData(section, orientation, role);
    }

    // A text the field refuses is reported, and an edit begun for it is given up.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        TDataSet* ds = grid_.DataSet();
        // Remembered before the write, because the write itself may begin an edit. A row that was
        // already being edited is not cancelled, so its other changes are kept.
        const bool emConsulta = ds && ds->State() == dsBrowse;
        bool ok = false;
        // Stays true only when the base call is left by an exception. A plain false from it counts
        // as no failure and cancels nothing.
        bool falhou = true;
        RunGuarded([&] {
            ok = TDataSetModel::setData(index, value, role);
            falhou = false;
        });
        if (falhou && emConsulta && ds->State() != dsBrowse)
            ds->Cancel();
        // The change event follows an accepted value only, after the guarded write has ended.
        if (ok)
            if (TField* f = ColumnField(index.column()))
                grid_.FireFieldChanged(*f);
        return ok;
    }

    // A one-character field edited by a cell control is a text, not a check box.
    bool EditedByControl(int column) const {
        TField* f = ColumnField(column);
        return f && grid_.CellControl(f->FieldName()) != nullptr;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (index.isValid() && EditedByControl(index.column())) {
            if (role == Qt::CheckStateRole)
                return {};
            if (role == Qt::DisplayRole) {
                QVariant texto;
                // A column has one field object for all its rows, so the text is taken inside
                // ReadRow, for the row asked about.
                if (TField* f = ColumnField(index.column()))
                    ReadRow(index.row(), [&] { texto = QString::fromStdString(f->DisplayText()); });
                return texto;
            }
        }
        return TDataSetModel::data(index, role);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags fl = TDataSetModel::flags(index);
        // The base model can offer such a field as a check box. Trading that flag for the editable
        // one lets the attached control open instead of a click toggling the value.
        if (index.isValid() && EditedByControl(index.column()) && (fl & Qt::ItemIsUserCheckable))
            fl = (fl & ~Qt::ItemIsUserCheckable) | Qt::ItemIsEditable;
        const TColumnLine* l = LineOf(index.column());
        // Both views use this model, so this one test closes a fixed column to editing wherever it
        // is painted.
        if (grid_.ReadOnly() || !grid_.Editing() || (l && l->ReadOnly) || grid_.IsFixedColumn(index.column()))
            fl &= ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
        return fl;
    }

private:
    TDbGrid& grid_;
};

// The title row of a grid whose column lines name groups: a band over each run of adjacent shown columns of one
// group holds the group's title; a column without a group takes the whole height for its own title.
class TGridHeader : public QHeaderView {
public:
    TGridHeader(TDbGrid& grid, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), grid_(grid) {}

    std::string GroupOf(int logical) const {
        auto* m = static_cast<TGridModel*>(model());
        // The cast pointer is only compared before the check against the grid's own model, so a
        // header without that model has no groups.
        if (!m || m != grid_.model_.get())
            return {};
        const TColumnLine* l = m->LineOf(logical);
        // A group made of blanks trims to an empty text and counts as no group.
        return l && l->HasGroup ? Trim(l->Group) : std::string();
    }
    bool HasGroups() const {
        // Hidden columns do not count: when all grouped columns are hidden, no band is painted and
        // ApplyLayout reserves no height for one.
        for (int c = 0; c < count(); ++c)
            if (!isSectionHidden(c) && !GroupOf(c).empty())
                return true;
        return false;
    }
    // ApplyLayout adds this same amount to the header's height, and paintSection takes it off the
    // top of a grouped column, so the two must use one value.
    int BandHeight() const { return fontMetrics().height() + 6; }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override {
        if (GroupOf(logical).empty()) {
            QHeaderView::paintSection(painter, rect, logical);
            return;
        }
        // The column's own title goes below the band, which paintEvent fills afterwards.
        QHeaderView::paintSection(painter, rect.adjusted(0, BandHeight(), 0, 0), logical);
    }
    void paintEvent(QPaintEvent* e) override {
        QHeaderView::paintEvent(e);
        if (!HasGroups())
            return;
        QPainter p(viewport());
        const int band = BandHeight();
        // Positions are visual, so bands follow the order on screen. With A and C in one group, B
        // hidden between them and D in another, the first band spans A and C, w stops at D, and v
        // continues from there.
        for (int v = 0; v < count();) {
            const int c = logicalIndex(v);
            const std::string group = isSectionHidden(c) ? std::string() : GroupOf(c);
            if (group.empty()) {
                ++v;
                continue;
            }
            // the run of shown columns of the same group
            int left = sectionViewportPosition(c), right = left + sectionSize(c);
            int w = v + 1;
            for (; w < count(); ++w) {
                const int d = logicalIndex(w);
                // A hidden column neither ends the run nor widens it.
                if (isSectionHidden(d))
                    continue;
                if (GroupOf(d) != group)
                    break;
                right = sectionViewportPosition(d) + sectionSize(d);
            }
            const QRect r(left, 0, right - left, band);
            p.fillRect(r, clBtnFace);
            p.setPen(Qt::gray);
            // The outline is drawn one pixel smaller because drawRect with a thin pen reaches one
            // pixel past the rectangle's width and height.
            p.drawRect(r.adjusted(0, 0, -1, -1));
            p.setPen(Qt::black);
            p.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignCenter, QString::fromStdString(group));
            v = w;
        }
    }

private:
    TDbGrid& grid_;
};

// The row of texts under the columns.
class TGridFooter : public QWidget {
public:
    TGridFooter(TDbGrid& grid, QWidget* parent) : QWidget(parent), grid_(grid) {
        setFixedHeight(fontMetrics().height() + 6);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), clBtnFace);
        QTableView* v = grid_.View();
        auto* model = static_cast<TDataSetModel*>(v->model());
        if (!model)
            return;
        // Section positions count from the view's viewport, but the footer starts at the grid's
        // edge. The frame and the row header make up the difference: a frame of 1 and a header of
        // 22 shift the cells by 23.
        int left = v->frameWidth() + (v->verticalHeader()->isVisible() ? v->verticalHeader()->width() : 0);
        QHeaderView* h = v->horizontalHeader();
        const int fixedWidth = grid_.FixedWidth();
        int fixedLeft = 0;
        // the scrolling columns first, kept off the fixed ones
        for (int pass = 0; pass < 2; ++pass) {
            // In the first pass the clip begins after the fixed columns, so a cell scrolled partly
            // under them does not paint there. The second pass paints the fixed cells with the
            // whole footer open.
            p.setClipRect(pass == 0 ? QRect(left + fixedWidth, 0, width(), height()) : rect());
            for (int visual = 0; visual < h->count(); ++visual) {
                const int c = h->logicalIndex(visual);
                const bool fixed = grid_.IsFixedColumn(c);
                if (h->isSectionHidden(c) || fixed != (pass == 1))
                    continue;
                // A fixed cell ignores the scroll position and is placed after the widths of the
                // fixed cells already painted; hidden ones were skipped above and add nothing.
                QRect r(left + (fixed ? fixedLeft : h->sectionViewportPosition(c)), 0, h->sectionSize(c), height());
                if (fixed)
                    fixedLeft += h->sectionSize(c);
                PaintCell(p, r, model->ColumnField(c));
            }
        }
    }

private:
    void PaintCell(QPainter& p, const QRect& r, TField* f) {
        {
            p.fillRect(r, clBtnFace);
            p.setPen(Qt::gray);
            p.drawRect(r.adjusted(0, 0, -1, -1));
            // A column without a field still gets its box, so the row of cells has no gap.
            if (!f)
                return;
            p.setPen(Qt::black);
            p.drawText(r.adjusted(2, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter,
                       QString::fromStdString(grid_.FooterValue(f->FieldName())));
        }
    }

    TDbGrid& grid_;
};

namespace {

QDate QDateOf(TDateTime dt) {
    int y, m, d;
    DecodeDate(dt, y, m, d);
    return QDate(y, m, d);
}

QTime QTimeOf(TDateTime dt) {
    int h, n, s, ms;
    DecodeTime(dt, h, n, s, ms);
    return QTime(h, n, s, ms);
}

// The value a cell control holds, as the grid's model takes it.
QVariant ControlValue(QWidget* control) {
    // Tested ahead of the plain combo box, so that the control's Value() is taken and not the text
    // it shows.
    if (auto* c = dynamic_cast<TMappedComboBox*>(control))
        return QString::fromStdString(c->Value());
    if (auto* c = qobject_cast<QComboBox*>(control))
        return c->currentText();
    // Time and date edits derive from QDateTimeEdit and must be tested before it; otherwise a
    // time-only or date-only control would hand over a full date and time.
    if (auto* c = qobject_cast<QTimeEdit*>(control))
        return c->time();
    if (auto* c = qobject_cast<QDateEdit*>(control))
        return c->date();
    if (auto* c = qobject_cast<QDateTimeEdit*>(control))
        return c->dateTime();
    if (auto* c = qobject_cast<QLineEdit*>(control))
        return c->text();
    if (auto* c = qobject_cast<QSpinBox*>(control))
        return c->value();
    // Any other kind of control yields an invalid value. ShowCellValue has no branch for it
    // either, so both functions need one when a new kind is attached.
    return {};
}

void ShowCellValue(QWidget* control, TField& f) {
    const std::string text = f.AsString();
    if (auto* c = dynamic_cast<TMappedComboBox*>(control))
        c->SetValue(text);
    else if (auto* c = qobject_cast<QComboBox*>(control)) {
        // A text missing from the list gives index -1, which leaves nothing selected. An editable
        // box then still shows the text itself.
        c->setCurrentIndex(c->findText(QString::fromStdString(text)));
        if (c->isEditable())
            c->setEditText(QString::fromStdString(text));
    } else if (auto* c = qobject_cast<QDateTimeEdit*>(control)) {
        // an empty cell starts from today's date
        TDateTime dt = f.IsNull() ? TDateTime() : f.AsDateTime();
        QDate date = f.IsNull() ? QDate::currentDate() : QDateOf(dt);
        c->setDateTime(QDateTime(date, QTimeOf(dt)));
    } else if (auto* c = qobject_cast<QLineEdit*>(control))
        c->setText(QString::fromStdString(text));
    else if (auto* c = qobject_cast<QSpinBox*>(control))
        c->setValue(f.IsNull() ? c->minimum() : f.AsInteger());
}

} // namespace

// Cell editors that hand their keys to the grid's key-press event.
class TGridDelegate : public QStyledItemDelegate {
public:
    TGridDelegate(TDbGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // An attached control is moved into the view and reused from edit to edit. Its key handler
        // and event filter come from AttachCellControl, so neither is installed here.
        if (QWidget* control = ControlOf(index)) {
            control->setParent(parent);
            // A look-up list that is still empty is filled when its cell is first edited.
            if (auto* lookup = dynamic_cast<TLookupComboBox*>(control); lookup && lookup->count() == 0)
                lookup->Refresh();
            // The grid must know the open editor: eventFilter, EditText and the handling of Esc
            // depend on it.
            grid_.SetCellEditor(control);
            return control;
        }
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor) {
            grid_.SetCellEditor(editor);
            TDbGrid* grid = &grid_;
            // The handler is fetched from the grid at each key press, so one set while the editor
            // is open takes effect at once.
            InstallKeyPressHandler(editor, [grid](QWidget*, char32_t& key) {
                if (grid->KeyPressHandler())
                    grid->KeyPressHandler()(grid, key);
            });
            // installed last, so that the key-down event runs before the key-press one
            editor->installEventFilter(&grid_);
        }
        return editor;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QWidget* w = option.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
        // The normal cell is already painted here, so the event draws on top of it and may leave
        // it as it is.
        if (!grid_.OnDrawDataCell)
            return;
        auto* model = static_cast<TGridModel*>(grid_.View()->model());
        TField* f = model ? model->ColumnField(index.column()) : nullptr;
        if (!f)
            return;
        QColor brush = opt.backgroundBrush.style() != Qt::NoBrush ? opt.backgroundBrush.color()
                                                                  : opt.palette.color(QPalette::Base);
        TGridCanvas canvas(*painter, opt.rect, brush);
        // Taken from the untouched option, because initStyleOption may have cleared the selected
        // flag in opt.
        const TGridDrawState state = grid_.IsFixedColumn(index.column()) ? TGridDrawState(gdFixed) : StateOf(option);
        // Whatever pen, font or clipping the event leaves on the painter is undone before the next
        // cell is painted.
        painter->save();
        model->ReadRow(index.row(), [&] { RunGuarded([&] { grid_.OnDrawDataCell(grid_, canvas, *f, state); }); });
        painter->restore();
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const bool fixed = grid_.IsFixedColumn(index.column());
        if (fixed) {
            // a fixed cell is never highlighted
            option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
            option->backgroundBrush = clBtnFace;
            option->palette.setColor(QPalette::Text, Qt::black);
        }
        if (!grid_.OnCalcCellColors)
            return;
        // The state is read before the selected flag is cleared below; the event would otherwise
        // never learn that the cell is selected. A fixed cell has lost that flag already and is
        // reported as not highlighted.
        const TGridDrawState state = StateOf(*option) | (fixed ? gdFixed : 0);
        TCellStyle style = grid_.CellStyle(index.row(), index.column(), state & gdSelected, state);
        // The event's colours are painted as they are, the selection's included.
        option->state &= ~QStyle::State_Selected;
        option->backgroundBrush = style.Brush;
        option->palette.setColor(QPalette::Text, style.FontColor);
        option->font = style.Font;
        option->fontMetrics = QFontMetrics(style.Font);
    }

    static TGridDrawState StateOf(const QStyleOptionViewItem& option) {
        TGridDrawState state = 0;
        if (option.state & QStyle::State_Selected)
            state |= gdSelected;
        if (option.state & QStyle::State_HasFocus)
            state |= gdFocused;
        return state;
    }

public:
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
        // The grid forgets the editor before it is hidden or destroyed, and only if it is still
        // the current one, so an editor opened meanwhile stays registered.
        if (grid_.CellEditor() == editor)
            grid_.SetCellEditor(nullptr);
        // the form's own control is kept for the next edit
        if (IsAttached(editor))
            editor->hide();
        else
            QStyledItemDelegate::destroyEditor(editor, index);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* model = static_cast<TGridModel*>(grid_.View()->model());
        TField* f = model ? model->ColumnField(index.column()) : nullptr;
        if (!IsAttached(editor) || !f) {
            QStyledItemDelegate::setEditorData(editor, index);
            return;
        }
        model->ReadRow(index.row(), [&] { ShowCellValue(editor, *f); });
        // The value is read back from the control, not from the field, so that setModelData
        // compares like with like. An empty date cell shows today's date, for example, and closing
        // it unchanged must not write today into the record.
        editor->setProperty(kShownValue, ControlValue(editor));
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (!IsAttached(editor)) {
            QStyledItemDelegate::setModelData(editor, model, index);
            return;
        }
        // a control left as it was shown writes nothing
        QVariant value = ControlValue(editor);
        if (value != editor->property(kShownValue))
            model->setData(index, value, Qt::EditRole);
    }

private:
    static constexpr const char* kShownValue = "korvel_shown_value";

    QWidget* ControlOf(const QModelIndex& index) const {
        auto* model = static_cast<TGridModel*>(grid_.View()->model());
        TField* f = model ? model->ColumnField(index.column()) : nullptr;
        return f ? grid_.CellControl(f->FieldName()) : nullptr;
    }

    bool IsAttached(QWidget* editor) const {
        // Compared by pointer, so one control attached to several columns is recognised in each of
        // them.
        for (const auto& [name, control] : grid_.controls_)
            if (control == editor)
                return true;
        return false;
    }

    TDbGrid& grid_;
};

// The grid's view: the current cell keeps off the fixed columns, and a cell brought into view is not left
// under them.
class TGridView : public QTableView {
public:
    TGridView(TDbGrid& grid, QWidget* parent) : QTableView(parent), grid_(&grid) {}

    // The grid going away: the view, which Qt still hides and lays out while its parent dies, stops
    // calling into it.
    void Unhook() { grid_ = nullptr; }

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override {
        if (!grid_ || grid_->fixedCols_ <= 0) {
            QTableView::scrollTo(index, hint);
            return;
        }
        QScrollBar* bar = horizontalScrollBar();
        // The base call may scroll sideways to reach a fixed column that is in view anyway, so the
        // old horizontal position is put back. Its vertical scrolling is kept.
        const int before = bar->value();
        QTableView::scrollTo(index, hint);
        if (grid_->IsFixedColumn(index.column())) {
            bar->setValue(before);
            return;
        }
        const int left = visualRect(index).left();
        // Works in pixels, which is the scroll mode SetFixedCols chooses. With 100 pixels of fixed
        // columns and a cell starting at 40, the bar goes back by 60 and the cell starts at 100.
        if (left < grid_->FixedWidth())
            bar->setValue(bar->value() + left - grid_->FixedWidth());
    }

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        QModelIndex next = QTableView::moveCursor(action, modifiers);
        // A key that would land on a fixed column changes the row only: the column stays, or
        // becomes the first free one when there is none to keep. Without a free column the cursor
        // does not move.
        if (!grid_ || grid_->fixedCols_ <= 0 || !next.isValid() || !grid_->IsFixedColumn(next.column()))
            return next;
        const QModelIndex cur = currentIndex();
        const int column =
            cur.isValid() && !grid_->IsFixedColumn(cur.column()) ? cur.column() : grid_->FirstFreeColumn();
        return column < 0 ? cur : model()->index(next.row(), column);
    }

    void updateGeometries() override {
        // Qt calls this when sizes or scroll ranges change, which is when the overlay has to be
        // laid out again.
        QTableView::updateGeometries();
        if (grid_)
            grid_->UpdateFixed();
    }

private:
    TDbGrid* grid_;
};

// The fixed view is a child of the main view and not part of the layout, so it can lie on top of
// it; UpdateFixed sets its position by hand.
TDbGrid::TDbGrid(QWidget* parent)
    : QWidget(parent), view_(new TGridView(*this, this)), frozen_(new QTableView(view_)),
      footer_(new TGridFooter(*this, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_);
    layout->addWidget(footer_);
    footer_->hide();
    view_->setHorizontalHeader(new TGridHeader(*this, view_));
    frozen_->setHorizontalHeader(new TGridHeader(*this, frozen_));
    view_->setObjectName("qt_grid_view");
    // PlaceCorner gives the indicator button this same width, so the two must change together.
    view_->verticalHeader()->setFixedWidth(22);
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
    view_->horizontalHeader()->setSectionsMovable(true);
    view_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view_->setCornerButtonEnabled(false);
    view_->setItemDelegate(new TGridDelegate(*this));
    frozen_->setObjectName("qt_grid_fixed_view");
    frozen_->setItemDelegate(view_->itemDelegate());
    // the fixed columns only paint with the shared delegate: the editors it reports on are the main view's
    QObject::disconnect(view_->itemDelegate(), &QAbstractItemDelegate::commitData, frozen_, nullptr);
    QObject::disconnect(view_->itemDelegate(), &QAbstractItemDelegate::closeEditor, frozen_, nullptr);
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->setFrameShape(QFrame::NoFrame);
    frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frozen_->verticalHeader()->hide();
    // Both views need equal row heights, or the fixed cells would not line up with the rows beside
    // them.
    frozen_->verticalHeader()->setDefaultSectionSize(view_->verticalHeader()->defaultSectionSize());
    frozen_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->hide();
    // The vertical bars drive each other. This cannot loop, because a scroll bar set to the value
    // it already has emits nothing.
    QObject::connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, view_->verticalScrollBar(),
                     &QAbstractSlider::setValue);
    QObject::connect(view_->verticalScrollBar(), &QAbstractSlider::valueChanged, frozen_->verticalScrollBar(),
                     &QAbstractSlider::setValue);
    QHeaderView* h = view_->horizontalHeader();
    // The fixed view and the footer follow widths set by the grid as well as by the user; the
    // event is for the user's. It receives the column's place on screen, not its logical index.
    QObject::connect(h, &QHeaderView::sectionResized, this, [this](int logical, int, int) {
        UpdateFixed();
        footer_->update();
        if (!applying_ && OnColWidthChanged)
            OnColWidthChanged(*this, view_->horizontalHeader()->visualIndex(logical));
    });
    QObject::connect(h, &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
        UpdateFixed();
        footer_->update();
        if (!applying_ && OnColumnMoved)
            OnColumnMoved(*this, from, to);
    });
    // Footer cells are placed by scroll position, so they are repainted whenever the columns move
    // sideways.
    QObject::connect(view_->horizontalScrollBar(), &QAbstractSlider::valueChanged, footer_,
                     [this] { footer_->update(); });
    SetCompositeControl(this);
    view_->installEventFilter(this);
    ApplyOptions();
}

void TDbGrid::Fire(const std::function<void(TDbGrid&)>& event) {
    if (eventsEnabled_ && event)
        event(*this);
}

void TDbGrid::FireFieldChanged(TField& field) {
    // The field event runs guarded because setData fires it from within Qt's own call to the
    // model, where an exception must not pass through.
    if (eventsEnabled_ && OnFieldChanged)
        RunGuarded([&] { OnFieldChanged(*this, field); });
}

bool TDbGrid::eventFilter(QObject* object, QEvent* event) {
    // A compound editor such as a spin box gives the focus to an inner line edit, so descendants
    // of the editor count as well.
    const bool inEditor = editor_ && object->isWidgetType() &&
                          (object == editor_ || editor_->isAncestorOf(static_cast<QWidget*>(object)));
    // a character a key-press handler put in place of the typed one has no key code and no key-down
    if (event->type() == QEvent::KeyPress && (object == view_ || inEditor) && eventsEnabled_ && OnKeyDown &&
        static_cast<QKeyEvent*>(event)->key() != 0) {
        auto* key = static_cast<QKeyEvent*>(event);
        int k = key->key();
        RunGuarded([&] { OnKeyDown(*this, k, key->modifiers()); });
        // A handler that sets the key to 0 swallows it: neither the grid nor the editor sees it
        // afterwards.
        if (k == 0)
            return true;
    }
    if (object == view_ && event->type() == QEvent::KeyPress && dataSet_ && dataSet_->Active()) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Arrow keys may carry the keypad flag, which does not count as a modifier here. With
        // Shift, Ctrl or Alt held the keys keep their usual meaning.
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        // Esc gives up the row being edited; Down on the last row appends one where inserting is allowed.
        if (plain && key->key() == Qt::Key_Escape && !editor_ && IsEditing(*dataSet_)) {
            RunGuarded([this] { dataSet_->Cancel(); });
            return true;
        }
        // A row being edited there is posted first; a new row nothing was typed in stays the only new one.
        if (plain && key->key() == Qt::Key_Down && AllowInsert && !readOnly_ && editing_ &&
            (dataSet_->IsEmpty() || dataSet_->RecNo() == dataSet_->RecordCount() || dataSet_->State() == dsInsert)) {
            if (dataSet_->State() == dsInsert && !dataSet_->Modified())
                return true;
            RunGuarded([this] {
                if (IsEditing(*dataSet_))
                    dataSet_->Post();
                // the post may have refused the row, or its handlers may have switched inserting off
                if (dataSet_->State() == dsBrowse && AllowInsert)
                    dataSet_->Append();
            });
            // The key is used up even when the post was refused, so the cursor stays on the row.
            return true;
        }
    }
    // Leaving the grid for another control of the window, not for one of its own cell editors; a window
    // that closes or loses the activation is no exit.
    if (object == view_ && event->type() == QEvent::FocusOut) {
        // By the time the view gets this event, the application already reports the new focus
        // widget. It is null when the focus leaves the application, and then no exit is fired.
        QWidget* next = QApplication::focusWidget();
        if (next && next->window() == window() && !isAncestorOf(next))
            Fire(OnExit);
    }
    return QWidget::eventFilter(object, event);
}

TDbGrid::~TDbGrid() {
    // The views are child widgets and outlive the members, the model among them. They are unhooked
    // and detached here, so that they do not reach a destroyed model or grid.
    static_cast<TGridView*>(view_)->Unhook();
    frozen_->setModel(nullptr);
    view_->setModel(nullptr);
}

void TDbGrid::SetDataSet(TDataSet* dataSet) {
    // The link goes first, so that no dataset event arrives while the pieces are swapped. Both
    // views then let go of the model before it is destroyed.
    link_.Reset();
    frozen_->setModel(nullptr);
    view_->setModel(nullptr);
    model_.reset();
    dataSet_ = dataSet;
    if (!dataSet_)
        return;
    model_ = std::make_unique<TGridModel>(*dataSet_, *this);
    // The colour function is stored in the grid and handed to each new model, so it may be set
    // before a dataset is.
    model_->OnCellColor = cellColor_;
    view_->setModel(model_.get());
    frozen_->setModel(model_.get());
    // setModel gives a view a selection model of its own, so the sharing has to come after it.
    // With one selection, the current row is highlighted across both views.
    frozen_->setSelectionModel(view_->selectionModel());
    // The model rebuilds when the rows or columns change; the screen order and widths survive it.
    // The current column survives the rebuild too (a row appended or given up rebuilds the model).
    auto coluna = std::make_shared<int>(-1);
    QObject::connect(model_.get(), &QAbstractItemModel::modelAboutToBeReset, this, [this, coluna] {
        *coluna = view_->currentIndex().column();
        // Read while the old columns still exist. A reset made by ApplySelected is skipped,
        // because a new layout follows it there.
        if (!applying_)
            savedLayout_ = CurrentLines();
    });
    QObject::connect(model_.get(), &QAbstractItemModel::modelReset, this, [this, coluna] {
        if (!applying_)
            ApplyLayout(savedLayout_);
        // Restores the row first, in the first free column if the reset cleared the current cell.
        // The remembered column is put back only when it still exists and is not fixed.
        SyncCurrentRow();
        const QModelIndex cur = view_->currentIndex();
        if (cur.isValid() && *coluna >= 0 && *coluna < model_->columnCount() && *coluna != cur.column() &&
            !IsFixedColumn(*coluna)) {
            // The reset may happen inside ApplySelected with applying_ already true, so the
            // earlier value is restored and not simply false.
            const bool antes = applying_;
            applying_ = true;
            view_->setCurrentIndex(model_->index(cur.row(), *coluna));
            applying_ = antes;
        }
    });
    // setModel makes a new selection model, so these connections are made again for each dataset.
    QObject::connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                     [this](const QModelIndex& current, const QModelIndex&) {
                         // The insert row is not sent to the dataset, since it stands for no
                         // stored record.
                         if (applying_ || !current.isValid() || !dataSet_->Active() ||
                             current.row() == model_->InsertRow())
                             return;
                         const int record = model_->RecordOfRow(current.row());
                         // An unchanged record number needs no move, except during an insert,
                         // where the number alone does not show that the user went to another row.
                         if (dataSet_->RecNo() != record || dataSet_->State() == dsInsert)
                             dataSet_->SetRecNo(record);
                     });
    QObject::connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
                     [this](const QModelIndex& current, const QModelIndex& previous) {
                         if (applying_ || !current.isValid())
                             return;
                         // a click on a fixed cell moves to its row only
                         if (IsFixedColumn(current.column())) {
                             const int column = previous.isValid() && !IsFixedColumn(previous.column())
                                                    ? previous.column()
                                                    : FirstFreeColumn();
                             if (column >= 0)
                                 view_->setCurrentIndex(model_->index(current.row(), column));
                             return;
                         }
                         if (current.column() != previous.column() || !previous.isValid()) {
                             if (previous.isValid() && !IsFixedColumn(previous.column()))
                                 Fire(OnColExit);
                             // Exit comes before enter, and both before the cell event. A move
                             // within one column fires only the cell event.
                             Fire(OnColEnter);
                         }
                         Fire(OnCellChanged);
                     });
    link_ = TDataLink(*dataSet_, [this](TDataEvent e, TField*) {
        // a reopened dataset keeps its rows in the model but not its cursor
        if (e == deDataSetChange)
            SyncCurrentRow();
        if (e == deDataSetScroll) {
            SyncCurrentRow();
            // Scroll events can repeat for the same record, so the row event fires only when the
            // number differs from the last one reported.
            if (dataSet_->RecNo() != lastRow_) {
                lastRow_ = dataSet_->RecNo();
                Fire(OnRowChanged);
            }
        }
    });
    ApplySelected();
}

void TDbGrid::SyncCurrentRow() {
    if (!dataSet_ || !model_ || !dataSet_->Active() || model_->CurrentRow() < 0)
        return;
    QModelIndex cur = view_->currentIndex();
    if (cur.isValid() && cur.row() == model_->CurrentRow())
        return;
    // Without the flag, the selection handlers would treat this as the user's move and send it
    // back to the dataset.
    applying_ = true;
    const int column = cur.isValid() && !IsFixedColumn(cur.column()) ? cur.column() : FirstFreeColumn();
    // With no free column at all FirstFreeColumn gives -1, and column 0 is used so that the row
    // can still become current.
    view_->setCurrentIndex(model_->index(model_->CurrentRow(), std::max(0, column)));
    applying_ = false;
}

void TDbGrid::SetFixedCols(int count) {
    fixedCols_ = std::max(0, count);
    // Scrolling by pixel is what lets TGridView::scrollTo pull a cell out from under the fixed
    // columns by an exact amount.
    view_->setHorizontalScrollMode(fixedCols_ > 0 ? QAbstractItemView::ScrollPerPixel
                                                  : QAbstractItemView::ScrollPerItem);
    UpdateFixed();
    const QModelIndex cur = view_->currentIndex();
    // A current cell that has just become fixed moves to the first free column of its row, without
    // events. If there is none it stays.
    if (cur.isValid() && IsFixedColumn(cur.column()) && FirstFreeColumn() >= 0) {
        applying_ = true;
        view_->setCurrentIndex(model_->index(cur.row(), FirstFreeColumn()));
        applying_ = false;
    }
    view_->viewport()->update();
    footer_->update();
}

bool TDbGrid::IsFixedColumn(int column) const {
    if (fixedCols_ <= 0 || column < 0)
        return false;
    // Fixed means among the first places on screen, so dragging a column can make it fixed or
    // free. Hidden columns take up places: with a count of 2 and the second hidden, one fixed
    // column is seen.
    const int visual = view_->horizontalHeader()->visualIndex(column);
    return visual >= 0 && visual < fixedCols_;
}

int TDbGrid::FirstFreeColumn() const {
    QHeaderView* h = view_->horizontalHeader();
    for (int visual = 0; visual < h->count(); ++visual) {
        const int c = h->logicalIndex(visual);
        if (!h->isSectionHidden(c) && !IsFixedColumn(c))
            return c;
    }
    return -1;
}

int TDbGrid::FixedWidth() const {
    QHeaderView* h = view_->horizontalHeader();
    int width = 0;
    // Counts the same places as IsFixedColumn, capped at the number of columns, and leaves out
    // hidden ones, which take no room.
    for (int visual = 0; visual < std::min(fixedCols_, h->count()); ++visual)
        if (const int c = h->logicalIndex(visual); !h->isSectionHidden(c))
            width += h->sectionSize(c);
    return width;
}

// The fixed view shows the same columns as the first ones on screen, with their widths, over the grid's view.
void TDbGrid::UpdateFixed() {
    if (fixedCols_ <= 0 || !model_ || !frozen_->model()) {
        frozen_->hide();
        return;
    }
    QHeaderView* h = view_->horizontalHeader();
    QHeaderView* fh = frozen_->horizontalHeader();
    for (int visual = 0; visual < h->count() && visual < fh->count(); ++visual) {
        const int c = h->logicalIndex(visual);
        // Columns are settled from left to right. The column wanted at this place is never to the
        // left of it, so moving it does not disturb those already placed.
        fh->moveSection(fh->visualIndex(c), visual);
        fh->setSectionHidden(c, visual >= fixedCols_ || h->isSectionHidden(c));
        fh->resizeSection(c, h->sectionSize(c));
    }
    fh->setFixedHeight(h->height());
    frozen_->verticalHeader()->setDefaultSectionSize(view_->verticalHeader()->defaultSectionSize());
    const int fw = view_->frameWidth();
    const int left = fw + (view_->verticalHeader()->isVisible() ? view_->verticalHeader()->width() : 0);
    // The fixed view starts after the row header and covers the title row plus the visible rows,
    // so its titles and cells lie exactly over those of the main view.
    frozen_->setGeometry(left, fw, FixedWidth(), view_->viewport()->height() + h->height());
    // Layout can shift the fixed view's own bar, so it is set to the main view's row again before
    // showing.
    frozen_->verticalScrollBar()->setValue(view_->verticalScrollBar()->value());
    frozen_->show();
    frozen_->raise();
}

void TDbGrid::ApplySelected() {
    if (!model_) {
        footer_->update();
        return;
    }
    std::vector<TColumnLine> lines = ColumnLinesOf(selected_, *dataSet_);
    std::vector<std::string> names;
    model_->lines.clear();
    for (const auto& l : lines) {
        // The first line for a field wins, whatever its letter case. A repeated one adds no second
        // column.
        if (model_->lines.emplace(UpperCase(l.FieldName), l).second)
            names.push_back(l.FieldName);
    }
    // SetColumns rebuilds the model. With the flag set, the reset handlers neither save the old
    // layout nor apply it over the one that ApplyLayout sets next.
    applying_ = true;
    model_->SetColumns(names);
    applying_ = false;
    ApplyLayout(lines);
    SyncCurrentRow();
}

void TDbGrid::ApplyLayout(const std::vector<TColumnLine>& lines) {
    if (!model_)
        return;
    applying_ = true;
    QHeaderView* h = view_->horizontalHeader();
    int visual = 0;
    for (const auto& l : lines) {
        for (int c = 0; c < model_->columnCount(); ++c) {
            TField* f = model_->ColumnField(c);
            if (!f || !SameText(f->FieldName(), l.FieldName))
                continue;
            // The place advances only for a line that finds its column. With lines A, X and B and
            // no field X, A goes to 0 and B to 1; columns without a line end up behind.
            h->moveSection(h->visualIndex(c), visual++);
            h->resizeSection(c, PixelsOf(l.Width));
            break;
        }
    }
    // The larger of a fixed and a font-based height is used. For two title lines and a font 15
    // pixels high, 35 against 38 gives 38.
    int height = std::max(13 * TitleLines() + 9, (fontMetrics().height()) * TitleLines() + 8);
    // the group titles take a band above the column titles
    if (static_cast<TGridHeader*>(h)->HasGroups())
        height += static_cast<TGridHeader*>(h)->BandHeight();
    h->setFixedHeight(height);
    applying_ = false;
    // Comes after the header height is final, because the fixed view copies that height.
    UpdateFixed();
    PlaceCorner();
    footer_->update();
}

std::vector<TColumnLine> TDbGrid::CurrentLines() const {
    std::vector<TColumnLine> out;
    std::vector<std::string> shown;
    if (model_) {
        QHeaderView* h = view_->horizontalHeader();
        for (int v = 0; v < model_->columnCount(); ++v) {
            int logical = h->logicalIndex(v);
            TField* f = model_->ColumnField(logical);
            if (!f)
                continue;
            TColumnLine l;
            // Title, group and read-only flag come from the known line, while order and width come
            // from the screen, so what the user dragged is kept.
            if (const TColumnLine* known = model_->LineOf(logical))
                l = *known;
            else
                l.FieldName = f->FieldName();
            l.Width = CharsOf(h->sectionSize(logical));
            out.push_back(l);
            shown.push_back(UpperCase(l.FieldName));
        }
    }
    // Lines of fields the dataset does not have (yet) are kept as they are.
    for (const auto& s : selected_) {
        if (Trim(s).empty())
            continue;
        TColumnLine l = TColumnLine::Parse(s);
        if (std::find(shown.begin(), shown.end(), UpperCase(l.FieldName)) == shown.end()) {
            out.push_back(l);
            shown.push_back(UpperCase(l.FieldName));
        }
    }
    return out;
}

void TDbGrid::SetMinTitleLines(int lines) {
    // Only stores the number; the header takes the new height at the next ApplyLayout.
    minTitleLines_ = std::max(1, lines);
}

int TDbGrid::TitleLines() const {
    int n = minTitleLines_;
    for (const auto& s : selected_)
        n = std::max(n, TColumnLine::Parse(s).TitleLines());
    return n;
}

// A character is as wide as a digit, so that numbers and dates of the designed width fit.
int TDbGrid::PixelsOf(int chars) const {
    return chars * fontMetrics().horizontalAdvance(QLatin1Char('0')) + 8;
}

int TDbGrid::CharsOf(int pixels) const {
    // The reverse of PixelsOf, rounded to the nearest character and at least 1. With digits 7
    // pixels wide, 10 characters make 78 pixels and 78 gives 10 again; 75 still gives 10, and 74
    // gives 9.
    int cw = std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('0')));
    return std::max(1, (pixels - 8 + cw / 2) / cw);
}

bool TDbGrid::ColumnReadOnly(const std::string& fieldName) const {
    if (!model_)
        return false;
    auto it = model_->lines.find(UpperCase(fieldName));
    // Reports the flag of the column line alone; the state of the grid and of the field is not
    // included.
    return it != model_->lines.end() && it->second.ReadOnly;
}

void TDbGrid::SetColumnReadOnly(const std::string& fieldName, bool v) {
    if (!model_)
        return;
    auto it = model_->lines.find(UpperCase(fieldName));
    // The model's flags() reads this entry at each call, so nothing has to be rebuilt.
    if (it != model_->lines.end())
        it->second.ReadOnly = v;
}

void TDbGrid::SetReadOnly(bool v) {
    readOnly_ = v;
    ApplyOptions();
}

void TDbGrid::SetRowSelect(bool v) {
    rowSelect_ = v;
    ApplyOptions();
}

void TDbGrid::SetEditing(bool v) {
    editing_ = v;
    ApplyOptions();
}

void TDbGrid::SetColumnResize(bool v) {
    columnResize_ = v;
    ApplyOptions();
}

void TDbGrid::SetShowFooter(bool v) {
    showFooter_ = v;
    footer_->setVisible(v);
}

void TDbGrid::ApplyOptions() {
    // Stops the user's gestures from opening an editor. The model's flags() applies the same two
    // conditions to the cells, so both places must agree.
    view_->setEditTriggers(readOnly_ || !editing_
                               ? QAbstractItemView::NoEditTriggers
                               : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                     QAbstractItemView::AnyKeyPressed);
    view_->setSelectionBehavior(rowSelect_ ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    frozen_->setSelectionBehavior(view_->selectionBehavior());
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Fixed mode stops the user only; resizeSection still works, and ApplyLayout relies on that.
    view_->horizontalHeader()->setSectionResizeMode(columnResize_ ? QHeaderView::Interactive : QHeaderView::Fixed);
}

TField* TDbGrid::SelectedField() const {
    if (!model_)
        return nullptr;
    // Without a current cell, the column that stands first on screen is taken, which need not be
    // logical column 0.
    int c =
        view_->currentIndex().isValid() ? view_->currentIndex().column() : view_->horizontalHeader()->logicalIndex(0);
    return model_->ColumnField(c);
}

void TDbGrid::SetSelectedField(const std::string& fieldName) {
    if (!model_)
        return;
    for (int c = 0; c < model_->columnCount(); ++c) {
        TField* f = model_->ColumnField(c);
        if (f && SameText(f->FieldName(), fieldName)) {
            // Before any row is current, row 0 is used. The move is made under applying_, so it
            // neither fires events nor scrolls the dataset.
            int row = std::max(0, model_->CurrentRow());
            applying_ = true;
            view_->setCurrentIndex(model_->index(row, c));
            applying_ = false;
            return;
        }
    }
}

std::string TDbGrid::EditText() const {
    // While a line editor is open, its text is returned although it has not reached the field.
    // With other editors the field's text is returned.
    if (auto* e = qobject_cast<QLineEdit*>(editor_.data()))
        return e->text().toStdString();
    TField* f = SelectedField();
    return f ? f->EditText() : std::string();
}

void TDbGrid::SetFooterValue(const std::string& fieldName, const std::string& text) {
    // Kept by field name in the grid, not in the model, so the texts outlast a change of dataset
    // or columns.
    footers_[UpperCase(fieldName)] = text;
    footer_->update();
}

std::string TDbGrid::FooterValue(const std::string& fieldName) const {
    auto it = footers_.find(UpperCase(fieldName));
    return it == footers_.end() ? std::string() : it->second;
}

void TDbGrid::SetIndicatorButton(QAbstractButton* button) {
    indicator_ = button;
    if (button) {
        button->setParent(this);
        button->show();
    }
    PlaceCorner();
}

void TDbGrid::PlaceCorner() {
    if (!indicator_)
        return;
    int fw = view_->frameWidth();
    // Lies over the corner where titles and row headers meet. The height follows the title lines,
    // 22 for one and 35 for two, so ApplyLayout calls this again.
    indicator_->setGeometry(view_->x() + fw, view_->y() + fw, 22, 13 * TitleLines() + 9);
    indicator_->raise();
}

void TDbGrid::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    PlaceCorner();
}

void TDbGrid::SaveToIniFile() {
    // Must be read before selected_ is cleared, since CurrentLines also takes from it the lines of
    // fields the dataset does not have.
    std::vector<TColumnLine> lines = CurrentLines();
    selected_.Clear();
    for (const auto& l : lines)
        selected_.Add(l.Text());
    TIniFile ini(ini_.FileName);
    // Erasing first keeps entries of a longer earlier list from staying behind the new ones.
    ini.EraseSection(ini_.SectionName);
    ini.WriteInteger(ini_.SectionName, "Count", static_cast<int>(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i)
        ini.WriteString(ini_.SectionName, "Coluna" + IntToStr(static_cast<int64_t>(i)), lines[i].Text());
}

void TDbGrid::LoadFromIniFile() {
    TIniFile ini(ini_.FileName);
    // Without a saved section the present columns stay exactly as they are.
    if (!ini.SectionExists(ini_.SectionName))
        return;
    int count = ini.ReadInteger(ini_.SectionName, "Count", 0);
    std::vector<TColumnLine> lines;
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        std::string s = ini.ReadString(ini_.SectionName, "Coluna" + IntToStr(i), "");
        if (Trim(s).empty())
            continue;
        TColumnLine l = TColumnLine::Parse(s);
        // a field the dataset no longer has is dropped
        if (dataSet_ && dataSet_->FieldCount() > 0 && !dataSet_->FindField(l.FieldName))
            continue;
        lines.push_back(l);
        names.push_back(UpperCase(l.FieldName));
    }
    // Columns present in selected_ but not in the saved section are added at the end. Without this
    // option they drop out of the grid.
    if (ini_.CheckNewFields)
        for (const auto& s : selected_) {
            if (Trim(s).empty())
                continue;
            TColumnLine l = TColumnLine::Parse(s);
            if (std::find(names.begin(), names.end(), UpperCase(l.FieldName)) == names.end()) {
                lines.push_back(l);
                names.push_back(UpperCase(l.FieldName));
            }
        }
    selected_.Clear();
    for (const auto& l : lines)
        selected_.Add(l.Text());
    ApplySelected();
}

void TDbGrid::AttachCellControl(const std::string& fieldName, QWidget* control) {
    const std::string key = UpperCase(fieldName);
    if (!control) {
        controls_.erase(key);
        return;
    }
    // Looked up before the control is stored, or it would always be found. A control shared by
    // several columns thus gets its key handler and filter once, and a key is not handled twice.
    const bool known =
        std::any_of(controls_.begin(), controls_.end(), [control](const auto& c) { return c.second == control; });
    controls_[key] = control;
    control->hide();
    if (known)
        return;
    InstallKeyPressHandler(control, [this](QWidget*, char32_t& key) {
        if (keyPress_)
            keyPress_(this, key);
    });
    control->installEventFilter(this);
}

QWidget* TDbGrid::CellControl(const std::string& fieldName) const {
    auto it = controls_.find(UpperCase(fieldName));
    return it == controls_.end() ? nullptr : it->second.data();
}

void TDbGrid::SetCellColor(std::function<QColor(TDataSet&, TField&)> color) {
    cellColor_ = std::move(color);
    if (model_)
        model_->OnCellColor = cellColor_;
}

QColor TDbGrid::CellColor(TField& field) const {
    if (!dataSet_)
        return QColor();
    if (OnCalcCellColors) {
        const QColor base = view_->palette().color(QPalette::Base);
        // With no row given, the colour is worked out for the record the dataset stands on, as a
        // cell that is neither selected nor fixed.
        TCellStyle style{base, view_->palette().color(QPalette::Text), view_->font()};
        if (cellColor_)
            if (QColor c = cellColor_(*dataSet_, field); c.isValid())
                style.Brush = c;
        RunGuarded([&] { OnCalcCellColors(const_cast<TDbGrid&>(*this), field, style, false, 0); });
        // An unchanged base colour is returned as an invalid one, which tells the caller that the
        // cell has no colour of its own.
        return style.Brush == base ? QColor() : style.Brush;
    }
    return cellColor_ ? cellColor_(*dataSet_, field) : QColor();
}

TCellStyle TDbGrid::CellStyle(int row, int column, bool highlight, TGridDrawState state) const {
    const QPalette& pal = view_->palette();
    TCellStyle style{highlight ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base),
                     highlight ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text), view_->font()};
    // Fixed colours replace the highlight, so a fixed cell looks the same in the current row as in
    // the others.
    if (state & gdFixed)
        style = {clBtnFace, Qt::black, view_->font()};
    TField* f = model_ ? model_->ColumnField(column) : nullptr;
    if (!f || !dataSet_ || !dataSet_->Active())
        return style;
    model_->ReadRow(row, [&] {
        // The colour function is passed over for a highlighted cell, which would otherwise lose
        // its selection colour. The event comes last, sees the style so far and may change it even
        // then.
        if (!highlight && cellColor_)
            if (QColor c = cellColor_(*dataSet_, *f); c.isValid())
                style.Brush = c;
        if (OnCalcCellColors)
            RunGuarded([&] { OnCalcCellColors(const_cast<TDbGrid&>(*this), *f, style, highlight, state); });
    });
    return style;
}
