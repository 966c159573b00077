#pragma once

#include "platform/data/TDbDataSet.h"
#include "platform/report/TReport.h"
#include "sales/shell/FormularioRelatorio.h"

#include <string>

class TdmHistParc;

// "Movimento Financeiro": the partner's monthly sales and purchases as bars, with the partner's labels.
class TfrmGraficoHiparFin final : public TFormularioRelatorio {
public:
    explicit TfrmGraficoHiparFin(TdmHistParc& pDados);

    std::string Caption = "Movimento Financeiro";
    TReport QuickRep1;
    // The labels filled from the first row of the print data set.
    TDbDataSet Cabecalho;
    void PreencheRotulos(const std::string& pVersao);

private:
    TdmHistParc* dados_;
};
