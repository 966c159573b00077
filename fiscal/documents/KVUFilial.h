#pragma once

#include "shared/base/KVUKorvelObject.h"
#include "shared/enums/KVUEnumeradores.h"

#include <string>

// A branch of the company with its fiscal identity; keyed by its code.
class TFilial : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    std::string Codfil;
    std::string Cnpj;
    EnumRegimeTributario RegimeTributario = EnumRegimeTributario::rtPresumido;
    std::string RazaoSocial;
    std::string InscricaoMunicipal;
    int CodigoUfIbge = 0;
    std::string CNAE;
    bool GeraRPS = false;
    std::string CodigoMunicipioIbge;

    const std::string& DDDFone() const { return FDDDFone; }
    // Trimmed; of 3 or more characters the first 2 are kept.
    void SetDDDFone(const std::string& Value);
    const std::string& NumFone() const { return FNumFone; }
    // Trimmed.
    void SetNumFone(const std::string& Value);

private:
    std::string FDDDFone;
    std::string FNumFone;
};
