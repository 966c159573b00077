#pragma once

#include "platform/rtl/Exception.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

// Settings of the signing routines (built-in keys, salts, default keys): one text file of
// "NAME=value" lines ('#' or ';' starts a comment line; names are case-insensitive), named
// "guardela.keys" beside the library or program, or the file that the environment variable
// KORVEL_GUARDELA_SETTINGS names. The file is read on first use, never at load time.
KORVEL_EXCEPTION_CLASS(ESigningSettingsError, Exception);

class TSigningSettings {
public:
    static constexpr const char* EnvironmentVariable = "KORVEL_GUARDELA_SETTINGS";
    static constexpr const char* FileName = "guardela.keys";

    // The process-wide settings, loaded on the first call; throws ESigningSettingsError when the
    // file is missing or unreadable (and tries again on the next call).
    static std::shared_ptr<const TSigningSettings> Current();
    // Forgets the loaded file so that the next Current() reads it again (tests switch files); a caller
    // still holding the old settings keeps them.
    static void Reload();

    // Path that Current() reads: the environment variable, else the file beside the module.
    static std::string SettingsPath();

    // Reads one settings file; throws ESigningSettingsError.
    explicit TSigningSettings(const std::string& path);

    const std::string& Path() const { return FPath; }
    // Folder of the settings file, with a trailing '/'; relative file settings are taken from there.
    std::string Folder() const;

    std::optional<std::string> Find(const std::string& name) const;
    // The value, or ESigningSettingsError naming the setting and the file.
    const std::string& Require(const std::string& name) const;

private:
    std::string FPath;
    std::map<std::string, std::string> FValues; // upper-case names
};
