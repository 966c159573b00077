#pragma once

#include "shared/base/KVUKorvelList.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/base/KVURetorno.h"
#include "shared/enums/KVUEnumeradores.h"

#include <string>

// One separated DAV item of a separation run: its DAV and whether that DAV is now fully separated.
class TSeparacaoOrcamento : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;
    std::string Codfil;
    std::string NumPed;
    TEnumTipoPedido TipPed = TEnumTipoPedido::tpDAVNulo;
    bool OrcamentoTotalmenteSeparado = false;
    bool ParametroNF_APOS_SEPARACAO_EC = false;
};

// What a separation run did: the outcome of its last step and one entry per separated DAV item.
class TSeparacaoRetorno : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;
    TRetorno Retorno{tfOk, {}};
    TKorvelList<TSeparacaoOrcamento> ListaOrcamentosSeparacao;
};
