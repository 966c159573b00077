// The DAV exports of libfiscora.so, loaded as the checkout program loads it: the quote merge against
// seeded DAVs, and the DAV print.

#include "fiscal/interface/KVUMesclaOrcamento.h"
#include "fiscal/interface/tests/support/FiscoraTestDatabase.h"
#include "signing/tests/support/SigningTestSupport.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "platform/testsupport/SharedLibrary.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

namespace {

using namespace korvel::test;

using MesclarOrcFn = const char*(const char*, const char*, const char*, const char*, const char*, const char*);
using ImprimeDAVFn = const char*(const char*, const char*, const char*, const char*, const char*, const char*,
                                 const char*, const char*, const char*, const char*);

// A line is branch, kind, number and item, separated by semicolons. The number stays text with its
// leading zeros, the item becomes an integer, and the item's own closing semicolon may be absent,
// as in the third case. Whatever follows the fourth field is ignored.
TEST(LinhaOrcamento, ItemNumbersOfOneTwoOrThreeDigits) {
    const struct {
        const char* Linha;
        const char* Numero;
        int Item;
    } casos[] = {{"001;O;00001234;7;", "00001234", 7},
                 {"001;O;00001234;12;", "00001234", 12},
                 {"001;O;00005678;123", "00005678", 123},
                 {"002;S;00000009;45;resto ignorado", "00000009", 45}};
    for (const auto& c : casos) {
        const TItemEscolhido i = LeLinhaOrcamento(c.Linha);
        EXPECT_EQ(i.Origem.Numero, c.Numero) << c.Linha;
        EXPECT_EQ(i.Item, c.Item) << c.Linha;
    }
    const TItemEscolhido s = LeLinhaOrcamento("002;S;00000009;45;");
    EXPECT_EQ(s.Origem.Filial, "002");
    EXPECT_EQ(s.Origem.Tipo, "S");
    // An item that is not a number raises an error and is not read as item 0.
    EXPECT_THROW(LeLinhaOrcamento("001;O;00001234;x;"), EConvertError);
}

// Each test seeds source quotes with Orcamento, Item and Vendedor, has Mescla write the chosen
// lines to a file and pass it to the export, and reads the result back with SQL. The database is
// made by the first call of D, not by SetUp, so that a test can choose its version.
class MesclaOrcamento : public ::testing::Test {
protected:
    void SetUp() override {
        // Signing settings and TMPDIR are in place before the library is loaded.
        UseDevelopmentSigningSettings();
        ::setenv("TMPDIR", Tmp.Path().c_str(), 1);
        Lib = std::make_unique<SharedLibrary>("fiscora");
        Mesclar = Lib->Get<MesclarOrcFn>("MesclarOrc");
        Imprime = Lib->Get<ImprimeDAVFn>("ImprimeDAV");
    }
    void TearDown() override {
        Lib.reset();
        ::unsetenv("TMPDIR");
    }

    // The argument counts only for the call that creates the database; later calls return the
    // existing one whatever they pass. A test that wants another version must reset Db first.
    FiscoraTestDatabase& D(int verbas = 220) {
        if (!Db) {
            Db = std::make_unique<FiscoraTestDatabase>(verbas);
            Db->Exec("INSERT INTO KV_CFG (MULT_VENDEDORES) VALUES ('T')");
            // The counters hold the last number used: the next quote is 100 and the next number
            // from PRE is 41.
            Db->Exec("INSERT INTO KV_COD (FILCOD, CODTAB, ULTCOD) VALUES ('001', 'ORC', 99), ('001', 'PRE', 40)");
        }
        return *Db;
    }

