/*
 * Pins the general helpers: document check digits, text functions, field formats, the settings
 * file's location, folder creation and MD5. Most cases are plain input and output tables. Those
 * that touch the disk use a fixture which points TMPDIR at a directory of its own and puts the
 * environment back, because environment variables belong to the whole test process. The settings
 * test also writes beside the executable, and so must delete that file before it ends.
 */
#include "platform/data/TField.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFile.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/GeraMD5.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(ConsisteCPF, CheckDigitsAndLength) {
    const std::string invalido = "CPF inválido! Aceitar com erro?";
    // An empty result means accepted, and blank input is accepted too. For 52998224725 the first
    // nine digits, weighted 10 down to 2, sum to 295; 295 mod 11 is 9, and 11 - 9 gives the digit
    // 2. Weights 11 down to 2 over ten digits sum to 347, remainder 6, which gives 5. The cases
    // ending in 26 and 15 break one of these digits each; punctuation is refused.
    struct Case {
        const char* cpf;
        bool valido;
    } cases[] = {
        {"52998224725", true},
        {"11144477735", true},
        {"52998224726", false},
        {"52998224715", false},
        {"", true},
        {"   ", true},
        {"0", false},
        {"5299822472", false},
        {"529982247250", false},
        {"529.982.247-25", false},
        {"5299822472a", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConsisteCPF(c.cpf), c.valido ? "" : invalido) << c.cpf;
}

