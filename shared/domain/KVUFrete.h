#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/Variant.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/domain/KVUEspecie.h"
#include "shared/domain/KVUParceiro.h"
#include "shared/domain/KVUPoliticaFrete.h"
#include "shared/enums/KVUEnumeradores.h"

#include <cstdint>
#include <memory>
#include <string>

// The transport vehicle of a document's freight; not the code reference ::TVeiculo of quotes.
namespace KVUFrete {
class TVeiculo : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    std::string Placa;
    std::string UF;
    std::string RNTC;
};
} // namespace KVUFrete

class TLacre : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    std::string Numero;
};

// Volumes of a freight; each owns its species, its seals and its import declaration.
class TVolume : public TKorvelObject {
public:
    // The key is the variant's text.
    explicit TVolume(const Variant& pChave = Variant()) : TKorvelObject(VarToStr(pChave)) {}

    std::string CodFil;
    std::string Sequen;
    int64_t Quantidade = 0;
    std::unique_ptr<TEspecie> Especie;
    std::string Marca;
    std::string Numero;
    Currency PesoLiquido;
    Currency PesoBruto;
    // Absent until set.
    std::unique_ptr<TKorvelList<TLacre>> LacreList;
    std::unique_ptr<TKorvelObject> DI;
};

// The freight of a document; object properties stay absent until set and are owned.
class TFrete : public TKorvelObject {
public:
    explicit TFrete(const std::string& pChave = std::string()) : TKorvelObject(pChave) {}

    std::unique_ptr<TParceiro> Transportador;
    Currency ValorFrete;
    Currency ValorSeguro;
    TEnumModalidadeFrete FreteModalidade = TEnumModalidadeFrete::tfSemFrete;
    std::string TipoDeFrete;
    std::string ConhecimentoFrete;
    std::unique_ptr<TPoliticaFrete> Politica;
    TKorvelList<TVolume> VolumeList;
    std::unique_ptr<KVUFrete::TVeiculo> Veiculo;
};
