/*
 * Runs scripts, list-loading DAOs and new connections against a PostgreSQL test database supplied
 * by the LojaTeste base. The script tests send text through the runner and then look at three
 * things: the message raised, the status kept in the DAO and the rows left in table t. The loading
 * tests build small DAOs whose constructors fill a list, and follow who owns that list afterwards.
 * The last test covers what a store connection reports about itself and what a failed one logs.
 */
#include "fiscal/middleware/KVUListDAO.h"
#include "fiscal/middleware/tests/LojaTeste.h"

#include "shared/base/KVUKorvelException.h"

namespace {

// A descendant as the store's DAOs are: it runs its scripts through the runner.
class ScriptDAO : public TMiddlewareDAO {
public:
    using TMiddlewareDAO::ExecutaScript;
    using TMiddlewareDAO::TMiddlewareDAO;
};

// Takes its key text through the inherited constructor, which is what lets the list find it by key
// later.
class Numero : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;
    int Valor = 0;
};

// Loads the numbers up to a limit, keyed by their text; a negative limit fails the query.
class NumerosLoadDAO : public TListDAO<Numero> {
public:
    // The list and the query must exist before Inicia, which fills the list through the overrides
    // below. Inicia is called here and not in a base constructor because virtual calls made from
    // there would not reach this class. FAte is set earlier still, as AbreQuery needs it.
    NumerosLoadDAO(TTransacaoBancoDAO* pTransacao, int pAte) : FAte(pAte) {
        List = std::make_unique<TLista>();
        Conn = pTransacao->Conn();
        Query = std::make_unique<TDbQuery>(Conn);
        Inicia();
    }
    void AbreQuery() override {
        Query->SQL().Clear();
        // With 0 the series from 1 to 0 is empty and sqrt(0) passes, so the result has no rows.
        // With -1 PostgreSQL raises an error for the square root of a negative number.
        Query->SQL().Add("SELECT n FROM generate_series(1, :ATE) n WHERE sqrt(:ATE) >= 0");
        Query->ParamByName("ATE").SetAsInteger(FAte);
        TListDAO::AbreQuery();
    }
    void CarregaLista() override {
        if (Query->IsEmpty())
            return;
        for (First(); !Eof(); Next()) {
            auto n = std::make_unique<Numero>(Query->FieldByName("n").AsString());
            // Valor has to be set before the move below, which passes the object to the list and
            // leaves n empty.
            n->Valor = Query->FieldByName("n").AsInteger();
            List->Add(std::move(n));
        }
    }

private:
    int FAte;
};

// A descendant that reads a document, not a query.
class DocumentoLoadDAO : public TListDAO<> {
public:
    // Query is left null, and Inicia must cope with that and still load the list.
    DocumentoLoadDAO() {
        List = std::make_unique<TLista>();
        Inicia();
    }
    void CarregaLista() override { List->Add(std::make_unique<TKorvelObject>("doc")); }
};

class Runner : public LojaTeste {
protected:
    // The base goes first, since it provides the connection used by the two steps after it.
    void SetUp() override {
        LojaTeste::SetUp();
        Exec("CREATE TABLE t (x integer)");
        dao = std::make_unique<ScriptDAO>(con->TransacaoBancoDAO());
    }
    // Gives the stored numbers in ascending order as one text, such as "1,3", whatever order they
    // were inserted in.
    std::string Linhas() { return Texto("SELECT string_agg(x::text, ',' ORDER BY x) FROM t"); }
    // Returns the error message, or an empty text when the script ran through. It also checks that
    // the exception and MensagemExecucao say the same. EXPECT is used because ASSERT cannot stand
    // in a function that returns a value.
    std::string Falha(const std::string& script) {
        try {
            dao->ExecutaScript(script);
            return "";
        } catch (const TKorvelException& e) {
            EXPECT_EQ(e.Message(), dao->MensagemExecucao);
            return e.Message();
        }
    }

    std::unique_ptr<ScriptDAO> dao;
};

