/*
 * Sets up the separation print: feeds pLinhas to the report as plItemVolume, parses the built-in
 * layout and registers report and designer last.
 */
#include "sales/followup/KVFRSeparacao.h"

#include "platform/report/ReportTemplate.h"

TfrmReportSeparacao::TfrmReportSeparacao(TDataSet& pLinhas) : dsSeparacao(&rpSeparacao) {
    Name = "frmReportSeparacao";
    rpSeparacao.Name = "rpSeparacao";
    dsSeparacao.Name = "dsSeparacao";
    rpSeparacao.AddDataSet("plItemVolume", pLinhas);
    rpSeparacao.SetTemplate(ParseReportTemplate(ModeloSeparacao(), "Separacao.rtm"));
    RegistraRelatorio(rpSeparacao);
    RegistraDesigner(dsSeparacao);
}