    // A source DAV with its header values; its items come with Item.
    void Orcamento(const std::string& tipo, const std::string& numero, const std::string& vlrtot,
                   const std::string& vlrdes, const std::string& vlrpar, const std::string& peso,
                   const std::string& codven) {
        // The values go into the SQL as they are, so the numeric ones must be valid literals and
        // no text may contain a quote. SINAL is seeded as 1, which none of the expected down
        // payments equals, so a copied value would show. QTDPAR is 3 and enters the down payment.
        D().Exec("INSERT INTO KV_ORC (CODFIL, TIPPED, NUMPED, FILCLI, CODCLI, FLGEST, VLRTOT, VLRDES, VLRPAR, QTDPAR,"
                 " SINAL, PESBRU_ENT, CODVEI, CODFRE, FILVEN, CODVEN, OBSORC, NOMCLI, COMAND, CODCTR, DATVAL) VALUES"
                 " ('001', '" +
                 tipo + "', '" + numero + "', '001', '     7', 'A', " + vlrtot + ", " + vlrdes + ", " + vlrpar +
                 ", 3, 1, " + peso + ", 5, 2, '001', '" + codven + "', 'nota do orçamento', 'CLIENTE " + numero +
                 "', 'F', 'UN1', TIMESTAMP '2026-12-31 00:00:00')");
    }
    void Item(const std::string& tipo, const std::string& numero, int item, const std::string& vlrcus) {
        // VLRCUS is the amount of the whole line: with QTDITE 2, an item of 60 still counts as 60
        // in the expected shares. Material and batch take the item number (P7, L7), so a copied
        // row can be traced to its source.
        D().Exec("INSERT INTO KV_IOR (CODFIL, TIPPED, NUMPED, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, FLGEST, QTDITE,"
                 " VLRITE, VLRCUS, ORDITE, FILLOT, SEQLOT, ISEICM, SUBFRE, VLRFRE) VALUES ('001', '" +
                 tipo + "', '" + numero + "', " + std::to_string(item) + ", '001', 'P" + std::to_string(item) +
                 "', '01', 'U', 'A', 2, " + vlrcus + ", " + vlrcus + ", " + std::to_string(item) + ", '001', 'L" +
                 std::to_string(item) + "', 1.5, 2.5, 3.5)");
    }
    void Vendedor(const std::string& tipo, const std::string& numero, const std::string& codvdd) {
        D().Exec("INSERT INTO KV_VDD (CODFIL, FILPED, TIPPED, NUMPED, FILVDD, CODVDD, TIPVDD) VALUES ('001', '001', '" +
                 tipo + "', '" + numero + "', '001', '" + codvdd + "', 'O')");
    }

    // Quote 1234 (items 1, 7, 12; two salesmen) and quote 5678 (items 123, 124; none) of branch 001.
    void DuasOrigens() {
        // The items add up to 150 and the discount of -15 leaves the total of 135. An item's share
        // is its value over VLRTOT minus VLRDES, here 135 + 15 = 150, times VLRTOT: item 7 gives
        // 60/150*135 = 54. The header's salesman 000009 differs from the two rows below, so a
        // merge that took him as well would show.
        Orcamento("O", "00001234", "135", "-15", "41", "12.4", "000009");
        Item("O", "00001234", 1, "50");
        Item("O", "00001234", 7, "60");
        Item("O", "00001234", 12, "40");
        Vendedor("O", "00001234", "000001");
        Vendedor("O", "00001234", "000002");
        // Here 80 + 20 = 100 less 10 gives 90. This quote has no salesman rows, and its header
        // names 000001, whom the first quote already brings, so a duplicate would be noticed.
        Orcamento("O", "00005678", "90", "-10", "10", "7.3", "000001");
        Item("O", "00005678", 123, "80");
        Item("O", "00005678", 124, "20");
    }

    // The same file is overwritten at each call, so only the last list exists. The stream closes
    // on return, before an export can read the file. An empty list gives an empty file.
    std::string Arquivo(const std::vector<std::string>& linhas) {
        const std::string path = Tmp.File("orcamentos.txt");
        std::ofstream f(path, std::ios::binary);
        for (const std::string& l : linhas)
            f << l << "\r\n";
        return path;
    }
    // Takes a path and not lines, so that a test can also name a file that does not exist.
    std::string MesclaArquivo(const std::string& arquivo) {
        return Win1252ToUtf8(
            Mesclar(D().Servidor().c_str(), D().Nome().c_str(), "PG", D().Papel().c_str(), "Teste12", arquivo.c_str()));
    }
    std::string Mescla(const std::vector<std::string>& linhas) { return MesclaArquivo(Arquivo(linhas)); }

