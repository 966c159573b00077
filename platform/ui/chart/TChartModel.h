#pragma once

#include <QColor>

#include <string>
#include <vector>

class TDataSet;

enum class TChartSeriesKind { Bar, Line };

// One series: the values of a column of the chart's dataset, drawn as bars or as a line.
struct TChartSeries {
    std::string Title;
    std::string ValueField;
    TChartSeriesKind Kind = TChartSeriesKind::Bar;
    QColor Color = Qt::blue;
    bool Visible = true;
    // Each value written over its bar or point, in the number format given (empty: as the left axis writes it).
    bool Marks = false;
    std::string ValueFormat;
};

// The values a chart shows: one label per row, per series one value per row.
struct TChartData {
    std::vector<std::string> Labels;
    std::vector<std::vector<double>> Values;
};

// A chart bound to a dataset: the rows are the categories, labelled by LabelField; each series reads its column.
class TChartModel {
public:
    std::string Title;
    std::string LabelField;
    std::vector<TChartSeries> Series;
    bool LegendVisible = true; // below the chart
    int LabelAngle = 90;       // degrees, 0 or 90
    double LeftAxisStep = 0;   // 0: chosen from the values
    TDataSet* DataSet = nullptr;

    TChartSeries& AddSeries(std::string pTitle, std::string pField, TChartSeriesKind pKind, QColor pColor);
    // Null when no series has that title.
    TChartSeries* FindSeries(const std::string& pTitle);

    // The rows of the dataset (none when it is closed or missing); the current row stays current. A label or series
    // column the dataset lacks raises an error naming it.
    TChartData Read() const;
};
