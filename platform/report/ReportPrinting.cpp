/*
 * Sends a rendered report to an installed observer, a CUPS queue or a PDF file. PrintReportPages
 * tries the observer first, then goes straight to the queue if the job wants neither dialog nor
 * output file, and otherwise runs PrintWithDialog through RunGraphicJob. What goes to a queue is
 * first written to a temporary file, as Windows-1252 text or PDF, and then passed to CUPS. The
 * answerer and the observer are shared by the whole process, each behind its own mutex.
 */
#include "platform/report/ReportPrinting.h"

#include "platform/report/ReportError.h"
#include "platform/report/ReportFileDevices.h"
#include "platform/report/ReportGraphicDevices.h"
#include "platform/report/ReportRenderer.h"
#include "platform/report/ReportThread.h"
#include "platform/rtl/TempFile.h"

#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

#include <cups/cups.h>

#include <fstream>
#include <mutex>

namespace {

std::mutex& AnswererLock() {
    static std::mutex m;
    return m;
}

// A function-local static exists from its first use, so an answerer can be installed even during
// static initialisation. Access it only while holding AnswererLock.
TPrintDialogAnswerer& Answerer() {
    static TPrintDialogAnswerer a;
    return a;
}

bool AskDialog(QPrinter& printer, bool allowFile) {
    // The answerer is copied under the lock and called after its release, so it may install
    // another one without deadlocking on the non-recursive mutex.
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

// Sends a file to a queue; raw sends it as it is.
void PrintFile(const std::string& path, const std::string& queue, const std::string& title, bool raw, int copies) {
    // An empty queue name means the CUPS default, and cupsGetDefault returns null when there is
    // none.
    const char* dest = queue.empty() ? cupsGetDefault() : queue.c_str();
    if (!dest)
        throw EReportError("Nenhuma impressora padrão configurada");
    cups_option_t* options = nullptr;
    int count = 0;
    // The raw option makes CUPS pass the data on without converting it, which plain-text printers
    // need.
    if (raw)
        count = cupsAddOption("raw", "true", count, &options);
    // One copy is what CUPS prints anyway, so the option is left out for 1 and also for zero or
    // negative counts.
    if (copies > 1)
        count = cupsAddOption("copies", std::to_string(copies).c_str(), count, &options);
    const int id = cupsPrintFile(dest, path.c_str(), title.empty() ? "Relatorio" : title.c_str(), count, options);
    // Options are freed before the result is checked, so the exception does not leak them.
    // cupsPrintFile returns the job number, or 0 on failure.
    cupsFreeOptions(count, options);
    if (id == 0)
        throw EReportError("Não foi possível imprimir em " + std::string(dest) +
                           ": a impressora ou o servidor de impressão não aceitou o trabalho (" +
                           cupsLastErrorString() + ")");
}

// Sends Windows-1252 text to a queue as it is.
void PrintRawText(const TRenderedReport& r, const std::string& queue, const std::string& title, int copies = 1) {
    // The temporary file has to exist until PrintFile returns, hence the local object.
    TTempFile file("relatorio", ".txt");
    ExportText(r, file.Path());
    PrintFile(file.Path(), queue, title, true, copies);
}

// A graphic report without a dialog: its PDF, which the print system converts for the printer.
void PrintPdf(const TRenderedReport& r, const std::string& queue, const std::string& title, int copies) {
    TTempFile file("relatorio", ".pdf");
    ExportPdf(r, file.Path(), title);
    PrintFile(file.Path(), queue, title, false, copies);
}

// Declared ahead because PrintReportPages calls it before its definition; the unnamed namespace
// blocks of one source file are the same namespace.
bool PrintWithDialog(const TRenderedReport& r, const TPrintJob& job);

} // namespace

TPrintDialogAnswerer SetPrintDialogAnswerer(TPrintDialogAnswerer answerer) {
    std::lock_guard lock(AnswererLock());
    // After the swap the parameter holds the previous answerer, which the caller can put back
    // later.
    std::swap(Answerer(), answerer);
    return answerer;
}

namespace {

std::mutex& ObserverLock() {
    static std::mutex m;
    return m;
}

TPrintJobObserver& Observer() {
    static TPrintJobObserver o;
    return o;
}

} // namespace

TPrintJobObserver SetPrintJobObserver(TPrintJobObserver observer) {
    std::lock_guard<std::mutex> lock(ObserverLock());
    TPrintJobObserver previous = std::move(Observer());
    Observer() = std::move(observer);
    return previous;
}

bool PrintReportPages(const TRenderedReport& r, const TPrintJob& job) {
    TPrintJobObserver observer;
    {
        std::lock_guard<std::mutex> lock(ObserverLock());
        observer = Observer();
    }
    // An observed job counts as printed, though nothing reaches a dialog, a queue or a file.
    if (observer) {
        observer(r, job);
        return true;
    }
    // Straight to a queue needs no dialog and no printer object of Qt (the fiscal library has no application).
    if (!job.ShowDialog && job.OutputFile.empty()) {
        // Text goes out raw and graphics as PDF; both turn an empty printer name into the default
        // queue.
        if (r.IsText)
            PrintRawText(r, job.PrinterName, job.Title, job.Copies);
        else
            PrintPdf(r, job.PrinterName, job.Title, job.Copies);
        return true;
    }
    bool printed = false;
    // The result is written by reference and read on the next line, so the job must be complete
    // when RunGraphicJob returns.
    RunGraphicJob([&] { printed = PrintWithDialog(r, job); });
    return printed;
}

bool AskPrinterSetup(TPrintJob& job) {
    bool accepted = false;
    RunGraphicJob([&] {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(QString::fromStdString(job.Title));
        if (!job.PrinterName.empty())
            printer.setPrinterName(QString::fromStdString(job.PrinterName));
        printer.setCopyCount(std::max(1, job.Copies));
        accepted = AskDialog(printer, false);
        // On cancel the job keeps its queue and copy count untouched. When accepted, only these
        // two fields change, so the caller can then print the same job without a dialog.
        if (!accepted)
            return;
        job.PrinterName = printer.printerName().toStdString();
        job.Copies = printer.copyCount();
    });
    return accepted;
}

namespace {

// Prepares the printer, lets the dialog change it, and then reads from the printer, not the job,
// where the output goes. NativeFormat means a queue and is served through CUPS; otherwise the
// pages are painted into a file here.
bool PrintWithDialog(const TRenderedReport& r, const TPrintJob& job) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromStdString(job.Title));
    if (!job.PrinterName.empty())
        printer.setPrinterName(QString::fromStdString(job.PrinterName));
    if (!job.OutputFile.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(job.OutputFile));
    }
    // Full page and zero margins put the painter's origin at the paper's corner, as the
    // operations' positions already include the margins.
    printer.setFullPage(true);
    // A report without pages has no first page to measure, so 297 mm stands in for its height.
    printer.setPageSize(QPageSize(QSizeF(ReportPageWidthMm(r), r.PageCount() ? ReportPageHeightMm(r, 0) : 297),
                                  QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    if (job.ShowDialog && !AskDialog(printer, job.AllowPrintToFile))
        return false;
    // Only a queue takes the raw text; a text report directed into a file goes on to be painted
    // like a graphic one.
    if (r.IsText && printer.outputFormat() == QPrinter::NativeFormat) {
        PrintRawText(r, printer.printerName().toStdString(), job.Title);
        return true;
    }
    // Checked before PrintPdf, which would take the empty name as a request for the default queue.
    if (printer.outputFormat() == QPrinter::NativeFormat && printer.printerName().isEmpty())
        throw EReportError("Nenhuma impressora disponível para imprimir o relatório");
    // a queue gets the report's PDF through the print system, which says when it does not take the job
    if (printer.outputFormat() == QPrinter::NativeFormat) {
        PrintPdf(r, printer.printerName().toStdString(), job.Title, std::max(1, printer.copyCount()));
        return true;
    }
    QPainter painter;
    if (!painter.begin(&printer))
        throw EReportError("Não foi possível iniciar a impressão em " + printer.printerName().toStdString());
    // The scale follows the printer's resolution: 1200 dots per inch give 47.24 pixels per
    // millimetre.
    const double pxPerMm = printer.resolution() / 25.4;
    for (int i = 0; i < r.PageCount(); ++i) {
        // The painter's begin already opened the first page, so a new one is started only between
        // pages.
        if (i > 0)
            printer.newPage();
        PaintReportPage(painter, r, i, pxPerMm);
    }
    painter.end();
    return true;
}

} // namespace
