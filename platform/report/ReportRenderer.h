#pragma once

#include "platform/report/ReportPages.h"
#include "platform/rtl/TDateTime.h"

#include <string>
#include <vector>

class TReportPipeline;

// Turns a template and the rows of its pipelines into pages. printTime feeds the date and time values.
// A pipeline or field the template names and the caller did not give raises EReportError.
TRenderedReport RenderReport(const TReportTemplate& t, const std::vector<TReportPipeline*>& pipelines,
                             TDateTime printTime);

// Millimetres of one unit of a rendered report: 1 for graphic reports, a character cell for text ones.
double ReportUnitWidthMm(const TRenderedReport& r);
double ReportUnitHeightMm(const TRenderedReport& r);
// Size of a page in millimetres (a continuous text page is as long as its lines).
double ReportPageWidthMm(const TRenderedReport& r);
double ReportPageHeightMm(const TRenderedReport& r, int page);
