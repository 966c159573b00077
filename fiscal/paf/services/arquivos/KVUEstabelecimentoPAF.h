#pragma once

#include "fiscal/paf/registers/ACBrPAFRegistros.h"
#include "shared/dao/KVUConexaoLojaneBancoDAO.h"

#include <string>

// The establishment register of a PAF-ECF file from the branch's issuer data (test mode off): tax number,
// company name, state registration, and the state and municipal registration of its first address. A branch
// that is not found raises pNaoLocalizada.
void PreencheEstabelecimento(TRegistroX1& pRegistro, TConexaoLojaneBancoDAO& pDB, const std::string& pFilial,
                             const char* pNaoLocalizada);
