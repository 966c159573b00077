/*
 * Writes containers and reads them back. A container is a four-byte signature, a counted extra
 * block and then entries up to the end of the file, each a header followed by its data. Compacte
 * writes each header twice, because packed size and CRC are known only after PackData; Descompacte
 * reads strictly forward through ReadHeader and ExtractData. Both directions step the same
 * TPredictor byte by byte, so a change on one side must be matched on the other. File data streams
 * through 32 KB buffers and is not held whole in memory.
 */
#include "signing/TCompactFile.h"

#include "signing/CipherSettings.h"

#include "platform/rtl/Encoding.h"

#include <zlib.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

// The CRC is chained: start with 0, then pass each result in with the next block. zlib takes an
// unsigned int as length, so large blocks go in pieces of at most 1 GiB; 2.5 GiB takes three
// calls. An empty block returns crc unchanged without calling zlib, which would answer 0 for a
// null pointer.
std::uint32_t CompactCrc32(std::uint32_t crc, const void* data, std::size_t size) {
    const auto* p = static_cast<const Bytef*>(data);
    while (size > 0) {
        auto n = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
        crc = static_cast<std::uint32_t>(crc32(crc, p, n));
        p += n;
        size -= n;
    }
    return crc;
}

namespace {

constexpr std::size_t BufferSize = 32768;
// Counts the terminating zero, so a name has at most 255 bytes; packer and reader apply the same
// limit.
constexpr std::size_t MaxFilenameSize = 256;
constexpr std::uint32_t HeaderSig = 0x4c46aaff;
constexpr std::uint8_t OsCode = 119;
constexpr const char* Signature = "NDD\xFF";
constexpr const char* TituloErro = "Error";

// unique_ptr skips the closer for a null handle, so a failed open needs no special case. The
// result of fclose is lost here, which is why the code releases the handle and calls fclose itself
// where a late write error has to be noticed.
struct TFileCloser {
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};
using TFile = std::unique_ptr<std::FILE, TFileCloser>;

// EncodeHeader and ReadHeader fix the order on disk, not this struct, and must change together.
// Crc covers the original bytes, CompressSize counts the packed ones.
struct TFileLocalHeader {
    std::uint8_t Method = 0;
    std::uint32_t CompressSize = 0;
    std::uint32_t OriSize = 0;
    std::uint32_t DataTime = 0;
    std::uint32_t QtdFile = 0;
    std::uint32_t Crc = 0;
    std::string Filename; // 8-bit, without the terminating zero
    std::string Senha;
    std::string Versao;
};

void Put16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

// Lowest byte first on any host: 0x4c46aaff is written as FF AA 46 4C.
void Put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The length depends only on the three texts: 39 bytes plus their lengths, so an 8-byte name, a
// ten-digit Senha and "003" give 60. Compacte relies on this when it overwrites a header in place
// with new numbers.
std::string EncodeHeader(const TFileLocalHeader& h) {
    std::string out;
    Put32(out, HeaderSig);
    Put16(out, 0);
    Put16(out, 0);
    out += static_cast<char>(OsCode);
    out += static_cast<char>(h.Method);
    Put32(out, h.CompressSize);
    Put32(out, h.OriSize);
    Put32(out, h.DataTime);
    Put32(out, h.QtdFile);
    Put32(out, h.Crc);
    // Stored text sizes include the terminating zero: an 8-byte name stores 9.
    Put16(out, static_cast<std::uint16_t>(h.Filename.size() + 1));
    out += h.Filename;
    out += '\0';
    out += static_cast<char>(h.Senha.size() + 1);
    out += h.Senha;
    out += '\0';
    out += static_cast<char>(h.Versao.size() + 1);
    out += h.Versao;
    out += '\0';
    // Ends the list of extra blocks that ReadHeader walks; without it the first data bytes would
    // be taken for a block size.
    Put16(out, 0);
    return out;
}

// Last-change time in the packed DOS form, local time.
std::uint32_t DosDateTime(const std::string& path) {
    struct stat st {};
    // A failure gives time 0 and raises nothing, so the entry is still packed.
    if (::stat(path.c_str(), &st) != 0)
        return 0;
    std::tm tm{};
    localtime_r(&st.st_mtime, &tm);
    // tm_year counts from 1900 and the DOS form from 1980, so an earlier year would turn negative;
    // it becomes the first day of 1980, 0x00210000.
    if (tm.tm_year < 80)
        return (1u << 5 | 1u) << 16;
    std::uint32_t date = static_cast<std::uint32_t>((tm.tm_year - 80) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
    // Seconds are halved to fit five bits: 14:30:20 gives 14 << 11 | 30 << 5 | 10 = 0x73CA.
    std::uint32_t time = static_cast<std::uint32_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
    return date << 16 | time;
}

// File-name part of a stored name; containers may come from Windows, so both delimiters count.
std::string FileNamePart(const std::string& name) {
    auto pos = name.find_last_of("/\\");
    return pos == std::string::npos ? name : name.substr(pos + 1);
}

// Keeps the dot, so that WithoutExtension(name) + ExtensionOf(name) gives the name back:
// "nota.v2.txt" splits into "nota.v2" and ".txt", and ".txt" into an empty base and ".txt".
std::string ExtensionOf(const std::string& fileName) {
    auto pos = fileName.rfind('.');
    return pos == std::string::npos ? std::string() : fileName.substr(pos);
}

std::string WithoutExtension(const std::string& fileName) {
    auto pos = fileName.rfind('.');
    return pos == std::string::npos ? fileName : fileName.substr(0, pos);
}

// A stored name is used only by its file-name part; a ".." anywhere or an empty file name is refused.
bool NomeSeguro(const std::string& name) {
    std::size_t start = 0;
    for (;;) {
        auto end = name.find_first_of("/\\", start);
        std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "..")
            return false;
        // The last part becomes the file name, so "pasta/" and "pasta/." are refused, while a "."
        // between two delimiters passes.
        if (end == std::string::npos)
            return !part.empty() && part != ".";
        start = end + 1;
    }
}

// Writes through a 32 KB buffer; with crc given, keeps the CRC-32 of what it writes.
class TBufferedWriter {
public:
    explicit TBufferedWriter(std::FILE* f, std::uint32_t* crc = nullptr) : FFile(f), FCrc(crc) {
        FBuffer.reserve(BufferSize);
    }
    void Put(char c) {
        FBuffer.push_back(c);
        if (FBuffer.size() >= BufferSize)
            Flush();
    }
    void Put(const char* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i)
            Put(data[i]);
    }
    // Must be the last call on a writer: destruction writes nothing, and until then *FCrc lags
    // behind by the buffered bytes. A failed write is remembered, so Put can ignore the result and
    // the final Flush still reports it.
    bool Flush() {
        if (FCrc != nullptr)
            *FCrc = CompactCrc32(*FCrc, FBuffer.data(), FBuffer.size());
        if (!FBuffer.empty() && std::fwrite(FBuffer.data(), 1, FBuffer.size(), FFile) != FBuffer.size())
            FFailed = true;
        FBuffer.clear();
        return !FFailed;
    }
    bool Failed() const { return FFailed; }

private:
    std::FILE* FFile;
    std::uint32_t* FCrc;
    std::vector<char> FBuffer;
    bool FFailed = false;
};

