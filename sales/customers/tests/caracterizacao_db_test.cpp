// The characterisation tree of a customer on the private cluster: placement, the checks of typed values, the
// required ones, the expanded state kept in the INI and the write of the values.
#include "sales/customers/KVFCaraterizacaoCadastro.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/TIniFile.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/TestSql.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/tests/AmbienteShell.h"

#include <QDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Opens the characteristics frame on a small tree of groups, characteristics and one stored value,
// types values into it and compares the frame, the messages and the tables. AbreCliente or
// AbreEndereco loads the tree, DefineValor checks and keeps a typed value, and GravaCaracterizacao
// writes what was kept. A test must open the frame before it types, and sees nothing in the tables
// until it saves. Rows of use C belong to the customer and those of use E to an address.
class CaracterizacaoCliente : public ::testing::Test {
protected:
    void SetUp() override {
        vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
        dmGeral().Db.Close();
        dmGeral().Db.SetProviderName("PostgreSQL");
        korvel::test::OpenTestConnection(dmGeral().Db, db);
        // group 50 comes before its parent 51; group 52 and characteristic 504 have no parent in the tree
        Exec("INSERT INTO td_det (codtab, paidet, desdet, usodet, orddet) VALUES (50, 51, 'Hábitos', 'C', 1),"
             " (51, NULL, 'Perfil', 'C', 2), (52, 77, 'Órfão', 'C', 3), (60, NULL, 'Entrega', 'E', 1)");
        // The limits are stored as text with a decimal point, "1.5", while the frame shows and
        // takes a comma, "1,5". Both 503 and 504 are marked required, but only 503 has a group
        // that the tree can hold.
        Exec(
            "INSERT INTO td_crt (codtab, descrt, usodet, ordcrt, coddet, tipcrt, mincrt, maxcrt, deccrt, nn_crt) VALUES"
            " (501, 'Peso', 'C', 1, 50, 'N', '1.5', '10', 2, 'F'),"
            " (502, 'Filhos', 'C', 2, 51, 'N', NULL, NULL, 0, 'F'),"
            " (503, 'Apelido', 'C', 3, 51, 'T', NULL, NULL, NULL, 'T'),"
            " (504, 'Sem grupo', 'C', 4, 99, 'T', NULL, NULL, NULL, 'T'),"
            " (505, 'Canal', 'C', 5, 50, 'C', NULL, NULL, NULL, 'F'),"
            " (506, 'Desde', 'C', 6, 51, 'D', '01/01/2000', '31/12/2030', NULL, 'F'),"
            " (601, 'Andar', 'E', 1, 60, 'N', NULL, NULL, 0, 'F')");
        // Inserted against their order numbers, so that the list can only come out as Telefone,
        // Loja if it is sorted by ordlis.
        Exec("INSERT INTO td_lcr (codcrt, ordlis, desles) VALUES (505, 2, 'Loja'), (505, 1, 'Telefone')");
        // The value already stored for 502 lets the tests tell an updated row from a new one. The
        // customer code is padded with blanks to six characters and has to be given so everywhere.
        Exec("INSERT INTO kv_crtxcli (filcli, codcli, codcrt, tipcrt, usodet, descrt)"
             " VALUES ('001', '  8001', 502, 'N', 'C', '2')");
    }
    void TearDown() override {
        dmGeral().Db.Close();
        vendalo::SetTipoBancoSQL(vendalo::tbOracle);
    }
    void Exec(const std::string& pSql) { korvel::test::Exec(dmGeral().Db, pSql); }
    std::string Valor(const std::string& pSql) { return korvel::test::Scalar(dmGeral().Db, pSql, ""); }
    // Hands over the messages and empties the list, so each call returns only those shown since
    // the one before.
    std::vector<std::string> Textos() {
        std::vector<std::string> t;
        for (const TMessageRequest& m : ambiente.Mensagens)
            t.push_back(m.Text);
        ambiente.Mensagens.clear();
        return t;
    }

    korvel::test::TAmbienteShell ambiente;
    korvel::test::PgTestDatabase db;
};

