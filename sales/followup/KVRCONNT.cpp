/*
 * Assembles the printable second copy of an issued document: the constructor ties the caller's
 * datasets to the pipeline names the layout uses, loads the built-in layout, and only then
 * registers the finished report and its designer.
 */
#include "sales/followup/KVRCONNT.h"

#include "platform/report/ReportTemplate.h"
#include "sales/followup/KVDCONNT.h"
#include "sales/shell/KVFDUMMY.h"

#include <utility>

// rpConNot is declared ahead of dsConNot, so it is already constructed when the designer takes its
// address.
TfrmReportConNot::TfrmReportConNot(TDmConsultaNota& pDados) : dsConNot(&rpConNot) {
    Name = "frmReportConNot";
    rpConNot.Name = "rpConNot";
    dsConNot.Name = "dsConNot";
    const std::pair<const char*, TDataSet*> pipelines[] = {
        {"plVenda", &pDados.Venda},          {"plCliente", &pDados.qrCliente},
        {"plParcelas1", &pDados.qrRec1},     {"plParcelas2", &pDados.qrRec2},
        {"plParcelas3", &pDados.qrRec3},     {"BaseICMS", &pDados.qrBaseICMS},
        {"plTransportadora", &pDados.qrTra}, {"ItensPedido", &pDados.qrItensPedido},
        {"pl_fil", &pDados.qr_fil},          {"plServicosAdicionaisVendidos", &pDados.qr_Consulta_SAV},
    };
    for (const auto& [pipeline, dados] : pipelines)
        rpConNot.AddDataSet(pipeline, *dados);
    // DUMMY() may return null; the report is then built without the plIDFCFG pipeline.
    if (TDUMMY* dummy = DUMMY())
        rpConNot.AddDataSet("plIDFCFG", dummy->IDFCFG);
    rpConNot.SetTemplate(ParseReportTemplate(ModeloSegundaVia(), "SegundaVia.rtm"));
    RegistraRelatorio(rpConNot);
    RegistraDesigner(dsConNot);
}
