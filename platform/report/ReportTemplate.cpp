/*
 * Reads report templates from JSON text into TReportTemplate and writes them back. Loading hands
 * the file's bytes to the parser, which turns away binary input, builds the JSON tree and walks it
 * through Reader objects; bands and elements call each other because a sub-report holds bands of
 * its own. Reader turns an unknown key, a wrong type or a bad word into an EReportError naming the
 * file and the place in the tree. Writing walks the same structure and leaves out many values that
 * equal the reader's defaults, so both sides must agree on keys and defaults.
 */
#include "platform/report/ReportTemplate.h"

#include "platform/report/ReportError.h"
#include "platform/rtl/Encoding.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string_view>

using Json = nlohmann::ordered_json;

namespace {

// Pairs a word of the file format with its enum value. Reader::Choice searches by Name when
// reading and NameOf by Value when writing, so one table serves both directions.
template <class E> struct NamedValue {
    std::string_view Name;
    E Value;
};

// Renaming a word here makes templates that already use it fail to load. The array size must equal
// the number of rows: a larger one would leave a last row with an empty name, which Choice would
// match to an empty text.
constexpr std::array<NamedValue<TElementKind>, 12> kElementKinds{{
    {"text", TElementKind::Text},
    {"field", TElementKind::Field},
    {"memo", TElementKind::Memo},
    {"system", TElementKind::System},
    {"picture", TElementKind::Picture},
    {"line", TElementKind::Line},
    {"rectangle", TElementKind::Rectangle},
    {"sum", TElementKind::Sum},
    {"subreport", TElementKind::SubReport},
    {"variable", TElementKind::Variable},
    {"barcode", TElementKind::Barcode},
    {"chart", TElementKind::Chart},
}};
constexpr std::array<NamedValue<TBandKind>, 8> kBandKinds{{
    {"title", TBandKind::Title},
    {"pageHeader", TBandKind::PageHeader},
    {"columnHeader", TBandKind::ColumnHeader},
    {"groupHeader", TBandKind::GroupHeader},
    {"detail", TBandKind::Detail},
    {"groupFooter", TBandKind::GroupFooter},
    {"summary", TBandKind::Summary},
    {"pageFooter", TBandKind::PageFooter},
}};
constexpr std::array<NamedValue<TTextAlign>, 3> kAligns{{
    {"left", TTextAlign::Left},
    {"center", TTextAlign::Center},
    {"right", TTextAlign::Right},
}};
constexpr std::array<NamedValue<TSystemValue>, 5> kSystemValues{{
    {"page", TSystemValue::PageNumber},
    {"pageCount", TSystemValue::PageCount},
    {"date", TSystemValue::Date},
    {"time", TSystemValue::Time},
    {"dateTime", TSystemValue::DateTime},
}};

// A value absent from the table comes out as the first row's name, for example "text" for an
// element kind, so a new enum value needs its row before it is written.
template <class E, size_t N> std::string_view NameOf(const std::array<NamedValue<E>, N>& table, E v) {
    for (const auto& e : table)
        if (e.Value == v)
            return e.Name;
    return table[0].Name;
}

// Reads one object of the template, refusing keys it does not know, so that a misspelt key is reported.
class Reader {
public:
    // Keeps references to file and obj, so both must outlive the Reader; where is held by value
    // because callers build it on the spot. Refusing a non-object here lets the other methods look
    // up keys without testing the type again.
    Reader(const std::string& file, const Json& obj, std::string where)
        : file_(file), obj_(obj), where_(std::move(where)) {
        if (!obj_.is_object())
            Fail("um objeto era esperado");
    }

    // The list must hold the complete set of keys legal for this object. A key newly read through
    // Number, Text or the like has to be added to the caller's list too, or templates using it are
    // refused.
    void Allow(std::initializer_list<std::string_view> keys) const {
        for (const auto& [key, value] : obj_.items()) {
            if (std::find(keys.begin(), keys.end(), key) == keys.end())
                Fail("chave desconhecida '" + key + "'");
        }
    }
    bool Has(const char* key) const { return obj_.contains(key); }
    const Json& Get(const char* key) const { return obj_.at(key); }

