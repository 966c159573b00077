/*
 * Checks that a branch has a state: a blank one, spaces included, registers an error and returns
 * false without throwing.
 */
#include "shared/taxrecords/KVUImpostosFilial.h"

#include "platform/rtl/StrUtils.h"
#include "shared/taxrecords/KVUImpostosValidacao.h"

bool TImpostosFilial::Valida() const {
    if (Trim(UFLoja).empty()) {
        RegistraErroImpostos("É obrigatório informar um estado para a Filial |TImpostosFilial.Valida|.");
        return false;
    }
    return true;
}
