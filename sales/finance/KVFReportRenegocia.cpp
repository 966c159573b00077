/*
 * Builds the printed renegotiation: the constructor hands the report the datasets of the data
 * module it receives, adds the identification row as "Geral", sets the template parsed from
 * ModeloRenegocia and registers the report and its designer. Every dataset name is added before
 * the template is set.
 */
#include "sales/finance/KVFReportRenegocia.h"

#include "platform/db/TDbConnection.h"
#include "platform/report/ReportTemplate.h"
#include "sales/finance/KVDRenegocia.h"
#include "sales/shell/KVFDUMMY.h"

TfrmReportRenegocia::TfrmReportRenegocia(TdmRenegocia& pDados) : dsRenegocia(&rpRenegocia) {
    Name = "frmReportRenegocia";
    rpRenegocia.Name = "rpRenegocia";
    dsRenegocia.Name = "dsRenegocia";
    rpRenegocia.AddDataSet("plCliente", pDados.qrClientes);
    rpRenegocia.AddDataSet("plRenegocia_Planos", pDados.qrPlanos);
    rpRenegocia.AddDataSet("plRenegocia_Venda", pDados.qrVendas);
    rpRenegocia.AddDataSet("plRenegocia_Parcela", pDados.qrRenegocia);
    rpRenegocia.AddDataSet("plRenegocia_Itens", pDados.qrItens);
    rpRenegocia.AddDataSet("plRenegocia_Apos", pDados.qrApos);
    TDUMMY* dummy = DUMMY();
    // the login leaves the identification row prepared; it is read on first use
    if (dummy && !dummy->IDFCFG.Active() && dummy->IDFCFG.Connection() && dummy->IDFCFG.Connection()->Connected())
        dummy->IDFCFG.Open();
    // Active is tested again here because the Open just above may have changed it; a dummy that is
    // null or still closed takes the other branch.
    if (dummy && dummy->IDFCFG.Active()) {
        rpRenegocia.AddDataSet("Geral", dummy->IDFCFG);
    } else {
        semIdentificacao_.SetConnection(&pDados.Conexao());
        // DUAL gives exactly one row, so "Geral" has a record whose four columns are all NULL.
        semIdentificacao_.SQL().Add("SELECT CAST(NULL AS VARCHAR(200)) AS VERSAO, CAST(NULL AS VARCHAR(200)) AS "
                                    "NOMEMP, CAST(NULL AS VARCHAR(200)) AS APEUSU, CAST(NULL AS VARCHAR(200)) AS "
                                    "CODFIL FROM DUAL");
        semIdentificacao_.Open();
        rpRenegocia.AddDataSet("Geral", semIdentificacao_);
    }
    rpRenegocia.SetTemplate(ParseReportTemplate(ModeloRenegocia(), "Renegocia.rtm"));
    RegistraRelatorio(rpRenegocia);
    RegistraDesigner(dsRenegocia);
}
