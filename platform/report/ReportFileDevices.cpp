#include "platform/report/ReportFileDevices.h"

#include "platform/report/ReportError.h"
#include "platform/report/ReportRenderer.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/HtmlEscape.h"
#include "platform/rtl/StrUtils.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>

namespace {

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    if (!out)
        throw EReportError("Não foi possível gravar o arquivo " + path);
}

// The printed texts in reading order: a row per line of a band, a column per distinct position.
struct FlowCell {
    int Column = 0;
    const TDrawOp* Op = nullptr;
};
struct Flow {
    std::vector<double> Columns; // millimetres from the page's left edge
    std::vector<std::vector<FlowCell>> Rows;
    std::vector<size_t> PageStarts; // first row of each page
};

long Key(double mm) {
    return std::lround(mm * 10);
}

Flow BuildFlow(const TRenderedReport& r) {
    Flow flow;
    const double ux = ReportUnitWidthMm(r);
    std::vector<long> xs;
    for (const TRenderedPage& page : r.Pages)
        for (const TDrawOp& op : page.Ops)
            if (op.Kind == TDrawKind::Text)
                xs.push_back(Key(op.X * ux));
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    for (long x : xs)
        flow.Columns.push_back(x / 10.0);
    for (const TRenderedPage& page : r.Pages) {
        flow.PageStarts.push_back(flow.Rows.size());
        // Within a band, ops of one height form one row; bands follow each other in order.
        std::map<std::pair<int, long>, std::vector<FlowCell>> rows;
        for (const TDrawOp& op : page.Ops) {
            if (op.Kind != TDrawKind::Text || op.Text.empty())
                continue;
            const int col = static_cast<int>(std::lower_bound(xs.begin(), xs.end(), Key(op.X * ux)) - xs.begin());
            rows[{op.Line, Key(op.Y)}].push_back({col, &op});
        }
        for (auto& [key, cells] : rows) {
            std::stable_sort(cells.begin(), cells.end(),
                             [](const FlowCell& a, const FlowCell& b) { return a.Column < b.Column; });
            flow.Rows.push_back(std::move(cells));
        }
    }
    return flow;
}

std::string Mm(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2fmm", v);
    return buf;
}

std::string Pt(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1fpt", v);
    return buf;
}

std::string HtmlHead(const std::string& title, const std::string& style) {
    return "<!DOCTYPE html>\n<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
           "<title>" +
           HtmlEscape(title) + "</title>\n<style type=\"text/css\">\n" + style + "</style>\n</head>\n<body>\n";
}

std::string TextStyle(const TDrawOp& op, bool text) {
    std::string s;
    if (!text)
        s += "font-family:'" + HtmlEscape(op.FontName) + "';font-size:" + Pt(op.FontSize) + ";";
    if (op.Bold)
        s += "font-weight:bold;";
    if (op.Italic)
        s += "font-style:italic;";
    if (op.Align == TTextAlign::Right)
        s += "text-align:right;";
    else if (op.Align == TTextAlign::Center)
        s += "text-align:center;";
    return s;
}

std::string PictureMime(const std::string& bytes) {
    if (bytes.rfind("\x89PNG", 0) == 0)
        return "image/png";
    if (bytes.rfind("\xFF\xD8", 0) == 0)
        return "image/jpeg";
    if (bytes.rfind("BM", 0) == 0)
        return "image/bmp";
    if (bytes.rfind("GIF8", 0) == 0)
        return "image/gif";
    return "application/octet-stream";
}

