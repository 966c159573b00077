/*
 * Packs branch, product, colour and size into one fixed-width text key, cuts such a key apart
 * again, and sums quantities per key in a list.
 */
#include "sales/foundation/KVUItensVendidos.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"

namespace {

// Blanks may only stand before the number, as the key pads on the left.
int ParteInteira(const std::string& parte) {
    if (parte.empty() || parte.back() == ' ')
        return 0;
    return StrToIntDef(parte, 0);
}

} // namespace

TItensVendidos::TItensVendidos(const std::string& pChave)
    : TKorvelObject(pChave), FilMat(Copy(pChave, 1, 3)), CodMat(Copy(pChave, 4, 5)),
      CodCor(ParteInteira(Copy(pChave, 9, 5))), CodTam(ParteInteira(Copy(pChave, 14, 5))) {}

std::string TItensVendidosHelper::MontaChave(std::string_view pFilMat, std::string_view pCodMat, int pCodCor,
                                             int pCodTam) {
    // The fixed widths let the constructor cut by position: "1", "42", 3 and 0 give "001   42    3
    // 0", 18 characters. A longer part would shift those after it.
    return PreencheEsquerda(std::string(pFilMat), U'0', 3) + PreencheEsquerda(std::string(pCodMat), U' ', 5) +
           PreencheEsquerda(IntToStr(pCodCor), U' ', 5) + PreencheEsquerda(IntToStr(pCodTam), U' ', 5);
}

TItensVendidos* TItensVendidosList::Localiza(const std::string& pChave) const {
    return GetPelaChave(pChave);
}

void TItensVendidosList::Acumula(std::unique_ptr<TItensVendidos> pItem) {
    if (TItensVendidos* existente = Localiza(pItem->Chave)) {
        existente->Quantidade += pItem->Quantidade;
        return; // the given item is freed here
    }
    // Copied first, as pItem can no longer be read once it has been moved into the call.
    const std::string chave = pItem->Chave;
    Add(std::move(pItem), chave);
}
