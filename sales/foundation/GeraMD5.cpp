/*
 * Computes MD5 digests in one call, or in pieces through a context that is started, fed and then
 * finished.
 */
#include "sales/foundation/GeraMD5.h"

#include "platform/crypto/Hex.h"
#include "platform/rtl/Encoding.h"

void MD5Inicia(TMD5Contexto& pContexto) {
    pContexto.Md5.Reset();
}

void MD5Atualiza(TMD5Contexto& pContexto, const void* pBytes, std::size_t pQuantidade) {
    pContexto.Md5.Update(pBytes, pQuantidade);
}

TMd5Digest MD5Finaliza(TMD5Contexto& pContexto) {
    return pContexto.Md5.Final();
}

TMd5Digest MD5Buffer(const void* pBytes, std::size_t pQuantidade) {
    return Md5Of(pBytes, pQuantidade);
}

TMd5Digest GeraMD5(const std::string& pTexto) {
    // An accented letter such as "é" is hashed as one byte instead of its two UTF-8 bytes, which
    // changes the digest.
    return Md5Of(Utf8ToWin1252(pTexto));
}

std::string MD5ParaHexa(const TMd5Digest& pDigest) {
    return BytesToHex(pDigest.data(), pDigest.size());
}
