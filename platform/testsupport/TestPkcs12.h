#pragma once

#include <string>

namespace korvel::test {

// Writes a self-signed RSA certificate with its key as a PKCS #12 file: the given serial (hexadecimal),
// subject CN, and a validity from fromDays to toDays around now (negative: in the past).
void WriteTestPkcs12(const std::string& fileName, const std::string& password, const std::string& serialHex,
                     const std::string& commonName, long fromDays, long toDays);

} // namespace korvel::test
