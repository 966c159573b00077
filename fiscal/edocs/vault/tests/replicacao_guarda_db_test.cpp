/*
 * Runs the vault's replication end to end between two PostgreSQL databases. A test writes rows to
 * store A and calls EnviarReplicacao, which posts them in blocks to a loopback middleware; the
 * handler installed in SetUp passes each received list to a second service bound to store B. The
 * checks then compare the export flags in A, the rows in B and the calls the middleware recorded.
 * Host, port and session id live in the global middleware configuration, so SetUp has to fill it
 * before a send.
 */
#include "fiscal/edocs/vault/KVUServicoReplicacaoGuarda.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUEmailGuardaHelper.h"
#include "fiscal/middleware/KVUEventoNfeHelper.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "fiscal/middleware/tests/GuardaTeste.h"
#include "fiscal/middleware/tests/support/MiddlewareTeste.h"
#include "platform/testsupport/TestSql.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using korvel::test::MiddlewareTeste;

// Store A (the fixture's) replicates to store B through a loopback middleware that hands what it
// receives to B's receiving side.
class ReplicacaoGuarda : public GuardaTeste {
protected:
    static void SetUpTestSuite() { MiddlewareTeste::UsaConfiguracaoDeTeste(); }

    void SetUp() override {
        GuardaTeste::SetUp();
        localA = Local(db);
        localB = Local(dbB);
        conB = TFabricaMiddlewareDAO::NewConexao(bdPostGreSQL, localB.host, localB.database, localB.usuario, "");
        // Store B is created from the empty template, so its tables must be migrated here before
        // the receiver can write to them.
        TFabricaMiddlewareDAO::GetBaseDAO(conB->TransacaoBancoDAO())->MigraBase();
        auto cfg = std::make_unique<TCfgMiddleware>();
        cfg->Replicacao->FHost = "127.0.0.1";
        // The port is known only from the running loopback server, which is a member and so exists
        // before SetUp starts.
        cfg->Replicacao->FPorta = mw.Dados().Porta;
        cfg->Replicacao->AtivaReplicacaoMatriz = true;
        GetMiddleware().SetConfig(std::move(cfg));
        // The handler runs long after SetUp returns. It captures the fixture and builds a new
        // receiver on localB for each call, so no state passes between blocks except through the
        // database.
        mw.RespondeReplicacao([this](TListaGuarda* g, TListaInutilizacao* i, TListaEmailGuarda* e, TListaEventoNfe* v) {
            TServicoReplicacaoGuarda receptor(nullptr, &localB);
            return receptor.ReceberReplicacao(g, i, e, v);
        });
    }

    // The port travels inside the host text as "host:port", and the password is left unset.
    static TIniGuardaLocal Local(const korvel::test::PgTestDatabase& base) {
        TIniGuardaLocal l;
        l.host = base.Host() + ":" + base.Port();
        l.database = base.Name();
        l.usuario = base.User();
        return l;
    }
    // The vault DAO leaves a transaction open on a connection after each write; the services work on
    // connections of their own and must see (and may lock) what the test wrote.
    void Confirma() {
        // Both connections are covered, so a helper may be called after a write to either store;
        // one without an open transaction is skipped.
        for (auto* c : {con.get(), conB.get()})
            if (c->InTransaction())
                c->Commit();
    }
    // The commit matters most for ALTER TABLE: its lock lasts until the transaction ends, and the
    // receiver's own connection would wait on it.
    void Executa(TConexaoMiddlewareBancoDAO& c, const std::string& sql) {
        korvel::test::Exec(*c.Conn(), sql);
        Confirma();
    }
    // The block size is the number of rows per call, and 0 puts them all in one. A new service per
    // run means that only the database and the global settings carry over to the next one.
    std::string EnviarReplicacao(TEnumTabelaReplicacao tabela, int bloco) {
        Confirma();
        TServicoReplicacaoGuarda s(nullptr, &localA);
        return s.EnviarReplicacao(tabela, bloco);
    }
    // The read may leave a transaction open on B as well, so it is closed before the text is
    // returned.
    std::string TextoB(const std::string& sql) {
        const std::string t = korvel::test::Scalar(*conB->Conn(), sql);
        Confirma();
        return t;
    }
    // The rows of each call, in order.
    std::vector<size_t> Blocos(const char* membro = "ListaGuarda") const {
        // Counts from the start of the test, not from the last run, so a resend appends to the
        // earlier sizes. A call without the asked member is listed as 0.
        std::vector<size_t> r;
        for (const auto& c : mw.Chamadas("ReplicaDadosGuarda"))
            r.push_back(c.Dados.contains(membro) ? c.Dados[membro].size() : 0);
        return r;
    }
    // Notes are numbered from 1 without gaps, which the queries on gua_numnot rely on.
    void Guardadas(int quantas) {
        for (int n = 1; n <= quantas; ++n)
            Guardada(n);
    }

