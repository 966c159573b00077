#pragma once

#include "platform/data/TDbDataSet.h"
#include "platform/report/TReport.h"
#include "platform/report/TReportDesigner.h"
#include "sales/shell/FormularioRelatorio.h"

#include <memory>
#include <string>

class TdmRenegocia;

// "Report Builder - Renegociação": the printed renegotiation over the datasets of the renegotiation screen.
class TfrmReportRenegocia final : public TFormularioRelatorio {
public:
    explicit TfrmReportRenegocia(TdmRenegocia& pDados);

    std::string Caption = "Report Builder - Renegociação";
    TReport rpRenegocia;
    TReportDesigner dsRenegocia;

private:
    // "Geral" without an identification row (no login): the fields print empty.
    TDbDataSet semIdentificacao_;
};

// The built-in template of the print.
const std::string& ModeloRenegocia();
