#pragma once

#include "shared/enums/KVUEnumeradores.h"

#include <string>

// The PAF-ECF profile of each state and the situation of each requirement item per profile, as fixed
// tables; a functionality of the checkout is answered "T" or "F" from them. Reads no database.
class TPerfilFiscora {
public:
    // Raises "Estado informado inválido." for a text outside the table (upper-cased, never trimmed).
    TEnumPerfil PerfilEstado(const std::string& pEstado) const;
    // "", "T", "V" or "W".
    std::string PerfilEstadoToStr(const std::string& pEstado) const;

    TEnumRequisitoPerfil RequisitoIV(const std::string& pItem, TEnumPerfil pPerfil) const;
    TEnumRequisitoPerfil RequisitoV(const std::string& pItem, TEnumPerfil pPerfil) const;
    TEnumRequisitoPerfil RequisitoVII(const std::string& pItem, TEnumPerfil pPerfil) const;
    TEnumRequisitoPerfil RequisitoXII(const std::string& pItem, TEnumPerfil pPerfil) const;
    TEnumRequisitoPerfil RequisitoXVI(const std::string& pItem, TEnumPerfil pPerfil) const;
    TEnumRequisitoPerfil RequisitoXXVI(const std::string& pItem, TEnumPerfil pPerfil) const;
    TEnumRequisitoPerfil RequisitoXXVIII(const std::string& pItem, TEnumPerfil pPerfil) const;
    TEnumRequisitoPerfil RequisitoLVIII(const std::string& pItem, TEnumPerfil pPerfil) const;
    TEnumRequisitoPerfil RequisitoLIX(const std::string& pItem, TEnumPerfil pPerfil) const;

    // Writes "T" or "F" into pResultado; leaves it as it was when no rule applies.
    void FuncionalidadeParaStr(TEnumFuncionalidadeFiscora pFuncionalidade, TEnumPerfil pPerfil, std::string& pResultado,
                               const std::string& pEstado) const;
    // "T" or "F"; empty for an unknown functionality in a state without a profile.
    std::string FuncionalidadeEstado(const std::string& pFuncionalidade, const std::string& pEstado) const;
};
