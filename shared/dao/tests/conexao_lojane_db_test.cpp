/*
 * Tests TConexaoLojaneBancoDAO against PostgreSQL databases, mostly by opening a connection and
 * then looking at the tables from a second session. Opening registers the session in KV_UID with a
 * signature and then compares the database version with the required one, so a refused version
 * still leaves a row. Other tests follow transactions, a requested and a forced disconnection, and
 * the objects loaded from KV_CFG and KV_USU. The required version is shared by the whole process,
 * which is why the fixture restores it around each test.
 */
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/dao/KVUConexaoLojaneBancoDAO.h"
#include "shared/dao/KVURegistroAcesso.h"
#include "shared/dao/tests/support/DaoTestDatabase.h"
#include "shared/system/KVUSobreLojane.h"
#include "signing/SigningSettings.h"
#include "signing/TextSignature.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using korvel::test::DaoTestDatabase;

class ConexaoLojane : public ::testing::Test {
protected:
    void SetUp() override { TSobreLojane::Restaura(); }
    void TearDown() override { TSobreLojane::Restaura(); }

    // The constructor opens the connection, so a refusal or failure to open is thrown from here.
    std::unique_ptr<TConexaoLojaneBancoDAO> Abre(DaoTestDatabase& d) {
        return std::make_unique<TConexaoLojaneBancoDAO>(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
    }
    // Runs in the tested connection's own session, which pg_backend_pid() and the session table
    // TMP_UID depend on; the helpers of d use another session.
    static std::string Texto(TConexaoBancoDAO& c, const std::string& sql) {
        auto q = c.NewQuery();
        q->SQL().Add(sql);
        q->Open();
        return q->Fields(0).AsString();
    }
};

TEST_F(ConexaoLojane, OpeningWritesOneSignedAccessRow) {
    DaoTestDatabase d;
    auto c = Abre(d);
    ASSERT_TRUE(c->VerificaConexao());
    EXPECT_EQ(c->VersaoBancoDados(), 220);
    ASSERT_EQ(d.Inteiro("SELECT COUNT(*) FROM KV_UID"), 1);

    auto q = c->NewQuery();
    q->SQL().Add("SELECT * FROM KV_UID");
    q->Open();
    const std::string coduid = q->FieldByName("CODUID").AsString();
    // Rebuilds the signed text from the stored columns in signing order, without the production
    // helpers; another order or an untrimmed value would give a different signature.
    const std::string texto =
        coduid + UpperCase(Trim(q->FieldByName("USEROS").AsString())) +
        FormatDateTime("dd/mm/yyyy hh:nn:ss", q->FieldByName("DATOPE").AsDateTime()) +
        UpperCase(Trim(q->FieldByName("NOMMAQ").AsString())) + q->FieldByName("VERBAS").AsString() +
        UpperCase(Trim(q->FieldByName("VERSIS").AsString())) + UpperCase(Trim(q->FieldByName("NOMSIS").AsString())) +
        q->FieldByName("SESSION_ID").AsString();
    // The digest input is the table name, the row text and a closing "0", converted to
    // Windows-1252 because the signature covers bytes, not characters.
    EXPECT_EQ(q->FieldByName("ASSINA").AsString(), CalculaAssinaturaTextoAnsi(Utf8ToWin1252("KV_UID" + texto + "0")));
    EXPECT_EQ(q->FieldByName("VERSIS").AsString(), "5.7-R0");
    const std::string exe = ExecutableName();
    // Cut at the first dot: "app.test.exe" gives "app"; without a dot, find returns npos and the
    // whole name remains.
    EXPECT_EQ(q->FieldByName("NOMSIS").AsString(), exe.substr(0, exe.find('.')));
    EXPECT_EQ(q->FieldByName("SESSION_ID").AsString(), Texto(*c, "SELECT pg_backend_pid()"));
    // the session table belongs to the connection's own session
    EXPECT_EQ(Texto(*c, "SELECT CAST(CODUID AS INTEGER) FROM TMP_UID"), coduid);
}

TEST_F(ConexaoLojane, DatabaseVersionGate) {
    struct Caso {
        int verbas;
        int requerida;
        bool aceita;
    };
    // The database may be newer than required but not older: 221 against 220 opens, 219 against
    // 220 is refused.
    for (const Caso& caso :
         {Caso{219, 220, false}, Caso{220, 220, true}, Caso{221, 220, true}, Caso{220, 221, false}}) {
        DaoTestDatabase d(caso.verbas);
        TSobreLojane::GetSobreLojane().SetBancoVersao(caso.requerida);
        try {
            auto c = Abre(d);
            EXPECT_TRUE(caso.aceita) << caso.verbas;
        } catch (const TKorvelException& e) {
            // A refused version must not arrive as TKorvelException, the type that opening uses
            // for connection failures.
            FAIL() << "connection error: " << e.Message();
        } catch (const Exception& e) {
            EXPECT_FALSE(caso.aceita) << caso.verbas;
            EXPECT_EQ(e.Message(),
                      "Versão atual da base do Korvel Lojane: " + std::to_string(caso.verbas) +
                          "\r\nVersão requerida da base do Korvel Lojane: " + std::to_string(caso.requerida));
        }
        // the access row is written in the act of opening, before the version check
        EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM KV_UID"), 1);
    }
}

TEST_F(ConexaoLojane, AccessRegisterFailureIsAFailureOfOpening) {
    DaoTestDatabase d;
    ::setenv(TSigningSettings::EnvironmentVariable, "/nao/existe/guardela.keys", 1);
    // The settings are loaded again so that the missing key file takes effect before the
    // connection signs its row.
    TSigningSettings::Reload();
    try {
        Abre(d);
        FAIL() << "opened";
    } catch (const TKorvelException& e) {
        EXPECT_TRUE(StartsStr("Erro de conexão com o banco de dados!Erro ao gerar assinatura do registro de acesso "
                              "[KV_UID]: ",
                              e.Message()))
            << e.Message();
    }
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM KV_UID"), 0);
}

TEST_F(ConexaoLojane, TransactionsQueriesAndReconnection) {
    DaoTestDatabase d;
    auto c = Abre(d);
    EXPECT_NO_THROW(c->Rollback());
    EXPECT_NO_THROW(c->Commit());
    c->StartTransaction();
    // The second start joins the first, so the single Commit below ends it; nested counting would
    // leave the transaction open.
    c->StartTransaction();
    EXPECT_TRUE(c->InTransaction());
    auto q = c->NewQuery();
    q->SQL().Add("INSERT INTO KV_FUN (NOMFUN) VALUES ('X')");
    q->ExecSQL();
    c->Commit();
    EXPECT_FALSE(c->InTransaction());
    // Read from another session, which sees the row only once it is committed.
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM KV_FUN WHERE NOMFUN = 'X'"), 1);

    auto q1 = c->NewQuery();
    auto q2 = c->NewQuery();
    EXPECT_NE(q1.get(), q2.get());
    EXPECT_EQ(q1->Connection(), c->Conn());
    EXPECT_EQ(c->NewStoredProcedure()->Connection(), c->Conn());

    EXPECT_FALSE(c->BaseDadosEmManutencao());
    // Changed from outside, so the next answer shows that the flag is read again instead of being
    // kept from the first call.
    d.Exec("UPDATE KV_IDF SET MANUT = 'T'");
    EXPECT_TRUE(c->BaseDadosEmManutencao());

    c->Desconecta();
    EXPECT_FALSE(c->VerificaConexao());
    c->Reconecta();
    EXPECT_TRUE(c->VerificaConexao());
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM KV_UID"), 2); // every opening registers

    // a session the server ended comes back with Reconecta alone, registered again
    auto pid = c->NewQuery();
    pid->SQL().Add("SELECT pg_backend_pid() AS PID");
    pid->Open();
    const std::string backend = pid->FieldByName("PID").AsString();
    pid->Close();
    // The second argument makes the server wait up to 10000 ms for the session to end; without it,
    // Reconecta could run while the old session is still alive.
    EXPECT_EQ(d.Inteiro("SELECT CASE WHEN pg_terminate_backend(" + backend + ", 10000) THEN 1 ELSE 0 END"), 1);
    // No Desconecta comes first: Reconecta has to replace a session that the client side has not
    // closed.
    c->Reconecta();
    EXPECT_TRUE(c->VerificaConexao());
    auto depois = c->NewQuery();
    depois->SQL().Add("INSERT INTO KV_FUN (NOMFUN) VALUES ('Y')");
    depois->ExecSQL();
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM KV_FUN WHERE NOMFUN = 'Y'"), 1);
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM KV_UID"), 3);
}

TEST_F(ConexaoLojane, SettingsAndLoggedInUser) {
    DaoTestDatabase d;
    d.Exec("INSERT INTO KV_CFG (NATVEN, FILCTA_TRN, SEQCTA_TRN, TIPCTA_TRN, VC_FILCLI, VC_CODCLI, TRANSPICM, "
           "RECPAR_DEVOLUCAO, CKPACONSFI, CLIREVSEMIE, PERIPIATA, PERIPITRA, PERPARICM, DEST_ST_INFFISCO) VALUES "
           "(512, '001', '0000000007', 'N', '001', '000123', 't', 'T', 'T', 'F', 1.5, 2.25, 40, 'F')");
    auto c = Abre(d);
    EXPECT_EQ(c->UsuarioLogado(), nullptr);

    TConfiguracoes* cfg = c->Configuracoes();
    // Both calls return the same object, so pointers taken from the connection can be compared and
    // reused.
    EXPECT_EQ(cfg, c->Configuracoes());
    EXPECT_EQ(cfg->CodigoNatureza, 512);
    EXPECT_EQ(cfg->contaTrn->Filial, "001");
    EXPECT_EQ(cfg->contaTrn->Sequencia, "0000000007");
    EXPECT_EQ(cfg->contaTrn->Tipo, TEnumTipoConta::ttfNumeraria);
    EXPECT_EQ(cfg->ChaveParceiroVendaConsumidor, "001000123");
    EXPECT_FALSE(cfg->TransporteMercadoriasICMS); // lower-case t is not "T"
    EXPECT_TRUE(cfg->RecebeParcelaDevolucao);
    EXPECT_TRUE(cfg->ForcaConsumidorFinal);
    EXPECT_FALSE(cfg->PermiteRevendaSemIE);
    // Raw units are ten-thousandths, so 1.5 is 15000 and 2.25 is 22500.
    EXPECT_EQ(cfg->PercIPITransfAtacadista, Currency::FromRaw(15000));
    EXPECT_EQ(cfg->PercIPITransferencias, Currency::FromRaw(22500));
    EXPECT_EQ(cfg->PercPartilhaICMSDestino, Currency(40));
    EXPECT_FALSE(cfg->DestacaSTDadosAdicionais);

    DaoTestDatabase d2;
    // UsuarioLogado finds the user whose APEUSU is the database login; the first database was
    // given no such row, hence the null above.
    d2.Exec("INSERT INTO KV_USU (FILUSU, CODUSU, APEUSU, NOMUSU, PERMIS) VALUES ('001', '000042', '" + d2.db.User() +
            "', 'Gerente da Loja', 'SSN')");
    auto c2 = Abre(d2);
    TUsuario* u = c2->UsuarioLogado();
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u, c2->UsuarioLogado());
    EXPECT_EQ(u->Chave, "001000042");
    EXPECT_EQ(u->Nome, "Gerente da Loja");
    EXPECT_EQ(u->Apelido, d2.db.User());
    EXPECT_EQ(u->Permissoes, "SSN");
    // a fresh connection object starts with the defaults of an empty KV_CFG
    EXPECT_TRUE(c2->Configuracoes()->DestacaSTDadosAdicionais);
    EXPECT_EQ(c2->Configuracoes()->contaTrn->Tipo, TEnumTipoConta::ttfNulo);
}

} // namespace
