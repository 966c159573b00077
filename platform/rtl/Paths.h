#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr char PathDelim = '/';

// The temporary folder ($TMPDIR, else /tmp), with a trailing delimiter.
std::string TempDirectory();
// Folder of the running program, with a trailing delimiter.
std::string ExecutableDirectory();
// File name (without folder) of the running program.
std::string ExecutableName();
// Folder of the shared library or program that holds this code, with a trailing delimiter.
std::string ModuleDirectory();
// $XDG_CONFIG_HOME, else ~/.config, with a trailing delimiter.
std::string ConfigDirectory();
// The user's cache folder ($XDG_CACHE_HOME, or ~/.cache), with a trailing delimiter; made when missing.
std::string CacheDirectory();
// The user's data folder ($XDG_DATA_HOME, or ~/.local/share), with a trailing delimiter; made when missing.
std::string DataDirectory();
std::string GetCurrentDir();

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Creates every missing folder of the path.
bool ForceDirectories(const std::string& path);
bool CreateDir(const std::string& path);
bool RemoveDir(const std::string& path);
bool DeleteFile(const std::string& path);
bool RenameFile(const std::string& from, const std::string& to);
// Copies; with failIfExists an existing target is kept and the result is false.
bool CopyFile(const std::string& from, const std::string& to, bool failIfExists);
int64_t FileSize(const std::string& path);
// Names (not paths) of the files of a folder matching a pattern with * and ?, sorted.
std::vector<std::string> FindFiles(const std::string& folder, const std::string& pattern = "*");
bool MatchesMask(std::string_view name, std::string_view mask);

// Both '/' and '\' count as delimiters in the name functions.
bool IsPathDelimiter(char c);
std::string ExtractFileName(std::string_view path);
// Folder part with its trailing delimiter.
std::string ExtractFilePath(std::string_view path);
// Folder part without the trailing delimiter.
std::string ExtractFileDir(std::string_view path);
// Extension with its dot, empty when none.
std::string ExtractFileExt(std::string_view path);
std::string ChangeFileExt(std::string_view path, std::string_view ext);
std::string IncludeTrailingPathDelimiter(std::string_view path);
std::string ExcludeTrailingPathDelimiter(std::string_view path);

// A path in the Windows form ("C:\RETORNO.TXT") as a path of this system: "\" reads as "/" and a drive
// root becomes driveRoot (empty: the current folder). Paths without a drive keep their place.
std::string MapWindowsPath(std::string_view path, const std::string& driveRoot);