// The byte-prediction table: 32768 entries, indexed by the two previous bytes.
class TPredictor {
public:
    // Each first guess is 32, the space. Packer and extractor must start from the same fill, or
    // their guesses part at once.
    TPredictor() { FTable.fill(32); }
    // After 'a' (0x61) and 'b' (0x62) the index is 0x3080 ^ 0x62 = 0x30E2. A reference is returned
    // so that the caller can store the byte that really came; take it before Shift(), which moves
    // on to the next pair.
    std::uint8_t& Slot() { return FTable[((FPrev2 << 7) ^ FPrev1) & 0x7FFF]; }
    void Shift(std::uint8_t c) {
        FPrev2 = FPrev1;
        FPrev1 = c;
    }

private:
    std::array<std::uint8_t, 32768> FTable{};
    unsigned FPrev1 = 0;
    unsigned FPrev2 = 0;
};

struct TPackResult {
    std::uint32_t CompressSize = 0;
    std::uint32_t Crc = 0;
};

// Reads errno, so call it straight after the failed operation, before another library call can
// change it.
[[noreturn]] void ThrowFileError(const std::string& what, const std::string& path) {
    throw ECompactError(what + path + ": " + std::strerror(errno));
}

// Packs the input to its end and returns the packed size with the CRC of the bytes as read. Under
// prediction, a group is one flag byte and up to eight literal bytes; a set bit n means that byte
// n matched its guess and was left out. Three spaces at the start of a file all match the initial
// table and pack into the single byte 0x07.
TPackResult PackData(std::FILE* in, std::FILE* out, std::uint8_t method, const std::string& path,
                     const std::string& container) {
    TPackResult r;
    std::uint64_t written = 0;
    std::vector<char> buffer(BufferSize);
    TBufferedWriter writer(out);
    TPredictor predictor;
    char group[9];
    // Index 0 is kept for the flags, so a group of eight matches still writes one byte.
    std::size_t groupLen = 1;
    int bit = 0;
    group[0] = 0;
    auto flushGroup = [&] {
        writer.Put(group, groupLen);
        written += groupLen;
        group[0] = 0;
        groupLen = 1;
        bit = 0;
    };
    for (;;) {
        std::size_t got = std::fread(buffer.data(), 1, method == 0 ? BufferSize - 1 : BufferSize, in);
        if (got == 0) {
            if (std::ferror(in))
                ThrowFileError("Erro ao ler o arquivo ", path);
            break;
        }
        r.Crc = CompactCrc32(r.Crc, buffer.data(), got);
        if (method == 0) {
            writer.Put(buffer.data(), got);
            written += got;
        } else {
            for (std::size_t i = 0; i < got; ++i) {
                auto c = static_cast<std::uint8_t>(buffer[i]);
                std::uint8_t& slot = predictor.Slot();
                if (slot == c) {
                    group[0] = static_cast<char>(static_cast<std::uint8_t>(group[0]) | (1u << bit));
                } else {
                    // A miss teaches the table: the next time the same two bytes come before, c is
                    // the guess.
                    slot = c;
                    group[groupLen++] = static_cast<char>(c);
                }
                // Done for matches and misses alike, as in ExtractData, so that both sides look up
                // the same slot for the next byte.
                predictor.Shift(c);
                // A group runs on across reads of the input, so the borders of the read blocks
                // leave no trace in the packed data.
                if (++bit == 8)
                    flushGroup();
            }
        }
        // Counted in 64 bits so that passing the header's 32-bit field is seen instead of wrapping
        // round. An original within the limit can still exceed it when packed, since eight misses
        // take nine bytes.
        if (written > 0xFFFFFFFFull)
            throw ECompactError("Arquivo grande demais para o pacote: " + path);
    }
    // The last group may hold fewer than eight bytes. Its unused flag bits stay 0, and the
    // extractor stops at them because no packed byte is left.
    if (bit > 0)
        flushGroup();
    if (!writer.Flush())
        ThrowFileError("Erro ao gravar o arquivo ", container);
    r.CompressSize = static_cast<std::uint32_t>(written);
    return r;
}

