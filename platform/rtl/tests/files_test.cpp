/*
 * Checks encodings, checksums, path handling, streams, INI files and zip archives against known
 * values and real files. Tests that work on text alone stand by themselves; those that need a disk
 * use a fixture with a temporary folder. Where a file is written and then read back, the writer
 * usually sits in an inner scope, so that it is closed before the reader opens the path. INI and
 * stream results are compared byte for byte, since encoding and line ends are part of what is
 * checked. The error tests need the Linux devices /proc/self/mem and /dev/full.
 */
#include "platform/rtl/Base64.h"
#include "platform/rtl/Crc16.h"
#include "platform/rtl/Crc32.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TIniFile.h"
#include "platform/rtl/TempFile.h"
#include "platform/rtl/Zip.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

class RtlFilesTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so tests do not see each other's
    // files. File names are appended straight to dir.Path(), which therefore has to end in a
    // slash.
    TTempDirectory dir{"rtltest"};
};

TEST(Base64, Vectors) {
    // The lengths run through both kinds of padding and none. The last case gives its length
    // explicitly because it ends in a zero byte, and its result uses the "/" of the alphabet.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xFF\xFE\x00", 3), "//4A"},
    };
    for (const auto& [bytes, enc] : cases) {
        EXPECT_EQ(EncodeBase64(bytes), enc);
        EXPECT_EQ(DecodeBase64(enc), bytes);
    }
    // Line breaks inside the text are skipped, while a character outside the alphabet raises.
    EXPECT_EQ(DecodeBase64("Zm9v\r\nYmFy"), "foobar");
    EXPECT_THROW(DecodeBase64("Zm9v*"), EConvertError);
}

TEST(Crc16Arc, KnownValues) {
    EXPECT_EQ(Crc16Arc("123456789"), 47933); // 0xBB3D
    EXPECT_EQ(Crc16Arc(""), 0);
    // A byte above 0x7F, which is negative where char is signed and must still count as 255.
    EXPECT_EQ(Crc16Arc("\xFF"), 0x4040);
}

TEST(Crc32, KnownValues) {
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(Crc32(""), 0u);
    // The second argument continues an earlier checksum, so a text taken in two parts gives the
    // value of the whole.
    EXPECT_EQ(Crc32("56789", Crc32("1234")), 0xCBF43926u);
}

TEST(Paths, NameParts) {
    EXPECT_EQ(ExtractFileName("/a/b/c.txt"), "c.txt");
    EXPECT_EQ(ExtractFileName("C:\\x\\y.DLL"), "y.DLL");
    EXPECT_EQ(ExtractFilePath("/a/b/c.txt"), "/a/b/");
    EXPECT_EQ(ExtractFileDir("/a/b/c.txt"), "/a/b");
    // A dot in a folder name does not start an extension; for the same reason ChangeFileExt below
    // appends to "/a.d/b" instead of cutting at the dot.
    EXPECT_EQ(ExtractFileExt("/a/b.c/d"), "");
    EXPECT_EQ(ExtractFileExt("x.tar.GZ"), ".GZ");
    EXPECT_EQ(ChangeFileExt("/a/b.txt", ".zip"), "/a/b.zip");
    EXPECT_EQ(ChangeFileExt("/a.d/b", ".zip"), "/a.d/b.zip");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/a/"), "/a");
    EXPECT_TRUE(MatchesMask("SQL01.LOG", "sql*.log"));
    // The mask has to match from the first character, so a leading X is enough to fail.
    EXPECT_FALSE(MatchesMask("XSQL.LOG", "SQL*.LOG"));
    EXPECT_EQ(TempDirectory().back(), '/');
    EXPECT_TRUE(DirectoryExists(ExecutableDirectory()));
    EXPECT_TRUE(DirectoryExists(ModuleDirectory()));
}

