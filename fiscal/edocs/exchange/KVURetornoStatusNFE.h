#pragma once

#include <string>

// An answer file of the external NF-e emitter, read line by line; a missing line leaves its field empty.
class TRetornoStatusNFE {
public:
    std::string Versao;
    std::string CNPJ;
    std::string Serie;
    std::string NNF;
    std::string CStat;
    std::string DataEmissao;
    std::string NProt;
    std::string ChNFE;
    std::string XMotivo;

    // The SEFAZ code that begins the emitter's motive: its first three characters as an integer of 0 to 999,
    // 0 otherwise (a negative code is a malformed answer).
    int GetCodigoSEFAZ() const;
};
