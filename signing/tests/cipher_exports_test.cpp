// The file, text and mail ciphers driven through libguardela.so as a partner program calls them.

#include "signing/tests/support/SigningTestSupport.h"

#include "platform/crypto/Md5.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/TDateTime.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/testsupport/SharedLibrary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fmt/format.h>
#include <random>
#include <set>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

using namespace korvel::test;

using FreeFn = void(char*);
using CriptografaArquivoFn = char*(const char*, const char*);
using DescriptografaArquivoFn = char*(int, const char*, const char*, const char*);
using CriptografaTextoFn = char*(const char*);
using DescriptografaTextoFn = char*(int, const char*, const char*);
using CriptografaEmailFn = char*(const char*, const char*, const char*, const char*, const char*, int);
using DescriptografaEmailFn = char*(int, const char*, const char*, const char*);

// Literals here are UTF-8 while the library answers in Windows-1252: "ã" is two bytes in this
// source and one in the result, so expected messages must be converted before comparing.
std::string Ansi(const std::string& utf8) {
    return Utf8ToWin1252(utf8);
}

// The store's dated folder for the current day, zero-padded: month 4 and day 9 end in "/04/09".
std::string Today() {
    int y = 0, m = 0, d = 0;
    DecodeDate(Date(), y, m, d);
    return fmt::format("{:04d}/{:02d}/{:02d}", y, m, d);
}

// Loads the exports by name from the shared library and prepares a session, Id and Hash, that the
// deciphering exports accept. Tests derive their refused sessions by changing one character of
// Hash.
class CipherExportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseDevelopmentSigningSettings();
        Free = Lib.Get<FreeFn>("DllStrFree");
        CriptografaArquivo = Lib.Get<CriptografaArquivoFn>("CriptografaArquivo");
        DescriptografaArquivo = Lib.Get<DescriptografaArquivoFn>("DescriptografaArquivo");
        CriptografaTexto = Lib.Get<CriptografaTextoFn>("CriptografaTextoKorvel");
        DescriptografaTexto = Lib.Get<DescriptografaTextoFn>("DescriptografaTextoKorvel");
        CriptografaEmail = Lib.Get<CriptografaEmailFn>("CriptografaEmail");
        DescriptografaEmail = Lib.Get<DescriptografaEmailFn>("DescriptografaEmail");
        // The connection hash is the MD5 of the decimal id followed by CHAVE0, so the digested
        // text starts with "4711". A change to Id must come before this line, or the two no longer
        // match.
        Hash = Md5Hex(std::to_string(Id) + DevelopmentSetting("CHAVE0"));
    }

    // Copies the result and hands its block back through DllStrFree, since the library allocated
    // it. A result goes through here once; its pointer is dead afterwards. A null result fails the
    // test but lets it go on with an empty text.
    std::string Take(char* result) {
        EXPECT_NE(result, nullptr);
        if (result == nullptr)
            return {};
        std::string text(result);
        Free(result);
        return text;
    }

    // cmp exits with 0 only for identical files, and on a difference its output names the place
    // instead of dumping 70001 bytes into the log.
    void ExpectSameBytes(const std::string& a, const std::string& b) {
        auto r = RunProgram({"cmp", a, b});
        EXPECT_EQ(r.ExitCode, 0) << r.Output;
    }

    // The pointers below lead into this library, so it has to stay loaded for as long as they are
    // called.
    SharedLibrary Lib{"guardela"};
    FreeFn* Free = nullptr;
    CriptografaArquivoFn* CriptografaArquivo = nullptr;
    DescriptografaArquivoFn* DescriptografaArquivo = nullptr;
    CriptografaTextoFn* CriptografaTexto = nullptr;
    DescriptografaTextoFn* DescriptografaTexto = nullptr;
    CriptografaEmailFn* CriptografaEmail = nullptr;
    DescriptografaEmailFn* DescriptografaEmail = nullptr;
    TempFolder Dir;
    int Id = 4711;
    std::string Hash;
};

