/*
 * Drives a TDbGrid over a small dataset and checks its column layout and ini file, cell edits, key
 * events, colours and drawing, fixed columns and row appending. The fixture fills three records
 * and removes the ini file before and after each test; tests that want the standard columns call
 * Design on their own grid. Edits enter through the Qt model, through simulated keys or straight
 * through the dataset, and the results are read back from the grid, its view and the dataset. Grid
 * and dataset follow one cursor, but records count from 1 and view rows from 0, so record 3 is row
 * 2.
 */
#include "platform/ui/TDbGrid.h"

#include "platform/rtl/TIniFile.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/tests/UiTestApp.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

namespace {

// Turns column lines into their tab-separated texts, so that one comparison covers the order,
// widths, titles, flags and groups of a whole layout.
std::vector<std::string> Texts(const std::vector<TColumnLine>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        out.push_back(l.Text());
    return out;
}

// The dataset is a member while the grids are locals of the test bodies, so a grid is destroyed
// before the dataset whose address it was given. New tests need the same order.
class Grid : public ::testing::Test {
protected:
    void SetUp() override {
        korvel::test::UiApp();
        ds.AddField("CODIGO", ftInteger);
        ds.AddField("NOME", ftString, 30);
        ds.AddField("VALOR", ftFloat);
        ds.Open();
        // Record i gets CODIGO i, the name "Cliente i" and i * 1.5, so VALOR runs 1.5, 3.0, 4.5.
        // Tests recognise the current record by these values, so a change here shifts expected
        // numbers further down.
        for (int i = 1; i <= 3; ++i) {
            ds.Append();
            ds.FieldByName("CODIGO").SetAsInteger(i);
            ds.FieldByName("NOME").SetAsString("Cliente " + std::to_string(i));
            ds.FieldByName("VALOR").SetAsFloat(i * 1.5);
            ds.Post();
        }
        // The process id keeps test processes that run side by side from sharing one ini file.
        ini = (std::filesystem::temp_directory_path() / ("grid_test_" + std::to_string(getpid()) + ".ini")).string();
        // Process ids are reused, so a file left by a run that ended early could otherwise be
        // loaded as this test's layout.
        std::filesystem::remove(ini);
    }
    void TearDown() override { std::filesystem::remove(ini); }

    // Gives a grid the three standard columns. CODIGO, NOME and VALOR become logical columns 0, 1
    // and 2, which the tests use as plain numbers in index() and resizeSection().
    void Design(TDbGrid& g) {
        // The parts of a line are the field, the width in characters, the title, T for read-only
        // or F, and optionally the title of a group above the column. A ~ in a title is shown as a
        // line break.
        g.Selected().Add("CODIGO\t6\tCód.\tT");
        g.Selected().Add("NOME\t30\tNome do~Cliente\tF\tCliente");
        g.Selected().Add("VALOR\t12\tValor\tF");
        g.SetDataSet(&ds);
        // The last two values are the ini file and the section in it. The test that writes its own
        // saved layout repeats this section name, so the two have to stay equal.
        g.IniAttributes() = {true, true, ini, "_frmTestegdLista"};
    }

