#pragma once

#include "platform/report/TReport.h"
#include "platform/report/TReportDesigner.h"
#include "sales/shell/FormularioRelatorio.h"

#include <memory>
#include <string>

class TDataSet;

// The DAV screen's datasets the graphic print reads (null: no pipeline of that name).
struct TDadosImpressaoGrafica {
    TDataSet* Pedido = nullptr;           // plPedixPedido
    TDataSet* Itens = nullptr;            // plPedixItens, the print copy of the items
    TDataSet* IndicadoresCliente = nullptr; // plind_cli
    TDataSet* DocumentosFiscais = nullptr;  // plDocFis
    TDataSet* ServicoAdicional = nullptr;   // plServicoAdicional
    TDataSet* Planos = nullptr;             // plPlano
    TDataSet* Sugestao = nullptr;           // plSugestao
};

// "Impressão Gráfica": the DAV's graphic layouts with their designers over the DAV screen's datasets. The DAV
// layout prints A4 portrait, the quote layout A4 landscape; both start from the template "Orcamento".
class TfrmImpGra final : public TFormularioRelatorio {
public:
    explicit TfrmImpGra(const TDadosImpressaoGrafica& pDados);

    TReport rpGraficoDAV, rpGrafico, rpPreVenda;
    TReportDesigner dsGraficoDAV, dsGrafico, dsPreVenda;
};

// The template "Orcamento" the form's layouts start from.
const std::string& ModeloOrcamento();
