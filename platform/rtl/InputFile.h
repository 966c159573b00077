#pragma once

#include "platform/rtl/Exception.h"

#include <cstddef>
#include <cstdint>
#include <string>

// A file that a caller names, opened for reading: only a regular file is taken (a pipe, a device or a
// folder is refused at once, without waiting for a writer), and no more than a limit of bytes is read,
// however the file grows while it is read. Every refusal is an EInputFileError naming the path.
KORVEL_EXCEPTION_CLASS(EInputFileError, Exception);

class TInputFile {
public:
    TInputFile(const std::string& path, std::uint64_t limit);
    ~TInputFile();
    TInputFile(const TInputFile&) = delete;
    TInputFile& operator=(const TInputFile&) = delete;

    const std::string& Path() const { return FPath; }
    // The size the file had when it was opened.
    std::uint64_t Size() const { return FSize; }

    // Up to size bytes; 0 at the end. Throws on a read error and when the file outgrows the limit.
    std::size_t Read(void* buffer, std::size_t size);
    // Every byte left, read in blocks.
    std::string ReadAll();

private:
    std::string FPath;
    std::uint64_t FLimit;
    std::uint64_t FSize = 0;
    std::uint64_t FRead = 0;
    int FFd = -1;
};

// "O arquivo <path> passa do limite de <limit> bytes."
std::string InputFileTooLarge(const std::string& path, std::uint64_t limit);
