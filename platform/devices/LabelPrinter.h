/*
 * Keeps a label printer's settings as public fields with defaults, next to three printing
 * operations that end in EOperacaoNaoDisponivel. Settings can be stored and read back freely, but
 * code that goes on to print must be ready for the exception.
 */
#pragma once

#include "platform/devices/LabelPrinterKinds.h"

#include <string>

// A label printer's settings. The printer languages are not offered here: the printing operations raise.
class TACBrETQ {
public:
    TACBrETQModelo Modelo = TACBrETQModelo::etqNenhum;
    std::string Porta;
    bool LimparMemoria = false;
    int Temperatura = 10;
    int Velocidade = -1; // -1: the printer's own
    TACBrETQDPI DPI = TACBrETQDPI::dpi203;
    TACBrETQUnidade Unidade = TACBrETQUnidade::etqMilimetros;

    // Raises whatever the arguments and the settings are.
    void ImprimirTexto(TACBrETQOrientacao pOrientacao, const std::string& pFonte, int pMultiplicadorH,
                       int pMultiplicadorV, int pVertical, int pHorizontal, const std::string& pTexto);
    void ImprimirBarras(TACBrETQOrientacao pOrientacao, TACBrTipoCodBarra pTipoBarras, int pLarguraBarraLarga,
                        int pLarguraBarraFina, int pVertical, int pHorizontal, const std::string& pTexto,
                        int pAlturaCodBarras, TACBrETQBarraExibeCodigo pExibeCodigo);
    void Imprimir(int pCopias, int pAvancoEtq);
};
