/*
 * Turns the drawing operations of a rendered report into QPainter calls, and uses them to write a
 * PDF or one picture per page. Both exports hand their writer to RunGraphicJob, and both writers
 * end in PaintReportPage, which knows the device only through the painter and the pixels per
 * millimetre. Positions and sizes are scaled there from report units, while pen widths and corner
 * radii are already in millimetres. A file that cannot be created or saved raises EReportError.
 */
#include "platform/report/ReportGraphicDevices.h"

#include "platform/report/ReportChart.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportRenderer.h"
#include "platform/report/ReportThread.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>
#include <filesystem>

namespace {

// Text sits at the top of its box whatever the horizontal alignment. The return after the switch
// serves a value outside the three cases.
Qt::Alignment AlignOf(const TDrawOp& op) {
    Qt::Alignment a = Qt::AlignTop;
    switch (op.Align) {
    case TTextAlign::Left:
        return a | Qt::AlignLeft;
    case TTextAlign::Center:
        return a | Qt::AlignHCenter;
    case TTextAlign::Right:
        return a | Qt::AlignRight;
    }
    return a;
}

// Fonts are sized so that a point is 1/72 inch at the given scale, whatever the device's own resolution.
class FontCache {
public:
    FontCache(QPainter& p, double pxPerMm) : p_(p) {
        const int dpi = p.device() ? p.device()->logicalDpiY() : 96;
        // Qt turns points into pixels with the device's logical resolution, so the factor cancels
        // that resolution and puts pxPerMm in its place. At 300 dots per inch on a device that
        // reports 96, it is 3.125: a 10 point font is set as 31.25 points, which gives 41.7
        // pixels, or 10/72 inch at 300.
        factor_ = pxPerMm * 25.4 / (dpi > 0 ? dpi : 96);
    }
    void Use(const std::string& name, double size, bool bold, bool italic) {
        // Skips setFont while consecutive texts share a font. Without valid_ a first request equal
        // to the initial member values would be taken as already set.
        if (valid_ && name == name_ && size == size_ && bold == bold_ && italic == italic_)
            return;
        valid_ = true;
        name_ = name;
        size_ = size;
        bold_ = bold;
        italic_ = italic;
        QFont f(QString::fromStdString(name));
        f.setPointSizeF(size * factor_);
        f.setBold(bold);
        f.setItalic(italic);
        p_.setFont(f);
    }

private:
    QPainter& p_;
    double factor_;
    bool valid_ = false;
    std::string name_;
    double size_ = 0;
    bool bold_ = false, italic_ = false;
};

} // namespace

void PaintReportPage(QPainter& p, const TRenderedReport& r, int page, double pxPerMm) {
    // Width and height have separate scales because a text report counts in columns and lines,
    // whose cells need not be square.
    const double ux = ReportUnitWidthMm(r) * pxPerMm;
    const double uy = ReportUnitHeightMm(r) * pxPerMm;
    FontCache fonts(p, pxPerMm);
    // Text reports draw their character grid in a fixed-pitch font that fills a cell.
    const double textFontSize = 25.4 / 6 * 72 / 25.4 * 0.8;
    p.setPen(Qt::black);
    // The page index is zero-based, and at() throws std::out_of_range for a page that does not
    // exist.
    for (const TDrawOp& op : r.Pages.at(page).Ops) {
        const QRectF rect(op.X * ux, op.Y * uy, op.Width * ux, op.Height * uy);
        switch (op.Kind) {
        // For text reports textFontSize comes to 9.6 points: a line at six to the inch is 12
        // points high, and the font takes 80 percent of it.
        case TDrawKind::Text: {
            if (r.IsText)
                fonts.Use("DejaVu Sans Mono", textFontSize, op.Bold, op.Italic);
            else
                fonts.Use(op.FontName, op.FontSize, op.Bold, op.Italic);
            const QString text = QString::fromStdString(op.Text);
            // A text without a size has no box to align in, so it starts at its position, left
            // aligned, in a rectangle too large to limit it. A sized text is kept on one line and
            // may run past its box, as TextDontClip is set.
            if (op.Width <= 0 || op.Height <= 0) {
                p.drawText(QRectF(rect.x(), rect.y(), 1e6, 1e6), Qt::AlignTop | Qt::AlignLeft | Qt::TextDontClip, text);
            } else {
                p.drawText(rect, AlignOf(op) | Qt::TextSingleLine | Qt::TextDontClip, text);
            }
            break;
        }
        case TDrawKind::Line:
            // The pen never gets thinner than one pixel: 0.2 mm is 0.76 pixels at 96 dots per inch
            // and is raised to 1, but 4.7 at 600 and kept. Plain black is restored afterwards
            // because the texts that follow draw with the same pen.
            p.setPen(QPen(Qt::black, std::max(1.0, op.PenWidth * pxPerMm)));
            p.drawLine(QPointF(rect.left(), rect.top()), QPointF(rect.right(), rect.bottom()));
            p.setPen(Qt::black);
            break;
        case TDrawKind::Rectangle:
            p.setPen(QPen(Qt::black, std::max(1.0, op.PenWidth * pxPerMm)));
            p.setBrush(Qt::NoBrush);
            if (op.Radius > 0)
                p.drawRoundedRect(rect, op.Radius * pxPerMm, op.Radius * pxPerMm);
            else
                p.drawRect(rect);
            p.setPen(Qt::black);
            break;
        case TDrawKind::Barcode: {
            // The modules share the width evenly: "1101" across 40 pixels gives 10 each, with bars
            // at 0 to 20 and 30 to 40. The minimum of 1 avoids a division by zero for an empty
            // text, for which the loop does not run.
            const double module = rect.width() / static_cast<double>(std::max<size_t>(1, op.Text.size()));
            for (size_t i = 0; i < op.Text.size();) {
                size_t end = i;
                // Equal neighbours are joined into one rectangle, so that a wide bar shows no
                // seams where module edges fall between pixels.
                while (end < op.Text.size() && op.Text[end] == op.Text[i])
                    ++end;
                if (op.Text[i] == '1')
                    p.fillRect(QRectF(rect.x() + static_cast<double>(i) * module, rect.y(),
                                      static_cast<double>(end - i) * module, rect.height()),
                               Qt::black);
                i = end;
            }
            break;
        }
        case TDrawKind::Picture: {
            // A chart takes precedence over the encoded picture of the same operation. The pen is
            // reset since the chart is drawn with the same painter.
            if (op.Chart) {
                PaintReportChart(p, rect, *op.Chart, pxPerMm);
                p.setPen(Qt::black);
                break;
            }
            QImage img;
            // Missing or undecodable image bytes leave the area blank and raise nothing. A decoded
            // image is stretched to the rectangle, whatever its own proportions.
            if (op.Picture && img.loadFromData(reinterpret_cast<const uchar*>(op.Picture->data()),
                                               static_cast<int>(op.Picture->size())))
                p.drawImage(rect, img);
            break;
        }
        }
    }
}

