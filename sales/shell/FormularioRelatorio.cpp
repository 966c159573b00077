/*
 * Finds a form's registered reports and designers by name in registration order, so the first of
 * two equal names wins.
 */
#include "sales/shell/FormularioRelatorio.h"

#include "platform/report/TReport.h"
#include "platform/report/TReportDesigner.h"
#include "platform/rtl/StrUtils.h"

TReport* TFormularioRelatorio::LocalizaRelatorio(const std::string& pNome) const {
    for (TReport* r : relatorios_)
        if (SameText(r->Name, pNome))
            return r;
    return nullptr;
}

TReportDesigner* TFormularioRelatorio::LocalizaDesigner(const std::string& pNome) const {
    // Otherwise an empty name would match a designer without a name.
    if (pNome.empty())
        return nullptr;
    for (TReportDesigner* d : designers_)
        if (SameText(d->Name, pNome))
            return d;
    return nullptr;
}
