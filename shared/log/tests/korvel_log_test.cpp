/*
 * Checks the levelled log end to end by writing real entries and reading the files back. The
 * fixture gives each test its own folder through TMPDIR and saves the process-wide threshold,
 * which the tests change freely, so no test sees another's files or level. Le turns a missing file
 * into an empty string, so a lost entry shows up as a failed search.
 */
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Streams.h"
#include "shared/log/KVUKorvelLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Le(const std::string& caminho) {
    return FileExists(caminho) ? Win1252ToUtf8(ReadFileBytes(caminho)) : std::string();
}

// A private temporary folder and the threshold put back afterwards.
class KorvelLog : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to
        // a literal.
        char modelo[] = "/tmp/korvellogXXXXXX";
        ASSERT_NE(mkdtemp(modelo), nullptr);
        pasta = modelo;
        const char* antes = std::getenv("TMPDIR");
        // Copied now because the setenv below may invalidate the pointer getenv returned. An unset
        // variable is kept as empty text, which TearDown turns back into unset.
        tmpAntes = antes ? antes : "";
        setenv("TMPDIR", pasta.c_str(), 1);
        nivelAntes = GetNivelLog();
    }
    void TearDown() override {
        SetNivelLog(nivelAntes);
        if (tmpAntes.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", tmpAntes.c_str(), 1);
        std::error_code ec;
        std::filesystem::remove_all(pasta, ec);
    }
    std::string Arquivo(const std::string& nome) const { return pasta + "/" + nome; }

    std::string pasta;
    std::string tmpAntes;
    TEnumNivelLog nivelAntes = nlErro;
};

TEST_F(KorvelLog, ThresholdDecidesWhatIsWritten) {
    EXPECT_EQ(GetNivelLog(), nlErro); // the value at load
    struct Caso {
        TEnumNivelLog limite;
        TEnumNivelLog nivel;
        bool escreve;
    };
    const Caso casos[] = {
        {nlErro, nlAviso, false},     {nlErro, nlErro, true},       {nlErro, nlDepurar, false},
        {nlDepurar, nlDepurar, true}, {nlDepurar, nlNenhum, false}, {nlNenhum, nlNenhum, false},
        {nlNenhum, nlErro, false},    {nlAviso, nlAviso, true},
    };
    int n = 0;
    for (const Caso& c : casos) {
        // Each case has a file of its own, so the mere existence of the file tells whether that
        // entry was written.
        const std::string nome = "caso" + std::to_string(n++) + ".log";
        SetNivelLog(c.limite);
        RegistraLog("mensagem", c.nivel, nome);
        EXPECT_EQ(FileExists(Arquivo(nome)), c.escreve) << "limite " << c.limite << " nivel " << c.nivel;
    }
}

TEST_F(KorvelLog, EntriesAreAppendedWithTheirLevel) {
    SetNivelLog(nlDepurar);
    RegistraLog("primeira\r\nlinha dupla", nlAviso, "x.log");
    RegistraLog("ação", nlErro, "x.log");
    const std::string texto = Le(Arquivo("x.log"));
    // "\r\n<date> <time>-nlAviso\r\nprimeira..."
    const auto p1 = texto.find("-nlAviso\r\nprimeira\r\nlinha dupla\r\n");
    const auto p2 = texto.find("-nlErro\r\nação\r\n");
    ASSERT_NE(p1, std::string::npos) << texto;
    ASSERT_NE(p2, std::string::npos) << texto;
    EXPECT_LT(p1, p2);
    EXPECT_EQ(texto.substr(0, 2), "\r\n");
    // dd/mm/yyyy hh:nn:ss before the dash, no blank around it
    EXPECT_EQ(texto.substr(2, 19).size(), 19u);
    // The line break takes 2 bytes and the date and time 19, so index 4 is the first slash and
    // index 21 the dash.
    EXPECT_EQ(texto[4], '/');
    EXPECT_EQ(texto[21], '-');
    // the bytes on disk are Windows-1252
    EXPECT_NE(ReadFileBytes(Arquivo("x.log")).find("a\xe7\xe3o"), std::string::npos);
}

TEST_F(KorvelLog, EmptyNamesFallBack) {
    SetNivelLog(nlDepurar);
    RegistraLog("sem nome", nlErro, "");
    const std::string modulo = ChangeFileExt(ExtractFileName(NomeModuloDLL()), ".LOG");
    EXPECT_NE(Le(Arquivo(modulo)).find("sem nome"), std::string::npos);

    { TKorvelLog writer("direto", "", nlAviso); }
    // A writer built directly skips RegistraLog's fallback, so Execute's own default name applies.
    // Leaving the block destroyed the writer, which joined its thread, so the entry is complete by
    // now.
    EXPECT_NE(Le(Arquivo("KorvelLog.log")).find("-nlAviso\r\ndireto"), std::string::npos);
}

TEST_F(KorvelLog, ConcurrentEntriesStayWhole) {
    SetNivelLog(nlDepurar);
    // Each message is one digit and 2000 x's, 2001 characters in all, so two entries mixed
    // together would change a measured length. Eight threads with 20 entries each give the 160
    // counted at the end.
    const std::string linha(2000, 'x');
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i)
                RegistraLog(std::to_string(t) + linha, nlErro, "c.log");
        });
    for (auto& th : threads)
        th.join();
    const std::string texto = Le(Arquivo("c.log"));
    int entradas = 0;
    for (size_t p = texto.find("-nlErro\r\n"); p != std::string::npos; p = texto.find("-nlErro\r\n", p + 1)) {
        // The marker just found is 9 characters long, so this is where the message begins.
        const size_t ini = p + 9;
        const size_t fim = texto.find("\r\n", ini);
        ASSERT_NE(fim, std::string::npos);
        EXPECT_EQ(fim - ini, linha.size() + 1);
        ++entradas;
    }
    EXPECT_EQ(entradas, 160);
}

TEST_F(KorvelLog, UnwritableFolderIsSwallowed) {
    SetNivelLog(nlDepurar);
    // The parent folder is missing too, so the append cannot create the file and the writer has to
    // absorb the failure.
    setenv("TMPDIR", (pasta + "/nao/existe").c_str(), 1);
    EXPECT_NO_THROW(RegistraLog("perdida", nlErro, "y.log"));
}

} // namespace
