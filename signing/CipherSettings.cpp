/*
 * Reads the cipher and file-limit settings and refuses malformed values with
 * ESigningSettingsError, naming the setting and the settings file. Each function asks
 * TSigningSettings::Current() again when called, so nothing is cached here.
 */
#include "signing/CipherSettings.h"

#include "signing/SigningSettings.h"

#include <algorithm>
#include <cctype>

namespace {

// The local shared pointer keeps the settings alive while the reference is in use; the caller gets
// a copy. The length is counted in bytes and nothing is trimmed, so a trailing blank makes the
// value fail.
template <typename Pred> std::string Checked(const char* name, std::size_t length, Pred pred, const std::string& what) {
    const auto settings = TSigningSettings::Current();
    const std::string& value = settings->Require(name);
    if (value.size() != length || !std::all_of(value.begin(), value.end(), pred))
        throw ESigningSettingsError("Configuração " + std::string(name) + " em " + settings->Path() + " deve ter " +
                                    std::to_string(length) + " " + what);
    return value;
}

// The unsigned parameter keeps bytes above 127 inside the range that std::isalnum accepts.
bool IsAlnum(unsigned char c) {
    return std::isalnum(c) != 0;
}
bool IsDigit(unsigned char c) {
    return std::isdigit(c) != 0;
}

// The digits of a permutation of 1..N, 0-based.
template <std::size_t N> std::array<int, N> Permutation(const char* name) {
    const std::string value = Checked(
        name, N, [](unsigned char c) { return c >= '1' && c < '1' + N; },
        "dígitos distintos de 1 a " + std::to_string(N));
    std::array<int, N> p{};
    std::array<bool, N> seen{};
    for (std::size_t i = 0; i < N; ++i) {
        // For N = 3, "312" becomes {2, 0, 1}. Length, range and the repeat test together ensure
        // that every index from 0 to N-1 occurs once.
        p[i] = value[i] - '1';
        if (seen[p[i]])
            throw ESigningSettingsError("Configuração " + std::string(name) + " em " +
                                        TSigningSettings::Current()->Path() + " repete um dígito");
        seen[p[i]] = true;
    }
    return p;
}

} // namespace

std::string ChaveAnexo() {
    return Checked("CHAVE_ANEXO", 31, IsAlnum, "letras e dígitos");
}

std::string SenhaCompact() {
    return Checked("SENHA_COMPACT", 10, IsDigit, "dígitos");
}

TEmbaralhamento EmbaralhamentoTexto() {
    TEmbaralhamento e;
    e.Permutacao = Permutation<6>("EMBARALHA_PERMUTACAO");
    e.Sequencia = Permutation<3>("EMBARALHA_SEQUENCIA");
    return e;
}

std::uint64_t LimiteArquivo() {
    constexpr std::uint64_t Padrao = 1ull << 30;
    std::shared_ptr<const TSigningSettings> settings;
    try {
        // Only this lookup may fall back to the default; a malformed LIMITE_ARQUIVO below still
        // throws.
        settings = TSigningSettings::Current();
    } catch (const ESigningSettingsError&) {
        return Padrao; // the digests need no key: no settings file is no reason to refuse them
    }
    const std::optional<std::string> value = settings->Find("LIMITE_ARQUIVO");
    if (!value)
        return Padrao;
    // At most 18 digits keeps the number below 10^18, which fits in 64 bits, so stoull cannot
    // overflow.
    if (value->empty() || value->size() > 18 || !std::all_of(value->begin(), value->end(), IsDigit))
        throw ESigningSettingsError("Configuração LIMITE_ARQUIVO em " + settings->Path() +
                                    " deve ser um número de bytes");
    return std::stoull(*value);
}