    TDataSet ds;
    std::string ini;
};

TEST_F(Grid, ChangedLayoutSavedAndReloadedComesBackTheSame) {
    TDbGrid g;
    Design(g);
    QHeaderView* h = g.View()->horizontalHeader();
    // moveSection takes visual positions but resizeSection takes logical ones. After the move
    // CODIGO stands second on screen, yet it is still section 0 on the next line.
    h->moveSection(2, 0);               // VALOR first
    h->resizeSection(0, g.PixelsOf(9)); // CODIGO to 9 characters
    std::vector<std::string> changed = Texts(g.CurrentLines());
    // CurrentLines follows the screen: VALOR moved to the front, and CODIGO's width went from 6 to
    // 9. PixelsOf(9) has to convert back to exactly 9 characters for this to hold.
    EXPECT_EQ(changed, (std::vector<std::string>{"VALOR\t12\tValor\tF", "CODIGO\t9\tCód.\tT",
                                                 "NOME\t30\tNome do~Cliente\tF\tCliente"}));
    g.SaveToIniFile();

    // A second grid starts from the designed layout, so anything it shares with the changed one
    // can only have come through the file.
    TDbGrid again;
    Design(again);
    again.LoadFromIniFile();
    EXPECT_EQ(Texts(again.CurrentLines()), changed);
    EXPECT_EQ(again.Selected().Text(), g.Selected().Text());
    // In the reloaded grid the saved order is the model's own order, so NOME is section 2 here,
    // although it is section 1 in a freshly designed grid.
    EXPECT_EQ(again.View()->model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
              QString::fromUtf8("Nome do\nCliente"));
}

TEST_F(Grid, LayoutSurvivesChangesOfTheData) {
    TDbGrid g;
    Design(g);
    // NOME goes to the front and VALOR, still logical section 2, is widened from 12 to 20
    // characters. Neither is saved, so the layout lives only in the grid while the data changes.
    g.View()->horizontalHeader()->moveSection(1, 0);
    g.View()->horizontalHeader()->resizeSection(2, g.PixelsOf(20));
    std::vector<std::string> before = Texts(g.CurrentLines());
    ds.Edit();
    ds.FieldByName("NOME").SetAsString("Outro");
    ds.Post();
    // An edit keeps the number of rows and an append raises it; the user's layout has to outlast
    // both kinds of change.
    ds.Append();
    ds.FieldByName("CODIGO").SetAsInteger(4);
    ds.Post();
    EXPECT_EQ(Texts(g.CurrentLines()), before);
}

TEST_F(Grid, LoadingKeepsNewDesignedColumnsAndDropsGoneFields) {
    TIniFile f(ini);
    // Count gives the number of saved lines, and the lines are numbered from 0. EXTINTO names a
    // field that the dataset does not have.
    f.WriteInteger("_frmTestegdLista", "Count", 2);
    f.WriteString("_frmTestegdLista", "Coluna0", "VALOR\t15\tValor\tF");
    f.WriteString("_frmTestegdLista", "Coluna1", "EXTINTO\t5\tSumiu\tF");
    TDbGrid g;
    Design(g);
    g.LoadFromIniFile();
    // VALOR comes first with its saved width 15 instead of the designed 12, EXTINTO is dropped for
    // want of a field, and the designed columns that the file does not name follow in their
    // designed order.
    EXPECT_EQ(Texts(g.CurrentLines()), (std::vector<std::string>{"VALOR\t15\tValor\tF", "CODIGO\t6\tCód.\tT",
                                                                 "NOME\t30\tNome do~Cliente\tF\tCliente"}));
    // without new-field checking only the saved columns are shown
    TDbGrid plain;
    Design(plain);
    // This has to come after Design, which assigns the whole of IniAttributes and would overwrite
    // the flag.
    plain.IniAttributes().CheckNewFields = false;
    plain.LoadFromIniFile();
    EXPECT_EQ(Texts(plain.CurrentLines()), (std::vector<std::string>{"VALOR\t15\tValor\tF"}));
}

TEST_F(Grid, ReadOnlyColumnsAndGridRefuseEdits) {
    TDbGrid g;
    Design(g);
    auto* m = g.View()->model();
    EXPECT_FALSE(m->flags(m->index(0, 0)) & Qt::ItemIsEditable); // CODIGO read-only by its line
    EXPECT_TRUE(m->flags(m->index(0, 1)) & Qt::ItemIsEditable);
    // The grid's own flag outranks the column's: NOME is F in its line and was editable just
    // above.
    g.SetReadOnly(true);
    EXPECT_FALSE(m->flags(m->index(0, 1)) & Qt::ItemIsEditable);
    // the grid follows the dataset's cursor and moves it
    ds.SetRecNo(3);
    EXPECT_EQ(g.View()->currentIndex().row(), 2);
    // Choosing a cell works in both directions at once: row 0 moves the dataset to record 1, and
    // column 1 makes NOME the selected field.
    g.View()->setCurrentIndex(m->index(0, 1));
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(g.SelectedField()->FieldName(), "NOME");
}

TEST_F(Grid, RefusedCellTextIsReportedAndTheEditGivenUp) {
    std::vector<std::string> erros;
    // The answerer replies in place of a message box, so the refused edit can be reported without
    // a user to press OK.
    TMessageAnswererScope respostas([&](const TMessageRequest& r) {
        erros.push_back(r.Text);
        return idOK;
    });
    TDbGrid g;
    Design(g);
    auto* m = g.View()->model();
    // The index is record 2's VALOR. "abc" is no number, so setData returns false after one
    // message.
    EXPECT_FALSE(m->setData(m->index(1, 2), "abc", Qt::EditRole));
    EXPECT_EQ(erros.size(), 1u);
    // The refused edit does not leave the dataset in dsEdit. VALOR still reads 3.0, which is
    // record 2's value, so the cursor is on the edited row as well.
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_DOUBLE_EQ(ds.FieldByName("VALOR").AsFloat(), 3.0);
    // Typed numbers use a decimal comma: "4,5" is stored as 4.5.
    EXPECT_TRUE(m->setData(m->index(1, 2), "4,5", Qt::EditRole));
    EXPECT_DOUBLE_EQ(ds.FieldByName("VALOR").AsFloat(), 4.5);
}

TEST_F(Grid, CellEditorsHandTheirKeysToTheGrid) {
    TDbGrid g;
    Design(g);
    std::vector<TField*> fields;
    // The handler is given the grid and not the line edit that holds the keyboard; the cast below
    // relies on that. Setting key to 0 drops the character.
    g.SetKeyPressHandler([&](QWidget* control, char32_t& key) {
        fields.push_back(static_cast<TDbGrid*>(control)->SelectedField());
        if (key == U'x')
            key = 0;
    });
    QModelIndex cell = g.View()->model()->index(0, 2);
    g.View()->setCurrentIndex(cell);
    g.View()->edit(cell);
    // The view creates its cell editor as a child of the viewport, so it can be found only after
    // edit() has opened it.
    auto* editor = g.View()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // The editor opens with the cell's present value; clearing it leaves just the typed characters
    // to compare.
    editor->clear();
    QTest::keyClicks(editor, "7x5");
    // All three keys reach the handler, but the x is dropped, so "7x5" leaves "75". EditText gives
    // the same text while the edit is still open and not yet written.
    EXPECT_EQ(editor->text(), "75");
    EXPECT_EQ(g.EditText(), "75");
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0]->FieldName(), "VALOR");
}

