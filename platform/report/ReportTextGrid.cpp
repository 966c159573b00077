/*
 * Converts a graphic template in millimetres to a character grid, working on a copy. Page sizes
 * and margins are rounded to whole cells, then bands are placed recursively, sub-reports included.
 */
#include "platform/report/ReportTextGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kCellWidthMm = 2.54;
constexpr double kCellHeightMm = 25.4 / 6;
constexpr double kSameRowMm = 1.0;

double Columns(double mm) {
    return static_cast<double>(std::lround(mm / kCellWidthMm));
}

double Lines(double mm) {
    return static_cast<double>(std::lround(mm / kCellHeightMm));
}

void PlaceBands(std::vector<TReportBand>& bands);

void PlaceBand(TReportBand& band) {
    std::vector<double> tops;
    for (const TReportElement& e : band.Elements)
        if (e.Kind != TElementKind::SubReport)
            tops.push_back(e.Y);
    std::sort(tops.begin(), tops.end());
    tops.erase(std::unique(tops.begin(), tops.end()), tops.end());
    std::vector<double> lines(tops.size());
    double rowTop = -std::numeric_limits<double>::infinity();
    double line = -1;
    for (size_t i = 0; i < tops.size(); ++i) {
        if (tops[i] - rowTop > kSameRowMm) {
            line = std::max(Lines(tops[i]), line + 1);
            rowTop = tops[i];
        }
        lines[i] = line;
    }
    for (TReportElement& e : band.Elements) {
        if (e.Kind == TElementKind::SubReport) {
            e.Y = 0;
            PlaceBands(e.Bands);
        } else {
            // The exact top is found because it was collected above and has not changed since.
            e.Y = lines[std::lower_bound(tops.begin(), tops.end(), e.Y) - tops.begin()];
        }
        e.X = Columns(e.X);
        e.Width = Columns(e.Width);
        e.Height = e.Height > 0 ? std::max(1.0, Lines(e.Height)) : 0;
    }
    // Rows pushed down may need more lines than the rounded height, so the band grows to hold
    // them.
    band.Height = std::max(Lines(band.Height), line + 1);
    band.KeepSpace = band.KeepSpace > 0 ? Lines(band.KeepSpace) : 0;
}

void PlaceBands(std::vector<TReportBand>& bands) {
    for (TReportBand& b : bands)
        PlaceBand(b);
}

} // namespace

TReportTemplate TextGridTemplate(const TReportTemplate& graphic) {
    if (graphic.IsText)
        return graphic;
    TReportTemplate t = graphic;
    t.IsText = true;
    t.FromMillimetres = true;
    t.Columns = static_cast<int>(Columns(EffectivePageWidth(graphic)));
    t.PageWidth = t.Columns;
    t.PageHeight = EffectivePageHeight(graphic) > 0 ? Lines(EffectivePageHeight(graphic)) : 0;
    // The effective sizes above are already swapped; keeping the flag would swap them again.
    t.Landscape = false;
    t.MarginLeft = Columns(graphic.MarginLeft);
    t.MarginRight = Columns(graphic.MarginRight);
    t.MarginTop = Lines(graphic.MarginTop);
    t.MarginBottom = Lines(graphic.MarginBottom);
    PlaceBands(t.Bands);
    return t;
}
