/*
 * Pins the text, conversion, folder and archive helpers to exact results, including their error
 * messages and their answers to blank input. The first tests need no files. Those on the fixture
 * run inside a temporary directory that serves as current directory and holds the TMPDIR folder,
 * so logs and working files can be inspected there. SetUp saves the process-wide settings it
 * changes and TearDown puts them back.
 */
#include "platform/rtl/Base64.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFile.h"
#include "platform/rtl/Zip.h"
#include "shared/base/KVUConsts.h"
#include "shared/base/KVUFuncoes.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

TEST(KVUFuncoes, TextsAndPadding) {
    // Blanks around the text are dropped before padding, and text longer than the width is not
    // cut.
    EXPECT_EQ(PreencheEsquerda(" 7 ", '0', 3), "007");
    EXPECT_EQ(PreencheEsquerda("12345", '0', 3), "12345");
    // An accented letter counts as one position, so two dots complete the width of three.
    EXPECT_EQ(PreencheDireita("ã", '.', 3), "ã..");
    // Five stars are shared around two letters, and the odd one goes to the right.
    EXPECT_EQ(Centraliza(" ab ", '*', 7), "**ab***");
    EXPECT_EQ(Centraliza("abcdef", '*', 3), "abcdef");
    EXPECT_EQ(IncluiBarraDiretorio(""), "/");
    EXPECT_EQ(IncluiBarraDiretorio("/x/"), "/x/");
    // A closing backslash also counts as a separator, so no slash is added.
    EXPECT_EQ(IncluiBarraDiretorio("C:\\x\\"), "C:\\x\\");
    EXPECT_EQ(OnlyDigits("12.345-6/7a"), "1234567");
    // Accented letters are dropped, not replaced by plain ones: ç and ã vanish together with the
    // hyphen and the blank.
    EXPECT_EQ(SomenteAlfanumericos("Ação-1 b"), "Ao1b");
    // The apostrophe comes out doubled, and ñ passes through unchanged.
    EXPECT_EQ(RemoveAcentos("Çà São d'Ávila ñ"), "Ca Sao d''Avila ñ");
    // The result ends with the separator even when the last line has no break, but one already
    // there is not doubled and empty text stays empty.
    EXPECT_EQ(TrocaQuebraLinha("a\r\nb", "|"), "a|b|");
    EXPECT_EQ(TrocaQuebraLinha("a|", "|"), "a|");
    EXPECT_EQ(TrocaQuebraLinha("", "|"), "");
    EXPECT_EQ(FormataCNPJ("11222333000181"), "11.222.333/0001-81");
    EXPECT_EQ(SeparaTexto("a;b;cd", ";")->CommaText(), "a,b,cd");
    // An empty piece between two separators is kept, while the one after a final separator is not.
    EXPECT_EQ(SeparaTexto("a;;b;", ";")->CommaText(), "a,,b");
    EXPECT_EQ(SeparaTexto("", ";")->Count(), 0);
    EXPECT_EQ(IIfTexto(false, "a", "b"), "b");
    EXPECT_EQ(cListaUF[25], "SP");
}

TEST(KVUFuncoes, Conversions) {
    EXPECT_EQ(BoolParaTF(true), "T");
    EXPECT_TRUE(TFParaBool("t"));
    EXPECT_FALSE(TFParaBool("F"));
    EXPECT_EQ(StrParaIntPadrao("", 1058), 1058);
    // Empty text is a legal zero, whereas a stray letter raises EConvertError.
    EXPECT_EQ(StrParaInt(""), 0);
    EXPECT_THROW(StrParaInt("1a"), EConvertError);
    // The value does not fit in 32 bits, so a narrower conversion would fail here.
    EXPECT_EQ(StrParaInt64("9000000000"), 9000000000LL);
    EXPECT_FALSE(StrParaBool(""));
    EXPECT_TRUE(StrParaBool("true"));
    EXPECT_THROW(StrParaBool("talvez"), EConvertError);
    // The comma is skipped as a thousands separator, the point marks the decimals, and all four of
    // them survive.
    EXPECT_EQ(TextoPontoParaCurr("1,234.5678"), Currency(1234.5678));
    EXPECT_EQ(TextoPontoParaCurr(""), Currency());
    EXPECT_THROW(TextoPontoParaCurr("abc"), EConvertError);
    EXPECT_EQ(CasasDecimais(Currency(0.25)), 2);
    EXPECT_EQ(CasasDecimais(Currency(1.5)), 1);
    EXPECT_EQ(CasasDecimais(Currency(3)), 0);
    // The negative amount gives 0 although it has two decimals.
    EXPECT_EQ(CasasDecimais(Currency(-1.25)), 0);
    EXPECT_EQ(CasasDecimais(Currency(2.0001)), 4);
    // The period covers both days whole: it starts at midnight of the first and ends at 23:59:59
    // of the last.
    EXPECT_EQ(SqlPeriodoData("DATEMI", EncodeDate(2024, 1, 5), EncodeDate(2024, 2, 10)),
              "DATEMI BETWEEN TO_DATE('05/01/2024 00:00:00','DD/MM/YYYY HH24:MI:SS') AND "
              "TO_DATE('10/02/2024 23:59:59','DD/MM/YYYY HH24:MI:SS')");
    EXPECT_EQ(FormatoBrasileiro().DecimalSeparator, ',');
}

