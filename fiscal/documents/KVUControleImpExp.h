#pragma once

#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelObject.h"

#include <cstdint>
#include <string>

// One row of the import/export control KV_IED, keyed by its table code ("ROM", "SEP", "INV", "IIN").
class TControleImpExp : public TKorvelObject {
public:
    const std::string& Tabela() const noexcept { return Chave; }
    void SetTabela(const std::string& pTabela) { Chave = pTabela; }
    // The four tables' names; the code itself for any other.
    std::string Descricao() const;

    bool Importa = false;
    bool Exporta = false;
    bool Inclui = false;
    bool Exclui = false;
    bool Altera = false;
    bool MantemDadosImportados = false;
    TDateTime UltimaImportacao;
    TDateTime UltimaExportacao;
    int64_t QuantUltimaImportacao = 0;
    int64_t QuantUltimaExportacao = 0;
    int64_t QuantTotalImportacao = 0;
    int64_t QuantTotalExportacao = 0;
    int64_t ContadorImportacao = 0;
    int64_t ContadorExportacao = 0;
    // Days a processed import row stays.
    int DiaLimite = 0;
};