    // One hash per table over its rows as text, sorted so that their physical order does not
    // matter. COALESCE gives an empty table a hash too. Any changed, added or removed row in the
    // four tables alters the result, the counter row included.
    std::string Digest() {
        std::string d;
        for (const char* t : {"kv_orc", "kv_ior", "kv_cod", "kv_vdd"})
            d += D().Texto(std::string("SELECT md5(COALESCE(string_agg(t::text, '|' ORDER BY t::text), '')) FROM ") +
                           t + " t") +
                 " ";
        return d;
    }

    TempFolder Tmp;
    std::unique_ptr<FiscoraTestDatabase> Db;
    std::unique_ptr<SharedLibrary> Lib;
    MesclarOrcFn* Mesclar = nullptr;
    ImprimeDAVFn* Imprime = nullptr;
};

// Items 1 of the first quote and 124 of the second are left out, so the tests can see that
// unchosen items stay as they were.
const std::vector<std::string> LinhasDuasOrigens = {"001;O;00001234;7;", "001;O;00001234;12;", "001;O;00005678;123"};

// The instalment figures agree with the first source's ratio applied to both quotes: 41 over
// VLRTOT plus VLRDES, 135 - 15 = 120. The sum is 55.35, and with three instalments the down
// payment is 162 - 2*55.35 = 51.30. The discount is 162 less the chosen items' 180, so -18. The
// weight counts a header once per chosen item: 12.4 + 12.4 + 7.3 = 32.1, rounded to 32.
TEST_F(MesclaOrcamento, MergesChosenItemsIntoANewQuote) {
    DuasOrigens();
    const std::string r = Mescla(LinhasDuasOrigens);
    // The answer has ten digits, while the stored NUMPED has eight: 00000100. The queries below
    // rely on this number, so a different answer stops the test.
    ASSERT_EQ(r, "0000000100");
    EXPECT_EQ(r.size(), 10u);

    // item nets 60/150*135 = 54, 40/150*135 = 36, 80/100*90 = 72; instalments 41/120 of each: 18.45, 12.3, 24.6
    EXPECT_EQ(D().Texto("SELECT VLRTOT || ' ' || SINAL || ' ' || VLRPAR || ' ' || VLRDES || ' ' || PESBRU_ENT"
                        "  FROM KV_ORC WHERE NUMPED = '00000100'"),
              "162.0000 51.30 55.35 -18.0000 32.0000");
    // every other column is the first source's
    EXPECT_EQ(D().Texto("SELECT FILCLI || CODCLI || QTDPAR || CODVEI || CODFRE || FILVEN || CODVEN || OBSORC || NOMCLI"
                        " || COMAND || CODCTR || TO_CHAR(DATVAL, 'YYYY-MM-DD') || FLGEST FROM KV_ORC"
                        " WHERE NUMPED = '00000100'"),
              "001     7352001000009nota do orçamentoCLIENTE 00001234FUN12026-12-31A");
    // The creation and change stamps must be filled and equal, as one moment written to both.
    EXPECT_EQ(D().Inteiro("SELECT COUNT(*) FROM KV_ORC WHERE NUMPED = '00000100' AND CODFIL = '001' AND TIPPED = 'O'"
                          " AND PED_EM IS NOT NULL AND ATU_EM = PED_EM"),
              1);

    // items 1 to 3 with their origins, copies of the source rows
    EXPECT_EQ(D().Texto("SELECT string_agg(NUMITE::text, ',' ORDER BY NUMITE) FROM KV_IOR WHERE NUMPED = '00000100'"),
              "1,2,3");
    // The filter NUMITE = ORDITE drops a row whose order was copied from the source (7, 12 or 123)
    // and not renumbered, and the joined text would then be shorter.
    EXPECT_EQ(
        D().Texto("SELECT string_agg(TIPORI || FILORI || NUMORI || '/' || ITEORI || ':' || VLRCUS || ':' || SEQLOT,"
                  " ' ' ORDER BY ITEORI) FROM KV_IOR WHERE NUMPED = '00000100' AND NUMITE = ORDITE"),
        "O00100001234/7:60.0000:L7 O00100001234/12:40.0000:L12 O00100005678/123:80.0000:L123");

    // chosen items and both sources cancelled; the others keep their state
    EXPECT_EQ(D().Texto("SELECT string_agg(NUMPED || '/' || NUMITE || FLGEST, ' ' ORDER BY NUMPED, NUMITE) FROM KV_IOR"
                        " WHERE NUMPED <> '00000100'"),
              "00001234/1A 00001234/7C 00001234/12C 00005678/123C 00005678/124A");
    // A source is cancelled as a whole even though one of its items was not chosen and keeps its
    // state A.
    EXPECT_EQ(D().Texto("SELECT string_agg(NUMPED || FLGEST, ' ' ORDER BY NUMPED) FROM KV_ORC"),
              "00000100A 00001234C 00005678C");
    EXPECT_EQ(D().Texto("SELECT ULTCOD FROM KV_COD WHERE CODTAB = 'ORC'"), "100");

    // the first source's two salesmen; the second source's header salesman is one of them
    EXPECT_EQ(D().Texto("SELECT string_agg(CODFIL || FILPED || TIPPED || NUMPED || FILVDD || CODVDD || TIPVDD, ' '"
                        " ORDER BY CODVDD) FROM KV_VDD WHERE NUMPED = '00000100'"),
              "001001O00000100001000001O 001001O00000100001000002O");
}

// Eight processes merging at once, as eight checkouts do: every merge succeeds with a number of its own, and the
// counter ends at the last one.
TEST_F(MesclaOrcamento, EightProcessesMergingAtOnceTakeANumberEach) {
    // The eighty merges use the same two quotes, so merging a source that is already cancelled
    // must work as well.
    DuasOrigens();
    const std::string arquivo = Arquivo(LinhasDuasOrigens);
    // The texts are fetched before the fork, so that the children do not touch the parent's
    // database connection, which they inherit and must not share.
    const std::string servidor = D().Servidor(), nome = D().Nome(), papel = D().Papel();
    constexpr int kProcessos = 8, kMesclas = 10;
    // The first pipe is the starting signal: the children block reading it until no write end is
    // left open. The second carries their answers back to the parent.
    int largada[2], respostas[2];
    ASSERT_EQ(::pipe(largada), 0);
    ASSERT_EQ(::pipe(respostas), 0);
    std::vector<pid_t> filhos;
    for (int p = 0; p < kProcessos; ++p) {
        // If a fork fails, the loop stops but the children already made are still released, read
        // and awaited; the size check after that reports the failure.
        const pid_t f = ::fork();
        if (f < 0)
            break;
        // The child closes its own copy of the starting pipe's write end, otherwise its read would
        // not see the end of the file. It leaves with _exit, so no destructor of the fixture runs
        // in it and the database stays with the parent.
        if (f == 0) {
            ::close(largada[1]);
            ::close(respostas[0]);
            char c;
            // all start when the parent closes its end
            [[maybe_unused]] const ssize_t lido = ::read(largada[0], &c, 1);
            for (int i = 0; i < kMesclas; ++i) {
                std::string r =
                    Mesclar(servidor.c_str(), nome.c_str(), "PG", papel.c_str(), "Teste12", arquivo.c_str());
                // A failure text contains line breaks, so each answer ends with a control
                // character that does not occur in the texts.
                r += '\x1e';
                // One write per answer: the system keeps writes to a pipe whole up to its atomic
                // size, so short answers of different children do not mix.
                [[maybe_unused]] const ssize_t escrito = ::write(respostas[1], r.data(), r.size());
            }
            ::_exit(0);
        }
        filhos.push_back(f);
    }
    ::close(largada[0]);
    ::close(respostas[1]);
    ::close(largada[1]);
    std::string todas;
    char bloco[4096];
    // The read returns 0 once the last child has exited, which works because the parent closed its
    // own write end above. Reading comes before waiting, since a child could otherwise block on a
    // full pipe.
    for (ssize_t n; (n = ::read(respostas[0], bloco, sizeof bloco)) > 0;)
        todas.append(bloco, static_cast<size_t>(n));
    ::close(respostas[0]);
    for (pid_t f : filhos)
        ::waitpid(f, nullptr, 0);
    // Checked after the children have been awaited, so a failure here leaves no process behind.
    ASSERT_EQ(filhos.size(), static_cast<size_t>(kProcessos));

    // A set drops repeated numbers, so a size of 80 proves that no two merges got the same one.
    std::set<std::string> numeros;
    int falhas = 0;
    std::istringstream lidas(todas);
    for (std::string r; std::getline(lidas, r, '\x1e');) {
        if (r.size() == 10 && r.rfind("00", 0) == 0)
            numeros.insert(r);
        else if (++falhas <= 3)
            ADD_FAILURE() << Win1252ToUtf8(r);
    }
    EXPECT_EQ(falhas, 0);
    // The counter starts at 99, so 8 * 10 merges take the numbers 100 to 179 without a gap.
    EXPECT_EQ(numeros.size(), static_cast<size_t>(kProcessos * kMesclas));
    EXPECT_EQ(*numeros.begin(), "0000000100");
    EXPECT_EQ(*numeros.rbegin(), "0000000179");
    EXPECT_EQ(D().Texto("SELECT ULTCOD FROM KV_COD WHERE CODTAB = 'ORC'"), "179");
    EXPECT_EQ(D().Inteiro("SELECT COUNT(*) FROM KV_ORC WHERE NUMPED BETWEEN '00000100' AND '00000179'"),
              kProcessos * kMesclas);
}

// The first source's kind decides the counter: P and S take the PRE counter, 40 + 1 = 41, and O
// takes the ORC counter, 99 + 1 = 100. A source of kind P keeps its state, while S and O are
// cancelled with the chosen item.
TEST_F(MesclaOrcamento, FirstSourceKindsCountersAndVersions) {
    const struct {
        const char* Tipo;
        int Verbas;
        const char* Resposta;
        bool Cancela;
    } casos[] = {{"P", 220, "0000000041", false}, {"S", 220, "0000000041", true}, {"O", 150, "0000000100", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.Tipo) + " " + std::to_string(c.Verbas));
        // Without this reset the next line would return the old database, and the version asked
        // for would be ignored.
        Db.reset();
        D(c.Verbas);
        Orcamento(c.Tipo, "00000050", "100", "0", "20", "4.6", "000003");
        Item(c.Tipo, "00000050", 1, "30");
        Item(c.Tipo, "00000050", 2, "70");
        EXPECT_EQ(Mescla({std::string("001;") + c.Tipo + ";00000050;2;"}), c.Resposta);
        // Drops the two leading zeros of the answer, 0000000041 becoming 00000041, to match the
        // stored number.
        const std::string novo = std::string(c.Resposta).substr(2);
        EXPECT_EQ(D().Texto("SELECT FLGEST FROM KV_ORC WHERE NUMPED = '00000050'"), c.Cancela ? "C" : "A");
        EXPECT_EQ(D().Texto("SELECT string_agg(NUMITE || FLGEST, ' ' ORDER BY NUMITE) FROM KV_IOR"
                            " WHERE NUMPED = '00000050'"),
                  c.Cancela ? "1A 2C" : "1A 2A");
        // 70/100*100 = 70; 20/100 of it = 14; down payment 70 - 28
        EXPECT_EQ(D().Texto("SELECT VLRTOT || ' ' || SINAL || ' ' || VLRPAR || ' ' || VLRDES FROM KV_ORC"
                            " WHERE NUMPED = '" +
                            novo + "'"),
                  "70.0000 42.00 14.00 0.0000");
        // a source without salesman rows brings its header's, of kind O
        EXPECT_EQ(D().Texto("SELECT FILVDD || CODVDD || TIPVDD FROM KV_VDD WHERE NUMPED = '" + novo + "'"),
                  "001000003O");
        // up to version 150 the weight and batch columns stay out of both rows
        const bool cauda = c.Verbas > 150;
        // The source header has these columns filled in each case, so nulls in the new row come
        // from the merge leaving them out. The count is 1 at version 150 and 0 at 220.
        EXPECT_EQ(D().Inteiro("SELECT COUNT(*) FROM KV_ORC WHERE NUMPED = '" + novo +
                              "' AND CODVEI IS NULL AND CODFRE IS NULL AND PESBRU_ENT IS NULL"),
                  cauda ? 0 : 1);
        EXPECT_EQ(D().Inteiro("SELECT COUNT(*) FROM KV_IOR WHERE NUMPED = '" + novo +
                              "' AND FILLOT IS NULL AND SEQLOT IS NULL AND ISEICM IS NULL AND SUBFRE IS NULL"
                              " AND VLRFRE IS NULL"),
                  cauda ? 0 : 1);
        if (cauda) {
            // The source weight of 4.6 is rounded to a whole 5.
            EXPECT_EQ(D().Texto("SELECT PESBRU_ENT || ' ' || CODVEI FROM KV_ORC WHERE NUMPED = '" + novo + "'"),
                      "5.0000 5");
        }
    }
}

