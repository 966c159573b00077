#pragma once

#include <string>

// What one compiled-in copy of the signing routines offers. Guardela and Fiscora carry the routines'
// version ("7.00", set by the build) with keys for company codes 1 to 9; Vendalo's older copy carries
// "5.11" with keys for 1 to 8 (code 9 takes the default key there), no database-side signature check
// and no EAD class.
struct TSigningProfile {
    std::string Versao;
    int UltimaChaveEmpresa = 9; // highest company code with a key of its own
    bool ConfereFormaBanco = true;
    bool TemEAD = true;
};

const TSigningProfile& PerfilGuardela();
const TSigningProfile& PerfilFiscora();
const TSigningProfile& PerfilVendalo();
