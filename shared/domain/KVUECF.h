/*
 * Declares the fiscal printer record and a stateless helper for its key and JSON. The fields are
 * public and written directly, except the brand, whose setter limits its length. Holding the
 * bearer by unique_ptr means that a printer cannot be copied.
 */
#pragma once

#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/domain/KVUPortador.h"
#include "shared/enums/KVUEnumeradores.h"
#include "shared/json/KVUJSONFwd.h"

#include <memory>
#include <string>

// The fiscal printer (ECF) of a checkout; it owns its bearer.
class TECF : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    std::string Filial;
    std::string Numero;
    // Null until assigned, and fromJSON can leave it null too, so test it before use.
    std::unique_ptr<TPortador> Portador;
    bool EmHomologacao = false;
    std::string NumeroFabricacao;
    std::string Tipo;
    std::string Modelo;
    std::string VersaoSoftware;
    TDateTime DataSoftware;
    std::string CodigoModelo;
    std::string CodigoFabricante;
    std::string MFAdicional;
    TEnumECFArredondaTrunca ArredondaTrunca = TEnumECFArredondaTrunca::TEnumECFArredondaTruncaNulo;

    const std::string& Marca() const { return FMarca; }
    // Keeps the first 20 characters.
    void SetMarca(const std::string& Value);

private:
    // Private so that SetMarca is the one way in and the length limit holds.
    std::string FMarca;
};

class TECFHelper {
public:
    static std::string MontaChave(const std::string& pFilial, const std::string& pNumero);
    static std::unique_ptr<TECF> fromJSON(const TJSONValue* pJsonObj);
    // A printer without a bearer is written without "Portador".
    static TJSONValue toJSON(const TECF* pObject);
    static std::unique_ptr<TKorvelList<TECF>> ListaFromJSON(const TJSONValue* pJsonObj, const std::string& ArrayName);
};
