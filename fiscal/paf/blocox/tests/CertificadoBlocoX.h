/*
 * Makes a throwaway signing identity for the tests by running the openssl command line twice:
 * first for a self-signed certificate and its key, then to pack both into a PKCS #12 file. A run
 * that exits non-zero throws from the constructor with the tool's output, so no test goes on with
 * half a pair.
 */
#pragma once

#include "platform/rtl/TempFile.h"
#include "platform/testsupport/RunProgram.h"

#include <stdexcept>
#include <string>
#include <vector>

inline const char* const SenhaPfx = "Pfx#Bloco-X-4417";

// A self-signed RSA certificate with its key in a PKCS #12 under SenhaPfx.
struct TCertificado {
    // Must stay above Cert and Pfx: members are initialised in declaration order, and both of
    // their initialisers call Pasta.Path().
    TTempDirectory Pasta{"blocox_cert"};
    std::string Cert = Pasta.Path() + "loja.pem";
    std::string Pfx = Pasta.Path() + "loja.pfx";
    TCertificado() {
        const std::string chave = Pasta.Path() + "loja.key";
        Roda({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", chave, "-out", Cert, "-days", "2",
              "-subj", "/CN=Loja Bloco X"});
        Roda({"openssl", "pkcs12", "-export", "-inkey", chave, "-in", Cert, "-out", Pfx, "-passout",
              std::string("pass:") + SenhaPfx});
    }
    static void Roda(const std::vector<std::string>& argv) {
        auto r = korvel::test::RunProgram(argv);
        if (r.ExitCode != 0)
            throw std::runtime_error(argv[0] + " " + argv[1] + ": " + r.Output);
    }
};