namespace {

// Fonts are embedded as subsets by Qt's PDF writer; there is no page background.
void WritePdf(const TRenderedReport& r, const std::string& path, const std::string& title) {
    QPdfWriter writer(QString::fromStdString(path));
    constexpr int dpi = 600;
    writer.setResolution(dpi);
    writer.setTitle(QString::fromStdString(title));
    writer.setCreator(QStringLiteral("Korvel"));
    // The operations' positions already include the page margins, so the writer must not add its
    // own.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // The height is asked for page by page, as pages can differ in length. ExactMatch keeps the
    // size from being replaced by a similar standard one.
    auto pageSize = [&](int i) {
        return QPageSize(QSizeF(ReportPageWidthMm(r), ReportPageHeightMm(r, i)), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    };
    // The size has to be set before the painter begins, because begin opens the first page. For
    // the later pages it is likewise set before newPage.
    writer.setPageSize(pageSize(0));
    QPainter painter;
    if (!painter.begin(&writer))
        throw EReportError("Não foi possível criar o arquivo " + path);
    for (int i = 0; i < r.PageCount(); ++i) {
        if (i > 0) {
            writer.setPageSize(pageSize(i));
            writer.newPage();
        }
        PaintReportPage(painter, r, i, dpi / 25.4);
    }
    if (!painter.end())
        throw EReportError("Não foi possível gravar o arquivo " + path);
}

std::vector<std::string> WriteGraphicFiles(const TRenderedReport& r, const std::string& path, int dpi) {
    std::vector<std::string> files;
    const double pxPerMm = dpi / 25.4;
    for (int i = 0; i < r.PageCount(); ++i) {
        // Rounded to whole pixels: 210 mm at 300 dots per inch is 2480.3, so 2480.
        const int w = static_cast<int>(std::lround(ReportPageWidthMm(r) * pxPerMm));
        const int h = static_cast<int>(std::lround(ReportPageHeightMm(r, i) * pxPerMm));
        QImage img(w, h, QImage::Format_RGB32);
        // FontCache reads the image's resolution through the painter's device, so this comes
        // before painting. 300 dots per inch are 11811 per metre.
        img.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
        img.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
        // A new QImage has undefined pixels, so the background must be filled first.
        img.fill(Qt::white);
        {
            // The inner block ends the painter before the image is saved.
            QPainter painter(&img);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            PaintReportPage(painter, r, i, pxPerMm);
        }
        const std::string name = GraphicFileName(path, i + 1);
        // With no format given, Qt picks it from the file extension; 90 is the quality for formats
        // that have one.
        if (!img.save(QString::fromStdString(name), nullptr, 90))
            throw EReportError("Não foi possível gravar o arquivo " + name);
        files.push_back(name);
    }
    return files;
}

} // namespace

void ExportPdf(const TRenderedReport& r, const std::string& path, const std::string& title) {
    RunGraphicJob([&] { WritePdf(r, path, title); });
}

std::vector<std::string> ExportGraphicFiles(const TRenderedReport& r, const std::string& path, int dpi) {
    std::vector<std::string> files;
    // The job fills a local by reference, so RunGraphicJob has to finish it before returning.
    RunGraphicJob([&] { files = WriteGraphicFiles(r, path, dpi); });
    return files;
}

std::string GraphicFileName(const std::string& path, int page) {
    char number[16];
    std::snprintf(number, sizeof number, "%05d", page);
    std::string name = path;
    // The last mark in the path is replaced, the lower-case one being looked for first. Without a
    // mark, page 3 of report.png becomes report00003.png. Numbers above 99999 simply take more
    // digits.
    for (const char* mark : {"xxxxx", "XXXXX"}) {
        const auto at = name.rfind(mark);
        if (at != std::string::npos)
            return name.replace(at, 5, number);
    }
    std::filesystem::path p(path);
    return (p.parent_path() / (p.stem().string() + number + p.extension().string())).string();
}
