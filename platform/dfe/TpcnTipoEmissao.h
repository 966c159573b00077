#pragma once

#include <string>

// The emission form of an NF-e or NFC-e (ide/tpEmis), one value per code of the layout.
enum class TpcnTipoEmissao { teNormal, teContingencia, teSCAN, teDPEC, teFSDA, teSVCAN, teSVCRS, teOffLine };

// The digit the layout writes ("1" normal … "6" SVC-AN, "7" SVC-RS, "9" off line).
inline std::string TpcnTipoEmissaoToCodigo(TpcnTipoEmissao tipo) {
    switch (tipo) {
    case TpcnTipoEmissao::teNormal:
        return "1";
    case TpcnTipoEmissao::teContingencia:
        return "2";
    case TpcnTipoEmissao::teSCAN:
        return "3";
    case TpcnTipoEmissao::teDPEC:
        return "4";
    case TpcnTipoEmissao::teFSDA:
        return "5";
    case TpcnTipoEmissao::teSVCAN:
        return "6";
    case TpcnTipoEmissao::teSVCRS:
        return "7";
    case TpcnTipoEmissao::teOffLine:
        return "9";
    }
    return "1";
}