TEST_F(CipherExportsTest, FileCipherRoundTripsAndDetectsDamage) {
    // A fixed seed gives the same bytes on each run. 70001 is not a multiple of 16, so the last
    // block is a partial one.
    std::mt19937 rng(11);
    std::string random(70001, '\0');
    for (auto& c : random)
        c = static_cast<char>(rng() & 0xFF);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // An empty file, a long one with a partial last block, and one of exactly 16 bytes: the sizes
    // where padding is easiest to get wrong.
    const Case cases[] = {{"vazio.txt", ""}, {"dados.bin", random}, {"bloco.txt", std::string(16, 'a')}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string origin = Dir.File(c.name);
        std::string cipher = Dir.File(std::string(c.name) + ".cif");
        std::string plain = Dir.File(std::string(c.name) + ".dec");
        WriteFile(origin, c.bytes);
        // The destination already holds something, which the cipher must replace rather than
        // append to.
        WriteFile(cipher, "old");
        ASSERT_EQ(Take(CriptografaArquivo(origin.c_str(), cipher.c_str())), "");
        std::string enciphered = ReadFile(cipher);
        EXPECT_EQ(enciphered.size() % 16, 0u);
        // The output is at least 32 bytes longer than the text: an empty file gives 32 or more,
        // the 16-byte one 48 or more.
        EXPECT_GE(enciphered.size(), c.bytes.size() + 32);
        // The start of the plain text must not show in the output. Searching for an empty text
        // finds it at 0, hence the separate expectation for the empty file.
        EXPECT_EQ(enciphered.find(c.bytes.substr(0, 64)), c.bytes.empty() ? 0 : std::string::npos);

        ASSERT_EQ(Take(DescriptografaArquivo(Id, Hash.c_str(), cipher.c_str(), plain.c_str())), "");
        ExpectSameBytes(origin, plain);

        // A changed byte anywhere, or a file cut short, is a corrupted file and leaves the destination as
        // it was.
        const std::string corrupted = Ansi("O Arquivo " + cipher + " está corrompido!");
        // One flipped bit in the first, the middle and the last byte, each time on a fresh copy of
        // the good output, so the damages do not add up.
        for (std::size_t at : {std::size_t{0}, enciphered.size() / 2, enciphered.size() - 1}) {
            std::string changed = enciphered;
            changed[at] ^= 0x01;
            WriteFile(cipher, changed);
            EXPECT_EQ(Take(DescriptografaArquivo(Id, Hash.c_str(), cipher.c_str(), plain.c_str())), corrupted) << at;
            ExpectSameBytes(origin, plain);
        }
        // Cutting 16 bytes leaves whole blocks, so the length alone does not betray it; cutting 5
        // breaks the multiple of 16.
        for (std::size_t cut : {std::size_t{16}, std::size_t{5}}) {
            WriteFile(cipher, enciphered.substr(0, enciphered.size() - cut));
            EXPECT_EQ(Take(DescriptografaArquivo(Id, Hash.c_str(), cipher.c_str(), plain.c_str())), corrupted) << cut;
            ExpectSameBytes(origin, plain);
        }
    }
}

TEST_F(CipherExportsTest, FileCipherFailures) {
    std::string origin = Dir.File("a.txt");
    std::string cipher = Dir.File("a.cif");
    std::string plain = Dir.File("a.dec");
    WriteFile(origin, "conteudo");
    ASSERT_EQ(Take(CriptografaArquivo(origin.c_str(), cipher.c_str())), "");

    std::string wrongHash = Hash;
    // Picks a character that differs from the one there, so the hash is wrong whatever its value.
    wrongHash[5] = wrongHash[5] == 'A' ? 'B' : 'A';
    EXPECT_EQ(Take(DescriptografaArquivo(Id, wrongHash.c_str(), cipher.c_str(), plain.c_str())),
              Ansi("Erro ao carregar Lista ID e Conferir Hash: Hash de Conexão não Confere!"));
    // The comparison is case-sensitive: the same digits in lower case are refused. Neither refusal
    // may create the destination, as checked below.
    std::string lower = Hash;
    for (auto& ch : lower)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_NE(Take(DescriptografaArquivo(Id, lower.c_str(), cipher.c_str(), plain.c_str())), "");
    EXPECT_FALSE(fs::exists(plain));

    std::string missing = Dir.File("nao_existe.cif");
    std::string result = Take(DescriptografaArquivo(Id, Hash.c_str(), missing.c_str(), plain.c_str()));
    // The message goes on with a path the test does not predict, so only its beginning is
    // compared.
    EXPECT_EQ(result.rfind("Erro ao copiar arquivo de " + missing + " para ", 0), 0u) << result;
    const std::string enciphered = ReadFile(cipher);
    EXPECT_NE(Take(CriptografaArquivo(Dir.File("nao_existe.txt").c_str(), cipher.c_str())), "");
    EXPECT_EQ(ReadFile(cipher), enciphered); // a failed cipher leaves its destination as it was
}

