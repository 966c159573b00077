/*
 * Turns a report template and its data pipelines into pages of drawing operations, then gives page
 * sizes and paints charts for the output devices. RenderReport makes a Renderer for one run: Run
 * rewinds the main pipeline, opens the first page and gives the bands to RunSection, which walks
 * the rows, opens and closes groups and is called again by PrintBand for sub-reports. A band goes
 * through BuildBand, which makes operations relative to its top, Place, which chooses or breaks
 * the page, and Emit, which moves them to page coordinates. These steps share the sums, the
 * variables, the vertical position and the pipeline cursors, so their order matters.
 */
#include "platform/report/ReportRenderer.h"

#include "platform/report/Code128.h"
#include "platform/report/ReportChart.h"

#include "platform/report/ReportError.h"
#include "platform/report/ReportPipeline.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/chart/PaintChart.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

namespace {

// A report's number mask writes "$" for the currency symbol of the workstation ("R$"), as the report
// designers' own masks do; a "$" inside quotes stays a dollar sign.
std::string NumberMask(const std::string& format) {
    // With R$ as the symbol, the mask $ #,##0.00 becomes "R$" #,##0.00. The symbol is put in
    // quotes so that the formatter copies it and does not read its characters as part of the mask.
    std::string out;
    char quote = 0;
    for (char c : format) {
        if (quote) {
            // A quoted part ends at the character that opened it, so an apostrophe between double
            // quotes is plain text.
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '$') {
            out += '"';
            out += FormatSettings.CurrencyString;
            out += '"';
            continue;
        }
        out += c;
    }
    return out;
}

// Slack for comparing summed heights and widths: without it, a rounding error could send a band
// that exactly fills the room left to the next page.
constexpr double kEps = 1e-6;
// Character cell of a text report on graphic devices: 10 characters an inch, 6 lines an inch.
constexpr double kCellWidthMm = 2.54;
constexpr double kCellHeightMm = 25.4 / 6;

// Widths of texts in template units: characters in text reports, millimetres measured with the
// font in graphic ones (an average width when no application object exists, as in a library).
class TextMeasure {
public:
    explicit TextMeasure(bool text) : text_(text) {}

    double Width(const std::string& s, const TReportElement& e) {
        if (text_)
            return Length(s);
        // The metrics count dots at kDpi to the inch, so dividing by kDpi gives inches and 25.4
        // turns them into millimetres.
        if (const QFontMetricsF* fm = Metrics(e))
            return fm->horizontalAdvance(QString::fromStdString(s)) * 25.4 / kDpi;
        // Takes a character as half the font size wide: 10 characters at 12 points make 60 points,
        // about 21.2 mm.
        return Length(s) * e.FontSize * 0.5 * 25.4 / 72;
    }
    double LineHeight(const TReportElement& e) {
        if (text_)
            return 1;
        if (const QFontMetricsF* fm = Metrics(e))
            return fm->lineSpacing() * 25.4 / kDpi;
        // Takes the line spacing as 1.2 times the font size: 10 points make 12 points, about 4.23
        // mm.
        return e.FontSize * 1.2 * 25.4 / 72;
    }

private:
    static constexpr double kDpi = 1200;

    // Returns null without an application object, and the callers then estimate from the font
    // size. The metrics are kept because WrapText measures the growing line again for each word,
    // nearly always in the same font.
    const QFontMetricsF* Metrics(const TReportElement& e) {
        if (!QGuiApplication::instance())
            return nullptr;
        // The key must hold whatever is set on the QFont below; a property set there but left out
        // here would make two different fonts share one set of metrics.
        const std::string key =
            e.FontName + "|" + std::to_string(e.FontSize) + (e.Bold ? "b" : "") + (e.Italic ? "i" : "");
        auto it = metrics_.find(key);
        if (it == metrics_.end()) {
            // One pixel is enough, as the image serves for its resolution alone. Qt takes that in
            // dots per metre, so 1200 dots an inch become 47244.
            if (device_.isNull()) {
                device_ = QImage(1, 1, QImage::Format_RGB32);
                device_.setDotsPerMeterX(static_cast<int>(kDpi / 0.0254));
                device_.setDotsPerMeterY(static_cast<int>(kDpi / 0.0254));
            }
            QFont f(QString::fromStdString(e.FontName));
            f.setPointSizeF(e.FontSize);
            f.setBold(e.Bold);
            f.setItalic(e.Italic);
            it = metrics_.emplace(key, std::make_unique<QFontMetricsF>(f, &device_)).first;
        }
        return it->second.get();
    }

