/*
 * Builds the DAV print from the datasets of the movement screen's data module. The constructor
 * binds the pipelines, parses the built-in layout, adjusts the visibility of the delivery-type
 * elements from the current order row, and hands the layout to the report before registering it.
 */
#include "sales/followup/KVRHIORC.h"

#include "platform/report/ReportTemplate.h"
#include "sales/followup/KVDHIORC.h"
#include "sales/shell/KVFDUMMY.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace {

// Walks the band tree depth first, since an element can hold bands of its own, and sets Visible on
// every element whose name is in the list. Names that match nothing are ignored.
void MostraElementos(std::vector<TReportBand>& pBandas, std::initializer_list<const char*> pNomes, bool pVisivel) {
    for (TReportBand& b : pBandas)
        for (TReportElement& e : b.Elements) {
            for (const char* n : pNomes)
                if (e.Name == n)
                    e.Visible = pVisivel;
            MostraElementos(e.Bands, pNomes, pVisivel);
        }
}

} // namespace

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
    // Kept in a local so that visibility can be changed before the layout is moved into the
    // report.
    TReportTemplate modelo = ParseReportTemplate(ModeloMovimentacaoDAV(), "MovimentacaoDAV.rtm");
    // the delivery type of the items only where the company does not turn it off (KV_CFG; the header's own
    // ENVIAR_ENTREGA is the branch's)
    const bool tipoEntrega = !pDados.qrPedido.Active() || pDados.qrPedido.IsEmpty() ||
                             pDados.qrPedido.FieldByName("CFG_ENVIAR_ENTREGA").AsString() != "F";
    // Only an order row with 'F' hides the pair; with the dataset closed or empty the field is not
    // read and both stay visible.
    MostraElementos(modelo.Bands, {"lbTipoEntrega", "dbTipoEntrega"}, tipoEntrega);
    rpGraficoDAV.SetTemplate(std::move(modelo));
    RegistraRelatorio(rpGraficoDAV);
    RegistraDesigner(dsGraficoDAV);
}