// Reads the container through a 32 KB buffer.
class TContainerReader {
public:
    // setvbuf has to come before the first read of the stream, so wrap the handle right after
    // opening it. The reader doesn't close it.
    explicit TContainerReader(std::FILE* f) : FFile(f) { std::setvbuf(f, nullptr, _IOFBF, BufferSize); }
    // False at the end of the file.
    bool Read(void* data, std::size_t size) { return std::fread(data, 1, size, FFile) == size; }
    // Peeks at one byte, which tells a container that ends between two entries from one cut off
    // inside a header.
    bool AtEnd() {
        int c = std::fgetc(FFile);
        if (c == EOF)
            return true;
        std::ungetc(c, FFile);
        return false;
    }
    // Reads instead of seeking, because a seek past the end succeeds and would hide a truncated
    // container.
    bool Skip(std::size_t size) {
        char buf[256];
        while (size > 0) {
            std::size_t n = std::min(size, sizeof buf);
            if (!Read(buf, n))
                return false;
            size -= n;
        }
        return true;
    }
    bool U8(std::uint8_t& v) {
        // Runs for each packed byte and takes no stream lock, so a reader must not be shared
        // between threads.
        int c = getc_unlocked(FFile);
        if (c == EOF)
            return false;
        v = static_cast<std::uint8_t>(c);
        return true;
    }
    bool U16(std::uint16_t& v) {
        std::uint8_t b[2];
        if (!Read(b, 2))
            return false;
        v = static_cast<std::uint16_t>(b[0] | b[1] << 8);
        return true;
    }
    bool U32(std::uint32_t& v) {
        std::uint8_t b[4];
        if (!Read(b, 4))
            return false;
        // The casts keep b[3] << 24 out of signed int, which it would overflow from 0x80 on.
        v = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
            static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
        return true;
    }
    // A zero-terminated text of a stored size.
    bool Text(std::size_t size, std::string& v) {
        std::string raw(size, '\0');
        if (!Read(raw.data(), size))
            return false;
        // The file advances by the stored size, but the text ends at its first zero. A size of 0
        // gives an empty text.
        v = raw.substr(0, raw.find('\0'));
        return true;
    }
    std::FILE* File() const { return FFile; }

private:
    std::FILE* FFile;
};