    bool text_;
    QImage device_;
    std::map<std::string, std::unique_ptr<QFontMetricsF>> metrics_;
};

// Greedy word wrap; a word longer than the width is cut.
std::vector<std::string> WrapText(const std::string& text, double width, const TReportElement& e, TextMeasure& m) {
    // In a text report with width 5, "ab cdefghij" gives "ab", "cdefg" and "hij": the long word
    // does not fit after "ab", which is closed, and is then cut. Its last piece stays open, so a
    // following word may still join it.
    std::vector<std::string> lines;
    // The pair must be replaced before the lone carriage return, or a Windows line end would count
    // as two breaks.
    std::string norm = StringReplace(StringReplace(text, "\r\n", "\n", rfReplaceAll), "\r", "\n", rfReplaceAll);
    std::stringstream paragraphs(norm);
    std::string para;
    while (std::getline(paragraphs, para, '\n')) {
        // Without a width there is nothing to wrap against, so the paragraphs are kept as they
        // are, spaces included.
        if (width <= 0) {
            lines.push_back(para);
            continue;
        }
        std::string line;
        std::stringstream words(para);
        std::string word;
        bool any = false;
        // Reading by words drops leading spaces and turns a run of spaces into one.
        while (words >> word) {
            any = true;
            std::string candidate = line.empty() ? word : line + " " + word;
            if (m.Width(candidate, e) <= width + kEps) {
                line = std::move(candidate);
                continue;
            }
            if (!line.empty())
                lines.push_back(line);
            line.clear();
            // Cut a word that is wider than the element, character by character.
            std::u32string cps = Utf8ToCodePoints(word);
            std::u32string piece;
            for (char32_t c : cps) {
                std::u32string next = piece + c;
                // A piece takes its first character even when that alone is too wide, so the cut
                // goes on to the end in an element narrower than a character. Cutting by code
                // points keeps UTF-8 sequences whole.
                if (!piece.empty() && m.Width(CodePointsToUtf8(next), e) > width + kEps) {
                    lines.push_back(CodePointsToUtf8(piece));
                    piece.assign(1, c);
                } else {
                    piece = std::move(next);
                }
            }
            line = CodePointsToUtf8(piece);
        }
        // A paragraph without words still gives an empty line, which keeps the blank lines of the
        // text.
        if (!line.empty() || !any)
            lines.push_back(line);
    }
    // The result has at least one line, so a memo with empty text still takes up the height of one
    // line.
    if (lines.empty())
        lines.emplace_back();
    return lines;
}

// An operation whose position is still relative to its band. Its page is unknown until Place has
// chosen one, so the label and mask of a page number travel with it to Emit.
struct PendingOp {
    TDrawOp Op;
    int System = -1; // page number or page count, filled when placed
    std::string Label;
    std::string Format; // number mask of the page number
};

// Running total of a sum element. Currency values are added as Currency, apart from the others, so
// a total made of money alone is not touched by floating-point rounding; the two parts are joined
// when the total is read.
struct Accumulator {
    Currency Money;
    double Number = 0;
    bool AllMoney = true;

    void Add(const Variant& v) {
        if (v.IsClear())
            return;
        if (v.VarType() == varCurrency) {
            Money += v.AsCurrency();
        } else {
            // One value of another type is enough to print the whole total as a plain number until
            // the accumulator is replaced by a new one.
            AllMoney = false;
            Number += v.AsDouble();
        }
    }
    std::string Text(const std::string& format) const {
        if (AllMoney)
            return format.empty() ? CurrToStr(Money) : FormatCurr(NumberMask(format), Money);
        const double total = Number + Money.ToDouble();
        return format.empty() ? FloatToStr(total) : FormatFloat(NumberMask(format), total);
    }
};

// "A; B" gives "A" and "B". An empty string gives no names, which leaves a sub-report link without
// conditions.
std::vector<std::string> SplitFields(const std::string& s) {
    std::vector<std::string> out;
    if (s.empty())
        return out;
    std::stringstream ss(s);
    std::string f;
    while (std::getline(ss, f, ';'))
        out.push_back(Trim(f));
    return out;
}

// Serves for one rendering, because Run moves the result out. The template, pipelines and events
// are held by reference or pointer, and sums are found by element address, so the template must
// outlive this object and its bands must not be moved or copied meanwhile.
class Renderer {
public:
    Renderer(const TReportTemplate& t, const std::vector<TReportPipeline*>& pipelines, TDateTime now,
             TReportEvents* events)
        : t_(t), now_(now), measure_(t.IsText), events_(events) {
        // Names are stored in upper case and Pipe looks them up the same way, so a template may
        // write them in either case.
        for (TReportPipeline* p : pipelines)
            pipes_[UpperCase(p->Name())] = p;
        out_.IsText = t.IsText;
        out_.Columns = t.Columns;
        out_.FromMillimetres = t.FromMillimetres;
        out_.PageWidth = EffectivePageWidth(t);
        out_.PageHeight = t.IsText ? t.PageHeight : EffectivePageHeight(t);
        // A page without a height grows with its content: Place then finds room for a band of
        // whatever height, and the footer follows the last band.
        continuous_ = out_.PageHeight <= 0;
        // If the template has several bands of one of these kinds, the last one is used.
        for (const TReportBand& b : t.Bands) {
            if (b.Kind == TBandKind::PageHeader)
                pageHeader_ = &b;
            if (b.Kind == TBandKind::PageFooter)
                pageFooter_ = &b;
            if (b.Kind == TBandKind::ColumnHeader)
                columnHeader_ = &b;
        }
    }

    TRenderedReport Run() {
        CollectNames(t_.Bands);
        // the handlers reach the values only while this rendering runs
        struct TValores {
            // The callback set below captures this object. The destructor clears it on an
            // exception as well, so the caller's events do not keep a callback to a renderer that
            // is gone.
            TReportEvents* events;
            ~TValores() {
                if (events)
                    events->Value = nullptr;
            }
        } valores{events_};
        if (events_)
            events_->Value = [this](const std::string& pNome) { return ValueByName(pNome); };
        main_ = t_.Pipeline.empty() ? nullptr : Pipe(t_.Pipeline);
        // The rewind comes before NewPage because the page header and footer are built from the
        // current row of the main pipeline.
        if (main_)
            main_->First();
        NewPage();
        RunSection(t_.Bands, main_, nullptr, nullptr);
        FinishPage();
        // The number of pages is known only now, after the last footer, so the page totals noted
        // by Emit get their text here.
        const std::string count = std::to_string(out_.Pages.size());
        for (const auto& [page, index, label] : pageCountOps_)
            out_.Pages[page].Ops[index].Text = label + count;
        return std::move(out_);
    }

private:
    // Variables start empty at every rendering; sums are found by name too.
    void CollectNames(const std::vector<TReportBand>& bands) {
        for (const TReportBand& b : bands)
            for (const TReportElement& e : b.Elements) {
                // Variables are stored by name, so elements with the same name share one value, in
                // sub-reports too.
                if (e.Kind == TElementKind::Variable)
                    variables_[e.Name] = Variant();
                else if (e.Kind == TElementKind::Sum && !e.Name.empty())
                    namedSums_[e.Name] = &e;
                if (e.Kind == TElementKind::SubReport)
                    CollectNames(e.Bands);
            }
    }

