/*
 * Checks how the catalogue compiled into ConsultasRetaguarda::Textos reaches the
 * consultaretaguarda table and how its version is recorded in base. The refresh tests run
 * AtualizaConsultas through a DAO from the fixture and then read the tables with plain SQL, so
 * what is compared is what the database holds. One of them makes an insert fail halfway to show
 * that rows and versions go back together. The remaining tests look at the recorded version and at
 * the script text without running a refresh.
 */
#include "fiscal/middleware/KVUConsultasRetaguarda.h"
#include "fiscal/middleware/tests/LojaTeste.h"

#include "platform/rtl/StrUtils.h"

#include <set>

namespace {

class ConsultaRetaguarda : public LojaMigrada {
protected:
    std::unique_ptr<TConsultaRetaguardaDAO> Dao() {
        return TFabricaMiddlewareDAO::GetConsultaRetaguardaDAO(Transacao());
    }
    // Joins the row ids in ascending order, for example "1,2,3". Two snapshots are equal only when
    // the same ids are still there, so rows deleted and inserted again under new ids show up.
    std::string Ids() {
        return Texto("SELECT string_agg(conret_id::text, ',' ORDER BY conret_id) FROM consultaretaguarda");
    }
    // Counts hits by restarting the search one character after the last one, so overlapping hits
    // count too: "aa" occurs twice in "aaa".
    static size_t Ocorrencias(const std::string& texto, const std::string& trecho) {
        size_t n = 0;
        for (size_t p = texto.find(trecho); p != std::string::npos; p = texto.find(trecho, p + 1))
            ++n;
        return n;
    }
};

TEST_F(ConsultaRetaguarda, RefreshStoresTheWholeCatalogueAndItsVersions) {
    // Rules out that a version other than zero found after the refresh was already put there by
    // the migration.
    EXPECT_EQ(Inteiro("SELECT bas_vercon FROM base"), 0);
    Dao()->AtualizaConsultas();

    EXPECT_EQ(Inteiro("SELECT count(*) FROM consultaretaguarda"), 130);
    EXPECT_EQ(Inteiro("SELECT count(*) FROM consultaretaguarda WHERE conret_versao = 1"), 130);
    EXPECT_EQ(Inteiro("SELECT count(*) FROM consultaretaguarda WHERE conret_origem = 'R'"), 12);
    // Compared with VersaoGravada() and not with a literal, because that value depends on whether
    // texts are still pending.
    EXPECT_EQ(Inteiro("SELECT bas_vercon FROM base"), TConsultaRetaguardaDAO::VersaoGravada());
    EXPECT_EQ(Inteiro("SELECT bas_verbassis FROM base"), 220);
    EXPECT_EQ(TFabricaMiddlewareDAO::GetUtilDAO(Transacao())->GetMaiorVersaoConsultaRetaguarda(), 1);
    // The code alone does not identify a row: the script has both a 'C' 1 and an 'R' 1, so a
    // lookup needs the origin as well.
    EXPECT_EQ(Texto("SELECT conret_titulo FROM consultaretaguarda WHERE conret_origem = 'C' AND conret_codtab = 92"),
              "Parâmetros de Configuração de Sistema");
    EXPECT_EQ(Texto("SELECT conret_titulo FROM consultaretaguarda WHERE conret_origem = 'R' AND conret_codtab = 8"),
              "Recebimento + Vendas por Meio de Pagamento");

    // Each text comes back as compiled in, its quotes single again and its lines joined by CR LF.
    std::set<std::pair<char, int>> chaves;
    for (int i = 0; i < ConsultasRetaguarda::Numero; ++i) {
        const TConsultaRetaguardaTexto& c = ConsultasRetaguarda::Textos[i];
        chaves.insert({c.Origem, c.Codigo});
        TDbQuery q(con->Conn());
        q.SQL().Add("SELECT conret_titulo, conret_sqlstr FROM consultaretaguarda");
        q.SQL().Add(" WHERE conret_origem = :o AND conret_codtab = :c");
        q.ParamByName("o").SetAsString(std::string(1, c.Origem));
        q.ParamByName("c").SetAsInteger(c.Codigo);
        q.Open();
        ASSERT_FALSE(q.IsEmpty()) << c.Origem << ' ' << c.Codigo;
        EXPECT_EQ(q.FieldByName("conret_titulo").AsString(), c.Titulo);
        EXPECT_EQ(q.FieldByName("conret_sqlstr").AsString(), StringReplace(c.SQL, "\n", "\r\n", rfReplaceAll));
    }
    // A key used twice would collapse in the set and leave fewer than 130 entries.
    EXPECT_EQ(chaves.size(), 130u);
    // Doubled quotes that belong to the query itself must survive; only the doubling added for the
    // script's own literal is undone by the insert.
    EXPECT_NE(Texto("SELECT conret_sqlstr FROM consultaretaguarda WHERE conret_codtab = 64").find("'(''$1'',''$2'')'"),
              std::string::npos);

    const std::string primeiros = Ids();
    Dao()->AtualizaConsultas();
    EXPECT_EQ(Inteiro("SELECT count(*) FROM consultaretaguarda"), 130);
    // The second refresh replaces the rows instead of updating them, so even the lowest new id
    // lies above the highest old one. The ids are cast to int because as text '99' would sort
    // above '130'.
    EXPECT_GT(Inteiro("SELECT min(conret_id) FROM consultaretaguarda"),
              Inteiro("SELECT max(n::int) FROM unnest(string_to_array('" + primeiros + "', ',')) n"));
}

// A store refreshed while rows still held their placeholder texts is not taken for an up-to-date one.
TEST_F(ConsultaRetaguarda, OnlyAWholeCatalogueIsRecordedAsTheCurrentVersion) {
    bool pendente = false;
    for (int i = 0; i < ConsultasRetaguarda::Numero; ++i)
        pendente = pendente || ConsultasRetaguarda::Textos[i].Pendente;
    // A single pending row is enough to record 0 instead of 128.
    EXPECT_EQ(TConsultaRetaguardaDAO::VersaoGravada(), pendente ? 0 : 128);
}

TEST_F(ConsultaRetaguarda, AFailingInsertLeavesCatalogueAndVersionsAsTheyWere) {
    Dao()->AtualizaConsultas();
    const std::string ids = Ids();
    // Both values differ from what a refresh writes, so a version update that outlived the failure
    // would be visible.
    Exec("UPDATE base SET bas_vercon = 127, bas_verbassis = 219");
    // Only code 41 is refused. Other rows pass through RETURN NEW; returning NULL from a BEFORE
    // trigger would silently skip them.
    Exec("CREATE FUNCTION recusa_41() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
         "IF NEW.conret_codtab = 41 THEN RAISE EXCEPTION 'recusada %', NEW.conret_codtab; END IF; RETURN NEW; END $$");
    Exec("CREATE TRIGGER recusa_41 BEFORE INSERT ON consultaretaguarda FOR EACH ROW EXECUTE FUNCTION recusa_41()");
    const std::string prefixo = "Erro ao atualizar consultas da retaguarda: ";
    // The log may already hold such entries, so the test counts before and after instead of
    // expecting a single one.
    const size_t antes = Ocorrencias(LogAplicacao(), prefixo);

    try {
        Dao()->AtualizaConsultas();
        FAIL() << "the refresh succeeded";
    } catch (const std::exception& e) {
        const std::string msg = e.what();
        // rfind with position 0 matches only at the start, which leaves the text after the
        // trigger's message open.
        EXPECT_EQ(msg.rfind("Erro ao executar script.\r\nMensagem: recusada 41", 0), 0u) << msg;
        EXPECT_NE(LogAplicacao().find(prefixo + msg), std::string::npos);
    }
    EXPECT_EQ(Ocorrencias(LogAplicacao(), prefixo), antes + 1);
    // PostgreSQL refuses further statements in a failed transaction, so the connection is usable
    // again only once the refresh has rolled back.
    EXPECT_FALSE(con->InTransaction());
    // The script deletes before it inserts, so unchanged ids prove that the delete was undone too.
    EXPECT_EQ(Ids(), ids);
    EXPECT_EQ(Inteiro("SELECT bas_vercon FROM base"), 127);
    EXPECT_EQ(Inteiro("SELECT bas_verbassis FROM base"), 219);
}

TEST_F(ConsultaRetaguarda, ScriptFollowsTheInsertionSequence) {
    const std::string s = TConsultaRetaguardaDAO::ScriptAtualizacao();
    EXPECT_EQ(s.rfind("begin;\r\n  \r\nDELETE FROM consultaretaguarda;\r\n  \r\ninsert into consultaretaguarda\r\n", 0),
              0u);
    EXPECT_NE(s.find("\r\n-- Formatos de Chaves\r\ninsert into consultaretaguarda\r\n"
                     "(conret_origem, conret_codtab, conret_titulo, conret_sqlstr) values\r\n"
                     "('C', 64, 'Formatos de Chaves',\r\n'select 34 as \"Chv_Operacao\""),
              std::string::npos);
    // The version update stands after the inserts and before the closing end, in the same
    // transaction as the rows it vouches for.
    EXPECT_NE(s.find("UPDATE base\r\n   SET bas_vercon = " + std::to_string(TConsultaRetaguardaDAO::VersaoGravada()) +
                     ",\r\n       bas_verbassis = 220;\r\n  \r\nend;"),
              std::string::npos);
    // The first row, then C 64, C 65 ... and the reports last.
    EXPECT_LT(s.find("('C', 1, 'InicioCarga',"), s.find("('C', 64, "));
    EXPECT_LT(s.find("('C', 803, "), s.find("('R', 1, "));
    // The first row has no title line above it, unlike "Formatos de Chaves".
    EXPECT_EQ(s.find("-- InicioCarga"), std::string::npos);
}

} // namespace
