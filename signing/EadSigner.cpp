/*
 * Hashes, signs and verifies data read through streams, and handles the EAD record at the end of a
 * file. The variants for files, strings and string lists turn their input into a stream and end in
 * Processa, which digests or signs, or in Verifica, which checks a signature. Keys are fetched
 * through the two callbacks each time one is needed. LeEAD finds the record, and removal and
 * verification use the length of its result to separate the record from the signed data.
 */
#include "signing/EadSigner.h"

#include "signing/SigningSettings.h"

#include "platform/crypto/Base64Bytes.h"
#include "platform/crypto/Digest.h"
#include "platform/crypto/Hex.h"
#include "platform/crypto/OpenSsh.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TStringList.h"

#include <openssl/crypto.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The 256 digits are the 128 bytes of a signature made with a 1024-bit RSA key, the size
// GerarChaves produces.
constexpr std::size_t kTamanhoRegistro = 259; // "EAD" + 256 hex digits

// Raised both when the record is not valid hexadecimal and when neither way of checking the
// signature accepts it.
const char* kNaoVerificado =
    "Não foi possível verificar a assinatura do arquivo:\r\n\r\n"
    "Verifique se a chave informada é mesmo a chave correta antes de continuar.\r\n\r\n"
    "Verifique também se o arquivo foi assinado com a DLL de algum fabricante de impressoras fiscais, os "
    "fabricantes de impressoras fiscais criptografam o MD5 do arquivo antes de efetuar a criptografia para a "
    "assinatura EAD o que torna possível a verificação da assinatura somente utilizando o aplicativo eECFc, somente "
    "este aplicativo possui as rotinas de descriptografia para cada fabricante.";

std::string NomeDigest(TEadDigest digest) {
    switch (digest) {
    case TEadDigest::dgstMD2:
        return "md2";
    case TEadDigest::dgstMD4:
        return "md4";
    case TEadDigest::dgstMD5:
        return "md5";
    case TEadDigest::dgstRMD160:
        return "rmd160";
    case TEadDigest::dgstSHA:
        return "sha";
    case TEadDigest::dgstSHA1:
        return "sha1";
    case TEadDigest::dgstSHA256:
        return "sha256";
    case TEadDigest::dgstSHA512:
        return "sha512";
    }
    // Reached only by a value outside the enumerators, which is treated as MD5.
    return "md5";
}

// Checks the digest name before any key is loaded.
void ConfereDigest(const std::string& nome) {
    // The result is not used; the lookup is made for its exception, which becomes an EEadError
    // carrying the digest name.
    try {
        DigestAlgorithm(nome);
    } catch (const EUnknownDigest&) {
        throw EEadError("Erro ao carregar Digest: " + nome);
    }
}

// Base64 text is trimmed so that no line break from the encoder stays around it. Binary output
// returns the raw bytes, which VerificarEAD needs for its search.
std::string Saida(const std::string& bytes, TEadOutput saida) {
    switch (saida) {
    case TEadOutput::outHexa:
        return BytesToHex(bytes);
    case TEadOutput::outBase64:
        return Trim(EncodeBase64Bytes(bytes));
    case TEadOutput::outBinary:
        return bytes;
    }
    return bytes;
}

// The check runs before the stream is opened, so a blank name or missing file gives an EEadError
// with its own message.
std::unique_ptr<TFileStream> AbreArquivo(const std::string& nomeArquivo, TFileMode modo = fmOpenRead) {
    VerificaArquivoEAD(nomeArquivo);
    return std::make_unique<TFileStream>(nomeArquivo, modo);
}

// Lines of a string list as the 8-bit text that the original signed.
std::string TextoDaLista(const TStringList& lista, int linhas) {
    std::string texto;
    // Every line receives the line break, including the last one, and these breaks are part of the
    // signed bytes. The count lets VerificarEAD leave out the final line, which holds the record.
    for (int i = 0; i < linhas; ++i)
        texto += lista[i] + lista.LineBreak;
    return Utf8ToWin1252(texto);
}

