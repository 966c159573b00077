/*
 * Runs the order trace log against real files, checking its text, its daily file names, its access
 * rights and what happens when it cannot write. GravaLinhaLogPedix picks the file from the clock
 * on each call and does not pass a failure on to the caller. The first failure goes to the general
 * error log and later ones stay silent until ReiniciaFalhaLogPedix is called. Clock and failure
 * mark outlive a test, so the fixture sets them before and resets them after each one.
 */
#include "sales/foundation/KVULogPedix.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/TDateTime.h"
#include "shared/log/KVULogErro.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the CRLF ends and Windows-1252 bytes as written. A file that does not exist
// reads as empty text, so a missing error log counts as zero entries.
std::string Le(const fs::path& arquivo) {
    std::ifstream entrada(arquivo, std::ios::binary);
    std::stringstream conteudo;
    conteudo << entrada.rdbuf();
    return conteudo.str();
}

// TMPDIR points at a private folder; the clock stands at 14 December 2026, 09:05:07.
class LogPedixTest : public ::testing::Test {
protected:
    fs::path temp;
    std::string antigo;
    // Tells a TMPDIR that was not set from one set to an empty text, so that TearDown can restore
    // either state.
    bool tinhaAntigo = false;

    void SetUp() override {
        if (const char* v = std::getenv("TMPDIR")) {
            antigo = v;
            tinhaAntigo = true;
        }
        std::string modelo = (fs::temp_directory_path() / "kvulogpedix_XXXXXX").string();
        // mkdtemp writes the final name over the XXXXXX in modelo, so temp can be assigned only
        // afterwards.
        ASSERT_NE(mkdtemp(modelo.data()), nullptr);
        temp = modelo;
        setenv("TMPDIR", temp.c_str(), 1);
        DefineRelogioLogPedix([] { return EncodeDateTime(2026, 12, 14, 9, 5, 7, 0); });
        ReiniciaFalhaLogPedix();
    }
    void TearDown() override {
        DefineRelogioLogPedix({});
        ReiniciaFalhaLogPedix();
        if (tinhaAntigo)
            setenv("TMPDIR", antigo.c_str(), 1);
        else
            unsetenv("TMPDIR");
        // Owner rights are added back first because remove_all must be able to list and change the
        // folder.
        fs::permissions(temp, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(temp);
    }

    fs::path Arquivo() const { return temp / "Log" / "14_12_26_Pedix.txt"; }
    int EntradasLogErro() const {
        const std::string texto = Le(ArquivoLogErro());
        int n = 0;
        // Each report in the error log is recognised by this phrase, so the count is the number of
        // reported failures.
        for (size_t p = texto.find("Rastro do pedido"); p != std::string::npos;
             p = texto.find("Rastro do pedido", p + 1))
            ++n;
        return n;
    }
};

TEST_F(LogPedixTest, LinhasDoDiaEmArquivoPrivado) {
    fs::create_directory(temp / "Log");
    std::ofstream(temp / "Log" / "13_12_26_Pedix.txt", std::ios::binary) << "ontem\r\n";

    GravaLinhaLogPedix("FormCreate", "1");
    GravaLinhaLogPedix("IniciaDav", "");
    // The line break inside the text is kept as a bare LF; CRLF is added just at the end of the
    // entry. The accented letter goes to the file in Windows-1252.
    GravaLinhaLogPedix("FormCloseQuey", "Usuário solicitou\nFechamento.");

    EXPECT_EQ(Le(Arquivo()), "14/12/2026 09:05:07 - FormCreate 1\r\n"
                             "14/12/2026 09:05:07 - IniciaDav \r\n" +
                                 Utf8ToWin1252("14/12/2026 09:05:07 - FormCloseQuey Usuário solicitou\n"
                                               "Fechamento.\r\n"));
    EXPECT_EQ(Le(temp / "Log" / "13_12_26_Pedix.txt"), "ontem\r\n");
    // Folder and file are open to their owner alone, even though the folder was created here with
    // default rights.
    EXPECT_EQ(fs::status(temp / "Log").permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(Arquivo()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(fs::exists(ArquivoLogErro()));
}

TEST_F(LogPedixTest, PastaCriadaNoPrimeiroDia) {
    GravaLinhaLogPedix("FormCreate", "1");
    EXPECT_EQ(Le(Arquivo()), "14/12/2026 09:05:07 - FormCreate 1\r\n");
}

TEST_F(LogPedixTest, CadaLinhaLevaSuaHoraESeuDia) {
    TDateTime agora = EncodeDateTime(2026, 12, 14, 23, 59, 58, 100);
    // The clock reads agora by reference, so each assignment below moves the time for the next
    // line.
    DefineRelogioLogPedix([&agora] { return agora; });
    GravaLinhaLogPedix("A", "1");
    agora = EncodeDateTime(2026, 12, 14, 23, 59, 58, 900);
    GravaLinhaLogPedix("B", "1");
    // Milliseconds are cut off, not rounded: 23:59:59.999 must stay on the 14th and not become
    // midnight of the 15th.
    agora = EncodeDateTime(2026, 12, 14, 23, 59, 59, 999);
    GravaLinhaLogPedix("C", "1");
    agora = EncodeDateTime(2026, 12, 15, 0, 0, 0, 0);
    GravaLinhaLogPedix("D", "1");
    // The clock steps back over midnight, and the line is appended to the file of the 14th again.
    agora = EncodeDateTime(2026, 12, 14, 23, 59, 59, 0);
    GravaLinhaLogPedix("E", "1");

    EXPECT_EQ(Le(Arquivo()), "14/12/2026 23:59:58 - A 1\r\n"
                             "14/12/2026 23:59:58 - B 1\r\n"
                             "14/12/2026 23:59:59 - C 1\r\n"
                             "14/12/2026 23:59:59 - E 1\r\n");
    EXPECT_EQ(Le(temp / "Log" / "15_12_26_Pedix.txt"), "15/12/2026 00:00:00 - D 1\r\n");
}

TEST_F(LogPedixTest, ArquivoInutilizavelVaiUmaVezAoLogDeErros) {
    // A folder in the file's place fails even for root; a read-only file fails for everybody else.
    fs::create_directories(Arquivo());
    EXPECT_NO_THROW(GravaLinhaLogPedix("LePedido", "1"));
    EXPECT_NO_THROW(GravaLinhaLogPedix("LePedido", "2"));
    // Two writes failed but one entry was made.
    EXPECT_EQ(EntradasLogErro(), 1);
    if (::geteuid() == 0)
        return;

    fs::remove(Arquivo());
    GravaLinhaLogPedix("FormCreate", "1");
    fs::permissions(Arquivo(), fs::perms::owner_read);
    // Without this reset the second kind of failure would go unreported and the count would stay
    // at 1.
    ReiniciaFalhaLogPedix();
    EXPECT_NO_THROW(GravaLinhaLogPedix("LePedido", "1"));
    EXPECT_NO_THROW(GravaLinhaLogPedix("LePedido", "2"));
    EXPECT_EQ(Le(Arquivo()), "14/12/2026 09:05:07 - FormCreate 1\r\n");
    EXPECT_EQ(EntradasLogErro(), 2);
}

TEST_F(LogPedixTest, LigacaoSimbolicaNoLugarDoArquivoOuDaPastaEhRecusada) {
    const fs::path alvo = temp / "alvo.txt";
    std::ofstream(alvo, std::ios::binary) << "intacto";
    fs::create_directory(temp / "Log");
    fs::create_symlink(alvo, Arquivo());
    GravaLinhaLogPedix("FormCreate", "1");
    // The write must not follow the link, or the text would end up in alvo.txt.
    EXPECT_EQ(Le(alvo), "intacto");
    EXPECT_EQ(EntradasLogErro(), 1);

    // The link has to go first, since fs::remove deletes a folder only when it is empty. It
    // removes the link itself and leaves alvo.txt alone.
    fs::remove(Arquivo());
    fs::remove(temp / "Log");
    fs::create_directory(temp / "outra");
    // Now the folder is the link. A check on the log file alone would miss this, because the file
    // would be an ordinary one inside "outra".
    fs::create_symlink(temp / "outra", temp / "Log");
    ReiniciaFalhaLogPedix();
    GravaLinhaLogPedix("FormCreate", "1");
    EXPECT_TRUE(fs::is_empty(temp / "outra"));
    EXPECT_EQ(EntradasLogErro(), 2);
}

TEST_F(LogPedixTest, PastaAbertaAOutrosEhFechada) {
    fs::create_directory(temp / "Log");
    fs::permissions(temp / "Log", fs::perms::all);
    GravaLinhaLogPedix("FormCreate", "1");
    // An existing folder with rights for all is narrowed to its owner, and the line is still
    // written.
    EXPECT_EQ(fs::status(temp / "Log").permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(fs::exists(Arquivo()));
}

} // namespace