    // Variables are looked up before sums. A handler gets the variable itself and may change it,
    // while for a sum it gets a copy made at this call, so writing to that does not alter the
    // total. Unknown names give null.
    Variant* ValueByName(const std::string& name) {
        if (auto it = variables_.find(name); it != variables_.end())
            return &it->second;
        auto it = namedSums_.find(name);
        if (it == namedSums_.end())
            return nullptr;
        const Accumulator& a = sums_[it->second];
        Variant& v = sumValues_[name];
        v = a.AllMoney ? Variant(a.Money) : Variant(a.Number + a.Money.ToDouble());
        return &v;
    }

    template <class F> void Fire(const std::map<std::string, F>* handlers, const std::string& name) {
        if (!handlers || name.empty())
            return;
        if (auto it = handlers->find(name); it != handlers->end() && it->second)
            it->second();
    }

    // The Print handler runs first, so it can set the value about to be printed; the GetText
    // handler runs last and may replace the finished text. A variable without a value shows the
    // element's own text.
    std::string VariableText(const TReportElement& e) {
        Fire(events_ ? &events_->Print : nullptr, e.Name);
        const Variant& v = variables_[e.Name];
        std::string text;
        if (v.IsClear())
            text = e.Text;
        else if (v.VarType() == varCurrency)
            text = e.Format.empty() ? CurrToStr(v.AsCurrency()) : FormatCurr(NumberMask(e.Format), v.AsCurrency());
        else if (v.VarType() == varString)
            text = v.AsString();
        else
            text = e.Format.empty() ? FloatToStr(v.AsDouble()) : FormatFloat(NumberMask(e.Format), v.AsDouble());
        if (events_)
            if (auto it = events_->GetText.find(e.Name); it != events_->GetText.end() && it->second)
                it->second(text);
        return text;
    }

    TReportPipeline* Pipe(const std::string& name) {
        auto it = pipes_.find(UpperCase(name));
        if (it == pipes_.end())
            throw EReportError("Pipeline '" + name + "' não encontrado no relatório " + t_.Name);
        return it->second;
    }

    // A null value prints as nothing. Without a mask, or with a type that has no mask here, the
    // pipeline's own display text is used.
    std::string ValueText(TReportPipeline* p, const std::string& field, const std::string& format) {
        if (!p)
            throw EReportError("O campo '" + field + "' do relatório " + t_.Name + " não tem pipeline");
        const Variant v = p->Value(field);
        if (v.IsClear())
            return {};
        if (format.empty())
            return p->DisplayText(field);
        switch (v.VarType()) {
        case varCurrency:
            return FormatCurr(NumberMask(format), v.AsCurrency());
        case varInteger:
        case varInt64:
        case varDouble:
            return FormatFloat(NumberMask(format), v.AsDouble());
        case varDate:
            // The date mask is passed on unchanged; the currency symbol is replaced in number
            // masks alone.
            return FormatDateTime(format, v.AsDateTime());
        default:
            return p->DisplayText(field);
        }
    }

    // Reads a file once per rendering. The cache key is the name as the template writes it, while
    // relative names are opened from the template's folder.
    const std::string& PictureFile(const std::string& file) {
        auto it = pictures_.find(file);
        if (it != pictures_.end())
            return *it->second;
        std::filesystem::path path(file);
        if (path.is_relative() && !t_.Folder.empty())
            path = std::filesystem::path(t_.Folder) / path;
        std::ifstream in(path, std::ios::binary);
        if (!in)
            throw EReportError("Imagem do relatório " + t_.Name + " não encontrada: " + path.string());
        std::ostringstream ss;
        ss << in.rdbuf();
        return *pictures_.emplace(file, std::make_shared<const std::string>(ss.str())).first->second;
    }

    // A picture from a field is read again at each printing, since the row may have changed, and
    // an empty field gives null. A picture from a file shares the cached bytes among its
    // operations.
    std::shared_ptr<const std::string> PictureOf(const TReportElement& e, TReportPipeline* p) {
        if (!e.Field.empty()) {
            if (!p)
                throw EReportError("O campo '" + e.Field + "' do relatório " + t_.Name + " não tem pipeline");
            auto bytes = p->Bytes(e.Field);
            return bytes.empty() ? nullptr : std::make_shared<const std::string>(std::move(bytes));
        }
        PictureFile(e.File);
        return pictures_.at(e.File);
    }

