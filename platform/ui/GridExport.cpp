/*
 * Exports a grid in two steps: ReadGrid copies columns, cells and footers into a TTable, then
 * Html, Sylk or Text turns that table into one string. The formatters work from the table and the
 * options alone, without going back to the grid or dataset. Columns, footers and the cells of a
 * row run in parallel, so one index means the same column in all of them. ExportGrid converts the
 * finished text from UTF-8 to Windows-1252 once, just before writing.
 */
#include "platform/ui/GridExport.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/HtmlEscape.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/TDbGrid.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>

namespace {

// The number counts only when numeric is set and null is not; the colour stays invalid unless
// colours were asked for.
struct TCell {
    std::string text;
    bool numeric = false;
    bool null = false;
    double number = 0;
    QColor color;
};

struct TTable {
    std::vector<TColumnLine> columns;
    std::vector<std::vector<TCell>> rows;
    std::vector<std::string> footers;
    bool hasFooter = false;
};

TTable ReadGrid(TDbGrid& grid, bool withColors) {
    TTable t;
    TDataSet* ds = grid.DataSet();
    std::vector<TField*> fields;
    for (const auto& l : grid.CurrentLines()) {
        TField* f = ds ? ds->FindField(l.FieldName) : nullptr;
        // A column without a field is skipped before any list grows, which keeps columns, fields
        // and footers aligned.
        if (!f)
            continue;
        t.columns.push_back(l);
        fields.push_back(f);
        t.footers.push_back(grid.FooterValue(l.FieldName));
        t.hasFooter = t.hasFooter || !t.footers.back().empty();
    }
    // A closed dataset still yields its columns and footers, so the export has headings but no
    // rows.
    if (!ds || !ds->Active())
        return t;
    // Records are numbered from 1. The callback must add one cell per field, because Sylk and Text
    // index row[c] for every column without a range check.
    for (int r = 1; r <= ds->RecordCount(); ++r) {
        std::vector<TCell> row;
        ds->ReadRecord(r, [&] {
            for (TField* f : fields) {
                TCell c;
                c.null = f->IsNull();
                c.text = f->DisplayText();
                c.numeric = f->IsNumeric();
                if (c.numeric && !c.null)
                    c.number = f->AsFloat();
                if (withColors)
                    c.color = grid.CellColor(*f);
                row.push_back(c);
            }
        });
        t.rows.push_back(std::move(row));
    }
    return t;
}

std::string HtmlColor(const QColor& c) {
    // HexRgb leaves out the alpha: red 255, green 255, blue 225 gives "#FFFFE1".
    return c.name(QColor::HexRgb).toUpper().toStdString();
}

std::string Html(const TTable& t, const TGridExportOptions& o) {
    auto has = [&](TGridExportOption x) { return o.Options.count(x) > 0; };
    std::string s;
    s += "<HTML>\r\n<HEAD>\r\n";
    // The charset named here must match the conversion done in ExportGrid, or accented letters
    // show wrongly.
    s += "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1252\">\r\n";
    s += "<TITLE>" + HtmlEscape(o.Title) + "</TITLE>\r\n</HEAD>\r\n<BODY>\r\n";
    if (has(eoTitle) && !o.Title.empty())
        s += "<H3>" + HtmlEscape(o.Title) + "</H3>\r\n";
    s += "<TABLE BORDER=\"1\" CELLSPACING=\"0\" CELLPADDING=\"2\">\r\n";
    if (has(eoHeader)) {
        s += "<TR BGCOLOR=\"#C0C0C0\">";
        // Escaping comes first; done after the replacement it would turn the <BR> tags into
        // visible text.
        for (const auto& c : t.columns)
            s += "<TH>" + StringReplace(HtmlEscape(c.Title), "~", "<BR>", rfReplaceAll) + "</TH>";
        s += "</TR>\r\n";
    }
    for (size_t r = 0; r < t.rows.size(); ++r) {
        // r starts at 0, so the second, fourth and later even rows are the grey ones.
        bool alternate = has(eoAlternateColors) && r % 2 == 1;
        s += alternate ? "<TR BGCOLOR=\"#F0F0F0\">" : "<TR BGCOLOR=\"#FFFFFF\">";
        for (const auto& c : t.rows[r]) {
            s += "<TD";
            if (c.numeric)
                s += " ALIGN=\"RIGHT\"";
            // Set on the cell, this colour covers the row's own background.
            if (has(eoDynamicColors) && c.color.isValid())
                s += " BGCOLOR=\"" + HtmlColor(c.color) + "\"";
            s += ">" + (c.text.empty() ? std::string("&nbsp;") : HtmlEscape(c.text)) + "</TD>";
        }
        s += "</TR>\r\n";
    }
    if (has(eoFooter) && t.hasFooter) {
        s += "<TR BGCOLOR=\"#C0C0C0\">";
        for (const auto& f : t.footers)
            s += "<TD ALIGN=\"RIGHT\">" + (f.empty() ? std::string("&nbsp;") : HtmlEscape(f)) + "</TD>";
        s += "</TR>\r\n";
    }
    s += "</TABLE>\r\n</BODY>\r\n</HTML>\r\n";
    return s;
}

// A SYLK text cell: quoted, ";" and quotes doubled, no line breaks.
std::string SylkText(std::string_view s) {
    std::string v = StringReplace(s, ";", ";;", rfReplaceAll);
    // Pairs go before single characters, so that a CR LF becomes one space and not two.
    v = StringReplace(v, "\r\n", " ", rfReplaceAll);
    std::replace(v.begin(), v.end(), '\n', ' ');
    std::replace(v.begin(), v.end(), '\r', ' ');
    return "\"" + StringReplace(v, "\"", "\"\"", rfReplaceAll) + "\"";
}

std::string Sylk(const TTable& t, const TGridExportOptions& o) {
    auto has = [&](TGridExportOption x) { return o.Options.count(x) > 0; };
    // Record numbers occupy X1 and push the grid's first column to X2.
    const int first = has(eoRecordNumbers) ? 2 : 1;
    std::string s = "ID;PKORVEL\r\n";
    for (size_t c = 0; c < t.columns.size(); ++c) {
        int width = t.columns[c].Width;
        // Best fit discards the column's own width, so the result may be narrower. Title and cell
        // texts are measured, footers are not: a 6-character title over texts of 4 and 9 gives 9.
        if (has(eoBestFit)) {
            width = Length(StringReplace(t.columns[c].Title, "~", " ", rfReplaceAll));
            for (const auto& row : t.rows)
                width = std::max(width, Length(row[c].text));
        }
        int x = first + static_cast<int>(c);
        // The column is both start and end of the range: "F;W2 2 9" makes column 2 nine characters
        // wide.
        s += fmt::format("F;W{} {} {}\r\n", x, x, width);
    }
    // Runs through header, rows and footer: with a header and 3 records, the data take Y2 to Y4
    // and the footer Y5.
    int y = 1;
    if (has(eoHeader)) {
        for (size_t c = 0; c < t.columns.size(); ++c)
            s += fmt::format("C;Y{};X{};K{}\r\n", y, first + c,
                             SylkText(StringReplace(t.columns[c].Title, "~", " ", rfReplaceAll)));
        ++y;
    }
    for (size_t r = 0; r < t.rows.size(); ++r, ++y) {
        if (has(eoRecordNumbers))
            s += fmt::format("C;Y{};X1;K{}\r\n", y, r + 1);
        for (size_t c = 0; c < t.rows[r].size(); ++c) {
            const TCell& cell = t.rows[r][c];
            // A cell that is not written stays empty in the sheet; the coordinates are explicit,
            // so the others keep their places.
            if (cell.null || cell.text.empty())
                continue;
            // Numbers are written from the value, not the displayed text, with "." as decimal mark
            // whatever the locale: 1234.5 stays "1234.5" even if the grid shows it with
            // separators.
            s += fmt::format("C;Y{};X{};K{}\r\n", y, first + c,
                             cell.numeric ? fmt::format("{}", cell.number) : SylkText(cell.text));
        }
    }
    if (has(eoFooter) && t.hasFooter) {
        for (size_t c = 0; c < t.footers.size(); ++c)
            if (!t.footers[c].empty())
                s += fmt::format("C;Y{};X{};K{}\r\n", y, first + c, SylkText(t.footers[c]));
    }
    s += "E\r\n";
    return s;
}

std::string Text(const TTable& t, const TGridExportOptions& o) {
    auto has = [&](TGridExportOption x) { return o.Options.count(x) > 0; };
    // Each column as wide as its width, its title and its longest text, so that nothing is cut.
    std::vector<int> widths;
    std::vector<std::string> titles;
    for (size_t c = 0; c < t.columns.size(); ++c) {
        titles.push_back(StringReplace(t.columns[c].Title, "~", " ", rfReplaceAll));
        // The title counts only when the header is written, as the footer does below. Width 5, an
        // 8-character title and a longest text of 12 give 12, or 12 without the header too.
        int w = std::max(t.columns[c].Width, has(eoHeader) ? Length(titles.back()) : 0);
        for (const auto& row : t.rows)
            w = std::max(w, Length(row[c].text));
        if (has(eoFooter))
            w = std::max(w, Length(t.footers[c]));
        widths.push_back(w);
    }
    // Builds one output line from two callables, one giving a column's text and one its alignment,
    // so header, rows and footer share the same widths.
    auto line = [&](auto cellText, auto rightAligned) {
        std::string out;
        for (size_t c = 0; c < widths.size(); ++c) {
            if (c > 0)
                out += o.Delimiter;
            std::string v = cellText(c);
            out += rightAligned(c) ? PadLeft(v, widths[c]) : PadRight(v, widths[c]);
        }
        // Removes the padding after the last column, so lines may differ in length.
        return TrimRight(out) + "\r\n";
    };
    std::string s;
    if (has(eoTitle) && !o.Title.empty())
        s += o.Title + "\r\n";
    if (has(eoHeader))
        s += line([&](size_t c) { return titles[c]; }, [](size_t) { return false; });
    for (const auto& row : t.rows)
        s += line([&](size_t c) { return row[c].text; }, [&](size_t c) { return row[c].numeric; });
    if (has(eoFooter) && t.hasFooter)
        s += line([&](size_t c) { return t.footers[c]; }, [](size_t) { return true; });
    return s;
}

} // namespace

void ExportGrid(TDbGrid& grid, const TGridExportOptions& options) {
    // Cell colours are computed only for the export that uses them, sparing a CellColor call per
    // cell otherwise.
    TTable t = ReadGrid(grid, options.ExportType == etHTML && options.Options.count(eoDynamicColors) > 0);
    std::string body;
    switch (options.ExportType) {
    case etHTML:
        body = Html(t, options);
        break;
    case etSYLK:
        body = Sylk(t, options);
        break;
    case etText:
        body = Text(t, options);
        break;
    }
    // Opened only after the body is complete, so an error while reading the grid leaves an
    // existing file untouched. Binary mode keeps the "\r\n" endings as built.
    std::ofstream out(options.FileName, std::ios::binary | std::ios::trunc);
    if (!out)
        throw EInOutError("Não foi possível criar o arquivo " + options.FileName);
    out << Utf8ToWin1252(body);
    // Buffered output may fail only when flushed, for instance on a full disk; without this the
    // check below could miss it.
    out.flush();
    if (!out)
        throw EInOutError("Não foi possível gravar o arquivo " + options.FileName);
}
