// One table of hostile arguments over every export of libfiscora.so, libcupomat.so and libguardela.so, called
// through dlopen as a checkout program calls them: each case returns within its time-out, never aborts (the
// sanitizer builds abort on undefined behaviour), and a failure answers the library's failure form.

#include "fiscal/interface/tests/support/FiscoraTestDatabase.h"
#include "signing/tests/support/SigningTestSupport.h"

#include "platform/rtl/Base64.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Zip.h"
#include "platform/testsupport/ExportTable.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/testsupport/SharedLibrary.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

namespace {

using namespace korvel::test;
using namespace std::chrono_literals;

// Texts every text argument takes in turn; nullopt is the null pointer, which the headers allow for texts.
const std::vector<std::optional<std::string>>& TextosHostis() {
    // Built once and kept for the whole process, so the pointers the tests take from these strings
    // stay valid. Some values sit just past a limit: -2147483649 is one below the smallest int,
    // 1E400 is beyond the largest double, and 31/02/2024 has the right form but names no real day.
    static const std::vector<std::optional<std::string>> t = {
        std::string(),
        std::nullopt,
        std::string(100000, '9'),
        std::string("31/02/2024"),
        std::string("00/00/0000"),
        std::string("99/99/9999"),
        std::string("-1"),
        std::string("-2147483649"),
        std::string("99999999999999999999999"),
        std::string("1E400"),
        std::string("\x81\x8D\x8F\x90\x9D"),         // bytes Windows-1252 leaves undefined
        std::string("\xC3\x28\xF0\x28\x8C\xBC\xFF"), // broken UTF-8
        std::string("T"),
        std::string("%s%n%x"),
    };
    return t;
}

constexpr int NumerosHostis[] = {0, -1, INT_MIN, INT_MAX, 100000};

// The server kind texts of the mapping, and one it does not know.
constexpr const char* TiposServidor[] = {"ORA", "Oracle", "PG", "PostgreSQL", "ODBC", "OraClient", "", "pg"};

const std::set<std::string> ArgumentosDoBanco = {"pServidor", "pBanco", "pTipo", "pUsuario", "pSenha"};

// A buffer of the caller filled with canary bytes, larger than any answer width.
struct Buffer {
    // Every byte starts as '~', so any other value shows that the export wrote to the buffer.
    static constexpr size_t Tamanho = 8192;
    char Bytes[Tamanho];
    Buffer() { std::memset(Bytes, '~', Tamanho); }
    bool Tocado() const {
        for (char c : Bytes)
            if (c != '~')
                return true;
        return false;
    }
    // The fill holds no zero byte, so a terminator found here was written by the export.
    bool Terminado() const { return std::memchr(Bytes, '\0', Tamanho) != nullptr; }
};

// Ends the process naming the export when a call outlives its time-out, so that a hang reads as a failure.
class Vigia {
public:
    // The thread looks every 100 ms whether a call has been running for more than 30 s; a start
    // time of 0 means that none is. A call that hangs cannot be stopped from outside, so the whole
    // process ends instead.
    Vigia()
        : thread_([this] {
              while (!fim_) {
                  std::this_thread::sleep_for(100ms);
                  // The start time is read once into a local. Were it read again for the
                  // subtraction, Termina could set it to 0 in between, and the difference would
                  // look like a call far over its time.
                  const auto inicio = inicio_.load();
                  if (inicio != 0 && Agora() - inicio > 30000) {
                      std::fprintf(stderr, "export %s did not return within 30 s\n", nome_);
                      std::fflush(stderr);
                      // _Exit runs no destructors, which might wait for the stuck call, and need
                      // not flush the streams, hence the fflush before it.
                      std::_Exit(2);
                  }
              }
          }) {}
    ~Vigia() {
        // The flag must be set before the join, which would otherwise wait forever; the thread
        // notices it after at most one pause of 100 ms.
        fim_ = true;
        thread_.join();
    }
    // The name is stored before the time, because the thread uses the name only once it has seen a
    // start time. The pointer is not copied, so the text has to outlive the call.
    void Inicia(const char* nome) {
        nome_ = nome;
        inicio_ = Agora();
    }
    void Termina() { inicio_ = 0; }

private:
    // The steady clock is used so that a change of the system time cannot end the process or hide
    // a hang.
    static long long Agora() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    std::atomic<bool> fim_{false};
    std::atomic<long long> inicio_{0};
    const char* volatile nome_ = "";
    // Members are initialised in the order of their declaration. The thread comes last so that the
    // flag, the time and the name exist before it starts reading them.
    std::thread thread_;
};

// Argumentos builds the arguments of a case from the kinds and names in the export table, and
// Chama makes the call under the watch of vigia and checks the answer. The settings, the virtual
// printer's files and whatever the exports write under relative paths stay inside Tmp.
class ExportsHostis : public ::testing::Test {
protected:
    void SetUp() override {
        UseDevelopmentSigningSettings();
        anterior_ = std::filesystem::current_path();
        // relative paths among the hostile texts land here
        std::filesystem::current_path(Tmp.Path());
        ::setenv("TMPDIR", Tmp.Path().c_str(), 1);
        // A single try and a pause of 10 ms keep the many failing calls short enough for the time
        // limits below.
        std::ofstream(Tmp.File("fiscora.ini")) << "[BancoDados]\nTempoConexao=2\n[NFe]\nTentativasRetorno=1\n"
                                                  "PausaRetornoMs=10\n";
        ::setenv("KORVEL_FISCORA_SETTINGS", Tmp.File("fiscora.ini").c_str(), 1);
        // Pasta is a relative path, resolved against the current folder, which is now Tmp; the
        // folder made below and the state file written by ImpressoraNoLimite are the same "ecf".
        std::ofstream(Tmp.File("cupomat.ini")) << "[ImpressoraVirtual]\nPasta=ecf\nRelogioFixo=15/03/2024 10:30:00\n"
                                                  "RegistraEsperas=1\n";
        ::setenv("KORVEL_CUPOMAT_SETTINGS", Tmp.File("cupomat.ini").c_str(), 1);
        std::filesystem::create_directories(Tmp.Path() / "ecf");
        // Loaded only now, so that the libraries find the settings, the variables and the current
        // folder already in place.
        for (const char* nome : {"fiscora", "cupomat", "guardela"})
            Libs[nome] = std::make_unique<SharedLibrary>(nome);
    }
    void TearDown() override {
        // The libraries go first, while the folder and the variables they were given are still in
        // force.
        Libs.clear();
        std::filesystem::current_path(anterior_);
        ::unsetenv("KORVEL_CUPOMAT_SETTINGS");
        ::unsetenv("KORVEL_FISCORA_SETTINGS");
        ::unsetenv("TMPDIR");
    }

