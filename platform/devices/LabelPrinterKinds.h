#pragma once

// The settings of a label printer.

// Printer language; etqNenhum prints through the system's printer.
enum class TACBrETQModelo { etqNenhum, etqPpla, etqPplb, etqZPLII, etqEpl2 };
enum class TACBrETQDPI { dpi203, dpi300, dpi600 };
enum class TACBrETQUnidade { etqMilimetros, etqPolegadas, etqDots, etqDecimoDeMilimetros };
enum class TACBrETQOrientacao { orNormal, or270, or180, or90 };
enum class TACBrTipoCodBarra {
    barEAN13,
    barEAN8,
    barSTANDARD,
    barINTERLEAVED,
    barCODE128,
    barCODE39,
    barCODE93,
    barUPCA,
    barCODABAR,
    barMSI,
    barCODE11
};
// Whether the code's digits are printed under the bars.
enum class TACBrETQBarraExibeCodigo { becPadrao, becSIM, becNAO };
