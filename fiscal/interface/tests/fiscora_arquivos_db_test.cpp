// The file exports of libfiscora.so, loaded as the checkout program does: MP-Bem kits over the test
// database, NF-e status through a temporary exchange folder with short waits, and Base64 files.

#include "fiscal/interface/tests/support/FiscoraTestDatabase.h"
#include "signing/tests/support/SigningTestSupport.h"

#include "platform/rtl/Base64.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TDateTime.h"
#include "platform/rtl/TempFile.h"
#include "platform/rtl/Zip.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/testsupport/SharedLibrary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include <unistd.h>

namespace {

using namespace korvel::test;
namespace fs = std::filesystem;

using CarregaMPBemFn = const char*(const char*, const char*, const char*, const char*, const char*, const char*,
                                   const char*);
using ConsultarStatusFn = const char*(const char*, const char*, const char*, const char*, std::int32_t*, char*);
using Base64Fn = const char*(const char*, const char*, const char*);

// Fourteen bare digits, the form that goes into the exchange file names; the punctuated form is
// refused, as FolderAndNamePartsAreChecked shows.
const std::string Cnpj = "12345678000190";
const fs::path Dados = fs::path(KORVEL_SOURCE_DIR) / "fiscal/interface/tests/data";

// Counts the direct entries, files and subfolders alike, without descending. The folder must
// exist, since the iterator throws otherwise.
int Entradas(const fs::path& pasta) {
    return static_cast<int>(std::distance(fs::directory_iterator(pasta), {}));
}

class FiscoraArquivos : public ::testing::Test {
protected:
    // The environment is prepared before the library is loaded, so the settings hold whether it
    // reads them on loading or on a call. With 40 looks of 20 ms, a status query that gets no
    // answer gives up after about 800 ms.
    void SetUp() override {
        UseDevelopmentSigningSettings();
        ::setenv("TMPDIR", Tmp.Path().c_str(), 1);
        // short waits for the emitter's answers: 40 looks 20 ms apart
        WriteFileBytes(Config.Path() + "fiscora.ini", "[NFe]\r\nTentativasRetorno=40\r\nPausaRetornoMs=20\r\n");
        ::setenv("KORVEL_FISCORA_SETTINGS", (Config.Path() + "fiscora.ini").c_str(), 1);
        Lib = std::make_unique<SharedLibrary>("fiscora");
        Carrega = Lib->Get<CarregaMPBemFn>("CarregaMPBem");
        Consulta = Lib->Get<ConsultarStatusFn>("ConsultarStatusNFe");
        Encode = Lib->Get<Base64Fn>("EncodeFileBase64");
        Decode = Lib->Get<Base64Fn>("DecodeFileBase64");
    }
    void TearDown() override {
        // The library goes before the variables are cleared and before the temporary folders,
        // which are members and outlive TearDown. The four function pointers must not be called
        // after this.
        Lib.reset();
        ::unsetenv("TMPDIR");
        ::unsetenv("KORVEL_FISCORA_SETTINGS");
    }

    // The tests append file names straight to Path(), so they rely on it ending in a separator.
    TTempDirectory Config{"kvcfg"};
    TTempDirectory Tmp{"kvtmp"};
    TTempDirectory Pasta{"kvnfe"};
    std::unique_ptr<SharedLibrary> Lib;
    CarregaMPBemFn* Carrega = nullptr;
    ConsultarStatusFn* Consulta = nullptr;
    Base64Fn* Encode = nullptr;
    Base64Fn* Decode = nullptr;
};

// ---- MP-Bem

class FiscoraMPBem : public FiscoraArquivos {
protected:
    // One input line of the fixed-width layout.
    static std::string Linha(const std::string& ncm, const std::string& valor, const std::string& qtd,
                             const std::string& codigo, const std::string& data, const std::string& tipo) {
        // Numbers are aligned right and texts left. The widths add up to 8 + 16 + 14 + 5 + 200 +
        // 10 = 253; with a one-letter type and the line end a line has 256 bytes. A changed width
        // shifts the fields after it, and the type letter would be read from the wrong column.
        return PadLeft(ncm, 8) + PadLeft(valor, 16) + PadLeft(qtd, 14) + PadRight(codigo, 5) +
               PadRight("DESCRICAO", 200) + PadRight(data, 10) + tipo + "\r\n";
    }
    std::string Executa(const std::string& entrada) {
        // Answers arrive in Windows-1252 and are turned into UTF-8, so that they compare with the
        // accented literals of this source. The text is copied at once, so no test holds on to the
        // library's pointer.
        return Win1252ToUtf8(Carrega(entrada.c_str(), Pasta.Path().c_str(), D.Servidor().c_str(), D.Nome().c_str(),
                                     "PG", D.Papel().c_str(), "Teste12"));
    }
    // Input and answer share one folder and the input is overwritten on each call, so calls within
    // one test see the answer file the previous call left.
    std::string ExecutaTexto(const std::string& conteudo) {
        const std::string entrada = Pasta.Path() + "entrada.txt";
        WriteFileBytes(entrada, conteudo);
        return Executa(entrada);
    }
    std::string Retorno() const { return ReadFileBytes(Pasta.Path() + "RetornoMPBem.txt"); }
    bool HaRetorno() const { return FileExists(Pasta.Path() + "RetornoMPBem.txt"); }

