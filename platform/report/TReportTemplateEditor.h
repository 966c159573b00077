#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class TReport;
class TReportViewer;

// Edits a report's template file as text: a syntax check, a preview rendered on demand over the
// report's pipelines, and saving back to the template file (which the report then uses).
class TReportTemplateEditor : public QDialog {
public:
    explicit TReportTemplateEditor(TReport& report, QWidget* parent = nullptr);

    QString Text() const;
    void SetText(const QString& text);
    // True when the text is a template; the status line shows the result or the error.
    bool CheckSyntax();
    // Renders the text into the preview; false (and the error in the status line) when it cannot.
    bool Preview();
    // Checks the text, writes it to the template file and loads it into the report.
    bool Save();
    QString StatusText() const;
    TReportViewer& PreviewViewer() { return *viewer_; }

private:
    TReport& report_;
    QPlainTextEdit* editor_;
    TReportViewer* viewer_;
    QLabel* status_;
};
