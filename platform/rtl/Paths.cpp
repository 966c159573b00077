/*
 * Finds the program's folders and does file work and path splitting on Linux. File operations use
 * the error_code forms of std::filesystem or plain system calls and report failure by their return
 * value instead of a filesystem exception. The splitting functions work on text alone, never touch
 * the disk, and accept both '/' and '\', because they share IsPathDelimiter. Folder functions such
 * as TempDirectory return a path that ends with a delimiter, so a file name can be appended
 * directly.
 */
#include "platform/rtl/Paths.h"

#include "platform/rtl/StrUtils.h"

#include <dlfcn.h>
#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string WithDelimiter(std::string p) {
    // An empty path becomes the delimiter alone.
    if (p.empty() || p.back() != PathDelim)
        p += PathDelim;
    return p;
}

} // namespace

std::string TempDirectory() {
    const char* t = std::getenv("TMPDIR");
    return WithDelimiter(t && *t ? t : "/tmp");
}

std::string ExecutableDirectory() {
    std::error_code ec;
    // On Linux this link leads to the running program, whatever the current folder or the way it
    // was started. If it cannot be read, the current folder stands in.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? WithDelimiter(GetCurrentDir()) : WithDelimiter(exe.parent_path().string());
}

std::string ExecutableName() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.filename().string();
}

std::string ModuleDirectory() {
    Dl_info info{};
    // Asks the loader which binary holds this very function, so inside a shared library the result
    // is the library's folder and not the program's.
    if (dladdr(reinterpret_cast<void*>(&ModuleDirectory), &info) && info.dli_fname) {
        std::error_code ec;
        fs::path p = fs::canonical(info.dli_fname, ec);
        if (!ec)
            return WithDelimiter(p.parent_path().string());
    }
    return ExecutableDirectory();
}

namespace {

// A folder of the XDG layout: the variable's value, else the fallback under the home folder.
std::string XdgDirectory(const char* pVariavel, const char* pSobHome) {
    const char* x = std::getenv(pVariavel);
    // A variable that is set but empty counts as unset.
    if (x && *x)
        return WithDelimiter(x);
    const char* home = std::getenv("HOME");
    return WithDelimiter(std::string(home && *home ? home : "/tmp") + pSobHome);
}

std::string XdgDirectoryMade(const char* pVariavel, const char* pSobHome) {
    const std::string pasta = XdgDirectory(pVariavel, pSobHome);
    std::error_code ec;
    // The result of the creation is ignored: the path is returned even if the folder could not be
    // made.
    fs::create_directories(pasta, ec);
    return pasta;
}

} // namespace

std::string ConfigDirectory() {
    return XdgDirectory("XDG_CONFIG_HOME", "/.config");
}

std::string CacheDirectory() {
    return XdgDirectoryMade("XDG_CACHE_HOME", "/.cache");
}

std::string DataDirectory() {
    return XdgDirectoryMade("XDG_DATA_HOME", "/.local/share");
}

std::string GetCurrentDir() {
    std::error_code ec;
    auto p = fs::current_path(ec);
    return ec ? std::string() : p.string();
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

bool DirectoryExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

bool ForceDirectories(const std::string& path) {
    if (path.empty())
        return false;
    std::error_code ec;
    fs::create_directories(path, ec);
    // create_directories returns false for a folder that already exists, so success is judged by
    // whether the folder is there afterwards.
    return DirectoryExists(path);
}

bool CreateDir(const std::string& path) {
    std::error_code ec;
    // True only if this call made the folder; an existing one gives false.
    return fs::create_directory(path, ec);
}

bool RemoveDir(const std::string& path) {
    std::error_code ec;
    // fs::remove would delete a plain file too, hence the check first. A folder that is not empty
    // stays and gives false.
    return DirectoryExists(path) && fs::remove(path, ec);
}

bool DeleteFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

bool RenameFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    // A rename on Linux silently replaces an existing target, so that case is refused beforehand.
    if (fs::exists(to, ec))
        return false;
    fs::rename(from, to, ec);
    return !ec;
}

bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) {
    std::error_code ec;
    // With none, an existing target is an error and the copy returns false.
    auto opt = failIfExists ? fs::copy_options::none : fs::copy_options::overwrite_existing;
    return fs::copy_file(from, to, opt, ec) && !ec;
}