// Characters outside ASCII as "\'hh" of Windows-1252; RTF's own characters escaped.
std::string RtfEscape(const std::string& s) {
    std::string out;
    for (unsigned char c : Utf8ToWin1252(s)) {
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x80 || c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\'%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

long Twips(double mm) {
    return std::lround(mm * 1440 / 25.4);
}

} // namespace

void ExportHtml(const TRenderedReport& r, const std::string& path, const std::string& title) {
    const Flow flow = BuildFlow(r);
    std::string html =
        HtmlHead(title, "table { border-collapse: collapse; }\ntd { padding: 1px 6px; vertical-align: top; }\n");
    html += "<table>\n";
    for (const auto& row : flow.Rows) {
        html += "<tr>";
        int col = 0;
        for (const FlowCell& cell : row) {
            for (; col < cell.Column; ++col)
                html += "<td></td>";
            html += "<td style=\"" + TextStyle(*cell.Op, r.IsText) + "\">" + HtmlEscape(cell.Op->Text) + "</td>";
            col = cell.Column + 1;
        }
        html += "</tr>\n";
    }
    html += "</table>\n</body>\n</html>\n";
    WriteFile(path, html);
}

void ExportHtmlLayer(const TRenderedReport& r, const std::string& path, const std::string& title) {
    const double ux = ReportUnitWidthMm(r), uy = ReportUnitHeightMm(r);
    std::string html = HtmlHead(title, "div.page { position: relative; border: 1px solid #999; margin: 8px; "
                                       "page-break-after: always; background: white; }\n"
                                       "div.page div { position: absolute; white-space: pre; }\n");
    for (int i = 0; i < r.PageCount(); ++i) {
        html += "<div class=\"page\" id=\"page" + std::to_string(i + 1) +
                "\" style=\"width:" + Mm(ReportPageWidthMm(r)) + ";height:" + Mm(ReportPageHeightMm(r, i)) + ";" +
                (r.IsText ? "font-family:monospace;" : "") + "\">\n";
        for (const TDrawOp& op : r.Pages[i].Ops) {
            std::string place = "left:" + Mm(op.X * ux) + ";top:" + Mm(op.Y * uy) + ";";
            switch (op.Kind) {
            case TDrawKind::Text:
                if (op.Width > 0)
                    place += "width:" + Mm(op.Width * ux) + ";";
                html += "<div style=\"" + place + TextStyle(op, r.IsText) + "\">" + HtmlEscape(op.Text) + "</div>\n";
                break;
            case TDrawKind::Line:
                html += "<div style=\"" + place + "width:" + Mm(op.Width * ux) + ";height:" + Mm(op.Height * uy) +
                        ";border-top:" + Mm(op.PenWidth) + " solid black;\"></div>\n";
                break;
            case TDrawKind::Rectangle:
                html += "<div style=\"" + place + "width:" + Mm(op.Width * ux) + ";height:" + Mm(op.Height * uy) +
                        ";border:" + Mm(op.PenWidth) + " solid black;\"></div>\n";
                break;
            case TDrawKind::Barcode:
                html += "<div style=\"" + place + "width:" + Mm(op.Width * ux) + ";height:" + Mm(op.Height * uy) +
                        ";background:repeating-linear-gradient(90deg,black 0 1px,white 1px 3px);\"></div>\n";
                break;
            case TDrawKind::Picture:
                if (op.Picture)
                    html += "<div style=\"" + place + "\"><img alt=\"\" style=\"width:" + Mm(op.Width * ux) +
                            ";height:" + Mm(op.Height * uy) + "\" src=\"data:" + PictureMime(*op.Picture) + ";base64," +
                            EncodeBase64(*op.Picture) + "\"></div>\n";
                break;
            }
        }
        html += "</div>\n";
    }
    html += "</body>\n</html>\n";
    WriteFile(path, html);
}

void ExportRtf(const TRenderedReport& r, const std::string& path) {
    const Flow flow = BuildFlow(r);
    const double ux = ReportUnitWidthMm(r);
    const double left = flow.Columns.empty() ? 0 : flow.Columns.front();
    std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss DejaVu Sans;}{\\f1\\fmodern DejaVu Sans Mono;}}\n";
    rtf += "\\paperw" + std::to_string(Twips(ReportPageWidthMm(r))) + "\\paperh" +
           std::to_string(Twips(r.PageCount() ? ReportPageHeightMm(r, 0) : 297)) + "\\margl" +
           std::to_string(Twips(left)) + "\\margr" + std::to_string(Twips(left)) + "\\margt567\\margb567\n";
    size_t page = 0;
    for (size_t i = 0; i < flow.Rows.size(); ++i) {
        if (page + 1 < flow.PageStarts.size() && flow.PageStarts[page + 1] == i) {
            rtf += "\\page\n";
            ++page;
        }
        const auto& row = flow.Rows[i];
        std::string tabs, text;
        for (size_t k = 0; k < row.size(); ++k) {
            const TDrawOp& op = *row[k].Op;
            const double x = op.X * ux - left;
            const double w = op.Width * ux;
            const bool first = k == 0 && x < 0.5;
            if (!first) {
                if (op.Align == TTextAlign::Right && w > 0)
                    tabs += "\\tqr\\tx" + std::to_string(Twips(x + w));
                else if (op.Align == TTextAlign::Center && w > 0)
                    tabs += "\\tqc\\tx" + std::to_string(Twips(x + w / 2));
                else
                    tabs += "\\tx" + std::to_string(Twips(x));
                text += "\\tab ";
            }
            std::string font = r.IsText ? "\\f1\\fs20" : "\\f0\\fs" + std::to_string(std::lround(op.FontSize * 2));
            text += "{" + font + (op.Bold ? "\\b" : "") + (op.Italic ? "\\i" : "") + " " + RtfEscape(op.Text) + "}";
        }
        rtf += "\\pard" + tabs + " " + text + "\\par\n";
    }
    rtf += "}\n";
    WriteFile(path, rtf);
}