TEST(KVUFuncoes, TextoFixoParaCurrChecksInOrder) {
    // The last pDec digits are the fraction: 0000123 and 45 give 123.45.
    EXPECT_EQ(TextoFixoParaCurr("000012345", 9, 2), Currency(123.45));
    EXPECT_EQ(TextoFixoParaCurr("0001234567", 10, 6), Currency(1.2345)); // fraction cut to 4 digits
    // The third row breaks two rules, pTam = 0 and pDec = -1, and its message shows that the size
    // is checked before the decimal places. Its empty text matches the length 0, so the first
    // check lets it through.
    struct Case {
        const char* valor;
        int tam, dec;
        const char* mensagem;
    } erros[] = {
        {"123", 4, 2, "Valor a ser convertido possui tamanho inválido. [pValor=123 pTam=4 pDec=2]"},
        {"123", 3, 3, "Tamanho utilizado na conversão deve ser maior que o número de casas decimais. [pTam=3 pDec=3]"},
        {"", 0, -1, "Tamanho utilizado na conversão deve ser maior que zero. [pTam=0]"},
        {"123", 3, 0, "Casas decimais utilizadas na conversão deve ser maior que zero. [pDec=0]"},
    };
    for (const auto& c : erros) {
        try {
            TextoFixoParaCurr(c.valor, c.tam, c.dec);
            // Reached only when nothing was raised, which has to fail the case instead of passing
            // silently.
            ADD_FAILURE() << c.valor;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.mensagem);
        }
    }
}

TEST(KVUFuncoes, TextoParaDataHora) {
    EXPECT_EQ(TextoParaDataHora("2024-02-29").Val, EncodeDate(2024, 2, 29).Val);
    EXPECT_EQ(TextoParaDataHora("2024-02-29 13:45:10").Val, EncodeDateTime(2024, 2, 29, 13, 45, 10, 0).Val);
    // In this form the time is not read: 13:45 is dropped and the date stands at midnight.
    EXPECT_EQ(TextoParaDataHora("2024/02/29T13:45").Val, EncodeDate(2024, 2, 29).Val);
    EXPECT_EQ(TextoParaDataHora("  ").Val, 0);
    // A year alone is refused, and so is 29 February in a year that is not a leap year.
    EXPECT_THROW(TextoParaDataHora("2024"), EConvertError);
    EXPECT_THROW(TextoParaDataHora("2023-02-29"), EConvertError);
}

class KVUFuncoesArquivos : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = GetCurrentDir();
        // The tests expect the Logs folder under this directory, so the change must come before a
        // helper writes a log.
        ASSERT_EQ(chdir(dir_.Path().c_str()), 0);
        // a temporary folder of its own, so parallel tests cannot leave files in it
        const char* t = std::getenv("TMPDIR");
        oldTmp_ = t ? t : "";
        // Tells an unset TMPDIR from an empty one, so that TearDown can unset it again.
        hadTmp_ = t != nullptr;
        std::string tmp = dir_.Path() + "tmp";
        ForceDirectories(tmp);
        setenv("TMPDIR", tmp.c_str(), 1);
    }
    void TearDown() override {
        if (hadTmp_)
            setenv("TMPDIR", oldTmp_.c_str(), 1);
        else
            unsetenv("TMPDIR");
        // The process has to leave the directory before dir_ is destroyed along with the fixture.
        ASSERT_EQ(chdir(old_.c_str()), 0);
    }
    // Reads the log as raw bytes, which is why the tests search for single-byte accents such as
    // \xF3.
    std::string LogText() { return ReadFileBytes(DiretorioLog("") + NomeArquivoLog()); }

    TTempDirectory dir_{"kvufunc"};
    std::string old_;
    std::string oldTmp_;
    bool hadTmp_ = false;
};

