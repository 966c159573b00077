/*
 * Covers sessions at two levels: the rows that the DAO keeps in the sessao table, and the session
 * object that holds look-up components in memory. The database tests register a session, read it
 * back by id and move its last access in time to see when it stops being found. The component
 * tests need no database: they register makers on a shared registry, read the components through
 * the session and count live instances to prove when each is made and freed.
 */
#include "fiscal/middleware/tests/LojaTeste.h"

#include "fiscal/middleware/KVUMiddlewareDAO.h"
#include "fiscal/middleware/KVURegistroConsultaCadastro.h"
#include "fiscal/middleware/KVUSessaoMiddleware.h"
#include "shared/base/KVUKorvelException.h"

#include <string>

namespace {

class SessaoDAO : public LojaMigrada {
protected:
    void SetUp() override {
        LojaMigrada::SetUp();
        dao = TFabricaMiddlewareDAO::GetMiddlewareDAO(Transacao());
    }
    // Only the user name varies; the other values are fixed because the tests below compare them
    // literally. Returns the id of the new row.
    int64_t Registra(const std::string& userOS = "operador") {
        return dao->RegistraAcesso(2, 0, userOS, EncodeDateTime(2026, 3, 14, 9, 26, 53, 0), "CAIXA-03", 145,
                                   "Korvel Middleware", "7.2.1", "9F86D081884C7D659A2FEAA0C55AD015");
    }
    std::unique_ptr<TMiddlewareDAO> dao;
};

TEST_F(SessaoDAO, ARegisteredSessionTakesTheNextIdAndKeepsEveryField) {
    const int64_t id = Registra("Usuário Ção");
    // The id handed back must be the one the sequence gave last. Two registrations use up id and
    // id + 1, so the next one asked for is id + 2.
    EXPECT_EQ(id, Inteiro("SELECT last_value FROM sq_ses_id"));
    EXPECT_EQ(Registra(), id + 1);
    EXPECT_EQ(dao->GetProximoSessaoID(), id + 2);

    const std::string onde = " FROM sessao WHERE ses_id = " + std::to_string(id);
    // In SQL, joining with || gives NULL as soon as one part is NULL, so this single comparison
    // also proves that each listed column was filled.
    EXPECT_EQ(Texto("SELECT ses_verlay || '|' || ses_codemp || '|' || ses_useros || '|' || "
                    "to_char(ses_datsol, 'DD/MM/YYYY HH24:MI:SS') || '|' || ses_nommaq || '|' || ses_verbas || '|' || "
                    "ses_nomsis || '|' || ses_versis || '|' || ses_assina" +
                    onde),
              "2|0|Usuário Ção|14/03/2026 09:26:53|CAIXA-03|145|Korvel Middleware|7.2.1|"
              "9F86D081884C7D659A2FEAA0C55AD015");
    // The last access is not among the values passed in; registering sets it to the server's
    // current day.
    EXPECT_EQ(Texto("SELECT CAST(ses_ultace AS date) = CURRENT_DATE" + onde), "True");

    // Reads the same row through the DAO. The key is the id as text, and the accented user name
    // must survive both ways.
    auto s = dao->GetSessao(id);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Chave, std::to_string(id));
    EXPECT_EQ(s->VersaoLayout, 2);
    EXPECT_EQ(s->CodigoEmpresa, 0);
    EXPECT_EQ(s->UserOS, "Usuário Ção");
    EXPECT_EQ(s->DataSolicitacao.Val, EncodeDateTime(2026, 3, 14, 9, 26, 53, 0).Val);
    EXPECT_EQ(s->NomeMaquina, "CAIXA-03");
    EXPECT_EQ(s->VersaoBase, 145);
    EXPECT_EQ(s->NomeSistema, "Korvel Middleware");
    EXPECT_EQ(s->VersaoSistema, "7.2.1");
    EXPECT_EQ(s->Assinatura, "9F86D081884C7D659A2FEAA0C55AD015");
}

TEST_F(SessaoDAO, AFailedRegistrationRaisesTheServersMessage) {
    const int antes = Inteiro("SELECT count(*) FROM sessao");
    try {
        // 31 characters against a column of 30, so the server rejects the row.
        Registra(std::string(31, 'u')); // ses_useros holds 30
        FAIL() << "a user name too long was stored";
    } catch (const TKorvelException& e) {
        EXPECT_NE(e.Message().find("character varying(30)"), std::string::npos) << e.Message();
    }
    // The count is unchanged, and the query itself shows that the connection still works after the
    // error.
    EXPECT_EQ(Inteiro("SELECT count(*) FROM sessao"), antes);
}

