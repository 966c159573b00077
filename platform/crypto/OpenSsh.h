#pragma once

#include "platform/crypto/Rsa.h"

#include <string>
#include <string_view>

// OpenSSH "ssh-rsa" public-key line: "ssh-rsa " + Base64 of three length-prefixed fields (4-byte
// big-endian length, then the bytes): the text "ssh-rsa", the exponent, and the modulus after a
// zero byte.
std::string RsaPublicKeyToOpenSsh(const TRsaKey& key);

// Reads the Base64 field between the first and second blank (or the end); throws ECryptoError
// with "Conteudo de chave Publica de OpenSSH inválido" when the first field is not "ssh-rsa".
TRsaKey RsaPublicKeyFromOpenSsh(std::string_view line);
