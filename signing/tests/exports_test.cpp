// Drives libguardela.so as a partner program does: dlopen, 8-bit texts, DllStrFree on every result.

#include "signing/tests/support/SigningTestSupport.h"

#include "platform/crypto/Hex.h"
#include "platform/crypto/Md5.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/testsupport/SharedLibrary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace korvel::test;

using TextFn = char*(const char*);
using Text2Fn = char*(const char*, const char*);
using IntFn = int(int);
using VoidIntFn = int();
using VoidTextFn = char*();
using FreeFn = void(char*);
using AssinaturaTextoFn = char*(int, const char*, const char*, const char*, int);
using AssinaTabFn = char*(const char*, const char*, int, const char*, const char*, int);
using AssinaTabSessaoFn = char*(const char*, const char*, const char*, const char*, const char*);
using ConfereUidFn = char*(int, int, const char*, const char*);
using CalculaEadFn = char*(int, const char*, const char*, const char*);
using AdicionaEadFn = char*(int, const char*, const char*, const char*, const char*);
using AssinaturaArquivoFn = char*(int, const char*, const char*, const char*, int);
using ConfereArquivoFn = char*(const char*, const char*, const char*);
using AdicionaAssFn = char*(int, const char*, const char*, const char*);

// Loads the library for each test and reaches it only through looked-up symbols, so the tests
// depend on the exported names and C signatures and not on the C++ headers behind them.
class GuardelaExportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseDevelopmentSigningSettings();
        // Looked up first because Take needs it: the library's own release function must free what
        // the library allocated.
        Free = Lib.Get<FreeFn>("DllStrFree");
    }

    // Takes a result: copies it and hands the block back, as a partner program must.
    std::string Take(char* result) {
        EXPECT_NE(result, nullptr);
        if (result == nullptr)
            return {};
        std::string text(result);
        std::uint32_t size = 0;
        // The 4 bytes just before the text hold its length without the terminating zero. They are
        // copied with memcpy, which needs no alignment and breaks no aliasing rule. Equality with
        // strlen also shows that no zero byte cuts the text short. This must be read before Free,
        // after which the block is gone.
        std::memcpy(&size, result - sizeof size, sizeof size);
        EXPECT_EQ(size, text.size());
        Free(result);
        return text;
    }

    // The connection hash as a partner computes it: MD5 of the id and its company's key.
    static std::string PartnerHash(int id, const char* key) {
        // For id 7 the digest is taken over "7" followed directly by the key, with no separator
        // and no leading zeros.
        return Md5Hex(std::to_string(id) + DevelopmentSetting(key));
    }

    SharedLibrary Lib{"guardela"};
    FreeFn* Free = nullptr;
    TempFolder Dir;
};

// Compares whole sets, so a lost export and a helper symbol that leaks out both fail. A new export
// has to be added to the list below.
TEST_F(GuardelaExportsTest, OnlyTheTwentyFourExportsAreVisible) {
    // With --defined-only each line has three fields: address, kind and name. Undefined symbols
    // have no address and would shift the fields read by the loop below.
    auto r = RunProgram({"nm", "-D", "--defined-only", Lib.Path()});
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    std::set<std::string> names;
    std::istringstream lines(r.Output);
    std::string address, kind, name;
    while (lines >> address >> kind >> name)
        names.insert(name);
    const std::set<std::string> expected = {
        "AdicionaRegistroASS",
        "AdicionaRegistroEAD",
        "AssinaTab",
        "AssinaTabSessao",
        "AssinaturaArquivo",
        "AssinaturaTexto",
        "CalculaRegistroEAD",
        "Conecta",
        "ConectaEmp",
        "ConfereAssinaturaArquivo",
        "ConfereAssinaturaTexto",
        "ConfereAssinaturaTextoUid",
        "ConfereRegistroASS",
        "ConfereRegistroEAD",
        "CriptografaArquivo",
        "CriptografaEmail",
        "CriptografaTextoKorvel",
        "DescriptografaArquivo",
        "DescriptografaEmail",
        "DescriptografaTextoKorvel",
        "DllStrFree",
        "MD5_Arquivo",
        "MD5_String",
        "VersaoDLL",
    };
    EXPECT_EQ(names, expected);
}

