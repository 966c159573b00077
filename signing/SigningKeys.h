#pragma once

#include "signing/SigningProfile.h"

#include <string>

// The built-in keys by selector: settings CHAVE1 to CHAVE9 for selectors 1 to the profile's last
// company code, CHAVE0 (the default key) for every other selector. Each is 64 letters and digits.
std::string ObtemChaveInterna(int selector, const TSigningProfile& profile = PerfilGuardela());

// The default key (selector 0), under which texts, files and private keys are enciphered.
std::string ChavePadrao();

// The 32-character salt of the database-side row signature (setting SALT_PLSQL).
std::string SaltPlsql();
