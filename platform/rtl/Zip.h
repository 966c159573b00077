#pragma once

#include <cstddef>
#include <string>
#include <vector>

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
    std::string ReadEntry(const std::string& entryName) const;
    // Extracts every entry into the folder and returns the written paths. Entries whose names
    // would leave the folder (absolute, "..") are refused with EInOutError.
    std::vector<std::string> ExtractAll(const std::string& folder) const;
    // Writes the archive; the destructor closes without raising.
    void Close();

private:
    struct zip* zip_ = nullptr;
    std::string path_;
};

// In memory: an archive of one deflated entry, as bytes.
std::string ZipBytesOneEntry(const std::string& entryName, const std::string& bytes);

// In memory: the first entry of an archive given as bytes; an empty text when the archive has no entry.
// An entry larger than maxEntrySize (by its header or by what it inflates to) is refused with EInOutError,
// as is an archive that cannot be read.
std::string ZipBytesFirstEntry(const std::string& archive, size_t maxEntrySize);