    // Get<void> yields the bare address; the entry's own Call supplies the signature. A library
    // name that was not loaded makes at() throw.
    void* Endereco(const ExportEntry& e) { return Libs.at(e.Library)->Get<void>(e.Name); }

    // The virtual printer with every counter at the largest value its field holds, the port open.
    void ImpressoraNoLimite() {
        // The file is rewritten from scratch each time, so a case does not inherit counters or an
        // open receipt from the one before it. It is written before the port is opened.
        std::ofstream(Tmp.Path() / "ecf" / "estado.txt", std::ios::trunc)
            << "COO=999999\nCCF=999999\nCRZ=9999\nCRO=999999\nGNF=999999\nGRG=999999\nCDC=9999\n"
               "ALIQUOTA=T|18,00\nFORMAPAGAMENTO=Dinheiro|F\n";
        auto& lib = *Libs.at("cupomat");
        lib.Get<int(const char*, const char*, int)>("Korvel_DefineModelo")("Bematech", "COM1", 3);
        lib.Get<int()>("Korvel_FI_AbrePortaSerial")();
    }

    // Calls the export once and checks what it answered; counts the call.
    void Chama(const ExportEntry& e, std::vector<ExportArg> args, std::vector<std::unique_ptr<Buffer>>& buffers,
               const std::string& caso) {
        SCOPED_TRACE(e.Library + " " + e.Name + " " + caso);
        void* f = Endereco(e);
        vigia.Inicia(e.Name.c_str());
        const auto inicio = std::chrono::steady_clock::now();
        const ExportResult r = e.Call(f, args.data());
        const auto passou = std::chrono::steady_clock::now() - inicio;
        vigia.Termina();
        ++Chamadas;
        // Two limits work together: a call that returns after more than 10 s fails this check and
        // the run goes on, while one that does not return within 30 s ends the process.
        EXPECT_LT(passou, 10s);
        // An export may leave a buffer alone, but once it writes to one it must also terminate the
        // text.
        for (const auto& b : buffers) {
            if (b->Tocado()) {
                EXPECT_TRUE(b->Terminado());
            }
        }
        // The result letters are 's' for a text the library keeps, 'i' for a number and 'o' for a
        // text the caller has to free. What counts as a proper answer depends on the library as
        // well as on the letter.
        if (e.Library == "fiscora" && e.Result == 's') {
            ASSERT_NE(r.Text, nullptr);
            // The length is capped at 1 << 24 bytes, 16 MiB, so a text without its terminator is
            // not followed without end.
            const std::string t = Win1252ToUtf8(std::string(r.Text, strnlen(r.Text, 1u << 24)));
            // an error never hides inside a text that reads as success
            if (t.find("ERRO") != std::string::npos || t.find("Erro ao ") != std::string::npos) {
                EXPECT_TRUE(t.rfind("ERRO", 0) == 0 || t.rfind("Erro ao ", 0) == 0) << t;
            }
        } else if (e.Library == "cupomat" && e.Result == 'i') {
            // The numbers allowed depend on the export, so the answer is compared with what its
            // table entry permits.
            EXPECT_TRUE(AllowedAnswer(e, r.Int)) << r.Int;
        } else if (e.Result == 's') {
            EXPECT_NE(r.Text, nullptr);
        } else if (e.Result == 'o') {
            ASSERT_NE(r.Owned, nullptr);
            // The text belongs to the caller, but it has to be released by the library that
            // allocated it, so it goes back through DllStrFree of guardela.
            Libs.at("guardela")->Get<void(char*)>("DllStrFree")(r.Owned);
        } else if (e.Library == "guardela" && e.Result == 'i') {
            EXPECT_GE(r.Int, 0);
        }
    }

