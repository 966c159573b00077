/*
 * Guards the state code of a tax record: the setter and Valida both register an error in the
 * calling thread's collector instead of throwing.
 */
#include "shared/taxrecords/KVUImpostosUF.h"

#include "platform/rtl/StrUtils.h"
#include "shared/taxrecords/KVUImpostosValidacao.h"

void TImpostosUF::SetSiglaUF(const std::string& pValor) {
    if (Trim(pValor).empty()) {
        RegistraErroImpostos("É obrigatório informar uma sigla para o Estado |TImpostosUF.SetSiglaUF|.");
        return;
    }
    // Stored as given: Trim serves only the blank test.
    FSiglaUF = pValor;
}

bool TImpostosUF::Valida() const {
    if (Trim(FSiglaUF).empty()) {
        RegistraErroImpostos("É obrigatório informar uma sigla para o Estado |TImpostosUF.Valida|.");
        return false;
    }
    return true;
}
