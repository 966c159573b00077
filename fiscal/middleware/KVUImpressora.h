/*
 * Holds the settings of a printer as plain data, with defaults for the fields that are not text,
 * and defines a list that owns its printers.
 */
#pragma once

#include "shared/base/KVUKorvelObject.h"
#include "shared/enums/KVUEnumeradores.h"

#include <memory>
#include <string>
#include <vector>

// A local printer, keyed by Chave.
class TImpressora : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    std::string Nome;
    TEnumTipoComunicacaoImpressora Tipo = TEnumTipoComunicacaoImpressora::TEnumTipoComunicacaoImpressora_Normal;
    std::string Porta;
    int Velocidade = 0;
    int Temperatura = 0;
    TEnumDPIImpressora DPI = TEnumDPIImpressora::TEnumDPIImpressora_203;
    TEnumUnidadeImpressora Unidade = TEnumUnidadeImpressora::TEnumUnidadeImpressora_Milimetros;
    bool Ativo = true;
};

// Has the same fields and constructors as its base and differs only in type, so a field added
// above appears here as well.
class TCfgImpressora : public TImpressora {
public:
    using TImpressora::TImpressora;
};

using TListaImpressora = std::vector<std::unique_ptr<TImpressora>>;
