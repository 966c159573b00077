#pragma once

#include <string>

// The grade search. Only the key look-up of a grade reference is here so far.
class TfrmAchaGra {
public:
    // True when the trimmed reference is a KV_GRA.REFPRO: the four keys then take the cell's values; otherwise
    // they are left as they are. Colour and size are the cell's texts ("01", "18L").
    static bool ObtemPKGrade(const std::string& pReferencia, std::string& FILMAT, std::string& CODMAT,
                             std::string& CODCOR, std::string& CODTAM);
};
