#pragma once

#include "platform/rtl/Currency.h"
#include "shared/enums/KVUEnumeradores.h"

#include <memory>
#include <string>
#include <vector>

// One configured SAT device, identified by its serial number.
class TCfgSAT {
public:
    int NumeroSerie = 0;
    bool Ativo = true;
    std::string CodigoAtivacao;
    std::string LocalDLL = "C:\\SAT\\SAT.dll";
    TEnumAcessoDLL AcessoDLL = TEnumAcessoDLL::adStdcall;
    Currency VersaoLayout = Currency::FromRaw(600); // 0,06
    bool UsaUTF8 = true;
    int PaginaCodigoUTF8 = 0;
    std::string AssinaturaAC;
    TEnumTipoSAT TipoSAT = TEnumTipoSAT::tsAparelhoSAT;
};

// The configured devices in configuration order; the list owns them.
using TListaCfgSAT = std::vector<std::unique_ptr<TCfgSAT>>;
