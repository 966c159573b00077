/*
 * Runs one text cipher in both directions, each in two layers. The inner function checks the
 * session, then does the conversion and the cipher work and raises on failure; the outer one calls
 * it and turns a standard exception into its message. The session check comes first, so a refused
 * connection does not get as far as the text.
 */
#include "signing/TextConnectionCipher.h"

#include "signing/SigningKeys.h"
#include "signing/SigningSession.h"

#include "platform/crypto/Rijndael.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exception.h"

namespace {

KORVEL_EXCEPTION_CLASS(ETextoConexao, Exception);

} // namespace

std::string CifraTextoConexao(int id, const std::string& hashConexao, const std::string& texto) {
    ConfereHashConexao(id, hashConexao, 0);
    std::string ansi = Utf8ToWin1252(texto);
    // Converts back and compares because the code page conversion can lose characters, and
    // deciphering could not bring them back.
    if (Win1252ToUtf8(ansi) != texto)
        throw ETextoConexao("O texto tem caracteres fora do Windows-1252 e não pode ser criptografado.");
    return TRijndaelEcb(ChavePadrao()).EncryptString(ansi);
}

std::string DecifraTextoConexao(int id, const std::string& hashConexao, const std::string& texto) {
    ConfereHashConexao(id, hashConexao, 0);
    return Win1252ToUtf8(TRijndaelEcb(ChavePadrao()).DecryptString(texto));
}

std::string CriptografaTextoConexao(int id, const std::string& hashConexao, const std::string& texto) {
    try {
        return CifraTextoConexao(id, hashConexao, texto);
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::string DescriptografaTextoConexao(int id, const std::string& hashConexao, const std::string& texto) {
    try {
        return DecifraTextoConexao(id, hashConexao, texto);
    } catch (const std::exception& e) {
        return e.what();
    }
}
