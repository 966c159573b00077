// The PAF-ECF file exports of libfiscora.so: the signed files checked with the openssl command, the unsigned
// reports, the Bloco X documents and the discontinued kinds; and the routines beneath them (temporary names,
// the Sintegra name, the product and file lists).

#include "fiscal/interface/KVUArquivosAssinados.h"
#include "fiscal/interface/KVUNomeTemporario.h"
#include "fiscal/interface/KVURelatoriosPAF.h"
#include "fiscal/interface/tests/support/FiscoraTestDatabase.h"
#include "fiscal/middleware/KVUArquivoConfiguracaoFiscora.h"
#include "signing/tests/support/SigningTestSupport.h"

#include "platform/crypto/Hex.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TDateTime.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/testsupport/SharedLibrary.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace korvel::test;
namespace fs = std::filesystem;

const char* const Quebra = "\r\n";

// The type of an export of N texts.
template <std::size_t N, class = std::make_index_sequence<N>> struct TTextos;
template <std::size_t N, std::size_t... I> struct TTextos<N, std::index_sequence<I...>> {
    template <std::size_t> using Texto = const char*;
    using Fn = const char*(Texto<I>...);
};
// N can't be deduced through a nested type, so callers write it out, as in Chama<19>.
template <std::size_t N> using TextosFn = typename TTextos<N>::Fn;

template <std::size_t N, std::size_t... I>
std::string ChamaTextos(TextosFn<N>* pFn, const std::vector<std::string>& pArgs, std::index_sequence<I...>) {
    // Holds the converted texts until the export returns, since the call gets bare pointers into
    // them. at(I) throws when fewer than N arguments are given; further ones would be dropped
    // without a word, so N and the list have to agree.
    std::vector<std::string> ansi;
    for (const auto& a : pArgs)
        ansi.push_back(Utf8ToWin1252(a));
    return Win1252ToUtf8(pFn(ansi.at(I).c_str()...));
}
// N has to be the export's own parameter count. A C name carries no signature, so with a wrong N
// the export would still be found by name and then called with the wrong arguments.
template <std::size_t N> std::string Chama(TextosFn<N>* pFn, const std::vector<std::string>& pArgs) {
    return ChamaTextos<N>(pFn, pArgs, std::make_index_sequence<N>());
}

using DAVEmitidosFn = const char*(const char*, const char*, const char*, const char*, const char*, const char*,
                                  const char*, const char*, const char*, const char*, int, const char*);
using IdentFn = const char*(const char*, const char*, const char*, const char*, const char*, const char*, const char*,
                            const char*, const char*, int, const char*, const char*, const char*, const char*,
                            const char*, const char*, const char*, const char*, const char*, const char*, const char*,
                            const char*);
using ReducaoZFn = const char*(const char*, const char*, const char*, const char*, const char*, const char*,
                               const char*, const char*, const char*, const char*, const char*, const char*,
                               const char*, const char*, const char*, int, int);

// The temporary files of the exports in a folder (the in-process runs also log there).
int Temporarios(const std::string& pasta) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(pasta))
        n += e.path().extension() == ".TMP";
    return n;
}

// ---- Routines beneath the exports

TEST(NomeArquivoSintegra, TimeZeroPaddedBesideTheOutput) {
    // One-digit parts throughout, so the padding is tested: day 05, month 03, year 2024, then
    // 090703 for the time. Without it 1:11:05 and 11:01:05 below would both read 1115.
    const TDateTime momento = EncodeDateTime(2024, 3, 5, 9, 7, 3, 0);
    // Everything up to the last slash, backslash or drive colon is kept, and the name with its
    // extension gives way to prefix, time and .TXT.
    EXPECT_EQ(NomeArquivoSintegra("/saida/vendas.txt", "VP", momento), "/saida/VP05032024090703.TXT");
    EXPECT_EQ(NomeArquivoSintegra("C:\\saida\\vendas.txt", "VP", momento), "C:\\saida\\VP05032024090703.TXT");
    EXPECT_EQ(NomeArquivoSintegra("D:vendas.txt", "VP", momento), "D:VP05032024090703.TXT");
    EXPECT_EQ(NomeArquivoSintegra("vendas.txt", "VP", momento), "VP05032024090703.TXT");
    // the two moments that once gave one name
    EXPECT_NE(NomeArquivoSintegra("", "VP", EncodeDateTime(2024, 3, 5, 1, 11, 5, 0)),
              NomeArquivoSintegra("", "VP", EncodeDateTime(2024, 3, 5, 11, 1, 5, 0)));
}

TEST(ProdutosRegistros, LinesOfTheProductList) {
    // The first three characters are Filmat. Codmat runs from there to the first hyphen and stays
    // empty without one. Codcor and Codtam count only when both hyphens are there: "00112345-2"
    // gives 0 and 0, not 2 and 0. Parts that aren't numbers, like x and y, also give 0.
    const struct {
        const char* Linha;
        const char* Filmat;
        const char* Codmat;
        int Codcor;
        int Codtam;
    } casos[] = {{"00112345-2-7", "001", "12345", 2, 7},
                 {"00112345- 12 - 3 ", "001", "12345", 12, 3},
                 {"00112345-2", "001", "12345", 0, 0},
                 {"00112345", "001", "", 0, 0},
                 {"001ABC-x-y", "001", "ABC", 0, 0},
                 {"002ÇÃO-1-1", "002", "ÇÃO", 1, 1},
                 {"01", "01", "", 0, 0}};
    for (const auto& c : casos) {
        const auto p = LeProdutoRegistros(c.Linha);
        EXPECT_EQ(p->Filmat, c.Filmat) << c.Linha;
        EXPECT_EQ(p->Codmat, c.Codmat) << c.Linha;
        EXPECT_EQ(p->Codcor, c.Codcor) << c.Linha;
        EXPECT_EQ(p->Codtam, c.Codtam) << c.Linha;
        // Chave is not taken from the line; the reader leaves it empty.
        EXPECT_EQ(p->Chave, "") << c.Linha;
    }

    TTempDirectory pasta("kvprod");
    WriteFileBytes(pasta.Path() + "produtos.txt", "00112345-2-7\r\n001ABC-x-y\r\n");
    const auto lista = LeListaProdutosRegistros(pasta.Path() + "produtos.txt");
    ASSERT_EQ(lista->Count(), 2);
    EXPECT_EQ(lista->Items(1)->Codmat, "ABC");
    EXPECT_THROW(LeListaProdutosRegistros(pasta.Path() + "falta.txt"), std::exception);
}

