#pragma once

#include <string>
#include <string_view>

// Creates an empty file with an unpredictable name in the temporary folder (mode 0600)
// and returns its path; the caller deletes it. Fails with EInOutError.
std::string CreateTempFile(std::string_view prefix = "kv", std::string_view suffix = "");

// A temporary file deleted when the object goes.
class TTempFile {
public:
    explicit TTempFile(std::string_view prefix = "kv", std::string_view suffix = "")
        : path_(CreateTempFile(prefix, suffix)) {}
    ~TTempFile();
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// A temporary folder (mkdtemp) removed with its contents when the object goes.
class TTempDirectory {
public:
    explicit TTempDirectory(std::string_view prefix = "kv");
    ~TTempDirectory();
    TTempDirectory(const TTempDirectory&) = delete;
    TTempDirectory& operator=(const TTempDirectory&) = delete;

    // With a trailing delimiter.
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};
