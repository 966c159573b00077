#pragma once

#include "signing/SigningProfile.h"

#include <string>
#include <string_view>

// Digests and text signatures. Texts are UTF-8 and are digested on their Windows-1252 bytes;
// the *Ansi forms take those bytes as they are (file contents, export arguments).
//
// The routines that produce a signature throw on failure, so that no caller can take an error
// text for a signature; the export-form routines below them turn the failure into their result text.

// 32 upper-case hex digits of the MD5 of the text.
std::string MD5_String(const std::string& texto);
std::string MD5_StringAnsi(std::string_view ansi);
// Of a file's bytes, read in blocks; throws when the file cannot be read, is no regular file or passes
// LIMITE_ARQUIVO.
std::string DigestoArquivo(const std::string& caminho);
// DigestoArquivo, or "Erro: " + message.
std::string MD5_Arquivo(const std::string& caminho);

// Upper-case hex of the text enciphered (AES-128 ECB under the default key) and of one zero byte
// after it, so it always ends in "00".
std::string CriptografaTexto(const std::string& texto);

// Text signature: the first 32 characters of CriptografaTexto of the text's digest text, that is
// the first AES block of the digest text. Throws on failure.
std::string CalculaAssinaturaTexto(const std::string& texto);
std::string CalculaAssinaturaTextoAnsi(std::string_view ansi);
// The same over a file's digest text; throws when the file cannot be read.
std::string CalculaAssinaturaArquivo(const std::string& caminho);

// Database-side form: the MD5 of the text followed by the salt, both sides compared in upper case.
bool ConfereAssinaturaPlsql(const std::string& texto, const std::string& assinatura);
bool ConfereAssinaturaPlsqlAnsi(std::string_view ansi, const std::string& assinatura);
// The database-side form (where the profile checks it), else the library form compared exactly.
bool ConfereAssinaturaTab(const std::string& assinatura, const std::string& texto,
                          const TSigningProfile& profile = PerfilGuardela());

// Export-form routines (results as the exports give them).
std::string AssinaturaTexto(int id, const std::string& hashConexao, const std::string& texto,
                            const std::string& caminhoChavePrivada, int codemp,
                            const TSigningProfile& profile = PerfilGuardela());
std::string ConfereAssinaturaTexto(const std::string& texto, const std::string& assinatura,
                                   const TSigningProfile& profile = PerfilGuardela());
std::string ConfereAssinaturaTextoUid(int id, int codemp, const std::string& texto, const std::string& assinatura,
                                      const TSigningProfile& profile = PerfilGuardela());
std::string AssinaturaArquivo(int id, const std::string& hashConexao, const std::string& caminhoArquivo,
                              const std::string& caminhoChavePrivada);
std::string ConfereAssinaturaArquivo(const std::string& caminhoArquivo, const std::string& assinatura);