TEST(ProdutosRegistros, LastDateZAsksForTheReductionOfTheFirstDay) {
    for (const char* z : {"z", "Z"}) {
        // With Z in either case the second argument is no date: the period is the first day alone,
        // start and end equal.
        const TPeriodoRegistros p = PeriodoRegistrosFiscora("05/03/2024", z);
        EXPECT_TRUE(p.ReducaoZ);
        EXPECT_EQ(p.DataInicial, EncodeDate(2024, 3, 5));
        EXPECT_EQ(p.DataFinal, p.DataInicial);
    }
    // A time in the first text is kept, and a date alone means midnight, so the end is 31/03 at
    // 00:00 here.
    const TPeriodoRegistros p = PeriodoRegistrosFiscora("01/03/2024 08:30:00", "31/03/2024");
    EXPECT_FALSE(p.ReducaoZ);
    EXPECT_EQ(p.DataInicial, EncodeDateTime(2024, 3, 1, 8, 30, 0, 0));
    EXPECT_EQ(p.DataFinal, EncodeDate(2024, 3, 31));
    // The first date is still converted when Z is given, so 31 February fails there too. "zz" is
    // not the marker and fails as a date.
    EXPECT_THROW(PeriodoRegistrosFiscora("31/02/2024", "Z"), EConvertError);
    EXPECT_THROW(PeriodoRegistrosFiscora("01/03/2024", "zz"), EConvertError);
}

TEST(ListasIdentificacao, FileListSplitAndPaired) {
    // Names and digests alternate in one flat list, with semicolons, line ends and unquoted blanks
    // all separating. Empty items are skipped: " ; a.exe ;; D1 ;c.exe" leaves a.exe, D1 and c.exe,
    // and the last has no partner.
    const struct {
        const char* Lista;
        std::vector<std::pair<std::string, std::string>> Arquivos;
    } casos[] = {
        {"a.exe;D1\r\nb.dll;D2", {{"a.exe", "D1"}, {"b.dll", "D2"}}},
        {"a.exe;D1\r\nb.dll;D2\r\n", {{"a.exe", "D1"}, {"b.dll", "D2"}}},
        // a blank separates as the delimited list does; the name left without a digest is dropped
        {"meu programa.exe;D1", {{"meu", "programa.exe"}}},
        {"\"meu programa.exe\";D1", {{"meu programa.exe", "D1"}}},
        {" ; a.exe ;; D1 ;c.exe", {{"a.exe", "D1"}}},
        {"", {}},
    };
    for (const auto& c : casos) {
        const auto lista = LeListaArquivosIdentificacao(c.Lista);
        std::vector<std::pair<std::string, std::string>> obtidos;
        for (const auto& a : *lista)
            obtidos.emplace_back(a->Nome, a->MD5);
        EXPECT_EQ(obtidos, c.Arquivos) << c.Lista;
    }

    TTempDirectory pasta("kvecf");
    // An empty line is a record with an empty serial and is not skipped. That matters to the
    // identification report further down, where three such lines still count as a list.
    WriteFileBytes(pasta.Path() + "vazias.txt", "\r\n\r\n\r\n");
    WriteFileBytes(pasta.Path() + "series.txt", "  BE0001 \r\nBE0002");
    const auto vazias = LeListaECFsIdentificacao(pasta.Path() + "vazias.txt");
    ASSERT_EQ(vazias->Count(), 3);
    for (const auto& e : *vazias)
        EXPECT_EQ(e->NumeroFabricacao, "");
    const auto series = LeListaECFsIdentificacao(pasta.Path() + "series.txt");
    ASSERT_EQ(series->Count(), 2);
    EXPECT_EQ(series->Items(0)->NumeroFabricacao, "BE0001");
    EXPECT_EQ(series->Items(1)->NumeroFabricacao, "BE0002");
}

// ---- Temporary names

class NomesTemporarios : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("TMPDIR", Tmp.Path().c_str(), 1); }
    void TearDown() override {
        // Takes out the number source a test has put in. It captures that test's local counter by
        // reference, so left in place it could be called after the counter is gone.
        DefineSorteioNomeTemporario({});
        ::unsetenv("TMPDIR");
    }
    TTempDirectory Tmp{"kvtmp"};
};

