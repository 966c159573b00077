/*
 * Issues session ids and later checks them by computing the hash again from the id and the
 * company's key. The id itself doesn't depend on the company; only the hash does, so the check
 * needs the same code and profile that made it.
 */
#include "signing/SigningSession.h"

#include "signing/SessionId.h"
#include "signing/SigningKeys.h"

#include "platform/crypto/Md5.h"
#include "platform/rtl/Encoding.h"

int ConectaEmp(int /*codemp*/) {
    return SorteiaIdSessao();
}

int Conecta() {
    return ConectaEmp(0);
}

std::string AssinaturaUid(const std::string& texto, int codemp, const TSigningProfile& profile) {
    // Text and key are converted together, so "é" enters the MD5 as one byte, E9; its two UTF-8
    // bytes would give another hash.
    return Md5Hex(Utf8ToWin1252(texto + ObtemChaveInterna(codemp, profile)));
}

std::string HashConexao(int id, int codemp, const TSigningProfile& profile) {
    return AssinaturaUid(std::to_string(id), codemp, profile);
}

void ConfereHashConexao(int id, const std::string& hashConexao, int codemp, const TSigningProfile& profile) {
    if (hashConexao != HashConexao(id, codemp, profile))
        throw EHashConexao("Hash de Conexão não Confere!");
}
