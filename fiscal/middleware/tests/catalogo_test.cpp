/*
 * Opens the back-office query texts of the catalogue on one PostgreSQL test database filled from
 * fixture files, and checks their column names and values. The suite set-up creates the database,
 * the connection and the key formats once. Consulta then picks a text by origin and code,
 * overrides its sample values, opens it and returns the rows as maps of text, which the tests
 * index directly or through Por. One test walks the table of texts for aliases and rows, and most
 * others check single texts. The tests share the database, so those that change data put a value
 * back before they end.
 */
#include "fiscal/middleware/tests/CatalogoTeste.h"

#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/TestSql.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

namespace {

// Marks SQL NULL in a Linha, so that a NULL column and an empty string stay different results.
// Par_Suframa is expected as NULL and Par_Observacao as "" for the same partner.
const std::string Nulo = "(null)";

using Linha = std::map<std::string, std::string>;

// One development back-office database for the suite, loaded with the catalogue's fixture files.
class Catalogo : public ::testing::Test {
protected:
    // GoogleTest calls this once, before the first test of the suite. The order matters: the
    // connection needs the database, the fixture files need the connection, and the key formats
    // are asked for through that connection only after the files are loaded.
    static void SetUpTestSuite() {
        db = std::make_unique<korvel::test::PgTestDatabase>();
        conn = std::make_unique<TDbConnection>();
        korvel::test::OpenTestConnection(*conn, *db);
        std::vector<std::string> dados;
        // The iterator gives the files in no specified order, so the paths are collected first and
        // sorted below.
        for (const auto& f : std::filesystem::directory_iterator(catalogo::Pasta()))
            if (f.path().extension() == ".sql")
                dados.push_back(f.path().string());
        // Sorting fixes the load order by file name. A fixture file that needs tables or rows of
        // another one must have a name that sorts after it.
        std::sort(dados.begin(), dados.end());
        // The whole content of a file goes to the server in one ExecSQL call. An exception here
        // leaves the set-up, so the tests do not run on half-loaded data.
        for (const std::string& f : dados)
            conn->ExecSQL(ReadFileBytes(f));
        // Kept for the whole suite, because Consulta and the alias test pass it to each text they
        // open.
        formatos = catalogo::FormatosChaves(conn.get());
    }
    static void TearDownTestSuite() {
        // The connection is released before the database it was opened on, the reverse of the
        // set-up.
        conn.reset();
        db.reset();
    }

    // The rows of a text with all its optional blocks, with sample values changed as given.
    static std::vector<Linha> Consulta(char pOrigem, int pCodigo,
                                       const std::map<std::string, std::string>& pValores = {},
                                       bool pOpcionais = true) {
        const TConsultaRetaguardaTexto& c = catalogo::Linha(pOrigem, pCodigo);
        // This is a local copy of the expected data, so the overrides below last for this one call
        // and the next one starts from the sample values again.
        catalogo::Esperado e = catalogo::LeEsperado(c);
        // A name that already has a sample value is replaced and a new name is added. With
        // {{"str_Numero", "2"}} the user and the terminal keep their samples and only that value
        // changes.
        for (const auto& [nome, valor] : pValores)
            e.Valores[nome] = valor;
        TDbQuery q(conn.get());
        catalogo::Abre(q, c, e, pOpcionais, formatos);
        std::vector<Linha> r;
        for (q.First(); !q.Eof(); q.Next()) {
            Linha l;
            // Columns are stored under their own names, so tests do not depend on column
            // positions. If two columns had the same name, the later one would overwrite the
            // earlier. A misspelt name in a test makes at() throw, which fails the test instead of
            // comparing with nothing.
            for (int i = 0; i < q.FieldCount(); ++i)
                l[q.Fields(i).FieldName()] = q.Fields(i).IsNull() ? Nulo : q.Fields(i).AsString();
            r.push_back(std::move(l));
        }
        // The vector keeps the order in which the query returned the rows. Tests that index r[0]
        // or r[1] therefore check the order of the text as well.
        return r;
    }
    static void Exec(const std::string& sql) { korvel::test::Exec(*conn, sql); }