// Three settings are tried in one merge: no counter rows, a source whose divisor is zero, and a
// configuration without multiple salesmen.
TEST_F(MesclaOrcamento, MissingCounterZeroDivisorAndSingleSalesman) {
    Orcamento("O", "00000070", "50", "50", "10", "0", "000004");
    Item("O", "00000070", 1, "30");
    // Without a counter row the merge takes number 0 and still succeeds; the check at the end
    // shows that it creates no row either.
    D().Exec("DELETE FROM KV_COD");
    D().Exec("UPDATE KV_CFG SET MULT_VENDEDORES = 'F'");
    // divisor 50 - 50 = 0: the item's share is 0 and the merge goes on
    EXPECT_EQ(Mescla({"001;O;00000070;1;"}), "0000000000");
    // The share is 0, so total, instalment and down payment are 0, and the discount is 0 less the
    // item's 30.
    EXPECT_EQ(D().Texto("SELECT VLRTOT || ' ' || SINAL || ' ' || VLRPAR || ' ' || VLRDES FROM KV_ORC"
                        " WHERE NUMPED = '00000000'"),
              "0.0000 0.00 0.00 -30.0000");
    EXPECT_EQ(D().Inteiro("SELECT COUNT(*) FROM KV_COD"), 0);
    // With MULT_VENDEDORES at F the new quote gets no salesman row, though the source header names
    // 000004.
    EXPECT_EQ(D().Inteiro("SELECT COUNT(*) FROM KV_VDD"), 0);
}