TEST_F(Runner, FirstUnmarkedFailureStopsTheScriptAndIsReported) {
    EXPECT_EQ(
        Falha("insert into t values (1); /*-- IGNORE ERRO --*/ select 1/0; select 1/0; insert into t values (2);"),
        "Erro ao executar script.\r\nMensagem: division by zero\r\nSQL: \r\nselect 1/0");
    EXPECT_FALSE(dao->StatusExecucao);
    // There is no begin here, so the 1 stored before the failure stays; the 2 comes after the
    // stopping statement and is never run.
    EXPECT_EQ(Linhas(), "1");

    // A marker on a comment line before the statement belongs to it.
    EXPECT_EQ(Falha("/*-- IGNORE ERRO --*/\ndrop table nao_existe;\ninsert into t values (3);"), "");
    // Success also wipes the status and message left by the failed script before it.
    EXPECT_TRUE(dao->StatusExecucao);
    EXPECT_EQ(dao->MensagemExecucao, "");
    EXPECT_EQ(Linhas(), "1,3");
}

TEST_F(Runner, ScriptBlocksAreWholeOrNothing) {
    // A marked failure does not void the block ...
    EXPECT_EQ(
        Falha("begin; insert into t values (1); /*-- IGNORE ERRO --*/ select 1/0; insert into t values (2); end;"), "");
    // PostgreSQL refuses further statements in a transaction once one has failed, so storing 2
    // after the marked error means the runner recovered to the point before it.
    EXPECT_EQ(Linhas(), "1,2");
    // ... an unmarked one rolls it back, and the connection goes on.
    const std::string msg = Falha("begin;\ninsert into t values (3);\n/*-- IGNORE ERRO --*/ select 1/0;\n"
                                  "insert into t values (4);\nselect 1/0;\ninsert into t values (5);\nend;");
    EXPECT_EQ(msg, "Erro ao executar script.\r\nMensagem: division by zero\r\nSQL: \r\nselect 1/0");
    EXPECT_FALSE(con->InTransaction());
    // 3 and 4 were inserted and then undone with the block, and 5 was never reached, so the rows
    // are those from before.
    EXPECT_EQ(Linhas(), "1,2");
    EXPECT_EQ(Falha("insert into t values (6);"), "");
    EXPECT_EQ(Linhas(), "1,2,6");
}

TEST_F(Runner, LoadDAOListsAreLoadedClosedAndCanOutliveTheirDAO) {
    auto vazia = std::make_unique<NumerosLoadDAO>(con->TransacaoBancoDAO(), 0);
    EXPECT_EQ(vazia->List->Count(), 0);
    // The query is closed once the list is loaded, even when no row came back.
    EXPECT_FALSE(vazia->Query->Active());
    EXPECT_TRUE(vazia->destruirLista());

    // Declared outside the block so that the list is still held when dao3 is destroyed at its end.
    std::unique_ptr<TKorvelList<Numero>> lista;
    {
        NumerosLoadDAO dao3(con->TransacaoBancoDAO(), 3);
        ASSERT_EQ(dao3.List->Count(), 3);
        EXPECT_EQ(dao3.List->GetPelaChave("2")->Valor, 2);
        // Ownership passes to the caller here; from then on destruirLista answers false, where the
        // DAO that still held its list answered true.
        lista = dao3.LiberaLista();
        EXPECT_FALSE(dao3.destruirLista());
    }
    ASSERT_TRUE(lista);
    EXPECT_EQ(lista->GetPelaChave("3")->Valor, 3);

    DocumentoLoadDAO doc;
    EXPECT_FALSE(doc.Query);
    EXPECT_TRUE(doc.List->Exists("doc"));

    // A failing query leaves the caller without a DAO.
    EXPECT_THROW(NumerosLoadDAO(con->TransacaoBancoDAO(), -1), EDbError);
}

TEST_F(Runner, StoreConnectionChecksNoVersionAndIsNeverInMaintenance) {
    // The 999 is there to be ignored: the connection opened next must report version 0 although
    // the table has a value.
    Exec("CREATE TABLE base (bas_verbas integer); INSERT INTO base VALUES (999)");
    auto outra = Conecta();
    EXPECT_FALSE(outra->BaseDadosEmManutencao());
    EXPECT_EQ(outra->VersaoBancoDados(), 0);
    EXPECT_NE(outra->Controlador(), nullptr);

    // The log may already hold text from earlier connections, so just the part written after this
    // point is searched.
    const size_t logAntes = LogAplicacao().size();
    EXPECT_THROW(
        TFabricaMiddlewareDAO::NewConexao(bdPostGreSQL, db.Host() + ":" + db.Port(), db.Name() + "_nao", db.User(), ""),
        TKorvelException);
    EXPECT_NE(LogAplicacao().substr(logAntes).find("Erro ao efetuar conexão com o banco de dados: \r\n"),
              std::string::npos);
}

} // namespace
