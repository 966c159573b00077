/*
 * Checks how a stored SQL text with named parameters is prepared, bound and run. Constructing a
 * TQueryDinamica finds the parameters and the optional blocks, drops blocks whose parameter was
 * not supplied, writes set_ values into the text and refuses the query with an exception when
 * something required is missing. What remains is bound by AtribuiParametros, after which the query
 * can be opened. The last test follows the same path from a kv_qry row to the fiscal observation
 * of a document.
 */
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/dataaccess/KVUQueryDinamica.h"

#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/dao/tests/support/DaoTestDatabase.h"
#include "shared/db/KVUSQLAD.h"
#include "shared/domain/KVUDocEmitido.h"
#include "shared/domain/KVUFormula.h"
#include "shared/domain/KVUNatureza.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace {

using namespace korvel::test;

using TValores = std::initializer_list<std::pair<const char*, const char*>>;

// Each value enters as text, whatever its type; the prefix of its name, such as int_ or date_,
// decides the conversion later, when the query is prepared.
TListaParametroQuery Lista(TValores pValores) {
    TListaParametroQuery lista;
    for (const auto& [nome, valor] : pValores)
        lista.Add(std::make_unique<TParametroQuery>(nome, Variant(valor)));
    return lista;
}

// The connection is declared after the database it uses, so it is destroyed first.
class QueryDinamica : public ::testing::Test {
protected:
    void SetUp() override {
        con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
    }

    // The first column of the first row of the prepared text, run with its remaining parameters.
    std::string Executa(const TQueryDinamica& qd) {
        auto q = con->NewQuery();
        {
            // The inner block ends the life of the TSqlAdd before the query is opened, once the
            // text and all its parameters are in place.
            TSqlAdd sql(q.get(), false);
            sql.Add(qd.QueryConvertida);
            qd.AtribuiParametros(sql);
        }
        q->Open();
        // The marker text keeps a query without rows apart from one whose first value is an empty
        // string.
        return q->IsEmpty() ? "<nenhuma linha>" : q->Fields(0).AsString();
    }

    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
};

