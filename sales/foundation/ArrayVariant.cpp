/*
 * Builds arrays of rows from values or from separated text, where each piece becomes a row of one
 * value.
 */
#include "sales/foundation/ArrayVariant.h"

#include "platform/rtl/StrUtils.h"

int AdicionaLinhaArrayVariant(TArrayVariant& pArray, const std::vector<Variant>& pValores) {
    pArray.push_back(pValores);
    return static_cast<int>(pArray.size()) - 1;
}

void TextoParaArrayVariant(std::string pTexto, const std::string& pSeparador, TArrayVariant& pArray) {
    pArray.clear();
    while (!pTexto.empty()) {
        // With ", " the text "a, b" leaves " b", which TrimLeft turns into "b". An empty separator
        // makes the whole text one piece, and "a;" split at ";" gives no empty last row.
        const int p = pSeparador.empty() ? 0 : Pos(pSeparador, pTexto);
        std::string parte;
        if (p > 0) {
            parte = Copy(pTexto, 1, p - 1);
            Delete(pTexto, 1, p); // the piece and the separator's first character
        } else {
            parte = pTexto;
            pTexto.clear();
        }
        AdicionaLinhaArrayVariant(pArray, {Variant(TrimLeft(parte))});
    }
}