TEST_F(RtlFilesTest, TempFilesAreUniqueAndPrivate) {
    // Declared outside the scope because the names are needed after the objects that own the files
    // are gone.
    std::string a, b;
    {
        TTempFile t1("kvx"), t2("kvx", ".tmp");
        a = t1.Path();
        b = t2.Path();
        EXPECT_NE(a, b);
        EXPECT_TRUE(FileExists(a));
        EXPECT_EQ(ExtractFileExt(b), ".tmp");
        struct stat st {};
        ASSERT_EQ(stat(a.c_str(), &st), 0);
        // The mask strips the file type bits; what remains must let the owner read and write and
        // give others nothing.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    // Leaving the scope destroyed both objects, and their files have to go with them.
    EXPECT_FALSE(FileExists(a));
    EXPECT_FALSE(FileExists(b));
}

TEST_F(RtlFilesTest, StreamsRoundTrip) {
    std::string path = dir.Path() + "s.bin";
    {
        TFileStream f(path, fmCreate);
        f.WriteString("abc");
        // The length is explicit because the text begins with a zero byte, at which a plain
        // literal would end.
        f.WriteString(std::string("\0d", 2));
    }
    EXPECT_EQ(FileSize(path), 5);
    TMemoryStream m;
    m.LoadFromFile(path);
    EXPECT_EQ(m.Size(), 5);
    char buf[2];
    m.Seek(1, soBeginning);
    m.ReadBuffer(buf, 2);
    EXPECT_EQ(std::string(buf, 2), "bc");
    // The position is 3 of 5, so two bytes remain. ReadBuffer demands the full count and raises,
    // unlike Read, which may return fewer.
    EXPECT_THROW(m.ReadBuffer(buf, 5), EStreamError);
    EXPECT_THROW(TFileStream(dir.Path() + "none", fmOpenRead), EFOpenError);
    EXPECT_EQ(ReadFileBytes(path), std::string("abc\0d", 5));
}

TEST_F(RtlFilesTest, IniFileRoundTrip) {
    std::string path = dir.Path() + "VENDALO.INI";
    WriteFileBytes(path, "; comentário\r\n[Geral]\r\nServidor = db01 \r\n\r\n[Outra]\r\nX=1\r\n");
    {
        TIniFile ini(path);
        // Section and key names match without regard to case, and the spaces around the value are
        // dropped.
        EXPECT_EQ(ini.ReadString("geral", "SERVIDOR", "?"), "db01");
        EXPECT_EQ(ini.ReadString("Geral", "Nada", "padrão"), "padrão");
        EXPECT_EQ(ini.ReadInteger("OUTRA", "x", 0), 1);
        ini.WriteString("GERAL", "Banco", "Ação");
        ini.WriteBool("Nova", "Ativo", true);
        ini.WriteFloat("Nova", "Taxa", 1.5);
        ini.WriteInteger("outra", "X", 7);
    }
    // The headings keep the case they had in the file although the writes spelled them
    // differently. A new key goes to the end of its section, before the blank line, and a new
    // section to the end of the file. The file has no UTF-8 mark, so "Ação" is stored as
    // Windows-1252 bytes; the decimal sign is a comma.
    EXPECT_EQ(ReadFileBytes(path), "; comentário\r\n[Geral]\r\nServidor=db01\r\nBanco=A\xE7\xE3o\r\n\r\n"
                                   "[Outra]\r\nX=7\r\n\r\n[Nova]\r\nAtivo=1\r\nTaxa=1,5\r\n");
    // A second object has to get its values from the disk, which shows that the writes arrived
    // there.
    TIniFile again(path);
    EXPECT_EQ(again.ReadString("Geral", "Banco", ""), "Ação");
    EXPECT_TRUE(again.ReadBool("Nova", "Ativo", false));
    EXPECT_DOUBLE_EQ(again.ReadFloat("Nova", "Taxa", 0), 1.5);
    TStringList keys;
    again.ReadSection("Geral", keys);
    EXPECT_EQ(keys.CommaText(), "Servidor,Banco");
    // The list is reused: ReadSections replaces the keys it held instead of adding to them.
    again.ReadSections(keys);
    EXPECT_EQ(keys.CommaText(), "Geral,Outra,Nova");
    again.DeleteKey("Geral", "servidor");
    again.EraseSection("Outra");
    EXPECT_FALSE(again.ValueExists("Geral", "Servidor"));
    // Opens the file anew, so the removal must have reached the disk and not just the object in
    // memory.
    EXPECT_FALSE(TIniFile(path).SectionExists("Outra"));
    // A missing file is no error; reads fall back to the default.
    EXPECT_EQ(TIniFile(dir.Path() + "missing.ini").ReadString("a", "b", "d"), "d");
}

TEST_F(RtlFilesTest, IniInMemoryNeverTouchesAFile) {
    TIniFile ini = TIniFile::FromText("[Geral]\nServidor = db01\r\n\r\n[Loja]\r\nNome=João\r\n");
    EXPECT_TRUE(ini.InMemory());
    EXPECT_EQ(ini.ReadString("geral", "servidor", "?"), "db01");
    EXPECT_EQ(ini.ReadString("Loja", "Nome", ""), "João");
    ini.WriteString("Loja", "Caixa", "01");
    ini.WriteString("Nova", "X", "1");
    // There is no file to load again, so the two writes above must still be there afterwards.
    ini.Reload();
    // The input mixes bare line feeds with full line ends; the text comes out with CR LF
    // throughout.
    EXPECT_EQ(ini.Text(), "[Geral]\r\nServidor=db01\r\n\r\n[Loja]\r\nNome=João\r\nCaixa=01\r\n[Nova]\r\nX=1\r\n");
}

TEST_F(RtlFilesTest, ZipAddAndExtract) {
    std::string src = dir.Path() + "dados.txt";
    // A thousand equal bytes, so that compression must show in the archive's size below.
    WriteFileBytes(src, std::string(1000, 'x'));
    std::string zipPath = dir.Path() + "a.zip";
    {
        TZipFile z(zipPath, TZipFile::Mode::Update);
        z.AddFile(src, "dados.txt");
        z.AddBytes("sub/b.XML", "<a/>");
        z.Close();
    }
    EXPECT_LT(FileSize(zipPath), 1000);
    TZipFile r(zipPath, TZipFile::Mode::Read);
    EXPECT_EQ(r.EntryNames(), (std::vector<std::string>{"dados.txt", "sub/b.XML"}));
    // The target folder is created first, but not "sub": extracting the second entry has to make
    // that folder itself.
    ForceDirectories(dir.Path() + "out");
    auto files = r.ExtractAll(dir.Path() + "out");
    ASSERT_EQ(files.size(), 2u);
    // The written paths come in the order of the entries, so index 1 is the XML file.
    EXPECT_EQ(ReadFileBytes(files[1]), "<a/>");
    EXPECT_THROW(TZipFile(dir.Path() + "none.zip", TZipFile::Mode::Read), EInOutError);
}

TEST_F(RtlFilesTest, ZipRefusesEntriesLeavingTheFolder) {
    std::string zipPath = dir.Path() + "evil.zip";
    {
        TZipFile z(zipPath, TZipFile::Mode::Update);
        // Adding such a name is accepted; the refusal comes on extraction. From "out" the entry
        // would land in the test's own folder, which is where the last check looks for it.
        z.AddBytes("../escape.txt", "x");
        z.Close();
    }
    TZipFile r(zipPath, TZipFile::Mode::Read);
    ForceDirectories(dir.Path() + "out");
    EXPECT_THROW(r.ExtractAll(dir.Path() + "out"), EInOutError);
    EXPECT_FALSE(FileExists(dir.Path() + "escape.txt"));
}

TEST_F(RtlFilesTest, InMemoryArchiveOfOneEntryAndItsSizeLimit) {
    const std::string texto(5000, 'a');
    const std::string zip = ZipBytesOneEntry("Enviar.xml", texto);
    EXPECT_LT(zip.size(), texto.size()); // deflated
    EXPECT_EQ(ZipBytesFirstEntry(zip, {.MaxTotalSize = 5000}), texto);
    // The limit is inclusive: 5000 bytes pass a limit of 5000 and fail one of 4999.
    EXPECT_THROW(ZipBytesFirstEntry(zip, {.MaxTotalSize = 4999}), EInOutError);
    // The same bytes read from disk show the one entry.
    WriteFileBytes(dir.Path() + "m.zip", zip);
    TZipFile r(dir.Path() + "m.zip", TZipFile::Mode::Read);
    EXPECT_EQ(r.EntryNames(), std::vector<std::string>{"Enviar.xml"});
    EXPECT_THROW(ZipBytesFirstEntry("não é zip", {.MaxTotalSize = 100}), EInOutError);
    // An empty entry adds nothing to the total, so even a limit of 0 lets it through.
    EXPECT_EQ(ZipBytesFirstEntry(ZipBytesOneEntry("vazio.xml", ""), {.MaxTotalSize = 0}), "");
}

TEST_F(RtlFilesTest, UnpackingKeepsToItsLimitsAndLeavesNothingWhenRefused) {
    // 20 MiB of zeros deflate to about 20 KB: far more than 200 times their packed size.
    const std::string bomba = ZipBytesOneEntry("zeros.bin", std::string(20u << 20, '\0'));
    // Below 100000 packed bytes, 200 times the size is under 20000000, less than the 20971520
    // unpacked, so the ratio limit is bound to be passed.
    ASSERT_LT(bomba.size(), 100000u);
    WriteFileBytes(dir.Path() + "bomba.zip", bomba);
    // Each case is built to trip one limit. The total size case raises MaxRatio to 100000, as
    // otherwise the ratio could refuse the same archive first; 1u << 20 is the 1048576 quoted in
    // its message.
    const struct {
        const char* Caso;
        std::string Arquivo;
        TZipLimits Limites;
        const char* Limite; // words of the refusal
    } casos[] = {
        {"growth ratio", bomba, {}, "200 vezes"},
        {"total size", bomba, {.MaxTotalSize = 1u << 20, .MaxRatio = 100000}, "limite total de 1048576 bytes"},
        {"entry count", ZipBytesOneEntry("a.txt", "a"), {.MaxEntries = 0}, "limite de 0 entradas"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Caso);
        try {
            ZipBytesFirstEntry(c.Arquivo, c.Limites);
            ADD_FAILURE() << "unpacked";
        } catch (const EInOutError& e) {
            // The words tell which limit refused the archive; the exception type alone is the same
            // for all three.
            EXPECT_NE(std::string(e.what()).find(c.Limite), std::string::npos) << e.what();
        }
        // The same bytes now go through a file and ExtractAll, which must apply the limits as the
        // in-memory path does.
        WriteFileBytes(dir.Path() + "caso.zip", c.Arquivo);
        TZipFile r(dir.Path() + "caso.zip", TZipFile::Mode::Read);
        ForceDirectories(dir.Path() + "caso");
        EXPECT_THROW(r.ExtractAll(dir.Path() + "caso", c.Limites), EInOutError);
        // Both names are checked in each round, as the target folder is shared by the cases.
        EXPECT_FALSE(FileExists(dir.Path() + "caso/zeros.bin"));
        EXPECT_FALSE(FileExists(dir.Path() + "caso/a.txt"));
    }
    // Text of ordinary compressibility, and small files of any ratio, unpack under the defaults.
    const std::string espacos(512u * 1024, ' ');
    // Spaces pack far better than 200 to 1, but 512 KiB ends before the point from which the ratio
    // is checked.
    EXPECT_EQ(ZipBytesFirstEntry(ZipBytesOneEntry("b.xml", espacos), {}), espacos);
    // The second entry passes the total that the first one began.
    {
        TZipFile z(dir.Path() + "duas.zip", TZipFile::Mode::Update);
        z.AddBytes("um.txt", std::string(600, 'x'));
        z.AddBytes("dois.txt", std::string(600, 'y'));
        z.Close();
    }
    TZipFile duas(dir.Path() + "duas.zip", TZipFile::Mode::Read);
    ForceDirectories(dir.Path() + "duas");
    // The first 600 bytes fit within 1000 and the second entry brings the total to 1200, so the
    // refusal comes because of the second entry, yet the first one's file must not remain.
    EXPECT_THROW(duas.ExtractAll(dir.Path() + "duas", {.MaxTotalSize = 1000}), EInOutError);
    EXPECT_FALSE(FileExists(dir.Path() + "duas/um.txt"));
    // Raising the limit to exactly 1200 lets the same archive out into the same folder.
    EXPECT_EQ(duas.ExtractAll(dir.Path() + "duas", {.MaxTotalSize = 1200}).size(), 2u);
}

TEST_F(RtlFilesTest, ReadAndWriteErrorsNameTheFileAndLeaveNoHalfFile) {
    // /proc/self/mem opens but refuses the read at offset 0 with EIO.
    try {
        ReadFileBytes("/proc/self/mem");
        ADD_FAILURE() << "read";
    } catch (const EReadError& e) {
        // The message must carry both the path and the system's reason, so that a user can tell
        // which file failed and why.
        EXPECT_NE(std::string(e.what()).find("/proc/self/mem"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(std::strerror(EIO)), std::string::npos) << e.what();
    }
    // Opening succeeds; the error appears only with the read, and the stream has to raise it as
    // ReadFileBytes does.
    TFileStream mem("/proc/self/mem", fmOpenRead);
    EXPECT_THROW(mem.ReadAll(), EReadError);
    // /dev/full takes the file open and refuses every write with ENOSPC.
    try {
        WriteFileBytes("/dev/full", std::string(10, 'x'));
        ADD_FAILURE() << "written";
    } catch (const EWriteError& e) {
        EXPECT_NE(std::string(e.what()).find("/dev/full"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(std::strerror(ENOSPC)), std::string::npos) << e.what();
    }
    // A short read at the end of a file is no error.
    WriteFileBytes(dir.Path() + "curto.txt", "abc");
    TFileStream f(dir.Path() + "curto.txt", fmOpenRead);
    char buf[10];
    // Read returns what is there, 3 of the 10 bytes asked for, and 0 once the end is reached.
    EXPECT_EQ(f.Read(buf, sizeof buf), 3);
    EXPECT_EQ(f.Read(buf, sizeof buf), 0);
}

TEST_F(RtlFilesTest, RefusedArchiveWritesNothingAndEmptyEntriesRoundTrip) {
    std::string zipPath = dir.Path() + "mixed.zip";
    {
        TZipFile z(zipPath, TZipFile::Mode::Update);
        z.AddBytes("primeiro.txt", "1");
        z.AddBytes("vazio.txt", "");
        z.AddBytes("pasta/", "");
        // The offending entry comes last on purpose: an extraction that checked names one at a
        // time would already have written the entries before it.
        z.AddBytes("../x", "fora");
        z.Close();
    }
    TZipFile r(zipPath, TZipFile::Mode::Read);
    ForceDirectories(dir.Path() + "out");
    EXPECT_THROW(r.ExtractAll(dir.Path() + "out"), EInOutError);
    EXPECT_FALSE(FileExists(dir.Path() + "out/primeiro.txt"));
    EXPECT_FALSE(FileExists(dir.Path() + "out/vazio.txt"));
    // Seen from "out", "../x" is this path.
    EXPECT_FALSE(FileExists(dir.Path() + "x"));

    std::string okPath = dir.Path() + "vazios.zip";
    {
        TZipFile z(okPath, TZipFile::Mode::Update);
        z.AddBytes("vazio.txt", "");
        z.AddBytes("pasta/", "");
        z.Close();
    }
    TZipFile ok(okPath, TZipFile::Mode::Read);
    EXPECT_EQ(ok.ReadEntry("vazio.txt"), "");
    ForceDirectories(dir.Path() + "ok");
    // A name ending in a slash makes a folder, which is created but not counted among the written
    // paths, so two entries give one path.
    EXPECT_EQ(ok.ExtractAll(dir.Path() + "ok").size(), 1u);
    EXPECT_TRUE(DirectoryExists(dir.Path() + "ok/pasta"));
}

TEST_F(RtlFilesTest, IniWriteNeverChangesHowTheFileReads) {
    const std::string path = dir.Path() + "marca.ini";
    // The UTF-8 mark sits after a zero byte and not at the start, so the file reads as
    // Windows-1252. If a rewrite lost that first byte, the mark would move to the front and the
    // same file would read as UTF-8. The length of 5 is explicit because of the zero byte.
    WriteFileBytes(path, std::string("\0\xEF\xBB\xBF=", 5) + "\r\n[Loja]\r\nNome=Jo\xE3o\r\n");
    {
        TIniFile ini(path);
        ini.WriteString("Loja", "Caixa", "01");
    }
    const std::string bytes = ReadFileBytes(path);
    // The odd first line must come back byte for byte, although it is neither a section nor an
    // ordinary key.
    EXPECT_EQ(bytes.compare(0, 5, std::string("\0\xEF\xBB\xBF=", 5)), 0);
    TIniFile again(path);
    // The single byte E3 reads as "ã" only when the file is still taken as Windows-1252.
    EXPECT_EQ(again.ReadString("Loja", "Nome", ""), "João");
    EXPECT_EQ(again.ReadString("Loja", "Caixa", ""), "01");

    // a file read as UTF-8 stays UTF-8, with characters that Windows-1252 lacks
    const std::string utf8Path = dir.Path() + "utf8.ini";
    WriteFileBytes(utf8Path, "\xEF\xBB\xBF[Loja]\r\nNome=João Ω\r\n");
    // The temporary object is gone at the end of this statement, so the next line reads what it
    // left on disk.
    TIniFile(utf8Path).WriteString("Loja", "Caixa", "02");
    // The mark stays in front and the Greek letter survives, which a conversion to Windows-1252
    // would have lost.
    EXPECT_EQ(ReadFileBytes(utf8Path), "\xEF\xBB\xBF[Loja]\r\nNome=João Ω\r\nCaixa=02\r\n");
}
