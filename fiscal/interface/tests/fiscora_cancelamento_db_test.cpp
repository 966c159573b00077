// The NF-e cancellation export of libfiscora.so, loaded as the checkout program does: the issuing branch's
// row names a temporary exchange folder that an emitter stand-in watches, with short waits for its answers.

#include "fiscal/edocs/exchange/tests/support/EmitterStandIn.h"
#include "fiscal/interface/KVUResultadoFiscora.h"
#include "fiscal/interface/tests/support/FiscoraTestDatabase.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/SharedLibrary.h"
#include "shared/log/KVUKorvelLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace {

using namespace korvel::test;
namespace fs = std::filesystem;

using CancelamentoFn = const char*(const char*, const char*, const char*, const char*, const char*, const char*,
                                   const char*, const char*, const char*, const char*);

const std::string Cnpj = "12345678000190";
// The reason follows straight after the line break, so a whole failure answer is this text plus
// the reason.
const std::string Prefixo = "ERRO: [Gera Arquivo Cancelamento Nfe]\r\n";
// At 34 characters it passes the minimum of 15. Its accented letters also make the tests depend on
// the conversion to Windows-1252 and back.
const std::string Just = "Cancelamento por erro de digitação";

// Every line of every file under a folder, joined.
std::string Conteudo(const fs::path& pasta) {
    // A folder that does not exist gives an empty text, so a log folder that was not created
    // counts as holding nothing.
    std::string tudo;
    if (!fs::exists(pasta))
        return tudo;
    for (const auto& e : fs::recursive_directory_iterator(pasta))
        if (e.is_regular_file()) {
            std::ifstream f(e.path(), std::ios::binary);
            std::ostringstream s;
            s << f.rdbuf();
            // The files are taken as Windows-1252 and converted, because the tests search with
            // UTF-8 literals and an accented word would not match otherwise.
            tudo += Win1252ToUtf8(s.str());
        }
    return tudo;
}

class FiscoraCancelamento : public ::testing::Test {
protected:
    // Both environment variables are set before the library is loaded, so its first call already
    // finds them.
    void SetUp() override {
        ::setenv("TMPDIR", Tmp.Path().c_str(), 1);
        // Forty tries with pauses of 20 ms come to about 0.8 s, which keeps a wait without an
        // answer short.
        WriteFileBytes(Config.Path() + "fiscora.ini", "[NFe]\r\nTentativasRetorno=40\r\nPausaRetornoMs=20\r\n");
        ::setenv("KORVEL_FISCORA_SETTINGS", (Config.Path() + "fiscora.ini").c_str(), 1);
        D.Exec("INSERT INTO KV_MUN (CODIGO, NOMCID, SIGEST, CODIBG) VALUES ('3550308', 'SAO PAULO', 'SP', 3550308)");
        // PATNFE carries the folder path and CODFIL '001' is the branch the tests ask for; any
        // other code, such as 999, has no row.
        D.Exec("INSERT INTO TD_FIL (CODFIL, NOMFIL, CGCFIL, PATNFE, CODCID) VALUES ('001', 'Centro', '" + Cnpj +
               "', '" + Pasta.Path() + "', '3550308')");
        Lib = std::make_unique<SharedLibrary>("fiscora");
        Cancela = Lib->Get<CancelamentoFn>("GeraArquivoCancelamentoNfe");
    }
    void TearDown() override {
        // The library goes first, while its environment, folders and database still exist. Cancela
        // must not be called after this.
        Lib.reset();
        ::unsetenv("TMPDIR");
        ::unsetenv("KORVEL_FISCORA_SETTINGS");
    }

    // Series 1, note 123 and the date are fixed, and only what the cases vary is a parameter. An
    // empty usuario stands for the test database's own role, so an empty user name cannot be tried
    // through this helper.
    std::string Chama(const std::string& filial, const std::string& just, const std::string& usuario = {}) {
        const std::string u = usuario.empty() ? D.Papel() : usuario;
        const std::string servidor = D.Servidor();
        // the exports take Windows-1252 texts
        const std::string j = Utf8ToWin1252(just);
        // The returned pointer is converted into a string of its own at once, so no test depends
        // on how long the library keeps its buffer.
        return Win1252ToUtf8(Cancela(servidor.c_str(), D.Nome().c_str(), "PG", u.c_str(), "Teste12", filial.c_str(),
                                     "1", "123", "05/03/2024", j.c_str()));
    }
    // Counts the direct entries of the exchange folder, subfolders included as one each.
    std::size_t Arquivos() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(Pasta.Path()), {}));
    }

    TTempDirectory Config{"kvcfg"};
    TTempDirectory Tmp{"kvtmp"};
    TTempDirectory Pasta{"kvnfe"};
    FiscoraTestDatabase D;
    std::unique_ptr<SharedLibrary> Lib;
    CancelamentoFn* Cancela = nullptr;
};

