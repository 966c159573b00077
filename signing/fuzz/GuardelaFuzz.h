#pragma once

#include <korvel/guardela.h>

#include <string>

// What the fuzz targets of the library's exports share: a session, the development settings and one
// RSA key pair. The exports are declared by the library's public header, as a partner program has them.

namespace korvel::fuzz {

// A session of company 0 (id and connection hash) over the development settings, and key files.
struct TGuardelaSession {
    int Id = 0;
    std::string Hash;
    std::string ChavePrivada; // the enciphered private key file the EAD exports read
    std::string ChavePublica; // its PEM public key
};

// Made once per process.
const TGuardelaSession& GuardelaSession();

// A result block taken as a partner takes it: its size must be its text's, then it is released.
std::string Take(const char* routine, char* result);

} // namespace korvel::fuzz
