#include "signing/SigningProfile.h"

const TSigningProfile& PerfilGuardela() {
    static const TSigningProfile profile{"7.00", 9, true, true};
    return profile;
}

const TSigningProfile& PerfilFiscora() {
    static const TSigningProfile profile{"7.00", 9, true, true};
    return profile;
}

const TSigningProfile& PerfilVendalo() {
    static const TSigningProfile profile{"5.11", 8, false, false};
    return profile;
}
