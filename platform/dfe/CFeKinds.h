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
