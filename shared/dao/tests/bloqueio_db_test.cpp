/*
 * Tests the document locks of TBloqueioSaveDAO against a PostgreSQL database. The fixture gives
 * each test its own database object, transaction and DAO; the tests lock and release through the
 * DAO and check KV_LCK with direct SQL. The cases cover trimmed keys, refused and repeated locks,
 * release by key list or by transaction, and rollback by the caller. The last one forks two
 * processes that compete for one document, held in step by pipes, to show that the later one waits
 * and then succeeds.
 */
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "shared/dao/KVUBloqueioSaveDAO.h"
#include "shared/dao/tests/support/DaoTestDatabase.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

using korvel::test::DaoTestDatabase;

// Callers vary only the values a case is about; the accented note sends non-ASCII text to the
// database as well.
TBloqueio Lock(const std::string& chave, const std::string& filial = "001", const std::string& ecf = "002",
               int64_t trn = 0) {
    TBloqueio b;
    b.Chave = chave;
    b.Filial = filial;
    b.ECF = ecf;
    b.IdTransacao = trn;
    b.UsuarioNome = "caixa";
    b.Observacao = "emissão";
    return b;
}

class Bloqueio : public ::testing::Test {
protected:
    void SetUp() override {
        d = std::make_unique<DaoTestDatabase>();
        transacao = std::make_unique<TTransacaoBancoDAO>(&d->conn);
        dao = std::make_unique<TBloqueioSaveDAO>(transacao.get());
    }
    int Linhas() { return d->Inteiro("SELECT COUNT(*) FROM KV_LCK"); }

    // Declaration order matters: members are destroyed in reverse, so the DAO and the transaction
    // go before the connection they point to.
    std::unique_ptr<DaoTestDatabase> d;
    std::unique_ptr<TTransacaoBancoDAO> transacao;
    std::unique_ptr<TBloqueioSaveDAO> dao;
};

TEST_F(Bloqueio, LockStoresTheRowAndIsFoundByTrimmedKey) {
    EXPECT_EQ(dao->Conn, &d->conn);
    // The transaction number does not fit in 32 bits, so a narrowing on the way to LCKTRN would
    // show.
    TBloqueio b = Lock(" 123 ", "1", "2", 9000000000LL);
    TRetorno r = dao->Bloqueia(b);
    EXPECT_EQ(r.Tipo, tfOk);
    EXPECT_EQ(r.Mensagem, "");
    EXPECT_TRUE(dao->ExisteBloqueio(" 123 "));
    EXPECT_TRUE(dao->ExisteBloqueio("123"));
    EXPECT_FALSE(dao->ExisteBloqueio("124"));
    // One null operand makes a whole || chain null in PostgreSQL, so the date, which this lock
    // leaves unset, goes through COALESCE.
    EXPECT_EQ(d->Texto("SELECT LCKDOC || '|' || LCKFIL || '|' || LCKECF || '|' || LCKUSU || '|' || LCKOBS || '|' || "
                       "LCKTRN || '|' || COALESCE(TO_CHAR(LCKDAT), 'nulo') FROM KV_LCK"),
              "123|1|2|caixa|emissão|9000000000|nulo");

    r = dao->Bloqueia(b);
    EXPECT_EQ(r.Tipo, tfErro);
    EXPECT_TRUE(StartsStr("Erro ao bloquear transação: ", r.Mensagem)) << r.Mensagem;
}

TEST_F(Bloqueio, RefusedLockLeavesTheCallersTransactionUsable) {
    ASSERT_EQ(dao->Bloqueia(Lock("DOC7")).Tipo, tfOk);
    // PostgreSQL rejects further statements in a transaction after a failed one, so the DEPOIS
    // insert works only if the refused lock leaves no failed state behind.
    d->conn.StartTransaction();
    d->conn.ExecSQL("INSERT INTO KV_LCK (LCKDOC, LCKTRN) VALUES ('ANTES', 1)");
    EXPECT_EQ(dao->Bloqueia(Lock("DOC7")).Tipo, tfErro);
    // The caller's work before and after the refused lock both stand.
    d->conn.ExecSQL("INSERT INTO KV_LCK (LCKDOC, LCKTRN) VALUES ('DEPOIS', 2)");
    d->conn.Commit();
    EXPECT_EQ(d->Inteiro("SELECT COUNT(*) FROM KV_LCK WHERE LCKDOC IN ('ANTES', 'DEPOIS', 'DOC7')"), 3);
}

TEST_F(Bloqueio, LockIfAbsentKeepsTheFirstLock) {
    EXPECT_EQ(dao->BloqueiaComVerificacao(Lock("DOC1", "001", "002", 1)).Tipo, tfOk);
    // The key with a trailing blank trims to the stored one; the call answers tfOk, but LCKTRN
    // stays 1.
    TRetorno r = dao->BloqueiaComVerificacao(Lock("DOC1 ", "009", "009", 2));
    EXPECT_EQ(r.Tipo, tfOk);
    EXPECT_EQ(r.Mensagem, "");
    EXPECT_EQ(Linhas(), 1);
    EXPECT_EQ(d->Inteiro("SELECT LCKTRN FROM KV_LCK"), 1);
}

