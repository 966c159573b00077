/*
 * Makes temporary files and folders under the temporary directory through mkstemps and mkdtemp,
 * which choose the name and create the entry in one step; the destructors remove what was made.
 */
#include "platform/rtl/TempFile.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Paths.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

std::string CreateTempFile(std::string_view prefix, std::string_view suffix) {
    std::string tmpl = TempDirectory() + std::string(prefix) + "XXXXXX" + std::string(suffix);
    // The call writes the chosen name over the X's, so it needs a writable, null-terminated
    // buffer.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    // The suffix length tells mkstemps where the X's end.
    int fd = mkstemps(buf.data(), static_cast<int>(suffix.size()));
    if (fd < 0)
        throw EInOutError("Não foi possível criar arquivo temporário: " + std::string(std::strerror(errno)));
    ::close(fd);
    return std::string(buf.data());
}

TTempFile::~TTempFile() {
    ::unlink(path_.c_str());
}

TTempDirectory::TTempDirectory(std::string_view prefix) {
    std::string tmpl = TempDirectory() + std::string(prefix) + "XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        throw EInOutError("Não foi possível criar pasta temporária: " + std::string(std::strerror(errno)));
    path_ = std::string(buf.data()) + PathDelim;
}

TTempDirectory::~TTempDirectory() {
    std::error_code ec;
    // The error_code form reports a failure without throwing, which a destructor must not do.
    std::filesystem::remove_all(path_, ec);
}
