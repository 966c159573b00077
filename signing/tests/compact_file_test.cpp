/*
 * Packs files with TCompactFile, compares the container's bytes with the expected layout, and
 * unpacks it again, whole, damaged or built by hand. One fixture method makes both packers and
 * readers, so password and version agree unless a test asks otherwise, and their messages gather
 * in one list. Expected checksums come from zlib or a literal value rather than from the class
 * itself. The hand-made containers join ContainerStart and Entry, so a change of layout must be
 * carried into those two as well as into the offsets the tests read.
 */
#include "signing/TCompactFile.h"

#include "platform/testsupport/RunProgram.h"

#include "platform/rtl/Streams.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Reads four bytes, lowest first; at + 3 must lie inside s. The casts to uint8_t keep a byte from
// 0x80 up from being sign-extended over the others, and the top byte is widened so that its shift
// does not reach the sign bit of an int.
std::uint32_t Le32(const std::string& s, std::size_t at) {
    return static_cast<std::uint8_t>(s[at]) | static_cast<std::uint8_t>(s[at + 1]) << 8 |
           static_cast<std::uint8_t>(s[at + 2]) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + 3])) << 24;
}

// The same n and seed give the same bytes, so a failure can be repeated.
std::string RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(rng() & 0xFF);
    return s;
}

// 2000 equal lines, which compress well. SizesOfCompressedData recognises this content by its
// first letter, 'I', so the line has to keep it.
std::string RepeatedLines() {
    std::string s;
    for (int i = 0; i < 2000; ++i)
        s += "ITEM 0001 PARAFUSO SEXTAVADO 10MM ZINCADO      UN   1,00\r\n";
    return s;
}

// A container entry written by hand, to feed the reader what the packer never writes.
std::string Entry(const std::string& name, const std::string& data, std::uint32_t crc,
                  const std::string& versao = "003", std::uint16_t nameSize = 0) {
    auto p16 = [](std::string& o, std::uint16_t v) {
        o += static_cast<char>(v & 0xFF);
        o += static_cast<char>(v >> 8);
    };
    auto p32 = [](std::string& o, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            o += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    std::string e;
    // Written lowest byte first, so the file holds FF AA 46 4C, the start
    // FirstBytesFollowTheFormat expects.
    p32(e, 0x4c46aaff);
    p16(e, 0);
    p16(e, 0);
    e += static_cast<char>(119);
    // Zero marks data kept as it is, where CompacteFin writes 1. That is why the two sizes that
    // follow are equal.
    e += '\0';
    p32(e, static_cast<std::uint32_t>(data.size()));
    p32(e, static_cast<std::uint32_t>(data.size()));
    p32(e, 0);
    // The number of files in the container; hand-made ones hold a single entry.
    p32(e, 1);
    p32(e, crc);
    // The length counts the closing zero: "nota.txt" gives 9. A nonzero nameSize is written
    // instead, to state a length that is not the name's.
    p16(e, nameSize ? nameSize : static_cast<std::uint16_t>(name.size() + 1));
    e += name;
    e += '\0';
    // The length again includes the closing zero, 10 + 1 for the fixture's password. The version
    // below has 3 + 1, so versao must be three characters long.
    e += static_cast<char>(11);
    e += std::string("1234567890") + '\0';
    e += static_cast<char>(4);
    e += versao + '\0';
    p16(e, 0);
    return e + data;
}

std::uint32_t Crc(const std::string& s) {
    return static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

// The sizes are given explicitly because a zero byte would end a plain literal. These six bytes
// put the first entry at offset 6, the base of the offsets used below.
const std::string ContainerStart = std::string("NDD\xFF", 4) + std::string(2, '\0');

// Gives each test a folder of its own, with the unpacking target "out" inside it, and removes it
// at the end.
class CompactFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X in place with a unique ending, so it needs a writable
        // buffer, and tmpl holds the final name only after the call.
        std::string tmpl = (fs::temp_directory_path() / "compact_XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        fs::create_directory(dir / "out");
        // Ends in a slash so that tests can form a path as out + name.
        out = (dir / "out").string() + "/";
    }
    void TearDown() override { fs::remove_all(dir); }

    // Makes readers as well as packers. The message handler holds the fixture's this, so the
    // object must not outlive the test.
    TCompactFile Packer(const std::string& versao = "003") {
        TCompactFile c(versao);
        c.Senha = "1234567890";
        c.MostreProgresso = false;
        c.OnMensagem = [this](const std::string& texto, const std::string& titulo) {
            messages.push_back(titulo + ": " + texto);
        };
        return c;
    }

    std::string File(const std::string& name, const std::string& bytes) {
        WriteFileBytes(dir / name, bytes);
        return (dir / name).string();
    }

    std::vector<std::string> OutFiles() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir / "out"))
            names.push_back(e.path().filename().string());
        // Directory order is unspecified; sorting lets tests compare with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir;
    std::string out;
    std::vector<std::string> messages;
};