TEST_F(MesclaOrcamento, FailuresLeaveTheDatabaseAsItWas) {
    DuasOrigens();
    // This row already holds the number the counter gives next, so the merge fails on the primary
    // key when it inserts the header. It is added before the digest is taken.
    D().Exec("INSERT INTO KV_ORC (CODFIL, TIPPED, NUMPED, FLGEST) VALUES ('001', 'O', '00000100', 'A')");
    const std::string antes = Digest();
    const std::string r = Mescla(LinhasDuasOrigens);
    EXPECT_EQ(r.rfind("ERRO [MesclarOrc] ao inserir orçamento: \r\n", 0), 0u) << r;
    EXPECT_NE(r.find("pk_orc"), std::string::npos) << r;
    // The digest covers KV_COD, so the counter must also be back at 99; a number lost in the
    // failed merge would show here.
    EXPECT_EQ(Digest(), antes);

    const std::string semArquivo = MesclaArquivo(Tmp.File("nenhum.txt"));
    EXPECT_EQ(semArquivo.rfind("ERRO [MesclarOrc] ao carregar arquivo de orçamentos: \r\n", 0), 0u) << semArquivo;
    // An empty file loads without error and fails one step later, in the calculation, as an
    // unknown quote does. Only a file that cannot be read gives the loading error.
    const std::string vazio = Mescla(std::vector<std::string>{});
    EXPECT_EQ(vazio.rfind("ERRO [MesclarOrc] ao calcular orçamento: \r\n", 0), 0u) << vazio;
    const std::string desconhecido = Mescla({"001;O;00009999;1;"});
    EXPECT_EQ(desconhecido.rfind("ERRO [MesclarOrc] ao calcular orçamento: \r\n", 0), 0u) << desconhecido;
    EXPECT_EQ(Digest(), antes);
    // No failed merge may leave a connection of its role open.
    EXPECT_EQ(D().SessoesDoPapel(D().Papel()), 0);
}

