/*
 * Keeps the partner's key from being blank: the setter refuses such a value, and Valida reports a
 * key that was never set.
 */
#include "shared/tax/KVUImpostosParceiro.h"

#include "platform/rtl/StrUtils.h"
#include "shared/taxrecords/KVUImpostosValidacao.h"

void TImpostosParceiro::SetChaveParceiro(const std::string& pValor) {
    if (Trim(pValor).empty()) {
        RegistraErroImpostos("É obrigatório informar a chave do Parceiro |TImpostosParceiro.SetChaveParceiro|.");
        return;
    }
    // Stored untrimmed; the trimmed copy serves the test alone.
    FChaveParceiro = pValor;
}

bool TImpostosParceiro::Valida() const {
    if (Trim(FChaveParceiro).empty()) {
        RegistraErroImpostos("É obrigatório informar a chave do Parceiro |TImpostosParceiro.Valida|.");
        return false;
    }
    return true;
}
