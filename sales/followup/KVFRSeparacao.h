#pragma once

#include "platform/report/TReport.h"
#include "platform/report/TReportDesigner.h"
#include "sales/shell/FormularioRelatorio.h"

#include <string>

class TDataSet;

// The separation print ("Relatório de Separação de Mercadorias"): report rpSeparacao over the screen's rows
// (pipeline plItemVolume).
class TfrmReportSeparacao final : public TFormularioRelatorio {
public:
    explicit TfrmReportSeparacao(TDataSet& pLinhas);

    TReport rpSeparacao;
    TReportDesigner dsSeparacao;
};

// The built-in layout of rpSeparacao.
const std::string& ModeloSeparacao();
