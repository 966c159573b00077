#pragma once

#include "platform/report/TReport.h"
#include "platform/report/TReportDesigner.h"
#include "sales/shell/FormularioRelatorio.h"

#include <memory>
#include <string>

// The holder of the tinting sheet "Ordem de Tingimento" over the rows of TdmImpressaoOrdemTingimento.
class TfrmImpressaoOrdemTingimento final : public TFormularioRelatorio {
public:
    TfrmImpressaoOrdemTingimento();

    TReport rpOrdemTingimento;
    TReportDesigner dsOrdemTingimento;

    // Opens the sheet's rows of the DAV.
    void PreparaOrdemTingimento(const std::string& pCodFil, const std::string& pTipPed, const std::string& pNumPed);
};

// The template the form holds.
const std::string& ModeloOrdemTingimento();
std::unique_ptr<TFormularioRelatorio> NovoImpressaoOrdemTingimento();