enum class THeaderRead { Ok, Truncated, NameRefused };

// Fills h and leaves the file at the first data byte. On NameRefused the name is still empty and
// the file stands inside the header, so the caller can't go on to another entry.
THeaderRead ReadHeader(TContainerReader& in, TFileLocalHeader& h) {
    std::uint32_t sig = 0;
    std::uint16_t reserved = 0;
    std::uint8_t os = 0;
    std::uint16_t nameSize = 0;
    std::uint8_t size8 = 0;
    if (!in.U32(sig) || !in.U16(reserved) || !in.U16(reserved) || !in.U8(os) || !in.U8(h.Method) ||
        !in.U32(h.CompressSize) || !in.U32(h.OriSize) || !in.U32(h.DataTime) || !in.U32(h.QtdFile) || !in.U32(h.Crc) ||
        !in.U16(nameSize))
        return THeaderRead::Truncated;
    // Tested before Text() allocates. A size of 0 is refused because even an empty name stores its
    // terminating zero.
    if (nameSize == 0 || nameSize > MaxFilenameSize)
        return THeaderRead::NameRefused;
    if (!in.Text(nameSize, h.Filename) || !in.U8(size8) || !in.Text(size8, h.Senha) || !in.U8(size8) ||
        !in.Text(size8, h.Versao))
        return THeaderRead::Truncated;
    std::uint16_t ext = 0;
    for (;;) {
        if (!in.U16(ext))
            return THeaderRead::Truncated;
        if (ext == 0)
            break;
        // A block size counts its own two bytes: 10 skips 8 more, 2 skips none, and 1 can't occur
        // in a whole header.
        if (ext < 2 || !in.Skip(ext - 2u))
            return THeaderRead::Truncated;
    }
    return THeaderRead::Ok;
}

// Opens an output file for writing without following a link planted under its name.
TFile CreateOutput(const std::string& path, bool exclusive) {
    // With exclusive, an existing file makes the call fail; without it, the file is emptied. The
    // result is null on failure.
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC);
    int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0)
        return nullptr;
    std::FILE* f = ::fdopen(fd, "wb");
    // fdopen takes over the descriptor only when it succeeds.
    if (f == nullptr)
        ::close(fd);
    return TFile(f);
}

enum class TExtractResult { Ok, Truncated, WriteFailed };

