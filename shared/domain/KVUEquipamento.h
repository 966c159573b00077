/*
 * Holds an equipment record whose kind and address are reached through accessors that create them
 * when absent. The setters replace those objects, and a small helper builds the record's key.
 */
#pragma once

#include "shared/base/KVUKorvelObject.h"
#include "shared/domain/KVUCriacaoTardia.h"
#include "shared/domain/KVUEndereco.h"
#include "shared/domain/KVUTipoDeEquipamento.h"

#include <memory>
#include <string>

// A customer's equipment for service orders; it owns its kind and address, each created
// empty on first read.
class TEquipamento : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    std::string Filial;
    std::string Sequen;
    int Signat = 0;
    std::string DescricaoEquipamento;
    std::string DescricaoMarcaLivre;
    std::string NumeroSerie;

    // Not const, because reading may create the object. The equipment keeps ownership, so callers
    // must not delete the pointer.
    TTipoDeEquipamento* TipoDeEquipamento() { return CriaSeAusente(FTipoDeEquipamento); }
    TEndereco* Endereco() { return CriaSeAusente(FEndereco); }
    // Destroys the kind held before, so pointers obtained earlier from TipoDeEquipamento() become
    // invalid.
    void SetObjTipoDeEquipamento(std::unique_ptr<TTipoDeEquipamento> Value) { FTipoDeEquipamento = std::move(Value); }
    void SetObjEndereco(std::unique_ptr<TEndereco> Value) { FEndereco = std::move(Value); }

private:
    std::unique_ptr<TTipoDeEquipamento> FTipoDeEquipamento;
    std::unique_ptr<TEndereco> FEndereco;
};

class TEquipamentoHelper {
public:
    static std::string MontaChave(const std::string& pFilial, const std::string& pSequen) {
        // "001" and "45" give "00145"; an empty branch gives an empty key whatever the sequence.
        return pFilial.empty() ? std::string() : pFilial + pSequen;
    }
};