// The fixed columns' view shares the cell painter, never the editors: an edit confirmed with Enter is written once
// and no view is told of an editor it does not hold.
TEST_F(Grid, AnEditConfirmedWithEnterReachesOnlyTheViewThatHoldsItsEditor) {
    // A Qt message handler is a plain function pointer, so its lambda cannot capture; a static
    // list is the way to reach it. Being static it outlives the test, hence the clear() when the
    // test is repeated in one process.
    static std::vector<std::string> avisos;
    avisos.clear();
    const QtMessageHandler anterior = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& m) { avisos.push_back(m.toStdString()); });
    TDbGrid g;
    Design(g);
    g.resize(260, 200);
    g.show();
    QApplication::processEvents();
    const QModelIndex cell = g.View()->model()->index(1, 2);
    g.View()->setCurrentIndex(cell);
    g.View()->edit(cell);
    auto* editor = g.View()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // With the old text selected, the 9 replaces it instead of being added to it.
    editor->selectAll();
    QTest::keyClicks(editor, "9");
    QTest::keyClick(editor, Qt::Key_Return);
    // Qt's delegate commits an Enter through a queued call, so VALOR is written only when events
    // are processed. The handler must still be installed here to catch a warning raised by that
    // commit.
    QApplication::processEvents();
    qInstallMessageHandler(anterior);
    EXPECT_DOUBLE_EQ(ds.FieldByName("VALOR").AsFloat(), 9);
    // Other Qt messages are allowed, for they differ between platforms; only the warning about a
    // foreign editor fails the test.
    for (const std::string& a : avisos)
        EXPECT_EQ(a.find("does not belong to this view"), std::string::npos) << a;
}