TEST_F(QueryDinamica, PreparedTexts) {
    struct Caso {
        const char* Nome;
        const char* Texto;
        // An initializer_list does not own its elements. Initialising the array directly with
        // braces, as here, keeps them alive as long as casos; filling a Caso by later assignment
        // would leave the list dangling.
        TValores Valores;
        // Null is also used for queries that are accepted: the prepared text is then not compared
        // and only the result of the run counts.
        const char* Convertida; // nullptr: refused
        // Null here skips the run, leaving only the prepared text to compare.
        const char* Resultado;  // the run's first value, or the refusal
    };
    // An accepted parameter gets a space put before its colon, hence the double spaces in the
    // expected texts. In the row with two blocks for int_x, 1 = 0 is false, so "sim" can only come
    // from the block that stays, where the missing int_x compares equal to 0. The next row loses
    // both blocks, the first for int_x and the second for int_y. A real_ value is read with a
    // point, but the result is written with a comma: 12.34 * 2 gives "24,68".
    const Caso casos[] = {
        {"block of a missing parameter is dropped",
         "SELECT 'sim' AS R FROM DUAL WHERE 1 = 1 /*<opcional>*/ AND 2 = :int_x /*</opcional>*/",
         {},
         "SELECT 'sim' AS R FROM DUAL WHERE 1 = 1 ",
         "sim"},
        {"markers in any case, supplied block kept",
         "SELECT 'sim' AS R FROM DUAL WHERE 1 = 1 /*<OPCIONAL>*/ AND 2 = :int_x /*</Opcional>*/",
         {{"int_x", "2"}},
         "SELECT 'sim' AS R FROM DUAL WHERE 1 = 1 /*<OPCIONAL>*/ AND 2 =  :int_x /*</Opcional>*/",
         "sim"},
        {"missing parameter outside every block",
         "SELECT :int_x AS R FROM DUAL",
         {},
         nullptr,
         "Parâmetro obrigatório não informado: int_x [ValidaQuery]"},
        {"missing parameter inside and outside a block",
         "SELECT :int_x AS R FROM DUAL /*<opcional>*/ WHERE :int_x = 1 /*</opcional>*/",
         {},
         nullptr,
         "Parâmetro obrigatório não informado: int_x [ValidaQuery]"},
        {"of two blocks of one missing parameter only the first goes",
         "SELECT 'sim' AS R FROM DUAL WHERE 1 = 0 /*<opcional>*/ OR 1 = :int_x /*</opcional>*/"
         " /*<opcional>*/ OR 0 = :int_x /*</opcional>*/",
         {},
         "SELECT 'sim' AS R FROM DUAL WHERE 1 = 0  /*<opcional>*/ OR 0 =  :int_x /*</opcional>*/",
         "sim"},
        {"the second block goes for another missing parameter",
         "SELECT 'sim' AS R FROM DUAL WHERE 1 = 1 /*<opcional>*/ AND 1 = :int_x /*</opcional>*/"
         " /*<opcional>*/ AND :int_x = :int_y /*</opcional>*/",
         {},
         "SELECT 'sim' AS R FROM DUAL WHERE 1 = 1  ",
         "sim"},
        {"a set list goes into the text",
         "SELECT COUNT(*) AS R FROM (SELECT 'A' AS X FROM DUAL UNION ALL SELECT 'C' FROM DUAL) T"
         " WHERE X IN :set_lista",
         {{"set_lista", "('A','B')"}},
         "SELECT COUNT(*) AS R FROM (SELECT 'A' AS X FROM DUAL UNION ALL SELECT 'C' FROM DUAL) T"
         " WHERE X IN  ('A','B')",
         "1"},
        {"a set list of numbers and quoted quotes",
         "SELECT COUNT(*) AS R FROM DUAL WHERE 'O''Neil' IN :set_lista",
         {{"set_lista", " ( 1, -2.5 , 'O''Neil' ) "}},
         "SELECT COUNT(*) AS R FROM DUAL WHERE 'O''Neil' IN   ( 1, -2.5 , 'O''Neil' ) ",
         nullptr},
        {"a set value that adds a condition",
         "SELECT 1 FROM DUAL WHERE 'A' IN :set_lista",
         {{"set_lista", "('A') OR 1=1"}},
         nullptr,
         "Valor do parâmetro set_lista não é uma lista de literais entre parênteses [ValidaQuery]"},
        {"a set value with an open quote",
         "SELECT 1 FROM DUAL WHERE 'A' IN :set_lista",
         {{"set_lista", "('A'')"}},
         nullptr,
         "Valor do parâmetro set_lista não é uma lista de literais entre parênteses [ValidaQuery]"},
        {"the series is trimmed and padded to 2",
         "SELECT :str_Serie || '|' AS R FROM DUAL",
         {{"str_Serie", " 1"}},
         "SELECT  :str_Serie || '|' AS R FROM DUAL",
         "1 |"},
        {"a date written day/month/year",
         "SELECT TO_CHAR(:date_d, 'YYYY-MM-DD') AS R FROM DUAL",
         {{"date_d", "31/01/2024"}},
         nullptr,
         "2024-01-31"},
        {"a date written year-month-day is day 0",
         "SELECT TO_CHAR(:date_d, 'YYYY-MM-DD') AS R FROM DUAL",
         {{"date_d", "2024-01-31"}},
         nullptr,
         "1899-12-30"},
        // (a colon inside a literal would be a parameter: the formats have none)
        {"date and time",
         "SELECT TO_CHAR(:dateHour_d, 'YYYY-MM-DD HH24.MI.SS') AS R FROM DUAL",
         {{"dateHour_d", "31/01/2024 13:45:10"}},
         nullptr,
         "2024-01-31 13.45.10"},
        {"a time",
         "SELECT TO_CHAR(:hour_h, 'HH24.MI.SS') AS R FROM DUAL",
         {{"hour_h", "08:30:05"}},
         nullptr,
         "08.30.05"},
        {"an amount with a point", "SELECT :real_v * 2 AS R FROM DUAL", {{"real_v", "12.34"}}, nullptr, "24,68"},
        {"an empty integer is 0",
         "SELECT :int_n + :int64_m AS R FROM DUAL",
         {{"int_n", ""}, {"int64_m", "7"}},
         nullptr,
         "7"},
        {"a name without prefix is text", "SELECT :nome || '!' AS R FROM DUAL", {{"nome", "abc"}}, nullptr, "abc!"},
        {"a colon word inside a literal counts",
         "SELECT 'a:b' AS R FROM DUAL",
         {},
         nullptr,
         "Parâmetro obrigatório não informado: b [ValidaQuery]"},
        {"so does a cast",
         "SELECT '5'::int AS R FROM DUAL",
         {},
         nullptr,
         "Parâmetro obrigatório não informado: int [ValidaQuery]"},
        {"and a comment",
         "SELECT 1 AS R FROM DUAL -- :nada",
         {},
         nullptr,
         "Parâmetro obrigatório não informado: nada [ValidaQuery]"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Nome);
        // The list is a named local because the query receives its address; it stays alive until
        // the query has run.
        const TListaParametroQuery valores = Lista(c.Valores);
        std::unique_ptr<TQueryDinamica> qd;
        std::string recusa;
        // A refusal is thrown by the constructor, so qd stays null and recusa keeps the message.
        // Exceptions of other types are not caught and fail the test.
        try {
            qd = std::make_unique<TQueryDinamica>(3, "Teste", c.Texto, &valores);
        } catch (const TKorvelException& e) {
            recusa = e.Message();
        }
        // A row that should be refused but is accepted does not pass unnoticed: it goes on to the
        // run, whose value is then compared with the refusal text.
        if (c.Convertida == nullptr && qd == nullptr) {
            EXPECT_EQ(recusa, c.Resultado);
            continue;
        }
        ASSERT_NE(qd, nullptr) << recusa;
        EXPECT_EQ(qd->QueryOriginal, c.Texto);
        if (c.Convertida != nullptr) {
            EXPECT_EQ(qd->QueryConvertida, c.Convertida);
        }
        if (c.Resultado != nullptr) {
            EXPECT_EQ(Executa(*qd), c.Resultado);
        }
    }
}