// The reverse of PackData. left counts packed bytes, so a predicted byte costs nothing. Rely on
// crc only after Ok: on an early return the bytes still in the writer's buffer are missing from
// it.
TExtractResult ExtractData(TContainerReader& in, std::FILE* out, const TFileLocalHeader& h, std::uint32_t& crc) {
    crc = 0;
    TBufferedWriter writer(out, &crc);
    std::uint32_t left = h.CompressSize;
    std::vector<char> buffer(BufferSize);
    if (h.Method == 0) {
        while (left > 0) {
            std::size_t n = std::min<std::size_t>(left, BufferSize);
            if (!in.Read(buffer.data(), n))
                return TExtractResult::Truncated;
            writer.Put(buffer.data(), n);
            left -= static_cast<std::uint32_t>(n);
        }
    } else {
        TPredictor predictor;
        bool done = false;
        while (left > 0 && !done) {
            std::uint8_t flags = 0;
            if (!in.U8(flags))
                return TExtractResult::Truncated;
            --left;
            for (int bit = 0; bit < 8; ++bit) {
                std::uint8_t& slot = predictor.Slot();
                std::uint8_t c = 0;
                if (flags & (1u << bit)) {
                    c = slot;
                } else {
                    // A 0 flag with nothing left is the padding of the last group. For the single
                    // packed byte 0x07, bits 0 to 2 yield three spaces and bit 3 ends the loop.
                    if (left == 0) {
                        done = true;
                        break;
                    }
                    if (!in.U8(c))
                        return TExtractResult::Truncated;
                    --left;
                    slot = c;
                }
                writer.Put(static_cast<char>(c));
                predictor.Shift(c);
            }
        }
    }
    // The writer hands its bytes to stdio, so fflush is needed for a full disk to show here.
    if (!writer.Flush() || std::fflush(out) != 0)
        return TExtractResult::WriteFailed;
    return TExtractResult::Ok;
}

// A new empty "t" + number + extension file whose "t" + number is not taken with any extension.
std::string NovoNomeTemporario(const std::string& dir, const std::string& ext, std::string& tName) {
    static thread_local std::mt19937 rng{std::random_device{}()};
    std::uniform_int_distribution<int> draw(0, 9999998);
    // Makes up to 501 draws. A folder that can't be opened spoils each of them, and the caller
    // gets an empty path.
    for (int attempt = 0; attempt <= 500; ++attempt) {
        std::string candidate = "t" + std::to_string(draw(rng));
        bool taken = false;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(dir, ec)) {
            // Compared without the extension because later entries with the same base name reuse
            // this name with their own extensions: an existing t42.pdf blocks t42 for a .xml as
            // well.
            if (WithoutExtension(entry.path().filename().string()) == candidate) {
                taken = true;
                break;
            }
        }
        if (ec || taken)
            continue;
        std::string path = dir + candidate + ext;
        // Exclusive creation settles a race for the name with another process. The handle closes
        // at once, and the empty file holds the name until the caller opens it again.
        if (CreateOutput(path, true)) {
            tName = candidate;
            return path;
        }
    }
    return {};
}

} // namespace

TCompactFile::TCompactFile(std::string versao) : FVersao(std::move(versao)) {
    // File names can differ by case alone, so searches in both result lists have to respect it.
    FilesExtractOrigem.CaseSensitive = true;
    FilesExtractDestino.CaseSensitive = true;
}

void TCompactFile::Mensagem(const std::string& texto) {
    if (OnMensagem)
        OnMensagem(texto, TituloErro);
}

// A renamed file loses its folders: with "t42=nota", "/tmp/t42.xml" is stored as "nota.xml".
// Otherwise the whole path is kept, less a drive: "C:\dados\a.txt" becomes "\dados\a.txt".
std::string TCompactFile::NomeArmazenado(const std::string& path) const {
    std::string fileName = FileNamePart(path);
    std::string base = WithoutExtension(fileName);
    if (FilesNovoNome.IndexOfName(base) >= 0)
        return FilesNovoNome.Values(base) + ExtensionOf(fileName);
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
        return path.substr(2);
    return path;
}

void TCompactFile::CompacteStore(const std::string& pArqDestino) {
    Compacte(pArqDestino, 0);
}

void TCompactFile::CompacteFin(const std::string& pArqDestino) {
    Compacte(pArqDestino, 1);
}

