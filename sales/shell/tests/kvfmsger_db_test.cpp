// The database-error translator against the private cluster: constraint names read from server texts,
// the dictionary look-ups, the dialog and its Details toggle, the plain boxes and the error log.
#include "sales/shell/KVFMSGER.h"

#include "platform/data/TDataSet.h"
#include "platform/db/DbError.h"
#include "platform/rtl/StrUtils.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/ui/EventGuard.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "sales/shell/tests/VigiaModal.h"
#include "shared/log/KVULogErro.h"

#include <QPushButton>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace {

using korvel::test::TAmbienteShell;
using korvel::test::TVigiaModal;

// A text gives a name in a few shapes: the bare name, a quoted name, or the bracketed name of an
// ORA text. Results come back in upper case with the two-letter kind set apart, so
// KORVEL.UQORC_NUMPED loses its schema and becomes UQ_ORC_NUMPED, while i_uq_usu_apeusu loses its
// leading i_.
TEST(ExtraiNomeRestricao, FindsTheNameInServerTexts) {
    struct Caso {
        const char* Texto;
        const char* Nome; // empty: no name
    };
    // The ORA-01400 rows carry no constraint name, so one is built from table and column.
    // KV_USU.CODUSU gives NN_USU_CODUSU; a TD_ or TW_ table keeps its second letter in the code,
    // so TD_FIL becomes DFIL and TW_ORC becomes WORC. XX_ORC has none of these prefixes and yields
    // no name.
    const Caso casos[] = {
        {"PK_USU", "PK_USU"},
        {"duplicate key value violates unique constraint \"pk_usu\"", "PK_USU"},
        {"ORA-00001: unique constraint (KORVEL.UQORC_NUMPED) violated", "UQ_ORC_NUMPED"},
        {"ORA-00001: unique constraint (KORVEL.AKORC) violated", "AK_ORC"},
        {"duplicate key value violates unique constraint \"i_uq_usu_apeusu\"", "UQ_USU_APEUSU"},
        {"insert or update on table \"kv_ini\" violates foreign key constraint \"fk_ini_usu\"", "FK_INI_USU"},
        {"ORA-01400: cannot insert NULL into (\"KORVEL\".\"KV_USU\".\"CODUSU\")", "NN_USU_CODUSU"},
        {"ORA-01400: cannot insert NULL into (KORVEL.TD_FIL.CODFIL)", "NN_DFIL_CODFIL"},
        {"ORA-01400: cannot insert NULL into (KORVEL.TW_ORC.NUMPED)", "NN_WORC_NUMPED"},
        {"ORA-01400: cannot insert NULL into (OUTRO.XX_ORC.NUMPED)", ""},
        {"connection lost", ""},
    };
    for (const Caso& c : casos) {
        std::string nome;
        const bool achou = ExtraiNomeRestricao(c.Texto, nome);
        // Reading the first character tells an empty expected name from a real one, so the same
        // row states both the return value and the text. The name is compared only after a
        // success, which leaves its content after a failure unspecified.
        EXPECT_EQ(achou, *c.Nome != '\0') << c.Texto;
        if (achou) {
            EXPECT_EQ(nome, c.Nome) << c.Texto;
        }
    }
    std::string nome;
    // The same rule called directly with a table and a column. Lower-case input still gives an
    // upper-case name, and pg_class is refused because its prefix is not one the rule knows.
    ASSERT_TRUE(NomeRestricaoNaoNulo("kv_usu", "codusu", nome));
    EXPECT_EQ(nome, "NN_USU_CODUSU");
    EXPECT_FALSE(NomeRestricaoNaoNulo("pg_class", "oid", nome));
}

// The number counts only when the text starts with ORA- and a colon follows the digits. Leading
// zeros vanish, so ORA-00001 gives 1, and 0 means that no code was found.
TEST(CodigoNativoErro, IsTheNumberOfALeadingOraCode) {
    EXPECT_EQ(CodigoNativoErro(EDbError("ORA-20001: Limite excedido")), 20001);
    EXPECT_EQ(CodigoNativoErro(EDbError("ORA-00001: unique constraint")), 1);
    EXPECT_EQ(CodigoNativoErro(EDbError("erro ORA-20001: no meio")), 0);
    EXPECT_EQ(CodigoNativoErro(EDbError("ORA-20001 sem dois pontos")), 0);
}

