/*
 * Gives the tests their data files, the schema folder, temporary files and two outside programs
 * that check XML. The paths start at KORVEL_SOURCE_DIR, fixed when compiling, so they do not
 * depend on the working directory. Both checkers write the text to a temporary file, run the
 * program on it, remove the file and pass the program's output back for the failure message.
 */
#include "platform/dfe/tests/DFeTestSupport.h"

#include "platform/rtl/Streams.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/testsupport/TestCertificates.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace dfetest {

std::string DataPath(const std::string& name) {
    return KORVEL_SOURCE_DIR "/platform/dfe/tests/data/" + name;
}

std::string ReadData(const std::string& name) {
    return ReadFileBytes(DataPath(name));
}

std::string SchemaFolder() {
    const std::string folder = KORVEL_SOURCE_DIR "/var/schemas/PL_010b_V1.30/";
    if (!std::filesystem::is_regular_file(std::filesystem::path(folder) / "nfe_v4.00.xsd"))
        throw std::runtime_error("NF-e schemas missing in " + folder + ": run scripts/setup");
    return folder;
}

// The process id and the counter keep names apart between test programs and between calls. The
// file is the caller's to remove.
std::string WriteTemp(const std::string& text, const std::string& suffix) {
    static int counter = 0;
    const char* tmp = std::getenv("TMPDIR");
    const std::string path = std::string(tmp != nullptr ? tmp : "/tmp") + "/kvdfe-" + std::to_string(getpid()) + "-" +
                             std::to_string(++counter) + suffix;
    WriteFileBytes(path, text);
    return path;
}

bool Xmlsec1Verifies(const std::string& text, std::string& output) {
    const std::string file = WriteTemp(text);
    // No DTD declares Id as an identifier, so xmlsec1 must be told that infNFe carries it;
    // otherwise the signature's reference finds no element.
    auto r =
        korvel::test::RunProgram({"xmlsec1", "--verify", "--trusted-pem", korvel::test::TestCertificates::Get().CaCert,
                                  "--id-attr:Id", "http://www.portalfiscal.inf.br/nfe:infNFe", file});
    std::filesystem::remove(file);
    output = r.Output;
    return r.ExitCode == 0 && r.Output.find("OK") != std::string::npos;
}

bool XmllintAccepts(const std::string& text, std::string& output) {
    const std::string file = WriteTemp(text);
    auto r = korvel::test::RunProgram({"xmllint", "--noout", "--schema", SchemaFolder() + "nfe_v4.00.xsd", file});
    std::filesystem::remove(file);
    output = r.Output;
    return r.ExitCode == 0;
}

} // namespace dfetest
