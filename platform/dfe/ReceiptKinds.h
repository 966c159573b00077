#pragma once

#include <string>

// How the quantities and unit values of a receipt are written.
enum class TDetFormato { tdetInteger, tdetMascara };
// What of a product's additional information the DANFE prints.
enum class TinfAdcProd { infDescricao, infSeparadamente };
// How the approximate taxes are printed.
enum class TpcnTributos { trbNormal, trbSeparadamente, trbNenhum };

struct TCasasDecimais {
    TDetFormato Formato = TDetFormato::tdetInteger;
    int qCom = 2;
    int vUnCom = 2;
    std::string MaskqCom = "###,###,###,##0.00";
    std::string MaskvUnCom = "###,###,###,##0.00";
};