    // A missing key gives def, but a key present with null counts as given and fails the type
    // test. Integers and decimals are both accepted. Text and Flag treat missing and null keys the
    // same way.
    double Number(const char* key, double def) const {
        if (!Has(key))
            return def;
        const Json& v = obj_.at(key);
        if (!v.is_number())
            Fail(std::string("'") + key + "' deve ser um número");
        return v.get<double>();
    }
    std::string Text(const char* key, const std::string& def = {}) const {
        if (!Has(key))
            return def;
        const Json& v = obj_.at(key);
        if (!v.is_string())
            Fail(std::string("'") + key + "' deve ser um texto");
        return v.get<std::string>();
    }
    bool Flag(const char* key, bool def) const {
        if (!Has(key))
            return def;
        const Json& v = obj_.at(key);
        if (!v.is_boolean())
            Fail(std::string("'") + key + "' deve ser true ou false");
        return v.get<bool>();
    }
    // The comparison is exact, so "Left" does not match "left". The default stands in only for a
    // missing key; an unknown word raises an error instead of falling back.
    template <class E, size_t N> E Choice(const char* key, const std::array<NamedValue<E>, N>& table, E def) const {
        if (!Has(key))
            return def;
        std::string s = Text(key);
        for (const auto& e : table)
            if (e.Name == s)
                return e.Value;
        Fail(std::string("valor inválido para '") + key + "': '" + s + "'");
    }
    // Being noreturn lets Choice end on this call without returning a value, and lets callers rely
    // on a condition once they have tested it.
    [[noreturn]] void Fail(const std::string& what) const {
        throw EReportError("Modelo de relatório " + file_ + " inválido (" + where_ + "): " + what);
    }
    const std::string& Where() const { return where_; }
    const std::string& File() const { return file_; }

private:
    const std::string& file_;
    const Json& obj_;
    std::string where_;
};

// Declared ahead because ReadElement calls it for the bands of a sub-report, while it calls
// ReadElement for the elements of a band.
std::vector<TReportBand> ReadBands(const std::string& file, const Json& bands, const std::string& where, bool sub);

// Fills the chart part of e. ReadElement must have stored the pipeline first, since it is checked
// on e and not looked up again in the JSON.
void ReadChart(const std::string& file, const Reader& r, TReportElement& e, const std::string& where) {
    if (e.Pipeline.empty())
        r.Fail("falta 'pipeline'");
    e.ChartTitle = r.Text("title");
    e.LabelField = r.Text("labelField");
    e.Legend = r.Flag("legend", true);
    e.LabelAngle = static_cast<int>(r.Number("labelAngle", 90));
    if (e.LabelAngle != 0 && e.LabelAngle != 90)
        r.Fail("'labelAngle' deve ser 0 ou 90");
    e.AxisStep = r.Number("axisStep", 0);
    if (e.AxisStep < 0)
        r.Fail("'axisStep' não pode ser negativo");
    // Has comes first because Get throws the JSON library's own exception for a missing key. An
    // empty list is refused too, so a chart read from a file has at least one series.
    if (!r.Has("series") || !r.Get("series").is_array() || r.Get("series").empty())
        r.Fail("'series' deve ser uma lista não vazia");
    const Json& lista = r.Get("series");
    for (size_t i = 0; i < lista.size(); ++i) {
        Reader s(file, lista[i], where + ".series[" + std::to_string(i) + "]");
        s.Allow({"title", "field", "kind", "color", "marks", "format"});
        TReportChartSeries c;
        c.Title = s.Text("title");
        c.Field = s.Text("field");
        if (c.Field.empty())
            s.Fail("falta 'field'");
        const std::string kind = s.Text("kind", "bar");
        if (kind != "bar" && kind != "line")
            s.Fail("valor inválido para 'kind': '" + kind + "'");
        // The test above leaves "bar" as the only other word, so a flag is enough; WriteElement
        // turns it back into one of the two words.
        c.Line = kind == "line";
        c.Color = s.Text("color", "blue");
        c.Marks = s.Flag("marks", false);
        c.Format = s.Text("format");
        e.Series.push_back(std::move(c));
    }
}

TReportElement ReadElement(const std::string& file, const Json& j, const std::string& where) {
    Reader r(file, j, where);
    // All kinds of element share this one list. Keys that belong to a single kind, such as
    // "series" or "bands", are refused further down, once Kind is known.
    r.Allow({"kind",         "name",         "x",         "y",          "width",   "height",  "text", "pipeline",
             "field",        "format",       "file",      "value",      "align",   "font",    "pen",  "radius",
             "masterFields", "detailFields", "drillDown", "expanded",   "bands",   "visible", "calc", "title",
             "labelField",   "series",       "legend",    "labelAngle", "axisStep"});
    if (!r.Has("kind"))
        r.Fail("falta 'kind'");
    TReportElement e;
    e.Kind = r.Choice("kind", kElementKinds, TElementKind::Text);
    e.Name = r.Text("name");
    e.X = r.Number("x", 0);
    e.Y = r.Number("y", 0);
    e.Width = r.Number("width", 0);
    e.Height = r.Number("height", 0);
    e.Text = r.Text("text");
    e.Pipeline = r.Text("pipeline");
    e.Field = r.Text("field");
    e.Format = r.Text("format");
    e.File = r.Text("file");
    // Read whatever the kind, so a bad "value" is refused even on a line, although WriteElement
    // keeps it for system elements only.
    e.System = r.Choice("value", kSystemValues, TSystemValue::PageNumber);
    e.Align = r.Choice("align", kAligns, TTextAlign::Left);
    e.PenWidth = r.Number("pen", 0.2);
    e.Radius = r.Number("radius", 0);
    e.Visible = r.Flag("visible", true);
    e.Calc = r.Text("calc");
    if (e.Kind == TElementKind::Variable && e.Name.empty())
        r.Fail("falta 'name'");
    // Calc has two legal states: empty, or "sum" on a variable. With "sum" the next check also
    // demands the field to add up.
    if (!e.Calc.empty() && (e.Kind != TElementKind::Variable || e.Calc != "sum"))
        r.Fail("somente uma variável tem 'calc', e ele é \"sum\"");
    if (e.Calc == "sum" && e.Field.empty())
        r.Fail("falta 'field'");
    // The font object may give just some of its keys; name and size then keep the defaults of the
    // struct. For example {"bold": true} means DejaVu Sans at size 10 in bold.
    if (r.Has("font")) {
        Reader f(file, r.Get("font"), where + ".font");
        f.Allow({"name", "size", "bold", "italic"});
        e.FontName = f.Text("name", e.FontName);
        e.FontSize = f.Number("size", e.FontSize);
        e.Bold = f.Flag("bold", false);
        e.Italic = f.Flag("italic", false);
        if (e.FontSize <= 0)
            f.Fail("'size' deve ser maior que zero");
    }
    const bool needsField = e.Kind == TElementKind::Field || e.Kind == TElementKind::Sum;
    if (needsField && e.Field.empty())
        r.Fail("falta 'field'");
    if (e.Kind == TElementKind::Picture && e.Field.empty() && e.File.empty())
        r.Fail("falta 'file' ou 'field'");
    if (e.Kind == TElementKind::Barcode && e.Field.empty() && e.Text.empty())
        r.Fail("falta 'field' ou 'text'");
    // On other kinds the mere presence of a chart key is an error, even when it holds the default,
    // such as "legend": true.
    if (e.Kind == TElementKind::Chart) {
        ReadChart(file, r, e, where);
    } else if (r.Has("title") || r.Has("labelField") || r.Has("series") || r.Has("legend") || r.Has("labelAngle") ||
               r.Has("axisStep")) {
        r.Fail("somente um gráfico tem título, série e legenda");
    }
    if (e.Kind == TElementKind::SubReport) {
        if (e.Pipeline.empty())
            r.Fail("falta 'pipeline'");
        e.MasterFields = r.Text("masterFields");
        e.DetailFields = r.Text("detailFields");
        // Counting separators compares the number of key fields without splitting the lists:
        // "CODFIL;NUMPED" has one ';', so the detail list must have one as well. Two empty lists
        // also pass.
        if (std::count(e.MasterFields.begin(), e.MasterFields.end(), ';') !=
            std::count(e.DetailFields.begin(), e.DetailFields.end(), ';'))
            r.Fail("'masterFields' e 'detailFields' devem ter o mesmo número de campos");
        e.DrillDown = r.Flag("drillDown", false);
        // A drill-down sub-report starts collapsed unless the template says otherwise; one without
        // drill-down defaults to expanded.
        e.Expanded = r.Flag("expanded", !e.DrillDown);
        // The true makes ReadBands refuse page bands and column headers at this level. Sub-reports
        // nested deeper come through this same call, so the rule holds for them too.
        if (r.Has("bands"))
            e.Bands = ReadBands(file, r.Get("bands"), where + ".bands", true);
    } else if (r.Has("bands") || r.Has("masterFields") || r.Has("detailFields") || r.Has("drillDown") ||
               r.Has("expanded")) {
        r.Fail("somente um sub-relatório tem bandas e ligação");
    }
    return e;
}

// Builds the list in file order. The path of a band comes from its index and is extended for its
// elements, so a message can point to bands[0].elements[2].bands[1]. The first bad item raises an
// error, and no partial list is returned.
std::vector<TReportBand> ReadBands(const std::string& file, const Json& bands, const std::string& where, bool sub) {
    if (!bands.is_array())
        throw EReportError("Modelo de relatório " + file + " inválido (" + where + "): uma lista era esperada");
    std::vector<TReportBand> out;
    for (size_t i = 0; i < bands.size(); ++i) {
        const std::string at = where + "[" + std::to_string(i) + "]";
        Reader r(file, bands[i], at);
        r.Allow({"band", "height", "group", "newPage", "keepSpace", "keepTogether", "elements"});
        if (!r.Has("band"))
            r.Fail("falta 'band'");
        TReportBand b;
        b.Kind = r.Choice("band", kBandKinds, TBandKind::Detail);
        b.Height = r.Number("height", 0);
        b.GroupField = r.Text("group");
        // Decides both checks below: "group" is required on group headers and footers and refused
        // on other bands.
        const bool group = b.Kind == TBandKind::GroupHeader || b.Kind == TBandKind::GroupFooter;
        if (group && b.GroupField.empty())
            r.Fail("falta 'group'");
        if (!group && !b.GroupField.empty())
            r.Fail("somente grupos têm 'group'");
        b.NewPage = r.Flag("newPage", false);
        b.KeepSpace = r.Number("keepSpace", 0);
        b.KeepTogether = r.Flag("keepTogether", false);
        // Comparing KeepSpace with 0, not asking for a positive value, also catches a negative one
        // on a band that is not a group header; the next check catches it on one that is.
        if ((b.NewPage || b.KeepSpace != 0 || b.KeepTogether) && b.Kind != TBandKind::GroupHeader)
            r.Fail("somente cabeçalhos de grupo têm 'newPage', 'keepSpace' e 'keepTogether'");
        if (b.KeepSpace < 0)
            r.Fail("'keepSpace' não pode ser negativo");
        if (sub &&
            (b.Kind == TBandKind::PageHeader || b.Kind == TBandKind::PageFooter || b.Kind == TBandKind::ColumnHeader))
            r.Fail("um sub-relatório não tem cabeçalho nem rodapé de página nem cabeçalho de colunas");
        if (r.Has("elements")) {
            const Json& els = r.Get("elements");
            if (!els.is_array())
                r.Fail("'elements' deve ser uma lista");
            for (size_t k = 0; k < els.size(); ++k)
                b.Elements.push_back(ReadElement(file, els[k], at + ".elements[" + std::to_string(k) + "]"));
        }
        out.push_back(std::move(b));
    }
    return out;
}

int LineOfOffset(const std::string& text, size_t byte) {
    byte = std::min(byte, text.size());
    // nlohmann reports the position just after the offending character.
    if (byte > 0)
        --byte;
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(byte), '\n'));
}