    // Members are destroyed in reverse order: mw, whose handler reads localB, goes first, and conB
    // closes before the database under it goes away.
    korvel::test::PgTestDatabase dbB{korvel::test::PgTestTemplate::Empty};
    std::unique_ptr<TConexaoMiddlewareBancoDAO> conB;
    TIniGuardaLocal localA, localB;
    MiddlewareTeste mw;
};

TEST_F(ReplicacaoGuarda, PendingRowsGoBlockByBlockAndArriveAsForeignPrintedRows) {
    Guardadas(25);
    EXPECT_EQ(EnviarReplicacao(TEnumTabelaReplicacao::trGuarda, 10), "");
    EXPECT_EQ(Blocos(), (std::vector<size_t>{10, 10, 5}));
    EXPECT_EQ(Texto("SELECT count(*) FROM guarda WHERE gua_export = 'T'"), "25");
    EXPECT_EQ(TextoB("SELECT count(*) FROM guarda"), "25");
    // All the conditions sit in one count, so a single row with a wrong flag or issuer would give
    // 24.
    EXPECT_EQ(TextoB("SELECT count(*) FROM guarda WHERE gua_propria = 'F' AND gua_imprimiu = 'T' AND gua_export = 'F'"
                     " AND gua_cnpj = '11222333000181'"),
              "25");
    // Notes 1 and 25 are the ends of the first and last blocks, so a text shifted or mixed between
    // blocks would show here.
    EXPECT_EQ(TextoB("SELECT string_agg(gua_xml, ',' ORDER BY gua_numnot) FROM guarda WHERE gua_numnot IN (1, 25)"),
              "<NFe>1</NFe>,<NFe>25</NFe>");
    // One session, kept in the replication settings for the next run.
    EXPECT_EQ(mw.SessoesAbertas(), 1);
    EXPECT_EQ(GetMiddleware().Config()->Replicacao->IdConexao, 1001);
    for (const auto& c : mw.Chamadas())
        EXPECT_EQ(c.Sessao, 1001);

    // Nothing pending makes no call.
    EXPECT_EQ(EnviarReplicacao(TEnumTabelaReplicacao::trGuarda, 10), "");
    // The recorded calls are still the 10, 10 and 5 of the first run; an empty post would have
    // made this 4.
    EXPECT_EQ(Blocos().size(), 3u);
}

TEST_F(ReplicacaoGuarda, BlockSizeZeroSendsEverythingInOneCallAndAnExistingKeyIsUpdated) {
    Guardadas(12);
    {
        // B already holds note 3 of this issuer, replicated earlier with another text.
        auto g = NotaTeste(3);
        // The text must differ from the "<NFe>3</NFe>" in A, or the check below could not tell an
        // update from a row left alone.
        g->XMLSefaz = "<antigo/>";
        g->Propria = false;
        g->Replicacao = true;
        g->DataInclusao = EncodeDateTime(2026, 11, 30, 17, 0, 0, 0);
        const TRetorno r = TFabricaMiddlewareDAO::GetGuardaDAO(conB->TransacaoBancoDAO())->GravaGuarda(g.get());
        ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
    }
    EnviarReplicacao(TEnumTabelaReplicacao::trGuarda, 0);
    EXPECT_EQ(Blocos(), (std::vector<size_t>{12}));
    // Twelve rows sent onto one already there leave 12, not 13: note 3 was matched by its key and
    // overwritten.
    EXPECT_EQ(TextoB("SELECT count(*) FROM guarda"), "12");
    EXPECT_EQ(TextoB("SELECT gua_xml || gua_propria FROM guarda WHERE gua_numnot = 3"), "<NFe>3</NFe>F");
    EXPECT_EQ(Texto("SELECT count(*) FROM guarda WHERE gua_export = 'T'"), "12");
}

