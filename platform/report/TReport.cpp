/*
 * Holds a template and its pipelines, renders them into pages and sends the pages to the device
 * named by DeviceType. The last rendering is kept in pages_; loading or setting a template and
 * switching drill-downs drop it, so that Pages renders again on the next call. Print does not
 * reuse it but renders anew on each call, after the device name and the file name have been
 * checked.
 */
#include "platform/report/TReport.h"

#include "platform/report/ReportError.h"
#include "platform/report/ReportFileDevices.h"
#include "platform/report/ReportGraphicDevices.h"
#include "platform/report/ReportPipeline.h"
#include "platform/report/ReportPrinting.h"
#include "platform/report/ReportRenderer.h"
#include "platform/report/ReportTextGrid.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 9> kDevices{"Screen",        "Printer", "PDFFile",   "GraphicFile",   "HTMLFile",
                                                   "HTMLLayerFile", "RTFFile", "ExcelFile", "ReportTextFile"};
constexpr std::array<std::string_view, 3> kUnavailable{"LotusFile", "QuattroFile", "ArchiveFile"};

// Descends into plain sub-reports too, since a drill-down may be nested in one; their own Expanded
// flag stays as it was.
void ForEachSubReport(std::vector<TReportBand>& bands, bool expanded) {
    for (TReportBand& b : bands)
        for (TReportElement& e : b.Elements)
            if (e.Kind == TElementKind::SubReport) {
                if (e.DrillDown)
                    e.Expanded = expanded;
                ForEachSubReport(e.Bands, expanded);
            }
}

bool AnyDrillDown(const std::vector<TReportBand>& bands) {
    for (const TReportBand& b : bands)
        for (const TReportElement& e : b.Elements)
            if (e.Kind == TElementKind::SubReport && (e.DrillDown || AnyDrillDown(e.Bands)))
                return true;
    return false;
}

} // namespace

TReport::TReport() = default;
TReport::~TReport() = default;

void TReport::LoadFromFile(const std::string& path) {
    // Read into a local first: when the load throws, the template, file name and pages are still
    // the old ones.
    TReportTemplate t = LoadReportTemplate(path);
    template_ = std::move(t);
    fileName_ = path;
    pages_.reset();
}

void TReport::SaveToFile(const std::string& path) {
    SaveReportTemplate(template_, path.empty() ? fileName_ : path);
}

void TReport::SetTemplate(TReportTemplate t) {
    template_ = std::move(t);
    pages_.reset();
}

TReportPipeline& TReport::AddDataSet(const std::string& name, TDataSet& dataSet) {
    AddPipeline(std::make_unique<TDataSetPipeline>(name, dataSet));
    return *pipelines_.back();
}

TReportPipeline& TReport::AddQuery(const std::string& name, TDbQuery& query) {
    AddPipeline(std::make_unique<TQueryPipeline>(name, query));
    return *pipelines_.back();
}

void TReport::AddPipeline(std::unique_ptr<TReportPipeline> pipeline) {
    // The key is taken before the pipeline is moved away. A pipeline of the same name in another
    // case is replaced, so "rows" drops an earlier "ROWS", and a reference AddDataSet or AddQuery
    // returned for the old one is no longer valid. The new one goes to the end of the list.
    const std::string key = UpperCase(pipeline->Name());
    std::erase_if(pipelines_, [&](const auto& p) { return UpperCase(p->Name()) == key; });
    pipelines_.push_back(std::move(pipeline));
}

std::vector<TReportPipeline*> TReport::Pipelines() const {
    std::vector<TReportPipeline*> out;
    for (const auto& p : pipelines_)
        out.push_back(p.get());
    return out;
}

const TRenderedReport& TReport::Render() {
    // The clock is read once and handed to the renderer, so one rendering has one time.
    const TDateTime when = PrintDateTime.Val != 0 ? PrintDateTime : Now();
    // The new pages are complete before they replace the old, so a rendering that throws keeps the
    // previous one. A successful one destroys the previous object, and references to it with it.
    pages_ = std::make_unique<TRenderedReport>(RenderReport(template_, Pipelines(), when, &Events));
    return *pages_;
}

