#pragma once

#include "platform/dfe/NFeDANFE.h"
#include "platform/report/ReportTemplate.h"

#include <string>

// The DANFE and its event and voiding layouts drawn from graphic templates of platform/report.
class TACBrNFeDANFEFR : public TACBrNFeDANFEClass {
public:
    std::string FastFile;             // the DANFE's template
    std::string FastFileEvento;       // cancellation and correction letter
    std::string FastFileInutilizacao; // voided number ranges
    bool ModoSilencioso = false;      // no dialog or progress of the report engine
    bool PdfFundo = true;             // page background in PDF output
    bool PdfFontesEmbutidas = true;

    // The template of a layout, read when printing; a missing or broken file raises EReportError naming it.
    static TReportTemplate CarregaModelo(const std::string& pArquivo);
};