TEST_F(Grid, CellColoursComeFromTheEventForEachRow) {
    TDbGrid g;
    Design(g);
    struct Call {
        std::string field;
        int codigo;
        bool highlight;
        TGridDrawState state;
        QColor brushIn;
    };
    std::vector<Call> calls;
    // The event reads CODIGO from the dataset itself and not from an argument, so it works only if
    // the dataset stands on the painted row while the event runs.
    g.OnCalcCellColors = [&](TDbGrid&, TField& f, TCellStyle& s, bool highlight, TGridDrawState state) {
        calls.push_back({f.FieldName(), ds.FieldByName("CODIGO").AsInteger(), highlight, state, s.Brush});
        if (f.FieldName() == "NOME" && ds.FieldByName("CODIGO").AsInteger() == 2) {
            s.Brush = Qt::red;
            s.FontColor = Qt::white;
            s.Font.setBold(true);
        }
    };
    // Cells that the event leaves alone are expected in the view's own palette, so the test does
    // not depend on the desktop theme.
    const QPalette pal = g.View()->palette();
    const int recNo = ds.RecNo();
    // Each case gives a cell and its draw state, then the expected brush, font colour and
    // boldness. Only row 1, column 1 meets the event's condition (NOME of CODIGO 2); its
    // neighbours above and beside it show that both halves of the condition count.
    struct Case {
        int row, column;
        bool highlight;
        TGridDrawState state;
        QColor brush, font;
        bool bold;
    } cases[] = {
        {1, 1, false, 0, Qt::red, Qt::white, true},
        {0, 1, false, 0, pal.color(QPalette::Base), pal.color(QPalette::Text), false},
        {1, 2, false, 0, pal.color(QPalette::Base), pal.color(QPalette::Text), false},
        {2, 1, true, gdSelected | gdFocused, pal.color(QPalette::Highlight), pal.color(QPalette::HighlightedText),
         false},
        {1, 1, true, gdSelected, Qt::red, Qt::white, true}, // the event's colours win over the highlight
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.column << "," << c.highlight);
        calls.clear();
        TCellStyle s = g.CellStyle(c.row, c.column, c.highlight, c.state);
        EXPECT_EQ(s.Brush, c.brush);
        EXPECT_EQ(s.FontColor, c.font);
        EXPECT_EQ(s.Font.bold(), c.bold);
        // One call for each cell asked for. Row r must be seen as CODIGO r + 1: row 2 gives 3,
        // wherever the cursor stands.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].codigo, c.row + 1);
        EXPECT_EQ(calls[0].highlight, c.highlight);
        EXPECT_EQ(calls[0].state, c.state);
    }
    EXPECT_EQ(ds.RecNo(), recNo); // painting does not move the cursor

    // painted as the event says, and exported with the same background
    g.resize(500, 200);
    // The cursor is put on record 1, so a red cell in row 1 shows that painting used the painted
    // row's values and not the current record's.
    g.View()->setCurrentIndex(g.View()->model()->index(0, 0));
    QImage img = g.View()->viewport()->grab().toImage();
    QRect r = g.View()->visualRect(g.View()->model()->index(1, 1));
    // Two pixels in from the corner lies inside the cell's background, clear of the grid lines and
    // the text.
    EXPECT_EQ(QColor(img.pixel(r.left() + 2, r.top() + 2)), QColor(Qt::red));
    // CellColor takes only a field and no row, so the record has to be made current first. A
    // colour that is not valid means that the event set no background.
    ds.SetRecNo(2);
    EXPECT_EQ(g.CellColor(ds.FieldByName("NOME")), QColor(Qt::red));
    EXPECT_FALSE(g.CellColor(ds.FieldByName("VALOR")).isValid());
}

TEST_F(Grid, DrawnPictureLetsTheCellBrushThroughItsOliveParts) {
    TDbGrid g;
    Design(g);
    // The left half of the picture stays olive and the right half becomes blue, so one picture
    // tests both the see-through and the solid part.
    QPixmap picture(16, 16);
    picture.fill(clOlive);
    {
        // The inner block ends the painter before the pixmap is used; a pixmap should not be drawn
        // from while a painter is still active on it.
        QPainter p(&picture);
        p.fillRect(8, 0, 8, 16, Qt::blue);
    }
    g.OnCalcCellColors = [](TDbGrid&, TField& f, TCellStyle& s, bool, TGridDrawState) {
        if (f.FieldName() == "VALOR")
            s.Brush = Qt::yellow;
    };
    std::vector<int> rows;
    g.OnDrawDataCell = [&](TDbGrid&, TGridCanvas& canvas, TField& f, TGridDrawState) {
        if (f.FieldName() != "VALOR")
            return;
        rows.push_back(ds.FieldByName("CODIGO").AsInteger());
        // The brush goes down first, since the olive parts show whatever is already in the cell.
        canvas.FillCell();
        canvas.DrawPicture(picture);
    };
    g.resize(500, 200);
    QImage img = g.View()->viewport()->grab().toImage();
    // The order in which rows are painted is not part of the check. The exact list still demands
    // one call for each row, with the dataset on that row.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<int>{1, 2, 3}));
    QRect r = g.View()->visualRect(g.View()->model()->index(2, 2));
    // The probes at a quarter and three quarters of the width fall in the olive and blue halves
    // only because the 16-pixel picture is stretched over the cell.
    EXPECT_EQ(QColor(img.pixel(r.left() + r.width() / 4, r.center().y())), QColor(Qt::yellow));
    EXPECT_EQ(QColor(img.pixel(r.left() + 3 * r.width() / 4, r.center().y())), QColor(Qt::blue));
}