TEST_F(KVUFuncoesArquivos, LogFolderAndValidaPath) {
    // The quotes keep FormatDateTime from replacing the slashes by the locale's date separator.
    std::string esperado = dir_.Path() + "Logs/" + FormatDateTime("yyyy'/'mm'/'dd", Date()) + "/";
    std::string log = DiretorioLog("");
    // Compared in canonical form, since one folder can have several spellings, for example through
    // a symbolic link.
    EXPECT_EQ(std::filesystem::canonical(log), std::filesystem::canonical(esperado));
    EXPECT_TRUE(DirectoryExists(esperado));
    // The last five characters show the backslash turned into a slash and a closing slash added.
    EXPECT_EQ(DiretorioAplicacao("\\Sub").substr(DiretorioAplicacao("\\Sub").size() - 5), "/Sub/");

    EXPECT_TRUE(ValidaPath(dir_.Path() + "nova/pasta"));
    EXPECT_TRUE(DirectoryExists(dir_.Path() + "nova/pasta"));
    // The file used to try out writing must not stay in the folder.
    EXPECT_FALSE(FileExists(dir_.Path() + "nova/pasta/FileValidaPath.tmp"));
    EXPECT_FALSE(ValidaPath(" "));
    log = LogText();
    EXPECT_NE(log.find("ValidaPath - Inicio"), std::string::npos);
    EXPECT_NE(log.find("ValidaPath - Diret\xF3rio n\xE3o definido."), std::string::npos);
    EXPECT_NE(log.find("ValidaPath - Fim"), std::string::npos);
}

TEST_F(KVUFuncoesArquivos, ValidaPathFailuresAreLoggedNotRaised) {
    // a file where a folder should be: the folder cannot be created
    WriteFileBytes(dir_.Path() + "arquivo", "x");
    EXPECT_FALSE(ValidaPath(dir_.Path() + "arquivo/sub"));
    // a folder where the test file should be: the test write fails (also for root)
    ASSERT_TRUE(ForceDirectories(dir_.Path() + "bloqueada/FileValidaPath.tmp/x"));
    EXPECT_FALSE(ValidaPath(dir_.Path() + "bloqueada"));
    std::string log = LogText();
    EXPECT_NE(log.find("ValidaPath - Diret\xF3rio n\xE3o encontrado."), std::string::npos);
    EXPECT_NE(log.find("ValidaPath - N\xE3o foi poss\xEDvel realizar grava\xE7\xE3o no diret\xF3rio.\r\n"),
              std::string::npos);
}

TEST_F(KVUFuncoesArquivos, Base64OfZippedFileRoundTrip) {
    std::string xml = dir_.Path() + "retorno.XML";
    WriteFileBytes(xml, "<nfe>ação</nfe>");
    std::string texto = dir_.Path() + "leia.txt";
    WriteFileBytes(texto, "texto");
    std::string zipPath = dir_.Path() + "dois.zip";
    CompactaArquivo(zipPath, xml);
    // Adds to the same archive: the first entry must survive, as the lookups below find both.
    CompactaArquivo(zipPath, texto);
    std::string b64 = CodificaArquivoBase64(zipPath, false);
    EXPECT_EQ(DecodeBase64(b64), ReadFileBytes(zipPath));

    // Recorded before any decoding, so the later comparisons show that each call, even the failing
    // one, removes its working files.
    auto before = FindFiles(TempDirectory(), "kvb64*");
    std::string nome;
    // The extension is matched without regard to case: xml finds retorno.XML, and TXT below finds
    // leia.txt.
    EXPECT_EQ(DecodificaArquivoBase64(b64, "xml", nome), "<nfe>ação</nfe>");
    EXPECT_EQ(ExtractFileName(nome), "retorno.XML");
    // nome carries the path of the extracted file, which is already deleted when the call returns.
    EXPECT_FALSE(FileExists(nome));
    // Without an extension the answer is the entry that was added first.
    EXPECT_EQ(DecodificaArquivoBase64(b64, "", nome), "<nfe>ação</nfe>");
    EXPECT_EQ(DecodificaArquivoBase64(b64, "TXT", nome), "texto");
    try {
        DecodificaArquivoBase64(b64, "pdf", nome);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Não encontrado arquivo com a extenção informada!");
    }
    EXPECT_EQ(FindFiles(TempDirectory(), "kvb64*"), before);

    // compressed encoding leaves no zip beside the file
    std::string compactado = CodificaArquivoBase64(xml, true);
    EXPECT_FALSE(FileExists(dir_.Path() + "retorno.zip"));
    EXPECT_EQ(DecodificaArquivoBase64(compactado, "XML", nome), "<nfe>ação</nfe>");
    EXPECT_EQ(FindFiles(TempDirectory(), "kvb64*"), before);
}

TEST_F(KVUFuncoesArquivos, DescompactaArquivoFailures) {
    TStringList lista;
    try {
        DescompactaArquivo(dir_.Path() + "nada.zip", dir_.Path(), lista);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Não encontrei: " + dir_.Path() + "nada.zip");
    }
    std::string nome;
    // The text is valid Base64, so the failure comes from its content not being a zip.
    EXPECT_THROW(DecodificaArquivoBase64(EncodeBase64("não é zip"), "", nome), Exception);
}
