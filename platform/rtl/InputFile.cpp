/*
 * Opens a regular file read-only and hands out its bytes under a fixed limit. The constructor
 * checks type and size on the open descriptor, not on the path, so the checks concern the very
 * file that is read. Read then counts what really arrives, since the file may grow after that, and
 * ReadAll is built on Read.
 */
#include "platform/rtl/InputFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string InputFileTooLarge(const std::string& path, std::uint64_t limit) {
    return "O arquivo " + path + " passa do limite de " + std::to_string(limit) + " bytes.";
}

TInputFile::TInputFile(const std::string& path, std::uint64_t limit) : FPath(path), FLimit(limit) {
    if (path.empty())
        throw EInputFileError("Nome do arquivo não informado.");
    // O_NONBLOCK: opening a pipe must not wait for a writer; the file is checked before anything is read.
    FFd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (FFd < 0)
        throw EInputFileError("Não foi possível abrir o arquivo " + path + ": " + std::strerror(errno));
    struct stat st {};
    if (::fstat(FFd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(FFd);
        // The destructor does not run when a constructor throws, so the descriptor is closed here
        // by hand.
        FFd = -1;
        throw EInputFileError("O arquivo " + path + " não é um arquivo comum.");
    }
    FSize = static_cast<std::uint64_t>(st.st_size);
    if (FSize > FLimit) {
        ::close(FFd);
        FFd = -1;
        throw EInputFileError(InputFileTooLarge(path, FLimit));
    }
    ::fcntl(FFd, F_SETFL, ::fcntl(FFd, F_GETFL) & ~O_NONBLOCK);
}

TInputFile::~TInputFile() {
    if (FFd >= 0)
        ::close(FFd);
}

std::size_t TInputFile::Read(void* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(FFd, buffer, size);
        // A signal interrupted the call before any byte came; the read is simply repeated.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw EInputFileError("Erro ao ler o arquivo " + FPath + ": " + std::strerror(errno));
        FRead += static_cast<std::uint64_t>(got);
        // Reaching the limit exactly is allowed; one byte more throws.
        if (FRead > FLimit)
            throw EInputFileError(InputFileTooLarge(FPath, FLimit));
        return static_cast<std::size_t>(got);
    }
}

std::string TInputFile::ReadAll() {
    std::string bytes;
    // Only a first guess at the size; the loop runs until Read returns 0.
    bytes.reserve(static_cast<std::size_t>(FSize));
    char block[32768];
    while (std::size_t got = Read(block, sizeof block))
        bytes.append(block, got);
    return bytes;
}
