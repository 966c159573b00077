#pragma once

#include "signing/SigningProfile.h"

#include "platform/rtl/Exception.h"

#include <string>

// Raised by the session check; its message is "Hash de Conexão não Confere!".
KORVEL_EXCEPTION_CLASS(EHashConexao, Exception);

// A session id from 0 to 999 999 998, drawn from a cryptographic random source; 0 on failure.
// Nothing is kept: any id whose hash is right is accepted later.
int ConectaEmp(int codemp);
int Conecta();

// MD5, as 32 upper-case hex digits, of the text followed by the built-in key of the company code.
std::string AssinaturaUid(const std::string& texto, int codemp, const TSigningProfile& profile = PerfilGuardela());

// The connection hash: AssinaturaUid of the id in decimal.
std::string HashConexao(int id, int codemp, const TSigningProfile& profile = PerfilGuardela());

// Session check: the hash must equal HashConexao(id, codemp) in all 32 characters, else EHashConexao.
void ConfereHashConexao(int id, const std::string& hashConexao, int codemp,
                        const TSigningProfile& profile = PerfilGuardela());