    // These members are static because GoogleTest creates a new fixture object for each test.
    // Members of the object would be lost between tests, and the database would have to be loaded
    // again each time.
    static inline std::unique_ptr<korvel::test::PgTestDatabase> db;
    static inline std::unique_ptr<TDbConnection> conn;
    static inline std::map<int, catalogo::FormatoChave> formatos;
};

// Walks the whole table of texts and opens each one that is not pending twice, with and without
// its optional blocks. Both forms must give the same aliases and at least one row, so a new text
// needs fixture data that its sample values can find.
TEST_F(Catalogo, EveryWrittenTextReturnsExactlyItsAliasesWithAndWithoutItsOptionalBlocks) {
    std::set<std::string> listados;
    for (int i = 0; i < ConsultasRetaguarda::Numero; ++i) {
        const TConsultaRetaguardaTexto& c = ConsultasRetaguarda::Textos[i];
        if (c.Pendente)
            continue;
        const std::string nome = catalogo::NomeLinha(c);
        // Noted before the text is opened, so that a text that fails does not also have its alias
        // file reported as left over.
        listados.insert(nome + ".txt");
        const catalogo::Esperado e = catalogo::LeEsperado(c);
        // An empty alias list would give the column comparison nothing to check. The ASSERT ends
        // the whole test here, while the later checks let the loop go on.
        ASSERT_FALSE(e.Aliases.empty()) << nome;
        for (const bool opcionais : {true, false}) {
            SCOPED_TRACE(nome + (opcionais ? " with its optional blocks" : " without its optional blocks"));
            TDbQuery q(conn.get());
            try {
                catalogo::Abre(q, c, e, opcionais, formatos);
            } catch (const std::exception& ex) {
                // The exception becomes a failure of this one form, named by SCOPED_TRACE, and the
                // loop goes on to the other form and the other texts. One run thus shows all the
                // texts that do not open.
                ADD_FAILURE() << ex.what();
                continue;
            }
            // The comparison is for equality, so an extra column fails just as a missing or
            // renamed one does.
            EXPECT_EQ(catalogo::Colunas(q), e.Aliases);
            EXPECT_GT(q.RecordCount(), 0);
        }
    }
    // No alias list is left without its row.
    for (const auto& f : std::filesystem::directory_iterator(catalogo::Pasta())) {
        // Pending rows are not in listados, so an alias file for a text that is still marked
        // pending fails here too.
        if (f.path().extension() == ".txt") {
            EXPECT_TRUE(listados.count(f.path().filename().string())) << f.path();
        }
    }
}

// Checks the patterns that cut a key into parts and the SQL text written from those parts.
TEST_F(Catalogo, KeyFormatsWriteOnlyKeysWithoutQuotes) {
    ASSERT_EQ(formatos.size(), 5u);
    // The pattern is compared as stored, including the bound written as 06, which the regular
    // expression reads as 6. Its groups take up to 3 and up to 6 characters and neither accepts a
    // quote.
    EXPECT_EQ(formatos.at(34).Pattern, "\\b([^']{1,3})([^']{1,06})\\b");
    EXPECT_EQ(formatos.at(626).Separador, "union all");
    // The nine characters of the key split into "001" and "    12". The padding spaces belong to
    // the second part and must reach the SQL unchanged.
    EXPECT_EQ(catalogo::EscreveChaves(formatos.at(34), {"001    12"}), "('001','    12')");
    // Here the second part is ten characters wide, "         1", and two keys are joined by a
    // comma. Format 626 below joins its keys with its own separator, "union all".
    EXPECT_EQ(catalogo::EscreveChaves(formatos.at(41), {"001         1", "002         7"}),
              "('001','         1'),('002','         7')");
    EXPECT_EQ(catalogo::EscreveChaves(formatos.at(626), {"0011", "0012"}),
              "(select cast('0011' as Varchar(20)) as Chave from dual) union all "
              "(select cast('0012' as Varchar(20)) as Chave from dual)");
    EXPECT_EQ(catalogo::EscreveChaves(formatos.at(64), {"ABC"}), "'ABC'");
    // regex_match must cover the whole text, so a match on the leading 001 is not enough. The
    // groups of these formats must refuse the quote wherever it stands.
    for (const int op : {34, 41, 73, 626, 64})
        EXPECT_FALSE(std::regex_match(std::string("001') or ('1'='1"), std::regex(formatos.at(op).Pattern))) << op;
    // A key that does not fit its pattern is refused with an exception and is not written with the
    // quote removed or doubled.
    EXPECT_THROW(catalogo::EscreveChaves(formatos.at(34), {"00'    12"}), std::invalid_argument);
}

TEST_F(Catalogo, LoadStartGivesTheServerClockAndTheLastConfigurationChange) {
    const auto r = Consulta('C', 1);
    ASSERT_EQ(r.size(), 1u);
    // The clock differs on each run, so only its shape is checked: day, month and four-digit year
    // with hyphens, then the time with dots. The change date below comes from fixture rows and can
    // be compared exactly.
    EXPECT_TRUE(std::regex_match(r[0].at("HoraDoServidor"), std::regex(R"(\d\d-\d\d-\d{4} \d\d\.\d\d\.\d\d)")));
    // KV_ATU's time is a second later than the configuration row's.
    EXPECT_EQ(r[0].at("Cfg_AtualizadoEm"), "04-03-2021 05.06.07");
}

TEST_F(Catalogo, ConfigurationIsOneRowWithTheCompanyNameFallingBack) {
    auto r = Consulta('C', 15);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].at("Cfg_NomeEmpresa"), "Korvel Lojas S.A.");
    // Keys are fixed-width text with the number padded on the left by spaces. This one is "001"
    // and "  3", the consumer's is "001" and "     1", and the purchase account's is "001", a
    // ten-character number and the letter N.
    EXPECT_EQ(r[0].at("Cfg_PlanoMultiploChave"), "001  3");
    EXPECT_EQ(r[0].at("Cfg_PlanoAVistaChave"), "001  1");
    EXPECT_EQ(r[0].at("Cfg_ConsumidorFinalChave"), "001     1");
    EXPECT_EQ(r[0].at("Cfg_CtaCompraChave"), "001         5N");
    EXPECT_EQ(r[0].at("B_Cfg_BasePisCofinsSemICMS"), "true");
    EXPECT_EQ(r[0].at("B_Cfg_UsaEmissaoDeNF"), "true");
    EXPECT_EQ(r[0].at("B_Cfg_AlteraOrcamento"), "true");
    EXPECT_EQ(r[0].at("B_Cfg_Farmacia"), "false");
    EXPECT_EQ(r[0].at("Cfg_VersaoBaseRetaguarda"), "220");
    EXPECT_EQ(r[0].at("Cfg_UsuarioAdministrador"), "GERENTE");

    // A name of spaces only is not NULL, yet it must fall back to the company name too. A filled
    // name wins, as the next update shows.
    Exec("UPDATE kv_cfg SET cknomatend = '   '");
    EXPECT_EQ(Consulta('C', 15)[0].at("Cfg_NomeEmpresa"), "Korvel Lojas S.A.");
    Exec("UPDATE kv_cfg SET cknomatend = 'Loja Korvel'");
    EXPECT_EQ(Consulta('C', 15)[0].at("Cfg_NomeEmpresa"), "Loja Korvel");
    // The column is left NULL for the tests that follow.
    Exec("UPDATE kv_cfg SET cknomatend = NULL");
}

TEST_F(Catalogo, SystemParametersOfTheBranchTerminalAndAll) {
    // A set, because only the identity of the parameters matters here and not their order. It
    // would hide a parameter returned twice.
    std::set<std::string> ids;
    for (const Linha& l : Consulta('C', 92, {}, false))
        ids.insert(l.at("IPC_Chave"));
    EXPECT_EQ(ids, (std::set<std::string>{"1", "2", "3"}));
    // The change window, when given, applies to the parameter or to the value.
    EXPECT_EQ(Consulta('C', 92, {{"dateHour_Inicio", "2020-01-02 00:00:00"}}).size(), 1u);
    // One day later the remaining row drops out. Together with the check above this places the
    // latest change on 2 January 2020.
    EXPECT_EQ(Consulta('C', 92, {{"dateHour_Inicio", "2020-01-03 00:00:00"}}).size(), 0u);
}

