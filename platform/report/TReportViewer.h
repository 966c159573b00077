#pragma once

#include "platform/report/ReportPages.h"

#include <QScrollArea>

#include <functional>

class TReport;

enum class TZoomMode { WholePage, PageWidth, Percentage };

// Shows one page of a rendered report, with page navigation and zoom.
class TReportViewer : public QScrollArea {
public:
    explicit TReportViewer(QWidget* parent = nullptr);
    ~TReportViewer() override;

    // The report's "Screen" device shows here from now on.
    void SetReport(TReport* report);
    TReport* Report() const { return report_; }
    // Renders the report to the screen device and shows its first page.
    void PrintToScreen();
    void ShowPages(const TRenderedReport& pages);
    const TRenderedReport& Pages() const { return pages_; }

    int PageCount() const { return pages_.PageCount(); }
    // 1-based; 0 when nothing is shown.
    int CurrentPage() const { return PageCount() ? page_ + 1 : 0; }
    void FirstPage() { GotoPage(1); }
    void PriorPage() { GotoPage(CurrentPage() - 1); }
    void NextPage() { GotoPage(CurrentPage() + 1); }
    void LastPage() { GotoPage(PageCount()); }
    // Pages outside the report go to the first or the last.
    void GotoPage(int page);

    TZoomMode ZoomMode() const { return zoom_; }
    void SetZoomMode(TZoomMode mode);
    // Shown size against the real size; 100 is the page at its size on the screen.
    int ZoomPercentage() const;
    void SetZoomPercentage(int percent);
    // Screen pixels per millimetre of the page.
    double Scale() const { return scale_; }

    std::function<void(int)> OnPageChange;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    class Page;
    void UpdateScale();
    double ActualScale() const;

    TReport* report_ = nullptr;
    TRenderedReport pages_;
    int page_ = 0;
    TZoomMode zoom_ = TZoomMode::WholePage;
    int percent_ = 100;
    double scale_ = 1;
    Page* view_;
};
