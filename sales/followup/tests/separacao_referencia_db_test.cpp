// The reference of a product code on a seeded catalogue of 200 000 grade cells with bar codes: the three ways in
// (bar code, cell reference, base reference) and a plan that reads no table whole.
#include "sales/followup/tests/SeparacaoTeste.h"

#include "platform/db/SqlScanner.h"
#include "platform/testsupport/PgHandle.h"

#include <libpq-fe.h>

namespace {

// Loads the large catalogue for the test and adds Plano, which shows how PostgreSQL would run the
// form's reference query.
class SeparacaoReferencia : public korvel::test::SeparacaoBanco {
protected:
    void SetUp() override {
        SeparacaoBanco::SetUp();
        Exec("SELECT gera_catalogo_dav(200000)");
        // Numbers the cells in key order so that each gets its own 13-character code: '79' plus
        // eleven digits, the first being 7900000000001.
        Exec("INSERT INTO KV_EAN (CODEAN, FILMAT, CODMAT, CODCOR, CODTAM) SELECT '79' || LPAD(CAST(ROW_NUMBER()"
             " OVER (ORDER BY CODMAT, CODCOR, CODTAM) AS VARCHAR), 11, '0'), FILMAT, CODMAT, CODCOR, CODTAM"
             " FROM KV_GRA WHERE FILMAT = '002'");
        // Fresh statistics tell the planner how large the tables are; without them its choice
        // between an index and a whole-table read could rest on defaults.
        Exec("ANALYZE KV_EAN");
        Exec("ANALYZE KV_GRA");
        Exec("ANALYZE KV_PRO");
    }
    std::string Plano(const std::string& pCodigo) {
        const TParsedSql sql = ParseSqlParams(TdmSeparacaoMer::SqlReferencia());
        // Each parameter of the query receives the same code, since one typed text may be any of
        // the three kinds. The pointers refer to pCodigo, which outlives the call.
        std::vector<const char*> valores(sql.Names.size(), pCodigo.c_str());
        PGresult* r = PQexecParams(korvel::test::PgHandle(menu.DBGeral), ("EXPLAIN " + sql.Text).c_str(),
                                   static_cast<int>(valores.size()), nullptr, valores.data(), nullptr, nullptr, 0);
        std::string plano;
        for (int i = 0; i < PQntuples(r); ++i)
            plano += std::string(PQgetvalue(r, i, 0)) + "\n";
        PQclear(r);
        return plano;
    }
};

TEST_F(SeparacaoReferencia, EachWayInFindsTheCellReferenceThroughTheIndexes) {
    auto f = Tela();
    const std::string celula = Valor("SELECT REFPRO FROM KV_GRA WHERE FILMAT = '002' AND CODMAT = '001500'"
                                     " AND CODCOR = '03' AND CODTAM = '04'");
    const std::string ean = Valor("SELECT CODEAN FROM KV_EAN WHERE FILMAT = '002' AND CODMAT = '001500'"
                                  " AND CODCOR = '03' AND CODTAM = '04'");
    EXPECT_EQ(f->ObtemReferencia(ean), celula);
    EXPECT_EQ(f->ObtemReferencia(celula), celula);
    // A base reference does not name one cell, so only the prefix is checked: rfind from position
    // 0 can match only at the start.
    EXPECT_EQ(f->ObtemReferencia("P1500").rfind("P1500-", 0), 0u);
    EXPECT_EQ(f->ObtemReferencia("NENHUM"), "");
    for (const std::string& codigo : {ean, celula, std::string("P1500")}) {
        const std::string plano = Plano(codigo);
        // This also catches "Parallel Seq Scan on", which contains the same words.
        for (const char* tabela : {"kv_ean", "kv_gra", "kv_pro"})
            EXPECT_EQ(plano.find(std::string("Seq Scan on ") + tabela), std::string::npos) << codigo << "\n" << plano;
    }
}

} // namespace