void ExportXlsx(const TRenderedReport& r, const std::string& path, const std::string& title) {
    const Flow flow = BuildFlow(r);
    lxw_workbook* wb = workbook_new(path.c_str());
    if (!wb)
        throw EReportError("Não foi possível criar o arquivo " + path);
    // Sheet names: at most 31 characters, none of []:*?/\ .
    std::string sheet;
    for (char32_t c : Utf8ToCodePoints(title.empty() ? "Relatorio" : title)) {
        if (sheet.size() >= 31 || std::u32string_view(U"[]:*?/\\").find(c) != std::u32string_view::npos)
            continue;
        AppendUtf8(sheet, c);
    }
    if (Length(sheet) > 31)
        sheet = CodePointsToUtf8(Utf8ToCodePoints(sheet).substr(0, 31));
    lxw_worksheet* ws = workbook_add_worksheet(wb, sheet.empty() ? "Relatorio" : sheet.c_str());
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format* right = workbook_add_format(wb);
    format_set_align(right, LXW_ALIGN_RIGHT);
    lxw_format* boldRight = workbook_add_format(wb);
    format_set_bold(boldRight);
    format_set_align(boldRight, LXW_ALIGN_RIGHT);
    for (size_t i = 0; i < flow.Rows.size(); ++i) {
        for (const FlowCell& cell : flow.Rows[i]) {
            const TDrawOp& op = *cell.Op;
            const bool alignRight = op.Align == TTextAlign::Right;
            lxw_format* f = op.Bold ? (alignRight ? boldRight : bold) : (alignRight ? right : nullptr);
            worksheet_write_string(ws, static_cast<lxw_row_t>(i), static_cast<lxw_col_t>(cell.Column), op.Text.c_str(),
                                   f);
        }
    }
    const lxw_error err = workbook_close(wb);
    if (err != LXW_NO_ERROR)
        throw EReportError("Não foi possível gravar o arquivo " + path + ": " + lxw_strerror(err));
}

std::string ReportText(const TRenderedReport& r) {
    // Graphic reports go onto the grid of the text cell.
    TRenderedReport cell;
    cell.IsText = true;
    const double sx = r.IsText ? 1 : 1 / ReportUnitWidthMm(cell);
    const double sy = r.IsText ? 1 : 1 / ReportUnitHeightMm(cell);
    struct Piece {
        int Line, Column;
        std::u32string Text;
        int Box = 0; // the element's width in columns
    };
    std::string out;
    for (int i = 0; i < r.PageCount(); ++i) {
        std::vector<Piece> pieces;
        for (const TDrawOp& op : r.Pages[i].Ops) {
            const int line = static_cast<int>(std::lround(op.Y * sy));
            const int col = static_cast<int>(std::lround(op.X * sx));
            const int width = static_cast<int>(std::lround(op.Width * sx));
            if (line < 0 || col < 0)
                continue;
            if (op.Kind == TDrawKind::Line && op.Height <= 0) {
                pieces.push_back({line, col, std::u32string(std::max(width, 0), U'-'), width});
                continue;
            }
            if (op.Kind != TDrawKind::Text)
                continue;
            std::u32string s = Utf8ToCodePoints(op.Text);
            if (width > 0) {
                if (static_cast<int>(s.size()) > width && !r.FromMillimetres)
                    s.resize(width);
                const int pad = std::max(width - static_cast<int>(s.size()), 0);
                if (op.Align == TTextAlign::Right)
                    s.insert(0, pad, U' ');
                else if (op.Align == TTextAlign::Center)
                    s.insert(0, pad / 2, U' ');
            }
            pieces.push_back({line, col, std::move(s), width});
        }
        if (r.FromMillimetres) {
            // Texts keep their whole length: one that would start inside the text before it on its line, or touch
            // it, starts after it, a blank apart unless either of them brings its own.
            std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
                return a.Line != b.Line ? a.Line < b.Line : a.Column < b.Column;
            });
            for (size_t k = 1; k < pieces.size(); ++k) {
                const Piece& before = pieces[k - 1];
                Piece& p = pieces[k];
                if (before.Line != p.Line || before.Text.empty())
                    continue;
                const int end = before.Column + static_cast<int>(before.Text.size());
                const bool blank = before.Text.back() == U' ' || (!p.Text.empty() && p.Text.front() == U' ');
                // Placed right after the earlier text's box by design: the two read as one.
                const bool butted = before.Box > 0 && p.Column >= before.Column + before.Box;
                if (p.Column > end || (p.Column == end && (blank || butted)))
                    continue;
                p.Column = end + (blank ? 0 : 1);
            }
        }
        std::vector<std::u32string> lines;
        for (const Piece& p : pieces) {
            if (static_cast<int>(lines.size()) <= p.Line)
                lines.resize(p.Line + 1);
            std::u32string& l = lines[p.Line];
            if (l.size() < p.Column + p.Text.size())
                l.resize(p.Column + p.Text.size(), U' ');
            l.replace(p.Column, p.Text.size(), p.Text);
        }
        if (r.PageHeight > 0 && lines.size() < static_cast<size_t>(r.PageHeight))
            lines.resize(static_cast<size_t>(r.PageHeight));
        for (const std::u32string& l : lines)
            out += TrimRight(CodePointsToUtf8(l)) + "\r\n";
        if (r.PageHeight > 0)
            out += "\f";
    }
    return Utf8ToWin1252(out);
}

void ExportText(const TRenderedReport& r, const std::string& path) {
    WriteFile(path, ReportText(r));
}
