#pragma once

#include "platform/report/TReport.h"
#include "platform/report/TReportDesigner.h"
#include "sales/shell/FormularioRelatorio.h"

#include <string>

class TDataSet;

// The print of the separation list: report rp_impsep over the screen's result (pipeline pp_ivo), one group per
// document.
class TfrmRIMPSEP final : public TFormularioRelatorio {
public:
    explicit TfrmRIMPSEP(TDataSet& pLinhas);

    TReport rp_impsep;
    TReportDesigner ds_impsep;
};

// The built-in layout of rp_impsep.
const std::string& ModeloIMPSEP();
