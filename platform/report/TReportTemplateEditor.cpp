/*
 * Builds the dialog that edits a template as text beside a preview, and ties its buttons to the
 * check, preview and save steps. Each step parses the current text afresh and turns an
 * EReportError into the status line and a false result. The preview renders a template of its own
 * and leaves the report's template alone; saving goes through the file, which the report then
 * loads.
 */
#include "platform/report/TReportTemplateEditor.h"

#include "platform/report/ReportError.h"
#include "platform/report/ReportRenderer.h"
#include "platform/report/TReport.h"
#include "platform/report/TReportViewer.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>
#include <sstream>

TReportTemplateEditor::TReportTemplateEditor(TReport& report, QWidget* parent)
    : QDialog(parent), report_(report), editor_(new QPlainTextEdit), viewer_(new TReportViewer), status_(new QLabel) {
    setWindowTitle(QString::fromStdString("Modelo de relatório " +
                                          std::filesystem::path(report.TemplateFileName()).filename().string()));
    resize(1000, 640);
    editor_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The widgets are created without a parent. The splitter adopts the editor and the viewer, and
    // the layout hands the splitter, the buttons and the status label to the dialog, which deletes
    // them.
    auto* splitter = new QSplitter;
    splitter->addWidget(editor_);
    splitter->addWidget(viewer_);
    auto* check = new QPushButton("&Verificar");
    auto* preview = new QPushButton("V&isualizar");
    auto* save = new QPushButton("&Gravar");
    auto* close = new QPushButton("&Fechar");
    connect(check, &QPushButton::clicked, this, [this] { CheckSyntax(); });
    connect(preview, &QPushButton::clicked, this, [this] { Preview(); });
    connect(save, &QPushButton::clicked, this, [this] { Save(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(status_, 1);
    for (QPushButton* b : {check, preview, save, close})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    std::string text;
    std::ifstream in(report.TemplateFileName(), std::ios::binary);
    if (in) {
        std::ostringstream ss;
        ss << in.rdbuf();
        text = ss.str();
    }
    // A file that is not a template (or none yet) starts from the report's own template.
    try {
        // Parsed just to see whether it throws; the result is dropped. A file that cannot be
        // opened comes here as empty text.
        ParseReportTemplate(text, report.TemplateFileName());
    } catch (const EReportError&) {
        text = ReportTemplateText(report.Template());
    }
    editor_->setPlainText(QString::fromStdString(text));
}

QString TReportTemplateEditor::Text() const {
    return editor_->toPlainText();
}

void TReportTemplateEditor::SetText(const QString& text) {
    editor_->setPlainText(text);
}

QString TReportTemplateEditor::StatusText() const {
    return status_->text();
}

bool TReportTemplateEditor::CheckSyntax() {
    try {
        ParseReportTemplate(Text().toStdString(), report_.TemplateFileName());
        status_->setText("Modelo sem erros.");
        return true;
    } catch (const EReportError& e) {
        status_->setText(QString::fromStdString(e.Message()));
        return false;
    }
}

bool TReportTemplateEditor::Preview() {
    try {
        TReportTemplate t = ParseReportTemplate(Text().toStdString(), report_.TemplateFileName());
        // The folder is taken from the report's template, so that the preview renders with the
        // same one as the report.
        t.Folder = report_.Template().Folder;
        const TDateTime when = report_.PrintDateTime.Val != 0 ? report_.PrintDateTime : Now();
        // The report's Events are not passed, so its handlers do not run for a preview, and its
        // last rendering stays untouched.
        viewer_->ShowPages(RenderReport(t, report_.Pipelines(), when));
        status_->setText(QString::fromStdString("Páginas: " + std::to_string(viewer_->PageCount())));
        return true;
    } catch (const EReportError& e) {
        status_->setText(QString::fromStdString(e.Message()));
        return false;
    }
}

bool TReportTemplateEditor::Save() {
    const std::string path = report_.TemplateFileName();
    if (path.empty()) {
        status_->setText("O relatório não tem arquivo de modelo.");
        return false;
    }
    // Checked before the file is opened, because opening truncates it: text that does not parse
    // must not replace a working template.
    if (!CheckSyntax())
        return false;
    try {
        const std::string text = Text().toStdString();
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << text;
            // Closed by hand because buffered text may be written only now; a failure in the
            // destructor would go unnoticed.
            out.close();
            if (!out)
                throw EReportError("Não foi possível gravar o modelo de relatório " + path);
        }
        // Makes the report use the saved text and drops its old rendering. A failure here ends in
        // the same handler as one of writing.
        report_.LoadFromFile(path);
        status_->setText(QString::fromStdString("Modelo gravado em " + path + "."));
        return true;
    } catch (const EReportError& e) {
        status_->setText(QString::fromStdString(e.Message()));
        return false;
    }
}