TEST_F(ReplicacaoGuarda, AnErrorAnswerMarksNothingAndTheRunGoesOn) {
    Guardadas(15);
    // This answer takes the place of the handler from SetUp, so nothing reaches store B.
    mw.Responde("ReplicaDadosGuarda", [](const TJSONValue&) { return MiddlewareTeste::Erro("Matriz em manutenção"); });
    EnviarReplicacao(TEnumTabelaReplicacao::trGuarda, 10);
    // The second block goes out although the first was answered with an error: 15 rows by 10 give
    // 10 and 5.
    EXPECT_EQ(Blocos(), (std::vector<size_t>{10, 5}));
    EXPECT_EQ(Texto("SELECT count(*) FROM guarda WHERE gua_export = 'T'"), "0");
    // An error answer is written to the log and does not raise, unlike the transport failure
    // tested further down.
    EXPECT_NE(LogAplicacao().find("Erro ao replicar dados: Matriz em manutenção"), std::string::npos);
}

TEST_F(ReplicacaoGuarda, ABlockWithARowTheReceiverRefusesStaysUnmarkedAndTheResendBringsEveryRowOnce) {
    Guardadas(25);
    // B's column is narrower than A's: note 15's protocol fits A only.
    Executa(*conB, "ALTER TABLE guarda ALTER COLUMN gua_protocolo TYPE varchar(5)");
    // Thirteen characters fit A's column but not the five left in B's.
    Executa(*con, "UPDATE guarda SET gua_protocolo = '1352600000015' WHERE gua_numnot = 15");

    EnviarReplicacao(TEnumTabelaReplicacao::trGuarda, 10);
    EXPECT_EQ(Blocos(), (std::vector<size_t>{10, 10, 5}));
    // Marking goes by block: the second one holds notes 11 to 20, and the refusal of note 15 alone
    // leaves all ten pending.
    EXPECT_EQ(Texto("SELECT string_agg(gua_numnot::text, ',' ORDER BY gua_numnot) FROM guarda WHERE gua_export = 'F'"),
              "11,12,13,14,15,16,17,18,19,20");
    // The rows of the block saved before the refused one stay: the vault commits each write.
    EXPECT_EQ(TextoB("SELECT count(*) FROM guarda"), "19");
    EXPECT_NE(LogAplicacao().find("Erro ao receber replicação dos dados: "), std::string::npos);

    // Five characters now fit B's column exactly, so the resend can pass.
    Executa(*con, "UPDATE guarda SET gua_protocolo = '13526' WHERE gua_numnot = 15");
    EnviarReplicacao(TEnumTabelaReplicacao::trGuarda, 10);
    // The last 10 is the resend of notes 11 to 20; the blocks already marked are not sent again.
    EXPECT_EQ(Blocos(), (std::vector<size_t>{10, 10, 5, 10}));
    EXPECT_EQ(Texto("SELECT count(*) FROM guarda WHERE gua_export = 'F'"), "0");
    // Notes 11 to 14 arrive for the second time. Equal total and distinct counts show that they
    // were updated, not inserted twice.
    EXPECT_EQ(TextoB("SELECT count(*) || '/' || count(DISTINCT gua_numnot) FROM guarda"), "25/25");
    EXPECT_EQ(TextoB("SELECT gua_protocolo FROM guarda WHERE gua_numnot = 15"), "13526");
}

