/*
 * Plain data records for three kinds of referenced document, sharing an empty base so that code
 * can hold any of them through one base pointer. The fields are stored as given, with no check
 * here.
 */
#pragma once

#include "shared/enums/KVUEnumeradores.h"

#include <string>

// A document that an issued document refers to; base of the kinds below.
class TDocumentoFiscalReferenciadoClass {
public:
    // Virtual so that deleting a kind through a base pointer also destroys its strings.
    virtual ~TDocumentoFiscalReferenciadoClass() = default;
};

class TDocumentoFiscalReferenciadoNFe : public TDocumentoFiscalReferenciadoClass {
public:
    std::string ChaveAcessoNfe;
};

class TDocumentoFiscalReferenciadoNF : public TDocumentoFiscalReferenciadoClass {
public:
    int CodigoUFIBGE = 0;
    std::string AAMM;
    std::string CNPJ;
    TEnumModeloFiscalNFRef ModeloFiscalNFRef = TEnumModeloFiscalNFRef{};
    int SerieFiscal = 0;
    int NumeroNF = 0;
};

class TDocumentoFiscalReferenciadoCF : public TDocumentoFiscalReferenciadoClass {
public:
    TEnumModeloFiscalCFRef ModeloFiscalCFRef = TEnumModeloFiscalCFRef{};
    std::string NumeroECF;
    int NumeroCOO = 0;
};
