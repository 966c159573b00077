/*
 * Keeps the two-way link between a report and its component consistent: binding first releases the
 * old partner on both sides, so no pointer stays one-sided.
 */
#include "platform/dfe/NFeDANFE.h"

#include "platform/dfe/NFeComponent.h"

TACBrNFeDANFEClass::~TACBrNFeDANFEClass() {
    SetACBrNFe(nullptr);
}

void TACBrNFeDANFEClass::SetACBrNFe(TACBrNFe* pACBrNFe) {
    if (FACBrNFe == pACBrNFe)
        return;
    if (FACBrNFe && FACBrNFe->DANFE == this)
        FACBrNFe->DANFE = nullptr;
    FACBrNFe = pACBrNFe;
    if (FACBrNFe) {
        if (FACBrNFe->DANFE)
            FACBrNFe->DANFE->FACBrNFe = nullptr;
        FACBrNFe->DANFE = this;
    }
}
