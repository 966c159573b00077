#pragma once

#include "platform/data/TDataSet.h"
#include "platform/ui/chart/TChartModel.h"

#include <QWidget>

// A chart on a form: paints its model and repaints when the model's dataset changes. Call Bind after pointing
// Model.DataSet elsewhere.
class TChart : public QWidget {
public:
    explicit TChart(QWidget* pParent = nullptr);

    TChartModel Model;
    void Bind();
    // The values as painted last (for the form and its tests).
    const TChartData& Painted() const { return painted_; }
    QSize sizeHint() const override { return {400, 300}; }

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    TDataLink link_;
    TChartData painted_;
    bool painting_ = false;
};