TEST_F(NomesTemporarios, NewEmptyFileOnlyItsOwnerReads) {
    const std::string nome = NomeTemporario();
    EXPECT_TRUE(std::regex_match(nome, std::regex(Tmp.Path() + "[0-9]{1,7}\\.TMP"))) << nome;
    struct stat st {};
    // lstat looks at the name itself; with stat a symbolic link to a regular file would pass.
    ASSERT_EQ(::lstat(nome.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 0);
    // numbers of the whole range, not one clock-seeded sequence per second
    EXPECT_NE(NomeTemporario(), NomeTemporario());

    int sorteios = 0;
    // Draw 1 gives 7 and makes 7.TMP, which stays in the folder. Draws 2 and 3 give 7 again and
    // find it taken, and draw 4 gives 9999998: four draws for two names.
    DefineSorteioNomeTemporario([&] { return sorteios++ < 3 ? 7 : 9999998; });
    EXPECT_EQ(NomeTemporario(), Tmp.Path() + "7.TMP");
    EXPECT_EQ(NomeTemporario(), Tmp.Path() + "9999998.TMP"); // 7 clashes twice, then the highest number
    EXPECT_EQ(sorteios, 4);
}

TEST_F(NomesTemporarios, FiveHundredAndOneClashesEndTheExport) {
    TTempDirectory outra("kvalvo");
    const std::string alvo = outra.Path() + "alvo.txt";
    // The name is taken first by a regular file, then by a link whose target doesn't exist.
    // Creation that followed the link would bring alvo.txt into being, which the check at the end
    // of the round looks for.
    for (bool link : {false, true}) {
        const std::string nome = Tmp.Path() + "4242.TMP";
        // Clears the occupant of the round before; in the first round there is nothing to remove,
        // which is no error.
        fs::remove(nome);
        if (link)
            fs::create_symlink(alvo, nome);
        else
            WriteFileBytes(nome, "");
        int sorteios = 0;
        // Every draw gives the same taken number, so the search can end just by its limit: 501
        // draws, then the exception.
        DefineSorteioNomeTemporario([&] {
            ++sorteios;
            return 4242;
        });
        EXPECT_THROW(NomeTemporario(), Exception);
        // Read before the exports below, which go on drawing and raising the counter.
        EXPECT_EQ(sorteios, 501);
        // Called in this process, where the fixed number source is set, not through the loaded
        // library. "h" and "b" are mere placeholders: the temporary name fails before a database
        // is asked for. Each of the three exports puts its own heading before the same message.
        EXPECT_EQ(GeraTXT_VendasIdentificadas("h", "b", "PG", "u", "s", Tmp.Path() + "vi.txt", "k", "001", "03", "2024",
                                              "", "", "", "", "", "", "", "", ""),
                  std::string("ERRO [Arquivo Vendas Identificadas PAF-ECF] ao gerar arquivo temporário:") + Quebra +
                      "Não foi possível criar o arquivo Temporário!");
        EXPECT_EQ(GeraTXT_VendasPeriodoSintegraBD("h", "b", "PG", "u", "s", "001", "01/03/2024", "31/03/2024",
                                                  Tmp.Path() + "s.txt", "k", "VP"),
                  std::string("ERRO [Arquivo Vendas por Período - Convênio ICMS 57/95] ao gerar nome para arquivo "
                              "temporário:") +
                      Quebra + "Não foi possível criar o arquivo Temporário!");
        EXPECT_EQ(GeraXML_BlocoX_Estoque("h", "b", "PG", "u", "s", Tmp.Path() + "e.xml", "", "", "", "", "", "", "",
                                         "001", "31/03/2024"),
                  std::string("ERRO [Arquivo Estoque Bloco X] ao gerar arquivo temporário:") + Quebra +
                      "Não foi possível criar o arquivo Temporário!");
        EXPECT_FALSE(fs::exists(alvo)) << "link " << link;
        EXPECT_EQ(Temporarios(Tmp.Path()), 1);
    }
}

// ---- The exports through the library

class ExportacoesPAF : public ::testing::Test {
protected:
    // One key pair serves the whole suite: chave.prv goes to the exports, pub.pem to openssl for
    // checking. The size of 1024 bits fixes the length of the EAD line that ConfereEAD cuts off.
    static void SetUpTestSuite() {
        Chaves = std::make_unique<TempFolder>();
        // -traditional asks for the PKCS#1 form of the PEM file, which newer openssl doesn't write
        // by default.
        auto r = RunProgram({"openssl", "genrsa", "-traditional", "-out", Chaves->File("key.pem"), "1024"});
        ASSERT_EQ(r.ExitCode, 0) << r.Output;
        r = RunProgram({"openssl", "rsa", "-in", Chaves->File("key.pem"), "-pubout", "-out", Chaves->File("pub.pem")});
        ASSERT_EQ(r.ExitCode, 0) << r.Output;
        UseDevelopmentSigningSettings();
        WritePrivateKeyFile(Chaves->Path() / "chave.prv", ReadFile(Chaves->Path() / "key.pem"));
    }
    static void TearDownTestSuite() { Chaves.reset(); }

    void SetUp() override {
        UseDevelopmentSigningSettings();
        ::setenv("TMPDIR", Tmp.Path().c_str(), 1);
        const std::string ini = KORVEL_SOURCE_DIR "/fiscal/paf/services/tests/data/fiscora.ini";
        if (korvel::test::TestOverOdbc()) {
            // The same settings, the library's connections over the ODBC transport.
            korvel::test::UseTestOdbcDrivers();
            // A copy of the settings with a [BancoDados] section added. The line break in front
            // keeps the section header on its own line even when the source file ends without one.
            const std::string viaOdbc = Cfg.Path() + "fiscora.ini";
            WriteFileBytes(viaOdbc, ReadFileBytes(ini) + "\r\n[BancoDados]\r\ntransport=odbc\r\nodbc_driver=" +
                                        korvel::test::TestOdbcDriver() + "\r\n");
            ::setenv(VariavelConfiguracaoFiscora, viaOdbc.c_str(), 1);
        } else {
            ::setenv(VariavelConfiguracaoFiscora, ini.c_str(), 1);
        }
        // Loaded last, when the temporary folder, the settings file and the signing settings are
        // in place.
        Lib = std::make_unique<SharedLibrary>("fiscora");
    }
    void TearDown() override {
        Lib.reset();
        ::unsetenv("TMPDIR");
        ::unsetenv(VariavelConfiguracaoFiscora);
    }

    // A database with the back office's demo rows, made on first use.
    FiscoraTestDatabase& D() {
        if (!Db) {
            Db = std::make_unique<FiscoraTestDatabase>();
            // Runs once per test, as Db lives as long as the fixture. A test that wants its own
            // rows alone makes a FiscoraTestDatabase for itself.
            Db->Exec("SELECT carrega_demo_retaguarda()");
        }
        return *Db;
    }
    // The leading arguments of the exports it is used with, in their order: server, database,
    // kind, user, password. The count in Exp<19> includes these five, so 14 more follow.
    std::vector<std::string> Banco() { return {D().Servidor(), D().Nome(), "PG", D().Papel(), "Teste12"}; }
    static std::vector<std::string> Com(std::vector<std::string> pBanco, const std::vector<std::string>& pResto) {
        pBanco.insert(pBanco.end(), pResto.begin(), pResto.end());
        return pBanco;
    }
    // For exports whose parameters are all texts. Those with an int among them are fetched through
    // the types declared above.
    template <std::size_t N> TextosFn<N>* Exp(const char* pNome) { return Lib->Get<TextosFn<N>>(pNome); }

    static std::string Prv() { return Chaves->File("chave.prv"); }

    // The file ends with one EAD line; openssl accepts its signature of everything before it, and refuses it
    // once one byte of the signed part changes.
    static void ConfereEAD(const std::string& pArquivo) {
        const std::string bytes = ReadFileBytes(pArquivo);
        // Makes sure the cuts below stay in range: 259 bytes of EAD line, and before it more than
        // just a line end.
        ASSERT_GT(bytes.size(), 261u);
        // A 1024-bit signature is 128 bytes, or 256 hexadecimal digits; with the three letters EAD
        // that is 259, and no line end follows.
        const std::string corpo = bytes.substr(0, bytes.size() - 259);
        const std::string registro = bytes.substr(bytes.size() - 259);
        ASSERT_EQ(registro.substr(0, 3), "EAD");
        ASSERT_EQ(corpo.substr(corpo.size() - 2), "\r\n");
        // A file signed twice would carry an earlier EAD line inside its body.
        EXPECT_EQ(corpo.find("\r\nEAD"), std::string::npos);
        const auto assinatura = HexToBytes(registro.substr(3));
        // A failed ASSERT leaves this helper only; the calling test runs on.
        ASSERT_TRUE(assinatura.has_value());
        TempFolder f;
        WriteFile(f.Path() / "assinatura.bin", *assinatura);
        WriteFile(f.Path() / "corpo.txt", corpo);
        auto r = RunProgram({"openssl", "dgst", "-md5", "-verify", Chaves->File("pub.pem"), "-signature",
                             f.File("assinatura.bin"), f.File("corpo.txt")});
        EXPECT_EQ(r.Output, "Verified OK\n");
        std::string mudado = corpo;
        // Flips the lowest bit of the first byte, so "W1" becomes "V1" with the length unchanged.
        mudado[0] = static_cast<char>(mudado[0] ^ 1);
        WriteFile(f.Path() / "corpo.txt", mudado);
        r = RunProgram({"openssl", "dgst", "-md5", "-verify", Chaves->File("pub.pem"), "-signature",
                        f.File("assinatura.bin"), f.File("corpo.txt")});
        EXPECT_NE(r.ExitCode, 0);
        // The text is checked beside the exit code, because openssl also fails on a key or file it
        // can't read.
        EXPECT_NE(r.Output.find("Verification failure"), std::string::npos) << r.Output;
    }

    static std::unique_ptr<TempFolder> Chaves;
    // Three folders, kept apart so that the counts of temporary files don't see the exports'
    // output, nor a listing of the output the temporary files.
    TTempDirectory Tmp{"kvtmp"};
    TTempDirectory Saida{"kvpaf"};
    TTempDirectory Cfg{"kvcfg"};
    std::unique_ptr<SharedLibrary> Lib;
    std::unique_ptr<FiscoraTestDatabase> Db;
};

std::unique_ptr<TempFolder> ExportacoesPAF::Chaves;

TEST_F(ExportacoesPAF, ExternalRequestsSignedInTheFolder) {
    auto re = Exp<19>("GeraArquivoRequisicaoExterna");
    // Given without its last delimiter, while the path in the answer has one: the export puts it
    // in.
    const std::string pasta = ExcludeTrailingPathDelimiter(Saida.Path());
    const std::string r = Chama<19>(re, Com(Banco(), {pasta, Prv(), "001", "", "02", "2016", "11222333000181", "IE",
                                                      "IM", "Software House", "SP", "Fiscora", "1.0", "LAUDO123"}));
    // On success this export answers the full path of the file, whose name it chooses itself,
    // where several others answer an empty text.
    ASSERT_TRUE(std::regex_match(r, std::regex(Saida.Path() + "ARQRE_[0-9]{14}\\.txt"))) << r;
    ConfereEAD(r);
    EXPECT_EQ(ReadFileBytes(r).substr(0, 2), "W1");
    // the temporary file stays, as the writer left it
    EXPECT_EQ(Temporarios(Tmp.Path()), 1);

    // the writer's own checks come back in the generation step
    EXPECT_EQ(Chama<19>(re, Com(Banco(), {pasta, Prv(), " ", "", "02", "2016", "", "", "", "", "", "Fiscora", "1.0",
                                          "LAUDO123"})),
              std::string("ERRO [Arquivo Requisições Externas PAF-ECF] ao gerar arquivo: ") + Quebra +
                  "Erro ao gerar Arquivo de Requisições Externas: " + Quebra + "Filial não informada.");
    // a database that does not exist fails where the service connects
    const std::string falha =
        Chama<19>(re, Com({D().Servidor(), D().Nome() + "_nenhum", "PG", D().Papel(), "x"},
                          {pasta, Prv(), "001", "", "02", "2016", "", "", "", "", "", "F", "1", "L"}));
    // Compared by its start, since the cause that follows isn't fixed here. The same rfind form is
    // used for the other open-ended answers.
    EXPECT_EQ(falha.rfind(std::string("ERRO [Arquivo Requisições Externas PAF-ECF] ao criar classe de geração do "
                                      "Arquivo de Requisições Externas:") +
                              Quebra,
                          0),
              0u)
        << falha;
}

TEST_F(ExportacoesPAF, TechnicalIndexReplacesTheDestinationAndKeepsNoHalfSignedFile) {
    D().Exec("SELECT carrega_demo_paf_servicos()");
    auto itp = Exp<8>("GeraTXT_TabIndiceTecnicoProducao");
    const std::string destino = Saida.Path() + "itp.txt";
    // Old content that would show through if the file were overwritten without being cut short.
    // The search for 'x' works as long as the demo data puts no small x in the report.
    WriteFileBytes(destino, std::string(5000, 'x'));
    ASSERT_EQ(Chama<8>(itp, Com(Banco(), {Saida.Path(), "itp.txt", Prv()})), "");
    ConfereEAD(destino);
    EXPECT_EQ(ReadFileBytes(destino).find('x'), std::string::npos);
    // The second run has to give the same size: appended content or a second EAD line would make
    // it longer.
    const std::size_t tamanho = ReadFileBytes(destino).size();
    ASSERT_EQ(Chama<8>(itp, Com(Banco(), {Saida.Path(), "itp.txt", Prv()})), "");
    EXPECT_EQ(ReadFileBytes(destino).size(), tamanho);

    // The key file is missing, so the failure comes at the signing step. The good file of the run
    // before is gone afterwards too, rather than an unsigned one being left under its name.
    const std::string r = Chama<8>(itp, Com(Banco(), {Saida.Path(), "itp.txt", Saida.Path() + "nenhuma.prv"}));
    EXPECT_EQ(r.rfind(std::string("ERRO [Arquivo TabIndiceTecnicoProducao] ao assinar arquivo:") + Quebra +
                          "Não foi possivel Assinar arquivo." + Quebra,
                      0),
              0u)
        << r;
    EXPECT_FALSE(fs::exists(destino));
}

TEST_F(ExportacoesPAF, SintegraNameWithoutFolderAndOneFilePerSecond) {
    FiscoraTestDatabase& d = D();
    d.Exec("INSERT INTO KV_MUN (CODIGO, NOMCID, SIGEST) VALUES ('3550308', 'São Paulo', 'SP') ON CONFLICT DO NOTHING");
    d.Exec("INSERT INTO KV_FIS (ORIGEM, CODSER, SUBSER, SERATI, EXPORT) VALUES ('V', 'CF', '001', 'T', 'T')");
    auto sintegra = Exp<11>("GeraTXT_VendasPeriodoSintegraBD");
    // Only the folder of qualquer.txt is used; the file name is made from VP and the time.
    const auto args = Com(Banco(), {"001", "01/01/2026", "31/01/2026", Saida.Path() + "qualquer.txt", Prv(), "VP"});
    const std::string primeiro = Chama<11>(sintegra, args);
    // The answer is the bare name, so the folder is put in front of it for each check below.
    ASSERT_TRUE(std::regex_match(primeiro, std::regex("VP[0-9]{14}\\.TXT"))) << primeiro;
    ConfereEAD(Saida.Path() + primeiro);
    // The name is exact to the second. 1100 ms makes sure the clock shows another one, or the
    // second file would take the first one's name.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    const std::string segundo = Chama<11>(sintegra, args);
    EXPECT_NE(segundo, primeiro);
    EXPECT_TRUE(fs::exists(Saida.Path() + primeiro));
    EXPECT_TRUE(fs::exists(Saida.Path() + segundo));

    EXPECT_EQ(Chama<11>(sintegra, Com(Banco(), {"001", "31/02/2026", "31/03/2026", Saida.Path(), Prv(), "VP"})),
              std::string("ERRO [Arquivo Vendas por Período - Convênio ICMS 57/95] ao gerar arquivo:") + Quebra +
                  "'31/02/2026' is not a valid date and time");
}

TEST_F(ExportacoesPAF, IdentifiedSalesChecksItsArgumentsFirst) {
    auto vi = Exp<19>("GeraTXT_VendasIdentificadas");
    const std::string saida = Saida.Path() + "vi.txt";
    auto args = [&](const std::string& pMes) {
        return Com(Banco(), {saida, Prv(), "001", pMes, "2016", "", "11222333000181", "IE", "IM", "Software House",
                             "SP", "Fiscora", "1.0", "LAUDO123"});
    };
    EXPECT_EQ(Chama<19>(vi, args(" ")), "ERRO [Arquivo Vendas Identificadas PAF-ECF] parâmetros inválidos.");
    // No temporary file yet: the blank month is refused before one is made.
    EXPECT_EQ(Temporarios(Tmp.Path()), 0);

    WriteFileBytes(saida, "velho");
    ASSERT_EQ(Chama<19>(vi, args("02")), "");
    ConfereEAD(saida);
    EXPECT_EQ(ReadFileBytes(saida).substr(0, 2), "Z1");

    // Month 13 isn't blank, so it gets past the argument check and fails in the report step.
    EXPECT_EQ(Chama<19>(vi, args("13"))
                  .rfind(std::string("ERRO [Arquivo Vendas Identificadas PAF-ECF] ao gerar "
                                     "relatório:") +
                             Quebra,
                         0),
              0u);
}

TEST_F(ExportacoesPAF, RegisterFileFailsInItsStepsBeforeTheWriter) {
    auto reg = Exp<21>("GeraTXT_RegistrosFiscora");
    auto args = [&](const std::string& pIni, const std::string& pFim, const std::string& pProdutos) {
        return Com(Banco(), {Saida.Path(), Prv(), "001", pIni, pFim, pProdutos, "001", "", "", "", "", "Fiscora", "1.0",
                             "MD5", "T", "T"});
    };
    const std::string prefixo = std::string("ERRO [Arquivo Registos PAF-ECF] ao gerar relatório:") + Quebra;
    EXPECT_EQ(Chama<21>(reg, args("31/02/2024", "Z", "")), prefixo + "'31/02/2024' is not a valid date and time");
    EXPECT_EQ(Chama<21>(reg, args("01/02/2024", "30/02/2024", "")),
              prefixo + "'30/02/2024' is not a valid date and time");
    // The dates are good here, so the missing product list is what fails. The heading alone is
    // compared, as the rest is the file error's own text.
    EXPECT_EQ(Chama<21>(reg, args("01/02/2024", "Z", Saida.Path() + "falta.txt")).rfind(prefixo, 0), 0u);
}

TEST_F(ExportacoesPAF, RegisterFileOfAMonthIsWrittenWholeAndSigned) {
    // A database of its own, not D(), so that the report finds these rows and no demo data.
    FiscoraTestDatabase db;
    db.Exec(R"(
INSERT INTO td_fil (codfil, ufloja, regesp, codcid, cgcfil, ie_fil, insmun, razsoc, datest)
     VALUES ('001', 'SP', 0, '3550308', '11222333000181', '110042490114', '12345', 'LOJA CENTRO', '2020-01-01');
INSERT INTO kv_cfg (ckpapredec, datpaf) VALUES (2, '2025-01-01');
INSERT INTO td_ecf (codtab, filecf, numecf, serecf, ecfmfa, ecftip, marecf, modecf, vswecf, dswecf, codori)
     VALUES (1, '001', '001', 'BE0910101000112', 'A', 'ECF-IF', 'MARCA', 'MODELO X', '01.00.00', '2020-01-02', '1');
)");
    auto reg = Exp<21>("GeraTXT_RegistrosFiscora");
    const std::vector<std::string> banco = {db.Servidor(), db.Nome(), "PG", db.Papel(), "Teste12"};
    // A folder of its own holds nothing but the result, so the listing below finds the one file.
    // The ending slash also lets the listed path equal the answer.
    const std::string pasta = Saida.Path() + "registros/";
    fs::create_directories(pasta);
    const std::string resposta =
        Chama<21>(reg, Com(banco, {pasta, Prv(), "001", "01/01/2025", "31/01/2025", "", "001", "", "", "", "",

                                   "Fiscora", "1.0", "MD5", "F", "F"}));
    ASSERT_EQ(resposta.find("ERRO"), std::string::npos) << resposta;
    std::vector<fs::path> arquivos;
    for (const auto& e : fs::directory_iterator(pasta))
        arquivos.push_back(e.path());
    ASSERT_EQ(arquivos.size(), 1u);
    ConfereEAD(arquivos[0].string());
    const std::string bytes = ReadFileBytes(arquivos[0].string());
    // The file opens with U1 and the cgcfil of the td_fil row inserted above.
    EXPECT_EQ(bytes.rfind("U1"
                          "11222333000181",
                          0),
              0u)
        << bytes.substr(0, 40);
    EXPECT_EQ(resposta, arquivos[0].string());
    // the temporary file stays, as the writer left it
    EXPECT_EQ(Temporarios(Tmp.Path()), 1);
}

TEST_F(ExportacoesPAF, IdentificationReportFromTheLists) {
    auto ident = Lib->Get<IdentFn>("GeraTXT_IDENT_Fiscora");
    const std::string series = Saida.Path() + "series.txt";
    // The 48 passed here is also the length of separador below, so the two change together. pLista
    // is converted to Windows-1252 within the call, and that temporary lives until the export
    // returns.
    auto chama = [&](const std::vector<std::string>& pBanco, const std::string& pLista, const std::string& pSeries) {
        return Win1252ToUtf8(ident(pBanco[0].c_str(), pBanco[1].c_str(), pBanco[2].c_str(), pBanco[3].c_str(),
                                   pBanco[4].c_str(), Saida.Path().c_str(), "ident", "001", nullptr, 48, "ABC1234567",
                                   "Vendalo", "5.7", "checkout", "22222222222222222222222222222222",
                                   Utf8ToWin1252(pLista).c_str(), nullptr, nullptr, "autentica.txt",
                                   "11111111111111111111111111111111", pSeries.c_str(), "05/11/2024"));
    };
    const std::string relatorio = Saida.Path() + "ident.txt";
    const std::string separador(48, '_');
    // No server is expected on port 1, so a run that asked the database would come back with an
    // error.
    const std::vector<std::string> semBanco = {"127.0.0.1:1", "nenhum", "PG", "ninguem", "x"};

    // serials from the list: the service gets no configuration record, so an unreachable database is never asked
    WriteFileBytes(series, "  BE0001 \r\n\r\nBE0002\r\n");
    WriteFileBytes(relatorio, "velho");
    ASSERT_EQ(chama(semBanco, "a.exe;D1\r\nb.dll;D2", series), "");
    std::string texto = Win1252ToUtf8(ReadFileBytes(relatorio));
    EXPECT_NE(texto.find("Arquivos executaveis do PAF:\r\na.exe\r\nD1\r\nb.dll\r\nD2\r\n"), std::string::npos) << texto;
    EXPECT_NE(texto.find("(ECF)\r\nBE0001\r\nBE0002\r\n"), std::string::npos) << texto;

    // three empty lines: three records without a serial, still no configuration record
    WriteFileBytes(series, "\r\n\r\n\r\n");
    ASSERT_EQ(chama(semBanco, "meu programa.exe;D1", series), "");
    texto = Win1252ToUtf8(ReadFileBytes(relatorio));
    // The digest D1 is left without a partner, so Versao follows straight after the pair.
    EXPECT_NE(texto.find("Arquivos executaveis do PAF:\r\nmeu\r\nprograma.exe\r\nVersao"), std::string::npos) << texto;
    // The separator right after the heading shows that the three empty serials print nothing.
    EXPECT_NE(texto.find("(ECF)\r\n" + separador), std::string::npos) << texto;

    // no list: the printers of the database
    D().Exec("INSERT INTO TD_ECF (CODTAB, FILECF, NUMECF, SERECF) VALUES (1, '001', '001', 'BE0123456789')");
    ASSERT_EQ(chama(Banco(), "a.exe;D1", ""), "");
    EXPECT_NE(Win1252ToUtf8(ReadFileBytes(relatorio)).find("(ECF)\r\nBE0123456789\r\n"), std::string::npos);

    // The missing list is reported although the database is unreachable as well, so the file is
    // looked for first.
    EXPECT_EQ(chama(semBanco, "", Saida.Path() + "falta.txt"),
              "ERRO [IDENTIFICAÇÃO DO PAF-ECF] Arquivo: " + Saida.Path() +
                  "falta.txt de relação das series dos ECFs não encontrado.");
    // With no list the database has to be asked, and the unreachable one that went unnoticed above
    // now fails.
    EXPECT_EQ(chama(semBanco, "", "").rfind(std::string("ERRO [IDENTIFICAÇÃO DO PAF-ECF]:") + Quebra, 0), 0u);
}

TEST_F(ExportacoesPAF, ConfigurationParametersOfTheBranchState) {
    auto par = Exp<8>("GeraTXT_Parametros_Configuracao");
    ASSERT_EQ(Chama<8>(par, Com(Banco(), {Saida.Path(), "parametros", "001"})), "");
    EXPECT_EQ(ReadFileBytes(Saida.Path() + "parametros.txt").rfind("Perfil: ", 0), 0u);
    EXPECT_EQ(Chama<8>(par, Com(Banco(), {Saida.Path(), "parametros", " "})),
              std::string("ERRO [Arquivo Parâmetros de Configuração] ao gerar Configuração:") + Quebra +
                  "Erro ao consultar configurações:" + Quebra + "parâmetros inválidos.");
}

TEST_F(ExportacoesPAF, IssuedDavsWithAnUnreadableDate) {
    auto dav = Lib->Get<DAVEmitidosFn>("GeraTXT_DAV_Emitidos");
    const std::string arquivo = Saida.Path() + "dav.txt";
    WriteFileBytes(arquivo, "velho");
    // The connection arguments are placeholders: the date fails before a connection is needed.
    const std::string r = Win1252ToUtf8(
        dav("h", "b", "PG", "u", "s", Saida.Path().c_str(), "dav", "31/02/2024", "31/03/2024", "X", 48, "001"));
    EXPECT_EQ(r, "ERRO [Arquivo DAV Emitidos] ao gerar arquivo " + arquivo + ":" + Quebra +
                     "'31/02/2024' is not a valid date and time");
    // the date is read before the old report goes
    EXPECT_EQ(ReadFileBytes(arquivo), "velho");
}

TEST_F(ExportacoesPAF, IssuedDavsOfAnUnknownKindListDavsAndServiceOrders) {
    FiscoraTestDatabase& d = D();
    // The same number under both kinds, so the report shows it twice and the kind tells the lines
    // apart.
    for (const char* tipo : {"O", "S"}) {
        d.Exec(std::string("INSERT INTO kv_orc (codfil, tipped, numped, flgest, ped_em, vlrtot, cooorc, filcli, "
                           "codcli, aprova, aprcli, tipent) VALUES ('001', '") +
               tipo + "', '00000777', 'A', TIMESTAMP '2016-03-05 10:00:00', 12.5, 10, '001', '     0', 'A', '1', '0')");
        d.Exec(std::string("INSERT INTO kv_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, "
                           "qtdite, vlrite) VALUES ('001', '") +
               tipo + "', '00000777', 1, '001', '   10', '1', '1', 1, 12.5)");
    }
    auto dav = Lib->Get<DAVEmitidosFn>("GeraTXT_DAV_Emitidos");
    const std::string arquivo = Saida.Path() + "dav.txt";
    WriteFileBytes(arquivo, "velho");
    const std::vector<std::string> b = Banco();
    // Start and end are the same day while the orders are of 10:00, so the last date has to cover
    // its whole day.
    ASSERT_EQ(Win1252ToUtf8(dav(b[0].c_str(), b[1].c_str(), b[2].c_str(), b[3].c_str(), b[4].c_str(),
                                Saida.Path().c_str(), "dav", "05/03/2016", "05/03/2016", "X", 60, "001")),
              "");
    // "X" is no kind: the report lists DAVs and DAV-OS together under the DAV heading
    const std::string texto = ReadFileBytes(arquivo);
    EXPECT_EQ(texto.find("velho"), std::string::npos);
    EXPECT_NE(texto.find("DAV EMITIDOS"), std::string::npos) << texto;
    EXPECT_NE(texto.find("0000000777 ORCAMENTO"), std::string::npos) << texto;
    EXPECT_NE(texto.find("0000000777 ORD. SERV"), std::string::npos) << texto;
}

TEST_F(ExportacoesPAF, BlocoXDocumentsReplaceTheOutput) {
    FiscoraTestDatabase& d = D();
    d.Exec("INSERT INTO TD_ECF (CODTAB, FILECF, NUMECF, SERECF, MARECF, MODECF, ECFTIP, VSWECF, CODFAB, CODMOD) "
           "VALUES (1, '001', '001', 'BE091210100011234567', 'BEMATECH', 'MP-4200 TH FI II', 'ECF-IF', '010101', "
           "'BE', '01')");
    d.Exec("INSERT INTO TD_MED (CODTAB, UNIMED) VALUES (1, 'UN')");
    d.Exec("INSERT INTO KV_PRO (FILMAT, CODMAT, DESMAT, UNIDAD, ARRTRU, IIPTPR, TIPPRO, CODNCM, CODCES, CODFPS, "
           "SIGNAT) VALUES ('001', '000001', 'Arroz', 1, 'A', 'T', 0, '10063021', '1700100', '00', 1)");
    d.Exec("INSERT INTO KV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIS, PRECOV) VALUES "
           "('001', '000001', '1', '1', '7891000315507', '7891000315507', 12.5)");
    // The values 001, 001, CNT_RZ 7 and CNT_RO 1 match the last four arguments of the rz call
    // below, so the two have to be changed together.
    d.Exec("INSERT INTO TR_ECF (CODFIL, NUMECF, CNT_RZ, CNT_RO, DATOPE, DATFEC, CUPINI, CUPFIM, GT_INI, GT_FIM) "
           "VALUES ('001', '001', 7, 1, TIMESTAMP '2024-03-15 00:00:00', TIMESTAMP '2024-03-16 00:10:00', 100, 150, "
           "1000.00, 2234.50)");
    d.Exec("INSERT INTO KV_ECF (CODFIL, NUMECF, CNT_RZ, CNT_RO, TOTPAR, TOTALI, TIPTOT, VLRBAS, VLRTOT, ORDALI, "
           "DATOPE) VALUES ('001', '001', 7, 1, 'T1800', '1800', 'T', 20, 20, 1, TIMESTAMP '2024-03-15 00:00:00')");

    auto rz = Lib->Get<ReducaoZFn>("GeraXML_BlocoX_ReducaoZ");
    auto estoque = Exp<15>("GeraXML_BlocoX_Estoque");
    const std::vector<std::string> b = Banco();
    const std::string saidaRz = Saida.Path() + "rz.xml";
    const std::string saidaEstoque = Saida.Path() + "estoque.xml";
    // The second round repeats the run on the same data and over the same names, with the x's put
    // back first.
    for (int vez = 0; vez < 2; ++vez) {
        WriteFileBytes(saidaRz, std::string(3000, 'x'));
        WriteFileBytes(saidaEstoque, std::string(3000, 'x'));
        ASSERT_EQ(Win1252ToUtf8(rz(b[0].c_str(), b[1].c_str(), b[2].c_str(), b[3].c_str(), b[4].c_str(),
                                   saidaRz.c_str(), "11222333000181", "IE", "IM", "Software House", "Vendalo PAF",
                                   "1.0", "CRED0001", "001", "001", 7, 1)),
                  "");
        ASSERT_EQ(Chama<15>(estoque, Com(b, {saidaEstoque, "11222333000181", "IE", "IM", "Software House",
                                             "Vendalo PAF", "1.0", "CRED0001", "001", "31/03/2024"})),
                  "");
        for (const std::string& xml : {saidaRz, saidaEstoque}) {
            // xmllint checks that the document is well formed; no schema is given.
            EXPECT_EQ(RunProgram({"xmllint", "--noout", xml}).ExitCode, 0) << xml;
            // A single x can be part of the document itself, so a run of three stands for leftover
            // content.
            EXPECT_EQ(ReadFileBytes(xml).find("xxx"), std::string::npos) << xml;
        }
        // Unlike the external requests and the register file above, these two exports leave no
        // temporary file behind.
        EXPECT_EQ(Temporarios(Tmp.Path()), 0);
    }
    EXPECT_EQ(ReadFileBytes(saidaRz).find("<Signature"), std::string::npos);

    const std::string r = Chama<15>(estoque, Com(b, {saidaEstoque, "", "", "", "", "", "", "", "001", "31/13/2024"}));
    EXPECT_EQ(r, std::string("ERRO [Arquivo Estoque Bloco X] ao gerar relatório:") + Quebra +
                     "'31/13/2024' is not a valid date");
    // The old output is gone though the date was bad. The DAV export above is the other way round:
    // there the date is read first and the old report stays.
    EXPECT_FALSE(fs::exists(saidaEstoque));
}

TEST_F(ExportacoesPAF, DiscontinuedKindsAnswerTheirTextsWhateverTheArguments) {
    auto bd = Exp<11>("GeraTXT_VendasPeriodoSpedFiscalBD");
    auto xml = Exp<6>("GeraTXT_VendasPeriodoSpedFiscalXML");
    auto lfd = Exp<10>("GeraTXT_LFD");
    const std::string textoBD = "ERRO [Vendas por Período - BD - Ato COTEPE/ICMS 09/08] - método descontinuado.";
    const std::string textoXML = "ERRO [Vendas por Período - XML - Ato COTEPE/ICMS 09/08] - método descontinuado.";
    // Written as bytes: E9 is é and 96 the dash in Windows-1252. The answers in this test are
    // compared unconverted.
    const std::string bytesLFD = "ERRO [Arquivo LFD] - m\xE9todo descontinuado - REQUISITO X \x96 REVOGADO";
    // Null in every place first, then ordinary texts, and for one export a byte beyond ASCII: the
    // answer must not depend on them.
    const char* n = nullptr;
    EXPECT_EQ(std::string(bd(n, n, n, n, n, n, n, n, n, n, n)), Utf8ToWin1252(textoBD));
    EXPECT_EQ(std::string(bd("a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k")), Utf8ToWin1252(textoBD));
    EXPECT_EQ(std::string(xml(n, n, n, n, n, n)), Utf8ToWin1252(textoXML));
    EXPECT_EQ(std::string(xml("", "", "", "", "", "\xFF")), Utf8ToWin1252(textoXML));
    EXPECT_EQ(std::string(lfd(n, n, n, n, n, n, n, n, n, n)), bytesLFD);
    EXPECT_EQ(std::string(lfd("1", "2", "3", "4", "5", "6", "7", "8", "9", "10")), bytesLFD);
}

} // namespace
