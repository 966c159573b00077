#pragma once

#include "platform/data/TDataSet.h"
#include "platform/report/TReport.h"
#include "platform/report/TReportDesigner.h"
#include "sales/shell/FormularioRelatorio.h"

#include <memory>
#include <string>

// The DAV screen's datasets the graphic print reads (null: no pipeline of that name).
struct TDadosImpressaoGrafica {
    TDataSet* Pedido = nullptr;             // plPedixPedido
    TDataSet* Itens = nullptr;              // plPedixItens, the print copy of the items
    TDataSet* IndicadoresCliente = nullptr; // plind_cli
    TDataSet* DocumentosFiscais = nullptr;  // plDocFis
    TDataSet* ServicoAdicional = nullptr;   // plServicoAdicional
    TDataSet* Planos = nullptr;             // plPlano
    TDataSet* Sugestao = nullptr;           // plSugestao
    TDataSet* Servicos = nullptr;           // plServicos: the items' services, SERITE their item, TOTAL
};

// "Impressão Gráfica": the DAV's graphic layouts with their designers over the DAV screen's datasets. The DAV
// layout prints A4 portrait, the quote layout A4 landscape; both start from the template "Orcamento".
class TfrmImpGra final : public TFormularioRelatorio {
public:
    explicit TfrmImpGra(const TDadosImpressaoGrafica& pDados);

    TReport rpGraficoDAV, rpGrafico, rpPreVenda;
    TReportDesigner dsGraficoDAV, dsGrafico, dsPreVenda;

    // Print events of the layouts, bound by component name; those of the totals do nothing when the layout
    // lacks one of their components.
    void SubServicoPrint();
    void SubServicoAdicionalPrint();
    void ppVariable1Print();
    void ppVariable5Print();
    void ppVarServicoPrint();
    void ppVarTotalOrcPrint();
    void ppVarTotalBrutoOldOnCalc();
    void ppVarAprovaGetText(std::string& pTexto);
    // Detaches every event handler (the layouts then print their own values only).
    void DesligaEventos();

private:
    void LigaEventos();

    TDadosImpressaoGrafica dados_;
    // stand in for the services pipelines the caller gave no dataset for
    TDataSet servicosVazio_, servicosAdicionaisVazio_;
};

// The template "Orcamento" the form's layouts start from.
const std::string& ModeloOrcamento();
// The quote layout and the DAV layout with their services sub-reports and running totals.
const std::string& ModeloGrafico();
const std::string& ModeloGraficoDAV();