TEST_F(CompactFileTest, TwoFilesRoundTripByteIdenticalInBothMethods) {
    std::string text = File("lista.txt", RepeatedLines());
    std::string random = File("dados.bin", RandomBytes(100003, 7));
    // Method 0 stores the data as it is, method 1 compresses it; the container must unpack alike.
    for (int method = 0; method < 2; ++method) {
        SCOPED_TRACE(method);
        std::string cpt = (dir / "pacote.cpt").string();
        TCompactFile packer = Packer();
        packer.Files.Add(text);
        packer.Files.Add(random);
        method == 0 ? packer.CompacteStore(cpt) : packer.CompacteFin(cpt);

        TCompactFile reader = Packer();
        // Without this the files get temporary names, as TemporaryNamesShareOneBaseName shows, and
        // out + name would not exist.
        reader.CriarAquivoTMP = false;
        ASSERT_TRUE(reader.Descompacte(cpt, out.substr(0, out.size() - 1))); // delimiter added by the reader
        EXPECT_TRUE(messages.empty());
        ASSERT_EQ(reader.FilesExtractOrigem.Count(), 2);
        // The files were added with full paths, but the reader lists them by bare name.
        EXPECT_EQ(reader.FilesExtractOrigem[0], "lista.txt");
        EXPECT_EQ(reader.FilesExtractDestino[1], out + "dados.bin");
        for (const auto& [orig, name] : {std::pair{text, "lista.txt"}, std::pair{random, "dados.bin"}}) {
            auto r = korvel::test::RunProgram({"cmp", orig, out + name});
            EXPECT_EQ(r.ExitCode, 0) << r.Output;
        }
        // Emptied so that the second method cannot pass on files the first one left.
        fs::remove_all(dir / "out");
        fs::create_directory(dir / "out");
    }
}

TEST_F(CompactFileTest, FirstBytesFollowTheFormat) {
    std::string two = File("dois.txt", "  "); // both bytes predicted by the initial table of spaces
    std::string abc = File("abc.txt", "abc");
    std::string cpt = (dir / "p.cpt").string();
    TCompactFile packer = Packer();
    packer.Files.Add(two);
    packer.Files.Add(abc);
    packer.CompacteFin(cpt);
    std::string bytes = ReadFileBytes(cpt);

    ASSERT_EQ(bytes.substr(0, 6), ContainerStart);
    // Offsets in head count from the entry's start: compressed size at 10, original size at 14,
    // number of files at 22, checksum at 26, name length at 30.
    std::string head = bytes.substr(6, 34);
    EXPECT_EQ(head.substr(0, 10), std::string("\xFF\xAA\x46\x4C\0\0\0\0\x77\x01", 10));
    EXPECT_EQ(Le32(head, 10), 1u); // one flag byte, no literal
    EXPECT_EQ(Le32(head, 14), 2u);
    EXPECT_EQ(Le32(head, 22), 2u); // files in the container
    EXPECT_EQ(Le32(head, 26), Crc("  "));
    std::size_t nameSize = static_cast<std::uint8_t>(head[30]) | static_cast<std::uint8_t>(head[31]) << 8;
    EXPECT_EQ(nameSize, two.size() + 1);
    // Six bytes of container start and 32 of fixed fields come before the name.
    std::size_t at = 6 + 32;
    EXPECT_EQ(bytes.substr(at, nameSize), two + '\0');
    at += nameSize;
    // 19 bytes: a length and eleven for the password, a length and four for the version, two
    // zeros. The literal is split after "\x0B" because a hexadecimal escape would swallow the
    // digits that follow it.
    EXPECT_EQ(bytes.substr(at, 19), std::string("\x0B"
                                                "1234567890\0"
                                                "\x04"
                                                "003\0"
                                                "\0\0",
                                                19));
    at += 19;
    // The two lowest bits are set, one for each predicted space, so no literal follows and the
    // next entry starts right after.
    EXPECT_EQ(bytes.substr(at, 1), "\x03");
    at += 1;
    // "abc": nothing predicted, one flag byte of zero and three literals
    EXPECT_EQ(Le32(bytes, at + 10), 4u);
    // The CRC-32 of "abc" as a literal, so that it does not lean on the same zlib call as the
    // check above.
    EXPECT_EQ(Le32(bytes, at + 26), 0x352441C2u);
    EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("\0abc", 4));
}

