#pragma once

#include <string>

// The fiscal document models and contingencies a store may use in each state, from a fixed table.
class TParamsFiscais {
public:
    TParamsFiscais() = default;

    // Whether the state's rule named by the key holds ("2D_CUPOM_FISCAL", "55_NFE", "55_NFE_CONTINGENCIA",
    // "65_NFCE", "65_NFCE_OFFLINE", "59_CFE_SAT"; case ignored on both). A state without a row gives false;
    // another key raises "Chave desconhecida.".
    static bool ConsultaRegraUF(const std::string& pUF, const std::string& pChave);
    // The default model of a consumer sale: "65.0" (NFC-e, off line allowed), "65.1", "59.0" (CF-e SAT), or
    // empty.
    static std::string ConsultaFormaEmissaoCFe(const std::string& pUF);
};