// Text of an element, case-insensitive on the tag names.
std::string ElementoXML(const std::string& xml, const std::string& nome) {
    // Positions found in the lowered copy are used to cut the original text, so lowering must not
    // change the length. The name must be passed in lower case, and an opening tag with attributes
    // is not matched.
    std::string lower = LowerCase(xml);
    auto start = lower.find("<" + nome + ">");
    if (start == std::string::npos)
        return {};
    // Skips the name and its two angle brackets: for "modulo" that is 6 + 2 = 8 characters.
    start += nome.size() + 2;
    auto end = lower.find("</" + nome + ">", start);
    if (end == std::string::npos)
        return {};
    return Trim(xml.substr(start, end - start));
}

// Big-endian bytes of a hex text; an odd length gets a leading "0".
std::optional<std::string> NumeroHex(std::string hex) {
    // For example, "10001" becomes "010001", the bytes 01 00 01, which is the exponent 65537.
    if (hex.size() % 2 != 0)
        hex.insert(hex.begin(), '0');
    return HexToBytes(hex);
}

// Builds a public key from the two hexadecimal elements of the eECFc XML. Missing elements are
// reported before malformed ones, each with its own message.
TRsaKey ChaveDeXML(const std::string& xml) {
    std::string modulo = ElementoXML(xml, "modulo");
    std::string expoente = ElementoXML(xml, "expoente_publico");
    if (modulo.empty())
        throw EEadError("Erro: Modulo não informada");
    if (expoente.empty())
        throw EEadError("Erro: Expoente não informado");
    auto e = NumeroHex(expoente);
    if (!e)
        throw EEadError("Erro: Expoente inválido");
    auto n = NumeroHex(modulo);
    if (!n)
        throw EEadError("Erro: Modulo inválido");
    try {
        return TRsaKey::FromModulusExponent(*n, *e);
    } catch (const ECryptoError&) {
        throw EEadError("Erro ao atribuir Chave lida");
    }
}

// The record's bytes are compared and cut as bytes: ASCII case and blanks only.
std::string TrimBytes(const std::string& s) {
    // The unsigned comparison matters: with a signed char, bytes above 127 would be negative and
    // be cut as if they were blanks.
    std::size_t first = 0;
    std::size_t last = s.size();
    while (first < last && static_cast<unsigned char>(s[first]) <= ' ')
        ++first;
    while (last > first && static_cast<unsigned char>(s[last - 1]) <= ' ')
        --last;
    return s.substr(first, last - first);
}

// Only a to z change, so the result does not depend on the locale and other bytes keep their
// value.
std::string UpperBytes(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

} // namespace

void VerificaArquivoEAD(const std::string& nomeArquivo) {
    if (Trim(nomeArquivo).empty())
        throw EEadError("Nome do arquivo não informado!");
    // With the error code the test does not throw; a folder or a path that cannot be examined is
    // also reported as not found.
    std::error_code ec;
    if (!fs::is_regular_file(nomeArquivo, ec))
        throw EEadError("Arquivo: " + nomeArquivo + " não encontrado!");
}

TEadSigner::TEadSigner() = default;

// Sizes below 1024 are raised to 1024, so the read loops never get an empty buffer through this
// setter.
void TEadSigner::SetBufferSize(std::size_t size) {
    FBufferSize = size < 1024 ? 1024 : size;
}

