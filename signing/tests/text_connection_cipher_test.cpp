/*
 * Enciphers text under a session and reads it back, checking that the connection hash guards both
 * directions. Both functions return their error messages in place of the result, so a caller has
 * to compare against those texts.
 */
#include "signing/TextConnectionCipher.h"

#include "signing/SigningSession.h"
#include "signing/tests/support/SigningTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(TextConnectionCipher, RoundTripAndRefusals) {
    korvel::test::UseDevelopmentSigningSettings();
    int id = 123456;
    std::string hash = HashConexao(id, 0);
    // The euro sign and curly quotes exist in Windows-1252 and must survive the round trip. Empty
    // text is also enciphered to something non-empty.
    for (const std::string& text : {std::string("senha do certificado"), std::string("Ação € “x”"), std::string()}) {
        std::string cipher = CriptografaTextoConexao(id, hash, text);
        EXPECT_NE(cipher, text);
        EXPECT_EQ(cipher.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                  std::string::npos)
            << cipher;
        EXPECT_EQ(DescriptografaTextoConexao(id, hash, cipher), text);
    }
    std::string wrong = HashConexao(id + 1, 0);
    EXPECT_EQ(CriptografaTextoConexao(id, wrong, "x"), "Hash de Conexão não Confere!");
    EXPECT_EQ(DescriptografaTextoConexao(id, wrong, CriptografaTextoConexao(id, hash, "x")),
              "Hash de Conexão não Confere!");
    // This hash fits the id but belongs to company 3, while the cipher expects company 0.
    EXPECT_EQ(DescriptografaTextoConexao(id, HashConexao(id, 3), "x"), "Hash de Conexão não Confere!");
    // Text the cipher never wrote, and characters that Windows-1252 cannot hold, fail with a message.
    EXPECT_EQ(DescriptografaTextoConexao(id, hash, "nao e cifra"), "Texto cifrado inválido");
    // The two escaped bytes are the UTF-8 form of ł, which Windows-1252 lacks.
    EXPECT_EQ(CriptografaTextoConexao(id, hash,
                                      "\xC5\x82"
                                      "ód"),
              "O texto tem caracteres fora do Windows-1252 e não pode ser criptografado.");
}

} // namespace
