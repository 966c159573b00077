#include "platform/rtl/Paths.h"
#include "platform/rtl/TDateTime.h"
#include "shared/dao/KVURegistroAcesso.h"
#include "signing/SigningSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(RegistroAcessoTexto, SignedTextJoinsTheTrimmedUpperCaseColumns) {
    // only a to z change case: accented letters sign as they are
    EXPECT_EQ(TextoRegistroUid(17, " joão ", "loja-01 ", 4321, "KorvelLojanePedix", "5.5-r0", 220,
                               EncodeDateTime(2024, 3, 9, 8, 5, 7, 0)),
              "17JOãO09/03/2024 08:05:07LOJA-012205.5-R0KORVELLOJANEPEDIX4321");
    // the zero date signs as an empty text
    EXPECT_EQ(TextoRegistroUid(1, "a", "b", 2, "c", "d", 3, TDateTime()), "1AB3DC2");
}

TEST(RegistroAcessoTexto, ErrorTextOfTheSigningRoutineIsNeverASignature) {
    ::setenv(TSigningSettings::EnvironmentVariable, KORVEL_SOURCE_DIR "/signing/tests/data/guardela.keys", 1);
    TSigningSettings::Reload();
    // no signing session has been opened in this process: the routine answers "ERRO [...]"
    ASSERT_EQ(SessaoAssinaturaPrograma(), "");
    try {
        AssinaRegistroUid(1, "u", "m", 2, "s", "v", 220, EncodeDate(2024, 1, 1));
        FAIL() << "an error text was taken for a signature";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "ERRO [Assinatura da KV_UID]: Parâmetro [pID] não informado.");
    }
}

TEST(RegistroAcessoTexto, KeyFilesBesideTheGivenFolder) {
    EXPECT_EQ(ArquivoChavePrivada(), ExecutableDirectory() + "chvasn1.prv");
    DefineArquivosChave("/opt//loja/");
    EXPECT_EQ(ArquivoChavePrivada(), "/opt/loja/chvasn1.prv");
    EXPECT_EQ(ArquivoChavePublica(), "/opt/loja/chvasn1.pub");
}

} // namespace
