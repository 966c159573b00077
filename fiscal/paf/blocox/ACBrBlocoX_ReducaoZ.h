/*
 * Holds the fields of one reduction Z and its partial totalisers, which the caller fills before
 * GerarXML or SaveToFile turns them into XML.
 */
#pragma once

#include "fiscal/paf/blocox/ACBrBlocoX_BaseFile.h"
#include "fiscal/paf/blocox/ACBrBlocoX_Enumeradores.h"
#include "fiscal/paf/blocox/ACBrBlocoX_Totalizador.h"
#include "platform/rtl/TDateTime.h"

#include <cstdint>

// The Bloco X document of one reduction Z (root element ReducaoZ).
class TACBrBlocoX_ReducaoZ : public TACBrBlocoX_BaseFile {
public:
    using TACBrBlocoX_BaseFile::TACBrBlocoX_BaseFile;

    TDateTime DataReferencia;
    TDateTime DhEmissaoReducaoZ;
    uint32_t CRZ = 0;
    uint32_t COO = 0;
    uint32_t CRO = 0;
    double VendaBrutaDiaria = 0;
    double GT = 0;
    // Set it before generating: this default gives COO a width of 6.
    TACBrBlocoX_ConvenioECF ConvenioECF = TACBrBlocoX_ConvenioECF::cecfICMS8501;
    TACBrBlocoX_Totalizadores TotalizadoresParciais;

    void GerarXML(bool Assinar = false) override;
    void SaveToFile(const std::string& AXmlFileName, bool AAssinar = false) override;

private:
    void GerarProduto(const TACBrBlocoX_Produto& pProduto);
    void GerarServico(const TACBrBlocoX_Servico& pServico);
};
