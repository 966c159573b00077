/*
 * Reads and writes zip archives through libzip, from a file on disk or wholly in memory. Additions
 * are queued on the open handle and reach the disk when Close succeeds; a TZipFile destroyed
 * without it drops them. Entry contents are read through LeEntrada, which inflates in blocks and
 * stops once a limit on total size or growth is passed. Much of the order of the calls follows
 * from who owns a source: the caller until the archive accepts it, the archive from then on.
 */
#include "platform/rtl/Zip.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Streams.h"

#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

std::string ZipError(zip_t* z) {
    return z ? zip_strerror(z) : "zip";
}

// ExtractAll joins the name straight onto the folder, so a rooted name, a colon or a ".." part is
// refused. The last test covers backslashes, which std::filesystem does not split on outside
// Windows: "a\..\b" would be one part there. A name such as "a..b" passes.
bool SafeEntryName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos)
        return false;
    std::filesystem::path p(name);
    for (const auto& part : p)
        if (part == "..")
            return false;
    return name.find("\\..") == std::string::npos && name.rfind("..\\", 0) != 0;
}

} // namespace

TZipFile::TZipFile(const std::string& path, Mode mode) : path_(path) {
    int err = 0;
    zip_ = zip_open(path.c_str(), mode == Mode::Read ? ZIP_RDONLY : ZIP_CREATE, &err);
    if (!zip_) {
        // zip_open gives a bare code, so an error object is built to get the text; the text is
        // copied before zip_error_fini releases it.
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        std::string msg = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        throw EInOutError("Não foi possível abrir o arquivo zip " + path + ": " + msg);
    }
}

TZipFile::~TZipFile() {
    if (zip_)
        zip_discard(zip_);
}

void TZipFile::Close() {
    if (!zip_)
        return;
    // A failed zip_close leaves the archive open, so it must still be discarded, after its message
    // is copied. The null handle then keeps the destructor from releasing it again.
    if (zip_close(zip_) != 0) {
        std::string msg = ZipError(zip_);
        zip_discard(zip_);
        zip_ = nullptr;
        throw EInOutError("Não foi possível gravar o arquivo zip " + path_ + ": " + msg);
    }
    zip_ = nullptr;
}

void TZipFile::AddFile(const std::string& file, const std::string& entryName) {
    AddBytes(entryName, ReadFileBytes(file));
}

