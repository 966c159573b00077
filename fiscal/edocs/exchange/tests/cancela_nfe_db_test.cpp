// The NF-e cancellation through the external emitter, against the private cluster: the issuing branch's row
// names a temporary exchange folder that an emitter stand-in watches, answering from each case's scenario.

#include "fiscal/edocs/exchange/KVUCancelaNFE.h"
#include "fiscal/edocs/exchange/tests/support/EmitterStandIn.h"
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/TestSql.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>

namespace {

using namespace korvel::test;
using Kind = EmitterStandIn::Kind;

const std::string C = "12345678000190";
const std::string Just = "Cancelamento por erro de digitação";

// The voiding counter, reached as the export's object would.
class TCancelaNFETeste : public TCancelaNFE {
public:
    using TCancelaNFE::ProximoCodigoInutilizacao;
    using TCancelaNFE::TCancelaNFE;
};

// Each test gets its own database and exchange folder, with branch 001 pointing at that folder.
// The code under test opens its own connection from the database's address; conn serves for
// preparing rows and checking them afterwards.
class CancelaDidizAZu : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ::setenv(TConfiguracaoFiscora::EnvironmentVariable,
                 KORVEL_SOURCE_DIR "/fiscal/middleware/tests/data/fiscora.ini", 1);
        TConfiguracaoFiscora::Recarrega();
    }
    void SetUp() override {
        OpenTestConnection(conn, db);
        // The city row is needed: a branch whose city is not found is refused as if the branch did
        // not exist, which the test with branch 003 relies on.
        Exec("INSERT INTO KV_MUN (CODIGO, NOMCID, SIGEST, CODIBG) VALUES ('3550308', 'SAO PAULO', 'SP', 3550308)");
        Exec("INSERT INTO TD_FIL (CODFIL, NOMFIL, CGCFIL, PATNFE, CODCID) VALUES ('001', 'Centro', '" + C + "', '" +
             Pasta.Path() + "', '3550308')");
    }

    void Exec(const std::string& sql) { korvel::test::Exec(conn, sql); }
    std::string Texto(const std::string& sql) { return korvel::test::Scalar(conn, sql, "(nenhuma)"); }
    std::unique_ptr<TCancelaNFETeste> Novo() {
        return std::make_unique<TCancelaNFETeste>(db.Host() + ":" + db.Port(), db.Name(), "PG", db.User(), "");
    }
    // The call's error text, empty when it succeeded.
    std::string Cancela(const std::string& filial = "001", const std::string& just = Just) {
        try {
            // Series, number and date are fixed, so the file names and request texts expected
            // below follow from "1", "123" and the year 2024.
            Novo()->CancelaDidizAZu(filial, "1", "123", "05/03/2024", just);
            return {};
        } catch (const std::exception& e) {
            return e.what();
        }
    }
    // Counts the direct entries of the folder, subfolders included as one each, without going into
    // them.
    std::size_t Arquivos() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(Pasta.Path()), {}));
    }

    // Members are destroyed in reverse order, so the connection closes before its database goes
    // away. Keep db declared ahead of conn.
    PgTestDatabase db;
    TDbConnection conn;
    TTempDirectory Pasta{"kvnfe"};
};