const TRenderedReport& TReport::Pages() {
    return pages_ ? *pages_ : Render();
}

bool TReport::HasDrillDowns() const {
    return AnyDrillDown(template_.Bands);
}

void TReport::SetDrillDowns(bool expanded) {
    ForEachSubReport(template_.Bands, expanded);
    pages_.reset();
}

bool TReport::DeviceAvailable(const std::string& deviceType) {
    return std::find(kDevices.begin(), kDevices.end(), deviceType) != kDevices.end();
}

bool TReport::Print() {
    // Names that are known but not built get their own message, apart from misspelt ones.
    if (std::find(kUnavailable.begin(), kUnavailable.end(), DeviceType) != kUnavailable.end())
        throw EReportError("O dispositivo de relatório " + DeviceType + " não está disponível neste sistema");
    if (!DeviceAvailable(DeviceType))
        throw EReportError("Dispositivo de relatório desconhecido: " + DeviceType);
    const bool toFile = DeviceType != "Screen" && DeviceType != "Printer";
    if (toFile && TextFileName.empty())
        throw EReportError("Nenhum arquivo indicado para o dispositivo " + DeviceType);
    if (DeviceType == "ReportTextFile" && !template_.IsText) {
        // A graphic template is laid out again on the character grid, so that memos wrap at its columns.
        const TDateTime when = PrintDateTime.Val != 0 ? PrintDateTime : Now();
        // This rendering is not stored: pages_ keeps the graphic layout, if there is one. A
        // template that is already text skips this branch and reaches ExportText at the end of the
        // chain.
        ExportText(RenderReport(TextGridTemplate(template_), Pipelines(), when, &Events), TextFileName);
        return true;
    }
    const TRenderedReport& r = Render();
    const std::string title = Name.empty() ? template_.Name : Name;
    if (DeviceType == "Screen") {
        if (!OnScreen)
            throw EReportError("O relatório " + title + " não tem visualizador");
        OnScreen(r);
    } else if (DeviceType == "Printer") {
        TPrintJob job;
        job.PrinterName = PrinterName;
        job.Title = title;
        job.ShowDialog = ShowPrintDialog;
        job.AllowPrintToFile = AllowPrintToFile;
        // The one device whose answer is passed on, since its dialog can be cancelled; the others
        // return true or throw.
        return PrintReportPages(r, job);
    } else if (DeviceType == "PDFFile") {
        ExportPdf(r, TextFileName, title);
    } else if (DeviceType == "GraphicFile") {
        ExportGraphicFiles(r, TextFileName, GraphicResolution);
    } else if (DeviceType == "HTMLFile") {
        ExportHtml(r, TextFileName, title);
    } else if (DeviceType == "HTMLLayerFile") {
        ExportHtmlLayer(r, TextFileName, title);
    } else if (DeviceType == "RTFFile") {
        ExportRtf(r, TextFileName);
    } else if (DeviceType == "ExcelFile") {
        ExportXlsx(r, TextFileName, title);
    } else {
        ExportText(r, TextFileName);
    }
    return true;
}

namespace {

// Depth first in template order: an element is tested before its own bands, and the first match
// wins. Unlike pipeline names, these compare with case.
const TReportElement* FindIn(const std::vector<TReportBand>& bands, const std::string& name) {
    for (const TReportBand& b : bands)
        for (const TReportElement& e : b.Elements) {
            if (e.Name == name)
                return &e;
            if (const TReportElement* d = FindIn(e.Bands, name))
                return d;
        }
    return nullptr;
}

} // namespace

const TReportElement* TReport::FindComponent(const std::string& name) const {
    // An empty name would otherwise match the first unnamed element.
    return name.empty() ? nullptr : FindIn(template_.Bands, name);
}
