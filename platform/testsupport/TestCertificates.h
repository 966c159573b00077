#pragma once

#include <string>

namespace korvel::test {

// A test CA with server and client certificates, made once per process with the openssl tool in a
// temporary folder (never checked in) and removed at exit.
struct TestCertificates {
    std::string Folder;
    std::string CaCert;
    std::string ServerCert; // for 127.0.0.1 and localhost
    std::string ServerKey;
    std::string OtherNameCert; // signed by the CA for another host name only
    std::string OtherNameKey;
    std::string ClientCert; // subject CN=Cliente de Teste
    std::string ClientKey;
    std::string ClientPkcs12;
    std::string ClientPkcs12Password;
    // A company's signing certificate (RSA) signed by the CA: subject CN "EMPRESA DE TESTE LTDA:" and its CNPJ.
    std::string CompanyCnpj;
    std::string CompanyCert;
    std::string CompanyKey;
    std::string CompanyPkcs12;
    std::string CompanyPkcs12Password;

    static const TestCertificates& Get();
};

} // namespace korvel::test
