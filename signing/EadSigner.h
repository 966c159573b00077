#pragma once

#include "platform/crypto/Rsa.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FreeNotifier.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The EAD signer: digests, RSA signatures and the EAD record that closes a fiscal file
// ("EAD" + 256 hex digits of the RSASSA-PKCS1-v1_5 MD5 signature of every byte before it).
KORVEL_EXCEPTION_CLASS(EEadError, Exception);

class TStream;
class TMemoryStream;
class TStringList;

enum class TEadDigest { dgstMD2, dgstMD4, dgstMD5, dgstRMD160, dgstSHA, dgstSHA1, dgstSHA256, dgstSHA512 };
enum class TEadOutput { outHexa, outBase64, outBinary };

// Components that link a signer watch it, so that their link is cleared when it goes.
class TEadSigner : public TFreeNotifier {
public:
    using TGetChave = std::function<void(std::string& chave)>;
    using TOnProgress = std::function<void(std::int64_t posicao, std::int64_t total)>;

    TEadSigner();

    TGetChave OnGetChavePrivada;
    TGetChave OnGetChavePublica;
    TOnProgress OnProgress;

    std::size_t BufferSize() const { return FBufferSize; }
    // Values below 1024 become 1024.
    void SetBufferSize(std::size_t size);
    // The second word of OpenSSL's version text.
    std::string OpenSSL_Version() const;
    // True when the last key loaded came from an eECFc key XML.
    bool IsXMLeECFc() const { return FIsXMLeECFc; }

    // Digests.
    std::string CalcularHashArquivo(const std::string& nomeArquivo, TEadDigest digest, TEadOutput saida);
    std::string CalcularHash(std::string_view dados, TEadDigest digest, TEadOutput saida);
    std::string CalcularHash(TStream& dados, TEadDigest digest, TEadOutput saida);
    // A string list is digested as its text: each line in Windows-1252 followed by CR LF.
    std::string CalcularHash(const TStringList& dados, TEadDigest digest, TEadOutput saida);
    std::string MD5FromFile(const std::string& caminho);
    std::string MD5FromString(std::string_view dados);

    // Signatures with the private key.
    std::string CalcularAssinaturaArquivo(const std::string& nomeArquivo, TEadDigest digest, TEadOutput saida);
    std::string CalcularAssinatura(std::string_view dados, TEadDigest digest, TEadOutput saida);
    std::string CalcularAssinatura(TStream& dados, TEadDigest digest, TEadOutput saida);
    std::string CalcularAssinatura(const TStringList& dados, TEadDigest digest, TEadOutput saida);
    // assinatura holds the raw signature bytes.
    bool VerificarAssinatura(std::string_view dados, std::string_view assinatura, TEadDigest digest);
    bool VerificarAssinatura(TStream& dados, std::string_view assinatura, TEadDigest digest);

    // EAD records. The signature texts are 256 upper-case hex digits without the marker.
    std::string CalcularEADArquivo(const std::string& nomeArquivo);
    std::string CalcularEAD(std::string_view dados);
    std::string CalcularEAD(TStream& dados);
    std::string CalcularEAD(const TStringList& dados);
    // Appends the record (after CR LF when the file does not end with LF); returns "EAD" + signature.
    std::string AssinarArquivoComEAD(const std::string& nomeArquivo, bool removeEADSeExistir);
    // Cuts the record (and the CR and LF after it) off; returns what was removed, or "".
    std::string RemoveEADArquivo(const std::string& nomeArquivo);
    std::string RemoveEAD(TMemoryStream& dados);
    // The record at the end (upper case, trailing CR and LF kept), or "" when there is none.
    std::string LeEADArquivo(const std::string& nomeArquivo);
    std::string LeEAD(TStream& dados);
    // True when the record verifies; a record that does not verify raises EEadError.
    bool VerificarEADArquivo(const std::string& nomeArquivo);
    bool VerificarEAD(std::string_view conteudo);
    // The last line is the record; it covers the lines before it.
    bool VerificarEAD(const TStringList& linhas);
    // With an empty ead the record is read from the end of the data and covers what is before it.
    bool VerificarEAD(TStream& dados, const std::string& ead);

    // Keys.
    void LerChavesArquivoPFX(const std::string& arquivoPFX, const std::string& senha, std::string& chavePrivada,
                             std::string& chavePublica);
    void LerChavesPFX(std::string_view dadosPFX, const std::string& senha, std::string& chavePrivada,
                      std::string& chavePublica);
    void GerarChaves(std::string& chavePublica, std::string& chavePrivada);
    std::string GerarXMLeECFc(const std::string& nomeSwHouse);
    bool GerarXMLeECFc(const std::string& nomeSwHouse, const std::string& diretorio);
    void CalcularModuloeExpoente(std::string& modulo, std::string& expoente);
    std::string CalcularChavePublica();
    std::string ConverteXMLeECFcParaOpenSSL(const std::string& arquivoXML);
    std::string ConverteChavePublicaParaOpenSSH();
    std::string ConverterChavePublicaDeOpenSSH(const std::string& chavePublicaOpenSSH);

private:
    TRsaKey CarregaChavePrivada();
    TRsaKey CarregaChavePublica();
    TRsaKey ChaveDeTexto(const std::string& texto, bool privada);
    // Digest (no key) or signature (key given) of the stream from its start.
    std::string Processa(TStream& dados, std::int64_t tamanho, TEadDigest digest, TEadOutput saida,
                         const TRsaKey* chave);
    bool Verifica(TStream& dados, std::int64_t tamanho, std::string_view assinatura, TEadDigest digest);
    void Progresso(std::int64_t posicao, std::int64_t total);

    std::size_t FBufferSize = 32768;
    bool FIsXMLeECFc = false;
};

// Checks that a file name is given and exists ("Nome do arquivo não informado!",
// "Arquivo: <path> não encontrado!").
void VerificaArquivoEAD(const std::string& nomeArquivo);