// Only the preparation is examined here; the query is never run, so table T need not exist.
TEST_F(QueryDinamica, FoundBlocksNamesAndTypedValues) {
    const char* texto = "SELECT :str_a, :set_b, :str_a FROM T WHERE 1 = 1 /*<opcional>*/ AND X = :int_c /*</opcional>*/"
                        " /*<opcional>*/ AND Y = :real_d /*</opcional>*/";
    const TListaParametroQuery valores = Lista({{"str_a", "x"}, {"set_b", "(1)"}, {"real_d", "1.5"}});
    TQueryDinamica qd(0, "", texto, &valores);
    // Both blocks are listed as written, including the one for int_c, which was not supplied.
    ASSERT_EQ(qd.Opcionais.Count(), 2);
    EXPECT_EQ(qd.Opcionais[0], "/*<opcional>*/ AND X = :int_c /*</opcional>*/");
    EXPECT_EQ(qd.Opcionais[1], "/*<opcional>*/ AND Y = :real_d /*</opcional>*/");
    // Names are listed in order of appearance with repeats: str_a, set_b, str_a, int_c, real_d.
    // int_c is among them although its block is dropped.
    ASSERT_EQ(qd.Variaveis.Count(), 5);
    EXPECT_EQ(qd.Variaveis[2], "str_a");
    EXPECT_EQ(qd.Variaveis[3], "int_c");
    // set_ values are in the text; the rest, repeats included, wait to be bound.
    ASSERT_EQ(qd.Parametros.Count(), 3);
    EXPECT_EQ(qd.Parametros[0]->Nome, "str_a");
    EXPECT_EQ(qd.Parametros[1]->Nome, "str_a");
    // The real_ prefix turns the text "1.5" into a Currency; 15 / 10 builds the expected amount
    // from whole numbers.
    EXPECT_EQ(qd.Parametros[2]->Valor.VarType(), varCurrency);
    EXPECT_EQ(qd.Parametros[2]->Valor.AsCurrency(), Currency(15) / Currency(10));
    // A number that is no number is the conversion's own error.
    const TListaParametroQuery ruim = Lista({{"int_c", "doze"}});
    // The conversion happens in the constructor, so the bad value fails before anything reaches
    // the database.
    EXPECT_ANY_THROW(TQueryDinamica(0, "", "SELECT :int_c FROM DUAL", &ruim));
}

