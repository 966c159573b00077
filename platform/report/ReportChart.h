#pragma once

#include "platform/ui/chart/TChartModel.h"

#include <QRectF>

#include <string>

class QPainter;

// A chart element as rendered: its model, the values read from its pipeline and its font.
struct TReportChartDrawing {
    TChartModel Model;
    TChartData Data;
    std::string FontName;
    double FontSize = 10;
    bool Bold = false;
};

// Paints the chart into the rectangle (device pixels, pxPerMm of them a millimetre) as its picture shows it: laid
// out at 8 dots a millimetre and scaled.
void PaintReportChart(QPainter& painter, const QRectF& rect, const TReportChartDrawing& chart, double pxPerMm);
