#pragma once

#include "platform/report/ReportPages.h"

#include <string>
#include <vector>

class QPainter;

// Draws one page with pxPerMm device pixels per millimetre, from the painter's origin.
void PaintReportPage(QPainter& painter, const TRenderedReport& r, int page, double pxPerMm);
// One PDF file, a page per page.
void ExportPdf(const TRenderedReport& r, const std::string& path, const std::string& title);
// A picture file per page; "xxxxx" in the name (IMGxxxxx.bmp) becomes the page number (IMG00001.bmp),
// a name without it gets the number before its extension. The format follows the extension (.bmp, .jpg, .png).
// Returns the files written.
std::vector<std::string> ExportGraphicFiles(const TRenderedReport& r, const std::string& path, int dpi);
// The name of the file of one page (1-based) under the rule above.
std::string GraphicFileName(const std::string& path, int page);
