#pragma once

#include <string>

// Fiscora's text cipher pair: after the session check with company code 0, the text's Windows-1252
// bytes enciphered (or deciphered) with AES-128 ECB under the default key, in the printable form of
// the string cipher (Base64). The result text, or the failure's message alone.
std::string CriptografaTextoConexao(int id, const std::string& hashConexao, const std::string& texto);
std::string DescriptografaTextoConexao(int id, const std::string& hashConexao, const std::string& texto);

// The same pair raising its failure instead of answering with the message.
std::string CifraTextoConexao(int id, const std::string& hashConexao, const std::string& texto);
std::string DecifraTextoConexao(int id, const std::string& hashConexao, const std::string& texto);
