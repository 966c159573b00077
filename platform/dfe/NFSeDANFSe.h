#pragma once

#include <string>

class TACBrNFSe;
class TNotaFiscalNFSe;

// The layout of a DANFSE.
enum class TTipoDANFSE { tpPadrao, tpIssDSF, tpFiorilli };

// What every DANFSE report takes from its caller; the drawing is the report's.
class TACBrNFSeDANFSeClass {
public:
    virtual ~TACBrNFSeDANFSeClass() = default;

    std::string Logo;
    std::string PrestLogo;  // the provider's logo
    std::string Prefeitura; // the city hall's logo
    std::string PathPDF;
    TTipoDANFSE TipoDANFSE = TTipoDANFSE::tpPadrao;
    bool MostrarPreview = false;
    bool MostrarStatus = false;

    // Writes the note's DANFSE as a PDF into PathPDF; the report's drawing is its own.
    virtual void ImprimirDANFSEPDF(const TNotaFiscalNFSe& pNota) = 0;
};
