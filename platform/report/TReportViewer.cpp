/*
 * Shows one page of a rendering in a scroll area. Page navigation, zoom changes and resizing all
 * end in UpdateScale, which works out the pixels per millimetre, resizes the inner widget and asks
 * for a repaint; the widget then reads the page and scale straight from the viewer. A report
 * reaches the viewer through its OnScreen handler, which SetReport installs.
 */
#include "platform/report/TReportViewer.h"

#include "platform/report/ReportGraphicDevices.h"
#include "platform/report/ReportRenderer.h"
#include "platform/report/TReport.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kBorder = 8; // grey around the page
}

class TReportViewer::Page : public QWidget {
public:
    explicit Page(TReportViewer& viewer) : viewer_(viewer) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(128, 128, 128));
        if (!viewer_.PageCount())
            return;
        const QRect paper(kBorder, kBorder, width() - 2 * kBorder, height() - 2 * kBorder);
        p.fillRect(paper, Qt::white);
        p.translate(paper.topLeft());
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        PaintReportPage(p, viewer_.pages_, viewer_.page_, viewer_.scale_);
    }

private:
    TReportViewer& viewer_;
};

TReportViewer::TReportViewer(QWidget* parent) : QScrollArea(parent), view_(new Page(*this)) {
    setWidget(view_);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setBackgroundRole(QPalette::Dark);
    UpdateScale();
}

TReportViewer::~TReportViewer() {
    // The handler captures this viewer, so it must not outlive it. The report in turn must still
    // exist here, or have been detached with SetReport(nullptr) before.
    if (report_)
        report_->OnScreen = nullptr;
}

void TReportViewer::SetReport(TReport* report) {
    if (report_)
        report_->OnScreen = nullptr;
    report_ = report;
    if (report_)
        report_->OnScreen = [this](const TRenderedReport& pages) { ShowPages(pages); };
}

void TReportViewer::PrintToScreen() {
    if (!report_)
        return;
    report_->DeviceType = "Screen";
    report_->Print();
}

void TReportViewer::ShowPages(const TRenderedReport& pages) {
    // Keeps its own copy, since the report replaces its pages at the next rendering.
    pages_ = pages;
    page_ = 0;
    UpdateScale();
    if (OnPageChange)
        OnPageChange(CurrentPage());
}

void TReportViewer::GotoPage(int page) {
    if (!PageCount())
        return;
    // PriorPage on page 1 asks for 0, which becomes page 1 again, so nothing moves and
    // OnPageChange is not called.
    const int target = std::clamp(page, 1, PageCount()) - 1;
    if (target == page_)
        return;
    page_ = target;
    UpdateScale();
    verticalScrollBar()->setValue(0);
    if (OnPageChange)
        OnPageChange(CurrentPage());
}

void TReportViewer::SetZoomMode(TZoomMode mode) {
    zoom_ = mode;
    if (mode == TZoomMode::Percentage)
        percent_ = 100;
    UpdateScale();
}

void TReportViewer::SetZoomPercentage(int percent) {
    zoom_ = TZoomMode::Percentage;
    percent_ = std::max(percent, 1);
    UpdateScale();
}

double TReportViewer::ActualScale() const {
    return logicalDpiX() / 25.4;
}

int TReportViewer::ZoomPercentage() const {
    return static_cast<int>(std::lround(scale_ / ActualScale() * 100));
}

void TReportViewer::resizeEvent(QResizeEvent* e) {
    QScrollArea::resizeEvent(e);
    UpdateScale();
}

// With nothing loaded, a sheet of 210 by 297 mm stands in. At 96 dots an inch and 100 percent the
// scale is 96 / 25.4 = 3.78, so a 210 mm page takes 794 pixels, and 810 with both borders.
void TReportViewer::UpdateScale() {
    const double w = PageCount() ? ReportPageWidthMm(pages_) : 210;
    const double h = PageCount() ? ReportPageHeightMm(pages_, page_) : 297;
    const QSize room = viewport()->size() - QSize(2 * kBorder, 2 * kBorder);
    switch (zoom_) {
    case TZoomMode::WholePage:
        scale_ = std::min(room.width() / w, room.height() / h);
        break;
    case TZoomMode::PageWidth:
        scale_ = room.width() / w;
        break;
    case TZoomMode::Percentage:
        scale_ = ActualScale() * percent_ / 100.0;
        break;
    }
    // A viewport smaller than the borders gives zero or negative room; the lower bound keeps the
    // widget's size positive.
    scale_ = std::max(scale_, 0.05);
    view_->resize(static_cast<int>(std::lround(w * scale_)) + 2 * kBorder,
                  static_cast<int>(std::lround(h * scale_)) + 2 * kBorder);
    view_->update();
}
