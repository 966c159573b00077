// Storing formulas by their use against the test cluster.
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "shared/dao/tests/support/DaoTestDatabase.h"
#include "shared/domain/KVUFormula.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace korvel::test;

class FormulaPersiste : public ::testing::Test {
protected:
    void SetUp() override {
        // forcan_vq7t is left null on both rows. td_ccc gets a single row because Tabelas() reads
        // it with a scalar subquery, which would fail on more than one.
        d.Exec(R"(
INSERT INTO td_sad (codtab, forimp_vq7t, fornum_vq7t) VALUES (7, 'imp 7', 'num 7'), (8, 'imp 8', 'num 8');
INSERT INTO td_ccc (codtab, desccc, cccati, sqlccc) VALUES (4, 'Vale', 'T', 'antigo');
)");
        con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
        dao = TFabricaLojaneDAO::NewFormulaDAO(con.get());
    }
    // Stores a formula and returns the outcome. Validacao isn't set here, so these calls go the
    // writing way, unlike the validation test, which builds its own formula.
    TRetorno Persiste(TEnumFormulaUso pUso, const std::string& pChave, const std::string& pConteudo) {
        TFormula f;
        f.Uso = pUso;
        f.Chave = pChave;
        f.Descricao = "Observação";
        f.Ativa = true;
        f.Conteudo = pConteudo;
        return dao->PersisteFormula(f);
    }
    // Puts the state of the three tables into one string, split by '|': named queries, td_sad rows
    // by code, and the td_ccc text. A null column shows as '~', which tells it from an empty one;
    // without COALESCE one null would turn the whole string null. After SetUp it reads "|7:imp
    // 7,num 7,~;8:imp 8,num 8,~|antigo".
    std::string Tabelas() {
        return d.Texto(
            "SELECT (SELECT COALESCE(string_agg(qrychv || '=' || qryexp || '/' || qryati || '/' || qrydes, "
            "';'), '') FROM kv_qry) || '|' || (SELECT string_agg(codtab || ':' || COALESCE(forimp_vq7t, '~') "
            "|| ',' || COALESCE(fornum_vq7t, '~') || ',' || COALESCE(forcan_vq7t, '~'), ';' ORDER BY codtab) "
            "FROM td_sad) || '|' || (SELECT sqlccc FROM td_ccc)");
    }

    // The connection and the DAO built on it are declared after the database, so they are
    // destroyed before it.
    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
    std::unique_ptr<TFormulaDAO> dao;
};

// With Validacao set the formula is checked and tfOk comes back with an empty message, while the
// three tables stay as they were.
TEST_F(FormulaPersiste, ValidationWritesNothing) {
    const std::string antes = Tabelas();
    TFormula f;
    f.Chave = "OBSFIS_MID";
    f.Conteudo = "SELECT 1 FROM DUAL";
    f.Validacao = true;
    const TRetorno r = dao->PersisteFormula(f);
    EXPECT_EQ(r.Tipo, tfOk);
    EXPECT_EQ(r.Mensagem, "");
    EXPECT_EQ(Tabelas(), antes);
}

TEST_F(FormulaPersiste, NamedQueryInsertedOnceThenUpdated) {
    EXPECT_FALSE(dao->ExisteFormula("OBSFIS_MID"));
    ASSERT_EQ(Persiste(TEnumFormulaUso::TEnumFormulaUsoDiversas, "OBSFIS_MID", "SELECT 1 FROM DUAL").Tipo, tfOk);
    EXPECT_TRUE(dao->ExisteFormula("OBSFIS_MID"));
    // The second call with the same key must update, which the count of 1 proves. Content of two
    // blanks is stored as a single blank; the brackets in the query make it visible.
    ASSERT_EQ(Persiste(TEnumFormulaUso::TEnumFormulaUsoDiversas, "OBSFIS_MID", "  ").Tipo, tfOk);
    EXPECT_EQ(d.Texto("SELECT COUNT(*) || '|' || string_agg('[' || qryexp || ']', '') FROM kv_qry"), "1|[ ]");
}

// The use decides which column is written and the key is the CODTAB of the row. The first section
// of the expected strings stays empty, since these uses leave kv_qry alone. Empty content is
// stored as null: use Numero with key "8" turns 'num 8' into '~'.
TEST_F(FormulaPersiste, ConfigurationColumnOfEachUse) {
    struct {
        TEnumFormulaUso Uso;
        const char* Chave;
        const char* Conteudo;
        const char* Tabelas;
    } const casos[] = {
        {TEnumFormulaUso::TEnumFormulaUsoServicoAdicionalImpressao, "7", "nova imp",
         "|7:nova imp,num 7,~;8:imp 8,num 8,~|antigo"},
        {TEnumFormulaUso::TEnumFormulaUsoServicoAdicionalNumero, "8", "", "|7:imp 7,num 7,~;8:imp 8,~,~|antigo"},
        {TEnumFormulaUso::TEnumFormulaUsoServicoAdicionalCancelamento, "7", "can",
         "|7:imp 7,num 7,can;8:imp 8,num 8,~|antigo"},
        {TEnumFormulaUso::TEnumFormulaUsoContaCorrenteImpressao, "4", "SELECT 2",
         "|7:imp 7,num 7,~;8:imp 8,num 8,~|SELECT 2"},
        // No row of that code: nothing changes, and that is no error.
        {TEnumFormulaUso::TEnumFormulaUsoServicoAdicionalImpressao, "", "zero",
         "|7:imp 7,num 7,~;8:imp 8,num 8,~|antigo"},
    };
    for (const auto& caso : casos) {
        // Puts the starting values back before each case, so that an expected string shows the
        // change of its own case and not those of earlier ones.
        d.Exec("UPDATE td_sad SET forimp_vq7t = 'imp ' || codtab, fornum_vq7t = 'num ' || codtab, forcan_vq7t = NULL;"
               "UPDATE td_ccc SET sqlccc = 'antigo'");
        const TRetorno r = Persiste(caso.Uso, caso.Chave, caso.Conteudo);
        EXPECT_EQ(r.Tipo, tfOk) << caso.Chave << " " << r.Mensagem;
        EXPECT_EQ(Tabelas(), caso.Tabelas) << caso.Chave << " " << caso.Conteudo;
    }
}

// A key that can't be converted to a number is reported through the returned TRetorno, with a
// prefix before the conversion message; no exception reaches the caller.
TEST_F(FormulaPersiste, KeyThatIsNoNumberReported) {
    const TRetorno r = Persiste(TEnumFormulaUso::TEnumFormulaUsoServicoAdicionalImpressao, "ABC", "x");
    EXPECT_EQ(r.Tipo, tfErro);
    EXPECT_EQ(r.Mensagem, "Erro ao persistir fórmula: 'ABC' is not a valid integer value");
}

} // namespace
