#pragma once

#include "platform/data/TDataSetModel.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/ColumnLine.h"
#include "platform/ui/GridCell.h"
#include "platform/ui/GridExport.h"
#include "platform/ui/KeyPressFilter.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QAbstractButton;
class QTableView;
class TGridFooter;
class TGridModel;

// Where a grid keeps its layout between runs.
struct TGridIniAttributes {
    bool Enabled = false;
    // Columns of the designed list that a saved layout lacks are added at its end.
    bool CheckNewFields = false;
    std::string FileName;
    std::string SectionName;
};

// A data grid over a dataset: the columns come from the selected-column list, titles may span
// lines, a footer row shows texts under the columns, and the top-left corner holds an optional button.
class TDbGrid : public QWidget {
public:
    explicit TDbGrid(QWidget* parent = nullptr);
    ~TDbGrid() override;

    void SetDataSet(TDataSet* dataSet);
    TDataSet* DataSet() const { return dataSet_; }

    // Column lines; ApplySelected shows them (every visible field when the list is empty).
    TStringList& Selected() { return selected_; }
    const TStringList& Selected() const { return selected_; }
    void ApplySelected();
    // The lines as the grid shows them now: in screen order, with the current widths.
    std::vector<TColumnLine> CurrentLines() const;

    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v);
    // The read-only flag of a shown column line, until the lines are applied again; false for a column not shown.
    bool ColumnReadOnly(const std::string& fieldName) const;
    void SetColumnReadOnly(const std::string& fieldName, bool v);
    bool RowSelect() const { return rowSelect_; }
    void SetRowSelect(bool v);
    bool Editing() const { return editing_; }
    void SetEditing(bool v);
    bool ColumnResize() const { return columnResize_; }
    void SetColumnResize(bool v);
    bool AllowInsert = true;
    bool AllowDelete = true;
    bool ShowFooter() const { return showFooter_; }
    void SetShowFooter(bool v);
    // The first columns on screen stay in place while the others scroll; they are painted as fixed cells
    // (button face, gdFixed) and never take the current cell or an edit.
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int count);
    // True for a column (model index) that is one of the fixed columns now.
    bool IsFixedColumn(int column) const;
    int TitleLines() const;
    // The title band is at least this many lines high (1 by default).
    void SetMinTitleLines(int lines);

    // Field of the current column; null without one.
    TField* SelectedField() const;
    void SetSelectedField(const std::string& fieldName);
    // Text of the open cell editor, else the current field's edit text.
    std::string EditText() const;

    void SetFooterValue(const std::string& fieldName, const std::string& text);
    std::string FooterValue(const std::string& fieldName) const;

    // The button in the top-left corner; the grid takes it over. Null removes it.
    QAbstractButton* IndicatorButton() const { return indicator_; }
    void SetIndicatorButton(QAbstractButton* button);

    TGridIniAttributes& IniAttributes() { return ini_; }
    // Writes CurrentLines to the INI section and makes them the selected list.
    void SaveToIniFile();
    // Reads the section's lines into the selected list and shows them; a missing section changes nothing.
    void LoadFromIniFile();

    // Cell backgrounds; an invalid colour keeps the default.
    void SetCellColor(std::function<QColor(TDataSet&, TField&)> color);
    // Background of the field's cell in the dataset's current row (the cell-colour event's brush when set).
    QColor CellColor(TField& field) const;

    // Cell-colour event: runs with the dataset on the painted row; the style comes in with the grid's
    // colours (the highlight colours for a highlighted cell) and the event may change them.
    std::function<void(TDbGrid&, TField&, TCellStyle&, bool highlight, TGridDrawState)> OnCalcCellColors;
    // Draw event of the data cells: runs after the cell is painted, with the dataset on its row.
    std::function<void(TDbGrid&, TGridCanvas&, TField&, TGridDrawState)> OnDrawDataCell;
    // The style a cell of the given row and column is painted with.
    TCellStyle CellStyle(int row, int column, bool highlight, TGridDrawState state) const;

    // Key-press event of the grid: runs for the characters typed into its cells, the grid as the control.
    void SetKeyPressHandler(TKeyPressHandler handler) { keyPress_ = std::move(handler); }
    const TKeyPressHandler& KeyPressHandler() const { return keyPress_; }

    // A control of the form that edits the cells of a column: a line edit (the edit with a dialog button
    // included), a mapped or look-up combo, a date or a time edit, a spin edit. The grid shows it over the cell being
    // edited and hides it afterwards; it stays the form's. Null detaches it.
    void AttachCellControl(const std::string& fieldName, QWidget* control);
    QWidget* CellControl(const std::string& fieldName) const;

    // The open cell editor; null while no cell is edited.
    QWidget* CellEditor() const { return editor_; }
    void SetCellEditor(QWidget* editor) { editor_ = editor; }

    // Events of the current cell and row, and of leaving the grid. Detached (false) they do not run until
    // attached again; the owner detaches them while it moves the cursor itself.
    std::function<void(TDbGrid&)> OnCellChanged, OnColEnter, OnColExit, OnRowChanged, OnExit;
    // A field of the current row changed by an edit the dataset accepted.
    std::function<void(TDbGrid&, TField&)> OnFieldChanged;
    // A key pressed in the grid or its cell editor, before the grid acts on it; a key set to 0 is consumed.
    std::function<void(TDbGrid&, int& key, Qt::KeyboardModifiers)> OnKeyDown;
    void SetEventsEnabled(bool v) { eventsEnabled_ = v; }
    bool EventsEnabled() const { return eventsEnabled_; }

    std::function<void(TDbGrid&, int column)> OnColWidthChanged;
    std::function<void(TDbGrid&, int fromIndex, int toIndex)> OnColumnMoved;

    void Export(const TGridExportOptions& options) { ExportGrid(*this, options); }

    QTableView* View() const { return view_; }
    // The view that shows the fixed columns over the left of View(); hidden without fixed columns.
    QTableView* FixedView() const { return frozen_; }
    // Pixels of a column of the given width in characters, and back.
    int PixelsOf(int chars) const;
    int CharsOf(int pixels) const;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void ApplyOptions();
    void PlaceCorner();
    void ApplyLayout(const std::vector<TColumnLine>& lines);
    void SyncCurrentRow();
    void ObserveDataSet();
    void UpdateFixed();
    int FixedWidth() const;
    int FirstFreeColumn() const;

    TDataSet* dataSet_ = nullptr;
    TDataLink link_;
    TStringList selected_;
    QTableView* view_;
    QTableView* frozen_;
    TGridFooter* footer_;
    std::unique_ptr<TGridModel> model_;
    QAbstractButton* indicator_ = nullptr;
    std::map<std::string, std::string> footers_; // upper-case field name -> text
    std::vector<TColumnLine> savedLayout_;       // across model resets
    TGridIniAttributes ini_;
    std::function<QColor(TDataSet&, TField&)> cellColor_;
    TKeyPressHandler keyPress_;
    QPointer<QWidget> editor_;
    std::map<std::string, QPointer<QWidget>> controls_; // upper-case field name -> cell control
    int minTitleLines_ = 1;
    bool readOnly_ = false, rowSelect_ = false, editing_ = true, columnResize_ = true, showFooter_ = false;
    bool applying_ = false;
    bool eventsEnabled_ = true;
    int lastColumn_ = -1, lastRow_ = -1;
    int fixedCols_ = 0;

    void Fire(const std::function<void(TDbGrid&)>& event);
    void FireFieldChanged(TField& field);
    friend class TGridModel;
    friend class TGridDelegate;
    friend class TGridView;
    friend class TGridFooter;
    friend class TGridHeader;
    bool eventFilter(QObject* object, QEvent* event) override;
};
