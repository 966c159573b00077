#include "sales/dialogs/KVFIMPGRA.h"

#include "platform/report/ReportTemplate.h"

#include <tuple>
#include <utility>

TfrmImpGra::TfrmImpGra(const TDadosImpressaoGrafica& pDados)
    : dsGraficoDAV(&rpGraficoDAV), dsGrafico(&rpGrafico), dsPreVenda(&rpPreVenda) {
    Name = "frmImpGra";
    const std::pair<const char*, TDataSet*> pipelines[] = {
        {"plPedixPedido", pDados.Pedido},
        {"plPedixItens", pDados.Itens},
        {"plind_cli", pDados.IndicadoresCliente},
        {"plDocFis", pDados.DocumentosFiscais},
        {"plServicoAdicional", pDados.ServicoAdicional},
        {"plPlano", pDados.Planos},
        {"plSugestao", pDados.Sugestao},
    };
    const std::tuple<TReport*, TReportDesigner*, const char*, const char*, bool> relatorios[] = {
        {&rpGraficoDAV, &dsGraficoDAV, "rpGraficoDAV", "dsGraficoDAV", false},
        {&rpGrafico, &dsGrafico, "rpGrafico", "dsGrafico", true},
        {&rpPreVenda, &dsPreVenda, "rpPreVenda", "dsPreVenda", false},
    };
    for (const auto& [relatorio, designer, nome, nomeDesigner, paisagem] : relatorios) {
        relatorio->Name = nome;
        designer->Name = nomeDesigner;
        for (const auto& [pipeline, dados] : pipelines)
            if (dados)
                relatorio->AddDataSet(pipeline, *dados);
        TReportTemplate modelo = ParseReportTemplate(ModeloOrcamento(), "Orcamento.rtm");
        modelo.Landscape = paisagem;
        relatorio->SetTemplate(std::move(modelo));
        relatorio->SetTemplateFileName("Orcamento.rtm");
        RegistraRelatorio(*relatorio);
        RegistraDesigner(*designer);
    }
}