// Walks through a partner's whole session: connect, derive the hash from the id and the company
// key, sign rows, and use a signed session row as proof for a further signature.
TEST_F(GuardelaExportsTest, SessionAndRowSignatureAsAPartnerDoes) {
    auto conecta = Lib.Get<VoidIntFn>("Conecta");
    auto conectaEmp = Lib.Get<IntFn>("ConectaEmp");
    auto assinaTab = Lib.Get<AssinaTabFn>("AssinaTab");
    auto assinaturaTexto = Lib.Get<AssinaturaTextoFn>("AssinaturaTexto");

    int id = conecta();
    while (id == 0) // 0 is a valid draw that AssinaTab refuses: connect again
        id = conecta();
    ASSERT_GT(id, 0);
    ASSERT_LE(id, 999999998);
    std::string hash = PartnerHash(id, "CHAVE0");

    // The accented letter is one byte here. A hex escape in C++ takes in as many hex digits as
    // follow it, and the 'o' after \xE3 ends it.
    std::string row = "0010000123|2024-01-05|Jo\xE3o"; // Windows-1252 "João"
    std::string signature = Take(assinaTab("KV_ORC", row.c_str(), id, hash.c_str(), "chvasn1.prv", 0));
    EXPECT_EQ(signature.size(), 32u);
    // AssinaTab signs the table name, the row and the company number joined without separators.
    // Signing "KV_ORC", the row and "0" as plain text must therefore give the same 32 characters.
    std::string text = "KV_ORC" + row + "0";
    EXPECT_EQ(Take(assinaturaTexto(id, hash.c_str(), text.c_str(), "", 0)), signature);

    // The same rule for company 3: the id comes from ConectaEmp(3), the hash uses that company's
    // key, and the signed text ends in "3".
    int partnerId = conectaEmp(3);
    std::string partnerHash = PartnerHash(partnerId, "CHAVE3");
    std::string partnerText = "KV_IOR" + row + "3";
    EXPECT_EQ(Take(assinaTab("KV_IOR", row.c_str(), partnerId, partnerHash.c_str(), "k", 3)),
              Take(assinaturaTexto(partnerId, partnerHash.c_str(), partnerText.c_str(), "", 3)));

    const std::string refused = "ERRO Hash de Conex\xE3o n\xE3o Confere!";
    std::string lower = hash;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string wrong = hash;
    wrong[0] = wrong[0] == '0' ? '1' : '0';
    // Three ways to be wrong: the right digest in lower case, since the comparison is
    // case-sensitive; one changed digit; and a digest made with another company's key.
    for (const std::string& bad : {lower, wrong, PartnerHash(id, "CHAVE1")}) {
        EXPECT_EQ(Take(assinaTab("KV_ORC", row.c_str(), id, bad.c_str(), "k", 0)), refused);
        EXPECT_EQ(Take(assinaturaTexto(id, bad.c_str(), text.c_str(), "", 0)), refused);
    }
    // The hash belongs to company 0 while the call names company 5, yet the answer is about the
    // table: the permission is checked before the hash.
    EXPECT_EQ(Take(assinaTab("KV_CLI", row.c_str(), id, hash.c_str(), "k", 5)),
              "ERRO [Assinatura da KV_CLI]: Parceiro sem permiss\xE3o para assinar a tabela [KV_CLI].");
    // A null table name is handled as an empty one and reported, with empty brackets in the
    // message, instead of being read.
    EXPECT_EQ(Take(assinaTab(nullptr, row.c_str(), id, hash.c_str(), "k", 0)),
              "ERRO [Assinatura da ]: Par\xE2metro [pTab] inv\xE1lido: \"\".");

    // The session row signed by AssinaTab proves the caller to AssinaTabSessao.
    auto sessao = Lib.Get<AssinaTabSessaoFn>("AssinaTabSessao");
    std::string uid = Take(assinaTab("KV_UID", "77|PC", id, hash.c_str(), "k", 0));
    std::string viaSession = Take(sessao("KV_VEN", "77|PC", uid.c_str(), "linha", "k"));
    EXPECT_EQ(viaSession.size(), 32u);
    // A genuine signature, but of the KV_ORC row and not of the session row, so it proves nothing.
    // The refusal is an empty text here and not an "ERRO" message.
    EXPECT_EQ(Take(sessao("KV_VEN", "77|PC", signature.c_str(), "linha", "k")), "");

    auto confereUid = Lib.Get<ConfereUidFn>("ConfereAssinaturaTextoUid");
    // For this check the connection hash stands between the session row and the company number:
    // "KV_UID", "77|PC", the hash, "0". An empty result means that the signature matches.
    std::string uidText = "KV_UID77|PC" + hash + "0";
    std::string uidSignature = Take(assinaturaTexto(id, hash.c_str(), uidText.c_str(), "", 0));
    EXPECT_EQ(Take(confereUid(id, 0, "77|PC", uidSignature.c_str())), "");
}

