#pragma once

#include "platform/report/TReport.h"
#include "platform/report/TReportDesigner.h"
#include "sales/shell/FormularioRelatorio.h"

#include <string>

class TDmConsultaNota;

// The second copy of an issued document: report rpConNot over the pipelines of the data module that prints.
class TfrmReportConNot final : public TFormularioRelatorio {
public:
    explicit TfrmReportConNot(TDmConsultaNota& pDados);

    TReport rpConNot;
    TReportDesigner dsConNot;
};

// The built-in layout of rpConNot.
const std::string& ModeloSegundaVia();
