/*
 * Enciphers and deciphers with AES-128-ECB through OpenSSL for single blocks, byte strings, Base64
 * text, streams and files. A TRijndaelEcb sets up one context per direction when it is built, and
 * each operation first calls Restart to clear leftover state and choose the padding. String forms
 * go through RunWhole in one step, while file forms open their streams and go through RunCipher in
 * chunks. As the contexts are shared by the calls on an object, those calls must not overlap.
 */
#include "platform/crypto/Rijndael.h"

#include "platform/crypto/Base64Bytes.h"
#include "platform/crypto/CryptoError.h"
#include "platform/crypto/Md5.h"

#include <openssl/evp.h>

#include <cstring>
#include <fstream>
#include <istream>
#include <ostream>
#include <vector>

namespace {

struct TCipherDeleter {
    void operator()(EVP_CIPHER* cipher) const { EVP_CIPHER_free(cipher); }
};

// Fetched once and freed when the program or the library that holds this code is unloaded.
const EVP_CIPHER* Aes128Ecb() {
    // If the fetch fails, the lambda throws, the static stays unset, and the next call tries
    // again.
    static const std::unique_ptr<EVP_CIPHER, TCipherDeleter> cipher = [] {
        EVP_CIPHER* fetched = EVP_CIPHER_fetch(nullptr, "AES-128-ECB", nullptr);
        if (fetched == nullptr)
            ThrowOpenSslError("AES-128-ECB indisponível");
        return std::unique_ptr<EVP_CIPHER, TCipherDeleter>(fetched);
    }();
    return cipher.get();
}

struct TCipherCtxDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using TCipherCtx = std::unique_ptr<EVP_CIPHER_CTX, TCipherCtxDeleter>;

TCipherCtx NewContext(const TRijndaelKey& key, bool encrypt) {
    TCipherCtx ctx(EVP_CIPHER_CTX_new());
    // ECB uses no initialisation vector, so that argument is null. Giving the key here computes
    // the key schedule that Restart later reuses.
    if (!ctx || EVP_CipherInit_ex2(ctx.get(), Aes128Ecb(), key.data(), nullptr, encrypt ? 1 : 0, nullptr) != 1)
        ThrowOpenSslError("Erro ao preparar a cifra Rijndael");
    return ctx;
}

// Restarts a context with its key schedule kept.
void Restart(EVP_CIPHER_CTX* ctx, bool padding) {
    // Null cipher and key keep the present ones, and -1 keeps the direction; what gets cleared is
    // any partial block left by an earlier or failed run.
    if (EVP_CipherInit_ex2(ctx, nullptr, nullptr, nullptr, -1, nullptr) != 1)
        ThrowOpenSslError("Erro ao preparar a cifra Rijndael");
    // Set on every restart, because block calls (no padding) and whole-data calls (padding) take
    // turns on the same context.
    EVP_CIPHER_CTX_set_padding(ctx, padding ? 1 : 0);
}

// Bounds the memory of the stream forms and keeps the cast of the chunk length to int in range.
constexpr std::size_t ChunkSize = 32768;

// Runs ctx over in and hands each piece of output to sink.
template <typename Read, typename Sink> void RunCipher(EVP_CIPHER_CTX* ctx, Read read, Sink sink, const char* failure) {
    std::vector<unsigned char> in(ChunkSize);
    // One block more than the input, because an update can also give out bytes that the context
    // held back from the previous chunk.
    std::vector<unsigned char> out(ChunkSize + TRijndaelEcb::BlockSize);
    for (;;) {
        std::size_t got = read(in.data(), in.size());
        if (got == 0)
            break;
        int len = 0;
        if (EVP_CipherUpdate(ctx, out.data(), &len, in.data(), static_cast<int>(got)) != 1)
            ThrowOpenSslError(failure);
        sink(out.data(), static_cast<std::size_t>(len));
    }
    // When enciphering, the final step writes the padded last block; when deciphering, it checks
    // the padding of the block held back until now and gives out what remains of it. Empty plain
    // text therefore still yields 16 bytes.
    int len = 0;
    if (EVP_CipherFinal_ex(ctx, out.data(), &len) != 1)
        ThrowOpenSslError(failure);
    sink(out.data(), static_cast<std::size_t>(len));
}

auto StreamReader(std::istream& in) {
    return [&in](unsigned char* buffer, std::size_t size) -> std::size_t {
        in.read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(size));
        // The last, short read also sets eofbit and failbit, which is the normal end of the data.
        // That is why bad() is tested here, and gcount() still gives the size of the tail.
        if (in.bad())
            throw ECryptoError("Erro ao ler os dados a cifrar");
        return static_cast<std::size_t>(in.gcount());
    };
}

auto StreamWriter(std::ostream& out) {
    return [&out](const unsigned char* buffer, std::size_t size) {
        out.write(reinterpret_cast<const char*>(buffer), static_cast<std::streamsize>(size));
        if (!out)
            throw ECryptoError("Erro ao gravar os dados cifrados");
    };
}

// One whole padded run of the cipher over the bytes.
std::string RunWhole(EVP_CIPHER_CTX* ctx, std::string_view in, const char* failure) {
    Restart(ctx, true);
    // Padding adds at most one block: 16 bytes in give 32 out, and 5 bytes give 16. The final
    // resize cuts the string to what was written.
    std::string result(in.size() + TRijndaelEcb::BlockSize, '\0');
    auto* out = reinterpret_cast<unsigned char*>(result.data());
    int len = 0;
    int tail = 0;
    if (EVP_CipherUpdate(ctx, out, &len, reinterpret_cast<const unsigned char*>(in.data()),
                         static_cast<int>(in.size())) != 1 ||
        EVP_CipherFinal_ex(ctx, out + len, &tail) != 1)
        ThrowOpenSslError(failure);
    result.resize(static_cast<std::size_t>(len + tail));
    return result;
}

} // namespace