TEST_F(Catalogo, StartUpDataOfAUserAtATerminal) {
    // An unknown user gives no row at all. An unknown computer, further down, gives a row whose
    // terminal columns are NULL, so a caller can tell the two cases apart.
    EXPECT_TRUE(Consulta('C', 528, {{"str_Usuario", "NINGUEM"}}).empty());

    auto r = Consulta('C', 528);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].at("Senha"), "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(r[0].at("B_UsuarioAtivo"), "true");
    EXPECT_EQ(r[0].at("B_TemPermissao"), "true");
    EXPECT_EQ(r[0].at("B_EmManutencao"), "false");
    EXPECT_EQ(r[0].at("Consumidor"), "001     1");
    EXPECT_EQ(r[0].at("Filial"), "001");
    EXPECT_EQ(r[0].at("NumeroECF"), "001");
    EXPECT_EQ(r[0].at("SiglaUF"), "ES");
    EXPECT_EQ(r[0].at("CNPJ"), "11222333000181");
    EXPECT_EQ(r[0].at("Instalacoes"), "1");
    EXPECT_EQ(r[0].at("ChaveEmpresa"), "4321");
    // USA_PEDIX_DESK_WEB is 'T' for branch 001: the numbers of the web program.
    EXPECT_EQ(r[0].at("UltimoDAV"), "90");
    EXPECT_EQ(r[0].at("UltimaOS"), "30");

    // Only the number changes, and the permission becomes false while the row is still returned. A
    // refusal is a value in the row, not a missing row.
    EXPECT_EQ(Consulta('C', 528, {{"str_Numero", "2"}})[0].at("B_TemPermissao"), "false");
    // The user is also found by the number 1, which the user load below expects as the
    // Usu_Matricula of GERENTE, and the row must carry the same Senha.
    EXPECT_EQ(Consulta('C', 528, {{"str_Usuario", "1"}})[0].at("Senha"), "0123456789ABCDEF0123456789ABCDEF");
    // M-2 is the Usu_Matricula of ANTIGO. A deactivated user still gets a row, with B_UsuarioAtivo
    // false.
    auto antigo = Consulta('C', 528, {{"str_Usuario", "M-2"}});
    ASSERT_EQ(antigo.size(), 1u);
    EXPECT_EQ(antigo[0].at("B_UsuarioAtivo"), "false");

    // At an unknown computer: the user's columns, none of the terminal's.
    auto fora = Consulta('C', 528, {{"str_ECF", "OUTRA"}});
    ASSERT_EQ(fora.size(), 1u);
    EXPECT_EQ(fora[0].at("VersaoDaBase"), "220");
    // Each of these columns must be NULL and not 0 or empty, as those could be read as real values
    // of a terminal.
    for (const char* c : {"Filial", "NumeroECF", "NumeroSerie", "SiglaUF", "CNPJ", "Instalacoes", "UltimoCOO",
                          "IPMiddle", "PortaMiddle", "ServidorPreVenda", "ChaveEmpresa", "UltimoDAV", "UltimaOS"})
        EXPECT_EQ(fora[0].at(c), Nulo) << c;

    // The number of installations and the last COO belong to the terminal asked for: 4 and 55
    // here, against 1 installation for the sample terminal.
    auto outro = Consulta('C', 528, {{"str_ECF", "caixa02"}});
    EXPECT_EQ(outro[0].at("Instalacoes"), "4");
    EXPECT_EQ(outro[0].at("UltimoCOO"), "55");

    // Only 'F' switches to the other series of numbers: 8 in place of 90. NULL gives 90 just as
    // 'T' does, so a parameter without a value counts as switched on.
    Exec("UPDATE kv_ipc SET vlrboo = 'F' WHERE id_ipc = 2");
    EXPECT_EQ(Consulta('C', 528)[0].at("UltimoDAV"), "8");
    Exec("UPDATE kv_ipc SET vlrboo = NULL WHERE id_ipc = 2");
    EXPECT_EQ(Consulta('C', 528)[0].at("UltimoDAV"), "90");
    Exec("UPDATE kv_ipc SET vlrboo = 'T' WHERE id_ipc = 2");
}

TEST_F(Catalogo, TerminalsSeriesAndApproximateTaxes) {
    auto ecf = Consulta('C', 20);
    ASSERT_EQ(ecf.size(), 2u);
    EXPECT_EQ(ecf[0].at("ECF_NumeroSerie"), Nulo);
    EXPECT_EQ(ecf[1].at("ECF_NumeroSerie"), "BE0102030405");
    EXPECT_EQ(ecf[0].at("ECF_TabPreChave"), "0012");
    EXPECT_EQ(ecf[0].at("ECF_NivelLog"), "3");
    EXPECT_EQ(ecf[0].at("B_ECF_ItemEmUnicaLinha"), "true");

    // The counts 4 and 1 are the same numbers that the start-up data gives as Instalacoes for
    // caixa02 and for the sample terminal.
    EXPECT_EQ(Consulta('C', 505, {{"str_ECF", "002"}})[0].at("Qtd"), "4");
    EXPECT_EQ(Consulta('C', 505)[0].at("Qtd"), "1");

    // Keyed by Ser_Chave, so the checks do not depend on the order of the rows.
    std::map<std::string, Linha> series;
    for (const Linha& l : Consulta('C', 45))
        series[l.at("Ser_Chave")] = l;
    EXPECT_EQ(series.at("1").at("B_Ser_Ativa"), "true");
    EXPECT_EQ(series.at("1").at("Ser_UltimoDocumento"), "42");
    EXPECT_EQ(series.at("2").at("B_Ser_Ativa"), "false");
    // Must agree with Ser_UltimoDocumento of series 1 above, which is also 42.
    EXPECT_EQ(Consulta('C', 529)[0].at("Valor"), "42");

    // Ended yesterday or without its source: left out.
    auto ibp = Consulta('C', 75);
    ASSERT_EQ(ibp.size(), 1u);
    EXPECT_EQ(ibp[0].at("Ali_Chave"), "0011");
    EXPECT_EQ(ibp[0].at("Ali_CodigoExcecao"), "0");
}

TEST_F(Catalogo, ProductsKeepInactiveOnesAndWriteTheirIPISituation) {
    // Keyed by name, so the size of 3 counts different names. The inactive product Cerveja has to
    // be among them, marked by B_Pro_Ativo and not left out.
    std::map<std::string, Linha> produtos;
    for (const Linha& l : Consulta('C', 41, {}, false))
        produtos[l.at("Pro_Nome")] = l;
    ASSERT_EQ(produtos.size(), 3u);
    EXPECT_EQ(produtos.at("Cerveja").at("B_Pro_Ativo"), "false");
    EXPECT_EQ(produtos.at("Cerveja").at("Pro_Chave"), "001         1");
    EXPECT_EQ(produtos.at("Cerveja").at("Pro_ChaveAlternativa"), "001     1-0-0");
    EXPECT_EQ(produtos.at("Cerveja").at("Pro_MarChave"), "001    121");
    EXPECT_EQ(produtos.at("Cerveja").at("Pro_Observacao"), "Copo");
    EXPECT_EQ(produtos.at("Cerveja").at("Pro_BaseSTUltimaCompra"), Nulo);
    EXPECT_EQ(produtos.at("Cerveja").at("Pro_QuantidadeEmbalagem"), "1");
    EXPECT_EQ(produtos.at("Cerveja").at("Pro_CST_IPI"), "52");
    EXPECT_EQ(produtos.at("Copo").at("Pro_CST_IPI"), "99");
    EXPECT_EQ(produtos.at("Garrafa").at("Pro_CST_IPI"), "50");
    // The product set and the external codes narrow the load.
    EXPECT_EQ(Consulta('C', 41).size(), 1u);

    // A cell without a balance row in the sale location is not a product of the branch.
    auto filial = Consulta('C', 42);
    ASSERT_EQ(filial.size(), 1u);
    EXPECT_EQ(filial[0].at("Pro_Chave"), "001         1");
    EXPECT_EQ(filial[0].at("B_Pro_AtivoNaFilial"), "true");
    EXPECT_EQ(filial[0].at("Pro_CustoAquisicao"), "3");
    // Only the length is checked: the location is a fixed 40 characters, whatever its content.
    EXPECT_EQ(filial[0].at("Pro_Localizacao").size(), 40u);

    // The count without its optional blocks must equal the three products that text 41 loads above
    // without its own.
    EXPECT_EQ(Consulta('C', 612, {}, false)[0].at("Qtd"), "3");
    EXPECT_EQ(Consulta('C', 63)[0].at("Mar_Chave"), "001    121");
    EXPECT_EQ(Consulta('C', 803).size(), 1u);
}