TEST_F(Grid, FieldChangedRunsAfterAcceptedEditsWhileAttached) {
    TMessageAnswererScope respostas([](const TMessageRequest&) { return idOK; });
    TDbGrid g;
    Design(g);
    std::vector<std::string> changed;
    g.OnFieldChanged = [&](TDbGrid&, TField& f) { changed.push_back(f.FieldName() + "=" + f.AsString()); };
    auto* m = g.View()->model();
    EXPECT_FALSE(m->setData(m->index(1, 2), "abc", Qt::EditRole)); // refused: no event
    EXPECT_TRUE(m->setData(m->index(1, 2), "4,5", Qt::EditRole));
    // Disabled events do not block the edit: setData still succeeds. The change to "Outro" is not
    // reported later either, as the final list shows.
    g.SetEventsEnabled(false);
    EXPECT_TRUE(m->setData(m->index(0, 1), "Outro", Qt::EditRole));
    g.SetEventsEnabled(true);
    EXPECT_TRUE(m->setData(m->index(2, 1), "Terceiro", Qt::EditRole));
    EXPECT_EQ(changed, (std::vector<std::string>{"VALOR=4,5", "NOME=Terceiro"}));
}

TEST_F(Grid, KeyDownRunsFirstInTheGridAndItsEditorAndMayConsumeTheKey) {
    TDbGrid g;
    Design(g);
    std::vector<std::string> seen;
    g.OnKeyDown = [&](TDbGrid&, int& key, Qt::KeyboardModifiers shift) {
        seen.push_back(std::to_string(key) + (shift & Qt::ControlModifier ? "^" : ""));
        if (key == Qt::Key_Escape || key == Qt::Key_X)
            key = 0;
    };
    // This handler records characters while OnKeyDown records key codes, both in one list, so the
    // list shows which ran first and which did not run.
    g.SetKeyPressHandler([&](QWidget*, char32_t& key) { seen.push_back(std::string(1, static_cast<char>(key))); });
    // Esc consumed by the event: the row edit the grid would give up stays
    ds.Edit();
    QTest::keyClick(g.View(), Qt::Key_Escape);
    EXPECT_EQ(ds.State(), dsEdit);
    ds.Cancel();
    QTest::keyClick(g.View(), Qt::Key_F4, Qt::ControlModifier);

    QModelIndex cell = g.View()->model()->index(0, 1);
    g.View()->setCurrentIndex(cell);
    g.View()->edit(cell);
    auto* editor = g.View()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->clear();
    QTest::keyClicks(editor, "ax");
    EXPECT_EQ(editor->text(), "a");
    g.SetEventsEnabled(false);
    QTest::keyClicks(editor, "x");
    EXPECT_EQ(editor->text(), "ax");
    // Esc is consumed. QTest presses Control before F4, and neither gives a character. The a
    // passes both handlers; the first x is consumed by OnKeyDown and never becomes a character.
    // With events disabled, the last x skips OnKeyDown but still reaches the key press handler.
    EXPECT_EQ(seen, (std::vector<std::string>{std::to_string(Qt::Key_Escape), std::to_string(Qt::Key_Control) + "^",
                                              std::to_string(Qt::Key_F4) + "^", std::to_string(Qt::Key_A), "a",
                                              std::to_string(Qt::Key_X), "x"}));
}

