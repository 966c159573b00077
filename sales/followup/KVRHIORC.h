#pragma once

#include "platform/report/TReport.h"
#include "platform/report/TReportDesigner.h"
#include "sales/shell/FormularioRelatorio.h"

#include <string>

class TdmHistoricoOrcamento;

// The DAV print of the movement screen: report rpGraficoDAV over the print datasets of the screen's data module.
class TfrmImpMovDav final : public TFormularioRelatorio {
public:
    explicit TfrmImpMovDav(TdmHistoricoOrcamento& pDados);

    TReport rpGraficoDAV;
    TReportDesigner dsGraficoDAV;
};

// The built-in layout of rpGraficoDAV.
const std::string& ModeloMovimentacaoDAV();
