#include "signing/SigningSettings.h"

#include "platform/rtl/NameValueFile.h"
#include "platform/rtl/Paths.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

struct TCurrent {
    std::mutex Lock;
    std::unique_ptr<TSigningSettings> Settings;
};

TCurrent& Current() {
    static TCurrent current;
    return current;
}

} // namespace

std::string TSigningSettings::SettingsPath() {
    const char* env = std::getenv(EnvironmentVariable);
    if (env != nullptr && *env != '\0')
        return env;
    return ModuleDirectory() + FileName;
}

const TSigningSettings& TSigningSettings::Current() {
    auto& current = ::Current();
    std::lock_guard<std::mutex> guard(current.Lock);
    if (!current.Settings)
        current.Settings = std::make_unique<TSigningSettings>(SettingsPath());
    return *current.Settings;
}

void TSigningSettings::Reload() {
    auto& current = ::Current();
    std::lock_guard<std::mutex> guard(current.Lock);
    // Kept alive: callers may still hold references into the old settings.
    static std::vector<std::unique_ptr<TSigningSettings>> retired;
    if (current.Settings)
        retired.push_back(std::move(current.Settings));
}

TSigningSettings::TSigningSettings(const std::string& path) : FPath(path) {
    TNameValueFile file;
    switch (file.Read(path)) {
    case TNameValueFile::TResult::Ok:
        FValues = std::move(file.Values);
        return;
    case TNameValueFile::TResult::Missing:
        throw ESigningSettingsError("Arquivo de configuração das chaves de assinatura não encontrado: " + path);
    case TNameValueFile::TResult::BadLine:
        throw ESigningSettingsError("Linha inválida no arquivo de configuração " + path + ": " + file.BadLineText);
    case TNameValueFile::TResult::ReadError:
        break;
    }
    throw ESigningSettingsError("Erro ao ler o arquivo de configuração " + path);
}

std::string TSigningSettings::Folder() const {
    auto slash = FPath.rfind('/');
    return slash == std::string::npos ? "./" : FPath.substr(0, slash + 1);
}

std::optional<std::string> TSigningSettings::Find(const std::string& name) const {
    auto it = FValues.find(TNameValueFile::Upper(name));
    if (it == FValues.end() || it->second.empty())
        return std::nullopt;
    return it->second;
}

const std::string& TSigningSettings::Require(const std::string& name) const {
    auto it = FValues.find(TNameValueFile::Upper(name));
    if (it == FValues.end() || it->second.empty())
        throw ESigningSettingsError("Configuração " + name + " ausente em " + FPath);
    return it->second;
}
