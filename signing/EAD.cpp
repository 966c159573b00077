/*
 * Loads key files for the EAD signer and wraps its work in three routines that report failures as
 * text. TEAD reads and checks the key files in its constructor and keeps the key texts; each
 * operation then builds a fresh signer that fetches them through callbacks. The free functions
 * create a TEAD for one call and turn exceptions into their result string.
 */
#include "signing/EAD.h"

#include "signing/CipherSettings.h"
#include "signing/SigningKeys.h"
#include "signing/SigningSession.h"

#include "platform/crypto/CryptoError.h"
#include "platform/crypto/Rijndael.h"
#include "platform/crypto/Rsa.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/InputFile.h"
#include "platform/rtl/StrUtils.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCauda = 32; // bytes after the enciphered key, skipped

bool Existe(const std::string& caminho) {
    std::error_code ec;
    return fs::is_regular_file(caminho, ec);
}

// A file over the LimiteArquivo() limit is refused. Reader errors become EEadError so that callers
// of TEAD see one exception type for them.
std::string LeArquivo(const std::string& caminho) {
    try {
        return TInputFile(caminho, LimiteArquivo()).ReadAll();
    } catch (const EInputFileError& e) {
        throw EEadError(e.Message());
    }
}

std::string DecifraChavePrivada(const std::string& caminho) {
    std::string bytes = LeArquivo(caminho);
    try {
        if (bytes.size() < kCauda)
            throw ECryptoError("arquivo curto demais");
        // The tail must go before decryption: a file of 1056 bytes leaves 1024 bytes of
        // ciphertext.
        bytes.resize(bytes.size() - kCauda);
        std::string pem = TRijndaelEcb(Utf8ToWin1252(ChavePadrao())).DecryptBytes(bytes);
        // The parsed key is discarded. The call is made for its exception, so that a wrongly
        // deciphered file is reported here and not later when signing.
        TRsaKey::FromPrivatePem(pem);
        return pem;
    } catch (const ECryptoError& e) {
        throw EEadError(std::string("Não foi possível ler a chave privada.") + " " + e.what());
    }
}

} // namespace

// A blank path leaves that key empty, which becomes an error only when an operation asks for the
// key.
TEAD::TEAD(const std::string& pCaminhoChavePrivada, const std::string& pCaminhoChavePublica) {
    if (!Trim(pCaminhoChavePrivada).empty()) {
        if (!Existe(pCaminhoChavePrivada))
            throw EEadError("Arquivo de chave privada não encontrado.");
        FChavePrivada = DecifraChavePrivada(pCaminhoChavePrivada);
    }
    if (!Trim(pCaminhoChavePublica).empty()) {
        if (!Existe(pCaminhoChavePublica))
            throw EEadError("Arquivo de chave publica não encontrado.");
        FChavePublica = LeArquivo(pCaminhoChavePublica);
    }
}

// Throwing on a blank key also keeps TEadSigner from falling back to the default private key of
// the settings.
void TEAD::GetChavePrivada(std::string& chave) const {
    if (Trim(FChavePrivada).empty())
        throw EEadError("Chave privada não informada.");
    chave = FChavePrivada;
}

void TEAD::GetChavePublica(std::string& chave) const {
    if (Trim(FChavePublica).empty())
        throw EEadError("Chave publica não informada.");
    chave = FChavePublica;
}

// The callbacks capture this, so the signer must not outlive the TEAD object.
TEadSigner TEAD::Signer() {
    TEadSigner signer;
    signer.OnGetChavePrivada = [this](std::string& chave) { GetChavePrivada(chave); };
    signer.OnGetChavePublica = [this](std::string& chave) { GetChavePublica(chave); };
    return signer;
}

// The old record is removed first so that the signature covers the content alone. The new record
// is returned but not written to the file.
std::string TEAD::CalcularEADArquivo(const std::string& pNomeArquivo) {
    TEadSigner signer = Signer();
    signer.RemoveEADArquivo(pNomeArquivo);
    return "EAD" + signer.CalcularEADArquivo(pNomeArquivo);
}

std::string TEAD::AssinarArquivoComEAD(const std::string& pNomeArquivo) {
    return Signer().AssinarArquivoComEAD(pNomeArquivo, true);
}

std::string TEAD::RemoveEADArquivo(const std::string& nomeArquivo) {
    return Signer().RemoveEADArquivo(nomeArquivo);
}

bool TEAD::VerificarEADArquivo(const std::string& pNomeArquivo) {
    return Signer().VerificarEADArquivo(pNomeArquivo);
}

// The "ERRO: " prefix is how a caller tells a failure from a record, since both come back as text.
// The other two routines return an empty string on success and the bare message on failure.
std::string CalculaRegistroEAD(int pId, const std::string& pHashConexao, const std::string& pCaminhoArquivo,
                               const std::string& pCaminhoChavePrivada) {
    try {
        ConfereHashConexao(pId, pHashConexao, 0);
        TEAD ead(pCaminhoChavePrivada, "");
        return ead.CalcularEADArquivo(pCaminhoArquivo);
    } catch (const std::exception& e) {
        return std::string("ERRO: ") + e.what();
    }
}

std::string AdicionaRegistroEAD(int pId, const std::string& pHashConexao, const std::string& pCaminhoArquivo,
                                const std::string& pCaminhoChavePrivada,
                                const std::string& pCaminhoArquivoRegistroEAD) {
    try {
        // The session is checked before the old output file goes, so that no caller without one
        // can delete files.
        ConfereHashConexao(pId, pHashConexao, 0);
        // With an error code passed in, fs::equivalent answers false instead of throwing when the
        // output file does not exist yet.
        std::error_code ec;
        // Deleting the output would otherwise delete the file to be signed.
        if (Existe(pCaminhoArquivo) && fs::equivalent(pCaminhoArquivo, pCaminhoArquivoRegistroEAD, ec))
            throw EEadError("O arquivo de destino é o próprio arquivo a assinar: " + pCaminhoArquivo);
        if (Existe(pCaminhoArquivoRegistroEAD) && !fs::remove(pCaminhoArquivoRegistroEAD, ec))
            throw EEadError("Erro ao excluir arquivo: " + pCaminhoArquivoRegistroEAD);
        // Loading the key and checking the source come before the copy, so an unreadable key file
        // or a missing source creates no new output.
        TEAD ead(pCaminhoChavePrivada, "");
        VerificaArquivoEAD(pCaminhoArquivo);
        // copy_file without options refuses an existing target, which is why the old output was
        // removed above. Signing then changes the copy and leaves the source as it was.
        if (!fs::copy_file(pCaminhoArquivo, pCaminhoArquivoRegistroEAD, ec))
            throw EEadError("Erro ao copiar o arquivo " + pCaminhoArquivo + " para " + pCaminhoArquivoRegistroEAD +
                            ": " + ec.message());
        ead.AssinarArquivoComEAD(pCaminhoArquivoRegistroEAD);
        return {};
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::string ConfereRegistroEAD(const std::string& pCaminhoArquivo, const std::string& pCaminhoChavePublica) {
    try {
        TEAD ead("", pCaminhoChavePublica);
        // The returned bool can be ignored: the signer returns true or throws, so reaching the
        // next line means the record was accepted.
        ead.VerificarEADArquivo(pCaminhoArquivo);
        return {};
    } catch (const std::exception& e) {
        return e.what();
    }
}
