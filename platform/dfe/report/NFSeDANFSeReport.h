#pragma once

#include "platform/dfe/NFSeDANFSe.h"
#include "platform/report/ReportPages.h"

#include <string>
#include <vector>

// The DANFSE drawn from a graphic template of platform/report (read with TACBrNFeDANFEFR::CarregaModelo).
class TACBrNFSeDANFSeFR : public TACBrNFSeDANFSeClass {
public:
    std::string FastFile;
    bool ModoSilencioso = false;

    // "<NFS-e number>-nfse.pdf" in PathPDF; report errors end in Erros.
    void ImprimirDANFSEPDF(const TNotaFiscalNFSe& pNota) override;
    TRenderedReport PaginasDANFSE(const TNotaFiscalNFSe& pNota) const;

    const std::vector<std::string>& Erros() const { return FErros; }
    const std::string& ArquivoPDF() const { return FArquivoPDF; }

private:
    std::vector<std::string> FErros;
    std::string FArquivoPDF;
};
