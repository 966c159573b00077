#include "platform/dfe/report/NFeDANFEReport.h"

#include "platform/report/ReportError.h"
#include "platform/rtl/Paths.h"

TReportTemplate TACBrNFeDANFEFR::CarregaModelo(const std::string& pArquivo) {
    if (pArquivo.empty() || !FileExists(pArquivo))
        throw EReportError("Modelo de impressão não encontrado: " + pArquivo);
    return LoadReportTemplate(pArquivo);
}
