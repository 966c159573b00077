#include "platform/ui/TChart.h"

#include "platform/ui/chart/PaintChart.h"

#include <QPainter>

TChart::TChart(QWidget* pParent) : QWidget(pParent) {
    setAutoFillBackground(false);
}

void TChart::Bind() {
    link_.Reset();
    if (Model.DataSet)
        link_ = TDataLink(*Model.DataSet, [this](TDataEvent pEvento, TField*) {
            // reading the rows for the painting moves the cursor: that is no change to show
            if (!painting_ && pEvento != deDataSetScroll)
                update();
        });
    update();
}

void TChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    painting_ = true;
    try {
        painted_ = Model.Read();
    } catch (const std::exception&) {
        // a column missing while the dataset is being rebuilt: nothing to show until it is open again
        painted_ = TChartData{};
        painted_.Values.resize(Model.Series.size());
    }
    painting_ = false;
    PaintChart(p, QRectF(rect()), Model, painted_);
}
