/*
 * Loads the key file into a map and serves lookups from one shared copy. Current() gives the
 * process-wide holder the function SettingsPath rather than a finished path, and callers receive a
 * const object that remembers its path for error messages.
 */
#include "signing/SigningSettings.h"

#include "platform/rtl/NameValueFile.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/SettingsHolder.h"

#include <cstdlib>

namespace {

// Built on first use, so that static objects of other units can call it during start-up.
TSettingsHolder<TSigningSettings>& Holder() {
    static TSettingsHolder<TSigningSettings> holder;
    return holder;
}

} // namespace

std::string TSigningSettings::SettingsPath() {
    const char* env = std::getenv(EnvironmentVariable);
    // A variable set to an empty text counts as unset.
    if (env != nullptr && *env != '\0')
        return env;
    return ModuleDirectory() + FileName;
}

std::shared_ptr<const TSigningSettings> TSigningSettings::Current() {
    return Holder().Current(SettingsPath);
}

void TSigningSettings::Reload() {
    Holder().Reload();
}

TSigningSettings::TSigningSettings(const std::string& path) : FPath(path) {
    TNameValueFile file;
    // Each result but Ok ends in a throw, so an object exists only for a file that was read
    // completely.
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
    // "/etc/chaves/a.keys" gives "/etc/chaves/"; a bare "a.keys" gives "./".
    return slash == std::string::npos ? "./" : FPath.substr(0, slash + 1);
}

std::optional<std::string> TSigningSettings::Find(const std::string& name) const {
    auto it = FValues.find(TNameValueFile::Upper(name));
    // A setting present with an empty value counts as absent, here and in Require().
    if (it == FValues.end() || it->second.empty())
        return std::nullopt;
    return it->second;
}

const std::string& TSigningSettings::Require(const std::string& name) const {
    auto it = FValues.find(TNameValueFile::Upper(name));
    if (it == FValues.end() || it->second.empty())
        throw ESigningSettingsError("Configuração " + name + " ausente em " + FPath);
    // Refers into this object's map: the caller must keep the shared_ptr from Current() while
    // using it.
    return it->second;
}
