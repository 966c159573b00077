#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

// A byte stream with a position.
class TStream {
public:
    virtual ~TStream() = default;
    // Returns the bytes actually read or written.
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

    int64_t Position() { return Seek(0, soCurrent); }
    void SetPosition(int64_t p) { Seek(p, soBeginning); }
    int64_t Size();
    // Fail with EStreamError when not all bytes move.
    void ReadBuffer(void* buffer, int64_t count);
    void WriteBuffer(const void* buffer, int64_t count);
    void WriteString(std::string_view s) { WriteBuffer(s.data(), static_cast<int64_t>(s.size())); }
    // Copies count bytes (all from the start when count is 0) from source.
    int64_t CopyFrom(TStream& source, int64_t count);
    // The rest of the stream from the current position.
    std::string ReadAll();
};

enum TFileMode { fmCreate, fmOpenRead, fmOpenWrite, fmOpenReadWrite };

// Read and Write raise EReadError and EWriteError when the system refuses, naming the file and the reason;
// a short read without an error is the end of the file.
class TFileStream : public TStream {
public:
    // Fails with EFCreateError or EFOpenError.
    TFileStream(const std::string& path, TFileMode mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    const std::string& FileName() const { return path_; }

private:
    std::FILE* f_ = nullptr;
    std::string path_;
};

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::string bytes) : data_(std::move(bytes)) {}

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;

    const std::string& Bytes() const { return data_; }
    const char* Memory() const { return data_.data(); }
    void Clear();
    void SetSize(int64_t size);
    void LoadFromFile(const std::string& path);
    void SaveToFile(const std::string& path) const;
    void LoadFromStream(TStream& s);
    void SaveToStream(TStream& s) const;

private:
    std::string data_;
    int64_t pos_ = 0;
};

// A memory stream over a text.
class TStringStream : public TMemoryStream {
public:
    explicit TStringStream(std::string s = std::string()) : TMemoryStream(std::move(s)) {}
    const std::string& DataString() const { return Bytes(); }
};

// Whole-file helpers; a failed write removes the file it began.
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, std::string_view bytes);