std::string SyntaxReason(const std::string& what) {
    const auto col = what.find("column ");
    const auto colon = what.find(": ", col == std::string::npos ? 0 : col);
    return colon == std::string::npos ? what : what.substr(colon + 2);
}

// Taking each character as unsigned char is needed because std::tolower has undefined behaviour
// for negative values, which bytes above 127 can be in a plain char.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

Json WriteBands(const std::vector<TReportBand>& bands);

// Json is an ordered_json, so the order of these assignments is the order of the keys in the file.
// A new key must be added here, in ReadElement and in its Allow list.
Json WriteElement(const TReportElement& e) {
    // Supplies the struct's defaults for the font, pen and radius tests. ReadElement repeats 0.2
    // and 0 for pen and radius as literals, so changing a default in one place alone would make an
    // omitted value load differently.
    const TReportElement d;
    Json j;
    j["kind"] = NameOf(kElementKinds, e.Kind);
    if (!e.Name.empty())
        j["name"] = e.Name;
    j["x"] = e.X;
    j["y"] = e.Y;
    if (e.Width != 0)
        j["width"] = e.Width;
    if (e.Height != 0)
        j["height"] = e.Height;
    if (!e.Text.empty())
        j["text"] = e.Text;
    if (!e.Pipeline.empty())
        j["pipeline"] = e.Pipeline;
    if (!e.Field.empty())
        j["field"] = e.Field;
    if (!e.Format.empty())
        j["format"] = e.Format;
    if (!e.File.empty())
        j["file"] = e.File;
    if (e.Kind == TElementKind::System)
        j["value"] = NameOf(kSystemValues, e.System);
    if (e.Align != TTextAlign::Left)
        j["align"] = NameOf(kAligns, e.Align);
    // One departure from the default font writes name and size together, so a bold font at the
    // default size gives three keys.
    if (e.FontName != d.FontName || e.FontSize != d.FontSize || e.Bold || e.Italic) {
        Json f;
        f["name"] = e.FontName;
        f["size"] = e.FontSize;
        if (e.Bold)
            f["bold"] = true;
        if (e.Italic)
            f["italic"] = true;
        j["font"] = f;
    }
    // A pen width on other kinds is not written and comes back as 0.2 after saving and loading.
    if ((e.Kind == TElementKind::Line || e.Kind == TElementKind::Rectangle) && e.PenWidth != d.PenWidth)
        j["pen"] = e.PenWidth;
    if (e.Kind == TElementKind::Rectangle && e.Radius != d.Radius)
        j["radius"] = e.Radius;
    if (!e.Visible)
        j["visible"] = false;
    if (!e.Calc.empty())
        j["calc"] = e.Calc;
    if (e.Kind == TElementKind::SubReport) {
        if (!e.MasterFields.empty())
            j["masterFields"] = e.MasterFields;
        if (!e.DetailFields.empty())
            j["detailFields"] = e.DetailFields;
        // Without drill-down the state is not stored, and ReadElement then takes the sub-report as
        // expanded.
        if (e.DrillDown) {
            j["drillDown"] = true;
            j["expanded"] = e.Expanded;
        }
        j["bands"] = WriteBands(e.Bands);
    }
    if (e.Kind == TElementKind::Chart) {
        if (!e.ChartTitle.empty())
            j["title"] = e.ChartTitle;
        if (!e.LabelField.empty())
            j["labelField"] = e.LabelField;
        Json series = Json::array();
        for (const TReportChartSeries& c : e.Series) {
            Json s;
            if (!c.Title.empty())
                s["title"] = c.Title;
            s["field"] = c.Field;
            s["kind"] = c.Line ? "line" : "bar";
            s["color"] = c.Color;
            if (c.Marks)
                s["marks"] = true;
            if (!c.Format.empty())
                s["format"] = c.Format;
            series.push_back(s);
        }
        j["series"] = series;
        // The values left out here, a shown legend, angle 90 and step 0, must match the defaults
        // in ReadChart.
        if (!e.Legend)
            j["legend"] = false;
        if (e.LabelAngle != 90)
            j["labelAngle"] = e.LabelAngle;
        if (e.AxisStep > 0)
            j["axisStep"] = e.AxisStep;
    }
    return j;
}

