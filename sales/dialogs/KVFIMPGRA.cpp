/*
 * Builds the graphic print form: three reports, each paired with a designer, share one set of
 * named data pipelines. The constructor fills in what the caller left out, connects the pipelines,
 * parses and assigns each template, registers report and designer, and finally binds the print
 * events.
 */
#include "sales/dialogs/KVFIMPGRA.h"

#include "platform/report/ReportTemplate.h"

#include <tuple>
#include <utility>

TfrmImpGra::TfrmImpGra(const TDadosImpressaoGrafica& pDados)
    : dsGraficoDAV(&rpGraficoDAV), dsGrafico(&rpGrafico), dsPreVenda(&rpPreVenda), dados_(pDados) {
    Name = "frmImpGra";
    servicosVazio_.AddField("SERITE", ftString, 10);
    servicosVazio_.AddField("TOTAL", ftFloat);
    servicosVazio_.Open();
    servicosAdicionaisVazio_.AddField("NUMITE", ftInteger);
    servicosAdicionaisVazio_.AddField("VALSAD", ftFloat);
    servicosAdicionaisVazio_.Open();
    // The replacements go in before the pipeline table is built, so plServicos and
    // plServicoAdicional exist on every report. Their SERITE and NUMITE fields are the ones the
    // sub-report events filter on.
    if (!dados_.Servicos)
        dados_.Servicos = &servicosVazio_;
    if (!dados_.ServicoAdicional)
        dados_.ServicoAdicional = &servicosAdicionaisVazio_;
    const std::pair<const char*, TDataSet*> pipelines[] = {
        {"plPedixPedido", dados_.Pedido},
        {"plPedixItens", dados_.Itens},
        {"plind_cli", dados_.IndicadoresCliente},
        {"plDocFis", dados_.DocumentosFiscais},
        {"plServicoAdicional", dados_.ServicoAdicional},
        {"plPlano", dados_.Planos},
        {"plSugestao", dados_.Sugestao},
        {"plServicos", dados_.Servicos},
    };
    const std::tuple<TReport*, TReportDesigner*, const char*, const char*, bool, const std::string&, const char*>
        relatorios[] = {
            {&rpGraficoDAV, &dsGraficoDAV, "rpGraficoDAV", "dsGraficoDAV", false, ModeloGraficoDAV(), "GraficoDAV.rtm"},
            {&rpGrafico, &dsGrafico, "rpGrafico", "dsGrafico", true, ModeloGrafico(), "Grafico.rtm"},
            {&rpPreVenda, &dsPreVenda, "rpPreVenda", "dsPreVenda", false, ModeloOrcamento(), "Orcamento.rtm"},
        };
    for (const auto& [relatorio, designer, nome, nomeDesigner, paisagem, texto, arquivo] : relatorios) {
        relatorio->Name = nome;
        designer->Name = nomeDesigner;
        // A null dataset is skipped, so a layout sees no pipeline of that name rather than an
        // empty one.
        for (const auto& [pipeline, dados] : pipelines)
            if (dados)
                relatorio->AddDataSet(pipeline, *dados);
        TReportTemplate modelo = ParseReportTemplate(texto, arquivo);
        // The orientation comes from the table above and replaces the template's own; only
        // rpGrafico is landscape.
        modelo.Landscape = paisagem;
        relatorio->SetTemplate(std::move(modelo));
        relatorio->SetTemplateFileName(arquivo);
        RegistraRelatorio(*relatorio);
        RegistraDesigner(*designer);
    }
    LigaEventos();
}