TEST_F(QueryDinamica, FiscalObservationFromTheStoredQuery) {
    auto util = GetLojaneUtilDAO(con->Controlador());
    TDocEmitido doc;
    doc.Filial = "001";
    doc.SerieInterna = "1";
    doc.NaturezaFiscal = std::make_unique<TNatureza>();
    doc.NaturezaFiscal->TipNat = TEnumTipoNatureza::TEnumTipoNatureza_Venda;
    doc.ObservacaoFiscal = "Primeira linha";

    // Without the stored query nothing changes.
    util->SetObservacaoFiscal(doc);
    EXPECT_EQ(doc.ObservacaoFiscal.Texto(), "Primeira linha");

    // The stored text uses the natureza, branch and series of the document. str_Outro is not
    // supplied, so its optional block has to be dropped for the query to be accepted. Quotes are
    // doubled because the whole query is itself a literal in this INSERT.
    d.Exec("INSERT INTO kv_qry (qrychv, qrydes, qryati, qryexp) VALUES ('OBSFIS_MID', 'Observação fiscal', 'T',"
           " 'SELECT CAST(''Natureza '' || NVL(:str_Tipnat, ''-'') || '', filial '' || :str_Filial || '', série ['' ||"
           " :str_Serie || '']'' AS VARCHAR(200)) AS OBSFIS FROM DUAL WHERE :str_Filial = ''001''"
           " /*<opcional>*/ AND :str_Outro = ''x'' /*</opcional>*/')");
    util->SetObservacaoFiscal(doc);
    // The result is added on a new line after the text already there. The sale type gives "V", and
    // the series "1" is padded to two characters.
    EXPECT_EQ(doc.ObservacaoFiscal.Texto(), "Primeira linha\r\nNatureza V, filial 001, série [1 ]");

    // Without a NaturezaFiscal the type reaches NVL as null and becomes "-", and an empty series
    // becomes two spaces. As there was no earlier text, no line break comes first.
    TDocEmitido vazio;
    vazio.Filial = "001";
    util->SetObservacaoFiscal(vazio);
    EXPECT_EQ(vazio.ObservacaoFiscal.Texto(), "Natureza -, filial 001, série [  ]");

    // A query without a row adds nothing.
    TDocEmitido outra;
    // The stored query asks for branch 001, so branch 002 gets no row.
    outra.Filial = "002";
    util->SetObservacaoFiscal(outra);
    EXPECT_EQ(outra.ObservacaoFiscal.Texto(), "");

    // The same kv_qry row can be read as a formula: qrychv gives the key, qrydes the description,
    // and 'T' in qryati makes it active. An unknown key gives null.
    auto formula = TFabricaLojaneDAO::NewFormulaDAO(con.get())->GetFormula("OBSFIS_MID");
    ASSERT_NE(formula, nullptr);
    EXPECT_EQ(formula->Chave, "OBSFIS_MID");
    EXPECT_EQ(formula->Descricao, "Observação fiscal");
    EXPECT_TRUE(formula->Ativa);
    EXPECT_EQ(TFabricaLojaneDAO::NewFormulaDAO(con.get())->GetFormula("OUTRA"), nullptr);
}

} // namespace