// Quote 1234 with its customer, seller, plan and products, so that the print finds it.
void ProntoParaImprimir(FiscoraTestDatabase& d) {
    // The codes must match those Orcamento writes, including the customer code padded with blanks
    // to six places. DuasOrigens has to run first, because the UPDATE below needs the quote's row.
    d.Exec("INSERT INTO KV_CLI (FILCLI, CODCLI, NOMCLI, NUMDOC, FLGTIP) VALUES ('001', '     7', 'Ana Souza',"
           " '12345678909', 0)");
    d.Exec("INSERT INTO KV_USU (FILUSU, CODUSU, NOMUSU) VALUES ('001', '000009', 'Carlos Pereira')");
    d.Exec("INSERT INTO KV_PLA (FILPGT, CODPGT, DESPGT) VALUES ('001', '000001', 'A vista')");
    d.Exec("UPDATE KV_ORC SET FILPGT = '001', CODPGT = '000001' WHERE NUMPED = '00001234'");
    // P1 to P12 cover the three items of quote 1234, which are 1, 7 and 12.
    d.Exec("INSERT INTO KV_PRO (FILMAT, CODMAT, DESMAT) SELECT '001', 'P' || n, 'Produto ' || n"
           " FROM generate_series(1, 12) n");
    d.Exec("INSERT INTO KV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO) SELECT '001', 'P' || n, '01', 'U', 'R' || n"
           " FROM generate_series(1, 12) n");
}

