#pragma once

#include "shared/enums/KVUEnumeradores.h"

#include <string>

// Municipal tax data of a service; only the ISS rate is read by the calculation.
class TImpostosMunicipais {
public:
    int CodigoIBGE = 0;
    TEnumSitTributISSQN SitTributISSQN = TEnumSitTributISSQN::TEnumSitTributISSQN_Normal;
    double AliqISSQN = 0;
    TEnumExigibilidadeISS ExigibilidadeISS = TEnumExigibilidadeISS::TEnumExigibilidadeISS_Nulo;
    std::string DadosComplementaresRPS;
    TEnumNaturezaOuOperacaoDaNFSe NaturezaOuOperacaoDaNFSe =
        TEnumNaturezaOuOperacaoDaNFSe::TEnumNaturezaOuOperacaoDaNFSe_Nulo;
    TEnumTipoDeTributacaoServico TipoDeTributacaoServico =
        TEnumTipoDeTributacaoServico::TEnumTipoDeTributacaoServico_Nulo;

    bool Valida() const { return true; }
};
