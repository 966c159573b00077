/*
 * Binds the rows of the tinting order's data module to its report template and registers both the
 * report and its designer with the form base. PreparaOrdemTingimento should run before printing,
 * as it selects the order.
 */
#include "sales/products/KVFImpressaoOrdemTingimento.h"

#include "platform/report/ReportTemplate.h"
#include "sales/products/KVDImpressaoOrdemTingimento.h"

TfrmImpressaoOrdemTingimento::TfrmImpressaoOrdemTingimento() : dsOrdemTingimento(&rpOrdemTingimento) {
    Name = "frmImpressaoOrdemTingimento";
    rpOrdemTingimento.Name = "rpOrdemTingimento";
    dsOrdemTingimento.Name = "dsOrdemTingimento";
    // The report refers to the data module's own dataset, so rows prepared later need no new
    // binding.
    rpOrdemTingimento.AddDataSet("plOrdemTingimento", dmImpressaoOrdemTingimento().qr_OrdemTingimento);
    rpOrdemTingimento.SetTemplate(ParseReportTemplate(ModeloOrdemTingimento(), "OrdemTingimento.rtm"));
    RegistraRelatorio(rpOrdemTingimento);
    RegistraDesigner(dsOrdemTingimento);
}

void TfrmImpressaoOrdemTingimento::PreparaOrdemTingimento(const std::string& pCodFil, const std::string& pTipPed,
                                                          const std::string& pNumPed) {
    dmImpressaoOrdemTingimento().PreparaOrdemTingimento(pCodFil, pTipPed, pNumPed);
}

std::unique_ptr<TFormularioRelatorio> NovoImpressaoOrdemTingimento() {
    return std::make_unique<TfrmImpressaoOrdemTingimento>();
}
