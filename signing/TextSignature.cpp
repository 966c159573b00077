#include "signing/TextSignature.h"

#include "signing/SigningKeys.h"
#include "signing/SigningSession.h"

#include "platform/crypto/CryptoError.h"
#include "platform/crypto/Hex.h"
#include "platform/crypto/Md5.h"
#include "platform/crypto/Rijndael.h"
#include "platform/rtl/Encoding.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

TRijndaelEcb CifraPadrao() {
    return TRijndaelEcb(Utf8ToWin1252(ChavePadrao()));
}

// The default-key cipher of this thread, made again only when the key changes: the row checks run
// it several times per row, and its key set-up costs more than the one block it enciphers.
TRijndaelEcb& CifraPadraoDaThread() {
    thread_local std::string chave;
    thread_local std::unique_ptr<TRijndaelEcb> cifra;
    std::string atual = ChavePadrao();
    if (!cifra || atual != chave) {
        cifra = std::make_unique<TRijndaelEcb>(Utf8ToWin1252(atual));
        chave = std::move(atual);
    }
    return *cifra;
}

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
    return Md5ToHex(Md5OfFile(caminho));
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

std::string CalculaAssinaturaTextoAnsi(std::string_view ansi) {
    // In ECB the first 32 hex digits of the cipher of the 32-digit digest text are its first block.
    std::string digest = Md5Hex(ansi);
    std::uint8_t block[TRijndaelEcb::BlockSize];
    CifraPadraoDaThread().EncryptBlock(reinterpret_cast<const std::uint8_t*>(digest.data()), block);
    return BytesToHex(block, sizeof block);
}

std::string CalculaAssinaturaTexto(const std::string& texto) {
    return CalculaAssinaturaTextoAnsi(Utf8ToWin1252(texto));
}

std::string CalculaAssinaturaArquivo(const std::string& caminho) {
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
        std::string uid = "KV_UID" + texto + HashConexao(id, codemp, profile) + std::to_string(codemp);
        return ConfereAssinaturaTexto(uid, assinatura, profile);
    } catch (const std::exception& e) {
        return std::string("Erro: ") + e.what();
    }
}

std::string LeArquivoComoTexto(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    if (!in)
        throw ECryptoError("Não foi possível abrir o arquivo " + caminho);
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad())
        throw ECryptoError("Erro ao ler o arquivo " + caminho);
    std::string bytes = content.str();
    auto zero = bytes.find('\0');
    if (zero != std::string::npos)
        bytes.resize(zero);
    return bytes;
}

std::string AssinaturaArquivo(int id, const std::string& hashConexao, const std::string& caminhoArquivo,
                              const std::string& /*caminhoChavePrivada*/) {
    std::string ansi;
    try {
        ansi = LeArquivoComoTexto(caminhoArquivo);
    } catch (const std::exception& e) {
        return std::string("ERRO ") + e.what();
    }
    return AssinaturaTextoAnsi(id, hashConexao, ansi, 0, PerfilGuardela());
}

std::string ConfereAssinaturaArquivo(const std::string& caminhoArquivo, const std::string& assinatura) {
    std::string ansi;
    try {
        ansi = LeArquivoComoTexto(caminhoArquivo);
    } catch (const std::exception& e) {
        return std::string("Erro: ") + e.what();
    }
    return ConfereAssinaturaTextoAnsi(ansi, assinatura, PerfilGuardela());
}
