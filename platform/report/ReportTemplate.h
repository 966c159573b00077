#pragma once

#include <memory>
#include <string>
#include <vector>

// What a template is made of. Positions and sizes are millimetres in graphic templates and
// columns (x, width) and lines (y, height) in text templates.

enum class TElementKind {
    Text,
    Field,
    Memo,
    System,
    Picture,
    Line,
    Rectangle,
    Sum,
    SubReport,
    Variable,
    Barcode,
    Chart
};
enum class TBandKind { Title, PageHeader, ColumnHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };
enum class TTextAlign { Left, Center, Right };
enum class TSystemValue { PageNumber, PageCount, Date, Time, DateTime };

struct TReportBand;

// A series of a chart element: a column of the chart's pipeline drawn as bars or a line in a colour ("#rrggbb" or
// a colour name).
struct TReportChartSeries {
    std::string Title, Field;
    bool Line = false;
    std::string Color = "blue";
    // Each value written over its bar or point, in Format (a number mask; empty: as the axis writes it).
    bool Marks = false;
    std::string Format;
};

struct TReportElement {
    TElementKind Kind = TElementKind::Text;
    std::string Name;
    double X = 0, Y = 0, Width = 0, Height = 0;
    std::string Text;     // text; label before a system value
    std::string Pipeline; // field, memo, picture from a field, sum: empty means the band's pipeline
    std::string Field;    // field, memo, picture, sum, barcode
    std::string Format;   // display format of a number or a date
    std::string File;     // picture from a file (relative names are taken beside the template)
    TSystemValue System = TSystemValue::PageNumber;
    TTextAlign Align = TTextAlign::Left;
    std::string FontName = "DejaVu Sans";
    double FontSize = 10;
    bool Bold = false, Italic = false;
    double PenWidth = 0.2; // lines and rectangles, millimetres
    double Radius = 0;     // rectangles: the radius of rounded corners, millimetres
    bool Visible = true;   // a hidden element prints nothing, but a hidden variable still runs its events
    // Variables: "sum" adds Field of every row of the variable's section (reset when the section starts);
    // empty leaves the value to the events. Text is printed while the value is empty.
    std::string Calc;
    // Sub-report over a detail pipeline, rows linked by key fields ("CODFIL;NUMPED").
    std::string MasterFields, DetailFields;
    bool DrillDown = false; // the sub-report can be expanded and collapsed
    bool Expanded = true;   // its current state (a sub-report without drill-down always prints)
    std::vector<TReportBand> Bands;
    // Charts: the rows of Pipeline labelled by LabelField, a title, the series, the legend below, labels turned
    // by LabelAngle (0 or 90) and the left axis' step (0: chosen from the values).
    std::string ChartTitle, LabelField;
    std::vector<TReportChartSeries> Series;
    bool Legend = true;
    int LabelAngle = 90;
    double AxisStep = 0;
};

struct TReportBand {
    TBandKind Kind = TBandKind::Detail;
    double Height = 0;
    std::string GroupField; // group header and footer: the field whose change starts a group
    // Group headers: the group starts on a new page, or on one when less than KeepSpace (mm, lines in text
    // templates) remains of the page.
    bool NewPage = false;
    double KeepSpace = 0;
    // Group headers: the whole group (its headers, rows and footers at their designed heights) starts on a new
    // page when it does not fit what is left of the page.
    bool KeepTogether = false;
    std::vector<TReportElement> Elements;
};

struct TReportTemplate {
    std::string Name;
    bool IsText = false;                      // character grid printed as Windows-1252 text
    int Columns = 0;                          // text templates: 40 or 80
    double PageWidth = 210, PageHeight = 297; // millimetres; text: columns and lines (height 0: continuous)
    bool Landscape = false;
    double MarginLeft = 10, MarginTop = 10, MarginRight = 10, MarginBottom = 10;
    std::string Pipeline; // the main pipeline; empty prints the bands once without data
    std::vector<TReportBand> Bands;
    std::string Folder;           // where the file was read from, for relative picture files
    bool FromMillimetres = false; // a text grid made from a graphic template (TextGridTemplate)
    std::string FileName;         // the name it was read under, for messages
};

// Reads a template text; fileName names the template in messages and decides a text template's
// columns by its extension (".r40", ".r80"). A text that is not a template raises EReportError
// naming the file and, for a syntax error, the line.
TReportTemplate ParseReportTemplate(const std::string& text, const std::string& fileName);
TReportTemplate LoadReportTemplate(const std::string& path);
// The template in its file format (keys in a fixed order).
std::string ReportTemplateText(const TReportTemplate& t);
void SaveReportTemplate(const TReportTemplate& t, const std::string& path);

// Page size after orientation.
double EffectivePageWidth(const TReportTemplate& t);
double EffectivePageHeight(const TReportTemplate& t);
