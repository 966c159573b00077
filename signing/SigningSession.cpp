#include "signing/SigningSession.h"

#include "signing/SigningKeys.h"

#include "platform/crypto/Md5.h"
#include "platform/rtl/Encoding.h"

#include <openssl/rand.h>

#include <cstdint>

int ConectaEmp(int /*codemp*/) {
    constexpr std::uint32_t range = 999999999;
    constexpr std::uint32_t limit = (UINT32_MAX / range) * range; // rejects the uneven top
    for (int attempt = 0; attempt < 64; ++attempt) {
        std::uint32_t value = 0;
        if (RAND_bytes(reinterpret_cast<unsigned char*>(&value), sizeof value) != 1)
            return 0;
        if (value < limit)
            return static_cast<int>(value % range);
    }
    return 0;
}

int Conecta() {
    return ConectaEmp(0);
}

std::string AssinaturaUid(const std::string& texto, int codemp, const TSigningProfile& profile) {
    return Md5Hex(Utf8ToWin1252(texto + ObtemChaveInterna(codemp, profile)));
}

std::string HashConexao(int id, int codemp, const TSigningProfile& profile) {
    return AssinaturaUid(std::to_string(id), codemp, profile);
}

void ConfereHashConexao(int id, const std::string& hashConexao, int codemp, const TSigningProfile& profile) {
    if (hashConexao != HashConexao(id, codemp, profile))
        throw EHashConexao("Hash de Conexão não Confere!");
}
