#pragma once

#include "platform/rtl/TDateTime.h"
#include "shared/enums/KVUEnumeradores.h"

#include <string>

// What every row of an import table (TI_) carries besides its own columns: the import status, the reason of a
// rejection, when it was imported and when the outside system wrote it.
class TImpRegistro {
public:
    virtual ~TImpRegistro() = default;

    TEnumStatusImportacao StatusImportacao = TEnumStatusImportacao::siImportar;
    TDateTime DataImportacao;
    TDateTime DataCriacao;

    const std::string& MotivoRejeicao() const noexcept { return FMotivoRejeicao; }
    // Keeps the first 255 characters, the column's width.
    void SetMotivoRejeicao(const std::string& pMotivo);

private:
    std::string FMotivoRejeicao;
};
