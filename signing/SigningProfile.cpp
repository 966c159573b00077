/*
 * Holds one constant profile per product, built on the first call of its function and shared by
 * reference for the rest of the run.
 */
#include "signing/SigningProfile.h"

const TSigningProfile& PerfilGuardela() {
    static const TSigningProfile profile{KORVEL_VERSAO_ASSINATURA, 9, true, true};
    return profile;
}

const TSigningProfile& PerfilFiscora() {
    static const TSigningProfile profile{KORVEL_VERSAO_ASSINATURA, 9, true, true};
    return profile;
}

const TSigningProfile& PerfilVendalo() {
    static const TSigningProfile profile{"5.11", 8, false, false};
    return profile;
}
