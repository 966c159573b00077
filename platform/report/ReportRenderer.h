#pragma once

#include "platform/report/ReportPages.h"
#include "platform/rtl/TDateTime.h"

#include "platform/rtl/Variant.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class TReportPipeline;

// The event handlers of a rendering, bound by component name: a sub-report's before print, a variable's print
// (before its text is taken), calculation (at every row of its section, after its own "sum") and text.
struct TReportEvents {
    std::map<std::string, std::function<void()>> BeforePrint, Print, Calc;
    std::map<std::string, std::function<void(std::string&)>> GetText;
    // Set while a rendering runs: the value of the variable or sum of that name; null when there is none.
    std::function<Variant*(const std::string&)> Value;
};

// Turns a template and the rows of its pipelines into pages. printTime feeds the date and time values.
// A pipeline or field the template names and the caller did not give raises EReportError.
TRenderedReport RenderReport(const TReportTemplate& t, const std::vector<TReportPipeline*>& pipelines,
                             TDateTime printTime, TReportEvents* events = nullptr);

// Millimetres of one unit of a rendered report: 1 for graphic reports, a character cell for text ones.
double ReportUnitWidthMm(const TRenderedReport& r);
double ReportUnitHeightMm(const TRenderedReport& r);
// Size of a page in millimetres (a continuous text page is as long as its lines).
double ReportPageWidthMm(const TRenderedReport& r);
double ReportPageHeightMm(const TRenderedReport& r, int page);