// Height and elements are written even when 0 or empty. Bands of sub-reports are reached through
// WriteElement, which calls back here.
Json WriteBands(const std::vector<TReportBand>& bands) {
    Json list = Json::array();
    for (const TReportBand& b : bands) {
        Json j;
        j["band"] = NameOf(kBandKinds, b.Kind);
        if (!b.GroupField.empty())
            j["group"] = b.GroupField;
        if (b.NewPage)
            j["newPage"] = true;
        if (b.KeepSpace > 0)
            j["keepSpace"] = b.KeepSpace;
        if (b.KeepTogether)
            j["keepTogether"] = true;
        j["height"] = b.Height;
        Json els = Json::array();
        for (const TReportElement& e : b.Elements)
            els.push_back(WriteElement(e));
        j["elements"] = els;
        list.push_back(j);
    }
    return list;
}

} // namespace

// The steps build on each other: the extension suggests the kind, the kind sets the page defaults,
// and the "page" object then overrides them. The text comes in as an argument, so fileName is used
// only as a name and need not exist on disk.
TReportTemplate ParseReportTemplate(const std::string& text, const std::string& fileName) {
    // A NUL byte is valid UTF-8 and so needs its own test. Checking before the parse gives a
    // binary template its own message instead of a syntax error.
    const bool binary = text.find('\0') != std::string::npos || !IsValidUtf8(text);
    if (binary)
        throw EReportError("O arquivo " + fileName +
                           " não é um modelo de relatório em texto; modelos binários não podem ser lidos");
    Json root;
    try {
        root = Json::parse(text);
    } catch (const Json::parse_error& e) {
        throw EReportError("Erro de sintaxe no modelo de relatório " + fileName + ", linha " +
                           std::to_string(LineOfOffset(text, e.byte)) + ": " + SyntaxReason(e.what()));
    }
    // Lower case lets "VENDA.R40" count as .r40: without "kind" and "columns" it becomes a text
    // template of 40 columns. Other text templates default to 80, and an explicit "kind" wins over
    // the extension.
    const std::string ext = Lower(std::filesystem::path(fileName).extension().string());
    Reader r(fileName, root, "raiz");
    r.Allow({"report", "kind", "columns", "page", "pipeline", "bands"});
    TReportTemplate t;
    t.Name = r.Text("report", std::filesystem::path(fileName).stem().string());
    t.FileName = fileName;
    const std::string kind = r.Text("kind", ext == ".r40" || ext == ".r80" ? "text" : "graphic");
    if (kind != "text" && kind != "graphic")
        r.Fail("valor inválido para 'kind': '" + kind + "'");
    t.IsText = kind == "text";
    // Replaces the struct's millimetre defaults with a continuous page without margins. This has
    // to happen before "page" is read, or it would wipe out the lines and margins given there.
    if (t.IsText) {
        t.Columns = static_cast<int>(r.Number("columns", ext == ".r40" ? 40 : 80));
        if (t.Columns <= 0)
            r.Fail("'columns' deve ser maior que zero");
        t.PageWidth = t.Columns;
        t.PageHeight = 0;
        t.MarginLeft = t.MarginTop = t.MarginRight = t.MarginBottom = 0;
    } else if (r.Has("columns")) {
        r.Fail("somente modelos de texto têm 'columns'");
    }
    if (r.Has("page")) {
        Reader p(fileName, r.Get("page"), "page");
        // The width is not a legal key for a text page because it follows from the columns.
        if (t.IsText) {
            p.Allow({"lines", "margins"});
            t.PageHeight = p.Number("lines", 0);
        } else {
            p.Allow({"width", "height", "orientation", "margins"});
            t.PageWidth = p.Number("width", t.PageWidth);
            t.PageHeight = p.Number("height", t.PageHeight);
            const std::string o = p.Text("orientation", "portrait");
            if (o != "portrait" && o != "landscape")
                p.Fail("valor inválido para 'orientation': '" + o + "'");
            t.Landscape = o == "landscape";
            // Height 0 is continuous paper (a receipt roll).
            if (t.PageWidth <= 0 || t.PageHeight < 0)
                p.Fail("a página deve ter largura e altura");
        }
        if (p.Has("margins")) {
            Reader m(fileName, p.Get("margins"), "page.margins");
            m.Allow({"left", "top", "right", "bottom"});
            // A side left out keeps its present value: 10 for a graphic template, 0 for a text
            // one.
            t.MarginLeft = m.Number("left", t.MarginLeft);
            t.MarginTop = m.Number("top", t.MarginTop);
            t.MarginRight = m.Number("right", t.MarginRight);
            t.MarginBottom = m.Number("bottom", t.MarginBottom);
        }
    }
    t.Pipeline = r.Text("pipeline");
    if (r.Has("bands"))
        t.Bands = ReadBands(fileName, r.Get("bands"), "bands", false);
    return t;
}

