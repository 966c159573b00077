#pragma once

#include "platform/ui/chart/TChartModel.h"

#include <QFont>
#include <QPointF>
#include <QRectF>

#include <vector>

class QPainter;

// Where the parts of a chart go inside its rectangle: the title on top, the legend below, the category labels
// under the plot, the left axis beside it.
struct TChartLayout {
    QRectF Title, Plot, Legend;
    double AxisMin = 0, AxisMax = 1, Step = 1;
    std::vector<double> Ticks;                // values of the left axis' marks
    std::vector<std::vector<QRectF>> Bars;    // per series (empty for lines and hidden series), per row
    std::vector<std::vector<QPointF>> Points; // per series (empty for bars and hidden series), per row
    std::vector<QPointF> LabelAnchors;        // per row: the top centre of its label under the plot
    std::vector<QRectF> LegendMarks;          // per series (empty rectangle for a hidden one)
    double LabelLength = 0;                   // room of a category label along its direction
    // The y of a value on the left axis.
    double Y(double pValue) const;
};

TChartLayout LayoutChart(const QRectF& pArea, const TChartModel& pModel, const TChartData& pData, const QFont& pFont);

// Paints the chart of the model's dataset into the rectangle with the painter's font.
void PaintChart(QPainter& pPainter, const QRectF& pArea, const TChartModel& pModel);
void PaintChart(QPainter& pPainter, const QRectF& pArea, const TChartModel& pModel, const TChartData& pData);