    // Arguments of one case: texts from pTexto (the database arguments from pBanco when given), numbers
    // from pNumero, a fresh buffer for each char* and an int for each int*.
    std::vector<ExportArg> Argumentos(const ExportEntry& e, const char* pTexto, int pNumero,
                                      const std::map<std::string, const char*>* pBanco,
                                      std::vector<std::unique_ptr<Buffer>>& buffers) {
        // Kinds and Names run in parallel: position i gives both the type letter and the name of
        // the same parameter.
        std::vector<ExportArg> args(e.Kinds.size());
        for (size_t i = 0; i < e.Kinds.size(); ++i) {
            switch (e.Kinds[i]) {
            case 's':
                // The map decides by parameter name and pTexto fills in the rest. With only
                // pServidor in the map, the database, kind, user and password take the hostile
                // text too. The map is not limited to database arguments: the file test passes
                // paths and dates through it.
                args[i].s = pBanco && pBanco->count(e.Names[i]) ? pBanco->at(e.Names[i]) : pTexto;
                break;
            case 'b':
                // Each buffer is allocated on its own, so its address stays valid when the vector
                // grows.
                buffers.push_back(std::make_unique<Buffer>());
                args[i].b = buffers.back()->Bytes;
                break;
            case 'i':
                args[i].i = pNumero;
                break;
            case 'p':
                // The ints are kept in the fixture until the test ends, so the pointers given to
                // the exports outlive the calls.
                numeros_.push_back(std::make_unique<int>(pNumero));
                args[i].p = numeros_.back().get();
                break;
            }
        }
        return args;
    }

    // The database arguments of a real login to the test database.
    static std::map<std::string, const char*> Login(const FiscoraTestDatabase& d, const std::string& servidor) {
        // The map stores bare pointers, one of them into servidor, so the caller must keep that
        // string alive as long as it uses the map.
        return {{"pServidor", servidor.c_str()},
                {"pBanco", d.Nome().c_str()},
                {"pTipo", "PG"},
                {"pUsuario", d.Papel().c_str()},
                {"pSenha", "Teste12"}};
    }