TEST_F(FiscoraCancelamento, FailuresAnswerThePrefixAndTheReasonAndTouchNoFile) {
    const struct {
        const char* caso;
        // "Cancelar nota" has 13 characters, two short of the minimum. The other two cases use a
        // valid justification, so that their failure comes from the branch or the login.
        std::string filial, just, usuario, motivo;
    } casos[] = {
        {"short justification", "001", "Cancelar nota", "",
         "Justificativa do cancelamento de NF-e precisa ter no mínimo 15 caracteres!"},
        {"unknown branch", "999", Just, "", "Não foi possível fazer consulta no banco!"},
        // the tests' cluster trusts every password: a refused login is a role it does not know
        {"refused login", "001", Just, "NINGUEM_AQUI", "role \"NINGUEM_AQUI\" does not exist"},
    };
    for (const auto& c : casos) {
        const std::string r = Chama(c.filial, c.just, c.usuario);
        EXPECT_EQ(r.rfind(Prefixo, 0), 0u) << c.caso << ": " << r;
        // The reason is searched for and not compared whole, because the database server words the
        // refused login and may put more text around it.
        EXPECT_NE(r.find(c.motivo), std::string::npos) << c.caso << ": " << r;
        EXPECT_EQ(Arquivos(), 0u) << c.caso;
    }
    // a null justification is an empty one
    const std::string servidor = D.Servidor();
    // Chama takes its texts as std::string and so cannot pass a null pointer; the export is called
    // directly.
    const std::string r = Win1252ToUtf8(Cancela(servidor.c_str(), D.Nome().c_str(), "PG", D.Papel().c_str(), "Teste12",
                                                "001", "1", "123", "05/03/2024", nullptr));
    EXPECT_EQ(r, Prefixo + "Justificativa do cancelamento de NF-e precisa ter no mínimo 15 caracteres!");
    EXPECT_EQ(Arquivos(), 0u);
}

TEST_F(FiscoraCancelamento, AnAuthorisedNoteIsCancelledThroughTheEmitter) {
    using Kind = EmitterStandIn::Kind;
    {
        EmitterStandIn emissor(Pasta.Path(), [](const EmitterStandIn::Request& r) -> std::optional<std::string> {
            // The call names series 1 and note 123, while this answer carries 01 and 0123. The
            // cancellation request is expected with the same padded forms.
            if (r.Of == Kind::Consulta)
                return EmitterStandIn::Answer("1", "100 Autorizado",
                                              {{"<cnpj>", Cnpj}, {"<serie>", "01"}, {"<nnf>", "0123"}});
            if (r.Of == Kind::Cancelamento)
                return EmitterStandIn::Answer("3", "135 Evento registrado");
            return std::nullopt;
        });
        EXPECT_EQ(Chama("001", Just), "");
        const auto pedidos = emissor.Requests();
        // An assertion that stops the test, because the lines below index both requests.
        ASSERT_EQ(pedidos.size(), 2u);
        EXPECT_EQ(pedidos[0].Of, Kind::Consulta);
        ASSERT_EQ(pedidos[1].Of, Kind::Cancelamento);
        // The request is compared after conversion, since the justification in it has accented
        // letters in Windows-1252.
        const std::string pedido = Win1252ToUtf8(pedidos[1].Bytes);
        for (const std::string& parte : {"<cnpj>" + Cnpj, std::string("<serie>01"), std::string("<nnf>0123"), Just})
            EXPECT_NE(pedido.find(parte), std::string::npos) << parte << " in " << pedido;
    }

    // an emitter's refusal is the export's failure
    EmitterStandIn recusa(Pasta.Path(), [](const EmitterStandIn::Request& r) -> std::optional<std::string> {
        // The query is still answered as authorised, so that the refusal meets the cancellation
        // itself and not the step before it.
        if (r.Of == Kind::Consulta)
            return EmitterStandIn::Answer("1", "100 Autorizado",
                                          {{"<cnpj>", Cnpj}, {"<serie>", "01"}, {"<nnf>", "0123"}});
        return EmitterStandIn::Answer("5", "501 Rejeicao: prazo");
    });
    // The emitter's status text, code included, becomes the whole reason after the prefix.
    EXPECT_EQ(Chama("001", Just), Prefixo + "501 Rejeicao: prazo");

    // nothing of the note, the justification or the failures was written to any log
    const std::string logs = Conteudo(Tmp.Path()) + Conteudo(fs::current_path() / "Logs");
    // The emitter got this justification in the first half, so the call had it in hand and its
    // absence here says something about the logging.
    EXPECT_EQ(logs.find(Just), std::string::npos);
    EXPECT_EQ(logs.find("501 Rejeicao"), std::string::npos);
}

// The frame's form for exports whose failures may carry what must not be logged: the failure is answered,
// only the start and end lines are written.
TEST(ExecutaPassos, AFailureLeftOutOfTheLogIsStillAnswered) {
    TTempDirectory tmp{"kvtmp"};
    ::setenv("TMPDIR", tmp.Path().c_str(), 1);
    // The level is shared by the process, so the old one is kept and put back before the first
    // expectation.
    const TEnumNivelLog antes = GetNivelLog();
    SetNivelLog(nlDepurar);
    const auto falha = []() -> std::string { throw std::runtime_error("segredo da nota"); };
    const std::string omitida = ExecutaPassos("Omite", "ERRO: [Omite]", false, falha, TLogFalha::Omite);
    // The same failure without the last argument is the control: its error line must reach the
    // log, which shows that the absence of the other one is due to TLogFalha::Omite.
    const std::string registrada = ExecutaPassos("Registra", "ERRO: [Registra]", false, falha);
    SetNivelLog(antes);
    ::unsetenv("TMPDIR");
    EXPECT_EQ(omitida, "ERRO: [Omite]\r\nsegredo da nota");
    EXPECT_EQ(registrada, "ERRO: [Registra]\r\nsegredo da nota");
    const std::string log = Conteudo(tmp.Path());
    EXPECT_NE(log.find("Omite - Início"), std::string::npos) << log;
    EXPECT_NE(log.find("Omite - Fim"), std::string::npos) << log;
    // The bracketed prefix is searched for, because the bare name Omite also stands in the start
    // and end lines.
    EXPECT_EQ(log.find("ERRO: [Omite]"), std::string::npos) << log;
    EXPECT_NE(log.find("ERRO: [Registra]"), std::string::npos) << log;
}

} // namespace
