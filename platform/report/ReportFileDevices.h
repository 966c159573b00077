#pragma once

#include "platform/report/ReportPages.h"

#include <string>

// The text-based file devices of a rendered report.

// One flowing HTML file: the printed band lines as table rows.
void ExportHtml(const TRenderedReport& r, const std::string& path, const std::string& title);
// One HTML file with the elements placed absolutely, page by page.
void ExportHtmlLayer(const TRenderedReport& r, const std::string& path, const std::string& title);
// Rich text: a paragraph per band line, the elements at tab stops.
void ExportRtf(const TRenderedReport& r, const std::string& path);
// XLSX workbook: the band lines as rows, the elements in columns by their position.
void ExportXlsx(const TRenderedReport& r, const std::string& path, const std::string& title);
// The report as Windows-1252 text on its character grid; lines end in CR LF, pages of a fixed
// length end in a form feed.
std::string ReportText(const TRenderedReport& r);
void ExportText(const TRenderedReport& r, const std::string& path);