    bool UsaBanco(const ExportEntry& e) const {
        return std::find(e.Names.begin(), e.Names.end(), "pTipo") != e.Names.end() && e.Library == "fiscora";
    }

    TempFolder Tmp;
    std::map<std::string, std::unique_ptr<SharedLibrary>> Libs;
    Vigia vigia;
    long Chamadas = 0;

private:
    std::filesystem::path anterior_;
    std::vector<std::unique_ptr<int>> numeros_;
};

// The table is compared with the symbols the built libraries really export, in both directions: a
// new export without an entry fails, and so does an entry without an export. This is what lets the
// other tests claim to cover every export.
TEST_F(ExportsHostis, EveryExportOfTheThreeLibrariesIsInTheTable) {
    for (const char* lib : {"fiscora", "cupomat", "guardela"}) {
        // --defined-only leaves out imported symbols, which nm prints without an address. Each
        // line left has three words, so reading them three at a time stays in step.
        const ProgramResult nm = RunProgram({"nm", "-D", "--defined-only", Libs.at(lib)->Path()});
        ASSERT_EQ(nm.ExitCode, 0) << nm.Output;
        std::set<std::string> exportados, tabela;
        std::istringstream linhas(nm.Output);
        std::string endereco, tipo, nome;
        while (linhas >> endereco >> tipo >> nome)
            if (tipo == "T")
                exportados.insert(nome);
        for (const ExportEntry& e : ExportTable())
            if (e.Library == lib)
                tabela.insert(e.Name);
        EXPECT_EQ(exportados, tabela) << lib;
    }
}

// Each export meets every hostile text. Those that take a database login are called twice per
// text, once with a working login and once with hostile login values, and are then tried with each
// server kind.
TEST_F(ExportsHostis, HostileArgumentsNeverAbortNorHangAndFailuresKeepTheirForm) {
    FiscoraTestDatabase d;
    const std::string servidor = d.Servidor();
    const std::map<std::string, const char*> banco = Login(d, servidor);
    ImpressoraNoLimite();
    const auto& textos = TextosHostis();
    for (const ExportEntry& e : ExportTable()) {
        if (e.Name == "DllStrFree")
            continue; // takes only what the library handed out
        for (size_t k = 0; k < textos.size(); ++k) {
            // The empty optional becomes a null pointer, which is a different case from the empty
            // string before it in the list.
            const char* texto = textos[k] ? textos[k]->c_str() : nullptr;
            // The numbers take turns along the texts instead of being crossed with them: text 7,
            // "-2147483649", gets 7 % 5 = 2, which is INT_MIN. With 14 texts every number comes up
            // at least twice.
            const int numero = NumerosHostis[k % std::size(NumerosHostis)];
            const std::string caso = "texto " + std::to_string(k) + " número " + std::to_string(numero);
            if (e.Library == "cupomat")
                ImpressoraNoLimite();
            std::vector<std::unique_ptr<Buffer>> buffers;
            // a real login with hostile other arguments reaches past the connection; hostile database
            // arguments (the server kept, so that no name goes to the resolver) stop at it
            if (UsaBanco(e)) {
                Chama(e, Argumentos(e, texto, numero, &banco, buffers), buffers, caso + " login válido");
                std::map<std::string, const char*> hostil = {{"pServidor", servidor.c_str()}};
                // The buffers of the first call are still in the vector, so they are checked again
                // after this one.
                Chama(e, Argumentos(e, texto, numero, &hostil, buffers), buffers, caso);
            } else {
                Chama(e, Argumentos(e, texto, numero, nullptr, buffers), buffers, caso);
            }
            // An ASSERT inside Chama leaves only Chama, so the loop has to ask for itself whether
            // to stop.
            if (HasFatalFailure())
                return;
        }
        if (!UsaBanco(e))
            continue;
        // Here the login is right except for the kind, which adds 8 kinds times 2 texts, 16 calls,
        // for each database export.
        for (const char* tipo : TiposServidor) {
            std::map<std::string, const char*> b = banco;
            b["pTipo"] = tipo;
            for (const char* texto : {"", "31/02/2024"}) {
                std::vector<std::unique_ptr<Buffer>> buffers;
                Chama(e, Argumentos(e, texto, 1, &b, buffers), buffers, std::string("tipo ") + tipo);
            }
        }
    }
    std::printf("hostile calls: %ld\n", Chamadas);
}

// The files each export reads that its caller names, by parameter.
const std::map<std::string, std::set<std::string>>& ArquivosLidos() {
    // Keyed by export name, with only the parameters through which a file is read; a path the
    // export writes to is not listed.
    static const std::map<std::string, std::set<std::string>> a = {
        {"MD5_Arquivo", {"pArquivo"}},
        {"AssinaturaArquivo", {"pCaminhoArquivo"}},
        {"ConfereAssinaturaArquivo", {"pCaminhoArquivo"}},
        {"CalculaRegistroEAD", {"pCaminhoArquivo", "pCaminhoChavePrivada"}},
        {"AdicionaRegistroEAD", {"pCaminhoArquivo", "pCaminhoChavePrivada"}},
        {"ConfereRegistroEAD", {"pCaminhoArquivo", "pCaminhoChavePublica"}},
        {"AdicionaRegistroASS", {"pCaminhoRelatorio"}},
        {"ConfereRegistroASS", {"pCaminhoRelatorio", "pCaminhoAssinatura"}},
        {"CriptografaArquivo", {"pArquivoOrigem"}},
        {"DescriptografaArquivo", {"pArquivoOrigem"}},
        {"DescriptografaEmail", {"pArquivo"}},
        {"ConsultarNoBanco", {"pArqSQL"}},
        {"ExecutarNoBanco", {"pArqSQL"}},
        {"ConsultarNoBancoAssinc", {"pArqSQL"}},
        {"MesclarOrc", {"pArquivo"}},
        {"CarregaMPBem", {"pArquivo"}},
        {"EncodeFileBase64", {"pEntrada"}},
        {"GeraTXT_RegistrosFiscora", {"pArquivoProdutos", "pChavePrivada"}},
        {"GeraTXT_IDENT_Fiscora", {"pArquivoSeriesECF"}},
        {"GeraTXT_TabIndiceTecnicoProducao", {"pChavePrivada"}},
    };
    return a;
}

TEST_F(ExportsHostis, EndlessOrSpecialFilesGivenToEachFileExportAnswerAnErrorAtOnce) {
    FiscoraTestDatabase d;
    const std::string servidor = d.Servidor();
    const std::map<std::string, const char*> banco = Login(d, servidor);
    // The fifo gets no writer, so a plain open for reading would block until the watcher ended the
    // process.
    const std::string fifo = Tmp.File("fila");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string pasta = Tmp.Path().string();
    std::set<std::string> vistos;
    for (const ExportEntry& e : ExportTable()) {
        const auto lidos = ArquivosLidos().find(e.Name);
        if (lidos == ArquivosLidos().end())
            continue;
        // Noted so that the end of the test can tell whether each name in the list was met in the
        // table.
        vistos.insert(e.Name);
        for (const std::string& parametro : lidos->second) {
            // Each of the three fails in its own way: /dev/zero opens but has no end, the fifo
            // blocks on opening, and a folder can be opened but not read as a file.
            for (const std::string& hostil : {std::string("/dev/zero"), fifo, pasta}) {
                SCOPED_TRACE(e.Name + " " + parametro + " " + hostil);
                // The login is valid, and the dates and the branch are filled in below, so that
                // the hostile path is the one bad value among them; any text not named here is
                // empty.
                std::map<std::string, const char*> textos = banco;
                textos[parametro] = hostil.c_str();
                for (const char* data : {"pDataInicial", "pDataFinal", "pDataAbertura"})
                    textos[data] = "01/03/2024";
                textos["pFilial"] = "001";
                std::vector<std::unique_ptr<Buffer>> buffers;
                std::vector<ExportArg> args = Argumentos(e, "", 1, &textos, buffers);
                vigia.Inicia(e.Name.c_str());
                const auto inicio = std::chrono::steady_clock::now();
                // Called directly and not through Chama, because the demands are stricter: the
                // answer must come within one second and must be an error, whereas Chama also
                // accepts a success.
                const ExportResult r = e.Call(Endereco(e), args.data());
                const auto passou = std::chrono::steady_clock::now() - inicio;
                vigia.Termina();
                EXPECT_LT(passou, 1s);
                if (e.Result == 'o') {
                    ASSERT_NE(r.Owned, nullptr);
                    // For an owned text only a non-empty answer is asked for; the "ERRO" prefix is
                    // checked for the others.
                    EXPECT_STRNE(r.Owned, "");
                    Libs.at("guardela")->Get<void(char*)>("DllStrFree")(r.Owned);
                } else {
                    ASSERT_NE(r.Text, nullptr);
                    EXPECT_EQ(std::string(r.Text).rfind("ERRO", 0), 0u) << r.Text;
                }
            }
        }
    }
    // A name in the list that the table does not hold would be skipped silently in the loop; here
    // it makes the counts differ.
    EXPECT_EQ(vistos.size(), ArquivosLidos().size());
}

TEST_F(ExportsHostis, UnreadableInputZipBombAndFullCountersAnswerTheirFailures) {
    auto* encode = Libs.at("fiscora")->Get<const char*(const char*, const char*, const char*)>("EncodeFileBase64");
    auto* decode = Libs.at("fiscora")->Get<const char*(const char*, const char*, const char*)>("DecodeFileBase64");
    const std::string saida = Tmp.File("saida.b64");
    for (const char* compacta : {"F", "T"}) {
        // /proc/self/mem can be opened, but reading from its start fails because address zero is
        // not mapped. The failure thus comes from the read and not from the open, and it must not
        // pass for an empty file.
        const std::string r = Win1252ToUtf8(encode("/proc/self/mem", compacta, saida.c_str()));
        EXPECT_EQ(r.rfind("ERRO [Encode File Base64]", 0), 0u) << r;
        if (std::string(compacta) == "F") {
            EXPECT_NE(r.find("/proc/self/mem"), std::string::npos) << r;
        }
        // A failed call must leave no output file behind, whether or not compression was asked
        // for.
        EXPECT_FALSE(std::filesystem::exists(saida)) << compacta;
    }

    // 64 MiB of zeros in some 64 KB of zip: far past 200 times its packed size
    const std::string bomba = EncodeBase64(ZipBytesOneEntry("zeros.xml", std::string(64u << 20, '\0')));
    const std::string destino = Tmp.File("bomba.xml");
    const std::string r = Win1252ToUtf8(decode(bomba.c_str(), "T", destino.c_str()));
    EXPECT_EQ(r.rfind("ERRO [Decode File Base64]", 0), 0u) << r;
    // 64 MiB from about 64 KB is a ratio of roughly 1000 to 1, so the limit of 200 named in the
    // message is passed long before the end.
    EXPECT_NE(r.find("200 vezes"), std::string::npos) << r;
    EXPECT_FALSE(std::filesystem::exists(destino));
    // TMPDIR points to this folder, so a working file with the prefix "kvb64" abandoned by one of
    // the failed calls would be found here.
    for (const auto& e : std::filesystem::directory_iterator(Tmp.Path())) {
        EXPECT_EQ(e.path().filename().string().rfind("kvb64", 0), std::string::npos) << e.path();
    }

    ImpressoraNoLimite();
    auto& cupomat = *Libs.at("cupomat");
    // COO already stands at 999999, the most its field holds, so the receipt cannot get a next
    // number and the call answers 0.
    EXPECT_EQ(cupomat.Get<int(const char*)>("Korvel_FI_AbreCupom")(""), 0);
    int codigo = 0;
    char mensagem[256];
    // This call itself succeeds with 1; the failure of the call before it arrives through the code
    // and the message.
    EXPECT_EQ(cupomat.Get<int(int*, char*)>("Korvel_RetornoImpressora")(&codigo, mensagem), 1);
    EXPECT_EQ(codigo, 1000);
    EXPECT_NE(std::string(mensagem).find("Contador COO esgotado: 999999"), std::string::npos) << mensagem;
}

} // namespace