// Directory order is not defined, so the names are sorted before a comparison. Subfolders would be
// listed too.
std::vector<std::string> Pasta(const std::filesystem::path& pasta) {
    std::vector<std::string> nomes;
    for (const auto& e : std::filesystem::directory_iterator(pasta))
        nomes.push_back(e.path().filename().string());
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

// One good print is followed by two refused ones into the same folder, whose listing shows what
// each left behind.
TEST_F(MesclaOrcamento, DavPrintWritesTheServicesFile) {
    DuasOrigens();
    ProntoParaImprimir(D());
    // The folder is passed with its closing slash, and the test builds the file's path in the same
    // way.
    const std::string pasta = Tmp.Path().string() + "/";
    const std::string r = Win1252ToUtf8(Imprime(D().Servidor().c_str(), D().Nome().c_str(), "PG", D().Papel().c_str(),
                                                "Teste12", pasta.c_str(), "dav.txt", "001", "O", "00001234"));
    EXPECT_EQ(r, "");
    std::ifstream f(pasta + "dav.txt", std::ios::binary);
    std::stringstream bytes;
    bytes << f.rdbuf();
    const std::string texto = Win1252ToUtf8(bytes.str());
    EXPECT_EQ(texto.rfind("DOCUMENTO AUXILIAR DE VENDA - ORCAMENTO\r\n", 0), 0u) << texto;
    // The number is expected with ten digits in the print, though the call passes eight. The last
    // text is the quote's note with its accent, which checks the encoding of the file.
    for (const char* parte :
         {"0000001234", "Produto 7", "Produto 12", "Ana Souza", "Carlos Pereira", "A vista", "nota do orçamento"})
        EXPECT_NE(texto.find(parte), std::string::npos) << parte;
    // Two line breaks in a row would be an empty line in the print, which must not occur.
    EXPECT_EQ(texto.find("\r\n\r\n"), std::string::npos);
    // The print's temporary file is gone; the folder holds only the print.
    EXPECT_EQ(Pasta(Tmp.Path()), std::vector<std::string>{"dav.txt"});

    // The quote number is well formed but has no row, so the answer nests the messages of the
    // layers it passed, with the actual reason on the last line.
    const std::string desconhecido =
        Win1252ToUtf8(Imprime(D().Servidor().c_str(), D().Nome().c_str(), "PG", D().Papel().c_str(), "Teste12",
                              pasta.c_str(), "outro.txt", "001", "O", "00009999"));
    EXPECT_EQ(desconhecido, "ERRO [ImprimeDAV] ao gerar arquivo:\r\nERRO [Imprime DAV]:\r\nErro ao gerar Impressão:"
                            "\r\nPedido não encontrado.");
    // Kind P is refused as an invalid parameter, with a shorter answer than that of a quote not
    // found.
    const std::string prevenda =
        Win1252ToUtf8(Imprime(D().Servidor().c_str(), D().Nome().c_str(), "PG", D().Papel().c_str(), "Teste12",
                              pasta.c_str(), "outro.txt", "001", "P", "00001234"));
    EXPECT_EQ(prevenda, "ERRO [ImprimeDAV] ao gerar arquivo:\r\nparâmetros inválidos.");
    // Neither refused call may leave outro.txt or a temporary file; the first print is still
    // there.
    EXPECT_EQ(Pasta(Tmp.Path()), std::vector<std::string>{"dav.txt"});
}

} // namespace
