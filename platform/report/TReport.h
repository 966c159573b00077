#pragma once

#include "platform/report/ReportPages.h"
#include "platform/report/ReportRenderer.h"
#include "platform/report/ReportTemplate.h"
#include "platform/rtl/TDateTime.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TDataSet;
class TDbQuery;
class TReportPipeline;

// A report: its template, the pipelines its data come from, its last rendering and where it prints.
class TReport {
public:
    TReport();
    ~TReport();
    TReport(const TReport&) = delete;
    TReport& operator=(const TReport&) = delete;

    std::string Name;

    // Reads a template file; one that cannot be read raises EReportError and leaves the report as it was.
    void LoadFromFile(const std::string& path);
    // Writes the template to its file (or another).
    void SaveToFile(const std::string& path);
    void SetTemplate(TReportTemplate t);
    const TReportTemplate& Template() const { return template_; }
    const std::string& TemplateFileName() const { return fileName_; }
    void SetTemplateFileName(std::string path) { fileName_ = std::move(path); }

    // Pipelines by name (names compare without case).
    TReportPipeline& AddDataSet(const std::string& name, TDataSet& dataSet);
    TReportPipeline& AddQuery(const std::string& name, TDbQuery& query);
    void AddPipeline(std::unique_ptr<TReportPipeline> pipeline);
    std::vector<TReportPipeline*> Pipelines() const;

    // Renders the template over the pipelines' current rows; the page count is known afterwards.
    const TRenderedReport& Render();
    // The last rendering, rendering first when there is none.
    const TRenderedReport& Pages();
    int PageCount() { return Pages().PageCount(); }
    // Handlers bound by component name; Value works inside them only.
    TReportEvents Events;
    Variant* Value(const std::string& name) { return Events.Value ? Events.Value(name) : nullptr; }
    // A component of that name anywhere in the template; null when there is none.
    const TReportElement* FindComponent(const std::string& name) const;

    // Time printed by the date and time values; zero takes the time of rendering.
    TDateTime PrintDateTime;

    // Sub-reports with a drill-down: shown expanded or collapsed (the next rendering follows).
    bool HasDrillDowns() const;
    void ExpandDrillDowns() { SetDrillDowns(true); }
    void CollapseDrillDowns() { SetDrillDowns(false); }

    // Where Print sends the report: "Screen", "Printer", "PDFFile", "GraphicFile", "HTMLFile",
    // "HTMLLayerFile", "RTFFile", "ExcelFile", "ReportTextFile".
    std::string DeviceType = "Printer";
    // The file of the file devices; for "GraphicFile" the pattern of the page files (IMGxxxxx.bmp).
    std::string TextFileName;
    bool ShowPrintDialog = true;
    bool AllowPrintToFile = false;
    std::string PrinterName;    // empty: the default queue
    int GraphicResolution = 96; // dots per inch of the page files
    // The "Screen" device hands the rendering to the viewer through this.
    std::function<void(const TRenderedReport&)> OnScreen;

    // Renders and sends the report to its device; false when the print dialog was cancelled.
    bool Print();
    // Whether a device of that name is built here ("LotusFile", "QuattroFile" and "ArchiveFile" are not).
    static bool DeviceAvailable(const std::string& deviceType);

private:
    void SetDrillDowns(bool expanded);

    TReportTemplate template_;
    std::string fileName_;
    std::vector<std::unique_ptr<TReportPipeline>> pipelines_;
    std::unique_ptr<TRenderedReport> pages_;
};