// None of these calls is preceded by Conecta; the file signature in the second half needs only an
// id with its matching hash.
TEST_F(GuardelaExportsTest, DigestsVersionAndTextChecks) {
    auto md5String = Lib.Get<TextFn>("MD5_String");
    auto md5Arquivo = Lib.Get<TextFn>("MD5_Arquivo");
    auto versao = Lib.Get<VoidTextFn>("VersaoDLL");
    auto confere = Lib.Get<Text2Fn>("ConfereAssinaturaTexto");

    EXPECT_EQ(Take(md5String("abc")), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(Take(md5String("")), "D41D8CD98F00B204E9800998ECF8427E");
    // The byte 0x81 has no character in Windows-1252, so converting the text to another encoding
    // before the digest could not keep it faithfully.
    EXPECT_EQ(Take(md5String("\x81\xE7")), Md5Hex("\x81\xE7")); // every byte digested as given
    EXPECT_EQ(Take(versao()), "7.00");

    WriteFile(Dir.Path() / "a.txt", "abc");
    EXPECT_EQ(Take(md5Arquivo(Dir.File("a.txt").c_str())), "900150983CD24FB0D6963F7D28E17F72");
    // A missing file gives a text starting with "Erro: " in place of a digest, so callers have to
    // look at the result before using it as one.
    EXPECT_EQ(Take(md5Arquivo(Dir.File("nada").c_str())).rfind("Erro: ", 0), 0u);

    // The accepted signature is the MD5 of the text followed directly by the salt from the
    // settings.
    std::string plsql = Md5Hex("linha" + DevelopmentSetting("SALT_PLSQL"));
    EXPECT_EQ(Take(confere("linha", plsql.c_str())), "");
    EXPECT_EQ(Take(confere("linha", "00000000000000000000000000000000")), "Assinatura n\xE3o confere.");
    // Null text and null signature get the same answer as a plain mismatch.
    EXPECT_EQ(Take(confere(nullptr, nullptr)), "Assinatura n\xE3o confere.");

    int id = 1;
    std::string hash = PartnerHash(id, "CHAVE0");
    auto assinaArquivo = Lib.Get<AssinaturaArquivoFn>("AssinaturaArquivo");
    auto confereArquivo = Lib.Get<ConfereArquivoFn>("ConfereAssinaturaArquivo");
    std::string fileSignature = Take(assinaArquivo(id, hash.c_str(), Dir.File("a.txt").c_str(), "", 0));
    // The third argument may be null; the check works without it.
    EXPECT_EQ(Take(confereArquivo(Dir.File("a.txt").c_str(), fileSignature.c_str(), nullptr)), "");

    // Releasing null has to be harmless, as with free, so a partner may pass on a null result
    // unchecked.
    Free(nullptr);
}

// The address-space limit below is no limit under the sanitizers, which reserve their shadow memory up front.
#if defined(__SANITIZE_ADDRESS__)
#define KORVEL_SEM_LIMITE_DE_MEMORIA 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The test for the feature sits in an inner #if because a preprocessor without __has_feature
// cannot parse the call, not even after a defined() check in the same expression.
#define KORVEL_SEM_LIMITE_DE_MEMORIA 1
#endif
#endif

// Signs two large files first normally and then in a child process with little memory to spare.
// The normal results are the reference; the child may fail to sign, but it must not return a
// different signature.
TEST_F(GuardelaExportsTest, FileSignaturesCoverEveryByteUnderAnAddressSpaceLimit) {
#ifdef KORVEL_SEM_LIMITE_DE_MEMORIA
    GTEST_SKIP() << "address-space limits do not hold under the sanitizers";
#endif
    // two files of 40 MiB that differ only in their last byte
    const std::string a = Dir.File("a.bin"), b = Dir.File("b.bin");
    // 40 MiB is 41,943,040 bytes. With the differing byte at the very end, a signature that covers
    // only the beginning comes out equal for both files.
    const std::string corpo(40u << 20, 'k');
    WriteFile(a, corpo + "a");
    WriteFile(b, corpo + "b");
    const int id = 7;
    const std::string hash = PartnerHash(id, "CHAVE0");
    auto assina = Lib.Get<AssinaturaArquivoFn>("AssinaturaArquivo");
    auto md5Arquivo = Lib.Get<TextFn>("MD5_Arquivo");
    const std::string livreA = Take(assina(id, hash.c_str(), a.c_str(), "", 0));
    const std::string livreB = Take(assina(id, hash.c_str(), b.c_str(), "", 0));
    ASSERT_EQ(livreA.size(), 32u) << livreA;
    EXPECT_NE(livreA, livreB);

    // the same signatures in a child whose address space has room for far less than one file
    int canal[2];
    ASSERT_EQ(::pipe(canal), 0);
    // The limit cannot be raised again once the hard value is lowered, so it is set in a child and
    // the test program keeps its own memory. The child inherits the loaded library and the
    // function pointers.
    const pid_t filho = ::fork();
    ASSERT_GE(filho, 0);
    // The child leaves through _Exit on each path, which runs no destructors or exit handlers.
    // Otherwise its copies of the fixture and of the test framework would clean up and report a
    // second time. Exit codes 3, 4 and 5 tell which step failed: reading statm, setting the limit
    // or writing the results.
    if (filho == 0) {
        ::close(canal[0]);
        long paginas = 0;
        std::FILE* statm = std::fopen("/proc/self/statm", "r");
        if (statm == nullptr || std::fscanf(statm, "%ld", &paginas) != 1)
            std::_Exit(3);
        std::fclose(statm);
        // The first field of statm is the current address space in pages, and 16 MiB are added to
        // it. With 50,000 pages of 4096 bytes the limit is 204,800,000 + 16,777,216 = 221,577,216
        // bytes. The new room is well below the 40 MiB needed to hold one file.
        const rlim_t limite = static_cast<rlim_t>(paginas) * ::sysconf(_SC_PAGESIZE) + (16u << 20);
        const rlimit rl{limite, limite};
        if (::setrlimit(RLIMIT_AS, &rl) != 0)
            std::_Exit(4);
        std::string saida;
        for (const std::string& f : {a, b}) {
            // Elements of a braced list are evaluated from left to right, so the output is
            // signature and MD5 of a, then signature and MD5 of b. The parent reads its four lines
            // in that order.
            for (char* r : {assina(id, hash.c_str(), f.c_str(), "", 0), md5Arquivo(f.c_str())}) {
                // A null result is written as a visible word, so the number of lines stays the
                // same and the comparison in the parent fails clearly.
                saida += (r ? std::string(r) : std::string("<nulo>")) + "\n";
                Free(r);
            }
        }
        const bool escrito = ::write(canal[1], saida.data(), saida.size()) == static_cast<ssize_t>(saida.size());
        std::_Exit(escrito ? 0 : 5);
    }
    ::close(canal[1]);
    std::string lido;
    char bloco[4096];
    // read returns 0 only when no write end is open, which is why the parent closed its own copy
    // first; otherwise this loop would wait forever. Reading comes before waitpid so that a child
    // blocked on a full pipe can finish.
    for (ssize_t n; (n = ::read(canal[0], bloco, sizeof bloco)) > 0;)
        lido.append(bloco, static_cast<std::size_t>(n));
    ::close(canal[0]);
    int estado = 0;
    ASSERT_EQ(::waitpid(filho, &estado, 0), filho);
    // Only exit code 0 makes the collected text meaningful. Death by a signal, such as an abort on
    // failed allocation, fails here as well.
    ASSERT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << estado;
    std::istringstream linhas(lido);
    std::string assinaturaA, md5A, assinaturaB, md5B;
    std::getline(linhas, assinaturaA);
    std::getline(linhas, md5A);
    std::getline(linhas, assinaturaB);
    std::getline(linhas, md5B);
    // every byte signed, or an error: never the signature of a part of the file
    EXPECT_TRUE(assinaturaA == livreA || assinaturaA.rfind("ERRO ", 0) == 0) << assinaturaA;
    EXPECT_TRUE(assinaturaB == livreB || assinaturaB.rfind("ERRO ", 0) == 0) << assinaturaB;
    EXPECT_NE(assinaturaA, assinaturaB);
    // No error text is accepted here: the MD5 must be right even under the limit, so the file has
    // to be processed in pieces.
    EXPECT_EQ(md5A, Md5Hex(corpo + "a"));
    EXPECT_EQ(md5B, Md5Hex(corpo + "b"));
}

// Passes files that are not regular ones to the exports that read files. Each call has to come
// back with an error and leave no output behind.
TEST_F(GuardelaExportsTest, FileExportsRefuseEndlessAndSpecialFilesAndTheSizeLimit) {
    const std::string fifo = Dir.File("fila");
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    WriteFile(Dir.Path() / "ok.txt", "relatorio");
    const std::string ok = Dir.File("ok.txt");
    const int id = 3;
    const std::string hash = PartnerHash(id, "CHAVE0");
    auto md5Arquivo = Lib.Get<TextFn>("MD5_Arquivo");
    auto assina = Lib.Get<AssinaturaArquivoFn>("AssinaturaArquivo");
    auto confere = Lib.Get<ConfereArquivoFn>("ConfereAssinaturaArquivo");
    auto adicionaAss = Lib.Get<AdicionaAssFn>("AdicionaRegistroASS");
    auto confereAss = Lib.Get<Text2Fn>("ConfereRegistroASS");
    const std::string assinatura = Dir.File("ok.ass");
    // A valid signature file made beforehand, so that in the loop the special file is the only
    // reason for ConfereRegistroASS to refuse.
    ASSERT_EQ(Take(adicionaAss(id, hash.c_str(), ok.c_str(), assinatura.c_str())), "");
    // One source that never ends, one that would block on opening and one directory, which can be
    // opened but not read as a file.
    for (const std::string& f : {std::string("/dev/zero"), fifo, Dir.Path().string()}) {
        SCOPED_TRACE(f);
        const auto inicio = std::chrono::steady_clock::now();
        // The prefixes differ between exports: "Erro: " for most, but "ERRO " without a colon from
        // AssinaturaArquivo. Partner programs may test for either, so keep them apart.
        EXPECT_EQ(Take(md5Arquivo(f.c_str())).rfind("Erro: ", 0), 0u);
        EXPECT_EQ(Take(assina(id, hash.c_str(), f.c_str(), "", 0)).rfind("ERRO ", 0), 0u);
        EXPECT_EQ(Take(confere(f.c_str(), "00000000000000000000000000000000", nullptr)).rfind("Erro: ", 0), 0u);
        const std::string saida = Dir.File("saida.ass");
        EXPECT_EQ(Take(adicionaAss(id, hash.c_str(), f.c_str(), saida.c_str())).rfind("Erro: ", 0), 0u);
        // A refused input must not leave even an empty signature file, which could be mistaken for
        // a result.
        EXPECT_FALSE(std::filesystem::exists(saida));
        EXPECT_EQ(Take(confereAss(f.c_str(), assinatura.c_str())).rfind("Erro: ", 0), 0u);
        // Here the data file is good and the special file stands in for the signature; the wording
        // is left open, but the result must not be empty, since that means success.
        EXPECT_NE(Take(confereAss(ok.c_str(), f.c_str())), "");
        // The limit covers all the calls for one file together, so reading /dev/zero for long
        // before giving up fails as well.
        EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(1));
    }
}