int64_t FileSize(const std::string& path) {
    std::error_code ec;
    auto s = fs::file_size(path, ec);
    // -1 marks a failure, so an empty file, with 0, can be told from a missing one.
    return ec ? -1 : static_cast<int64_t>(s);
}

bool MatchesMask(std::string_view name, std::string_view mask) {
    // Both sides are put in upper case for a match that ignores case. With no flags, '*' also
    // matches a leading dot.
    return fnmatch(UpperCase(mask).c_str(), UpperCase(name).c_str(), 0) == 0;
}

std::vector<std::string> FindFiles(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        std::string name = it->path().filename().string();
        if (MatchesMask(name, pattern))
            out.push_back(name);
    }
    // Directory order is unspecified; sorting makes the result repeatable. The entries are bare
    // names without the folder, and a folder that cannot be opened gives an empty list.
    std::sort(out.begin(), out.end());
    return out;
}

bool IsPathDelimiter(char c) {
    return c == '/' || c == '\\';
}

namespace {

size_t LastDelimiter(std::string_view p) {
    // i runs one above the index, so the unsigned counter can stop at 0 without wrapping.
    for (size_t i = p.size(); i > 0; --i)
        if (IsPathDelimiter(p[i - 1]))
            return i - 1;
    return std::string_view::npos;
}

} // namespace

std::string ExtractFileName(std::string_view path) {
    size_t d = LastDelimiter(path);
    return std::string(d == std::string_view::npos ? path : path.substr(d + 1));
}

std::string ExtractFilePath(std::string_view path) {
    size_t d = LastDelimiter(path);
    // Keeps the final delimiter, so path and file name joined give the input back.
    return d == std::string_view::npos ? std::string() : std::string(path.substr(0, d + 1));
}

std::string ExtractFileDir(std::string_view path) {
    size_t d = LastDelimiter(path);
    if (d == std::string_view::npos)
        return {};
    // Drops the delimiter except when it is the first character: "/a" gives "/", "/home/a" gives
    // "/home".
    return std::string(path.substr(0, d == 0 ? 1 : d));
}

std::string ExtractFileExt(std::string_view path) {
    std::string name = ExtractFileName(path);
    size_t dot = name.rfind('.');
    // The dot belongs to the result and the last one counts: "a.tar.gz" gives ".gz".
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
    size_t d = LastDelimiter(path);
    size_t dot = path.rfind('.');
    // A dot before the last delimiter belongs to a folder: in "/a.b/c" the dot is at 2 and the
    // delimiter at 4, so the extension is appended. ext must bring its own dot.
    if (dot == std::string_view::npos || (d != std::string_view::npos && dot < d))
        return std::string(path) + std::string(ext);
    return std::string(path.substr(0, dot)) + std::string(ext);
}

std::string IncludeTrailingPathDelimiter(std::string_view path) {
    if (!path.empty() && IsPathDelimiter(path.back()))
        return std::string(path);
    return std::string(path) + PathDelim;
}

std::string ExcludeTrailingPathDelimiter(std::string_view path) {
    // Removes a single delimiter, and a path of one character is kept so that the root "/"
    // survives.
    if (path.size() > 1 && IsPathDelimiter(path.back()))
        return std::string(path.substr(0, path.size() - 1));
    return std::string(path);
}

std::string MapWindowsPath(std::string_view path, const std::string& driveRoot) {
    std::string mapped(path);
    std::replace(mapped.begin(), mapped.end(), '\\', '/');
    const bool withDrive =
        mapped.size() >= 2 && std::isalpha(static_cast<unsigned char>(mapped[0])) && mapped[1] == ':';
    // Without a drive letter only the slashes change.
    if (!withDrive)
        return mapped;
    std::string rest = mapped.substr(2);
    // Leading slashes go so that the rest can be joined below the root. "C:\dados\x.txt" with
    // driveRoot "/srv/" gives "/srv/dados/x.txt"; the letter is dropped, so all drives share one
    // root.
    while (!rest.empty() && rest[0] == '/')
        rest.erase(0, 1);
    return IncludeTrailingPathDelimiter(driveRoot.empty() ? GetCurrentDir() : driveRoot) + rest;
}
