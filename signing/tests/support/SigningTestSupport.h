#pragma once

#include <filesystem>
#include <string>

namespace korvel::test {

// Points the signing routines at the development settings of signing/tests/data.
void UseDevelopmentSigningSettings();
// Points them at another settings file (written by the test).
void UseSigningSettings(const std::string& path);

// A value of the development settings file, read by the test itself.
std::string DevelopmentSetting(const std::string& name);

// Writes a private key file as the signer reads it: the PEM enciphered under the default key,
// followed by 32 bytes.
void WritePrivateKeyFile(const std::filesystem::path& path, const std::string& pem);

// A folder under the temporary folder, removed with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

} // namespace korvel::test
