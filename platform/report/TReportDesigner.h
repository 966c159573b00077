#pragma once

#include <functional>
#include <string>

class QWidget;
class TReport;
class TReportTemplateEditor;

// The template editor as a component of a report form: it edits the template file of the report it serves.
class TReportDesigner {
public:
    explicit TReportDesigner(TReport* report = nullptr) : Report(report) {}

    std::string Name;
    TReport* Report;
    // Extension and filter of the template files the designer offers ("Title|*.ext|...").
    std::string DefaultExtension;
    std::string FileFilter;

    // Opens the editor on the report's template file and returns when it is closed.
    void ShowModal(QWidget* parent = nullptr);
};

// Works the editor in place of the user: receives it instead of showing it.
using TDesignerAnswerer = std::function<void(TReportTemplateEditor&)>;
TDesignerAnswerer SetDesignerAnswerer(TDesignerAnswerer answerer);
