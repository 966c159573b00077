#pragma once

#include "platform/dfe/NFeKinds.h"

#include <string>

class TACBrNFe;

// Orientation and kind of a DANFE.
enum class TpcnTipoImpressao { tiSemGeracao, tiRetrato, tiPaisagem, tiSimplificado, tiNFCe, tiMsgEletronica };

// What every DANFE report takes from its caller; the drawing is the report's. Margins in millimetres.
class TACBrNFeDANFEClass {
public:
    TACBrNFeDANFEClass() = default;
    // Leaves the component it was bound to without a DANFE.
    virtual ~TACBrNFeDANFEClass();
    TACBrNFeDANFEClass(const TACBrNFeDANFEClass&) = delete;
    TACBrNFeDANFEClass& operator=(const TACBrNFeDANFEClass&) = delete;

    // Binds the report to the component as its DANFE (the component does not own it); null unbinds.
    void SetACBrNFe(TACBrNFe* pACBrNFe);
    TACBrNFe* ACBrNFe() const { return FACBrNFe; }

    std::string Logo;
    std::string Sistema;
    std::string Site;
    bool ImprimeCodigoEan = false;
    bool UsaSeparadorPathPDF = false;
    std::string PathPDF;
    std::string Impressora; // empty: the default printer
    bool MostraSetup = false;
    bool MostraPreview = false;
    bool MostraStatus = false;
    TpcnTipoImpressao TipoDANFE = TpcnTipoImpressao::tiRetrato;
    TPosRecibo PosCanhoto = TPosRecibo::prCabecalho;
    int NumCopias = 1;
    double MargemInferior = 8;
    double MargemSuperior = 8;
    double MargemEsquerda = 6;
    double MargemDireita = 5;
    bool ImprimeTotalLiquido = true;

private:
    TACBrNFe* FACBrNFe = nullptr;
};