// Takes one report through the record's life by way of the C interface: sign, verify, recalculate,
// tamper, and then the separate signature file.
TEST_F(GuardelaExportsTest, EadRecordThroughTheExports) {
    auto r = RunProgram({"openssl", "genrsa", "-out", Dir.File("key.pem"), "1024"});
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    r = RunProgram({"openssl", "rsa", "-in", Dir.File("key.pem"), "-pubout", "-out", Dir.File("pub.pem")});
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    WritePrivateKeyFile(Dir.Path() / "chvasn1.prv", ReadFile(Dir.Path() / "key.pem"));
    // Content in single-byte text and without a final line break, so signing adds CR LF before the
    // record.
    WriteFile(Dir.Path() / "paf.txt", "A2|relat\xF3rio\r\nA3|fim");

    auto adiciona = Lib.Get<AdicionaEadFn>("AdicionaRegistroEAD");
    auto confere = Lib.Get<Text2Fn>("ConfereRegistroEAD");
    auto calcula = Lib.Get<CalculaEadFn>("CalculaRegistroEAD");
    int id = 99;
    std::string hash = PartnerHash(id, "CHAVE0");
    EXPECT_EQ(Take(adiciona(id, hash.c_str(), Dir.File("paf.txt").c_str(), Dir.File("chvasn1.prv").c_str(),
                            Dir.File("paf_ead.txt").c_str())),
              "");
    EXPECT_EQ(Take(confere(Dir.File("paf_ead.txt").c_str(), Dir.File("pub.pem").c_str())), "");
    // Read before CalculaRegistroEAD runs, because that call strips the record from the file; the
    // comparison and the tampering below need the complete bytes.
    std::string signedFile = ReadFile(Dir.Path() / "paf_ead.txt");

    std::string record =
        Take(calcula(id, hash.c_str(), Dir.File("paf_ead.txt").c_str(), Dir.File("chvasn1.prv").c_str()));
    EXPECT_EQ(record, signedFile.substr(signedFile.size() - 259));
    // The key name is empty as well, but the session is checked first, so the message is about the
    // hash.
    EXPECT_EQ(Take(calcula(id, "", Dir.File("paf_ead.txt").c_str(), "")), "ERRO: Hash de Conex\xE3o n\xE3o Confere!");

    std::string changed = signedFile;
    // Turns "A2|" into "B2|" and keeps the old record, so the file is still well formed and only
    // the signature can give the change away.
    changed[0] = 'B';
    WriteFile(Dir.Path() / "paf_ead.txt", changed);
    // The message arrives in Windows-1252, one byte per accented letter, whereas the C++ functions
    // return it in UTF-8.
    EXPECT_EQ(Take(confere(Dir.File("paf_ead.txt").c_str(), Dir.File("pub.pem").c_str()))
                  .rfind("N\xE3o foi poss\xEDvel verificar a assinatura do arquivo:\r\n\r\n", 0),
              0u);

    // The ASS signature goes into a file of its own, and checking it takes just the two file
    // names, with no key and no session.
    auto adicionaAss = Lib.Get<AdicionaAssFn>("AdicionaRegistroASS");
    auto confereAss = Lib.Get<Text2Fn>("ConfereRegistroASS");
    EXPECT_EQ(Take(adicionaAss(id, hash.c_str(), Dir.File("paf.txt").c_str(), Dir.File("paf.ass").c_str())), "");
    EXPECT_EQ(Take(confereAss(Dir.File("paf.txt").c_str(), Dir.File("paf.ass").c_str())), "");
}

} // namespace