TEST_F(CancelaDidizAZu, TheStatusAnswerDecidesWhatFollows) {
    using Resposta = std::optional<std::string>;
    // The declared return type makes the text an optional. In the table an empty optional stands
    // for an emitter that stays silent, which is how the missing answer files are produced.
    const auto R = [](const std::string& cstat, const std::string& motivo,
                      const std::vector<std::pair<std::string, std::string>>& mais = {}) -> Resposta {
        return EmitterStandIn::Answer(cstat, motivo, mais);
    };
    // the emitter writes the note's values in its own forms: the cancellation request carries them
    const std::vector<std::pair<std::string, std::string>> nota = {{"<cnpj>", C}, {"<serie>", "01"}, {"<nnf>", "0123"}};
    // The cases share one database and run in order, so contador carries over: five voidings take
    // it from 1 to 5, and the last two rows still expect 5. A refused or unanswered voiding uses
    // up its id too. Status 2 appears twice: with 206 in its text the note is already voided and
    // the work ends, with another rejection a voiding follows.
    const struct {
        const char* caso;
        Resposta consulta, cancelamento, inutilizacao;
        std::string erro;
        std::vector<Kind> pedidos;
        const char* contador; // ULTCOD of ('INU', '001') afterwards
    } casos[] = {
        {"cancelled already", R("3", "Cancelada"), {}, {}, "", {Kind::Consulta}, "(nenhuma)"},
        {"denied", R("6", "Denegada"), {}, {}, "", {Kind::Consulta}, "(nenhuma)"},
        {"voided already", R("2", "206 Rejeicao: NF-e ja inutilizada"), {}, {}, "", {Kind::Consulta}, "(nenhuma)"},
        {"authorised, then cancelled",
         R("1", "100 Autorizado", nota),
         R("3", "135 Evento registrado"),
         {},
         "",
         {Kind::Consulta, Kind::Cancelamento},
         "(nenhuma)"},
        {"authorised, cancellation refused",
         R("1", "100 Autorizado", nota),
         R("5", "501 Rejeicao: prazo"),
         {},
         "501 Rejeicao: prazo",
         {Kind::Consulta, Kind::Cancelamento},
         "(nenhuma)"},
        {"authorised, no cancellation answer",
         R("1", "100 Autorizado", nota),
         {},
         {},
         "Arquivo de cancelamento não encontrado.",
         {Kind::Consulta, Kind::Cancelamento},
         "(nenhuma)"},
        {"not authorised, voided",
         R("2", "Rejeicao: duplicidade", nota),
         {},
         R("4", "102 Inutilizado"),
         "",
         {Kind::Consulta, Kind::Inutilizacao},
         "1"},
        {"not found, voiding answers 563",
         R("12", "Nao encontrada", nota),
         {},
         R("7", "Rejeicao: 563 ja existe pedido de inutilizacao"),
         "",
         {Kind::Consulta, Kind::Inutilizacao},
         "2"},
        {"not found, voiding answers 256",
         R("12", "Nao encontrada", nota),
         {},
         R("7", "Rejeicao 256 ja inutilizada"),
         "",
         {Kind::Consulta, Kind::Inutilizacao},
         "3"},
        {"not found, voiding refused",
         R("12", "Nao encontrada", nota),
         {},
         R("7", "Rejeicao: 241 um numero"),
         "Rejeicao: 241 um numero",
         {Kind::Consulta, Kind::Inutilizacao},
         "4"},
        {"not found, no voiding answer",
         R("12", "Nao encontrada", nota),
         {},
         {},
         "Arquivo de inutilização não encontrado.",
         {Kind::Consulta, Kind::Inutilizacao},
         "5"},
        {"any other status", R("9", "Em processamento"), {}, {}, "Em processamento", {Kind::Consulta}, "5"},
        {"no status answer",
         {},
         {},
         {},
         "Arquivo de consulta de status cs" + C + "001000000123 não encontrado!",
         {Kind::Consulta},
         "5"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        std::vector<EmitterStandIn::Request> pedidos;
        {
            EmitterStandIn emissor(Pasta.Path(), [&](const EmitterStandIn::Request& r) -> Resposta {
                switch (r.Of) {
                case Kind::Consulta:
                    return c.consulta;
                case Kind::Cancelamento:
                    return c.cancelamento;
                case Kind::Inutilizacao:
                    return c.inutilizacao;
                default:
                    return {};
                }
            });
            EXPECT_EQ(Cancela(), c.erro);
            pedidos = emissor.Requests();
        }
        std::vector<Kind> tipos;
        for (const auto& p : pedidos)
            tipos.push_back(p.Of);
        // Compares the order of the requests as well as their kinds, so a voiding sent before the
        // status query would fail.
        EXPECT_EQ(tipos, c.pedidos);
        EXPECT_EQ(Texto("SELECT ULTCOD FROM KV_COD WHERE CODTAB = 'INU' AND FILCOD = '001'"), c.contador);
        for (const auto& p : pedidos) {
            if (p.Of == Kind::Consulta) {
                // The name is the CNPJ, the series padded to three digits and the number to nine:
                // "1" and "123" give 001 and 000000123.
                EXPECT_EQ(p.BaseName, "cs" + C + "001000000123");
                EXPECT_TRUE(EndsStr("<tpconsulta>0\r\n", p.Bytes));
            } else if (p.Of == Kind::Cancelamento) {
                // The name keeps the padded values of the call, while the content repeats what the
                // status answer held, "01" and "0123". The comparison is by raw bytes: after the
                // three leading bytes, each accented letter of the reason is a single byte.
                EXPECT_EQ(p.BaseName, "canc" + C + "001000000123");
                EXPECT_EQ(p.Bytes,
                          "\xEF\xBB\xBF<versao>1.01\r\n<cnpj>" + C +
                              "\r\n<serie>01\r\n<nnf>0123\r\n<xJust>Cancelamento por erro de digita\xE7\xE3o\r\n");
            } else if (p.Of == Kind::Inutilizacao) {
                const std::string id = c.contador;
                // The id is padded to ten digits in the name but not in the content: id 5 gives
                // 0000000005 and a plain 5. The series comes from the status answer, the number is
                // 123 without the answer's leading zero, and the year is cut to 24.
                EXPECT_EQ(p.BaseName, "inut" + C + std::string(10 - id.size(), '0') + id);
                EXPECT_EQ(p.Bytes, "\xEF\xBB\xBF<versao>1.00\r\n<id>" + id + "\r\n<cuf>35\r\n<ano>24\r\n<cnpj>" + C +
                                       "\r\n<serie>01\r\n<nnfini>123\r\n<nnffim>123\r\n<xJust>Cancelamento por erro "
                                       "de digita\xE7\xE3o\r\n");
            }
        }
    }
    // All five voidings went through a single counter row; no case added another.
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM KV_COD"), "1");
}

TEST_F(CancelaDidizAZu, AStatusThatIsNoNumberRaisesTheConversionError) {
    EmitterStandIn emissor(Pasta.Path(), [](const EmitterStandIn::Request&) -> std::optional<std::string> {
        return EmitterStandIn::Answer("x1", "Estranho");
    });
    // Calls the object directly because Cancela would reduce the exception to its text, and the
    // type is what matters here.
    EXPECT_THROW(Novo()->CancelaDidizAZu("001", "1", "123", "05/03/2024", Just), EConvertError);
}

TEST_F(CancelaDidizAZu, BranchJustificationAndFolderAreCheckedFirst) {
    EXPECT_EQ(Cancela("002"), "Não foi possível fazer consulta no banco!");
    // a branch without its city row is no issuing branch either
    Exec("INSERT INTO TD_FIL (CODFIL, NOMFIL, CGCFIL, PATNFE) VALUES ('003', 'Sem cidade', '" + C + "', '" +
         Pasta.Path() + "')");
    EXPECT_EQ(Cancela("003"), "Não foi possível fazer consulta no banco!");
    // the branch code is bound, never spliced
    EXPECT_EQ(Cancela("001' OR '1'='1"), "Não foi possível fazer consulta no banco!");

    // Fourteen characters remain after trimming, one short of the minimum, although the whole
    // argument has 19.
    EXPECT_EQ(Cancela("001", "  " + std::string(14, 'x') + "   "),
              "Justificativa do cancelamento de NF-e precisa ter no mínimo 15 caracteres!");
    // This text has 14 characters but 16 bytes in UTF-8, since two letters take two bytes each. It
    // is refused only if characters are counted, not bytes.
    EXPECT_EQ(Cancela("001", "Justificação 1"),
              "Justificativa do cancelamento de NF-e precisa ter no mínimo 15 caracteres!");
    // The refusals above left no file in the folder, so the checks come before the status request
    // is written.
    EXPECT_EQ(Arquivos(), 0u);
    {
        EmitterStandIn emissor(Pasta.Path(), [](const EmitterStandIn::Request&) -> std::optional<std::string> {
            return EmitterStandIn::Answer("3", "Cancelada");
        });
        // Exactly fifteen characters after trimming is accepted. The "already cancelled" answer
        // then ends the work after one request.
        EXPECT_EQ(Cancela("001", " " + std::string(15, 'x') + " "), "");
        EXPECT_EQ(emissor.Requests().size(), 1u);
    }

    // A folder that does not exist and a null one give the same message, as neither lets the
    // request be created.
    Exec("UPDATE TD_FIL SET PATNFE = '" + Pasta.Path() + "nao-existe' WHERE CODFIL = '001'");
    EXPECT_EQ(Cancela(), "Não foi possível criar o arquivo de consulta!");
    Exec("UPDATE TD_FIL SET PATNFE = NULL WHERE CODFIL = '001'");
    EXPECT_EQ(Cancela(), "Não foi possível criar o arquivo de consulta!");
}

TEST_F(CancelaDidizAZu, AFormattedBranchCnpjWritesNothingOutsideTheFolder) {
    const std::string pasta = Pasta.Path() + "troca/";
    std::filesystem::create_directory(pasta);
    Exec("UPDATE TD_FIL SET CGCFIL = '12.345.678/0001-90', PATNFE = '" + pasta + "' WHERE CODFIL = '001'");
    // The slash in the formatted CNPJ would make part of the file name a subfolder that does not
    // exist, so creating the request fails.
    EXPECT_EQ(Cancela(), "Não foi possível criar o arquivo de consulta!");
    // The one entry is the troca folder itself; together with the empty check below, this shows
    // that nothing was written beside it or in it.
    EXPECT_EQ(Arquivos(), 1u);
    EXPECT_TRUE(std::filesystem::is_empty(pasta));
}

TEST_F(CancelaDidizAZu, EightProcessesVoidingAtOnceGetEightIds) {
    constexpr int Processos = 8;
    // The first pipe is the starting signal and the second brings the ids back. Nothing is ever
    // written to the first: closing its last write end releases all the readers at once.
    int largada[2], ids[2];
    ASSERT_EQ(::pipe(largada), 0);
    ASSERT_EQ(::pipe(ids), 0);
    std::vector<pid_t> filhos;
    for (int i = 0; i < Processos; ++i) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child first closes its own copy of the write end, or its read would never see the
        // end of the pipe. It leaves through _exit, so the fixture's destructors do not run in it
        // and the database and folder stay for the parent.
        if (pid == 0) {
            ::close(largada[1]);
            // A child that fails sends -1, which shows up in the final comparison instead of
            // leaving a silent gap.
            int codigo = -1;
            try {
                // Created after the fork, so that each process has its own object and connection
                // rather than sharing an inherited one.
                auto c = Novo();
                char sinal = 0;
                // every child connected, then all released at once
                (void)!::read(largada[0], &sinal, 1);
                codigo = c->ProximoCodigoInutilizacao();
            } catch (const std::exception& e) {
                ::fprintf(stderr, "%s\n", e.what());
            }
            (void)!::write(ids[1], &codigo, sizeof codigo);
            ::_exit(0);
        }
        filhos.push_back(pid);
    }
    ::close(largada[0]);
    ::close(ids[1]);
    ::usleep(300 * 1000);
    ::close(largada[1]);
    // A multiset keeps repeats, so two processes given the same id would be visible; a set would
    // hide one of them.
    std::multiset<int> recebidos;
    int codigo = 0;
    // The loop ends when every child has exited and the pipe has no writer left, which is why the
    // parent closed its own write end above. Writes as small as one int are not interleaved in a
    // pipe, so each read gets a whole id.
    while (::read(ids[0], &codigo, sizeof codigo) == static_cast<ssize_t>(sizeof codigo))
        recebidos.insert(codigo);
    ::close(ids[0]);
    for (const pid_t pid : filhos)
        ::waitpid(pid, nullptr, 0);
    EXPECT_EQ(recebidos, (std::multiset<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(Texto("SELECT ULTCOD FROM KV_COD WHERE CODTAB = 'INU' AND FILCOD = '001'"), "8");
    // No counter row existed at the start, so this also covers the race to create it: eight first
    // users must still leave one row.
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM KV_COD WHERE CODTAB = 'INU'"), "1");
}

} // namespace
