/*
 * Runs the template editor as a modal dialog on the designer's report. When an answerer is set, it
 * receives the constructed editor instead and exec is not called.
 */
#include "platform/report/TReportDesigner.h"

#include "platform/report/ReportError.h"
#include "platform/report/TReportTemplateEditor.h"

namespace {

TDesignerAnswerer& Answerer() {
    static TDesignerAnswerer answerer;
    return answerer;
}

} // namespace

TDesignerAnswerer SetDesignerAnswerer(TDesignerAnswerer answerer) {
    // Returned so that the caller can restore it later.
    TDesignerAnswerer previous = std::move(Answerer());
    Answerer() = std::move(answerer);
    return previous;
}

void TReportDesigner::ShowModal(QWidget* parent) {
    if (!Report)
        throw EReportError("O editor de relatório " + Name + " não tem relatório");
    TReportTemplateEditor editor(*Report, parent);
    if (Answerer())
        Answerer()(editor);
    else
        editor.exec();
}
