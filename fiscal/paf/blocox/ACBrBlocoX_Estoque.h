#pragma once

#include "fiscal/paf/blocox/ACBrBlocoX_BaseFile.h"
#include "fiscal/paf/blocox/ACBrBlocoX_Produto.h"
#include "platform/rtl/TDateTime.h"

// The Bloco X document of the establishment's stock at a month's end (root element Estoque).
class TACBrBlocoX_Estoque : public TACBrBlocoX_BaseFile {
public:
    using TACBrBlocoX_BaseFile::TACBrBlocoX_BaseFile;

    TDateTime DataReferencia;
    TACBrBlocoX_Produtos Produtos;

    void GerarXML(bool Assinar = false) override;
    void SaveToFile(const std::string& AXmlFileName, bool AAssinar = false) override;
};