TEST_F(CompactFileTest, SizesOfCompressedData) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {{"vazio.txt", ""}, {"linhas.txt", RepeatedLines()}, {"acaso.bin", RandomBytes(8000, 3)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string cpt = (dir / "p.cpt").string();
        TCompactFile packer = Packer();
        packer.Files.Add(File(c.name, c.bytes));
        packer.CompacteFin(cpt);
        std::string bytes = ReadFileBytes(cpt);
        // The only entry starts at 6, with its compressed size 10 bytes further on and its
        // checksum 26.
        std::uint32_t compressed = Le32(bytes, 6 + 10);
        EXPECT_EQ(Le32(bytes, 6 + 26), Crc(c.bytes));
        if (c.bytes.empty())
            EXPECT_EQ(compressed, 0u);
        else if (c.bytes[0] == 'I')
            EXPECT_LT(compressed, c.bytes.size() / 2);
        else {
            // one flag byte per eight bytes; a random byte is rarely predicted
            EXPECT_LE(compressed, c.bytes.size() + c.bytes.size() / 8);
            // For 8000 bytes the flags add 1000, so the size must lie from 8901 to 9000: a
            // predicted byte saves its literal, and fewer than 100 may be.
            EXPECT_GT(compressed, c.bytes.size() + c.bytes.size() / 8 - 100);
        }
        TCompactFile reader = Packer();
        reader.CriarAquivoTMP = false;
        ASSERT_TRUE(reader.Descompacte(cpt, out));
        EXPECT_EQ(ReadFileBytes(out + c.name), c.bytes);
    }
}

TEST_F(CompactFileTest, DamagedContainerFailsAndLeavesNoFile) {
    std::string content = RepeatedLines();
    std::string cpt = (dir / "p.cpt").string();
    for (int method = 0; method < 2; ++method) {
        SCOPED_TRACE(method);
        TCompactFile packer = Packer();
        packer.Files.Add(File("nota.txt", content));
        method == 0 ? packer.CompacteStore(cpt) : packer.CompacteFin(cpt);
        std::string good = ReadFileBytes(cpt);

        std::string changed = good;
        // Even compressed, the content takes over 14000 bytes, since the flags alone need one byte
        // in eight. The byte 1000 before the end is therefore data and not a header field.
        changed[good.size() - 1000] ^= 0x20;
        std::string cut = good.substr(0, good.size() - 10);
        for (bool damaged : {true, false}) {
            WriteFileBytes(cpt, damaged ? changed : cut);
            std::vector<std::string> infos;
            TCompactFile reader = Packer();
            reader.CriarAquivoTMP = false;
            reader.OnFileInfo = [&](TCompactFile&, const std::string& nome, const std::string& erro) {
                infos.push_back(nome + "|" + erro);
            };
            EXPECT_FALSE(reader.Descompacte(cpt, out));
            EXPECT_TRUE(OutFiles().empty());
            EXPECT_EQ(reader.FilesExtractDestino.Count(), 0);
            // A checksum mismatch is reported for the file under its stored name, here the full
            // path it was packed from. A container that ends too early fails without any such
            // report.
            if (damaged)
                EXPECT_EQ(infos, std::vector<std::string>{dir.string() + "/nota.txt|Crc ERROR!!!"});
            else
                EXPECT_TRUE(infos.empty());
        }
    }
}

