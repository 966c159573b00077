#pragma once

#include <string>

// The signature file of a report: exactly the 32 characters of the report's file signature.
// A report that cannot be read is refused with its read error; it is never signed.
std::string AdicionaRegistroASS(int pId, const std::string& pHashConexao, const std::string& pCaminhoRelatorio,
                                const std::string& pCaminhoAssinatura);
std::string ConfereRegistroASS(const std::string& pCaminhoRelatorio, const std::string& pCaminhoAssinatura);
