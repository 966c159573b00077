#pragma once

#include <string>

// The model of an electronic note (ide/mod).
enum class TpcnModeloDF { moNFe, moNFCe };

// The code the layout writes: "55" or "65".
inline std::string TpcnModeloDFToCodigo(TpcnModeloDF modelo) {
    return modelo == TpcnModeloDF::moNFe ? "55" : "65";
}
