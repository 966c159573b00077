/*
 * Stores a source file in a public folder through TkvSalvaArqServidor and checks the results in a
 * real temporary tree. Plain copies are compared with the cmp command; packed ones are first
 * extracted through TCompactFile. The fixture gives each test a new folder holding the source
 * `local`, while `root` starts out as a path that does not exist yet. Within a test the order of
 * the stores matters, because a copy left behind decides the number that the next one gets.
 */
#include "signing/TCompactFile.h"
#include "signing/TkvSalvaArqServidor.h"

#include "signing/tests/support/SigningTestSupport.h"

#include "platform/rtl/TDateTime.h"
#include "platform/testsupport/RunProgram.h"

#include "platform/rtl/Streams.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Gives the year/month/day levels of a dated folder, zero-padded, so 7 March 2024 becomes
// 2024/03/07.
std::string Today() {
    int y = 0, m = 0, d = 0;
    DecodeDate(Date(), y, m, d);
    return fmt::format("{:04d}/{:02d}/{:02d}", y, m, d);
}

class FileStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        korvel::test::UseDevelopmentSigningSettings();
        std::string tmpl = (fs::temp_directory_path() / "store_XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer itself, so `dir` can only be taken from `tmpl`
        // after the call has succeeded.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        root = (dir / "publico").string();
        local = (dir / "nota.pdf").string();
        WriteFileBytes(local, "%PDF-1.4 nota fiscal\n" + std::string(5000, 'x'));
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
    std::string root;
    std::string local;
};

TEST_F(FileStoreTest, SameNameThreeTimesIsNumberedUnderDatedFolders) {
    struct Case {
        const char* sub;
        bool packed;
        std::string rootGiven;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"Emails", false, "", {"nota.pdf", "nota1.pdf", "nota2.pdf"}},
        {"Emails", true, "", {"nota.pdf.cpt", "nota1.pdf.cpt", "nota2.pdf.cpt"}},
        {"  ", false, "/", {"nota.pdf", "nota1.pdf", "nota2.pdf"}}, // blank sub-folder, root with a delimiter
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sub) + (c.packed ? " packed" : ""));
        // Without the root, the first store of each case has to create it, and files from one case
        // cannot influence the numbering of the next.
        fs::remove_all(root);
        TPathArquivosFixo kvCfg(root + c.rootGiven);
        // A blank sub-folder adds no level of its own, so the third case expects the date directly
        // under the root.
        std::string prefix = (std::string(c.sub) == "Emails" ? "Emails/" : "") + Today() + "/";
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            TkvSalvaArqServidor store(&kvCfg, c.sub, local, c.packed, true);
            // Only the second store asks for the full path. For i = 1 the result is root, "/",
            // prefix and nota1.pdf, while the others are relative to the root. In the third case
            // the root already ends in "/", and the result must still hold a single delimiter
            // there.
            bool full = i == 1;
            EXPECT_EQ(store.SalvarNoServidor(full), (full ? root + "/" : "") + prefix + c.names[i]);
        }
        TkvSalvaArqServidor replacing(&kvCfg, c.sub, local, c.packed, true);
        // With renaming off, the fourth store reuses the first name instead of moving on to
        // nota3.pdf, and the numbered copies stay where they are.
        replacing.MudarNomeSeExistir = false;
        EXPECT_EQ(replacing.SalvarNoServidor(false), prefix + c.names[0]);
        for (const auto& name : c.names)
            EXPECT_TRUE(fs::is_regular_file(root + "/" + prefix + name)) << name;
        if (!c.packed) {
            auto r = korvel::test::RunProgram({"cmp", local, root + "/" + prefix + c.names[2]});
            EXPECT_EQ(r.ExitCode, 0) << r.Output;
        }
    }
}

TEST_F(FileStoreTest, PackedCopyExtractsToTheFileUnderItsStoredName) {
    TPathArquivosFixo kvCfg(root);
    // The last argument is false here, which leaves out the dated folder, so the stored path is
    // just the name.
    TkvSalvaArqServidor first(&kvCfg, "", local, true, false);
    ASSERT_EQ(first.SalvarNoServidor(false), "nota.pdf.cpt");
    TkvSalvaArqServidor second(&kvCfg, "", local, true, false);
    ASSERT_EQ(second.SalvarNoServidor(false), "nota1.pdf.cpt");

    std::string cpt = ReadFileBytes(root + "/nota1.pdf.cpt");
    EXPECT_EQ(cpt.substr(0, 4), "NDD\xFF");
    // The explicit length of 4 keeps the zero byte in the searched text; without it the search
    // would accept "003" followed by anything.
    EXPECT_NE(cpt.find(std::string("003\0", 4)), std::string::npos);

    fs::create_directory(dir / "saida");
    TCompactFile reader;
    reader.CriarAquivoTMP = false;
    ASSERT_TRUE(reader.Descompacte(root + "/nota1.pdf.cpt", (dir / "saida").string()));
    ASSERT_EQ(reader.FilesExtractOrigem.Count(), 1);
    // The second archive is the one read because its name differs from the source: the entry must
    // come out as nota1.pdf, not nota.pdf.
    EXPECT_EQ(reader.FilesExtractOrigem[0], "nota1.pdf");
    auto r = korvel::test::RunProgram({"cmp", local, (dir / "saida" / "nota1.pdf").string()});
    EXPECT_EQ(r.ExitCode, 0) << r.Output;
    // the temporary copy does not stay behind
    EXPECT_FALSE(fs::exists(fs::temp_directory_path() / "nota1.pdf"));

    // Vendalo's older form writes version "002"
    TkvSalvaArqServidor vendalo(&kvCfg, "", local, true, false, TCompactFile::VersaoVendalo);
    EXPECT_EQ(vendalo.SalvarNoServidor(false), "nota2.pdf.cpt");
    // The store succeeds and takes the next number, but the reader, used with its own default
    // version, answers false rather than extracting.
    EXPECT_FALSE(reader.Descompacte(root + "/nota2.pdf.cpt", (dir / "saida").string()));
}