TEST_F(Bloqueio, ReleaseByKeyList) {
    for (const char* chave : {"A'B", "CD", "EF", "G'H"})
        ASSERT_EQ(dao->Bloqueia(Lock(chave)).Tipo, tfOk);
    std::vector<std::unique_ptr<TBloqueio>> lista;
    lista.push_back(std::make_unique<TBloqueio>(Lock(" A'B "))); // stored with its apostrophe
    lista.push_back(std::make_unique<TBloqueio>(Lock("C'D")));   // stored without it
    lista.push_back(std::make_unique<TBloqueio>(Lock("X")));
    // A key matches as trimmed or with its apostrophe dropped: "C'D" removes CD, while G'H stays
    // because no list entry names it.
    EXPECT_EQ(dao->Desbloqueia(lista).Tipo, tfOk);
    EXPECT_EQ(d->Texto("SELECT STRING_AGG(LCKDOC, ',' ORDER BY LCKDOC) FROM KV_LCK"), "EF,G'H");

    std::vector<std::unique_ptr<TBloqueio>> vazia;
    EXPECT_THROW(dao->Desbloqueia(vazia), Exception);
}

TEST_F(Bloqueio, ReleaseByTransaction) {
    struct Caso {
        const char* filialGravada;
        const char* ecfGravado;
        const char* filial;
        const char* ecf;
        int64_t trn;
        bool libera;
    };
    // A row is released if its branch and ECF equal the arguments as given or zero-padded to three
    // digits: "1" finds "001", yet "001" does not find a stored "1".
    const Caso casos[] = {
        {"001", "002", "001", "002", 7, true},  {"001", "002", "1", "2", 7, true},
        {"1", "2", "1", "2", 7, true}, // stored as given
        {"001", "002", "001", "002", 8, false}, {"001", "002", "001", "003", 7, false},
        {"1", "2", "001", "002", 7, false},
    };
    int n = 0;
    for (const Caso& c : casos) {
        const std::string chave = "TRN" + std::to_string(n++);
        ASSERT_EQ(dao->Bloqueia(Lock(chave, c.filialGravada, c.ecfGravado, 7)).Tipo, tfOk);
        EXPECT_EQ(dao->Desbloqueia(std::string(c.filial), std::string(c.ecf), c.trn).Tipo, tfOk);
        EXPECT_EQ(dao->ExisteBloqueio(chave), !c.libera)
            << c.filialGravada << "/" << c.ecfGravado << " by " << c.filial << "/" << c.ecf << "/" << c.trn;
        d->Exec("DELETE FROM KV_LCK");
    }
}

TEST_F(Bloqueio, StatementsStayInTheCallersTransaction) {
    // Bloqueia must not commit by itself, or the row would survive this rollback.
    transacao->StartTransaction();
    ASSERT_EQ(dao->Bloqueia(Lock("T1")).Tipo, tfOk);
    transacao->Rollback();
    EXPECT_EQ(Linhas(), 0);
}

// Child of the race: locks the document in a transaction of its own connection. The first child
// reports the lock and waits for the parent's word before committing.
[[noreturn]] void ProcessoQueBloqueia(const DaoTestDatabase& d, int avisa, int espera) {
    int codigo = 3;
    try {
        // A connection inherited through fork would share its socket with the parent, so the child
        // opens its own.
        TDbConnection conn;
        d.Conecta(conn);
        TTransacaoBancoDAO t(&conn);
        TBloqueioSaveDAO dao(&t);
        t.StartTransaction();
        TRetorno r = dao.BloqueiaComVerificacao(Lock("NFCE-001-123"));
        if (avisa >= 0) {
            char c = 'b';
            (void)!write(avisa, &c, 1);
        }
        if (espera >= 0) {
            char c = 0;
            (void)!read(espera, &c, 1);
        }
        t.Commit();
        codigo = r.Tipo == tfOk ? 0 : 2;
    } catch (const std::exception&) {
        codigo = 4;
    }
    // _exit skips destructors and exit handlers, so the child does not tear down the fixture and
    // connection copied from the parent.
    _exit(codigo);
}

int Espera(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, which no exit code can equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(Bloqueio, TwoProcessesRacingLeaveOneLockAndNoError) {
    int bloqueou[2], commit[2];
    ASSERT_EQ(pipe(bloqueou), 0);
    ASSERT_EQ(pipe(commit), 0);
    const pid_t primeiro = fork();
    ASSERT_GE(primeiro, 0);
    if (primeiro == 0)
        ProcessoQueBloqueia(*d, bloqueou[1], commit[0]);
    char c = 0;
    ASSERT_EQ(read(bloqueou[0], &c, 1), 1); // the first holds its uncommitted lock

    const pid_t segundo = fork();
    ASSERT_GE(segundo, 0);
    if (segundo == 0)
        ProcessoQueBloqueia(*d, -1, -1);

    // The second must be inside its statement, waiting for the first transaction, before that commits.
    bool aguardando = false;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!aguardando && std::chrono::steady_clock::now() < limite) {
        aguardando = d->Inteiro("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = '" + d->db.Name() +
                                "' AND wait_event_type = 'Lock'") > 0;
        if (!aguardando)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // EXPECT rather than ASSERT: after a timeout the test still goes on to release the first
    // child, which is waiting on its pipe.
    EXPECT_TRUE(aguardando);
    ASSERT_EQ(write(commit[1], "c", 1), 1);

    EXPECT_EQ(Espera(primeiro), 0);
    EXPECT_EQ(Espera(segundo), 0);
    for (int fd : {bloqueou[0], bloqueou[1], commit[0], commit[1]})
        close(fd);
    EXPECT_EQ(Linhas(), 1);
}

} // namespace
