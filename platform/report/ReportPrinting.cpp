#include "platform/report/ReportPrinting.h"

#include "platform/report/ReportError.h"
#include "platform/report/ReportFileDevices.h"
#include "platform/report/ReportGraphicDevices.h"
#include "platform/report/ReportRenderer.h"
#include "platform/rtl/TempFile.h"

#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <cups/cups.h>

#include <fstream>
#include <mutex>

namespace {

std::mutex& AnswererLock() {
    static std::mutex m;
    return m;
}

TPrintDialogAnswerer& Answerer() {
    static TPrintDialogAnswerer a;
    return a;
}

bool AskDialog(QPrinter& printer, bool allowFile) {
    TPrintDialogAnswerer answerer;
    {
        std::lock_guard lock(AnswererLock());
        answerer = Answerer();
    }
    if (answerer)
        return answerer(printer);
    QPrintDialog dialog(&printer);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, allowFile);
    return dialog.exec() == QDialog::Accepted;
}

// Sends Windows-1252 text to a queue as it is.
void PrintRawText(const TRenderedReport& r, const std::string& queue, const std::string& title) {
    const char* dest = queue.empty() ? cupsGetDefault() : queue.c_str();
    if (!dest)
        throw EReportError("Nenhuma impressora padrão configurada");
    TTempFile file("relatorio", ".txt");
    const std::string& path = file.Path();
    ExportText(r, path);
    cups_option_t* options = nullptr;
    int count = cupsAddOption("raw", "true", 0, &options);
    const int id = cupsPrintFile(dest, path.c_str(), title.empty() ? "Relatorio" : title.c_str(), count, options);
    cupsFreeOptions(count, options);
    if (id == 0)
        throw EReportError("Não foi possível imprimir em " + std::string(dest) + ": " + cupsLastErrorString());
}

} // namespace

TPrintDialogAnswerer SetPrintDialogAnswerer(TPrintDialogAnswerer answerer) {
    std::lock_guard lock(AnswererLock());
    std::swap(Answerer(), answerer);
    return answerer;
}

bool PrintReportPages(const TRenderedReport& r, const TPrintJob& job) {
    // Text straight to a queue needs no dialog and no graphic application (the fiscal library has none).
    if (r.IsText && !job.ShowDialog && job.OutputFile.empty()) {
        PrintRawText(r, job.PrinterName, job.Title);
        return true;
    }
    if (!QGuiApplication::instance())
        throw EReportError("A impressão gráfica de relatórios precisa de uma aplicação gráfica");
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromStdString(job.Title));
    if (!job.PrinterName.empty())
        printer.setPrinterName(QString::fromStdString(job.PrinterName));
    if (!job.OutputFile.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(job.OutputFile));
    }
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QSizeF(ReportPageWidthMm(r), r.PageCount() ? ReportPageHeightMm(r, 0) : 297),
                                  QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    if (job.ShowDialog && !AskDialog(printer, job.AllowPrintToFile))
        return false;
    if (r.IsText && printer.outputFormat() == QPrinter::NativeFormat) {
        PrintRawText(r, printer.printerName().toStdString(), job.Title);
        return true;
    }
    if (printer.outputFormat() == QPrinter::NativeFormat && printer.printerName().isEmpty())
        throw EReportError("Nenhuma impressora disponível para imprimir o relatório");
    QPainter painter;
    if (!painter.begin(&printer))
        throw EReportError("Não foi possível iniciar a impressão em " + printer.printerName().toStdString());
    const double pxPerMm = printer.resolution() / 25.4;
    for (int i = 0; i < r.PageCount(); ++i) {
        if (i > 0)
            printer.newPage();
        PaintReportPage(painter, r, i, pxPerMm);
    }
    painter.end();
    return true;
}