TEST_F(CompactFileTest, RefusedContainers) {
    std::string cpt = (dir / "p.cpt").string();
    {
        // Packed as version 002, which the reader of version 003 below must refuse.
        TCompactFile vendalo = Packer(TCompactFile::VersaoVendalo);
        vendalo.Files.Add(File("a.txt", "abc"));
        vendalo.CompacteStore(cpt);
    }
    TCompactFile guardela = Packer();
    EXPECT_FALSE(guardela.Descompacte(cpt, out));
    EXPECT_FALSE(guardela.Descompacte((dir / "nao_existe.cpt").string(), out));
    WriteFileBytes(dir / "x.cpt", "PK\x03\x04 not ours");
    EXPECT_FALSE(guardela.Descompacte((dir / "x.cpt").string(), out));
    // One message for each refusal, in the order of the calls: wrong version, missing file, wrong
    // first bytes.
    EXPECT_EQ(messages,
              (std::vector<std::string>{"Error: Este formato foi salvo com uma versão: 002, diferente da atual: 003",
                                        "Error: Arquivo não encontrado", "Error: Não é um arquivo válido!"}));
    EXPECT_TRUE(OutFiles().empty());

    // The same container opens for a reader of its own version, so nothing but the version was in
    // the way.
    TCompactFile vendaloReader = Packer(TCompactFile::VersaoVendalo);
    vendaloReader.CriarAquivoTMP = false;
    EXPECT_TRUE(vendaloReader.Descompacte(cpt, out));
    EXPECT_EQ(ReadFileBytes(out + "a.txt"), "abc");
}

TEST_F(CompactFileTest, UnsafeEntryNamesAreRefused) {
    struct Case {
        std::string name;
        std::uint16_t nameSize;
    };
    // A nameSize of 0 lets Entry write the name's true length. The names climb upwards with either
    // separator, end in a separator and so name no file, or are too long.
    const Case cases[] = {
        {"..", 0},     {"sub/../../fora.txt", 0},  {"..\\..\\fora.txt", 0},
        {"pasta/", 0}, {std::string(300, 'a'), 0}, {"curto.txt", 257}, // a size beyond the 256 bytes the field may hold
    };
    std::string cpt = (dir / "p.cpt").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string entry = Entry(c.name, "conteudo", Crc("conteudo"), "003", c.nameSize);
        if (c.nameSize)
            entry.insert(38 + c.name.size() + 1, std::string(c.nameSize - c.name.size() - 1, '\0'));
        WriteFileBytes(cpt, ContainerStart + entry);
        // Temporary names must not let a bad entry through either, so both ways of naming are
        // tried.
        for (bool tmp : {false, true}) {
            TCompactFile reader = Packer();
            reader.CriarAquivoTMP = tmp;
            EXPECT_FALSE(reader.Descompacte(cpt, out));
        }
        EXPECT_TRUE(OutFiles().empty());
        // From "out", the name "sub/../../fora.txt" would lead here.
        EXPECT_FALSE(fs::exists(dir / "fora.txt"));
    }
    // A folder part in the name is only the packer's original path: the file lands in the target folder.
    WriteFileBytes(cpt, ContainerStart + Entry("C\\temp\\..x\\nota.txt", "ok", Crc("ok")));
    TCompactFile reader = Packer();
    reader.CriarAquivoTMP = false;
    // "..x" merely begins with two dots and is no step upwards, so this name has to be accepted.
    ASSERT_TRUE(reader.Descompacte(cpt, out));
    EXPECT_EQ(OutFiles(), std::vector<std::string>{"nota.txt"});
}

