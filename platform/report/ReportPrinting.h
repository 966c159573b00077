#pragma once

#include "platform/report/ReportPages.h"

#include <functional>
#include <string>

class QPrinter;

// Answers the print dialog in place of the user: may change the printer (queue, copies, output file)
// and returns true for "print", false for "cancel".
using TPrintDialogAnswerer = std::function<bool(QPrinter&)>;

// Installs the answerer every print dialog goes through and returns the one before; empty shows the dialog.
TPrintDialogAnswerer SetPrintDialogAnswerer(TPrintDialogAnswerer answerer);

class TPrintDialogAnswererScope {
public:
    explicit TPrintDialogAnswererScope(TPrintDialogAnswerer answerer)
        : previous_(SetPrintDialogAnswerer(std::move(answerer))) {}
    ~TPrintDialogAnswererScope() { SetPrintDialogAnswerer(std::move(previous_)); }
    TPrintDialogAnswererScope(const TPrintDialogAnswererScope&) = delete;
    TPrintDialogAnswererScope& operator=(const TPrintDialogAnswererScope&) = delete;

private:
    TPrintDialogAnswerer previous_;
};

struct TPrintJob {
    std::string PrinterName; // a print queue; empty: the default queue
    std::string Title;
    bool ShowDialog = true;
    bool AllowPrintToFile = false; // the dialog offers printing into a file
    std::string OutputFile;        // print into a PDF file instead of a queue
    int Copies = 1;                // printing straight to a queue
};

// Receives the rendered pages and the job of every print in place of the print dialog and the queue (tests
// install one); empty prints as usual.
using TPrintJobObserver = std::function<void(const TRenderedReport&, const TPrintJob&)>;

// Installs the observer of every print and returns the one before.
TPrintJobObserver SetPrintJobObserver(TPrintJobObserver observer);

class TPrintJobObserverScope {
public:
    explicit TPrintJobObserverScope(TPrintJobObserver observer) : previous_(SetPrintJobObserver(std::move(observer))) {}
    ~TPrintJobObserverScope() { SetPrintJobObserver(std::move(previous_)); }
    TPrintJobObserverScope(const TPrintJobObserverScope&) = delete;
    TPrintJobObserverScope& operator=(const TPrintJobObserverScope&) = delete;

private:
    TPrintJobObserver previous_;
};

// The print dialog as a printer set-up: nothing is printed; on "print" the job takes the chosen queue and copy
// count (the job's own are offered first; a count below 1 offers 1). False when cancelled.
bool AskPrinterSetup(TPrintJob& job);

// Prints the pages; false when the dialog was cancelled. A text report sent to a queue goes as its
// Windows-1252 text, for the plain-text printers; a graphic one sent without a dialog goes as a PDF. A missing
// queue raises EReportError.
bool PrintReportPages(const TRenderedReport& r, const TPrintJob& job);