TEST_F(CaracterizacaoCliente, TheTreePlacesUnderALaterGroupAndLeavesOutWhatHasNoParent) {
    TfrmCaraterizacaoCadastro frame;
    frame.AbreCliente("001", "  8001");
    // A key is a kind digit followed by the code: 0 for a group, so 51 is "051", and 1 for a
    // characteristic, so 501 is "1501".
    ASSERT_NE(frame.Item("051"), nullptr);
    EXPECT_EQ(frame.Item("051")->parent(), nullptr);
    EXPECT_EQ(frame.Item("050")->parent(), frame.Item("051"));
    EXPECT_EQ(frame.Item("1501")->parent(), frame.Item("050"));
    EXPECT_EQ(frame.Item("1503")->parent(), frame.Item("051"));
    EXPECT_EQ(frame.Item("052"), nullptr);
    EXPECT_EQ(frame.Item("1504"), nullptr);
    // no address group in the customer's tree; the stored value and the choice list are there
    EXPECT_EQ(frame.Item("060"), nullptr);
    // Perfil alone stands at the top: Hábitos hangs below it, Órfão has no parent in the tree and
    // Entrega is of use E.
    EXPECT_EQ(frame.Inspector->topLevelItemCount(), 1);
    EXPECT_EQ(frame.TextoNo("1502"), "2");
    EXPECT_EQ(frame.No("1505")->Lista, (std::vector<std::string>{"Telefone", "Loja"}));
}

TEST_F(CaracterizacaoCliente, TypedValuesAreCheckedByKindAndStoredAsText) {
    struct Caso {
        const char* Codigo;
        const char* Digitado;
        const char* Guardado;
        std::vector<std::string> Mensagens;
    };
    // The rows share one frame, so their order matters. Characteristic 502 starts with the stored
    // "2", which the refused "3,0" clears before "3" is taken. "3,0" is refused for its decimals
    // although its value is whole, while "3,14159" is cut to the two decimals of 501 and kept with
    // a notice.
    const Caso casos[] = {
        {"1501", "0,5", "", {"O Valor digitado para o campo Peso deve estar entre: 1,5 e 10 ."}},
        {"1501", "10,5", "", {"O Valor digitado para o campo Peso deve estar entre: 1,5 e 10 ."}},
        {"1501",
         "3,14159",
         "3,14",
         {"A precisão deste valor esta maior que a definida em cadastro. O valor será truncado."}},
        {"1501", "2,5", "2,5", {}},
        {"1502", "3,0", "", {"O campo Filhos não permite valores com decimais."}},
        {"1502", "3", "3", {}},
        {"1506", "01/01/1999", "", {"O Valor digitado para o campo Desde deve estar entre: 01/01/2000 e 31/12/2030 ."}},
        {"1506", "15/03/2020", "15/03/2020", {}},
        {"1505", "Loja", "Loja", {}},
    };
    TfrmCaraterizacaoCadastro frame;
    frame.AbreCliente("001", "  8001");
    for (const Caso& c : casos) {
        frame.DefineValor(c.Codigo, c.Digitado);
        EXPECT_EQ(Textos(), c.Mensagens) << c.Codigo << " " << c.Digitado;
        EXPECT_EQ(frame.TextoNo(c.Codigo), c.Guardado) << c.Digitado;
        // a refused value leaves no value row, or clears the one there was
        TDbDataSet& v = frame.ValoresAtuais();
        // Dropping the kind digit turns "1501" into 501, the number held in CODCRT.
        const bool linha = v.Locate("CODCRT", Variant(std::stoi(std::string(c.Codigo).substr(1))));
        EXPECT_EQ(linha ? v.FieldByName("DESCRT").AsString() : std::string(), c.Guardado) << c.Digitado;
        // A missing row is right only where nothing should be kept; without this line a lost value
        // would show up only as an empty text.
        EXPECT_TRUE(linha || std::string(c.Guardado).empty()) << c.Digitado;
    }
}