void TZipFile::AddBytes(const std::string& entryName, const std::string& bytes) {
    // libzip reads the buffer on close, so it gets its own copy; empty content needs no buffer
    // (libzip would never free one of length 0)
    void* copy = nullptr;
    if (!bytes.empty()) {
        copy = std::malloc(bytes.size());
        if (!copy)
            throw EOutOfMemory("Out of memory");
        std::memcpy(copy, bytes.data(), bytes.size());
    }
    // The last argument hands the copy to the source, which frees it; until the source exists the
    // copy is ours.
    zip_source_t* src = zip_source_buffer(zip_, copy, bytes.size(), copy != nullptr ? 1 : 0);
    if (!src) {
        std::free(copy);
        throw EInOutError("zip: " + ZipError(zip_));
    }
    // An entry of the same name is replaced. The archive owns the source once this succeeds; on
    // failure it must be freed here.
    zip_int64_t idx = zip_file_add(zip_, entryName.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (idx < 0) {
        zip_source_free(src);
        throw EInOutError("zip: " + ZipError(zip_));
    }
    zip_set_file_compression(zip_, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE, 0);
}

std::vector<std::string> TZipFile::EntryNames() const {
    std::vector<std::string> out;
    zip_int64_t n = zip_get_num_entries(zip_, 0);
    for (zip_int64_t i = 0; i < n; ++i)
        if (const char* name = zip_get_name(zip_, static_cast<zip_uint64_t>(i), 0))
            out.emplace_back(name);
    return out;
}

namespace {

std::string Limite(size_t v) {
    return std::to_string(v);
}

void ConfereEntradas(zip_t* z, const TZipLimits& limits) {
    const zip_int64_t n = zip_get_num_entries(z, 0);
    // The test for n > 0 keeps a negative count from becoming a huge unsigned one. A count equal
    // to the limit passes.
    if (n > 0 && static_cast<zip_uint64_t>(n) > limits.MaxEntries)
        throw EInOutError("Arquivo compactado recusado: " + std::to_string(n) + " entradas passam do limite de " +
                          Limite(limits.MaxEntries) + " entradas.");
}

// The one routine that inflates an entry that came from outside: counts what it writes against the total
// (already holding what earlier entries gave) and the entry's packed size, whatever the headers claim.
std::string LeEntrada(zip_t* z, zip_uint64_t index, const TZipLimits& limits, size_t& total) {
    zip_stat_t st;
    if (zip_stat_index(z, index, 0, &st) != 0)
        throw EInOutError("zip: " + ZipError(z));
    const std::string nome = (st.valid & ZIP_STAT_NAME) && st.name ? st.name : std::to_string(index);
    auto passouTotal = [&] {
        return EInOutError("Arquivo compactado recusado: a entrada " + nome + " passa do limite total de " +
                           Limite(limits.MaxTotalSize) + " bytes descompactados.");
    };
    // Refuses by the declared size before inflating anything. With a limit of 100 and 70 already
    // used, 30 passes and 31 does not; the min keeps the subtraction from wrapping below zero.
    if ((st.valid & ZIP_STAT_SIZE) && st.size > limits.MaxTotalSize - std::min(total, limits.MaxTotalSize))
        throw passouTotal();
    constexpr size_t kLivreDaTaxa = 1024 * 1024;
    const size_t compactado = (st.valid & ZIP_STAT_COMP_SIZE) ? static_cast<size_t>(st.comp_size) : 0;
    // The growth cap does not fall under 1 MiB, so small entries that pack well are accepted: at a
    // ratio of 100, 1,000 packed bytes still get 1,048,576, while 20,000 get 2,000,000. The
    // division tests for overflow ahead of the product, and its divisor is at least 1.
    const size_t maxPelaTaxa = compactado > SIZE_MAX / std::max<size_t>(limits.MaxRatio, 1)
                                   ? SIZE_MAX
                                   : std::max(kLivreDaTaxa, compactado * limits.MaxRatio);
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> f(zip_fopen_index(z, index, 0), &zip_fclose);
    if (!f)
        throw EInOutError("zip: " + ZipError(z));
    std::string out;
    char buf[65536];
    zip_int64_t r;
    while ((r = zip_fread(f.get(), buf, sizeof buf)) > 0) {
        const size_t n = static_cast<size_t>(r);
        // Checked before the block is appended, so the total stays within the limit even if the
        // header gave a smaller size.
        if (n > limits.MaxTotalSize - std::min(total, limits.MaxTotalSize))
            throw passouTotal();
        if (out.size() + n > maxPelaTaxa)
            throw EInOutError("Arquivo compactado recusado: a entrada " + nome + " cresce mais que o limite de " +
                              Limite(limits.MaxRatio) + " vezes o seu tamanho compactado.");
        out.append(buf, n);
        total += n;
    }
    if (r < 0)
        throw EInOutError("zip: erro ao ler " + nome);
    return out;
}

} // namespace

std::string TZipFile::ReadEntry(const std::string& entryName, const TZipLimits& limits) const {
    const zip_int64_t index = zip_name_locate(zip_, entryName.c_str(), 0);
    if (index < 0)
        throw EInOutError("zip: entrada não encontrada: " + entryName);
    // Starts at zero, so the size limit applies to this one read.
    size_t total = 0;
    return LeEntrada(zip_, static_cast<zip_uint64_t>(index), limits, total);
}

std::vector<std::string> TZipFile::ExtractAll(const std::string& folder, const TZipLimits& limits) const {
    std::vector<std::string> written;
    std::string base = IncludeTrailingPathDelimiter(folder);
    ConfereEntradas(zip_, limits);
    const zip_int64_t n = zip_get_num_entries(zip_, 0);
    // every name is checked before anything is written, so a refused archive writes nothing
    std::vector<std::string> names;
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* name = zip_get_name(zip_, static_cast<zip_uint64_t>(i), 0);
        if (!name || !SafeEntryName(name))
            throw EInOutError("Entrada de arquivo zip inválida: " + std::string(name ? name : ""));
        // No entry is skipped, so a position in names is also the entry's index in the archive.
        names.emplace_back(name);
    }
    size_t total = 0;
    try {
        for (size_t i = 0; i < names.size(); ++i) {
            const std::string& name = names[i];
            if (name.back() == '/') {
                ForceDirectories(base + name);
                continue;
            }
            std::string target = base + name;
            ForceDirectories(ExtractFilePath(target));
            // Inflated before the target is recorded or written, so a refused entry leaves no file
            // of its own. Recording comes before writing so that a half-written file is removed as
            // well. The total runs on from entry to entry.
            const std::string bytes = LeEntrada(zip_, i, limits, total);
            written.push_back(target);
            WriteFileBytes(target, bytes);
        }
    } catch (...) {
        for (const std::string& w : written)
            std::remove(w.c_str());
        throw;
    }
    return written;
}