TEST(ConsisteCNPJ, CheckDigitsAndLengthRule) {
    const std::string invalido = "CNPJ inválido! Aceitar com erro?";
    // For 11222333000181 the weights 5 to 2 and then 9 to 2 give 102; 102 mod 11 is 3, so the
    // first check digit is 8. With that digit included and the weights starting at 6, the sum is
    // 120, remainder 10, so the second is 1.
    struct Case {
        const char* cnpj;
        bool valido;
    } cases[] = {
        {"11222333000181", true},
        {"11444777000161", true},
        {"11222333000182", false},
        {"1122233300018", false},
        {"", true},
        {"112223330001811", false},
        // 11 characters pass when both check digits come out 0 (missing positions count as 0)
        {"00000000000", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConsisteCNPJ(c.cnpj), c.valido ? "" : invalido) << c.cnpj;
}

TEST(FuncoesGerais, TextHelpers) {
    EXPECT_EQ(ZerosEsquerda(7, 3), "007");
    // The width is a minimum: a longer number is not cut.
    EXPECT_EQ(ZerosEsquerda(12345, 3), "12345");
    // Inserted text is not searched again; otherwise replacing "a" by "aa" would never end.
    EXPECT_EQ(SubstituiTexto("aXa", "a", "aa", false), "aaXaa");
    EXPECT_EQ(SubstituiTexto("aXa", "x", "-", true), "a-a");
    EXPECT_EQ(SubstituiTexto("aXa", "x", "-", false), "aXa");
    EXPECT_EQ(SubstituiTexto("abc", "", "-", false), "abc");
    // Positions count from 1, and 0 means not found. A positive third argument is where the
    // forward search starts: from 2 it finds the match at 2, from 3 the one at 5. With 0 or -1 the
    // last match is returned, and with -2 the one before it.
    EXPECT_EQ(PosicaoTexto("abcabc", "bc", 0), 5);
    EXPECT_EQ(PosicaoTexto("abcabc", "bc", -1), 5);
    EXPECT_EQ(PosicaoTexto("abcabc", "bc", 2), 2);
    EXPECT_EQ(PosicaoTexto("abcabc", "bc", -2), 2);
    EXPECT_EQ(PosicaoTexto("abcabc", "bc", 3), 5);
    EXPECT_EQ(PosicaoTexto("abcabc", "x", 0), 0);
    EXPECT_EQ(PosTexto("abcabc", "ca"), 3);
    EXPECT_TRUE(SoNumeros(""));
    EXPECT_FALSE(SoNumeros("1 "));
    EXPECT_EQ(ObtemRelease(false), "r0");
    EXPECT_EQ(ObtemRelease(true), "0");
    // The build number is fixed here as text, so raising it in the program means changing this
    // line too.
    EXPECT_EQ(ObtemBuild(), "build 52");
    EXPECT_TRUE(ValorNaLista(3, {1, 3, 5}));
    EXPECT_FALSE(ValorNaLista(2, {1, 3, 5}));
    EXPECT_EQ(DiaDaData(EncodeDate(2024, 2, 29)), 29);
    EXPECT_EQ(IncluiBarraFinal(""), "/");
}

TEST(FuncoesGerais, FieldFormats) {
    // Seven digits with four decimals leave three before the point, hence the limit 999.9999. The
    // mask does not subtract the decimals and keeps seven whole places.
    auto f = FormatoCampo(ftFloat, 7, 4, false, 0);
    EXPECT_EQ(f.DisplayFormat, "#,###,##0.###0");
    EXPECT_DOUBLE_EQ(f.MaxValue, 999.9999);
    EXPECT_DOUBLE_EQ(f.MinValue, -999.9999);
    EXPECT_EQ(FormatoCampo(ftInteger, 7, 0, false, 0).DisplayFormat, "#,###,##0");
    EXPECT_DOUBLE_EQ(FormatoCampo(ftInteger, 4, 0, true, 0).MinValue, -9999);
    // The last argument widens the mask to four decimal places, while the limit still follows the
    // two declared decimals: 999.99.
    EXPECT_EQ(FormatoCampo(ftBCD, 5, 2, true, 4).DisplayFormat, "##,##0.#0##;-##,##0.#0##");
    EXPECT_DOUBLE_EQ(FormatoCampo(ftBCD, 5, 2, true, 4).MaxValue, 999.99);
    EXPECT_EQ(FormatoCampo(ftBCD, 0, 2, true, 4).DisplayFormat, "");

    TField campo(nullptr, 0, "VLRTOT", ftFloat, 0, fkData);
    DefineFormatoCampo(campo, 7, 4, false, 0);
    EXPECT_EQ(campo.DisplayFormat(), "#,###,##0.###0");
    EXPECT_DOUBLE_EQ(campo.MaxValue(), 999.9999);
    // A size of 0 yields no format, and the field must then keep the one it already had.
    DefineFormatoCampo(campo, 0, 2, true, 2);
    EXPECT_EQ(campo.DisplayFormat(), "#,###,##0.###0");
    TField texto(nullptr, 1, "NOME", ftString, 20, fkData);
    // A text field gets no numeric mask even when a size is given.
    DefineFormatoCampo(texto, 5, 0, false, 0);
    EXPECT_EQ(texto.DisplayFormat(), "");
}

class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* t = std::getenv("TMPDIR");
        old_ = t ? t : "";
        // Unset and empty are different states, so the flag is kept beside the old value.
        had_ = t != nullptr;
        setenv("TMPDIR", dir_.Path().c_str(), 1);
    }
    void TearDown() override {
        if (had_)
            setenv("TMPDIR", old_.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    // Being a member, the directory exists before SetUp reads its path and is removed only after
    // TearDown has restored TMPDIR.
    TTempDirectory dir_{"kvfound"};
    std::string old_;
    bool had_ = false;
};

TEST_F(TempFolderTest, IniCopiedOnceToTheConfigurationFolder) {
    // the settings outlive a restart: the user's configuration folder, never the temporary one
    const char* antes = std::getenv("XDG_CONFIG_HOME");
    // Copied at once, since the pointer from getenv may no longer be valid after the setenv below.
    const std::string configAntes = antes ? antes : "";
    const TTempDirectory config{"kvfoundcfg"};
    setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    std::string nome = ChangeFileExt(ExecutableName(), ".INI");
    std::string beside = ExecutableDirectory() + nome;
    // File names are appended directly, which relies on Path() ending in a separator.
    std::string temp = config.Path() + nome;
    EXPECT_EQ(ObtemDiretorioTemp(), dir_.Path());
    // without an INI beside the program: the configuration path, nothing copied
    ASSERT_FALSE(FileExists(beside));
    EXPECT_EQ(ObtemArquivoIni(), temp);
    EXPECT_FALSE(FileExists(temp));
    // From here on a file lies beside the program, so the next call must copy it to the
    // configuration folder byte for byte.
    WriteFileBytes(beside, "[Geral]\r\nA=1\r\n");
    EXPECT_EQ(ObtemArquivoIni(), temp);
    EXPECT_EQ(ReadFileBytes(temp), "[Geral]\r\nA=1\r\n");
    // an existing copy is not overwritten
    WriteFileBytes(temp, "local");
    EXPECT_EQ(ObtemArquivoIni(), temp);
    EXPECT_EQ(ReadFileBytes(temp), "local");
    EXPECT_FALSE(FileExists(dir_.Path() + nome));
    // Left in place, this file would make the ASSERT_FALSE above fail on the next run.
    DeleteFile(beside);
    if (configAntes.empty())
        unsetenv("XDG_CONFIG_HOME");
    else
        setenv("XDG_CONFIG_HOME", configAntes.c_str(), 1);
}

TEST_F(TempFolderTest, CriaDiretorios) {
    EXPECT_TRUE(CriaDiretorios(dir_.Path() + "a/b/c"));
    EXPECT_TRUE(DirectoryExists(dir_.Path() + "a/b/c"));
    // A folder that already exists counts as success, with or without the final slash, and so does
    // an empty path.
    EXPECT_TRUE(CriaDiretorios(dir_.Path() + "a/b/c/"));
    EXPECT_TRUE(CriaDiretorios(""));
    // A plain file where a parent folder is needed must give false.
    WriteFileBytes(dir_.Path() + "arquivo", "x");
    EXPECT_FALSE(CriaDiretorios(dir_.Path() + "arquivo/sub"));
}

TEST(GeraMD5, Rfc1321Vectors) {
    // The hexadecimal text is expected in upper case.
    const std::pair<std::string, const char*> cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto& [text, hex] : cases)
        EXPECT_EQ(MD5ParaHexa(GeraMD5(text)), hex) << text;
}