TEST_F(CipherExportsTest, CiphersReplaceOnlyWhatTheyMayAndKeepAFileCipheredInPlace) {
    const std::string origin = Dir.File("a.txt");
    const std::string cipher = Dir.File("a.cif");
    const std::string plain = Dir.File("a.dec");
    WriteFile(origin, "conteudo");
    ASSERT_EQ(Take(CriptografaArquivo(origin.c_str(), cipher.c_str())), "");

    // a refused session leaves the destination as it was
    WriteFile(plain, "antes");
    std::string wrongHash = Hash;
    wrongHash[0] = wrongHash[0] == 'A' ? 'B' : 'A';
    EXPECT_NE(Take(DescriptografaArquivo(Id, wrongHash.c_str(), cipher.c_str(), plain.c_str())), "");
    EXPECT_EQ(ReadFile(plain), "antes");

    // a folder, a pipe or a device as destination is refused and stays
    const std::string folder = Dir.File("pasta");
    fs::create_directories(fs::path(folder) / "dentro");
    const std::string fifo = Dir.File("fila");
    // Opening a pipe for writing blocks until it has a reader, and this one has none: a cipher
    // that opened it would hang instead of failing.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Both directions must refuse before writing. /dev/null matters because it would swallow the
    // output and look like success.
    for (const std::string& destination : {folder, fifo, std::string("/dev/null")}) {
        EXPECT_EQ(Take(CriptografaArquivo(origin.c_str(), destination.c_str())),
                  Ansi("Erro ao excluir arquivo: " + destination));
        EXPECT_EQ(Take(DescriptografaArquivo(Id, Hash.c_str(), cipher.c_str(), destination.c_str())),
                  Ansi("Erro ao excluir arquivo: " + destination));
    }
    EXPECT_TRUE(fs::is_directory(fs::path(folder) / "dentro"));
    EXPECT_TRUE(fs::is_fifo(fifo));

    // origin and destination the same file: enciphered and deciphered in place, the file comes back whole
    const std::string same = Dir.File("mesmo.txt");
    // 40003 bytes, that is 2500 whole blocks of 16 and three bytes over; the ending "fim" shows
    // that the tail survives as well.
    WriteFile(same, std::string(40000, 'x') + "fim");
    ASSERT_EQ(Take(CriptografaArquivo(same.c_str(), same.c_str())), "");
    EXPECT_NE(ReadFile(same), std::string(40000, 'x') + "fim");
    ASSERT_EQ(Take(DescriptografaArquivo(Id, Hash.c_str(), same.c_str(), same.c_str())), "");
    EXPECT_EQ(ReadFile(same), std::string(40000, 'x') + "fim");

    // nothing of the ciphers' own is left beside the files
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(Dir.Path()))
        left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"a.cif", "a.dec", "a.txt", "fila", "mesmo.txt", "pasta"}));
}

TEST_F(CipherExportsTest, EndlessOrSpecialOriginsAreRefusedAtOnce) {
    const std::string fifo = Dir.File("fila");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string plain = Dir.File("saida");
    // /dev/zero never ends, a pipe without a writer blocks on opening, and a folder cannot be read
    // as a file: the kind of origin has to be looked at before reading starts.
    for (const std::string& origin : {std::string("/dev/zero"), fifo, Dir.Path().string()}) {
        SCOPED_TRACE(origin);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_NE(Take(CriptografaArquivo(origin.c_str(), plain.c_str())), "");
        const std::string r = Take(DescriptografaArquivo(Id, Hash.c_str(), origin.c_str(), plain.c_str()));
        EXPECT_EQ(r.rfind("Erro ao copiar arquivo de " + origin, 0), 0u) << r;
        // The limit covers both calls together, and neither may have created the destination.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_FALSE(fs::exists(plain));
    }
}

TEST_F(CipherExportsTest, TextScramblerRoundTripsEveryWindows1252Character) {
    std::string all;
    // Starts at 1 because a zero byte would end the C string passed to the export.
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    // 255 characters, then 254 starting one later, so the characters pair up differently; then one
    // pair, a pair with one left over, and nothing.
    for (const std::string& text : {all, all.substr(1), std::string("ab"), std::string("abc"), std::string("")}) {
        std::string scrambled = Take(CriptografaTexto(text.c_str()));
        // Two characters become six hexadecimal digits, and a single one left over takes six too:
        // "abc" gives (3 + 1) / 2 * 6 = 12, the 255 characters 768, the empty text 0.
        ASSERT_EQ(scrambled.size(), (text.size() + 1) / 2 * 6);
        EXPECT_EQ(scrambled.find_first_not_of("0123456789ABCDEF"), std::string::npos);
        EXPECT_EQ(Take(DescriptografaTexto(Id, Hash.c_str(), scrambled.c_str())), text);
    }
    // Every character alone, the one-character form included.
    for (int b = 1; b < 256; ++b) {
        std::string one(1, static_cast<char>(b));
        std::string scrambled = Take(CriptografaTexto(one.c_str()));
        EXPECT_EQ(Take(DescriptografaTexto(Id, Hash.c_str(), scrambled.c_str())), one) << b;
    }
    // The order inside a pair must count, or "ba" would come back as "ab".
    EXPECT_NE(Take(CriptografaTexto("ab")), Take(CriptografaTexto("ba")));

    std::string scrambled = Take(CriptografaTexto("ab"));
    std::string wrongHash = Hash;
    wrongHash[0] = wrongHash[0] == '0' ? '1' : '0';
    EXPECT_EQ(Take(DescriptografaTexto(Id, wrongHash.c_str(), scrambled.c_str())),
              Ansi("ERRO Hash de Conexão não Confere!"));
    // Five characters are not a whole group of six. "FFFFFF" has the right length and digits and
    // must be refused all the same.
    EXPECT_EQ(Take(DescriptografaTexto(Id, Hash.c_str(), "ABCDE")).rfind("ERRO ", 0), 0u);
    EXPECT_EQ(Take(DescriptografaTexto(Id, Hash.c_str(), "FFFFFF")).rfind("ERRO ", 0), 0u);
    // Six characters that read as code 0 would be a zero byte: the block's size would not be its text's.
    for (const char* zero : {"000000", "zzzzzz"}) {
        // The raw pointer is kept because the block's size lies in the four bytes before the text.
        // It has to be read before Take, which frees the block.
        char* r = DescriptografaTexto(Id, Hash.c_str(), zero);
        ASSERT_NE(r, nullptr);
        std::uint32_t size = 0;
        std::memcpy(&size, r - sizeof size, sizeof size);
        EXPECT_EQ(size, std::strlen(r)) << zero;
        EXPECT_EQ(Take(r).rfind(Ansi("ERRO Texto criptografado inválido"), 0), 0u) << zero;
    }
}

