/*
 * Implements byte streams over C stdio files and over a string in memory. The base class builds
 * size, exact transfers, copying and reading to the end from the virtual Read, Write and Seek, so
 * both kinds share them. Each stream has one position for reading and writing, which these calls
 * move. The whole-file helpers open a file stream for one call, and the memory stream loads and
 * saves through them.
 */
#include "platform/rtl/Streams.h"

#include "platform/rtl/Exception.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

int64_t TStream::Size() {
    // Measures by seeking to the end, then restores the position.
    int64_t pos = Seek(0, soCurrent);
    int64_t end = Seek(0, soEnd);
    Seek(pos, soBeginning);
    return end;
}

void TStream::ReadBuffer(void* buffer, int64_t count) {
    if (count > 0 && Read(buffer, count) != count)
        throw EStreamError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
    if (count > 0 && Write(buffer, count) != count)
        throw EStreamError("Stream write error");
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
    if (count == 0) {
        // A count of 0 means the whole source, so it is rewound first; other counts start at its
        // current position.
        source.SetPosition(0);
        count = source.Size();
    }
    char buf[65536];
    int64_t left = count;
    while (left > 0) {
        // Moves at most 64 KiB at a time: 150000 bytes go as 65536, 65536 and 18928. A source that
        // ends early raises in ReadBuffer, with the earlier blocks already written.
        int64_t n = std::min<int64_t>(left, sizeof buf);
        source.ReadBuffer(buf, n);
        WriteBuffer(buf, n);
        left -= n;
    }
    return count;
}

std::string TStream::ReadAll() {
    std::string out;
    char buf[65536];
    int64_t n;
    while ((n = Read(buf, sizeof buf)) > 0)
        out.append(buf, static_cast<size_t>(n));
    return out;
}

TFileStream::TFileStream(const std::string& path, TFileMode mode) : path_(path) {
    // fmCreate empties an existing file. Both write modes use "r+b", which needs the file to exist
    // and keeps its content.
    const char* m = mode == fmCreate ? "w+b" : mode == fmOpenRead ? "rb" : "r+b";
    f_ = std::fopen(path.c_str(), m);
    if (!f_) {
        // Taken at once, before later calls can change errno.
        std::string why = std::strerror(errno);
        if (mode == fmCreate)
            throw EFCreateError("Cannot create file \"" + path + "\". " + why);
        throw EFOpenError("Cannot open file \"" + path + "\". " + why);
    }
}

TFileStream::~TFileStream() {
    if (f_)
        std::fclose(f_);
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
    if (count <= 0)
        return 0;
    // Cleared so that an old error is not reported as the reason; EIO stands in when none is set.
    errno = 0;
    const size_t n = std::fread(buffer, 1, static_cast<size_t>(count), f_);
    // a short read is the end of the file only when the stream says so
    if (n < static_cast<size_t>(count) && std::ferror(f_)) {
        const std::string why = std::strerror(errno != 0 ? errno : EIO);
        std::clearerr(f_);
        throw EReadError("Erro ao ler o arquivo \"" + path_ + "\": " + why);
    }
    return static_cast<int64_t>(n);
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
    if (count <= 0)
        return 0;
    errno = 0;
    const size_t n = std::fwrite(buffer, 1, static_cast<size_t>(count), f_);
    // Flushing each write brings a full disk to light here, since the destructor ignores what
    // fclose returns. It also allows a read to follow; a write after a read needs a Seek between,
    // unless the read hit the end.
    if (n < static_cast<size_t>(count) || std::fflush(f_) != 0) {
        const std::string why = std::strerror(errno != 0 ? errno : EIO);
        std::clearerr(f_);
        throw EWriteError("Erro ao gravar o arquivo \"" + path_ + "\": " + why);
    }
    return static_cast<int64_t>(n);
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
    int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
    if (fseeko(f_, offset, whence) != 0)
        throw EStreamError("Stream seek error");
    return ftello(f_);
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
    int64_t size = static_cast<int64_t>(data_.size());
    // A position past the end makes size - pos_ negative, which the max turns into 0 bytes read.
    int64_t n = std::max<int64_t>(0, std::min(count, size - pos_));
    if (n > 0)
        std::memcpy(buffer, data_.data() + pos_, static_cast<size_t>(n));
    pos_ += n;
    return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
    if (count <= 0)
        return 0;
    // Writing past the end fills the gap with zero bytes: 2 bytes at position 5 of 3 make 7, with
    // bytes 3 and 4 zero.
    if (pos_ + count > static_cast<int64_t>(data_.size()))
        data_.resize(static_cast<size_t>(pos_ + count));
    std::memcpy(data_.data() + pos_, buffer, static_cast<size_t>(count));
    pos_ += count;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
    int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? pos_ : static_cast<int64_t>(data_.size());
    int64_t p = base + offset;
    // Positions before the start are refused; those past the end are allowed and leave the data as
    // it is.
    if (p < 0)
        throw EStreamError("Stream seek error");
    pos_ = p;
    return pos_;
}

void TMemoryStream::Clear() {
    data_.clear();
    pos_ = 0;
}

void TMemoryStream::SetSize(int64_t size) {
    data_.resize(static_cast<size_t>(std::max<int64_t>(0, size)));
    // Shrinking pulls the position back to the new end.
    pos_ = std::min(pos_, static_cast<int64_t>(data_.size()));
}

void TMemoryStream::LoadFromFile(const std::string& path) {
    // A failed read throws before the assignment, so the old content and position stay.
    data_ = ReadFileBytes(path);
    pos_ = 0;
}

void TMemoryStream::SaveToFile(const std::string& path) const {
    WriteFileBytes(path, data_);
}

void TMemoryStream::LoadFromStream(TStream& s) {
    s.SetPosition(0);
    data_ = s.ReadAll();
    pos_ = 0;
}

void TMemoryStream::SaveToStream(TStream& s) const {
    // Writes at the target's current position, without rewinding or emptying it.
    s.WriteBuffer(data_.data(), static_cast<int64_t>(data_.size()));
}

std::string ReadFileBytes(const std::string& path) {
    TFileStream f(path, fmOpenRead);
    // Reads until the end without asking for a size, so it also works on a pipe.
    return f.ReadAll();
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
    try {
        TFileStream f(path, fmCreate);
        f.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    } catch (const EWriteError&) {
        // no half-written file stays behind (a device or a pipe is no file of ours)
        struct stat st {};
        // The file is already closed here, as unwinding destroyed f before the handler ran.
        if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            std::remove(path.c_str());
        throw;
    }
}
