/*
 * Gives the signing tests their settings, temporary folders and file access. Choosing a settings
 * file changes an environment variable and reloads the settings, which affects the whole process
 * until another file is chosen. DevelopmentSetting parses the file on its own, so expected values
 * do not pass through the code under test.
 */
#include "signing/tests/support/SigningTestSupport.h"

#include "signing/SigningSettings.h"

#include "platform/crypto/Md5.h"
#include "platform/crypto/Rijndael.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace korvel::test {

namespace {

std::string DevelopmentSettingsPath() {
    return KORVEL_SOURCE_DIR "/signing/tests/data/guardela.keys";
}

} // namespace

void UseSigningSettings(const std::string& path) {
    ::setenv(TSigningSettings::EnvironmentVariable, path.c_str(), 1);
    // The reload has to follow the change of variable, or it would read the previous path again.
    TSigningSettings::Reload();
}

void UseDevelopmentSigningSettings() {
    UseSigningSettings(DevelopmentSettingsPath());
}

std::string DevelopmentSetting(const std::string& name) {
    std::ifstream in(DevelopmentSettingsPath());
    std::string line;
    // Including "=" in the prefix keeps CHAVE1 from matching a longer name that begins the same
    // way. The first matching line wins.
    while (std::getline(in, line))
        if (line.rfind(name + "=", 0) == 0)
            return line.substr(name.size() + 1);
    throw std::runtime_error("no development setting " + name);
}

void WritePrivateKeyFile(const std::filesystem::path& path, const std::string& pem) {
    std::string cipher = TRijndaelEcb(DevelopmentSetting("CHAVE0")).EncryptBytes(pem);
    // The last 32 bytes are the MD5 text of the plain PEM and are not enciphered.
    WriteFile(path, cipher + Md5Hex(pem));
}

TempFolder::TempFolder() {
    static std::atomic<int> counter{0};
    // The process id separates test programs running at once, and the counter separates objects
    // within one of them.
    path_ = std::filesystem::temp_directory_path() /
            ("signing_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    // With an error code the removal does not throw on a file system error, which would end the
    // program from inside a destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // A failed open leaves the stream in a failed state, so this one check covers both opening and
    // writing.
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace korvel::test