TReportTemplate LoadReportTemplate(const std::string& path) {
    // Binary mode passes the bytes on as stored, with no line-end translation on Windows.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw EReportError("Modelo de relatório não encontrado: " + path);
    std::ostringstream ss;
    ss << in.rdbuf();
    TReportTemplate t = ParseReportTemplate(ss.str(), path);
    // ParseReportTemplate leaves Folder empty, so it is set here, where the path is known to have
    // been opened. A bare file name still gives an empty folder.
    t.Folder = std::filesystem::path(path).parent_path().string();
    return t;
}

// Folder, FileName and FromMillimetres are not stored. For text templates the page width is left
// out too, as the parser derives it from "columns".
std::string ReportTemplateText(const TReportTemplate& t) {
    Json root;
    root["report"] = t.Name;
    root["kind"] = t.IsText ? "text" : "graphic";
    Json page;
    if (t.IsText) {
        root["columns"] = t.Columns;
        page["lines"] = t.PageHeight;
    } else {
        page["width"] = t.PageWidth;
        page["height"] = t.PageHeight;
        page["orientation"] = t.Landscape ? "landscape" : "portrait";
    }
    // A braced list made up of pairs that start with a string becomes a JSON object, not an array
    // of arrays.
    page["margins"] =
        Json{{"left", t.MarginLeft}, {"top", t.MarginTop}, {"right", t.MarginRight}, {"bottom", t.MarginBottom}};
    root["page"] = page;
    if (!t.Pipeline.empty())
        root["pipeline"] = t.Pipeline;
    root["bands"] = WriteBands(t.Bands);
    return root.dump(2) + "\n";
}

void SaveReportTemplate(const TReportTemplate& t, const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << ReportTemplateText(t);
    // Closing before the test pushes out buffered bytes, so a full disk shows in the stream's
    // state. A failed open is caught by the same test.
    out.close();
    if (!out)
        throw EReportError("Não foi possível gravar o modelo de relatório " + path);
}

// Landscape leaves the stored sizes alone and swaps them here: a stored 210 by 297 gives a page
// 297 wide.
double EffectivePageWidth(const TReportTemplate& t) {
    return t.Landscape ? t.PageHeight : t.PageWidth;
}

double EffectivePageHeight(const TReportTemplate& t) {
    return t.Landscape ? t.PageWidth : t.PageHeight;
}
