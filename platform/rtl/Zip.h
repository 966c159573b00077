#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Limits on unpacking an archive that came from outside; a refusal raises EInOutError naming the limit.
struct TZipLimits {
    // Bytes unpacked over all entries read.
    size_t MaxTotalSize = 256u * 1024 * 1024;
    size_t MaxEntries = 1000;
    // An entry may unpack to at most this many times its packed size (checked past its first MiB).
    size_t MaxRatio = 200;
};

// A zip archive (libzip). Entries are deflate-compressed.
class TZipFile {
public:
    enum class Mode { Read, Update };

    // Update opens for adding, creating the archive when missing. Fails with EInOutError.
    TZipFile(const std::string& path, Mode mode);
    ~TZipFile();
    TZipFile(const TZipFile&) = delete;
    TZipFile& operator=(const TZipFile&) = delete;

    // Adds (or replaces) an entry from a file on disk.
    void AddFile(const std::string& file, const std::string& entryName);
    void AddBytes(const std::string& entryName, const std::string& bytes);
    std::vector<std::string> EntryNames() const;
    std::string ReadEntry(const std::string& entryName, const TZipLimits& limits = {}) const;
    // Extracts every entry into the folder and returns the written paths. Entries whose names
    // would leave the folder (absolute, "..") are refused with EInOutError, as is an archive past the
    // limits; a refused archive leaves nothing it wrote.
    std::vector<std::string> ExtractAll(const std::string& folder, const TZipLimits& limits = {}) const;
    // Writes the archive; the destructor closes without raising.
    void Close();

private:
    struct zip* zip_ = nullptr;
    std::string path_;
};

// In memory: an archive of one deflated entry, as bytes.
std::string ZipBytesOneEntry(const std::string& entryName, const std::string& bytes);

// In memory: the first entry of an archive given as bytes; an empty text when the archive has no entry.
// An archive past the limits (by its headers or by what it inflates to) is refused with EInOutError,
// as is an archive that cannot be read.
std::string ZipBytesFirstEntry(const std::string& archive, const TZipLimits& limits);