TEST_F(Catalogo, CurrentAccountsGiveEveryKindAndAStatementOpenedByItsBalance) {
    // The customer key is "001" followed by the six-character code "    20".
    const std::map<std::string, std::string> maria = {{"set_Clientes", "001    20"}};
    auto saldos = Consulta('C', 506, maria);
    ASSERT_EQ(saldos.size(), 2u);
    EXPECT_EQ(saldos[0].at("ParCCC_CCCChave"), "1");
    EXPECT_EQ(saldos[0].at("ParCCC_Saldo"), "-170");
    EXPECT_EQ(saldos[1].at("ParCCC_CCCChave"), "2");
    // The second kind of account keeps its row although it has no figures for this customer. Limit
    // and balance are then NULL, which is not the same as a balance of 0.
    EXPECT_EQ(saldos[1].at("ParCCC_Limite"), Nulo);
    EXPECT_EQ(saldos[1].at("ParCCC_Saldo"), Nulo);

    // From 10/03 to 15/03: the balance before the 10th, then the postings up to the last minutes of the 15th.
    auto extrato = Consulta('C', 517,
                            {{"set_Clientes", "001    20"},
                             {"str_Chave", "1"},
                             {"dateHour_Inicio", "2026-03-10 00:00:00"},
                             {"dateHour_Fim", "2026-03-15 00:00:00"}});
    ASSERT_EQ(extrato.size(), 3u);
    EXPECT_EQ(extrato[0].at("Documento"), "Saldo Inicial");
    EXPECT_EQ(extrato[0].at("Data"), "10/03/2026");
    // The opening line carries the start date of the window and the sum that came before it. The
    // two postings follow as lines of their own, which makes three rows.
    EXPECT_EQ(extrato[0].at("Valor"), "-20");
    EXPECT_EQ(extrato[1].at("Documento"), "001-D1");
    EXPECT_EQ(extrato[1].at("Detalhes"), "Cerveja");
    EXPECT_EQ(extrato[2].at("Documento"), "001-D2");
    // The detail text is padded on the right to 39 characters: "Parcela 2- 0" has 12, so 27 spaces
    // follow.
    EXPECT_EQ(extrato[2].at("Detalhes"), fmt::format("{:<39}", "Parcela 2- 0"));

    // A voucher has its date only while its postings come in pairs.
    auto vale = Consulta('C', 507);
    ASSERT_EQ(vale.size(), 1u);
    EXPECT_EQ(vale[0].at("Valor"), "80");
    EXPECT_EQ(vale[0].at("Data"), "12/03/2026 12:00:00");
    // Adds a single posting for VALE7, which breaks the pairs. The value must stay 80 and only the
    // date must become NULL.
    Exec("INSERT INTO kv_ccc (codfil, sequen, filcli, codcli, tipccc, vlrlan, status, datope, numdoc) "
         "VALUES ('001', '9', '001', '    20', 2, -10, 'P', '2026-03-13 12:00:00', 'VALE7')");
    vale = Consulta('C', 507);
    EXPECT_EQ(vale[0].at("Valor"), "80");
    EXPECT_EQ(vale[0].at("Data"), Nulo);
    // Removed by branch and sequence, the pair that was inserted above, so that later tests see
    // the voucher with its pairs again.
    Exec("DELETE FROM kv_ccc WHERE codfil = '001' AND sequen = '9'");

    // Only the live credit counts: neither the expired nor the redeemed one.
    EXPECT_EQ(Consulta('C', 531, maria)[0].at("Valor"), "10");
}

TEST_F(Catalogo, ReceivablesFollowTheIndividualCurrentAccountSetting) {
    // Collects the receivable types in a multiset, since a type may occur several times and the
    // number of times matters, while the order of the rows does not.
    auto tipos = [&](const std::string& cliente = "001    20") {
        std::multiset<std::string> r;
        for (const Linha& l : Consulta('C', 520, {{"set_Clientes", cliente}}))
            r.insert(l.at("Rec_Tipo"));
        return r;
    };
    auto chaves = [&] {
        std::set<std::string> r;
        for (const Linha& l : Consulta('C', 520, {{"set_Clientes", "001    20"}}))
            r.insert(l.at("Rec_Chave"));
        return r;
    };
    // Installment 3 of sale 10 still waits for its coupon; the paid installment 1 of the open sale stays.
    EXPECT_EQ(tipos(), (std::multiset<std::string>{"1", "1", "1", "2", "3", "5", "5", "6"}));
    // The key is the branch, the ten-character sale number and the installment: "001", "
    // 10" and "1". The next check is the same sale with installment 3.
    EXPECT_TRUE(chaves().count("001        101"));
    EXPECT_FALSE(chaves().count("001        103"));

    // With 'T' the customer has two rows of type 5. With 'F' a single row of type 7 takes their
    // place, and with any other letter, here 'X', neither type appears. The other types stay the
    // same in all three cases.
    Exec("UPDATE kv_cfg SET recebe_cc_individual = 'F'");
    EXPECT_EQ(tipos(), (std::multiset<std::string>{"1", "1", "1", "2", "3", "6", "7"}));
    Exec("UPDATE kv_cfg SET recebe_cc_individual = 'X'");
    EXPECT_EQ(tipos(), (std::multiset<std::string>{"1", "1", "1", "2", "3", "6"}));
    Exec("UPDATE kv_cfg SET recebe_cc_individual = 'T'");

    // A customer without a document has no third-party cheques: its bare pattern would match every partner's.
    EXPECT_EQ(tipos("001     1").count("6"), 0u);
    // A document of spaces only is not NULL but leaves the pattern just as bare, so it is tested
    // separately.
    Exec("UPDATE kv_cli SET numdoc = '   ' WHERE filcli = '001' AND codcli = '     1'");
    EXPECT_EQ(tipos("001     1").count("6"), 0u);
    Exec("UPDATE kv_cli SET numdoc = NULL WHERE filcli = '001' AND codcli = '     1'");
}