    // A chart element: its pipeline's rows read once, drawn as lines and text by the painter devices and as a
    // picture, 8 dots a millimetre, by the others. The pipeline is walked from its first row, so it is not the band's
    // own one.
    std::shared_ptr<const TReportChartDrawing> ChartDrawing(const TReportElement& e, TReportPipeline* p) {
        auto c = std::make_shared<TReportChartDrawing>();
        TChartModel& m = c->Model;
        m.Title = e.ChartTitle;
        m.LegendVisible = e.Legend;
        m.LabelAngle = e.LabelAngle;
        m.LeftAxisStep = e.AxisStep;
        for (const TReportChartSeries& s : e.Series) {
            TChartSeries& serie = m.AddSeries(s.Title, s.Field, s.Line ? TChartSeriesKind::Line : TChartSeriesKind::Bar,
                                              QColor(QString::fromStdString(s.Color)));
            serie.Marks = s.Marks;
            serie.ValueFormat = s.Format;
        }
        TChartData& d = c->Data;
        d.Values.resize(e.Series.size());
        try {
            if (!p->IsEmpty())
                for (p->First(); !p->Eof(); p->Next()) {
                    // A label is added for every row, even without a label field, so that labels
                    // and values keep the same index.
                    d.Labels.push_back(e.LabelField.empty() ? std::string() : p->DisplayText(e.LabelField));
                    for (size_t i = 0; i < e.Series.size(); ++i) {
                        const Variant v = p->Value(e.Series[i].Field);
                        // A null becomes zero rather than being left out, which would shift the
                        // later values of the series against the labels.
                        d.Values[i].push_back(v.IsClear() ? 0.0 : v.AsDouble());
                    }
                }
        } catch (const EReportError& erro) {
            throw EReportError("Gráfico do modelo " + (t_.FileName.empty() ? t_.Name : t_.FileName) + ": " +
                               erro.what());
        }
        c->FontName = e.FontName;
        c->FontSize = e.FontSize;
        c->Bold = e.Bold;
        return c;
    }

