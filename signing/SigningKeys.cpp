/*
 * Turns a company code into a setting name and reads that setting through one check of length and
 * alphabet. Each call asks the shared settings anew, so no key is cached here.
 */
#include "signing/SigningKeys.h"

#include "signing/SigningSettings.h"

#include <algorithm>

namespace {

std::string CheckedSetting(const std::string& name, std::size_t length) {
    // Held until the return: value refers into these settings, which a Reload() elsewhere could
    // otherwise free.
    const auto settings = TSigningSettings::Current();
    const std::string& value = settings->Require(name);
    // ASCII letters and digits, whatever the process locale
    bool alnum = std::all_of(value.begin(), value.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
    if (value.size() != length || !alnum)
        throw ESigningSettingsError("Configuração " + name + " em " + settings->Path() + " deve ter " +
                                    std::to_string(length) + " letras e dígitos");
    return value;
}

} // namespace

std::string ObtemChaveInterna(int selector, const TSigningProfile& profile) {
    // With a last code of 8, selector 9 becomes 0 and reads CHAVE0, as does -1.
    int chave = selector >= 1 && selector <= profile.UltimaChaveEmpresa ? selector : 0;
    return CheckedSetting("CHAVE" + std::to_string(chave), 64);
}

std::string ChavePadrao() {
    return ObtemChaveInterna(0);
}

std::string SaltPlsql() {
    return CheckedSetting("SALT_PLSQL", 32);
}