TEST_F(Catalogo, DocumentsReportTheirSituationAndIncludeTheEndOfTheWindow) {
    // Opens the text again on each call, so each check sees the update made just before it.
    auto situacao = [&] { return Consulta('C', 502)[0].at("TmpDoc_Situacao"); };
    EXPECT_EQ(situacao(), "A");
    // The updates pile up to show which situation wins. An invoice number turns A into F, a lock
    // row then gives 3 although the number is still set, and the cancel flag gives C over both.
    Exec("UPDATE kv_ven SET seqfat = '        14' WHERE sequen = '        10'");
    EXPECT_EQ(situacao(), "F");
    // The lock names the document by the digit 9, the branch 001 and the sale number filled with
    // zeros to ten digits, 0000000010. KV_VEN holds the same number padded with spaces.
    Exec("INSERT INTO kv_lck (lckdoc) VALUES ('90010000000010')");
    EXPECT_EQ(situacao(), "3");
    Exec("UPDATE kv_ven SET flgest = 'C' WHERE sequen = '        10'");
    EXPECT_EQ(situacao(), "C");
    Exec("UPDATE kv_ven SET flgest = 'A', seqfat = NULL WHERE sequen = '        10'");
    Exec("DELETE FROM kv_lck WHERE lckdoc = '90010000000010'");

    const std::map<std::string, std::string> ate = {{"dateHour_Fim", "2026-03-10 10:00:00"}};
    EXPECT_EQ(Consulta('C', 502, ate).size(), 1u);
    EXPECT_EQ(Consulta('C', 503, ate).size(), 1u);
    // One second earlier the document is out, while at 10:00:00 it is in. The end of the window is
    // therefore included.
    EXPECT_EQ(Consulta('C', 502, {{"dateHour_Fim", "2026-03-10 09:59:59"}}).size(), 0u);

    // Each count counts what its row returns, with and without the optional conditions.
    for (const bool opcionais : {true, false}) {
        // The count is compared with the rows really returned, so new fixture documents do not
        // break this check. A condition added to only one text of a pair does, as soon as a
        // fixture row is affected by it.
        EXPECT_EQ(Consulta('C', 602, {}, opcionais)[0].at("Qtd"),
                  std::to_string(Consulta('C', 502, {}, opcionais).size()));
        EXPECT_EQ(Consulta('C', 603, {}, opcionais)[0].at("Qtd"),
                  std::to_string(Consulta('C', 503, {}, opcionais).size()));
    }
    // A fixed number as well, because two empty results would also agree with each other.
    EXPECT_EQ(Consulta('C', 602, {}, false)[0].at("Qtd"), "7");

    auto itens = Consulta('C', 504, {}, false);
    // An item number is unique only within its document, so the map key joins both, as in
    // "90010000000010/1".
    std::map<std::string, Linha> porChave;
    for (const Linha& l : itens)
        porChave[l.at("Chave") + "/" + l.at("ItemId")] = l;
    const Linha& kit = porChave.at("90010000000010/1");
    // These flags are written "True" and "False" with a capital, while other texts use lower case.
    // The comparison is of text, so the case must match.
    EXPECT_EQ(kit.at("B_InternoDoEstado"), "True");
    EXPECT_EQ(kit.at("B_Vinculada"), "False");
    EXPECT_EQ(kit.at("B_ProKit"), "True");
    EXPECT_EQ(kit.at("ValorUnitario"), "100");
    EXPECT_EQ(kit.at("QtdDevolvida"), "1");
    EXPECT_EQ(kit.at("PrimeiraParcela"), "100");
    EXPECT_EQ(porChave.at("90010000000010/2").at("B_ProKit"), "False");
}

TEST_F(Catalogo, OpenDavsAndTheSituationOfTheirItems) {
    // Joins the document key and the sellers into one string per row. The comparison with a vector
    // also fixes the order of the rows.
    auto davs = [&] {
        std::vector<std::string> r;
        for (const Linha& l : Consulta('C', 508, {}, false))
            r.push_back(l.at("TmpDoc_Chave") + " " + l.at("TmpDoc_Vendedores"));
        return r;
    };
    // DAV 51 holds only a quote-only item and an item already in a sale.
    EXPECT_EQ(davs(), (std::vector<std::string>{"100100000050 GERENTE", "100100000052 DIEGO"}));
    // Changing the kind of its first item is enough to bring DAV 51 into the list, so one suitable
    // item opens the whole document.
    Exec("UPDATE kv_ior SET tipent = '1' WHERE numped = '00000051' AND numite = 1");
    EXPECT_EQ(davs().size(), 3u);
    Exec("UPDATE kv_ior SET tipent = '6' WHERE numped = '00000051' AND numite = 1");

    auto situacoes = [&](const std::string& chave) {
        std::map<std::string, std::string> r;
        for (const Linha& l : Consulta('C', 510, {{"str_Chave", chave}}))
            r[l.at("ItemId")] = l.at("SituacaoItem");
        return r;
    };
    // Key 100100000050 is the digit 1, the branch 001 and the order number in eight digits,
    // 00000050.
    EXPECT_EQ(situacoes("100100000050"), (std::map<std::string, std::string>{{"1", "99"}, {"2", "5"}}));
    // DAV 52 has a delivered separation of item 1 only.
    EXPECT_EQ(situacoes("100100000052"), (std::map<std::string, std::string>{{"1", "99"}, {"2", "12"}}));

    auto dav = Consulta('C', 511);
    ASSERT_EQ(dav.size(), 1u);
    EXPECT_EQ(dav[0].at("Situacao"), "99");
    EXPECT_EQ(dav[0].at("ChaveUsuario"), Nulo);
    EXPECT_EQ(dav[0].at("ValorDesconto"), "4");
    EXPECT_EQ(dav[0].at("ValorTotal"), "25");
    EXPECT_EQ(dav[0].at("CodigoDeTipoFrete"), "     3");
    EXPECT_EQ(dav[0].at("UFPlaca"), "ES");
}

TEST_F(Catalogo, CashReportsOfTheDay) {
    // Sales 10 and 15 and sale 11 at 23:59:59; sale 12 a second later is the next day's.
    auto indices = Consulta('R', 4);
    ASSERT_EQ(indices.size(), 1u);
    EXPECT_EQ(indices[0].at("qtdven"), "3");
    // Values are compared as text and decimals come with a comma. A total of 460 shared by three
    // sales gives 153,33.
    EXPECT_EQ(indices[0].at("ticket_medio"), "153,33");

    auto metas = Consulta('R', 2);
    ASSERT_EQ(metas.size(), 2u);
    EXPECT_EQ(metas[0].at("vendedor"), "CARLA");
    // The percentage may be 0 while the deviation in value is 60, so neither figure can be derived
    // from the other alone.
    EXPECT_EQ(metas[0].at("desvioper"), "0");
    EXPECT_EQ(metas[0].at("desviovlr"), "60");
    EXPECT_EQ(metas[1].at("vendedor"), "GERENTE");
    EXPECT_EQ(metas[1].at("valor"), "1600");
    EXPECT_EQ(metas[1].at("desvioper"), "160");

    // Every credit installment of the day, by cheque, card or cash, is one "VENDAS A PRAZO" line.
    auto vendas = Consulta('R', 7);
    ASSERT_EQ(vendas.size(), 2u);
    EXPECT_EQ(vendas[0].at("avista"), "T");
    EXPECT_EQ(vendas[0].at("meio"), "CARTÃO VISA");
    EXPECT_EQ(vendas[1].at("meio"), "VENDAS A PRAZO");
    EXPECT_EQ(vendas[1].at("valor"), "400");

    // Cash availability: an installment settled by a return is listed apart.
    auto caixa = Consulta('R', 3);
    ASSERT_EQ(caixa.size(), 4u);
    // The trailing space belongs to the text and is compared.
    EXPECT_EQ(caixa[1].at("cx_des"), "SAÍDAS EM ");
    EXPECT_EQ(caixa[1].at("meio_p"), "DEVOLVIDO");
    EXPECT_EQ(caixa[1].at("valor"), "-100");

    auto tipos = Consulta('R', 10);
    ASSERT_EQ(tipos.size(), 3u);
    EXPECT_EQ(tipos[0].at("tipo"), "Venda");
    EXPECT_EQ(tipos[1].at("tipo"), "Venda (NFC-e)");
    EXPECT_EQ(tipos[2].at("lanven"), "F");
    EXPECT_EQ(tipos[2].at("tipo"), "Devolução de venda");
}

