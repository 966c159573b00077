/*
 * Computes and checks MD5-based signatures of texts and files. The library form enciphers the
 * opening block of the digest's hex text under the default key; the database-side form is the
 * digest of the text plus a salt, and a check may accept either. UTF-8 functions convert to
 * Windows-1252 and pass on to the byte-level ones, while the export-form ones add a session check
 * where they sign and replace exceptions by a result text. The export-form checks answer with an
 * empty text on a match.
 */
#include "signing/TextSignature.h"

#include "signing/CipherSettings.h"
#include "signing/SigningKeys.h"
#include "signing/SigningSession.h"

#include "platform/crypto/CryptoError.h"
#include "platform/crypto/Hex.h"
#include "platform/crypto/Md5.h"
#include "platform/crypto/Rijndael.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/InputFile.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

namespace {

TRijndaelEcb CifraPadrao() {
    return TRijndaelEcb(Utf8ToWin1252(ChavePadrao()));
}

// The default-key cipher of this thread, made again only when the key changes: the row checks run
// it several times per row, and its key set-up costs more than the one block it enciphers.
TRijndaelEcb& CifraPadraoDaThread() {
    // Both objects are per thread, so no lock is needed, and the returned reference must stay on
    // its thread. A later call after a key change replaces the cipher behind it.
    thread_local std::string chave;
    thread_local std::unique_ptr<TRijndaelEcb> cifra;
    std::string atual = ChavePadrao();
    if (!cifra || atual != chave) {
        cifra = std::make_unique<TRijndaelEcb>(Utf8ToWin1252(atual));
        // Set after the cipher exists: if building it throws, the old key and cipher still match
        // and the next call tries again.
        chave = std::move(atual);
    }
    return *cifra;
}

// Changes a to z alone, whatever the locale, so that hex digests can be compared without regard to
// case.
std::string UpperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

} // namespace

std::string MD5_StringAnsi(std::string_view ansi) {
    return Md5Hex(ansi);
}

std::string MD5_String(const std::string& texto) {
    return MD5_StringAnsi(Utf8ToWin1252(texto));
}

std::string DigestoArquivo(const std::string& caminho) {
    return Md5ToHex(Md5OfFile(caminho, LimiteArquivo()));
}

std::string MD5_Arquivo(const std::string& caminho) {
    try {
        return DigestoArquivo(caminho);
    } catch (const std::exception& e) {
        return std::string("Erro: ") + e.what();
    }
}

std::string CriptografaTexto(const std::string& texto) {
    return BytesToHex(CifraPadrao().EncryptBytes(Utf8ToWin1252(texto))) + "00";
}

namespace {

// In ECB the first 32 hex digits of the cipher of the 32-digit digest text are its first block.
std::string AssinaturaDoDigesto(const std::string& digest) {
    // Takes one 16-byte block directly from the digest's characters, so callers must pass at least
    // that many; the 32 hex digits of an MD5 do.
    std::uint8_t block[TRijndaelEcb::BlockSize];
    CifraPadraoDaThread().EncryptBlock(reinterpret_cast<const std::uint8_t*>(digest.data()), block);
    return BytesToHex(block, sizeof block);
}

} // namespace

std::string CalculaAssinaturaTextoAnsi(std::string_view ansi) {
    return AssinaturaDoDigesto(Md5Hex(ansi));
}

std::string CalculaAssinaturaTexto(const std::string& texto) {
    return CalculaAssinaturaTextoAnsi(Utf8ToWin1252(texto));
}

std::string CalculaAssinaturaArquivo(const std::string& caminho) {
    // Digests the file's digest text once more before enciphering, and covers the whole file,
    // whereas AssinaturaArquivo enciphers the digest of the bytes before the first zero. The two
    // signatures of one file are not interchangeable.
    return CalculaAssinaturaTextoAnsi(DigestoArquivo(caminho));
}

bool ConfereAssinaturaPlsqlAnsi(std::string_view ansi, const std::string& assinatura) {
    std::string texto(ansi);
    texto += Utf8ToWin1252(SaltPlsql());
    return Md5Hex(texto) == UpperAscii(assinatura);
}

bool ConfereAssinaturaPlsql(const std::string& texto, const std::string& assinatura) {
    return ConfereAssinaturaPlsqlAnsi(Utf8ToWin1252(texto), assinatura);
}

