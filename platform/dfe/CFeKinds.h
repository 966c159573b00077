#pragma once

#include <string>

// The kinds a CF-e SAT is written with, each with the code the published layout writes.

// Means of payment of the CF-e (tag cMP).
enum class TpcnCodigoMP {
    mpDinheiro,
    mpCheque,
    mpCartaodeCredito,
    mpCartaodeDebito,
    mpCreditoLoja,
    mpValeAlimentacao,
    mpValeRefeicao,
    mpValePresente,
    mpValeCombustivel,
    mpOutros
};
std::string TpcnCodigoMPToCodigo(TpcnCodigoMP pValor);

// Tax regime of the issuer (tag cRegTrib).
enum class TpcnRegTrib { RTSimplesNacional, RTRegimeNormal };
std::string TpcnRegTribToCodigo(TpcnRegTrib pValor);

// ISSQN tax regime of the issuer (tag cRegTribISSQN); RTISSNenhum writes nothing.
enum class TpcnRegTribISSQN {
    RTISSMicroempresaMunicipal,
    RTISSEstimativa,
    RTISSSociedadeProfissionais,
    RTISSCooperativa,
    RTISSMEI,
    RTISSMEEPP,
    RTISSNenhum
};
std::string TpcnRegTribISSQNToCodigo(TpcnRegTribISSQN pValor);

// Whether the ISSQN discount is apportioned (tag indRatISSQN).
enum class TpcnindRatISSQN { irSim, irNao };
std::string TpcnindRatISSQNToCodigo(TpcnindRatISSQN pValor);

// How the device computes an item's value (tag indRegra).
enum class TpcnindRegra { irArredondamento, irTruncamento };
std::string TpcnindRegraToCodigo(TpcnindRegra pValor);
