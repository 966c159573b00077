/*
 * Guards the consumer-sale key of the settings twice: the setter refuses a blank value, and Valida
 * catches a key that was never set.
 */
#include "shared/tax/KVUImpostosConfiguracoes.h"

#include "platform/rtl/StrUtils.h"
#include "shared/taxrecords/KVUImpostosValidacao.h"

void TImpostosConfiguracoes::SetChaveParceiroVendaAoConsumidor(const std::string& pValor) {
    if (Trim(pValor).empty()) {
        RegistraErroImpostos("É obrigatório informar a Chave de Venda ao Consumidor "
                             "|TImpostosConfiguracoes.SetChaveParceiroVendaAoConsumidor|.");
        return;
    }
    // Trim serves the blank test alone; the key is stored as given, with any surrounding spaces.
    FChaveParceiroVendaAoConsumidor = pValor;
}

bool TImpostosConfiguracoes::Valida(TRevisaoImpostos pRevisao) const {
    if (pRevisao == TRevisaoImpostos::Vendalo)
        return true;
    if (Trim(FChaveParceiroVendaAoConsumidor).empty()) {
        RegistraErroImpostos("É obrigatório informar a Chave de Venda ao Consumidor |TImpostosConfiguracoes.Valida|.");
        return false;
    }
    return true;
}