TRijndaelKey RijndaelKeyFromPassphrase(std::string_view passphrase) {
    // An MD5 digest is 16 bytes long, exactly the key size, so it serves as the key unchanged.
    return Md5Of(passphrase);
}

// One context per direction, so the key schedule of each is computed once and not for every call.
struct TRijndaelEcb::TState {
    TCipherCtx Encrypt;
    TCipherCtx Decrypt;
};

TRijndaelEcb::TRijndaelEcb(const TRijndaelKey& key) : FState(std::make_unique<TState>()) {
    FState->Encrypt = NewContext(key, true);
    FState->Decrypt = NewContext(key, false);
}

TRijndaelEcb::~TRijndaelEcb() = default;

void TRijndaelEcb::EncryptBlock(const std::uint8_t* in, std::uint8_t* out) {
    Restart(FState->Encrypt.get(), false);
    int len = 0;
    if (EVP_CipherUpdate(FState->Encrypt.get(), out, &len, in, BlockSize) != 1 || len != BlockSize)
        ThrowOpenSslError("Erro ao cifrar");
}

void TRijndaelEcb::DecryptBlock(const std::uint8_t* in, std::uint8_t* out) {
    // Padding must be off here: with it on, OpenSSL would hold back the block as a possible last
    // one, and len would come out as 0 instead of 16.
    Restart(FState->Decrypt.get(), false);
    int len = 0;
    if (EVP_CipherUpdate(FState->Decrypt.get(), out, &len, in, BlockSize) != 1 || len != BlockSize)
        ThrowOpenSslError("Erro ao decifrar");
}

std::string TRijndaelEcb::EncryptBytes(std::string_view plain) {
    return RunWhole(FState->Encrypt.get(), plain, "Erro ao cifrar");
}

std::string TRijndaelEcb::DecryptBytes(std::string_view cipher) {
    // Padded output is at least one whole block, so lengths such as 0 or 20 are turned away before
    // the cipher runs.
    if (cipher.empty() || cipher.size() % BlockSize != 0)
        throw ECryptoError("Dados cifrados inválidos: o tamanho não é múltiplo de 16 bytes");
    return RunWhole(FState->Decrypt.get(), cipher, "Dados cifrados inválidos");
}

void TRijndaelEcb::EncryptStream(std::istream& in, std::ostream& out) {
    Restart(FState->Encrypt.get(), true);
    RunCipher(FState->Encrypt.get(), StreamReader(in), StreamWriter(out), "Erro ao cifrar");
}

// Plain text is written as it is produced, and the padding is checked at the very end. After an
// exception, out may already hold part of the data.
void TRijndaelEcb::DecryptStream(std::istream& in, std::ostream& out) {
    Restart(FState->Decrypt.get(), true);
    std::size_t total = 0;
    // A stream's length is not known beforehand, so the wrapped reader adds up the bytes as they
    // pass.
    auto reader = [&in, &total, read = StreamReader(in)](unsigned char* buffer, std::size_t size) {
        std::size_t got = read(buffer, size);
        total += got;
        return got;
    };
    RunCipher(FState->Decrypt.get(), reader, StreamWriter(out), "Dados cifrados inválidos");
    if (total == 0 || total % BlockSize != 0)
        throw ECryptoError("Dados cifrados inválidos: o tamanho não é múltiplo de 16 bytes");
}

void TRijndaelEcb::EncryptFile(const std::string& source, const std::string& destination) {
    std::ifstream in(source, std::ios::binary);
    if (!in)
        throw ECryptoError("Não foi possível abrir o arquivo " + source);
    // Opened after the source, so a source that cannot be opened leaves an existing destination
    // untouched.
    std::ofstream out(destination, std::ios::binary | std::ios::trunc);
    if (!out)
        throw ECryptoError("Não foi possível criar o arquivo " + destination);
    EncryptStream(in, out);
    // Closing flushes the buffer, so a write error that appears only then is still caught by the
    // test below.
    out.close();
    if (!out)
        throw ECryptoError("Erro ao gravar o arquivo " + destination);
}

void TRijndaelEcb::DecryptFile(const std::string& source, const std::string& destination) {
    std::ifstream in(source, std::ios::binary);
    if (!in)
        throw ECryptoError("Não foi possível abrir o arquivo " + source);
    // As in EncryptFile, the destination is truncated only once the source is open.
    std::ofstream out(destination, std::ios::binary | std::ios::trunc);
    if (!out)
        throw ECryptoError("Não foi possível criar o arquivo " + destination);
    DecryptStream(in, out);
    out.close();
    if (!out)
        throw ECryptoError("Erro ao gravar o arquivo " + destination);
}

std::string TRijndaelEcb::EncryptString(std::string_view plain) {
    return EncodeBase64Bytes(EncryptBytes(plain));
}

std::string TRijndaelEcb::DecryptString(std::string_view base64) {
    auto bytes = DecodeBase64Bytes(base64);
    if (!bytes)
        throw ECryptoError("Texto cifrado inválido");
    // The decoded bytes get the same length and padding checks as raw cipher text.
    return DecryptBytes(*bytes);
}