// The rows of a result by the value of one of their columns.
std::map<std::string, Linha> Por(const std::vector<Linha>& pLinhas, const std::string& pColuna) {
    // Rows with the same value in the column overwrite each other and the last one stays. A size
    // check on the result therefore counts different values, not rows. A column that is not in the
    // rows makes at() throw.
    std::map<std::string, Linha> r;
    for (const Linha& l : pLinhas)
        r[l.at(pColuna)] = l;
    return r;
}

TEST_F(Catalogo, PriceAndPartnerRowsAreWritten) {
    // The alias test passes over pending rows without a word. This list makes sure that none of
    // these texts drops out of it by being marked pending again.
    for (const int codigo : {40, 621, 46,  43,  71,  72,  73,  622, 74, 623, 77, 22, 500, 34, 613, 35, 21,
                             79, 524, 525, 625, 526, 527, 701, 24,  27, 48,  56, 51, 4,   5,  6,   81})
        EXPECT_FALSE(catalogo::Linha('C', codigo).Pendente) << codigo;
}

TEST_F(Catalogo, PricesAddTheIPIShareUnlessTheBranchLeavesItOut) {
    // Every price in the window, also of the deactivated product 1; product 2 carries 10% IPI.
    auto precos = Por(Consulta('C', 40, {}, false), "Pre_ProChave");
    ASSERT_EQ(precos.size(), 2u);
    // The price of 10 plus the 10% IPI. The deactivated product 1 stays in the load and is marked
    // by B_Pre_Ativo.
    EXPECT_EQ(precos.at("001         2").at("Pre_Preco"), "11");
    EXPECT_EQ(precos.at("001         2").at("Pre_TabPreChave"), "0012");
    EXPECT_EQ(precos.at("001         2").at("B_Pre_Ativo"), "true");
    EXPECT_EQ(precos.at("001         1").at("Pre_Preco"), "5");
    EXPECT_EQ(precos.at("001         1").at("B_Pre_Ativo"), "false");
    // 'T' gives 11, the same as the untouched branch above, and only 'F' leaves the tax out and
    // gives 10.
    Exec("UPDATE td_fil SET desipi = 'T' WHERE codfil = '001'");
    EXPECT_EQ(Por(Consulta('C', 40, {}, false), "Pre_ProChave").at("001         2").at("Pre_Preco"), "11");
    Exec("UPDATE td_fil SET desipi = 'F' WHERE codfil = '001'");
    EXPECT_EQ(Por(Consulta('C', 40, {}, false), "Pre_ProChave").at("001         2").at("Pre_Preco"), "10");
    // The promotion adds it whatever the branch says.
    auto promocao = Consulta('C', 43);
    ASSERT_EQ(promocao.size(), 1u);
    // The branch still has 'F' at this point, and the promotion must contain the tax all the same:
    // 8 plus 10% is 8,8. The setting may be put back only after this check.
    EXPECT_EQ(promocao[0].at("Promo_Valor"), "8,8");
    EXPECT_EQ(promocao[0].at("Promo_ProChave"), "001         2");
    EXPECT_EQ(promocao[0].at("Promo_TabPreChave"), "0012");
    EXPECT_EQ(promocao[0].at("Promo_MultiploQuantidade"), "1");
    EXPECT_NE(promocao[0].at("Promo_ValidaDesde"), Nulo);
    Exec("UPDATE td_fil SET desipi = NULL WHERE codfil = '001'");

    // The count takes the deactivated product 1 only while it changed after 2016; the load takes it always.
    EXPECT_EQ(Consulta('C', 621)[0].at("Qtd"), "2");
    // The last second of 2016 is outside and midnight of 1 January 2017, set below, is inside. The
    // pair fixes the limit to the second.
    Exec("UPDATE kv_pro SET atu_em = '2016-12-31 23:59:59' WHERE codmat = '     1'");
    EXPECT_EQ(Consulta('C', 621)[0].at("Qtd"), "1");
    // The load still returns both products while the count says 1, so the two numbers may differ
    // for this pair of texts.
    EXPECT_EQ(Consulta('C', 40, {}, false).size(), 2u);
    Exec("UPDATE kv_pro SET atu_em = '2017-01-01' WHERE codmat = '     1'");
    EXPECT_EQ(Consulta('C', 621)[0].at("Qtd"), "2");
    Exec("UPDATE kv_pro SET atu_em = '2020-01-01' WHERE codmat = '     1'");
}

TEST_F(Catalogo, PriceTablesReasonsAndLocations) {
    auto tabelas = Por(Consulta('C', 46), "TabPre_Chave");
    EXPECT_EQ(tabelas.at("0012").at("B_TabPre_Ativa"), "true"); // no dates
    EXPECT_EQ(tabelas.at("0013").at("B_TabPre_Ativa"), "false");
    EXPECT_EQ(tabelas.at("0014").at("B_TabPre_Ativa"), "false");

    // Code 0 is no reason; the limits come crosswise.
    auto motivos = Consulta('C', 71);
    ASSERT_EQ(motivos.size(), 1u);
    // The two limits differ, 10 and 5, so mixing up the two columns would show here.
    EXPECT_EQ(motivos[0].at("MotPre_AcrescimoMaximo"), "10");
    EXPECT_EQ(motivos[0].at("MotPre_DescontoMaximo"), "5");
    EXPECT_EQ(motivos[0].at("B_MotPre_SolicitaConcorrente"), "true");

    EXPECT_EQ(Consulta('C', 22).size(), 2u);
    EXPECT_EQ(Consulta('C', 72)[0].at("Con_Nome"), "Loja vizinha");
}