TEST_F(Grid, ACharacterPutInPlaceOfTheTypedOneReachesTheEditorPastTheKeyDownEvent) {
    TDbGrid g;
    Design(g);
    int keyDowns = 0;
    g.OnKeyDown = [&](TDbGrid&, int&, Qt::KeyboardModifiers) { ++keyDowns; };
    g.SetKeyPressHandler([](QWidget*, char32_t& key) {
        if (key == U'b')
            key = U'B';
    });
    QModelIndex cell = g.View()->model()->index(0, 1);
    g.View()->setCurrentIndex(cell);
    g.View()->edit(cell);
    auto* editor = g.View()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->clear();
    QTest::keyClicks(editor, "ab");
    EXPECT_EQ(editor->text(), "aB");
    // Two typed keys make two key-downs: the B put in place of the b is not reported as a third.
    EXPECT_EQ(keyDowns, 2);
}

TEST_F(Grid, FixedColumnsStayInPlaceAndNeverTakeTheCurrentCell) {
    TDbGrid g;
    Design(g);
    std::vector<std::pair<std::string, TGridDrawState>> painted;
    g.OnCalcCellColors = [&](TDbGrid&, TField& f, TCellStyle&, bool, TGridDrawState state) {
        painted.emplace_back(f.FieldName(), state);
    };
    // At 260 pixels the columns do not all fit, which gives the scrolling part below something to
    // scroll.
    g.resize(260, 200);
    g.show();
    g.SetFixedCols(1);
    QApplication::processEvents();
    QTableView* fixed = g.FixedView();
    QAbstractItemModel* m = g.View()->model();
    ASSERT_TRUE(fixed->isVisible());
    // The fixed view shows only the fixed columns and keeps the others hidden, while the main view
    // still holds them all.
    EXPECT_FALSE(fixed->horizontalHeader()->isSectionHidden(0));
    EXPECT_TRUE(fixed->horizontalHeader()->isSectionHidden(1));
    EXPECT_TRUE(g.IsFixedColumn(0));
    EXPECT_FALSE(g.IsFixedColumn(1));
    EXPECT_FALSE(m->flags(m->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(m->flags(m->index(0, 1)) & Qt::ItemIsEditable);

    // the current cell goes to the row of a clicked fixed cell, and Left stops at the first free column
    g.View()->setCurrentIndex(m->index(0, 1));
    g.View()->setCurrentIndex(m->index(2, 0));
    EXPECT_EQ(g.View()->currentIndex(), m->index(2, 1));
    EXPECT_EQ(ds.RecNo(), 3);
    g.View()->setFocus();
    QTest::keyClick(g.View(), Qt::Key_Left);
    EXPECT_EQ(g.View()->currentIndex(), m->index(2, 1));

    // scrolled to the last column, the fixed one is still at the left, over the scrolled ones
    const int left = g.View()->frameWidth() + g.View()->verticalHeader()->width();
    g.View()->setCurrentIndex(m->index(0, 2));
    g.View()->scrollTo(m->index(0, 2));
    QApplication::processEvents();
    EXPECT_GT(g.View()->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(fixed->geometry().left(), left);
    EXPECT_EQ(fixed->width(), g.View()->horizontalHeader()->sectionSize(0));
    // The scrolled column must begin at or right of the fixed one's width, or its left part would
    // lie beneath the fixed view.
    EXPECT_GE(g.View()->visualRect(m->index(0, 2)).left(), g.View()->horizontalHeader()->sectionSize(0));

    // painted as fixed cells: button face, and the event is told so
    painted.clear();
    QImage img = fixed->viewport()->grab().toImage();
    QRect r = fixed->visualRect(m->index(1, 0));
    EXPECT_EQ(QColor(img.pixel(r.left() + 2, r.top() + 2)), clBtnFace);
    ASSERT_FALSE(painted.empty());
    for (const auto& [field, state] : painted)
        EXPECT_TRUE(field != "CODIGO" || state == gdFixed) << field;

    // without fixed columns the view goes away and every column takes the current cell again
    g.SetFixedCols(0);
    EXPECT_FALSE(fixed->isVisible());
    g.View()->setCurrentIndex(m->index(1, 0));
    EXPECT_EQ(g.View()->currentIndex(), m->index(1, 0));
}

} // namespace

namespace {

// A title wider than its column is elided by the header and shown whole as its tool tip; one that fits has none.
TEST_F(Grid, ATitleWiderThanItsColumnIsItsToolTip) {
    TDbGrid g;
    // A title of 21 characters over a column of 2 cannot fit, whatever the font; "Nome" over 30
    // characters does.
    g.Selected().Add("CODIGO\t2\tQuantidade a Entregar\tF");
    g.Selected().Add("NOME\t30\tNome\tF");
    g.SetDataSet(&ds);
    g.resize(600, 200);
    g.show();
    QAbstractItemModel* m = g.View()->model();
    EXPECT_EQ(m->headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString(), QString::fromUtf8("Quantidade a Entregar"));
    EXPECT_FALSE(m->headerData(1, Qt::Horizontal, Qt::ToolTipRole).isValid());
}

TEST_F(Grid, AGroupTitleTakesABandAboveTheTitlesOfItsColumns) {
    TDbGrid plano, agrupado;
    // The ungrouped grid gives the height of a plain header in the same font, so the band is
    // measured as a difference and not in fixed pixels.
    plano.Selected().Add("CODIGO\t6\tCód.\tT");
    plano.Selected().Add("VALOR\t12\tValor\tF");
    plano.SetDataSet(&ds);
    agrupado.Selected().Add("CODIGO\t6\tCód.\tT");
    agrupado.Selected().Add("NOME\t30\tNome\tF\tTotais");
    agrupado.Selected().Add("VALOR\t12\tValor\tF\tTotais");
    agrupado.SetDataSet(&ds);
    plano.resize(400, 200);
    agrupado.resize(400, 200);
    plano.show();
    agrupado.show();
    QHeaderView* h = agrupado.View()->horizontalHeader();
    EXPECT_GT(h->height(), plano.View()->horizontalHeader()->height() + agrupado.fontMetrics().height() / 2);
    // the band holds the group's title once, over both columns: its middle is painted the same on both sides of the
    // columns' border
    const QImage imagem = h->grab().toImage();
    // The left edge of column 2 is the border between NOME and VALOR, the two columns under
    // "Totais". A separator or a title drawn for each column would make the pixels beside it
    // differ.
    const int borda = h->sectionViewportPosition(2);
    const int y = agrupado.fontMetrics().height() / 2 + 3;
    EXPECT_EQ(imagem.pixelColor(borda - 2, y), imagem.pixelColor(borda + 2, y));
    EXPECT_NE(imagem.pixelColor(h->sectionViewportPosition(0) + 2, y), QColor(Qt::gray));
}

} // namespace

namespace {

TEST_F(Grid, DownOnTheLastRowPostsItsEditAndAppendsOneNewRow) {
    TDbGrid g;
    Design(g);
    g.show();
    g.activateWindow();
    // The view takes key focus properly only in an active window, so the test waits for activation
    // before it sends keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&g));
    ds.Last();
    ds.Edit();
    // The edit is left unposted on purpose: Down has to post it before it appends, and the Locate
    // further down checks that it was kept.
    ds.FieldByName("NOME").SetAsString("Alterado");
    g.SetSelectedField("NOME");
    const int coluna = g.View()->currentIndex().column();
    g.View()->setFocus();
    QTest::keyClick(g.View(), Qt::Key_Down);
    EXPECT_EQ(ds.State(), dsInsert);
    // the new row stands below the others and is the grid's current one, in the same column
    EXPECT_EQ(ds.InsertRecNo(), 4);
    // The view counts the unposted row, so it shows 4 rows for 3 stored records; cancelling brings
    // both back to 3.
    EXPECT_EQ(g.View()->model()->rowCount(), 4);
    EXPECT_EQ(g.View()->currentIndex().row(), 3);
    EXPECT_EQ(g.View()->currentIndex().column(), coluna);
    // it holds nothing yet: Down again neither posts it nor adds a second one
    QTest::keyClick(g.View(), Qt::Key_Down);
    EXPECT_EQ(ds.State(), dsInsert);
    EXPECT_EQ(g.View()->model()->rowCount(), 4);
    ds.Cancel();
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(g.View()->model()->rowCount(), 3);
    // The record is looked up by its key, so the check does not depend on where Cancel left the
    // cursor.
    ds.Locate("CODIGO", Variant(3));
    EXPECT_EQ(ds.FieldByName("NOME").AsString(), "Alterado");
    // where inserting is off, Down leaves the last row as it is
    g.AllowInsert = false;
    ds.Last();
    QTest::keyClick(g.View(), Qt::Key_Down);
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.RecordCount(), 3);
}

} // namespace