TEST_F(FileStoreTest, RefusalsAndFailuresAreReported) {
    TPathArquivosFixo kvCfg(root);
    TPathArquivosFixo blank("   ");
    struct Case {
        IPathArquivos* session;
        std::string sub;
        std::string file;
        std::string message;
    };
    const Case cases[] = {
        {nullptr, "", local, "Informe um objeto Session."},
        {&kvCfg, "", "  ", "Informe um arquivo para a copia."},
        {&kvCfg, "", local + ".x", "Arquivo inexistente. Arquivo: \r\n" + local + ".x"},
        {&blank, "", local, "Informe um caminho público em KV_CFG.PATH_ARQUIVOS."},
        {&kvCfg, "../fora", local, "Subdiretório inválido para os Arquivos: ../fora"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Construction stands outside the try block, so even a null session must be accepted here
        // and refused only by SalvarNoServidor.
        TkvSalvaArqServidor store(c.session, c.sub, c.file, false, true);
        try {
            store.SalvarNoServidor(true);
            // Reached only when the call returns normally; without it a missing refusal would pass
            // unnoticed.
            ADD_FAILURE() << "no refusal";
        } catch (const ESalvaArqServidor& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    // From the root, "../fora" leads to a sibling of `publico`, so this shows that the refusal
    // came before any folder was made.
    EXPECT_FALSE(fs::exists(dir / "fora"));

    // A root that cannot be created.
    WriteFileBytes(dir / "arquivo", "x");
    // The parent of this root is a regular file, so creating the directory fails whatever rights
    // the test runs with.
    TPathArquivosFixo underFile((dir / "arquivo" / "raiz").string());
    TkvSalvaArqServidor store(&underFile, "", local, false, true);
    try {
        store.SalvarNoServidor(true);
        ADD_FAILURE() << "no refusal";
    } catch (const ESalvaArqServidor& e) {
        EXPECT_EQ(e.Message(), "Erro ao criar o diretório público para os Arquivos. Caminho Atual: \r\n" +
                                   (dir / "arquivo" / "raiz").string());
    }

    // A copy that fails is an error, not a stored path.
    fs::create_directories(root + "/nota.pdf");
    // A directory occupies the target name, and with renaming off the store cannot step aside to
    // nota1.pdf, so the copy has to fail.
    TkvSalvaArqServidor blocked(&kvCfg, "", local, false, false);
    blocked.MudarNomeSeExistir = false;
    EXPECT_THROW(blocked.SalvarNoServidor(true), ESalvaArqServidor);
}

TEST_F(FileStoreTest, NumberingOfTakenNames) {
    fs::create_directories(root + "/a.b");
    for (const char* taken :
         {"a.b/nota.pdf", "a.b/nota1.pdf", "a.b/leia", "a.b/x.pdf.cps", "a.b/x1.pdf.cps", "a.b/y.CPS"})
        WriteFileBytes(root + "/" + taken, "");
    EXPECT_EQ(TkvSalvaArqServidor::NumeraArquivo(root, "a.b/nota.pdf"), "a.b/nota2.pdf");
    // The only dot is in the folder name and must not be taken for an extension, so the number
    // goes at the very end.
    EXPECT_EQ(TkvSalvaArqServidor::NumeraArquivo(root, "a.b/leia"), "a.b/leia1");
    // The number goes before both extensions: x and x1 are taken, which leaves x2.pdf.cps.
    EXPECT_EQ(TkvSalvaArqServidor::NumeraArquivoCompactado(root, "a.b/x.pdf.cps"), "a.b/x2.pdf.cps");
    // The packed extension is recognised in capitals and written back in lower case.
    EXPECT_EQ(TkvSalvaArqServidor::NumeraArquivoCompactado(root, "a.b/y.CPS"), "a.b/y1.cps");
    // Another extension gives way to .cpt. The number is 1 although nota.pdf.cpt is not taken, and
    // the existing nota1.pdf does not count because it lacks the packed extension.
    EXPECT_EQ(TkvSalvaArqServidor::NumeraArquivoCompactado(root, "a.b/nota.pdf.zip"), "a.b/nota1.pdf.cpt");
}

} // namespace