    FiscoraTestDatabase D;
};

TEST_F(FiscoraMPBem, AnswerFileMatchesTheCheckedInFile) {
    // The message is asserted first: after a failure there may be no answer file worth comparing.
    // The comparison is by bytes, so line ends and padding count too.
    ASSERT_EQ(Executa((Dados / "mpbem_entrada.txt").string()), "");
    EXPECT_EQ(Retorno(), ReadFileBytes((Dados / "mpbem_retorno.txt").string()));
}

TEST_F(FiscoraMPBem, InputVariants) {
    // no lines, no answer lines; an older answer is replaced
    WriteFileBytes(Pasta.Path() + "RetornoMPBem.txt", "velho");
    EXPECT_EQ(ExecutaTexto(""), "");
    EXPECT_EQ(Retorno(), "");

    // a CPU after the PPB start needs the flag: "X" sets it (as a general item), a blank letter clears it
    EXPECT_EQ(ExecutaTexto(Linha("84715010", "1500,00", "1", "CPU01", "10/06/2014", "X")), "");
    // The item code fills 40 characters in both answer lines: 5 for "CPU01" and these 35 blanks.
    const std::string brancos(35, ' ');
    EXPECT_EQ(Retorno(), "1     CPU01" + brancos + "1    \r\n9CPU01" + brancos + "     1    \r\n");
    // Only the type letter differs from the call before. The answer must now be an empty file,
    // which also shows that the earlier kit lines were replaced.
    EXPECT_EQ(ExecutaTexto(Linha("84715010", "1500,00", "1", "CPU01", "10/06/2014", " ")), "");
    EXPECT_EQ(Retorno(), "");

    // a blank date is today, past the benefit: the item is read, no kit is formed
    EXPECT_EQ(ExecutaTexto(Linha("84715010", "1500,00", "1", "CPU01", "", "X")), "");
    EXPECT_EQ(Retorno(), "9CPU01" + brancos + "     0    \r\n");
}

TEST_F(FiscoraMPBem, Failures) {
    const std::string entrada = Pasta.Path() + "entrada.txt";
    // Each row spoils exactly one field of a line that InputVariants shows to be accepted. Motivo
    // only labels a failed check; it is not looked for in the message.
    struct Caso {
        std::string Linha;
        std::string Motivo;
    } casos[] = {
        {Linha("84A15010", "1500,00", "1", "CPU01", "10/06/2014", "X"), "NCM"},
        {Linha("84715010", "1500.00.0", "1", "CPU01", "10/06/2014", "X"), "value"},
        {Linha("84715010", "1500,00", "um", "CPU01", "10/06/2014", "X"), "quantity"},
        {Linha("84715010", "1500,00", "1", "CPU01", "99/99/2014", "X"), "date"},
    };
    for (const Caso& c : casos) {
        // rfind with position 0 can match only at the start, so this is a "begins with" test; the
        // detail after the prefix stays open.
        EXPECT_EQ(ExecutaTexto(c.Linha).rfind(
                      "ERRO: [CarregaMPBem] não foi possível carregar os dados do arquivo " + entrada + ":\r\n", 0),
                  0u)
            << c.Motivo;
        // This holds only because no call in this test succeeds: the folder is new for the test,
        // and an answer from an earlier good call would still lie there.
        EXPECT_FALSE(HaRetorno()) << c.Motivo;
    }
    const std::string falta = Pasta.Path() + "nao_existe.txt";
    EXPECT_EQ(Executa(falta), "ERRO: [CarregaMPBem] Arquivo de execução " + falta + " não existe.");
    // The input file still holds the last bad line, with the date 99/99/2014, yet the answer is
    // about creating the object: the unknown database is reported before the input is judged.
    EXPECT_EQ(Win1252ToUtf8(Carrega(entrada.c_str(), Pasta.Path().c_str(), D.Servidor().c_str(), "nao_existe", "PG",
                                    D.Papel().c_str(), "Teste12"))
                  .rfind("ERRO: [CarregaMPBem] erro ao criar objeto MPBem : \r\n", 0),
              0u);
}

// ---- NF-e status

class FiscoraStatusNFe : public FiscoraArquivos {
protected:
    // The name is the prefix, the CNPJ, the series padded to three digits and the number padded to
    // nine. Series "1" and number "123" thus give "cs" + Cnpj + "001" + "000000123". "nf" files
    // belong to the invoice, "cs" files to the status query.
    std::string Base(const std::string& prefixo) const { return prefixo + Cnpj + "001000000123"; }
    std::string Consultar(const std::string& cnpj = Cnpj, const std::string& serie = "1",
                          const std::string& pasta = "") {
        // Both outputs get marker values before each call, so that Intocados can tell an untouched
        // output from one set to zero or to an empty text.
        Status = -99;
        std::memset(Mensagem, 0x7F, sizeof Mensagem);
        return Win1252ToUtf8(Consulta((pasta.empty() ? Pasta.Path() : pasta).c_str(), cnpj.c_str(), serie.c_str(),
                                      "123", &Status, Mensagem));
    }
    // Tells whether the latest Consultar left all 300 bytes and the status alone; it means nothing
    // before a first call.
    bool Intocados() const {
        for (unsigned char c : Mensagem)
            if (c != 0x7F)
                return false;
        return Status == -99;
    }
    // Use this only after an answer that filled the buffer: with the markers still in place there
    // is no terminating zero to stop at.
    std::string Texto() const { return Win1252ToUtf8(Mensagem); }
    // The emitter: once the status request appears, it takes it and writes its answer.
    std::thread Emissor(const std::string& resposta) {
        // The name is built here, in the calling thread, and copied into the lambda along with the
        // answer, so the thread uses nothing of the fixture.
        const std::string base = Pasta.Path() + Base("cs");
        return std::thread([base, resposta] {
            // At 2000 looks of 1 ms the emitter waits longer than the library's 800 ms. The loop
            // may also end without a request, and the answer is written even then.
            for (int i = 0; i < 2000 && !FileExists(base + ".erp"); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            (void)DeleteFile(base + ".erp");
            WriteFileBytes(base + ".stat", resposta);
        });
    }
    std::string ComEmissor(const std::string& resposta) {
        // The emitter must be running before the query, because Consultar blocks while it waits
        // for the answer. It is joined before returning, so that no late file drops into the next
        // query of the same test.
        std::thread t = Emissor(resposta);
        const std::string r = Consultar();
        t.join();
        return r;
    }

    std::int32_t Status = 0;
    char Mensagem[300]{};
};

TEST_F(FiscoraStatusNFe, PendingRequestAnswersAtOnce) {
    WriteFileBytes(Pasta.Path() + Base("nf") + ".erp", "x");
    // An authorisation lies beside the pending request on purpose: the pending request takes
    // precedence, giving status 0 and not 1.
    WriteFileBytes(Pasta.Path() + Base("nf") + ".aut", "<cstat>1\r\n<xmotivo>Autorizado\r\n");
    EXPECT_EQ(Consultar(), "OK");
    EXPECT_EQ(Status, 0);
    EXPECT_EQ(Texto(), "ERP não processado.");
    // Without a "cs" request in the folder it is certain that the query was settled from the "nf"
    // files alone.
    EXPECT_FALSE(FileExists(Pasta.Path() + Base("cs") + ".erp"));
}

TEST_F(FiscoraStatusNFe, AuthorisationInTheFolderAnswers) {
    WriteFileBytes(Pasta.Path() + Base("nf") + ".aut", "<cstat>1\r\n<xmotivo>Autorizado o uso\r\n");
    EXPECT_EQ(Consultar(), "OK");
    EXPECT_EQ(Status, 1);
    EXPECT_EQ(Texto(), "Autorizado o uso");
    EXPECT_FALSE(FileExists(Pasta.Path() + Base("cs") + ".erp"));

    // today's dated subfolder is looked at when the folder's answer is not an authorisation
    WriteFileBytes(Pasta.Path() + Base("nf") + ".aut", "<cstat>5\r\n<xmotivo>Em processamento\r\n");
    // The format yields nested folders such as 2014/06/10/, hence create_directories. The main
    // folder now says 5, so a result of 6 can come only from the dated one.
    const std::string dia = Pasta.Path() + FormatDateTime("yyyy/mm/dd/", Now());
    fs::create_directories(dia);
    WriteFileBytes(dia + Base("nf") + ".aut", "<cstat>6\r\n<xmotivo>Autorizado fora de prazo\r\n");
    EXPECT_EQ(Consultar(), "OK");
    EXPECT_EQ(Status, 6);
    EXPECT_EQ(Texto(), "Autorizado fora de prazo");
}

TEST_F(FiscoraStatusNFe, WithoutAuthorisationAStatusRequestIsWritten) {
    WriteFileBytes(Pasta.Path() + Base("nf") + ".aut", "<cstat>5\r\n<xmotivo>Em processamento\r\n");
    const std::string dia = Pasta.Path() + FormatDateTime("yyyy/mm/dd/", Now());
    fs::create_directories(dia);
    WriteFileBytes(dia + Base("nf") + ".aut", "<cstat>5\r\n");
    // Neither folder holds an authorisation and no emitter runs, so the query writes its request,
    // uses up its looks and reports -1 while still answering "OK".
    EXPECT_EQ(Consultar(), "OK");
    EXPECT_EQ(Status, -1);
    EXPECT_EQ(Texto(), "Retorno do status não encontrado");
    // The request stays in the folder because nobody took it. Its content carries series and
    // number unpadded, unlike the file name.
    EXPECT_EQ(ReadFileBytes(Pasta.Path() + Base("cs") + ".erp"),
              "<versao>1.00\r\n<cnpj>" + Cnpj + "\r\n<serie>1\r\n<nnf>123\r\n<tpconsulta>0\r\n");
}

TEST_F(FiscoraStatusNFe, StatusAnswers) {
    EXPECT_EQ(ComEmissor("<cstat>12\r\n<xmotivo>NF-e denegada\r\n"), "OK");
    EXPECT_EQ(Status, 12);
    EXPECT_EQ(Texto(), "NF-e denegada");
    // The answer is renamed once read. A .stat left in place could be taken for the answer to the
    // next query, which uses the same name.
    EXPECT_FALSE(FileExists(Pasta.Path() + Base("cs") + ".stat"));
    EXPECT_TRUE(FileExists(Pasta.Path() + Base("cs") + ".stat.ok"));

    // Lines after the reason that carry no tag belong to it and are joined without their line
    // ends.
    EXPECT_EQ(ComEmissor("<cstat>1\r\n<xmotivo>Rejeicao\r\ncontinua\r\nfim\r\n"), "OK");
    EXPECT_EQ(Texto(), "Rejeicaocontinuafim");

    // Code 4 turns the reason into an error text, and the status and message outputs stay as they
    // were.
    EXPECT_EQ(ComEmissor("<cstat>4\r\n<xmotivo>Rejeição: duplicidade\r\n"),
              "ERRO [Consultar Status NF-e] ao consultar status da NF-e:\r\nRejeição: duplicidade");
    EXPECT_TRUE(Intocados());

    // An answer without a code gives an empty result, neither "OK" nor an error, so callers have
    // to tell three outcomes apart.
    EXPECT_EQ(ComEmissor("<xmotivo>sem código\r\n"), "");
    EXPECT_TRUE(Intocados());

    EXPECT_EQ(ComEmissor("<cstat>x1\r\n").rfind("ERRO [Consultar Status NF-e] ao consultar status da NF-e:\r\n", 0),
              0u);
    EXPECT_TRUE(Intocados());
}

TEST_F(FiscoraStatusNFe, LongReasonIsCutForTheBuffer) {
    EXPECT_EQ(ComEmissor("<cstat>2\r\n<xmotivo>" + std::string(1000, 'r') + "\r\n"), "OK");
    // 255 characters and the terminating zero make 256 bytes; the remaining 44 bytes of the 300
    // must keep their marker.
    EXPECT_EQ(std::string(Mensagem), std::string(255, 'r'));
    for (std::size_t i = 256; i < sizeof Mensagem; ++i)
        ASSERT_EQ(static_cast<unsigned char>(Mensagem[i]), 0x7F) << i;
}

TEST_F(FiscoraStatusNFe, FolderAndNamePartsAreChecked) {
    EXPECT_EQ(Consultar(Cnpj, "1", Pasta.Path() + "nao_existe/"),
              "ERRO [Consultar Status NF-e]: diretório de NF-e não existe!");
    EXPECT_TRUE(Intocados());
    // The folder inside a private one, so that nothing else writes beside it.
    TTempDirectory fora{"kvnfefora"};
    const std::string pasta = fora.Path() + "nfe/";
    fs::create_directories(pasta);
    // Each pair spoils one part: the first CNPJ contains slashes, the second series would climb
    // out of the folder if it went into a file name.
    for (const auto& [cnpj, serie] : {std::pair<std::string, std::string>{"12.345.678/0001-90", "1"},
                                      std::pair<std::string, std::string>{Cnpj, "../1"}}) {
        EXPECT_EQ(Consultar(cnpj, serie, pasta),
                  "ERRO [Consultar Status NF-e]: CNPJ, série ou número da NF-e inválido.");
        EXPECT_TRUE(Intocados());
    }
    // The folder stayed empty, and its parent holds just the "nfe" folder itself, so no request
    // was written in either place.
    EXPECT_EQ(Entradas(pasta), 0);
    EXPECT_EQ(Entradas(fora.Path()), 1);
}

// ---- Base64 files

class FiscoraBase64 : public FiscoraArquivos {
protected:
    // Encode takes the path of the input file. With flag "F" the bytes are encoded as they are,
    // with "T" they are zipped first.
    std::string Codifica(const std::string& entrada, const char* flag, const std::string& saida) {
        return Win1252ToUtf8(Encode(entrada.c_str(), flag, saida.c_str()));
    }
    // Decode takes the Base64 text itself, not a path, and writes the result to saida.
    std::string Decodifica(const std::string& texto, const char* flag, const std::string& saida) {
        return Win1252ToUtf8(Decode(texto.c_str(), flag, saida.c_str()));
    }
    TTempDirectory Trabalho{"kvb64t"};
};

TEST_F(FiscoraBase64, PlainEncodingRoundTrips) {
    const std::string entrada = Trabalho.Path() + "quatro.bin";
    const std::string saida = Trabalho.Path() + "quatro.b64";
    // The length is given because the last byte is a zero, which a plain literal would lose. Four
    // bytes make two groups of four characters, the second holding one byte and so ending in "==".
    WriteFileBytes(entrada, std::string("\x01\xFFz\x00", 4));
    // The old content is longer than the 8 new characters, so a file that was not truncated would
    // show in the size.
    WriteFileBytes(saida, "conteudo antigo bem mais longo");
    ASSERT_EQ(Codifica(entrada, "F", saida), "");
    const std::string texto = ReadFileBytes(saida);
    EXPECT_EQ(texto.size(), 8u);
    EXPECT_EQ(texto.substr(6), "==");
    // The base64 program decodes as an independent check; a round trip through the library alone
    // would miss an error made alike in both directions.
    auto r = RunProgram({"base64", "-d", saida});
    ASSERT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Output, ReadFileBytes(entrada));

