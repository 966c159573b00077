#pragma once

#include "shared/domain/KVUParceiro.h"
#include "shared/enums/KVUEnumeradores.h"

#include <memory>
#include <string>

// A delivery manifest (KV_ROM): a load of separated goods with its driver and plate. Owns its driver.
class TRomaneio {
public:
    const std::string& Filial() const { return FFilial; }
    void SetFilial(const std::string& Value) { FFilial = Value; }
    const std::string& Sequen() const { return FSequen; }
    // Trimmed and left-padded with blanks to 10; an empty value stays empty.
    void SetSequen(const std::string& Value);
    std::string CodigoExterno;
    std::string Placa;
    TEnumSituacaoRomaneio SituacaoRomaneio = TEnumSituacaoRomaneio::srAberto;

    TParceiro* Motorista() const { return FMotorista.get(); }
    void SetMotorista(std::unique_ptr<TParceiro> Value) { FMotorista = std::move(Value); }

private:
    std::string FFilial;
    std::string FSequen;
    std::unique_ptr<TParceiro> FMotorista;
};
