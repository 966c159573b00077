#pragma once

#include <string>

// A state of a tax calculation (origin or destination).
class TImpostosUF {
public:
    const std::string& SiglaUF() const { return FSiglaUF; }
    // A blank code is refused with a message and the previous code stays.
    void SetSiglaUF(const std::string& pValor);

    double AliqICMS = 0;
    double AliqICMSInterno = 0;
    double AliqICMSImportacao = 0;
    bool NormalInterno = false;
    double AliqFundoCombatePobreza = 0;
    bool MajorarBaseICMSDestDifal = true;

    bool Valida() const;

private:
    std::string FSiglaUF;
};
