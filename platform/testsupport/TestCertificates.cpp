/*
 * Makes a throwaway certificate authority and the certificates it signs by running the openssl
 * program, once per process at the first call of Get. The authority comes first, since each
 * signing reads its key and certificate from the same folder; the PKCS#12 bundles come after the
 * pairs they pack. The folder is removed when the process's static objects are destroyed.
 */
#include "platform/testsupport/TestCertificates.h"

#include "platform/testsupport/RunProgram.h"
#include "platform/testsupport/TestPlaces.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace korvel::test {

namespace {

// Any exit code but 0 becomes an exception with the program's output; argv[1] is the openssl
// subcommand, so argv needs at least two entries.
void Run(const std::vector<std::string>& argv) {
    ProgramResult r = RunProgram(argv, 60);
    if (r.ExitCode != 0)
        throw std::runtime_error("openssl failed (" + argv[1] + "): " + r.Output);
}

// A key and a certificate signed by the CA, with the given subject alternative names.
// An RSA key where the peer needs one (the fiscal XML signatures are RSA-SHA1), else an EC key.
void Signed(const std::string& dir, const std::string& name, const std::string& subject, const std::string& san,
            bool rsa = false) {
    const std::string ext = dir + "/" + name + ".ext";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // openssl reads it. Without alternative names it states that the certificate is no authority.
    std::ofstream(ext) << (san.empty() ? "basicConstraints=CA:FALSE\n" : "subjectAltName=" + san + "\n");
    std::vector<std::string> key = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1"};
    if (rsa)
        key = {"-newkey", "rsa:2048"};
    std::vector<std::string> req = {"openssl", "req"};
    req.insert(req.end(), key.begin(), key.end());
    req.insert(req.end(),
               {"-nodes", "-keyout", dir + "/" + name + ".key", "-out", dir + "/" + name + ".csr", "-subj", subject});
    // The request leaves the new key and a .csr, which the next command signs with the authority's
    // key. -nodes keeps the key unencrypted, so no passphrase is asked for.
    Run(req);
    Run({"openssl", "x509", "-req", "-in", dir + "/" + name + ".csr", "-CA", dir + "/ca.pem", "-CAkey", dir + "/ca.key",
         "-CAcreateserial", "-out", dir + "/" + name + ".pem", "-days", "2", "-extfile", ext});
}

// Removes the folder at destruction; the error_code overload keeps a failed removal from throwing
// out of the destructor.
struct CertFolder {
    std::string path;
    ~CertFolder() {
        std::error_code ec;
        if (!path.empty())
            std::filesystem::remove_all(path, ec);
    }
};

} // namespace

const TestCertificates& TestCertificates::Get() {
    static CertFolder folder;
    static const TestCertificates certs = [] {
        // kept from one test to the next: in the process's folder, not the test's
        std::string base = ProcessFolder() + "korvel-certs-XXXXXX";
        // mkdtemp writes the unique name over the X's in base itself, so base is the real path
        // from here on.
        if (mkdtemp(base.data()) == nullptr)
            throw std::runtime_error("cannot make a folder for the test certificates");
        // Set before the first openssl run, so that the folder is still removed if a later step
        // throws.
        folder.path = base;
        const std::string& d = base;
        Run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
             "-keyout", d + "/ca.key", "-out", d + "/ca.pem", "-days", "2", "-subj", "/CN=Korvel Test CA"});
        Signed(d, "server", "/CN=127.0.0.1", "IP:127.0.0.1,DNS:localhost");
        Signed(d, "other", "/CN=outro.exemplo", "DNS:outro.exemplo");
        Signed(d, "client", "/CN=Cliente de Teste", "");
        // The digits after the colon must stay equal to CompanyCnpj below. This is the one
        // certificate with an RSA key.
        Signed(d, "company", "/CN=EMPRESA DE TESTE LTDA:11222333000181", "", true);
        TestCertificates c;
        c.Folder = d;
        c.CaCert = d + "/ca.pem";
        c.ServerCert = d + "/server.pem";
        c.ServerKey = d + "/server.key";
        c.OtherNameCert = d + "/other.pem";
        c.OtherNameKey = d + "/other.key";
        c.ClientCert = d + "/client.pem";
        c.ClientKey = d + "/client.key";
        c.ClientPkcs12 = d + "/client.p12";
        c.ClientPkcs12Password = "Pkcs12-Teste-93";
        Run({"openssl", "pkcs12", "-export", "-in", c.ClientCert, "-inkey", c.ClientKey, "-out", c.ClientPkcs12,
             "-passout", "pass:" + c.ClientPkcs12Password});
        c.CompanyCnpj = "11222333000181";
        c.CompanyCert = d + "/company.pem";
        c.CompanyKey = d + "/company.key";
        c.CompanyPkcs12 = d + "/company.p12";
        c.CompanyPkcs12Password = "Empresa-Teste-58";
        Run({"openssl", "pkcs12", "-export", "-in", c.CompanyCert, "-inkey", c.CompanyKey, "-out", c.CompanyPkcs12,
             "-passout", "pass:" + c.CompanyPkcs12Password});
        return c;
    }();
    return certs;
}

} // namespace korvel::test