TEST_F(CompactFileTest, TemporaryNamesShareOneBaseName) {
    std::string cpt = (dir / "p.cpt").string();
    TCompactFile packer = Packer();
    packer.Files.Add(File("nota.pdf", "pdf"));
    packer.Files.Add(File("nota.xml", "xml"));
    packer.Files.Add(File("outra.xml", "outra"));
    packer.CompacteFin(cpt);

    // CriarAquivoTMP keeps its default here, which is what makes the reader choose temporary
    // names.
    TCompactFile reader = Packer();
    ASSERT_TRUE(reader.Descompacte(cpt, out));
    ASSERT_EQ(reader.FilesExtractDestino.Count(), 3);
    fs::path pdf = reader.FilesExtractDestino[0];
    fs::path xml = reader.FilesExtractDestino[1];
    fs::path outra = reader.FilesExtractDestino[2];
    EXPECT_EQ(pdf.parent_path(), fs::path(out).parent_path());
    // Files that differ only in extension belong together and get the same temporary base; "outra"
    // gets another one.
    EXPECT_EQ(pdf.stem(), xml.stem());
    EXPECT_NE(pdf.stem(), outra.stem());
    EXPECT_EQ(pdf.stem().string()[0], 't');
    EXPECT_EQ(pdf.extension(), ".pdf");
    EXPECT_EQ(xml.extension(), ".xml");
    EXPECT_EQ(ReadFileBytes(pdf), "pdf");
    EXPECT_EQ(ReadFileBytes(xml), "xml");
    EXPECT_EQ(ReadFileBytes(outra), "outra");
    // The real name stays available at the same index as the temporary one.
    EXPECT_EQ(reader.FilesExtractOrigem[2], "outra.xml");
}

TEST_F(CompactFileTest, StoredNames) {
    TCompactFile packer = Packer();
    // Old and new name are both without extension; the file's own extension is kept, as the third
    // check shows.
    packer.FilesNovoNome.Add("relatorio=Relatorio123");
    // The drive letter and its colon are dropped, while a colon elsewhere in a path stays.
    EXPECT_EQ(packer.NomeArmazenado("C:\\Temp\\nota.pdf"), "\\Temp\\nota.pdf");
    EXPECT_EQ(packer.NomeArmazenado("/tmp/a:b/nota.pdf"), "/tmp/a:b/nota.pdf");
    EXPECT_EQ(packer.NomeArmazenado("/tmp/relatorio.pdf"), "Relatorio123.pdf");

    // The stored name is the 8-bit text; a name outside Windows-1252 is refused.
    std::string cpt = (dir / "p.cpt").string();
    packer.Files.Add(File("ação.txt", "x"));
    packer.CompacteStore(cpt);
    // One byte each for "ç" (E7) and "ã" (E3). Unpacking must turn them back into the UTF-8 name
    // on disk.
    EXPECT_NE(ReadFileBytes(cpt).find("a\xE7\xE3o.txt"), std::string::npos);
    TCompactFile reader = Packer();
    reader.CriarAquivoTMP = false;
    ASSERT_TRUE(reader.Descompacte(cpt, out));
    EXPECT_EQ(OutFiles(), std::vector<std::string>{"ação.txt"});

    TCompactFile other = Packer();
    // The literal is split because "d" is a hexadecimal digit and would be read as part of the
    // escape before it.
    other.Files.Add(File("\xC5\x82\xC3\xB3"
                         "d\xC5\xBA.txt",
                         "x")); // Polish letters
    EXPECT_THROW(other.CompacteStore(cpt), ECompactError);
    // The container packed above lay at this same path, so after the failure the old one is gone
    // as well.
    EXPECT_FALSE(fs::exists(cpt));
    TCompactFile missing = Packer();
    // A missing origin throws when packing, unlike the reader, which answers false and sends a
    // message.
    missing.Files.Add((dir / "nao_existe.txt").string());
    EXPECT_THROW(missing.CompacteFin(cpt), ECompactError);
}

} // namespace