TEST_F(ReplicacaoGuarda, VoidingsMailsAndEventsTravelUnderTheirOwnMembers) {
    auto g = Guardada(7);
    // The note is read back for its database id, which the mail and the event below need to refer
    // to it.
    auto lido = dao->LoadGuarda("001", "5", "1", 7);
    ASSERT_NE(lido, nullptr);
    auto inu = dao->CriaInutilizacao("11222333000181", 1, 40, 45, 102, "Inutilizacao de numero homologado",
                                     "Falha de comunicacao", "135260000000001", "001", "0000000123", TDateTime(),
                                     nullptr, EncodeDateTime(2026, 12, 17, 9, 0, 0, 0), "<retInutNFe/>",
                                     TEnumModeloDocumento::mdNFe, TEnumAmbienteSEFAZ::amHomologacao);
    ASSERT_EQ(dao->GravaInutilizacao(inu->CNPJ, 1, 40, 45, 102, *inu).Tipo, tfOk);
    auto email = TEmailGuardaHelper::CriaEmail("11222333000181", "loja@exemplo.com.br", "cliente@exemplo.com.br",
                                               "NF-e 7", "Segue a nota.", "", TEnumEmailSituacao::esPendente,
                                               lido.get(), false, true, nullptr);
    ASSERT_EQ(dao->GravaEmail(*email).Tipo, tfOk);
    // The event takes ownership of its note, so it gets a separate object carrying just the id,
    // and lido keeps its own.
    auto copia = std::make_unique<TGuarda>();
    copia->Id = lido->Id;
    auto evento = TEventoNfeHelper::CriaEventoNfe(0, 0, 135, "Evento registrado", "Correção do endereço", 1,
                                                  "<retEnvEvento/>", std::move(copia), false, true);
    ASSERT_EQ(dao->GravaEventoNfe(*evento).Tipo, tfOk);

    // The vault rows go first, so that B already holds note 7 when the mail that points at it
    // arrives.
    EnviarReplicacao(TEnumTabelaReplicacao::trGuarda, 10);
    EnviarReplicacao(TEnumTabelaReplicacao::trInutilizacao, 10);
    EnviarReplicacao(TEnumTabelaReplicacao::trEmail, 10);
    EnviarReplicacao(TEnumTabelaReplicacao::trEvento, 10);
    const auto chamadas = mw.Chamadas("ReplicaDadosGuarda");
    ASSERT_EQ(chamadas.size(), 4u);
    const char* membros[] = {"ListaGuarda", "ListaInutilizacao", "ListaEmail", "ListaEventoNfe"};
    for (size_t i = 0; i < 4; ++i) {
        // A size of 1 means the payload holds the list of the table being sent and no empty
        // members for the other three.
        ASSERT_EQ(chamadas[i].Dados.size(), 1u) << membros[i];
        EXPECT_EQ(chamadas[i].Dados[membros[i]].size(), 1u) << membros[i];
    }
    // Each table holds one row, so the join without a condition gives a single row with the three
    // export flags side by side.
    EXPECT_EQ(Texto("SELECT inu_export || ema_export || eve_export FROM inutilizacao, email, evento"), "TTT");
    // The text reads as three flags, F, F and F, followed by the first voided number, 40.
    EXPECT_EQ(TextoB("SELECT inu_isowner || inu_export || inu_explojane || inu_numini FROM inutilizacao"), "FFF40");
    EXPECT_EQ(TextoB("SELECT ema_isowner || ema_export || ema_assunto FROM email"), "FFNF-e 7");
    EXPECT_EQ(TextoB("SELECT eve_isowner || eve_export || eve_texto FROM evento"), "FFCorreção do endereço");
    // Each dependent points at the replicated vault row of B.
    EXPECT_EQ(TextoB("SELECT count(*) FROM email JOIN guarda ON gua_id = ema_gua_id WHERE gua_numnot = 7"), "1");
}

TEST_F(ReplicacaoGuarda, ATransportFailureEndsTheRunWithItsPrefix) {
    Guardadas(3);
    // The port is changed in the live settings after SetUp, which works because the service reads
    // them when it sends.
    GetMiddleware().Config()->Replicacao->FPorta = 1; // nothing listens there
    try {
        EnviarReplicacao(TEnumTabelaReplicacao::trGuarda, 10);
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(std::string(e.what()).rfind("Erro ao enviar replicação: ", 0), 0u) << e.what();
    }
    EXPECT_EQ(Texto("SELECT count(*) FROM guarda WHERE gua_export = 'T'"), "0");
}

TEST_F(ReplicacaoGuarda, ReceivingNullListsAnswersOk) {
    TServicoReplicacaoGuarda s(nullptr, &localB);
    const TRetorno r = s.ReceberReplicacao(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(r.Tipo, tfOk);
    EXPECT_EQ(r.Mensagem, "OK");
}

} // namespace