    const std::string devolvido = Trabalho.Path() + "devolvido.bin";
    ASSERT_EQ(Decodifica(texto, "F", devolvido), "");
    EXPECT_EQ(ReadFileBytes(devolvido), ReadFileBytes(entrada));
}

TEST_F(FiscoraBase64, ZippedRoundTripLeavesNeighboursAlone) {
    const std::string entrada = Trabalho.Path() + "input.txt";
    WriteFileBytes(entrada, std::string(5000, 'a') + "fim\r\n");
    // The neighbour bears the name a work archive would get if it were made beside the input, so
    // such an archive would overwrite it.
    WriteFileBytes(Trabalho.Path() + "input.zip", "arquivo do usuário");
    const std::string saida = Trabalho.Path() + "input.b64";
    ASSERT_EQ(Codifica(entrada, "T", saida), "");
    EXPECT_EQ(ReadFileBytes(Trabalho.Path() + "input.zip"), "arquivo do usuário");
    // TMPDIR points here, so a work file left behind would be counted.
    EXPECT_EQ(Entradas(Tmp.Path()), 0);

    const std::string devolvido = Trabalho.Path() + "devolvido.txt";
    ASSERT_EQ(Decodifica(ReadFileBytes(saida), "T", devolvido), "");
    EXPECT_EQ(RunProgram({"cmp", entrada, devolvido}).ExitCode, 0);
    EXPECT_EQ(Entradas(Tmp.Path()), 0);
}

TEST_F(FiscoraBase64, UnpackingTakesTheFirstEntryAndRefusesEscapes) {
    // The process number keeps the name apart from that of another run, since the last place
    // checked lies outside the private folder.
    const std::string Fora = "fora_" + std::to_string(::getpid());
    const std::string zip = Trabalho.Path() + "dois.zip";
    {
        TZipFile z(zip, TZipFile::Mode::Update);
        z.AddBytes("primeiro.txt", "um");
        z.AddBytes("segundo.txt", "dois");
        z.Close();
    }
    const std::string saida = Trabalho.Path() + "saida.txt";
    ASSERT_EQ(Decodifica(EncodeBase64(ReadFileBytes(zip)), "T", saida), "");
    EXPECT_EQ(ReadFileBytes(saida), "um");

    const std::string mau = Trabalho.Path() + "mau.zip";
    {
        TZipFile z(mau, TZipFile::Mode::Update);
        z.AddBytes("../" + Fora, "fora");
        z.Close();
    }
    // saida still holds "um" from the decoding above; the refused archive must leave no output,
    // not even that older one.
    EXPECT_EQ(Decodifica(EncodeBase64(ReadFileBytes(mau)), "T", saida)
                  .rfind("ERRO [Decode File Base64] ao realizar decodificação do arquivo:\r\n", 0),
              0u);
    EXPECT_FALSE(FileExists(saida));
    EXPECT_FALSE(FileExists(Tmp.Path() + Fora));
    // Path() ends in a separator, so the first parent_path only strips it and the second climbs
    // one level. Both places are checked because "../" may start from the temporary folder or from
    // a subfolder of it.
    EXPECT_FALSE(FileExists(fs::path(Tmp.Path()).parent_path().parent_path().string() + "/" + Fora));
    EXPECT_EQ(Entradas(Tmp.Path()), 0);
}

TEST_F(FiscoraBase64, Failures) {
    const std::string entrada = Trabalho.Path() + "e.txt";
    WriteFileBytes(entrada, "abc");
    const std::string codifica = "ERRO [Encode File Base64] ao realizar codificação do arquivo:\r\n";
    const std::string decodifica = "ERRO [Decode File Base64] ao realizar decodificação do arquivo:\r\n";
    // A blank counts as a missing parameter, for the flag as for the file names. "YWJj" below is
    // valid Base64 for "abc", so there only the other parameters are at fault.
    EXPECT_EQ(Codifica(entrada, " ", Trabalho.Path() + "s"), codifica + "parâmetros inválidos.");
    EXPECT_EQ(Codifica(" ", "F", Trabalho.Path() + "s"), codifica + "parâmetros inválidos.");
    EXPECT_EQ(Codifica(Trabalho.Path() + "falta.txt", "F", Trabalho.Path() + "s"),
              codifica + "Arquivo informado não encontrado.");
    EXPECT_EQ(Decodifica("YWJj", "", Trabalho.Path() + "s"), decodifica + "parâmetros inválidos.");
    EXPECT_EQ(Decodifica("YWJj", "F", " "), decodifica + "parâmetros inválidos.");
    EXPECT_EQ(Decodifica("YW*j", "F", Trabalho.Path() + "s").rfind(decodifica, 0), 0u);
    // All the calls above that name an output use this one, so one check covers them.
    EXPECT_FALSE(FileExists(Trabalho.Path() + "s"));
}

} // namespace