TEST_F(CaracterizacaoCliente, ARequiredCharacteristicLeftBlankIsNamed) {
    TfrmCaraterizacaoCadastro frame;
    frame.AbreCliente("001", "  8001");
    // One line per blank field, each ended by CR and LF. Characteristic 504 is required too but
    // goes unnamed, since it is not in the tree.
    EXPECT_EQ(frame.VerificaObrigatorios(), "O campo Apelido é obrigatório.\r\n");
    frame.DefineValor("1503", "Bia");
    EXPECT_EQ(frame.VerificaObrigatorios(), "");
}

TEST_F(CaracterizacaoCliente, OpeningACustomerCollapsesTheTreeAndTheIniSaysSo) {
    // Starts from true, so the false read below can only come from opening the customer.
    TIniFile(ObtemArquivoIni()).WriteBool("CARACTERIZACAO", "EXPANDIDO", true);
    TfrmCaraterizacaoCadastro frame;
    frame.AbreCliente("001", "  8001");
    EXPECT_FALSE(frame.Item("051")->isExpanded());
    EXPECT_FALSE(frame.Item("050")->isExpanded());
    // The default is the opposite of the expected value, here and after the click, so a key
    // missing from the INI fails the check.
    EXPECT_FALSE(TIniFile(ObtemArquivoIni()).ReadBool("CARACTERIZACAO", "EXPANDIDO", true));
    frame.btExpande->click();
    EXPECT_TRUE(frame.Item("050")->isExpanded());
    EXPECT_TRUE(TIniFile(ObtemArquivoIni()).ReadBool("CARACTERIZACAO", "EXPANDIDO", false));
}

TEST_F(CaracterizacaoCliente, TheSaveWritesTheTypedValuesOrNoneWhenAWriteFails) {
    {
        TfrmCaraterizacaoCadastro frame;
        frame.AbreCliente("001", "  8001");
        frame.DefineValor("1501", "3,5");
        // DefineValor takes the 300 characters; it is the save that fails on them.
        frame.DefineValor("1503", std::string(300, 'x'));
        frame.DefineValor("1502", "4");
        EXPECT_ANY_THROW(frame.GravaCaracterizacao());
        // The failed save must leave no transaction open, or the queries below and the second save
        // would run inside it.
        EXPECT_FALSE(dmGeral().Db.InTransaction());
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM kv_crtxcli WHERE codcli = '  8001' AND codcrt <> 502"), "0");
        // The typed 4 would have been valid by itself, yet the old 2 is still there: the values
        // are written together or not at all.
        EXPECT_EQ(Valor("SELECT descrt FROM kv_crtxcli WHERE codcli = '  8001' AND codcrt = 502"), "2");
    }
    // A new frame reads the tables again, so nothing typed into the failed one is carried over.
    TfrmCaraterizacaoCadastro frame;
    frame.AbreCliente("001", "  8001");
    frame.DefineValor("1501", "3,5");
    frame.DefineValor("1503", "Bia");
    frame.DefineValor("1502", "4");
    frame.GravaCaracterizacao();
    // Joins the rows in code order into one text, which also proves their number: 502 appears
    // once, so its row was replaced and not doubled. The decimal comma is stored as typed.
    EXPECT_EQ(Valor("SELECT STRING_AGG(codcrt || '=' || descrt || ':' || tipcrt, ',' ORDER BY codcrt) FROM kv_crtxcli"
                    " WHERE filcli = '001' AND codcli = '  8001'"),
              "501=3,5:N,502=4:N,503=Bia:T");
}

TEST_F(CaracterizacaoCliente, AnAddressTreeWritesItsOwnRows) {
    TfrmCaraterizacaoCadastro frame;
    // The last argument is the address number, which comes back as numend in the row written.
    frame.AbreEndereco("001", "  8001", "001", 2);
    EXPECT_EQ(frame.Item("1501"), nullptr);
    frame.DefineValor("1601", "7");
    frame.GravaCaracterizacao();
    EXPECT_EQ(Valor("SELECT numend || ':' || descrt || ':' || usodet FROM kv_crtxend WHERE codcli = '  8001'"),
              "2:7:E");
}

} // namespace