std::string TEadSigner::OpenSSL_Version() const {
    // The library's text has the form "OpenSSL x.y.z date"; the part between the first and second
    // blank is returned. Without a first blank the result is empty, and without a second it runs
    // to the end.
    std::string text = OpenSSL_version(OPENSSL_VERSION);
    auto first = text.find(' ');
    if (first == std::string::npos)
        return {};
    auto second = text.find(' ', first + 1);
    return text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

// The callback is optional. It receives 0 before the first block and the position reached after
// each block, so the last call has both values equal.
void TEadSigner::Progresso(std::int64_t posicao, std::int64_t total) {
    if (OnProgress)
        OnProgress(posicao, total);
}

// Accepts PEM or eECFc XML and records in FIsXMLeECFc which of them was seen last.
TRsaKey TEadSigner::ChaveDeTexto(const std::string& texto, bool privada) {
    FIsXMLeECFc = texto.find("<modulo>") != std::string::npos;
    if (FIsXMLeECFc) {
        // The XML holds only modulus and exponent, so it can never serve as a private key. It is
        // parsed first, so a defect in the XML is reported ahead of that refusal.
        TRsaKey key = ChaveDeXML(texto);
        if (privada)
            throw EEadError("Erro ao ler a Chave");
        return key;
    }
    // PEM text is normalised to plain line feeds before it is parsed.
    std::string pem = StringReplace(Trim(texto), "\r\n", "\n", rfReplaceAll);
    try {
        return privada ? TRsaKey::FromPrivatePem(pem) : TRsaKey::FromPublicPem(pem);
    } catch (const ECryptoError&) {
        throw EEadError("Erro ao ler a Chave");
    }
}

// The callback has priority. The key file of the settings is used only when there is no callback
// or it leaves the text blank, and both sources go through the same parsing.
TRsaKey TEadSigner::CarregaChavePrivada() {
    std::string chave;
    if (OnGetChavePrivada)
        OnGetChavePrivada(chave);
    if (Trim(chave).empty()) {
        // The default private key of the settings: a PEM file, relative to the settings folder.
        const auto settings = TSigningSettings::Current();
        fs::path file = settings->Require("EAD_CHAVE_PRIVADA_PADRAO");
        // A relative name is resolved against the settings folder and not the current directory,
        // so the result does not depend on where the program was started.
        if (file.is_relative())
            file = fs::path(settings->Folder()) / file;
        std::ifstream in(file, std::ios::binary);
        if (!in)
            throw EEadError("Arquivo da chave privada padrão não encontrado: " + file.string());
        std::ostringstream text;
        text << in.rdbuf();
        chave = text.str();
    }
    return ChaveDeTexto(chave, true);
}

// Unlike the private key there is no default: without a callback that supplies text the operation
// fails.
TRsaKey TEadSigner::CarregaChavePublica() {
    std::string chave;
    if (OnGetChavePublica)
        OnGetChavePublica(chave);
    if (Trim(chave).empty())
        throw EEadError("Chave RSA Publica não especificada no evento: \"OnGetChavePublica\"");
    return ChaveDeTexto(chave, false);
}

// Shared loop for hashing and signing: a null key gives the plain digest, otherwise the data is
// signed with that key. Only the first tamanho bytes are read, which lets VerificarEAD leave out a
// record at the end of the stream.
std::string TEadSigner::Processa(TStream& dados, std::int64_t tamanho, TEadDigest digest, TEadOutput saida,
                                 const TRsaKey* chave) {
    std::string nome = NomeDigest(digest);
    ConfereDigest(nome);
    std::unique_ptr<TDigest> hash;
    std::unique_ptr<TRsaSigner> signer;
    if (chave != nullptr)
        signer = std::make_unique<TRsaSigner>(*chave, nome);
    else
        hash = std::make_unique<TDigest>(nome);

    // Rewinding makes the result independent of where earlier reads or writes left the stream.
    dados.SetPosition(0);
    Progresso(0, tamanho);
    std::vector<char> buffer(FBufferSize);
    std::int64_t posicao = 0;
    while (posicao < tamanho) {
        // The request is capped at the bytes still wanted: with a 1024-byte buffer and a size of
        // 2500 the requests are 1024, 1024 and 452.
        std::int64_t want = std::min<std::int64_t>(static_cast<std::int64_t>(buffer.size()), tamanho - posicao);
        std::int64_t got = dados.Read(buffer.data(), want);
        // A stream that ends early is an error, since a digest of part of the data would look like
        // a valid result. Short reads are fine, because the loop goes on from the bytes actually
        // received.
        if (got <= 0)
            throw EEadError("Erro ao ler os dados");
        if (signer)
            signer->Update(buffer.data(), static_cast<std::size_t>(got));
        else
            hash->Update(buffer.data(), static_cast<std::size_t>(got));
        posicao += got;
        Progresso(posicao, tamanho);
    }
    return Saida(signer ? signer->Sign() : hash->Final(), saida);
}

// Same reading rules as Processa, but with the public key, and the result is a plain true or
// false. The signature is expected as raw bytes, not as hexadecimal text.
bool TEadSigner::Verifica(TStream& dados, std::int64_t tamanho, std::string_view assinatura, TEadDigest digest) {
    std::string nome = NomeDigest(digest);
    ConfereDigest(nome);
    TRsaKey chave = CarregaChavePublica();
    TRsaVerifier verifier(chave, nome);
    dados.SetPosition(0);
    Progresso(0, tamanho);
    std::vector<char> buffer(FBufferSize);
    std::int64_t posicao = 0;
    while (posicao < tamanho) {
        std::int64_t want = std::min<std::int64_t>(static_cast<std::int64_t>(buffer.size()), tamanho - posicao);
        std::int64_t got = dados.Read(buffer.data(), want);
        if (got <= 0)
            throw EEadError("Erro ao ler os dados");
        verifier.Update(buffer.data(), static_cast<std::size_t>(got));
        posicao += got;
        Progresso(posicao, tamanho);
    }
    return verifier.Verify(assinatura);
}

std::string TEadSigner::CalcularHashArquivo(const std::string& nomeArquivo, TEadDigest digest, TEadOutput saida) {
    auto in = AbreArquivo(nomeArquivo);
    return CalcularHash(*in, digest, saida);
}

// The bytes are hashed as given, with no change of encoding, unlike the string list variant, which
// converts to Windows-1252 first.
std::string TEadSigner::CalcularHash(std::string_view dados, TEadDigest digest, TEadOutput saida) {
    TStringStream in{std::string(dados)};
    return CalcularHash(in, digest, saida);
}

// Covers the whole stream whatever its current position, and leaves the position at the end.
std::string TEadSigner::CalcularHash(TStream& dados, TEadDigest digest, TEadOutput saida) {
    return Processa(dados, dados.Size(), digest, saida, nullptr);
}

std::string TEadSigner::CalcularHash(const TStringList& dados, TEadDigest digest, TEadOutput saida) {
    return CalcularHash(TextoDaLista(dados, dados.Count()), digest, saida);
}

std::string TEadSigner::MD5FromFile(const std::string& caminho) {
    return CalcularHashArquivo(caminho, TEadDigest::dgstMD5, TEadOutput::outHexa);
}

std::string TEadSigner::MD5FromString(std::string_view dados) {
    return CalcularHash(dados, TEadDigest::dgstMD5, TEadOutput::outHexa);
}

std::string TEadSigner::CalcularAssinaturaArquivo(const std::string& nomeArquivo, TEadDigest digest, TEadOutput saida) {
    auto in = AbreArquivo(nomeArquivo);
    return CalcularAssinatura(*in, digest, saida);
}

std::string TEadSigner::CalcularAssinatura(std::string_view dados, TEadDigest digest, TEadOutput saida) {
    TStringStream in{std::string(dados)};
    return CalcularAssinatura(in, digest, saida);
}

std::string TEadSigner::CalcularAssinatura(TStream& dados, TEadDigest digest, TEadOutput saida) {
    // Processa repeats this check, but doing it here reports an unavailable digest before the key
    // callback runs.
    ConfereDigest(NomeDigest(digest));
    TRsaKey chave = CarregaChavePrivada();
    return Processa(dados, dados.Size(), digest, saida, &chave);
}

std::string TEadSigner::CalcularAssinatura(const TStringList& dados, TEadDigest digest, TEadOutput saida) {
    return CalcularAssinatura(TextoDaLista(dados, dados.Count()), digest, saida);
}

bool TEadSigner::VerificarAssinatura(std::string_view dados, std::string_view assinatura, TEadDigest digest) {
    TStringStream in{std::string(dados)};
    return VerificarAssinatura(in, assinatura, digest);
}

bool TEadSigner::VerificarAssinatura(TStream& dados, std::string_view assinatura, TEadDigest digest) {
    return Verifica(dados, dados.Size(), assinatura, digest);
}

// Signs the file as it stands, including a record it may already hold. TEAD removes that record
// before calling this.
std::string TEadSigner::CalcularEADArquivo(const std::string& nomeArquivo) {
    auto in = AbreArquivo(nomeArquivo);
    return CalcularEAD(*in);
}

std::string TEadSigner::CalcularEAD(std::string_view dados) {
    TStringStream in{std::string(dados)};
    return CalcularEAD(in);
}

// Returns the signature digits without the "EAD" prefix, which the callers add. MD5 is fixed here
// and must match the digest used in VerificarEAD.
std::string TEadSigner::CalcularEAD(TStream& dados) {
    return CalcularAssinatura(dados, TEadDigest::dgstMD5, TEadOutput::outHexa);
}

std::string TEadSigner::CalcularEAD(const TStringList& dados) {
    return CalcularEAD(TextoDaLista(dados, dados.Count()));
}

// Returns the record at the end of the data in upper case, followed by the line breaks found after
// it, or an empty string when there is none. The breaks are included so that the length tells how
// much to cut. For 1000 bytes ending in a record and CR LF, fim is 998, the record starts at 739,
// and the 261 returned bytes leave 739 when removed.
std::string TEadSigner::LeEAD(TStream& dados) {
    std::int64_t tamanho = dados.Size();
    std::string finais;
    std::int64_t fim = tamanho;
    // Walks back over CR and LF only; any other byte, even a blank, ends the search and counts as
    // the last byte of the record.
    while (fim > 0) {
        dados.SetPosition(fim - 1);
        char c = 0;
        if (dados.Read(&c, 1) != 1)
            throw EEadError("Erro ao ler os dados");
        if (c != '\r' && c != '\n')
            break;
        finais.insert(finais.begin(), c);
        --fim;
    }
    // Data too short to hold a record is not an error, and the test also keeps the position below
    // from becoming negative.
    if (fim < static_cast<std::int64_t>(kTamanhoRegistro))
        return {};
    std::string registro(kTamanhoRegistro, '\0');
    dados.SetPosition(fim - static_cast<std::int64_t>(kTamanhoRegistro));
    if (dados.Read(registro.data(), static_cast<std::int64_t>(registro.size())) !=
        static_cast<std::int64_t>(registro.size()))
        throw EEadError("Erro ao ler os dados");
    registro = UpperBytes(TrimBytes(registro));
    // The prefix is tested after upper-casing, so a record written in lower case is found too.
    if (registro.rfind("EAD", 0) != 0)
        return {};
    return registro + finais;
}

std::string TEadSigner::LeEADArquivo(const std::string& nomeArquivo) {
    auto in = AbreArquivo(nomeArquivo);
    return LeEAD(*in);
}

std::string TEadSigner::RemoveEADArquivo(const std::string& nomeArquivo) {
    std::string registro;
    std::int64_t tamanho = 0;
    {
        // The inner block closes the stream before the file is resized, so the file is not held
        // open by this method at that moment.
        auto in = AbreArquivo(nomeArquivo);
        registro = LeEAD(*in);
        tamanho = in->Size();
    }
    if (!registro.empty()) {
        std::error_code ec;
        // The subtraction cannot wrap, because LeEAD returns a record only when the file is at
        // least that long. The line break before the record stays, as it belongs to the signed
        // data.
        fs::resize_file(nomeArquivo, static_cast<std::uintmax_t>(tamanho) - registro.size(), ec);
        if (ec)
            throw EEadError("Erro ao remover o registro EAD de " + nomeArquivo + ": " + ec.message());
    }
    return registro;
}

// In-memory counterpart of RemoveEADArquivo: the stream is shortened in place and the removed text
// returned, empty when nothing was found.
std::string TEadSigner::RemoveEAD(TMemoryStream& dados) {
    std::string registro = LeEAD(dados);
    if (!registro.empty())
        dados.SetSize(dados.Size() - static_cast<std::int64_t>(registro.size()));
    return registro;
}

// Changes the file itself: removes an old record if asked, makes sure the content ends with a line
// break, signs it and appends the record. With removeEADSeExistir false an old record stays and
// becomes part of the signed data.
std::string TEadSigner::AssinarArquivoComEAD(const std::string& nomeArquivo, bool removeEADSeExistir) {
    VerificaArquivoEAD(nomeArquivo);
    if (removeEADSeExistir)
        RemoveEADArquivo(nomeArquivo);
    auto file = AbreArquivo(nomeArquivo, fmOpenReadWrite);
    std::int64_t tamanho = file->Size();
    // An empty file keeps this zero, so it also receives a line break and the signature then
    // covers those two bytes.
    char ultimo = 0;
    if (tamanho > 0) {
        file->SetPosition(tamanho - 1);
        file->Read(&ultimo, 1);
    }
    if (ultimo != '\n') {
        // The break must be written before signing, because verification treats everything in
        // front of the record as signed data.
        file->Seek(0, soEnd);
        if (file->Write("\r\n", 2) != 2)
            throw EEadError("Erro ao gravar LineBreak");
    }
    std::string registro = "EAD" + CalcularEAD(*file);
    // Signing has moved the stream position, so it is set to the end again before the record is
    // written.
    file->Seek(0, soEnd);
    if (file->Write(registro.data(), static_cast<std::int64_t>(registro.size())) !=
        static_cast<std::int64_t>(registro.size()))
        throw EEadError("Erro ao gravar o registro EAD em " + nomeArquivo);
    return registro;
}

bool TEadSigner::VerificarEADArquivo(const std::string& nomeArquivo) {
    auto in = AbreArquivo(nomeArquivo);
    return VerificarEAD(*in, "");
}

bool TEadSigner::VerificarEAD(std::string_view conteudo) {
    TStringStream in{std::string(conteudo)};
    return VerificarEAD(in, "");
}

// Takes the last line as the record and the lines before it as the data, each with its line break.
// If the last line is blank, the record is looked for at the end of the remaining lines.
bool TEadSigner::VerificarEAD(const TStringList& linhas) {
    std::string registro = linhas.Count() > 0 ? linhas[linhas.Count() - 1] : std::string();
    TStringStream in{TextoDaLista(linhas, std::max(0, linhas.Count() - 1))};
    return VerificarEAD(in, registro);
}

// Returns true or throws; a record that does not match is reported as an exception and never as
// false. With a record in ead the whole stream is the signed data; with a blank one the record is
// read from the end of the stream.
bool TEadSigner::VerificarEAD(TStream& dados, const std::string& ead) {
    std::string registro = TrimBytes(ead);
    std::int64_t tamanho = dados.Size();
    if (registro.empty()) {
        std::string lido = LeEAD(dados);
        // The signed data ends where the record starts, so the record and its trailing breaks are
        // excluded from both checks below.
        tamanho -= static_cast<std::int64_t>(lido.size());
        registro = TrimBytes(lido);
    }
    // The prefix is optional, so a bare signature of 256 digits is accepted as well.
    if (UpperBytes(registro.substr(0, 3)) == "EAD")
        registro.erase(0, 3);
    if (registro.empty())
        throw EEadError("Registro EAD não informado ou não existe no final do Arquivo");
    if (registro.size() / 2 != 128)
        throw EEadError("EAD deve conter 256 caracteres");
    auto assinatura = HexToBytes(registro.substr(0, 256));
    if (!assinatura)
        throw EEadError(kNaoVerificado);

    if (Verifica(dados, tamanho, *assinatura, TEadDigest::dgstMD5))
        return true;

    // Records made by fiscal-printer makers' libraries sign an enciphered MD5: accept when the
    // raw RSA public decryption holds the MD5 of the data anywhere.
    std::string md5 = Processa(dados, tamanho, TEadDigest::dgstMD5, TEadOutput::outBinary, nullptr);
    if (md5.size() != 16)
        throw EEadError("Erro ao calcular MD5 do arquivo sem EAD");
    // The search needs the raw 16 MD5 bytes, hence the binary output above. The public key is
    // fetched a second time here, so the callback must be able to answer repeatedly.
    std::string decifrado;
    try {
        decifrado = RsaPublicDecryptRaw(CarregaChavePublica(), *assinatura);
    } catch (const ECryptoError&) {
        throw EEadError("Erro ao descriptografar EAD");
    }
    // A 1024-bit key gives a block of 128 bytes; any other length means that key and signature do
    // not belong together.
    if (decifrado.size() != 128)
        throw EEadError("Erro ao descriptografar EAD");
    if (decifrado.find(md5) != std::string::npos)
        return true;
    throw EEadError(kNaoVerificado);
}

// The private key comes first in the parameters here, while GerarChaves takes the public key
// first. All are strings, so the compiler does not notice a swap.
void TEadSigner::LerChavesArquivoPFX(const std::string& arquivoPFX, const std::string& senha, std::string& chavePrivada,
                                     std::string& chavePublica) {
    auto in = AbreArquivo(arquivoPFX);
    LerChavesPFX(in->ReadAll(), senha, chavePrivada, chavePublica);
}

void TEadSigner::LerChavesPFX(std::string_view dadosPFX, const std::string& senha, std::string& chavePrivada,
                              std::string& chavePublica) {
    try {
        TRsaKey key = TRsaKey::FromPkcs12(dadosPFX, senha);
        chavePrivada = key.PrivatePem();
        chavePublica = key.PublicPem();
    } catch (const EPkcs12ReadError&) {
        // A container that cannot be read gets its own message, apart from the one for other key
        // errors.
        throw EEadError("Erro ao ler PFX");
    } catch (const ECryptoError&) {
        throw EEadError("Erro ao interpretar PFX");
    }
}

// The 1024 bits are tied to the record format: a 2048-bit key would sign with 256 bytes, 512
// digits, and no longer fit the 259-byte record.
void TEadSigner::GerarChaves(std::string& chavePublica, std::string& chavePrivada) {
    try {
        TRsaKey key = TRsaKey::Generate(1024, 65537);
        chavePublica = key.PublicPem();
        chavePrivada = key.PrivatePem();
    } catch (const ECryptoError&) {
        throw EEadError("Erro ao gerar par de Chaves RSA");
    }
}

// Yields both numbers of the public key as hexadecimal text, the form that ChaveDeXML reads back.
void TEadSigner::CalcularModuloeExpoente(std::string& modulo, std::string& expoente) {
    TRsaKey key = CarregaChavePublica();
    try {
        modulo = NumberToHex(key.Modulus());
        expoente = NumberToHex(key.Exponent());
    } catch (const ECryptoError&) {
        throw EEadError("Erro ao ler chave Publica RSA");
    }
}

// Derives the public key from the private one, so only the private callback or the default key of
// the settings is involved.
std::string TEadSigner::CalcularChavePublica() {
    return CarregaChavePrivada().PublicPem();
}

// The element names modulo and expoente_publico must stay as they are, since ChaveDeTexto and
// ChaveDeXML look for them. The text has no final line break; the variant that writes a file adds
// it.
std::string TEadSigner::GerarXMLeECFc(const std::string& nomeSwHouse) {
    std::string modulo;
    std::string expoente;
    CalcularModuloeExpoente(modulo, expoente);
    return "<?xml version=\"1.0\"?>\r\n"
           "\r\n"
           "<empresa_desenvolvedora>\r\n"
           "  <nome>" +
           nomeSwHouse +
           "</nome>\r\n"
           "  <chave>\r\n"
           "    <modulo>" +
           modulo +
           "</modulo>\r\n"
           "    <expoente_publico>" +
           expoente +
           "</expoente_publico>\r\n"
           "  </chave>\r\n"
           "</empresa_desenvolvedora>";
}

bool TEadSigner::GerarXMLeECFc(const std::string& nomeSwHouse, const std::string& diretorio) {
    std::string texto = GerarXMLeECFc(nomeSwHouse) + "\r\n";
    std::string pasta = diretorio;
    // An empty folder gets no slash, so the file goes to the current directory and not to the
    // root.
    if (!pasta.empty() && pasta.back() != '/')
        pasta += '/';
    std::string caminho = pasta + nomeSwHouse + ".xml";
    std::ofstream out(caminho, std::ios::binary | std::ios::trunc);
    out.write(texto.data(), static_cast<std::streamsize>(texto.size()));
    // Closing flushes the buffer, so the test afterwards covers failures of opening, writing and
    // flushing together. An existing file of that name is replaced.
    out.close();
    if (!out)
        throw EEadError("Erro ao gravar o arquivo " + caminho);
    return true;
}

// Works from the given file alone; the key callbacks are not used, and FIsXMLeECFc is left
// unchanged.
std::string TEadSigner::ConverteXMLeECFcParaOpenSSL(const std::string& arquivoXML) {
    auto in = AbreArquivo(arquivoXML);
    return ChaveDeXML(in->ReadAll()).PublicPem();
}

std::string TEadSigner::ConverteChavePublicaParaOpenSSH() {
    return RsaPublicKeyToOpenSsh(CarregaChavePublica());
}

// Needs no callback either. The message of the crypto error is passed on, so the caller learns
// what was wrong with the text.
std::string TEadSigner::ConverterChavePublicaDeOpenSSH(const std::string& chavePublicaOpenSSH) {
    try {
        return RsaPublicKeyFromOpenSsh(chavePublicaOpenSSH).PublicPem();
    } catch (const ECryptoError& e) {
        throw EEadError(e.what());
    }
}
