#include "sales/followup/KVRHIORC.h"

#include "platform/report/ReportTemplate.h"
#include "sales/followup/KVDHIORC.h"
#include "sales/shell/KVFDUMMY.h"

#include <utility>

TfrmImpMovDav::TfrmImpMovDav(TdmHistoricoOrcamento& pDados) : dsGraficoDAV(&rpGraficoDAV) {
    Name = "frmImpMovDav";
    rpGraficoDAV.Name = "rpGraficoDAV";
    dsGraficoDAV.Name = "dsGraficoDAV";
    const std::pair<const char*, TDataSet*> pipelines[] = {
        {"plPedixPedido", &pDados.qrPedido},
        {"plPedixItens", &pDados.qrdyn_Item},
        {"plDocFis", &pDados.qrDocFis},
        {"plServicos", &pDados.qr_Servicos},
        {"plServicoAdicional", &pDados.qr_SrvAdicionais},
        {"plSugestao", &pDados.qr_Sug},
        {"plind_cli", &pDados.qr_IndCli},
        {"plParentes", &pDados.qr_Parentes},
        {"plContatos", &pDados.qr_Contatos},
        {"plTarefas", &pDados.qr_Tarefas},
        {"plMultVendedor", &pDados.qr_MultVendedor},
    };
    for (const auto& [pipeline, dados] : pipelines)
        rpGraficoDAV.AddDataSet(pipeline, *dados);
    if (TDUMMY* dummy = DUMMY())
        rpGraficoDAV.AddDataSet("plIDFCFG", dummy->IDFCFG);
    rpGraficoDAV.SetTemplate(ParseReportTemplate(ModeloMovimentacaoDAV(), "MovimentacaoDAV.rtm"));
    RegistraRelatorio(rpGraficoDAV);
    RegistraDesigner(dsGraficoDAV);
}