TEST_F(CipherExportsTest, MailAttachmentsGoIntoTheStoreAndBack) {
    std::string root = Dir.File("publico");
    std::string folder = Dir.File("anexos");
    fs::create_directory(folder);
    std::string content = "%PDF-1.4 boleto\n" + std::string(3000, 'z');
    WriteFile(folder + "/boleto.pdf", content);

    // 'F' keeps the origin and 'T' deletes it, as the two existence checks show.
    std::string first = Take(CriptografaEmail(folder.c_str(), "boleto.pdf", root.c_str(), "Emails", "boleto.pdf", 'F'));
    std::string dated = root + "/Emails/" + Today() + "/";
    EXPECT_EQ(first, dated + "boleto.pdf.cps");
    EXPECT_TRUE(fs::exists(folder + "/boleto.pdf"));
    // Folder and root now end in a slash, which must not change the path. The name is taken in
    // today's folder, so the number 1 goes in before the extension.
    std::string second =
        Take(CriptografaEmail((folder + "/").c_str(), "boleto.pdf", (root + "/").c_str(), "Emails", "boleto.pdf", 'T'));
    EXPECT_EQ(second, dated + "boleto1.pdf.cps");
    EXPECT_FALSE(fs::exists(folder + "/boleto.pdf"));
    // The plain content begins with "%PDF-1.4 boleto", so finding the word would mean the
    // attachment was stored unciphered.
    EXPECT_EQ(ReadFile(second).find("boleto"), std::string::npos);

    std::string back = Dir.File("recebido.pdf");
    EXPECT_EQ(Take(DescriptografaEmail(Id, Hash.c_str(), second.c_str(), back.c_str())), "");
    EXPECT_EQ(ReadFile(back), content);

    std::string wrongHash = Hash;
    wrongHash[31] = wrongHash[31] == 'F' ? 'E' : 'F';
    EXPECT_EQ(Take(DescriptografaEmail(Id, wrongHash.c_str(), second.c_str(), back.c_str())),
              Ansi("Erro: Hash de Conexão não Confere!"));

    // A damaged attachment gives an error and no half-deciphered file.
    std::string bytes = ReadFile(second);
    // Three bytes are cut off, and the earlier output is removed first so that the check below
    // cannot be met by, or trip over, an old file.
    WriteFile(second, bytes.substr(0, bytes.size() - 3));
    fs::remove(back);
    EXPECT_EQ(Take(DescriptografaEmail(Id, Hash.c_str(), second.c_str(), back.c_str())).rfind("Erro: ", 0), 0u);
    EXPECT_FALSE(fs::exists(back));

    // Failures give an empty text and keep the origin, even when asked to delete it.
    WriteFile(folder + "/boleto.pdf", content);
    // A missing origin, then a folder and a file name that climb out of their place. "../fora"
    // under publico would land beside it, which is where the last check looks.
    EXPECT_EQ(Take(CriptografaEmail(folder.c_str(), "nao_existe.pdf", root.c_str(), "Emails", "x.pdf", 'T')), "");
    EXPECT_EQ(Take(CriptografaEmail(folder.c_str(), "boleto.pdf", root.c_str(), "../fora", "x.pdf", 'T')), "");
    EXPECT_EQ(Take(CriptografaEmail(folder.c_str(), "boleto.pdf", root.c_str(), "Emails", "../x.pdf", 'T')), "");
    EXPECT_TRUE(fs::exists(folder + "/boleto.pdf"));
    EXPECT_FALSE(fs::exists(Dir.File("fora")));
}

} // namespace
