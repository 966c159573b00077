#pragma once

#include "platform/crypto/Md5.h"

#include <cstddef>
#include <string>

// The MD5 of the users' password digests (CSENHA: 32 upper-case hexadecimal characters).
struct TMD5Contexto {
    TMd5 Md5;
};

void MD5Inicia(TMD5Contexto& pContexto);
void MD5Atualiza(TMD5Contexto& pContexto, const void* pBytes, std::size_t pQuantidade);
// Pads, appends the bit length and returns the digest; the context starts over.
TMd5Digest MD5Finaliza(TMD5Contexto& pContexto);
TMd5Digest MD5Buffer(const void* pBytes, std::size_t pQuantidade);
// Digest of the text's 8-bit (Windows-1252) characters.
TMd5Digest GeraMD5(const std::string& pTexto);
std::string MD5ParaHexa(const TMd5Digest& pDigest);