void TCompactFile::Compacte(const std::string& pArqDestino, std::uint8_t method) {
    // Called before Senha and Files are read, so a handler can still change them.
    if (OnInicio)
        OnInicio(*this);
    // Settled before the target is opened, so an exception from reading the setting leaves an
    // existing file of that name as it was.
    const std::string senha = Senha.empty() ? SenhaCompact() : Senha;
    TFile out(std::fopen(pArqDestino.c_str(), "wb+"));
    if (!out)
        ThrowFileError("Não foi possível criar o arquivo ", pArqDestino);
    // Entered only once the target is open, so the removal below doesn't touch a file that could
    // not be opened.
    try {
        std::string start(Signature, 4);
        // Size of the extra block that Descompacte skips after the signature: none.
        Put16(start, 0);
        if (std::fwrite(start.data(), 1, start.size(), out.get()) != start.size())
            ThrowFileError("Erro ao gravar o arquivo ", pArqDestino);
        for (const std::string& path : Files) {
            TFile in(std::fopen(path.c_str(), "rb"));
            if (!in)
                ThrowFileError("Não foi possível abrir o arquivo ", path);
            if (OnFileInfo)
                OnFileInfo(*this, path, "");

            std::string stored = NomeArmazenado(path);
            std::string stored8 = Utf8ToWin1252(stored);
            // Converting back reveals characters that Windows-1252 lacks; without this test the
            // entry would be stored under a different name.
            if (Win1252ToUtf8(stored8) != stored)
                throw ECompactError("O nome do arquivo tem caracteres fora do Windows-1252: " + stored);
            if (stored8.size() + 1 > MaxFilenameSize)
                throw ECompactError("O nome do arquivo é longo demais para o pacote: " + stored);

            struct stat st {};
            // Asked of the open handle, so the size belongs to the file being read even if the
            // path is replaced meanwhile.
            if (::fstat(::fileno(in.get()), &st) != 0)
                ThrowFileError("Erro ao ler o arquivo ", path);
            // OriSize has 32 bits, so 4294967295 bytes is the longest file that fits.
            if (static_cast<std::uint64_t>(st.st_size) > 0xFFFFFFFFull)
                throw ECompactError("Arquivo grande demais para o pacote: " + path);

            TFileLocalHeader h;
            h.Method = method;
            h.OriSize = static_cast<std::uint32_t>(st.st_size);
            h.DataTime = DosDateTime(path);
            // Each entry carries the count of the whole list, not its own position.
            h.QtdFile = static_cast<std::uint32_t>(Files.Count());
            h.Filename = stored8;
            h.Senha = senha;
            h.Versao = FVersao;

            // The header goes out now with packed size and CRC at 0, to reserve its place; this
            // position is where the final one is written.
            off_t headerPos = ::ftello(out.get());
            std::string header = EncodeHeader(h);
            if (std::fwrite(header.data(), 1, header.size(), out.get()) != header.size())
                ThrowFileError("Erro ao gravar o arquivo ", pArqDestino);

            TPackResult r = PackData(in.get(), out.get(), method, path, pArqDestino);
            h.CompressSize = r.CompressSize;
            h.Crc = r.Crc;
            header = EncodeHeader(h);
            // The new header has the same length and so covers the old one exactly. The seek to
            // the end lets the next entry follow the data just packed.
            if (::fseeko(out.get(), headerPos, SEEK_SET) != 0 ||
                std::fwrite(header.data(), 1, header.size(), out.get()) != header.size() ||
                ::fseeko(out.get(), 0, SEEK_END) != 0)
                ThrowFileError("Erro ao gravar o arquivo ", pArqDestino);
        }
        // Runs inside the try and before the close, so an exception from the handler also removes
        // the container.
        if (OnFim)
            OnFim(*this);
        // fclose writes out the last buffered bytes, so its result decides whether the container
        // is complete. Releasing the handle first prevents a second close.
        if (std::fclose(out.release()) != 0)
            ThrowFileError("Erro ao gravar o arquivo ", pArqDestino);
    } catch (...) {
        // A half-written container is of no use to anyone.
        out.reset();
        std::error_code ec;
        fs::remove(pArqDestino, ec);
        throw;
    }
}