namespace {

bool ConfereAssinaturaTabAnsi(const std::string& assinatura, std::string_view ansi, const TSigningProfile& profile) {
    // A profile without the database-side form goes straight to the library comparison, where
    // upper and lower case differ.
    if (profile.ConfereFormaBanco && ConfereAssinaturaPlsqlAnsi(ansi, assinatura))
        return true;
    return CalculaAssinaturaTextoAnsi(ansi) == assinatura;
}

std::string ConfereAssinaturaTextoAnsi(std::string_view ansi, const std::string& assinatura,
                                       const TSigningProfile& profile) {
    try {
        return ConfereAssinaturaTabAnsi(assinatura, ansi, profile) ? std::string() : "Assinatura não confere.";
    } catch (const std::exception& e) {
        return std::string("Erro: ") + e.what();
    }
}

std::string AssinaturaTextoAnsi(int id, const std::string& hashConexao, std::string_view ansi, int codemp,
                                const TSigningProfile& profile) {
    try {
        ConfereHashConexao(id, hashConexao, codemp, profile);
        return CalculaAssinaturaTextoAnsi(ansi);
    } catch (const std::exception& e) {
        return std::string("ERRO ") + e.what();
    }
}

} // namespace

bool ConfereAssinaturaTab(const std::string& assinatura, const std::string& texto, const TSigningProfile& profile) {
    return ConfereAssinaturaTabAnsi(assinatura, Utf8ToWin1252(texto), profile);
}

std::string AssinaturaTexto(int id, const std::string& hashConexao, const std::string& texto,
                            const std::string& /*caminhoChavePrivada*/, int codemp, const TSigningProfile& profile) {
    return AssinaturaTextoAnsi(id, hashConexao, Utf8ToWin1252(texto), codemp, profile);
}

std::string ConfereAssinaturaTexto(const std::string& texto, const std::string& assinatura,
                                   const TSigningProfile& profile) {
    return ConfereAssinaturaTextoAnsi(Utf8ToWin1252(texto), assinatura, profile);
}

std::string ConfereAssinaturaTextoUid(int id, int codemp, const std::string& texto, const std::string& assinatura,
                                      const TSigningProfile& profile) {
    try {
        // Binds the text to session and company: for company 7 it is KV_UID, the text, the session
        // hash and then 7, with no separators. Signer and checker must join the parts in this same
        // order.
        std::string uid = "KV_UID" + texto + HashConexao(id, codemp, profile) + std::to_string(codemp);
        return ConfereAssinaturaTexto(uid, assinatura, profile);
    } catch (const std::exception& e) {
        return std::string("Erro: ") + e.what();
    }
}

namespace {

// The digests of a file's text: its bytes up to the first zero byte, read in blocks, and the same bytes
// followed by the salt (the database-side form).
struct TDigestosArquivo {
    std::string Texto;
    std::string ComSalt;
};

TDigestosArquivo DigestosDoArquivo(const std::string& caminho, bool comSalt) {
    TInputFile file(caminho, LimiteArquivo());
    TMd5 texto, salgado;
    char block[32768];
    while (std::size_t got = file.Read(block, sizeof block)) {
        // The text ends at the first zero byte, as a C string would: a file holding ab, a zero and
        // cd digests as ab. What follows the zero enters neither digest.
        const char* zero = static_cast<const char*>(std::memchr(block, '\0', got));
        const std::size_t parte = zero ? static_cast<std::size_t>(zero - block) : got;
        texto.Update(block, parte);
        if (comSalt)
            salgado.Update(block, parte);
        if (zero)
            break;
    }
    TDigestosArquivo d;
    d.Texto = Md5ToHex(texto.Final());
    if (comSalt) {
        // The salt goes in after the last block, which gives the digest that
        // ConfereAssinaturaPlsqlAnsi gets from the joined text, without holding the file in
        // memory.
        salgado.Update(Utf8ToWin1252(SaltPlsql()));
        d.ComSalt = Md5ToHex(salgado.Final());
    }
    return d;
}

} // namespace

std::string AssinaturaArquivo(int id, const std::string& hashConexao, const std::string& caminhoArquivo,
                              const std::string& /*caminhoChavePrivada*/) {
    std::string digest;
    // The file is read before the session is checked, so when both would fail the caller sees the
    // file's error.
    try {
        digest = DigestosDoArquivo(caminhoArquivo, false).Texto;
    } catch (const std::exception& e) {
        return std::string("ERRO ") + e.what();
    }
    try {
        ConfereHashConexao(id, hashConexao, 0, PerfilGuardela());
        return AssinaturaDoDigesto(digest);
    } catch (const std::exception& e) {
        return std::string("ERRO ") + e.what();
    }
}

std::string ConfereAssinaturaArquivo(const std::string& caminhoArquivo, const std::string& assinatura) {
    TDigestosArquivo d;
    // One pass over the file yields both digests, so either form can be compared without reading
    // it again.
    try {
        d = DigestosDoArquivo(caminhoArquivo, true);
    } catch (const std::exception& e) {
        return std::string("Erro: ") + e.what();
    }
    try {
        // as ConfereAssinaturaTexto: the database-side form, else the library form compared exactly
        if (d.ComSalt == UpperAscii(assinatura) || AssinaturaDoDigesto(d.Texto) == assinatura)
            return "";
        return "Assinatura não confere.";
    } catch (const std::exception& e) {
        return std::string("Erro: ") + e.what();
    }
}