    static std::shared_ptr<const std::string> ChartPicture(const TReportElement& e, const TReportChartDrawing& c) {
        constexpr double kDotsMm = 8;
        // An element of 100 by 50 mm becomes 800 by 400 dots. The minimum of one dot avoids a null
        // image for an element without width or height.
        QImage img(std::max(1, static_cast<int>(std::lround(e.Width * kDotsMm))),
                   std::max(1, static_cast<int>(std::lround(e.Height * kDotsMm))), QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            // The painter has an inner block of its own so that it finishes before the image is
            // saved.
            QPainter painter(&img);
            PaintReportChart(painter, QRectF(0, 0, img.width(), img.height()), c, kDotsMm);
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        img.save(&buffer, "PNG");
        return std::make_shared<const std::string>(png.constData(), static_cast<size_t>(png.size()));
    }

    // The position is copied as designed, relative to the band; Emit adds the margin and the
    // band's top later.
    TDrawOp BaseOp(const TReportElement& e, TDrawKind kind) {
        TDrawOp op;
        op.Kind = kind;
        op.X = e.X;
        op.Y = e.Y;
        op.Width = e.Width;
        op.Height = e.Height;
        op.Align = e.Align;
        op.FontName = e.FontName;
        op.FontSize = e.FontSize;
        op.Bold = e.Bold;
        op.Italic = e.Italic;
        op.PenWidth = e.PenWidth;
        op.Radius = e.Radius;
        return op;
    }

    // The date and time come from the moment passed to RenderReport, so they are the same on all
    // pages however long the rendering takes.
    std::string SystemText(const TReportElement& e) {
        switch (e.System) {
        case TSystemValue::Date:
            return e.Text + FormatDateTime(e.Format.empty() ? "dd/mm/yyyy" : e.Format, now_);
        case TSystemValue::Time:
            return e.Text + FormatDateTime(e.Format.empty() ? "hh:nn:ss" : e.Format, now_);
        case TSystemValue::DateTime:
            return e.Text + FormatDateTime(e.Format.empty() ? "dd/mm/yyyy hh:nn:ss" : e.Format, now_);
        default:
            return e.Text;
        }
    }

    // The operations of one printing of a band, relative to its top, and the band's stretched height.
    std::vector<PendingOp> BuildBand(const TReportBand& band, TReportPipeline* pipe, double& height) {
        std::vector<PendingOp> ops;
        // Only memos increase the height. Other elements keep their designed size, even if they
        // reach below the band.
        height = band.Height;
        for (const TReportElement& e : band.Elements) {
            // Variables come before the visibility test, so a hidden one still fires its handlers
            // and can be used for calculation alone.
            if (e.Kind == TElementKind::Variable) {
                std::string text = VariableText(e);
                if (e.Visible) {
                    ops.push_back({BaseOp(e, TDrawKind::Text), -1, {}, {}});
                    ops.back().Op.Text = std::move(text);
                }
                continue;
            }
            if (!e.Visible)
                continue;
            // An element reads its own pipeline if it names one, else the band's. A sub-report's
            // pipeline is not looked up here, because PrintBand does that when it runs the
            // section.
            TReportPipeline* p =
                e.Pipeline.empty() ? pipe : (e.Kind == TElementKind::SubReport ? nullptr : Pipe(e.Pipeline));
            switch (e.Kind) {
            // Sub-reports print nothing in the band itself: PrintBand runs them once the band is
            // on the page.
            case TElementKind::SubReport:
            case TElementKind::Variable:
                break;
            case TElementKind::Text:
                ops.push_back({BaseOp(e, TDrawKind::Text), -1, {}, {}});
                ops.back().Op.Text = e.Text;
                break;
            case TElementKind::Field:
                ops.push_back({BaseOp(e, TDrawKind::Text), -1, {}, {}});
                ops.back().Op.Text = ValueText(p, e.Field, e.Format);
                break;
            case TElementKind::Sum:
                ops.push_back({BaseOp(e, TDrawKind::Text), -1, {}, {}});
                ops.back().Op.Text = sums_[&e].Text(e.Format);
                break;
            case TElementKind::System: {
                ops.push_back({BaseOp(e, TDrawKind::Text), -1, {}, {}});
                // The text stays empty for now: Emit fills in the page number and Run the page
                // count.
                if (e.System == TSystemValue::PageNumber || e.System == TSystemValue::PageCount) {
                    ops.back().System = static_cast<int>(e.System);
                    ops.back().Label = e.Text;
                    ops.back().Format = e.Format;
                } else {
                    ops.back().Op.Text = SystemText(e);
                }
                break;
            }
            case TElementKind::Memo: {
                const std::string text = e.Field.empty() ? e.Text : ValueText(p, e.Field, e.Format);
                const double lh = measure_.LineHeight(e);
                const auto lines = WrapText(text, e.Width, e, measure_);
                // Each line is an operation of its own, which lets Place cut a long memo between
                // lines. With Y at 2 and three lines of 4, the lines start at 2, 6 and 10 and the
                // band is at least 14 high.
                for (size_t i = 0; i < lines.size(); ++i) {
                    PendingOp op{BaseOp(e, TDrawKind::Text), -1, {}, {}};
                    op.Op.Y = e.Y + static_cast<double>(i) * lh;
                    op.Op.Height = lh;
                    op.Op.Text = lines[i];
                    ops.push_back(std::move(op));
                }
                height = std::max(height, e.Y + static_cast<double>(lines.size()) * lh);
                break;
            }
            case TElementKind::Picture: {
                auto bytes = PictureOf(e, p);
                if (bytes) {
                    ops.push_back({BaseOp(e, TDrawKind::Picture), -1, {}, {}});
                    ops.back().Op.Picture = std::move(bytes);
                }
                break;
            }
            case TElementKind::Barcode: {
                const std::string text = e.Field.empty() ? e.Text : ValueText(p, e.Field, e.Format);
                // An empty value leaves the barcode out instead of encoding an empty text.
                if (!text.empty()) {
                    ops.push_back({BaseOp(e, TDrawKind::Barcode), -1, {}, {}});
                    ops.back().Op.Text = Code128Modules(text);
                }
                break;
            }
            case TElementKind::Chart:
                ops.push_back({BaseOp(e, TDrawKind::Picture), -1, {}, {}});
                ops.back().Op.Chart = ChartDrawing(e, p);
                ops.back().Op.Picture = ChartPicture(e, *ops.back().Op.Chart);
                break;
            case TElementKind::Line:
                ops.push_back({BaseOp(e, TDrawKind::Line), -1, {}, {}});
                break;
            case TElementKind::Rectangle:
                ops.push_back({BaseOp(e, TDrawKind::Rectangle), -1, {}, {}});
                break;
            }
        }
        return ops;
    }

    TRenderedPage& Page() { return out_.Pages.back(); }

    // Moves operations from band to page coordinates and appends them to the last page. It
    // consumes the operations and does not check the room, which is the caller's task.
    void Emit(std::vector<PendingOp>& ops, double top) {
        const int page = static_cast<int>(out_.Pages.size()) - 1;
        for (PendingOp& p : ops) {
            p.Op.X += t_.MarginLeft;
            p.Op.Y += top;
            p.Op.Line = line_;
            if (p.System == static_cast<int>(TSystemValue::PageNumber))
                p.Op.Text = p.Label + (p.Format.empty() ? std::to_string(page + 1) : FormatFloat(p.Format, page + 1));
            else if (p.System == static_cast<int>(TSystemValue::PageCount))
                pageCountOps_.push_back({page, static_cast<int>(Page().Ops.size()), p.Label});
            // This push fills the index noted above for a page count. Operations may only be
            // appended to a page, or Run would write the total into the wrong one.
            Page().Ops.push_back(std::move(p.Op));
        }
    }

    // Builds the footer just to measure it, since its memos may stretch it. Handlers of its
    // variables therefore run here as well as when FinishPage prints it.
    double FooterHeight() {
        if (!pageFooter_)
            return 0;
        double h = 0;
        BuildBand(*pageFooter_, main_, h);
        return h;
    }

    // Closes the current page, then opens one with its headers. These are emitted directly, not
    // through Place, which could call back here, and they do not count as body.
    void NewPage() {
        if (!out_.Pages.empty())
            FinishPage();
        out_.Pages.emplace_back();
        y_ = t_.MarginTop;
        // The footer's height is set aside beforehand, so body bands stop above it. A continuous
        // page has no lower limit.
        bodyBottom_ =
            continuous_ ? std::numeric_limits<double>::infinity() : out_.PageHeight - t_.MarginBottom - FooterHeight();
        if (pageHeader_) {
            double h = 0;
            auto ops = BuildBand(*pageHeader_, main_, h);
            ++line_;
            Emit(ops, y_);
            y_ += h;
        }
        if (columnHeaderOn_) {
            double h = 0;
            auto ops = BuildBand(*columnHeader_, main_, h);
            ++line_;
            Emit(ops, y_);
            y_ += h;
        }
        bodyTop_ = y_;
        pageHasBody_ = false;
    }

    // Builds the footer again, so that it shows the sums, variables and row current at the moment
    // the page closes.
    void FinishPage() {
        if (!pageFooter_)
            return;
        double h = 0;
        auto ops = BuildBand(*pageFooter_, main_, h);
        ++line_;
        // The footer stands on the bottom margin: on a page of 297 with a margin of 10, a footer
        // 15 high starts at 272.
        Emit(ops, continuous_ ? y_ : out_.PageHeight - t_.MarginBottom - h);
        if (continuous_)
            y_ += h;
    }

    // Places a band on the page; one taller than what is left moves to a new page, and one taller than
    // a whole page is cut between its memo lines.
    void Place(std::vector<PendingOp> ops, double height) {
        ++line_;
        if (height <= bodyBottom_ - y_ + kEps) {
            Emit(ops, y_);
            y_ += height;
            pageHasBody_ = true;
            return;
        }
        // Moving helps only if this page already has body content and an empty page has the room.
        // Otherwise the band is cut below, starting in the space left here.
        if (pageHasBody_ && height <= bodyBottom_ - bodyTop_ + kEps) {
            NewPage();
            Emit(ops, y_);
            y_ += height;
            pageHasBody_ = true;
            return;
        }
        for (;;) {
            const double room = bodyBottom_ - y_;
            std::vector<PendingOp> fit, rest;
            // An operation stays if its lower edge fits, so a text line is not split. A tall
            // element is pushed on whole, even when others beside it stay.
            for (PendingOp& p : ops)
                (p.Op.Y + p.Op.Height <= room + kEps ? fit : rest).push_back(std::move(p));
            if (fit.empty() && !pageHasBody_ && !rest.empty()) {
                // Nothing fits even an empty page: print the first piece anyway, so that the report ends.
                auto first = std::min_element(rest.begin(), rest.end(),
                                              [](const PendingOp& a, const PendingOp& b) { return a.Op.Y < b.Op.Y; });
                fit.push_back(std::move(*first));
                rest.erase(first);
            }
            Emit(fit, y_);
            pageHasBody_ = pageHasBody_ || !fit.empty();
            if (rest.empty()) {
                // The band's blank tail is dropped at the page's end instead of being carried to
                // the next page.
                y_ += std::min(height, room);
                return;
            }
            NewPage();
            // The remainder moves up so that its highest operation starts at zero. With lines of
            // 5, a height of 250 and room for 100, the first 20 lines stay, the shift is 100 and a
            // height of 150 is left.
            double shift = std::numeric_limits<double>::infinity();
            for (const PendingOp& p : rest)
                shift = std::min(shift, p.Op.Y);
            for (PendingOp& p : rest)
                p.Op.Y -= shift;
            height -= shift;
            ops = std::move(rest);
            if (height <= bodyBottom_ - y_ + kEps) {
                Emit(ops, y_);
                y_ += height;
                pageHasBody_ = true;
                return;
            }
        }
    }

    // Places the band first, then runs its sub-reports one after another from where the band
    // ended. The band's pipeline becomes the master whose current row selects their rows.
    void PrintBand(const TReportBand& band, TReportPipeline* pipe) {
        double h = 0;
        auto ops = BuildBand(band, pipe, h);
        Place(std::move(ops), h);
        for (const TReportElement& e : band.Elements) {
            if (e.Kind != TElementKind::SubReport || !e.Visible || (e.DrillDown && !e.Expanded))
                continue;
            // The handler runs before the section reads its link values or rewinds its pipeline,
            // so it can still prepare the data.
            Fire(events_ ? &events_->BeforePrint : nullptr, e.Name);
            RunSection(e.Bands, Pipe(e.Pipeline), &e, pipe);
        }
    }

    // Every sum element of the bands, with the group level that resets it (-1: the whole section).
    void CollectSums(const std::vector<TReportBand>& bands, const std::vector<std::string>& groups,
                     std::vector<std::pair<const TReportElement*, int>>& sums) {
        for (const TReportBand& b : bands) {
            // A sum in a group band belongs to the group at that position in the list, 0 being the
            // outermost. One in another band keeps -1, which the resets at a group change leave
            // alone.
            int level = -1;
            if (b.Kind == TBandKind::GroupFooter || b.Kind == TBandKind::GroupHeader)
                level =
                    static_cast<int>(std::find(groups.begin(), groups.end(), UpperCase(b.GroupField)) - groups.begin());
            for (const TReportElement& e : b.Elements)
                if (e.Kind == TElementKind::Sum)
                    sums.emplace_back(&e, level);
        }
    }

    void RunSection(const std::vector<TReportBand>& bands, TReportPipeline* pipe, const TReportElement* link,
                    TReportPipeline* master) {
        // The order in which group fields first appear in the bands sets the nesting, outermost
        // first. A header and a footer with the same field share a level.
        std::vector<std::string> groups;
        for (const TReportBand& b : bands)
            if ((b.Kind == TBandKind::GroupHeader || b.Kind == TBandKind::GroupFooter) &&
                std::find(groups.begin(), groups.end(), UpperCase(b.GroupField)) == groups.end())
                groups.push_back(UpperCase(b.GroupField));
        // An empty group name selects the bands of that kind without looking at their group field.
        auto bandsOf = [&](TBandKind kind, const std::string& group) {
            std::vector<const TReportBand*> out;
            for (const TReportBand& b : bands)
                if (b.Kind == kind && (group.empty() || UpperCase(b.GroupField) == group))
                    out.push_back(&b);
            return out;
        };
        std::vector<std::pair<const TReportElement*, int>> sums;
        CollectSums(bands, groups, sums);
        // The sums restart with the section, so a sub-report begins at zero for each master row.
        // Those of nested sub-reports are left to their own RunSection.
        for (const auto& [e, level] : sums)
            sums_[e] = Accumulator{};
        std::vector<const TReportElement*> variables;
        for (const TReportBand& b : bands)
            for (const TReportElement& e : b.Elements)
                if (e.Kind == TElementKind::Variable) {
                    variables.push_back(&e);
                    if (e.Calc == "sum")
                        variables_[e.Name] = Variant();
                }

        for (const TReportBand* b : bandsOf(TBandKind::Title, {}))
            PrintBand(*b, pipe);
        // The column headings follow the title and head the body of every later page up to the summary.
        const bool columnHeader = !link && columnHeader_;
        if (columnHeader) {
            PrintBand(*columnHeader_, pipe);
            // Set after the headings are printed: if printing them opened a new page with the flag
            // already on, they would appear there twice.
            columnHeaderOn_ = true;
        }

        // A section without a pipeline prints its detail bands once.
        if (!pipe) {
            for (const TReportBand* b : bandsOf(TBandKind::Detail, {}))
                PrintBand(*b, nullptr);
        } else {
            // Detail and master fields pair up by position. The master values are read once as
            // text, before the loop, and each detail row is compared with them.
            std::vector<std::string> detailFields, masterValues;
            if (link) {
                detailFields = SplitFields(link->DetailFields);
                for (const std::string& f : SplitFields(link->MasterFields))
                    masterValues.push_back(master ? master->Value(f).AsString() : std::string());
            }
            // Without link fields every row passes, so the section prints its whole pipeline.
            auto linked = [&]() {
                for (size_t i = 0; i < detailFields.size(); ++i)
                    if (pipe->Value(detailFields[i]).AsString() != masterValues[i])
                        return false;
                return true;
            };
            auto footers = [&](size_t from) {
                // Closes groups from the innermost outwards: with three groups and from at 1,
                // level 2 is closed before level 1.
                for (size_t g = groups.size(); g-- > from;)
                    for (const TReportBand* b : bandsOf(TBandKind::GroupFooter, groups[g]))
                        PrintBand(*b, pipe);
            };
            // Run has already rewound the main pipeline.
            if (pipe != main_)
                pipe->First();
            std::vector<std::string> keys(groups.size());
            // A group kept together measures its rows ahead: the group keys of every row, read once.
            bool together = false;
            for (size_t g = 0; g < groups.size(); ++g)
                for (const TReportBand* b : bandsOf(TBandKind::GroupHeader, groups[g]))
                    together = together || b->KeepTogether;
            std::vector<std::pair<bool, std::vector<std::string>>> ahead;
            if (together) {
                // A row's place in this list must match the index of the main loop, so unlinked
                // rows are stored too, marked as such, and the pipeline is rewound afterwards.
                for (pipe->First(); !pipe->Eof(); pipe->Next()) {
                    std::vector<std::string> k(groups.size());
                    for (size_t g = 0; g < groups.size(); ++g)
                        k[g] = pipe->Value(groups[g]).AsString();
                    ahead.emplace_back(linked(), std::move(k));
                }
                pipe->First();
            }
            // The designed height of the group of level g from row `from` on: its headers and footers and those of
            // the groups inside it, and every row of it.
            auto groupHeight = [&](size_t level, size_t from, const std::vector<std::string>& now) {
                // Uses designed heights, so stretched memos and sub-reports are not counted. A
                // header of 8, a footer of 6 and four rows of 5 make 34. Inner headers and footers
                // are counted once, however often they repeat.
                double height = 0;
                for (size_t g = level; g < groups.size(); ++g) {
                    for (const TReportBand* b : bandsOf(TBandKind::GroupHeader, groups[g]))
                        height += b->Height;
                    for (const TReportBand* b : bandsOf(TBandKind::GroupFooter, groups[g]))
                        height += b->Height;
                }
                double detail = 0;
                for (const TReportBand* b : bandsOf(TBandKind::Detail, {}))
                    detail += b->Height;
                for (size_t j = from; j < ahead.size(); ++j) {
                    if (!ahead[j].first)
                        continue;
                    // A row belongs to the group only if the outer keys match as well, so level +
                    // 1 keys are compared.
                    if (!std::equal(now.begin(), now.begin() + static_cast<long>(level) + 1, ahead[j].second.begin()))
                        break;
                    height += detail;
                }
                return height;
            };
            // The index counts the rows passed, unlinked ones included; previous is the index of
            // the last printed row, or -1 before the first.
            int index = 0, previous = -1;
            for (; !pipe->Eof(); pipe->Next(), ++index) {
                if (!linked())
                    continue;
                std::vector<std::string> now(groups.size());
                for (size_t g = 0; g < groups.size(); ++g)
                    now[g] = pipe->Value(groups[g]).AsString();
                // Finds the outermost group that changed. From South, A to South, B the level is
                // 1; from South, A to North, A it is 0, so the inner group restarts although its
                // own key is the same.
                size_t level = 0;
                if (previous >= 0)
                    while (level < groups.size() && now[level] == keys[level])
                        ++level;
                if (previous >= 0 && level < groups.size()) {
                    // The footers show the last row of their group.
                    for (int k = index; k > previous; --k)
                        pipe->Prior();
                    footers(level);
                    for (int k = previous; k < index; ++k)
                        pipe->Next();
                }
                if (previous < 0 || level < groups.size()) {
                    // The reset comes after the footers have printed the old totals and before
                    // this row is added. It covers the changed level and those inside it; outer
                    // groups and section totals go on.
                    for (const auto& [e, l] : sums)
                        if (l >= static_cast<int>(level))
                            sums_[e] = Accumulator{};
                    const size_t from = previous < 0 ? 0 : level;
                    bool newPage = false;
                    // One page break serves all the headers opened by this row, and a page still
                    // without body content is used as it is.
                    for (size_t g = from; g < groups.size(); ++g)
                        for (const TReportBand* b : bandsOf(TBandKind::GroupHeader, groups[g]))
                            newPage = newPage || b->NewPage;
                    if (newPage && pageHasBody_)
                        NewPage();
                    for (size_t g = from; g < groups.size(); ++g)
                        for (const TReportBand* b : bandsOf(TBandKind::GroupHeader, groups[g])) {
                            // With a KeepSpace of 40 and 30 left, the header starts a new page.
                            if (b->KeepSpace > 0 && pageHasBody_ && bodyBottom_ - y_ < b->KeepSpace - kEps)
                                NewPage();
                            // This looks ahead from the current row. A group taller than a page
                            // also starts on a new one and then flows on, and the body test
                            // prevents a second break on a page that is still empty.
                            if (b->KeepTogether && pageHasBody_ &&
                                bodyBottom_ - y_ < groupHeight(g, static_cast<size_t>(index), now) - kEps)
                                NewPage();
                            PrintBand(*b, pipe);
                        }
                }
                keys = std::move(now);
                // Adding comes before the detail bands, so a sum placed in one shows a running
                // total that includes its own row.
                for (const auto& [e, l] : sums)
                    sums_[e].Add(ValueOf(e, pipe));
                for (const TReportElement* e : variables) {
                    // Null values are skipped, so the variable stays empty, and shows its own
                    // text, until the first value arrives. The Calc handler runs after the
                    // addition and sees the new total.
                    if (e->Calc == "sum") {
                        Variant& v = variables_[e->Name];
                        const Variant x = ValueOf(e, pipe);
                        if (!x.IsClear())
                            v = Variant((v.IsClear() ? 0.0 : v.AsDouble()) + x.AsDouble());
                    }
                    Fire(events_ ? &events_->Calc : nullptr, e->Name);
                }
                for (const TReportBand* b : bandsOf(TBandKind::Detail, {}))
                    PrintBand(*b, pipe);
                previous = index;
            }
            // If no linked row was found, no group was opened and no footer is due; the title and
            // summary bands still print.
            if (previous >= 0) {
                // After the last Next the last row is still current; step back to the last linked one.
                for (int k = index - 1; k > previous; --k)
                    pipe->Prior();
                footers(0);
            }
        }
        // Switched off before the summary, so that pages opened by it do not start with column
        // headings.
        if (columnHeader)
            columnHeaderOn_ = false;
        for (const TReportBand* b : bandsOf(TBandKind::Summary, {}))
            PrintBand(*b, pipe);
    }

    Variant ValueOf(const TReportElement* e, TReportPipeline* pipe) {
        TReportPipeline* p = e->Pipeline.empty() ? pipe : Pipe(e->Pipeline);
        return p->Value(e->Field);
    }

    const TReportTemplate& t_;
    TDateTime now_;
    TextMeasure measure_;
    std::map<std::string, TReportPipeline*> pipes_;
    std::map<std::string, std::shared_ptr<const std::string>> pictures_;
    std::map<const TReportElement*, Accumulator> sums_;
    TReportEvents* events_;
    // sumValues_ holds the copies that ValueByName hands out. Map entries keep their address as
    // others are added, so the pointers given to handlers stay valid.
    std::map<std::string, Variant> variables_, sumValues_;
    std::map<std::string, const TReportElement*> namedSums_;
    // Page index, operation index and label of each page count to be completed by Run.
    std::vector<std::tuple<int, int, std::string>> pageCountOps_;
    TRenderedReport out_;
    TReportPipeline* main_ = nullptr;
    const TReportBand* pageHeader_ = nullptr;
    const TReportBand* pageFooter_ = nullptr;
    const TReportBand* columnHeader_ = nullptr;
    bool columnHeaderOn_ = false; // new pages start with the column headings
    bool continuous_ = false;
    bool pageHasBody_ = false;
    // Next free position and the limits of the body on the current page, in template units;
    // NewPage sets all three.
    double y_ = 0, bodyTop_ = 0, bodyBottom_ = 0;
    int line_ = 0;
};

} // namespace

// The events may be null, in which case no handlers run. Unknown pipelines and unreadable picture
// files end the rendering with EReportError.
TRenderedReport RenderReport(const TReportTemplate& t, const std::vector<TReportPipeline*>& pipelines,
                             TDateTime printTime, TReportEvents* events) {
    return Renderer(t, pipelines, printTime, events).Run();
}

double ReportUnitWidthMm(const TRenderedReport& r) {
    return r.IsText ? kCellWidthMm : 1;
}

double ReportUnitHeightMm(const TRenderedReport& r) {
    return r.IsText ? kCellHeightMm : 1;
}

double ReportPageWidthMm(const TRenderedReport& r) {
    return r.PageWidth * ReportUnitWidthMm(r);
}

double ReportPageHeightMm(const TRenderedReport& r, int page) {
    double lines = r.PageHeight;
    if (lines <= 0) {
        lines = 1;
        for (const TDrawOp& op : r.Pages.at(page).Ops)
            lines = std::max(lines, op.Y + std::max(op.Height, 1.0));
    }
    return lines * ReportUnitHeightMm(r);
}

void PaintReportChart(QPainter& painter, const QRectF& rect, const TReportChartDrawing& chart, double pxPerMm) {
    constexpr double kDotsMm = 8;
    // The chart is laid out in units of 8 dots a millimetre and then scaled, so its proportions
    // are the same on every device. At 24 pixels a millimetre the scale is 3.
    const double escala = pxPerMm / kDotsMm;
    painter.save();
    painter.translate(rect.topLeft());
    painter.scale(escala, escala);
    QFont f(QString::fromStdString(chart.FontName));
    // The size is set in pixels of the same layout units, independent of the device's own
    // resolution: 10 points are 3.53 mm, or 28 dots. Qt needs a pixel size above zero, hence the
    // minimum.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(chart.FontSize * 25.4 / 72 * kDotsMm))));
    f.setBold(chart.Bold);
    painter.setFont(f);
    PaintChart(painter, QRectF(0, 0, rect.width() / escala, rect.height() / escala), chart.Model, chart.Data);
    painter.restore();
}