bool TCompactFile::Descompacte(const std::string& pArquivo, const std::string& pDirDestino) {
    std::string dir = pDirDestino;
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    // Cleared ahead of the first return, so a failed call doesn't show the files of an earlier
    // one.
    FilesExtractOrigem.Clear();
    FilesExtractDestino.Clear();

    TFile file(std::fopen(pArquivo.c_str(), "rb"));
    if (!file) {
        Mensagem("Arquivo não encontrado");
        return false;
    }
    TContainerReader in(file.get());
    char sig[4];
    if (!in.Read(sig, 4) || std::memcmp(sig, Signature, 4) != 0) {
        Mensagem("Não é um arquivo válido!");
        return false;
    }
    // The returns above call neither OnInicio nor OnFim. From here on a failure reported by result
    // false leaves through the end of the method, so the two calls stay paired.
    if (OnInicio)
        OnInicio(*this);

    bool result = true;
    auto fail = [&](const std::string& texto) {
        Mensagem(texto);
        result = false;
    };
    std::uint16_t extra = 0;
    // This size excludes its own two bytes, unlike the block sizes inside an entry header.
    if (!in.U16(extra) || !in.Skip(extra))
        fail("O arquivo compactado está incompleto: " + pArquivo);

    // "t" name given to each stored base name (CriarAquivoTMP)
    std::map<std::string, std::string> tNames;
    while (result && !in.AtEnd()) {
        TFileLocalHeader h;
        THeaderRead read = ReadHeader(in, h);
        if (read == THeaderRead::Truncated) {
            fail("O arquivo compactado está incompleto: " + pArquivo);
            break;
        }
        std::string stored = Win1252ToUtf8(h.Filename);
        // Tested after the conversion, because the output path is built from this text and not
        // from the raw bytes.
        if (read == THeaderRead::NameRefused || !NomeSeguro(stored)) {
            fail("Nome de arquivo inválido no arquivo compactado: " + stored);
            break;
        }
        if (h.Versao != FVersao) {
            fail("Este formato foi salvo com uma versão: " + Win1252ToUtf8(h.Versao) +
                 ", diferente da atual: " + FVersao);
            break;
        }

        std::string fileName = FileNamePart(stored);
        std::string outPath;
        TFile out;
        if (CriarAquivoTMP) {
            std::string base = WithoutExtension(fileName);
            std::string ext = ExtensionOf(fileName);
            // Entries with the same base name share one "t" name, so nota.xml and nota.pdf may
            // come out as t42.xml and t42.pdf and still belong together.
            auto known = tNames.find(base);
            if (known == tNames.end()) {
                std::string tName;
                outPath = NovoNomeTemporario(dir, ext, tName);
                if (!outPath.empty()) {
                    tNames.emplace(base, tName);
                    // Opens again the empty file that NovoNomeTemporario left to hold the name.
                    out = CreateOutput(outPath, false);
                }
            } else {
                outPath = dir + known->second + ext;
                out = CreateOutput(outPath, false);
            }
        } else {
            outPath = dir + fileName;
            // Keeps the stored file name; an existing file of that name is emptied and
            // overwritten.
            out = CreateOutput(outPath, false);
        }
        if (!out) {
            fail("Não foi possível criar o arquivo: " + (outPath.empty() ? dir + fileName : outPath));
            break;
        }

        std::uint32_t crc = 0;
        TExtractResult extracted = ExtractData(in, out.get(), h, crc);
        // Closed whatever the outcome, so that a write error in the last buffer is seen and the
        // file is no longer open when it is removed.
        bool closed = std::fclose(out.release()) == 0;
        if (extracted != TExtractResult::Ok || !closed || crc != h.Crc) {
            // A damaged entry leaves nothing behind.
            std::error_code ec;
            fs::remove(outPath, ec);
            if (extracted == TExtractResult::Truncated)
                fail("O arquivo compactado está incompleto: " + pArquivo);
            else if (extracted == TExtractResult::WriteFailed || !closed)
                fail("Erro ao gravar o arquivo: " + outPath);
            else {
                // A CRC mismatch goes to OnFileInfo with the full stored name and not to
                // OnMensagem; with no handler set, only the false result tells of it.
                if (OnFileInfo)
                    OnFileInfo(*this, stored, "Crc ERROR!!!");
                result = false;
            }
            break;
        }
        if (OnFileInfo)
            OnFileInfo(*this, fileName, "");
        // Both lists grow together and only for entries whose CRC matched, so the same index in
        // each refers to the same file.
        FilesExtractOrigem.Add(fileName);
        FilesExtractDestino.Add(outPath);
    }
    if (OnFim)
        OnFim(*this);
    return result;
}