TEST_F(Catalogo, LotsCountTheirInitialQuantityOnlyInLocationZeroOfTheirOwnBranch) {
    // One combination of branch and stock location with the balance expected for it. The same lot
    // data must give 15, 3 or 4 depending on the two.
    struct Caso {
        const char* filial;
        const char* estoque;
        const char* saldo;
    };
    for (const Caso& c : {Caso{"001", "0", "15"}, Caso{"001", "1", "3"}, Caso{"002", "0", "4"}}) {
        SCOPED_TRACE(std::string(c.filial) + " " + c.estoque);
        const std::map<std::string, std::string> valores = {{"str_Filial", c.filial}, {"str_Estoque", c.estoque}};
        auto lotes = Consulta('C', 73, valores);
        ASSERT_EQ(lotes.size(), 1u);
        EXPECT_EQ(lotes[0].at("Lot_Estoque"), c.saldo);
        EXPECT_EQ(lotes[0].at("Lot_ProChave"), "001         1");
        EXPECT_EQ(lotes[0].at("Lot_ForChave"), "001    12");
        // Text 74 must give the same balance as text 73 for the same branch and location, and the
        // count in text 623 must match its single row.
        auto saldos = Consulta('C', 74, valores);
        ASSERT_EQ(saldos.size(), 1u);
        EXPECT_EQ(saldos[0].at("Lot_Estoque"), c.saldo);
        EXPECT_EQ(Consulta('C', 623, valores)[0].at("Qtd"), "1");
    }
    EXPECT_EQ(Consulta('C', 622)[0].at("Qtd"), "1");
    // A balance that does not move is no lot balance of the checkout.
    Exec("UPDATE kv_slt SET movslt = 'F' WHERE codfil = '002'");
    EXPECT_TRUE(Consulta('C', 73, {{"str_Filial", "002"}}).empty());
    EXPECT_EQ(Consulta('C', 623, {{"str_Filial", "002"}})[0].at("Qtd"), "1");
    Exec("UPDATE kv_slt SET movslt = 'T' WHERE codfil = '002'");
}

TEST_F(Catalogo, StockBalancesOfTheBranchGroupAndAvailableQuantities) {
    auto saldos = Por(Consulta('C', 77, {}, false), "Sal_ProChave");
    ASSERT_EQ(saldos.size(), 2u);
    EXPECT_EQ(saldos.at("001         2").at("Sal_Estoque"), "1");
    EXPECT_EQ(saldos.at("001         2").at("Sal_Reserva"), "3");
    EXPECT_EQ(saldos.at("001         2").at("Sal_Transito"), "0");
    // A branch without balances gives no rows, not rows of zeros.
    EXPECT_TRUE(Consulta('C', 77, {{"str_Filial", "009"}}, false).empty());

    // More reserved than held: negative.
    auto disponivel = Por(Consulta('C', 500, {}, false), "Chave");
    // The balance of 1 less the reservation of 3 checked above. The result is not cut off at 0.
    EXPECT_EQ(disponivel.at("001         2").at("Qtd"), "-2");
    EXPECT_EQ(disponivel.at("001         2").at("Documento"), "0");
    // With its optional blocks the text is narrowed to the sample product.
    auto um = Consulta('C', 500);
    ASSERT_EQ(um.size(), 1u);
    EXPECT_EQ(um[0].at("Qtd"), "5");
}

TEST_F(Catalogo, PartnersWithTheirDebtNotesPlatesAndSuframa) {
    auto parceiros = Por(Consulta('C', 34, {}, false), "Par_Chave");
    const Linha& prazo = parceiros.at("001   701");
    EXPECT_EQ(prazo.at("Par_Divida"), "30");
    EXPECT_EQ(prazo.at("Par_Suframa"), "12345678");
    // The partner's own note comes first and each invoicing remark follows on a line of its own,
    // separated by a carriage return and a line feed.
    EXPECT_EQ(prazo.at("Par_Observacao"), "Cliente antigo\r\nFaturamento: Multiplo\r\nFaturamento global");
    EXPECT_EQ(prazo.at("Par_Placas"), "ABC-1234, XYZ-9876");
    EXPECT_EQ(prazo.at("Par_eMail"), "prazo@exemplo.com.br");
    EXPECT_EQ(prazo.at("Par_CelularDDD"), "27");
    EXPECT_EQ(prazo.at("Par_PlaChave"), "001  7");
    EXPECT_EQ(prazo.at("Par_Documento2Nome"), "Registro geral");
    EXPECT_EQ(parceiros.at("001   702").at("Par_Suframa"), Nulo);
    // Without a note the column is an empty string, while Par_Suframa just above is NULL.
    EXPECT_EQ(parceiros.at("001   702").at("Par_Observacao"), "");
    EXPECT_EQ(parceiros.at("001     1").at("Par_Divida"), "0");

    // The final consumer's debt is never asked for.
    Exec("ALTER FUNCTION Divida(varchar, varchar, varchar) RENAME TO divida_original");
    // Replaces the function with one of the same signature that raises an error for code "     1"
    // and returns 0 for the others. If the text called it for the final consumer, opening it would
    // fail.
    Exec("CREATE FUNCTION Divida(pfilcli varchar, pcodcli varchar, pnumdoc varchar) RETURNS numeric LANGUAGE plpgsql "
         "AS $$ BEGIN IF pcodcli = '     1' THEN RAISE EXCEPTION 'Divida do consumidor'; END IF; RETURN 0; END $$");
    // Shows that the replacement really raises. Without this the check below could pass for the
    // wrong reason.
    EXPECT_THROW(Exec("SELECT Divida('001', '     1', NULL) FROM dual"), std::exception);
    // Declared outside the macro, whose statement has a scope of its own, because the rows are
    // checked after the function is back.
    std::vector<Linha> comConsumidor;
    EXPECT_NO_THROW(comConsumidor = Consulta('C', 34, {}, false));
    // The replacement has to go first, since the renamed function can take its name back only when
    // that name is free.
    Exec("DROP FUNCTION Divida(varchar, varchar, varchar)");
    Exec("ALTER FUNCTION divida_original(varchar, varchar, varchar) RENAME TO divida");
    EXPECT_EQ(Por(comConsumidor, "Par_Chave").at("001     1").at("Par_Divida"), "0");

    // Laboratory 1 also passes the partners with a relation; the count knows only the partner's own fields.
    Exec("UPDATE kv_cli SET laboratorio = 2 WHERE codcli = '   702'");
    // Partner 702 now has laboratory 2 in its own field. It is found under 2 by that field, under
    // 1 by its relation, and not under 3.
    for (const auto& [laboratorio, linhas] : std::map<std::string, size_t>{{"1", 1}, {"2", 1}, {"3", 0}})
        EXPECT_EQ(Consulta('C', 34, {{"set_Clientes", "001   702"}, {"int_Laboratorio", laboratorio}}).size(), linhas)
            << laboratorio;
    Exec("UPDATE kv_cli SET laboratorio = 1 WHERE codcli = '   702'");
    // The difference cancels the partners that are counted for either laboratory and leaves the
    // three that only laboratory 1 lets through. It relies on 702 having its own field back at 1.
    EXPECT_EQ(std::stoi(Consulta('C', 613, {{"int_Laboratorio", "1"}})[0].at("Qtd")) -
                  std::stoi(Consulta('C', 613, {{"int_Laboratorio", "3"}})[0].at("Qtd")),
              3);
}

