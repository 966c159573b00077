/*
 * Feeds the separation list's rows to its report as pipeline pp_ivo, loads the built-in layout and
 * registers report and designer.
 */
#include "sales/followup/KVRIMPSEP.h"

#include "platform/report/ReportTemplate.h"

TfrmRIMPSEP::TfrmRIMPSEP(TDataSet& pLinhas) : ds_impsep(&rp_impsep) {
    Name = "frmRIMPSEP";
    rp_impsep.Name = "rp_impsep";
    ds_impsep.Name = "ds_impsep";
    rp_impsep.AddDataSet("pp_ivo", pLinhas);
    rp_impsep.SetTemplate(ParseReportTemplate(ModeloIMPSEP(), "IMPSEP.rtm"));
    RegistraRelatorio(rp_impsep);
    RegistraDesigner(ds_impsep);
}