TEST_F(SessaoDAO, ASessionIsFoundOnlyWhileItsLastAccessFallsOnTheServersDay) {
    const int64_t id = Registra();
    const std::string onde = " WHERE ses_id = " + std::to_string(id);
    EXPECT_EQ(dao->GetSessao(id + 100), nullptr);

    // CURRENT_DATE is midnight at the start of the server's day. One minute before it is 23:59
    // yesterday and the session is gone, however recent that was; one second after it is today and
    // the session is found. The calendar day decides, not the time elapsed. A last access of NULL
    // counts as not found.
    const struct {
        const char* ultimoAcesso;
        bool achada;
    } casos[] = {
        {"CURRENT_DATE - INTERVAL '1 minute'", false},
        {"CURRENT_DATE - INTERVAL '3 days'", false},
        {"NULL", false},
        {"CURRENT_DATE + INTERVAL '1 second'", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ultimoAcesso);
        // The value is joined in as an SQL expression, not as a quoted text, so that the server
        // works it out with its own clock.
        Exec(std::string("UPDATE sessao SET ses_ultace = ") + c.ultimoAcesso + onde);
        EXPECT_EQ(dao->GetSessao(id) != nullptr, c.achada);
        if (!c.achada) {
            // Touching the session makes it findable again, even after days or from NULL. A caller
            // that wants to refuse an expired session must therefore call GetSessao before this.
            dao->AtualizaUltimoAcesso(id);
            EXPECT_NE(dao->GetSessao(id), nullptr);
            EXPECT_EQ(Texto("SELECT CAST(ses_ultace AS date) = CURRENT_DATE FROM sessao" + onde), "True");
        }
    }

    // An unknown id changes nothing.
    Exec("UPDATE sessao SET ses_ultace = TIMESTAMP '2026-01-02 03:04:05'");
    dao->AtualizaUltimoAcesso(id + 100);
    // Counts over the whole table, so a touch that landed on another row would show up too.
    EXPECT_EQ(Texto("SELECT count(*) FROM sessao WHERE ses_ultace <> TIMESTAMP '2026-01-02 03:04:05'"), "0");
}

// A component that counts how many of its kind live.
template <typename TBase> class Componente : public TBase {
public:
    Componente() { ++Vivos; }
    // Overrides the base's virtual destructor, so the count also drops when the object is deleted
    // through a pointer to TBase.
    ~Componente() override { --Vivos; }
    // Each TBase gets a counter of its own, which keeps CNPJ and CPF counts apart.
    static inline int Vivos = 0;
};

class SessaoComponentes : public ::testing::Test {
protected:
    // The makers are registered on the class, not on a session, so they would outlast the test.
    // Clearing them with null keeps the test that expects no maker independent of the order of
    // running.
    void TearDown() override {
        TRegistroConsultaCadastro::RegistraFabricaConsultaCNPJ(nullptr);
        TRegistroConsultaCadastro::RegistraFabricaConsultaCPF(nullptr);
    }
    static void Registra() {
        TRegistroConsultaCadastro::RegistraFabricaConsultaCNPJ(
            [] { return std::make_unique<Componente<TConsultaCNPJ>>(); });
        TRegistroConsultaCadastro::RegistraFabricaConsultaCPF(
            [] { return std::make_unique<Componente<TConsultaCPF>>(); });
    }
};

TEST_F(SessaoComponentes, ANewSessionAnswersSimplyForNoCNPJ) {
    TSessaoMiddleware s("1234");
    EXPECT_EQ(s.Chave, "1234");
    EXPECT_EQ(s.TipoRetorno, TEnumConexaoMiddlewareTipoRetorno::TEnumConexaoMiddlewareTipoRetorno_Simples);
    EXPECT_TRUE(s.CNPJ.empty());
}

// The CNPJ and CPF components behave alike: one per session until freed, freed with the session.
template <typename TComponente, typename Le, typename Libera> void ComponenteDaSessao(Le le, Libera libera) {
    auto s = std::make_unique<TSessaoMiddleware>("7");
    TComponente* primeiro = &le(*s);
    // The same address twice means the second read returned the kept component and made no new
    // one.
    EXPECT_EQ(&le(*s), primeiro);
    EXPECT_EQ(Componente<TComponente>::Vivos, 1);
    // From here primeiro points to a destroyed object and must not be used; the next read makes a
    // fresh component.
    libera(*s);
    EXPECT_EQ(Componente<TComponente>::Vivos, 0);
    le(*s);
    EXPECT_EQ(Componente<TComponente>::Vivos, 1);
    // The component is not freed by hand this time: destroying the session has to bring the count
    // back to 0.
    s.reset();
    EXPECT_EQ(Componente<TComponente>::Vivos, 0);
}

TEST_F(SessaoComponentes, EachLookUpIsMadeOnFirstReadAndKeptUntilFreed) {
    Registra();
    // The reference return type must be spelled out. Without it the lambda would return by value,
    // and the address comparison in the helper would not be about the session's component.
    ComponenteDaSessao<TConsultaCNPJ>([](TSessaoMiddleware& s) -> TConsultaCNPJ& { return s.ACBrConsultaCNPJ(); },
                                      [](TSessaoMiddleware& s) { s.ACBrConsultaCNPJFree(); });
    ComponenteDaSessao<TConsultaCPF>([](TSessaoMiddleware& s) -> TConsultaCPF& { return s.ACBrConsultaCPF(); },
                                     [](TSessaoMiddleware& s) { s.ACBrConsultaCPFFree(); });
}

TEST_F(SessaoComponentes, WithoutAMakerReadingRaises) {
    TSessaoMiddleware s("8");
    // Caught by hand rather than with EXPECT_THROW because the message text is checked as well.
    try {
        s.ACBrConsultaCNPJ();
        FAIL() << "a CNPJ look-up came from nowhere";
    } catch (const EComponenteIndisponivel& e) {
        EXPECT_EQ(e.Message(), "Componente de consulta de CNPJ não disponível.");
    }
    try {
        s.ACBrConsultaCPF();
        FAIL() << "a CPF look-up came from nowhere";
    } catch (const EComponenteIndisponivel& e) {
        EXPECT_EQ(e.Message(), "Componente de consulta de CPF não disponível.");
    }
    // Freeing what was never made is no error.
    s.ACBrConsultaCNPJFree();
    s.ACBrConsultaCPFFree();
}

} // namespace