TEST(GeraMD5, BlockBoundariesAndIncrementalSteps) {
    // padding into one or two extra blocks
    const std::pair<size_t, const char*> cases[] = {
        {55, "04364420E25C512FD958A70738AA8F72"}, {56, "668A72D5BA17F08E62DABCAFAD6DB14B"},
        {63, "7DC2CA208106A2F703567BDFF99D8981"}, {64, "C1BB4F81D892B2D57947682AEB252456"},
        {65, "1BC932052302D074BDEC39795FE00CF6"},
    };
    // MD5 pads with at least one byte and an eight-byte length, so 55 bytes are the most that fit
    // in one 64-byte block and 56 need a second. Each length is digested in one call, in two
    // uneven steps and from a raw buffer, and all three must agree.
    for (const auto& [n, hex] : cases) {
        std::string text(n, 'x');
        EXPECT_EQ(MD5ParaHexa(GeraMD5(text)), hex) << n;
        TMD5Contexto ctx;
        MD5Inicia(ctx);
        MD5Atualiza(ctx, text.data(), 10);
        MD5Atualiza(ctx, text.data() + 10, n - 10);
        EXPECT_EQ(MD5ParaHexa(MD5Finaliza(ctx)), hex) << n;
        EXPECT_EQ(MD5ParaHexa(MD5Buffer(text.data(), n)), hex) << n;
    }
}

TEST(GeraMD5, AccentsDigestedOnTheirSingleByte) {
    // "senha" with an accented letter: digest of the Windows-1252 bytes, not of UTF-8
    EXPECT_EQ(MD5ParaHexa(GeraMD5("sénha")), "1D70CF800508AB3FB0310A93B200B72F");
    // The accented letter takes two bytes in UTF-8, hence the length 6 for five letters. MD5Buffer
    // digests the bytes as given, whereas GeraMD5 converts the text first.
    EXPECT_NE(MD5ParaHexa(GeraMD5("sénha")), MD5ParaHexa(MD5Buffer("sénha", 6)));
}
