#pragma once

#include "platform/report/TReport.h"
#include "platform/report/TReportDesigner.h"
#include "sales/shell/FormularioRelatorio.h"

#include <memory>
#include <string>

class TdmEtiquetasProd;
struct TListasCaracterizacao;
class TPipelineEtiquetas;

// "Etiquetas de Produtos": the label report over the print rows of the label screen (pipeline plEtiquetasProd)
// with the four characterisation pipelines of a print row as details (their columns from the printing screen's
// lists); the built-in layout is format "0".
class TfrmEtiquetasProdutos final : public TFormularioRelatorio {
public:
    TfrmEtiquetasProdutos(TdmEtiquetasProd& pDados, const TListasCaracterizacao& pCaracterizacoes);

    TReport rpEtiquetasProd;
    TReportDesigner dsgEtiquetasProd;
    TPipelineEtiquetas* plEtiquetasProd = nullptr;
};

// The built-in layout the form holds.
const std::string& ModeloEtiquetasProd();