TEST_F(Catalogo, KindFivePartnersPassTheLaboratoryOnlyInsideTheWindow) {
    const std::map<std::string, std::string> janela = {{"dateHour_Inicio", "2019-06-01 00:00:00"},
                                                       {"int_Laboratorio", "1"}};
    // The same window and laboratory go to both loads. Partner 705 must be in both, and 701 only
    // among the account limits.
    std::set<std::string> limites, transportadoras;
    for (const Linha& l : Consulta('C', 35, janela))
        limites.insert(l.at("ParCCC_ParChave"));
    for (const Linha& l : Consulta('C', 48, janela))
        transportadoras.insert(l.at("Tra_ParChave"));
    EXPECT_EQ(limites, (std::set<std::string>{"001   701", "001   705"}));
    EXPECT_EQ(transportadoras, (std::set<std::string>{"001   705"}));
}

TEST_F(Catalogo, AddressesAndPostalCodes) {
    auto enderecos = Por(Consulta('C', 21, {}, false), "Par_Chave");
    const Linha& norte = enderecos.at("001   702");
    EXPECT_EQ(norte.at("End_Chave"), "0012");
    EXPECT_EQ(norte.at("End_Documento2"), "999"); // the partner's state registration
    EXPECT_EQ(norte.at("End_Endereco"), "Rua Sete");
    EXPECT_EQ(norte.at("End_TipoLogradouro"), "Avenida");
    EXPECT_EQ(norte.at("End_CidChave"), "3205309");
    EXPECT_EQ(norte.at("End_NomeRecebedor"), "Portaria");

    // A street of the CEP, else the city whose range holds it, else nothing.
    auto rua = Consulta('C', 524);
    ASSERT_EQ(rua.size(), 1u);
    EXPECT_EQ(rua[0].at("End_Endereco"), "Central");
    EXPECT_EQ(rua[0].at("End_Bairro"), "Centro");
    // This CEP has no street of its own, so only the city is known: the same 3205309 as in the
    // partner's address above.
    auto cidade = Consulta('C', 524, {{"str_CEP", "29050"}});
    ASSERT_EQ(cidade.size(), 1u);
    EXPECT_EQ(cidade[0].at("End_CidChave"), "3205309");
    // Either NULL or an empty string is accepted for the street columns, as long as no street data
    // of another address is returned.
    for (const char* c : {"End_TipoLogradouro", "End_Endereco", "End_Complemento", "End_Bairro"})
        EXPECT_TRUE(cidade[0].at(c).empty() || cidade[0].at(c) == Nulo) << c;
    EXPECT_TRUE(Consulta('C', 524, {{"str_CEP", "30000"}}).empty());

    auto ceps = Consulta('C', 525);
    ASSERT_EQ(ceps.size(), 1u);
    // The eight digits of a CEP are split into the first five and the last three, 29000 and 000.
    EXPECT_EQ(ceps[0].at("End_CEP"), "29000");
    EXPECT_EQ(ceps[0].at("End_Logradouro"), "000");
    EXPECT_EQ(Consulta('C', 625)[0].at("Qtd"), "1");
    // The percent sign is an SQL wildcard and comes with the value, so the caller decides that the
    // search is by prefix.
    EXPECT_EQ(Consulta('C', 625, {{"str_Bairro", "Sul%"}})[0].at("Qtd"), "0");
}

TEST_F(Catalogo, RestrictionsDropALimitThatStillCoversTheDebts) {
    // Limit 100 against the debt 30: covered with a sale of 10, exceeded with one of 80.
    auto r = Por(Consulta('C', 526), "Tipo");
    EXPECT_EQ(r.size(), 3u);
    EXPECT_FALSE(r.count("1"));
    EXPECT_EQ(r.at("2").at("Divida"), "60"); // the returned cheque of the document
    EXPECT_EQ(r.at("3").at("Divida"), "40"); // the debt past its day
    // The three trailing spaces are part of the value, which is 31 characters long.
    EXPECT_EQ(r.at("0").at("Restricao"), "Cheque desta placa devolvido   ");
    EXPECT_EQ(r.at("0").at("Divida"), "50"); // the other writer's cheque for the plate
    auto excedido = Por(Consulta('C', 526, {{"real_Valor", "80"}}), "Tipo");
    ASSERT_TRUE(excedido.count("1"));
    // The debt shown includes the new sale: 30 and 80 make 110, which is above 100.
    EXPECT_EQ(excedido.at("1").at("Divida"), "110");
    EXPECT_EQ(excedido.at("1").at("Limite"), "100");
    EXPECT_EQ(excedido.at("3").at("Limite"), "0");
    // Without the customers and the plate, only the documents' cheques.
    auto documentos = Consulta('C', 526, {}, false);
    ASSERT_EQ(documentos.size(), 1u);
    EXPECT_EQ(documentos[0].at("Tipo"), "2");
}

TEST_F(Catalogo, ContactsUsersContractsAndDoctors) {
    // Only 702's contact with a document who may collect goods; 703 has no SIGNAT.
    auto contatos = Consulta('C', 701, {}, false);
    ASSERT_EQ(contatos.size(), 1u);
    EXPECT_EQ(contatos[0].at("ConPar_Nome"), "João");
    // NULL and 0 are different here: with 0 in the field the contact of 703 is returned as well,
    // which makes two.
    Exec("UPDATE kv_cli SET signat = 0 WHERE codcli = '   703'");
    EXPECT_EQ(Consulta('C', 701, {}, false).size(), 2u);
    Exec("UPDATE kv_cli SET signat = NULL WHERE codcli = '   703'");

    // Keyed by nickname. The deactivated user ANTIGO is expected in the load, marked by
    // B_Usu_Ativo.
    auto usuarios = Por(Consulta('C', 51), "Usu_Apelido");
    EXPECT_EQ(usuarios.at("GERENTE").at("Usu_Matricula"), "1");
    EXPECT_EQ(usuarios.at("GERENTE").at("Usu_Nivel"), "9"); // the branch's own partner
    EXPECT_EQ(usuarios.at("GERENTE").at("Usu_Permissoes"), "SN");
    EXPECT_EQ(usuarios.at("GERENTE").at("Usu_Chave"), "001     1");
    EXPECT_EQ(usuarios.at("ANTIGO").at("Usu_Matricula"), "M-2");
    EXPECT_EQ(usuarios.at("ANTIGO").at("Usu_Nivel"), "3");
    EXPECT_EQ(usuarios.at("ANTIGO").at("B_Usu_Ativo"), "false");

    auto contrato = Consulta('C', 527);
    ASSERT_EQ(contrato.size(), 1u);
    // The key is the digit 8, the branch 001 and a ten-character number padded with spaces. The
    // key of the origin below has the digit 2 and the number filled with zeros to eight digits.
    EXPECT_EQ(contrato[0].at("Ctt_Chave"), "8001         1");
    EXPECT_EQ(contrato[0].at("Ctt_ChaveOrigem"), "200100000007");
    EXPECT_EQ(contrato[0].at("Ctt_Inicio"), "01-01-2020");
    // Same branch and number, but a first digit of 3 in place of 2. That digit is part of the key,
    // so nothing may be found.
    EXPECT_TRUE(Consulta('C', 527, {{"str_Chave", "300100000007"}}).empty());

    EXPECT_EQ(Consulta('C', 56)[0].at("Med_CRM"), "ES12345");
}

} // namespace