class Tradutor : public ::testing::Test {
protected:
    void SetUp() override {
        // The dialect is set apart from the connection, so it has to be PostgreSQL before the
        // statements and look-ups of the test run. TearDown sets Oracle again rather than whatever
        // was in force before.
        vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
        korvel::test::OpenTestConnection(adm, db);
        adm.ExecSQL("SELECT carrega_demo_vendalo()");
        adm.ExecSQL("SELECT carrega_demo_sessao()");
        // the schema may already describe the DAVs: these rows are the ones the tests read
        adm.ExecSQL("INSERT INTO KV_ARQ (CODTAB, PATH, NOMTAB) VALUES ('ORC', 'KV_ORC', 'DAVs'), "
                    "('TAN', 'TD_TAN', NULL) ON CONFLICT (CODTAB) DO UPDATE SET PATH = EXCLUDED.PATH, "
                    "NOMTAB = EXCLUDED.NOMTAB");
        // This label is what the UQ_ORC_NUMPED case expects as the user's name of the column. The
        // upsert makes the row hold this text whether or not the demo data brought one.
        adm.ExecSQL("INSERT INTO KV_LAY (CODTAB, NOMCPO, NOMUSU) VALUES ('ORC', 'NUMPED', 'Número do DAV') "
                    "ON CONFLICT (CODTAB, NOMCPO) DO UPDATE SET NOMUSU = EXCLUDED.NOMUSU");
        // The form receives the address of adm, so it is built last, when the connection is open
        // and the dictionary rows are in place.
        frm = std::make_unique<TfrmMsgDBError>(&adm);
    }
    void TearDown() override {
        // The form goes while its connection and the PostgreSQL dialect are still there.
        frm.reset();
        vendalo::SetTipoBancoSQL(vendalo::tbOracle);
    }
    // The error of a statement that must fail.
    EDbError Falha(const std::string& pSql) {
        try {
            adm.ExecSQL(pSql);
        } catch (const EDbError& e) {
            return e;
        }
        // ADD_FAILURE marks the test as failed without leaving the function. A fatal ASSERT cannot
        // be used here because the function returns a value, hence the empty error that lets the
        // caller go on.
        ADD_FAILURE() << "no error: " << pSql;
        return EDbError("");
    }
    // Reads the whole log again at each call, so entries from earlier steps of the same test are
    // included. A log that cannot be opened gives an empty string.
    std::string Log() const {
        std::ifstream f(ArquivoLogErro());
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    // Members are destroyed in reverse order: the form first, then the connection, then the
    // database it is connected to, and the shell environment last. Keep this order when adding
    // members.
    TAmbienteShell ambiente;
    korvel::test::PgTestDatabase db;
    TDbConnection adm;
    std::unique_ptr<TfrmMsgDBError> frm;
};

TEST_F(Tradutor, DecodesConstraintNamesThroughTheDictionary) {
    struct Caso {
        const char* Nome;
        // False means the name must be refused; the remaining columns of such a row are not
        // compared.
        bool Registro;
        // Follows the prefix of the name: PK 0, FK 1, CK 2, NN 3, AK 4, UQ 5.
        int Tipo;
        const char* Tabela;
        // The referenced table for FK and the column for NN and UQ. It stays empty for PK, AK and
        // CK, even when the name has a third part, as in CK_USU_NADA.
        const char* Segundo;
        const char* UsuarioTabela;
        const char* UsuarioSegundo;
    };
    // An unknown three-letter code is accepted and stands for itself, but a four-letter one needs
    // a known first letter. So PK_ZZZ decodes, PK_XORC does not, and FK_INI_ZZZZ is refused as a
    // whole although INI is known.
    const Caso casos[] = {
        {"PK_USU", true, 0, "KV_USU", "", "Usuários", ""},
        {"FK_INI_USU", true, 1, "KV_INI", "KV_USU", "Configurações dos Usuários", "Usuários"},
        {"NN_USU_CODUSU", true, 3, "KV_USU", "CODUSU", "Usuários", "Código do Usuário"},
        {"CK_USU_NADA", true, 2, "KV_USU", "", "Usuários", ""},
        {"UQ_ORC_NUMPED", true, 5, "KV_ORC", "NUMPED", "DAVs", "Número do DAV"},
        {"AK_ORC", true, 4, "KV_ORC", "", "DAVs", ""},
        // four letters: D is a domain table, W L P R the companions of the three-letter table
        {"PK_DFIL", true, 0, "TD_FIL", "", "Filiais", ""},
        {"PK_WORC", true, 0, "KV_ORC", "", "DAVs", ""},
        {"PK_LORC", true, 0, "KV_ORC", "", "DAVs", ""},
        {"PK_PUSU", true, 0, "KV_USU", "", "Usuários", ""},
        {"PK_RUSU", true, 0, "KV_USU", "", "Usuários", ""},
        {"PK_XORC", false, 0, "", "", "", ""},
        // not in the dictionary: the code stands for both names
        {"PK_ZZZ", true, 0, "ZZZ", "", "ZZZ", ""},
        {"FK_INI_ZZZZ", false, 0, "", "", "", ""},
        {"XX_USU", false, 0, "", "", "", ""},
    };
    for (const Caso& c : casos) {
        // A fresh record for each row, so a field the decoder leaves alone cannot pass with the
        // previous row's value.
        TmsgDBErro r;
        ASSERT_EQ(frm->DecodificaRestricao(c.Nome, r), c.Registro) << c.Nome;
        if (!c.Registro)
            continue;
        EXPECT_EQ(r.Tipo, c.Tipo) << c.Nome;
        EXPECT_EQ(r.NomeTabela, c.Tabela) << c.Nome;
        EXPECT_EQ(r.NomeSegundo, c.Segundo) << c.Nome;
        EXPECT_EQ(r.UsuarioTabela, c.UsuarioTabela) << c.Nome;
        EXPECT_EQ(r.UsuarioSegundo, c.UsuarioSegundo) << c.Nome;
    }
}

// What the dialog showed: the translation, then the server's text after Details, then the translation again.
struct TDialogoVisto {
    // Four entries after one dialog: translation, server text, button caption, translation again.
    // It stays empty when no dialog appeared, which is why the tests check the size before
    // indexing.
    std::vector<std::string> Textos;
};

// The watcher gets a single step that works the dialog while the code under test is still inside
// the modal call. The step holds pVisto by reference, so the caller must declare that object
// before the watcher.
std::unique_ptr<TVigiaModal<TfrmMsgDBError>> VigiaDialogo(TDialogoVisto& pVisto) {
    return std::make_unique<TVigiaModal<TfrmMsgDBError>>(
        std::vector<std::function<void(TfrmMsgDBError&)>>{[&pVisto](TfrmMsgDBError& d) {
            pVisto.Textos.push_back(d.Quadro->toPlainText().toStdString());
            d.btDetalhe->click();
            pVisto.Textos.push_back(d.Quadro->toPlainText().toStdString());
            pVisto.Textos.push_back(d.btDetalhe->text().toStdString());
            d.btDetalhe->click();
            pVisto.Textos.push_back(d.Quadro->toPlainText().toStdString());
            // Closing the dialog is what lets the blocked call return to the test.
            d.btOk->click();
        }});
}

TEST_F(Tradutor, ADuplicateKeyNamesTheTableByItsUsersName) {
    adm.ExecSQL("INSERT INTO KV_USU (FILUSU, CODUSU, APEUSU) VALUES ('001', '000501', 'ANA')");
    // The nickname differs from the first row, so the repeated FILUSU and CODUSU pair is what
    // collides and the server names pk_usu.
    const EDbError erro = Falha("INSERT INTO KV_USU (FILUSU, CODUSU, APEUSU) VALUES ('001', '000501', 'BIA')");
    TDialogoVisto visto;
    auto vigia = VigiaDialogo(visto);
    // RunGuarded takes the exception and hands it to the error display, so the test carries on
    // once the dialog has been closed.
    RunGuarded([&] { throw erro; });
    ASSERT_EQ(vigia->Vistos, 1);
    ASSERT_EQ(visto.Textos.size(), 4u);
    EXPECT_EQ(visto.Textos[0], "Em \"Usuários\", já existe um item com este código. Defina um código exclusivo e "
                               "tente novamente.");
    EXPECT_EQ(visto.Textos[1], QString::fromStdString(erro.what()).toStdString());
    EXPECT_NE(visto.Textos[1].find("pk_usu"), std::string::npos);
    EXPECT_EQ(visto.Textos[2], "<< Volta");
    EXPECT_EQ(visto.Textos[3], visto.Textos[0]);
    // Plain message boxes are collected in Mensagens; an empty list shows that the dialog replaced
    // the box instead of adding to it.
    EXPECT_TRUE(ambiente.Mensagens.empty());
    EXPECT_NE(Log().find("Aviso de Erro Geral"), std::string::npos);
    EXPECT_NE(Log().find("ERRO"), std::string::npos);
}

TEST_F(Tradutor, ForeignKeysNotNullAndApplicationErrorsAreTranslated) {
    struct Caso {
        const char* Sql;
        const char* Texto;
    };
    // A foreign key gives two explanations because the same constraint is broken by writing a
    // missing parent or by deleting a parent in use; the INSERT here is the first situation. The
    // application error shows the message passed to the function, with no wording added.
    const Caso casos[] = {
        {"INSERT INTO KV_INI (FILUSU, CODUSU, MODULO) VALUES ('001', '999999', 'OR')",
         "Ocorreu uma das situações abaixo:\n1) Em \"Configurações dos Usuários\", tentou-se gravar um código que "
         "precisar existir em \"Usuários\". Entre com um código existente e tente mais uma vez.\n2) Antes de "
         "eliminar um código em \"Usuários\", é preciso eliminá-lo em \"Configurações dos Usuários\"."},
        {"INSERT INTO KV_USU (FILUSU, CODUSU) VALUES ('001', NULL)",
         "Em \"Usuários\", faltou definir um valor para \"Código do Usuário\". Informe qual o valor e tente outra "
         "vez."},
        {"SELECT erro_aplicacao('Limite de crédito excedido.')", "Limite de crédito excedido."},
    };
    for (const Caso& c : casos) {
        const EDbError erro = Falha(c.Sql);
        TDialogoVisto visto;
        auto vigia = VigiaDialogo(visto);
        RunGuarded([&] { throw erro; });
        ASSERT_EQ(visto.Textos.size(), 4u) << c.Sql;
        EXPECT_EQ(visto.Textos[0], c.Texto);
        EXPECT_EQ(visto.Textos[1], erro.what());
    }
    EXPECT_TRUE(ambiente.Mensagens.empty());
}

TEST_F(Tradutor, UnrecognisedAndOtherErrorsShowThePlainBox) {
    struct Caso {
        std::function<void()> Erro;
        // An empty text means that the wording is not compared, as for the server message in the
        // first row.
        const char* Texto;
        const char* Titulo;
        const char* Registrado; // in the error log
    };
    // In the range text just the first " to " becomes "até" and the first "~" a space, so "1 to 9
    // to 10~x~" ends as "1 até 9 to 10 x~". The last column is searched in the original wording
    // because the log keeps the untranslated text; PostgreSQL folds the unquoted table name to
    // lower case.
    const Caso casos[] = {
        // a database error naming no known constraint: untranslated
        {[this] { throw Falha("SELECT * FROM TABELA_QUE_NAO_EXISTE"); }, "", "Erro", "tabela_que_nao_existe"},
        // the field-range text of the data layer, each phrase replaced once
        {[] { throw EDatabaseError("The allowed range is 1 to 9 to 10~x~"); },
         "O intervalo válido é de 1 até 9 to 10 x~", "Erro!", "The allowed range is 1 to 9"},
        {[] { throw EDatabaseError("'x' is not a valid value for field 'QTD'"); },
         "'x' não é um valor válido para o campo 'QTD'", "Erro!", "is not a valid value"},
        {[] { throw Exception("Arquivo não encontrado."); }, "Arquivo não encontrado.", "Erro", "Arquivo n"},
    };
    for (const Caso& c : casos) {
        ambiente.Mensagens.clear();
        TDialogoVisto visto;
        auto vigia = VigiaDialogo(visto);
        RunGuarded(c.Erro);
        // The watcher is there to prove that the dialog stayed away; the plain box is counted
        // separately below.
        EXPECT_EQ(vigia->Vistos, 0);
        ASSERT_EQ(ambiente.Mensagens.size(), 1u);
        if (*c.Texto) {
            EXPECT_EQ(ambiente.Mensagens[0].Text, c.Texto);
        }
        EXPECT_EQ(ambiente.Mensagens[0].Caption, c.Titulo);
        EXPECT_EQ(ambiente.Mensagens[0].Icon, miError);
        EXPECT_NE(Log().find(c.Registrado), std::string::npos) << c.Registrado;
    }
    // an abort stays silent
    ambiente.Mensagens.clear();
    RunGuarded([] { throw EAbort(""); });
    EXPECT_TRUE(ambiente.Mensagens.empty());
    // a dictionary that cannot be read leaves the server's text as it is
    const EDbError duplicado("duplicate key value violates unique constraint \"pk_usu\"");
    // With adm open this same text is translated, as the duplicate-key test shows. Closing it
    // takes away the dictionary, and the error display must fall back to a plain box instead of
    // failing itself.
    adm.Close();
    RunGuarded([&] { throw duplicado; });
    ASSERT_EQ(ambiente.Mensagens.size(), 1u);
    EXPECT_EQ(ambiente.Mensagens[0].Text, duplicado.what());
    EXPECT_EQ(ambiente.Mensagens[0].Caption, "Erro");
}

// A dataset that writes each posted row into KV_USU at once.
class TGravaUsuario final : public TDataSetUpdateObject {
public:
    explicit TGravaUsuario(TDbConnection& pConexao) : conexao_(pConexao) {}
    // The update kind is ignored: whatever was posted is written as an INSERT. An error from
    // ExecSQL is not caught here, so it leaves through Post and reaches the dataset's OnPostError.
    void Apply(TDataSet& d, TUpdateKind) override {
        TDbQuery q(&conexao_);
        q.SQL().Add("INSERT INTO KV_USU (FILUSU, CODUSU, APEUSU) VALUES (:FILUSU, :CODUSU, :APEUSU)");
        q.ParamByName("FILUSU").SetAsString(d.FieldByName("FILUSU").AsString());
        q.ParamByName("CODUSU").SetAsString(d.FieldByName("CODUSU").AsString());
        q.ParamByName("APEUSU").SetAsString(d.FieldByName("APEUSU").AsString());
        q.ExecSQL();
    }

private:
    TDbConnection& conexao_;
};

TEST_F(Tradutor, APostErrorAbortsAndKeepsTheUsersChanges) {
    // Takes the key 001/000502 beforehand, so the row posted below must collide with it.
    adm.ExecSQL("INSERT INTO KV_USU (FILUSU, CODUSU, APEUSU) VALUES ('001', '000502', 'ANA')");
    TDataSet usuarios;
    usuarios.AddField("FILUSU", ftString, 3);
    usuarios.AddField("CODUSU", ftString, 6);
    usuarios.AddField("APEUSU", ftString, 10);
    TGravaUsuario grava(adm);
    usuarios.SetUpdateObject(&grava);
    const TTratadoresErroBanco& t = TratadoresErroBanco();
    // This handler shows the dialog and then turns the database error into an EAbort. Without it
    // the test would have no translated text to read.
    usuarios.OnPostError = t.ErroDataSet;
    usuarios.Open();
    usuarios.Insert();
    usuarios.FieldByName("FILUSU").SetAsString("001");
    usuarios.FieldByName("CODUSU").SetAsString("000502");
    usuarios.FieldByName("APEUSU").SetAsString("BIA");
    TDialogoVisto visto;
    auto vigia = VigiaDialogo(visto);
    // Post is called without RunGuarded, so the EAbort arrives here. It tells the caller that the
    // post failed while staying silent for the user, who has already seen the dialog.
    EXPECT_THROW(usuarios.Post(), EAbort);
    ASSERT_EQ(visto.Textos.size(), 4u);
    EXPECT_EQ(visto.Textos[0].rfind("Em \"Usuários\"", 0), 0u) << visto.Textos[0];
    // The row is still being inserted and holds the typed values, so the user can correct the code
    // and post again.
    EXPECT_EQ(usuarios.State(), dsInsert);
    EXPECT_EQ(usuarios.FieldByName("APEUSU").AsString(), "BIA");
}

} // namespace
