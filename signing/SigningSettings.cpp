#include "signing/SigningSettings.h"

#include "platform/rtl/Paths.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

namespace {

std::string UpperAscii(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

std::string TrimAscii(const std::string& s) {
    auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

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
    std::ifstream in(path);
    if (!in)
        throw ESigningSettingsError("Arquivo de configuração das chaves de assinatura não encontrado: " + path);
    std::string line;
    while (std::getline(in, line)) {
        std::string text = TrimAscii(line);
        if (text.empty() || text[0] == '#' || text[0] == ';')
            continue;
        auto eq = text.find('=');
        if (eq == std::string::npos)
            throw ESigningSettingsError("Linha inválida no arquivo de configuração " + path + ": " + text);
        FValues[UpperAscii(TrimAscii(text.substr(0, eq)))] = TrimAscii(text.substr(eq + 1));
    }
    if (in.bad())
        throw ESigningSettingsError("Erro ao ler o arquivo de configuração " + path);
}

std::string TSigningSettings::Folder() const {
    auto slash = FPath.rfind('/');
    return slash == std::string::npos ? "./" : FPath.substr(0, slash + 1);
}

std::optional<std::string> TSigningSettings::Find(const std::string& name) const {
    auto it = FValues.find(UpperAscii(name));
    if (it == FValues.end() || it->second.empty())
        return std::nullopt;
    return it->second;
}

const std::string& TSigningSettings::Require(const std::string& name) const {
    auto it = FValues.find(UpperAscii(name));
    if (it == FValues.end() || it->second.empty())
        throw ESigningSettingsError("Configuração " + name + " ausente em " + FPath);
    return it->second;
}