namespace {

std::string ErroZip(zip_error_t& e) {
    std::string msg = zip_error_strerror(&e);
    zip_error_fini(&e);
    return msg;
}

} // namespace

std::string ZipBytesOneEntry(const std::string& entryName, const std::string& bytes) {
    zip_error_t e;
    zip_error_init(&e);
    zip_source_t* destino = zip_source_buffer_create(nullptr, 0, 0, &e);
    if (!destino)
        throw EInOutError("zip: " + ErroZip(e));
    // The archive consumes one reference and dono releases the other.
    zip_source_keep(destino); // still ours after zip_close
    std::unique_ptr<zip_source_t, decltype(&zip_source_free)> dono(destino, &zip_source_free);
    zip_t* z = zip_open_from_source(destino, ZIP_TRUNCATE, &e);
    if (!z) {
        zip_source_free(destino); // the reference the archive would have taken
        throw EInOutError("zip: " + ErroZip(e));
    }
    zip_error_fini(&e);
    // Reads the caller's bytes in place, which works because zip_close packs them before this
    // function returns.
    zip_source_t* entrada = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
    const zip_int64_t indice = entrada ? zip_file_add(z, entryName.c_str(), entrada, ZIP_FL_ENC_UTF_8) : -1;
    if (indice < 0 || zip_set_file_compression(z, static_cast<zip_uint64_t>(indice), ZIP_CM_DEFLATE, 0) != 0) {
        const std::string msg = ZipError(z);
        // Once added, the source belongs to the archive and zip_discard frees it; freeing it here
        // as well would be a double free.
        if (entrada && indice < 0)
            zip_source_free(entrada);
        zip_discard(z);
        throw EInOutError("zip: " + msg);
    }
    if (zip_close(z) != 0) {
        const std::string msg = ZipError(z);
        zip_discard(z);
        throw EInOutError("zip: " + msg);
    }
    zip_stat_t st;
    if (zip_source_stat(destino, &st) != 0 || zip_source_open(destino) != 0)
        throw EInOutError("zip: não foi possível ler o arquivo gerado");
    std::string out(static_cast<size_t>(st.size), '\0');
    const zip_int64_t lidos = zip_source_read(destino, out.data(), st.size);
    zip_source_close(destino);
    // A short read counts as a failure, so a truncated archive is not returned.
    if (lidos < 0 || static_cast<zip_uint64_t>(lidos) != st.size)
        throw EInOutError("zip: não foi possível ler o arquivo gerado");
    return out;
}

std::string ZipBytesFirstEntry(const std::string& archive, const TZipLimits& limits) {
    zip_error_t e;
    zip_error_init(&e);
    // The archive's bytes are not copied, so the caller's string must outlive the handle; dono
    // closes it before this function returns.
    zip_source_t* origem = zip_source_buffer_create(archive.data(), archive.size(), 0, &e);
    if (!origem)
        throw EInOutError("zip: " + ErroZip(e));
    zip_t* z = zip_open_from_source(origem, ZIP_RDONLY, &e);
    if (!z) {
        zip_source_free(origem);
        throw EInOutError("zip: " + ErroZip(e));
    }
    zip_error_fini(&e);
    std::unique_ptr<zip_t, decltype(&zip_discard)> dono(z, &zip_discard); // frees the source too
    // An archive without entries gives an empty text, not an error.
    if (zip_get_num_entries(z, 0) <= 0)
        return std::string();
    ConfereEntradas(z, limits);
    size_t total = 0;
    return LeEntrada(z, 0, limits, total);
}
