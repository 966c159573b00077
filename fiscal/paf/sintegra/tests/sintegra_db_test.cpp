/*
 * Runs the Sintegra export against a PostgreSQL database of its own for each test and examines the
 * file it leaves. The helpers insert branches, reductions and coupons through the fixture's
 * connection; a TSintegra, which is given the address of the database and not that connection,
 * then writes the file, so the rows have to be in place first. The result is read twice, by Linhas
 * in C++ and by awk, which lets the counts in the 90 records be compared with an independent
 * count. Failures in writing are provoked through a derived file class that TSintegra obtains from
 * its virtual CriaArquivo.
 */
#include "fiscal/paf/sintegra/KVUSintegra.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/testsupport/TestSql.h"
#include "shared/db/KVUSQLAD.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace {

using namespace korvel::test;

// A branch of the state given, its city and own partner row, a printer of the exported coupon series, a product.
void CriaFilial(TDbConnection& c, const std::string& pFilial, const std::string& pUf) {
    // The postal code is stored with seven digits on purpose: the month test expects it in record
    // 11 as 01002000.
    c.ExecSQL("INSERT INTO TD_FIL (CODFIL, NOMFIL, UFLOJA, CGCFIL, RAZSOC, CODCID, ENDERE, NUMERO, COMPLE, BAIRRO, "
              "CODCEP, NUMFON, RESPON) VALUES ('" +
              pFilial + "', 'Loja', '" + pUf +
              "', '12345678000195', 'Comércio de Tintas Ltda', '3550308', 'Rua Direita', '100', 'Sala 2', 'Centro', "
              "'1002000', '1132345678', 'Maria')");
    c.ExecSQL("INSERT INTO KV_CLI (FILCLI, CODCLI, NOMCLI, INSEST) VALUES ('" + pFilial +
              "', '     0', 'Loja', '110042490114')");
    // COUNT(*) + 1 gives each further branch its own CODTAB, 1 for the first and 2 for the second,
    // while every branch has its printer under the same number 001.
    c.ExecSQL(
        "INSERT INTO TD_ECF (CODTAB, NUMECF, FILECF, CODORI) VALUES ((SELECT COUNT(*) + 1 FROM TD_ECF), '001', '" +
        pFilial + "', '001')");
}

// Rows shared by all branches. The two cells of the one product differ in SEQUEN: '12345' is
// plain, '12 46' has a blank inside, and the month test checks how each one ends up in the product
// code of record 60I.
void CriaBase(TDbConnection& c) {
    c.ExecSQL("INSERT INTO KV_MUN (CODIGO, NOMCID, SIGEST) VALUES ('3550308', 'São Paulo', 'SP')");
    c.ExecSQL("INSERT INTO KV_FIS (ORIGEM, CODSER, SUBSER, SERATI, EXPORT) VALUES ('V', 'CF', '001', 'T', 'T')");
    c.ExecSQL("INSERT INTO TD_MED (CODTAB, UNIMED) VALUES (1, 'un')");
    c.ExecSQL("INSERT INTO KV_PRO (FILMAT, CODMAT, DESMAT, TIPPRO) VALUES ('001', '000001', 'Tinta acrílica', 0)");
    c.ExecSQL("INSERT INTO KV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, SEQUEN, UNIFOR) VALUES "
              "('001', '000001', '1', '1', '12345', 1), ('001', '000001', '2', '1', '12 46', 1)");
}

// One reduction Z of printer 001: its cancellation row and two totalisers.
void CriaReducao(TDbConnection& c, const std::string& pFilial, const std::string& pDia, int pCntRz, int pCupIni,
                 int pCntOpe) {
    const std::string z = std::to_string(pCntRz);
    // Only the CANC row carries the operation counter and the grand total; the other two leave
    // them NULL. The amounts are fixed, so each reduction contributes 1.50 cancelled, a base of
    // 20.01 at 17% and 10.00 of substitution, and expected sums can be worked out from the number
    // of reductions alone.
    c.ExecSQL("INSERT INTO KV_ECF (CODFIL, NUMECF, CNT_RZ, TOTPAR, DATOPE, TOTALI, VLRTOT, VLRBAS, NUMSER, CNT_RO, "
              "CNTOPE, VLR_GT) VALUES ('" +
              pFilial + "', '001', " + z + ", 'CANC', TIMESTAMP '" + pDia + " 22:00', 'CANC', 1.50, 0, 'BE0001', 1, " +
              std::to_string(pCntOpe) + ", 1000.25), ('" + pFilial + "', '001', " + z + ", 'T1700', TIMESTAMP '" +
              pDia + " 22:00', '1700', 3.40, 20.01, 'BE0001', 1, NULL, NULL), ('" + pFilial + "', '001', " + z +
              ", 'F1', TIMESTAMP '" + pDia + " 22:00', 'SUBS', 10.00, 0, 'BE0001', 1, NULL, NULL)");
    // The first coupon number comes from this table and the last from CNTOPE above. Both rows must
    // agree on branch, printer, CNT_RZ and time to describe the same reduction.
    c.ExecSQL("INSERT INTO TR_ECF (CODFIL, NUMECF, CNT_RZ, DATOPE, CNT_RO, INTERV, CUPINI) VALUES ('" + pFilial +
              "', '001', " + z + ", TIMESTAMP '" + pDia + " 22:00', 1, 2, " + std::to_string(pCupIni) + ")");
}

// A coupon of printer 001 with one item per entry of pItens (quantity, value, rate of ICMS kind '0').
void CriaCupom(TDbConnection& c, const std::string& pFilial, const std::string& pSequen, const std::string& pDataHora,
               const std::vector<std::tuple<double, double, double>>& pItens, const std::string& pCor = "1") {
    // pSequen doubles as the coupon number. The header always says 20.01, whatever the items add
    // up to, so expectations about amounts have to rest on the items. DATFIS is the day of
    // pDataHora with the time cut off.
    c.ExecSQL("INSERT INTO KV_VEN (CODFIL, SEQUEN, NUMECF, CODSER, NUMNOT, CNT_RO, VLRLIQ, VLRNOT, FLGEST, DATHOR, "
              "DATFIS, MODNOT) VALUES ('" +
              pFilial + "', '" + pSequen + "', '001', 'CF', '" + pSequen + "', 1, 20.01, 20.01, 'F', TIMESTAMP '" +
              pDataHora + "', DATE_TRUNC('day', TIMESTAMP '" + pDataHora + "'), '2D')");
    // Items are numbered from 1 in the order of pItens, and the ICMS base of each equals its
    // value.
    int n = 0;
    for (auto [qtd, valor, aliquota] : pItens)
        c.ExecSQL("INSERT INTO KV_IVE (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDMOV, VLRMOV, TIPPRO, "
                  "ICMTIP, TAX001, BASICM) VALUES ('" +
                  pFilial + "', '" + pSequen + "', " + std::to_string(++n) + ", '001', '000001', '" + pCor +
                  "', '1', " + std::to_string(qtd) + ", " + std::to_string(valor) + ", '0', '0', " +
                  std::to_string(aliquota) + ", " + std::to_string(valor) + ")");
}

// Binary mode keeps CR LF as written. A file that cannot be opened gives an empty string, not an
// error.
std::string LeArquivo(const std::string& pNome) {
    std::ifstream in(pNome, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> Linhas(const std::string& pConteudo) {
    std::vector<std::string> linhas;
    size_t i = 0;
    while (i < pConteudo.size()) {
        const size_t fim = pConteudo.find("\r\n", i);
        EXPECT_NE(fim, std::string::npos) << "line without CR LF";
        // Leaving the loop is essential here: npos + 2 wraps round to 1, so the search would start
        // again near the beginning and never end. The failure is recorded by EXPECT because
        // gtest's ASSERT macros cannot be used in a function that returns a value.
        if (fim == std::string::npos)
            break;
        linhas.push_back(pConteudo.substr(i, fim - i));
        i = fim + 2;
    }
    return linhas;
}

// Checked by awk: the lines that are not 126 characters long, and the count of lines per type.
std::string LinhasForaDaLargura(const std::string& pNome) {
    // LC_ALL=C makes awk count bytes, so an accented letter in Windows-1252 counts as one
    // character. The CR is removed before measuring, and an empty result means that no line has
    // the wrong width.
    return RunProgram({"env", "LC_ALL=C", "awk", "{ sub(/\\r$/, \"\"); if (length($0) != 126) print }", pNome}).Output;
}

std::map<std::string, int> ContagemPorTipo(const std::string& pNome) {
    std::map<std::string, int> contagem;
    // Grouping on the first two characters puts 60M, 60A, 60I, 60D and 60R together under 60, the
    // way the 90 record counts them. Awk prints its array in no fixed order, which the map makes
    // irrelevant.
    std::istringstream saida(
        RunProgram({"env", "LC_ALL=C", "awk", "{ c[substr($0, 1, 2)]++ } END { for (t in c) print t, c[t] }", pNome})
            .Output);
    std::string tipo;
    int n = 0;
    while (saida >> tipo >> n)
        contagem[tipo] = n;
    return contagem;
}

// The counts listed in the 90 lines.
std::map<std::string, int> ContagemDo90(const std::vector<std::string>& pLinhas) {
    std::map<std::string, int> contagem;
    for (const auto& l : pLinhas) {
        if (l.rfind("90", 0) != 0)
            continue;
        // Entries start after the 30 characters of type, CNPJ and state registration, and take ten
        // each: two for the type, eight for the count. "6000000019" is read as 19 lines of type
        // 60. A blank ends the list, and the bound keeps the digit in position 126 out of it. The
        // total under "99" also enters the map.
        for (size_t p = 30; p + 10 <= 125 && l[p] != ' '; p += 10)
            contagem[l.substr(p, 2)] = std::stoi(l.substr(p + 2, 8));
    }
    return contagem;
}

int Conta(TDbConnection& c, const std::string& pSql) {
    return korvel::test::ScalarInt(c, pSql);
}

// Every test gets a new database holding the basic rows and branch 001 of SP, so the coupon and
// reduction numbers used in one test cannot collide with those of another.
class Sintegra : public ::testing::Test {
protected:
    void SetUp() override {
        db = std::make_unique<PgTestDatabase>();
        OpenTestConnection(conn, *db);
        CriaBase(conn);
        CriaFilial(conn, "001", "SP");
    }

    // Builds the exporter with the short constructor, the one the tests use with
    // GeraSintegraVendasDoPeriodo; the interactive test calls the long one itself. Nothing is
    // written until a generating method is called.
    std::unique_ptr<TSintegra> Exportacao(const std::string& pFilial, TDateTime pIni, TDateTime pFim,
                                          const std::string& pArquivo, const std::string& pTipo = "PG") {
        return std::make_unique<TSintegra>(pFilial, db->User(), "", pTipo, db->Name(), db->Host() + ":" + db->Port(),
                                           pIni, pFim, pArquivo);
    }

    // Makes a new TSintegra for every call and does not touch conn, which is what allows two
    // threads to call it together, provided their file names differ. It returns the full path for
    // reading the file back.
    std::string Gera(const std::string& pFilial, TDateTime pIni, TDateTime pFim, const std::string& pNome) {
        const std::string arquivo = pasta.Path() + pNome;
        Exportacao(pFilial, pIni, pFim, arquivo)->GeraSintegraVendasDoPeriodo();
        return arquivo;
    }

    // Declaration order matters: members are destroyed in reverse, so conn goes before the
    // database it is connected to.
    std::unique_ptr<PgTestDatabase> db;
    TDbConnection conn;
    TTempDirectory pasta{"sintegra"};
};

TEST_F(Sintegra, MonthOfCouponsThroughTheExportForm) {
    // Three reductions of one printer on one day, then a second day.
    CriaReducao(conn, "001", "2026-01-10", 5, 100, 110);
    // The coupon ranges continue from one reduction to the next, 100 to 110, 111 to 115 and 116 to
    // 120, as on a real printer.
    CriaReducao(conn, "001", "2026-01-10", 6, 111, 115);
    CriaReducao(conn, "001", "2026-01-10", 7, 116, 120);
    CriaReducao(conn, "001", "2026-01-11", 8, 121, 125);
    CriaCupom(conn, "001", "123", "2026-01-10 10:00", {{2, 20.01, 17}});
    CriaCupom(conn, "001", "124", "2026-01-11 09:00", {{1, 5.00, 0}, {3, 9.99, 12}}, "2");
    conn.ExecSQL("UPDATE TD_FIL SET NUMFON = '1132345678', FAXFIL = '1133334444' WHERE CODFIL = '001'");

    // The process-wide kind is 0 while the exporter's own kind is 1. The difference lets the check
    // at the end show that the run left the global value alone.
    ASSERT_EQ(GetTipoBancoSQL(), 0);
    const std::string arquivo = pasta.Path() + "vendas.txt";
    auto gerador = Exportacao("001", EncodeDate(2026, 1, 1), EncodeDate(2026, 1, 31), arquivo);
    EXPECT_EQ(gerador->TipoBanco(), 1);
    gerador->GeraSintegraVendasDoPeriodo();
    const std::string conteudo = LeArquivo(arquivo);

    EXPECT_EQ(LinhasForaDaLargura(arquivo), "");
    const auto linhas = Linhas(conteudo);
    ASSERT_GE(linhas.size(), 3u);
    // The expected line is converted because the literals are UTF-8 and the file is Windows-1252.
    // The paddings count characters after conversion: the name has 23 and 12 blanks to make 35,
    // the city 9 and 21 to make 30.
    EXPECT_EQ(linhas[0], Utf8ToWin1252("10"
                                       "12345678000195"
                                       "110042490114  "
                                       "Comércio de Tintas Ltda" +
                                       std::string(12, ' ') + "São Paulo" + std::string(21, ' ') + "SP" +
                                       "1133334444"
                                       "20260101"
                                       "20260131"
                                       "331"));
    // Record 11 takes the telephone, filled with zeros from ten digits to twelve, whereas record
    // 10 above shows the fax number. The two were given different values to tell them apart.
    EXPECT_EQ(linhas[1].substr(114, 12), "001132345678");
    EXPECT_EQ(linhas[1].substr(78, 8), "01002000");

    std::vector<std::string> tipos60;
    for (const auto& l : linhas)
        if (l.rfind("60", 0) == 0)
            tipos60.push_back(l.substr(0, 3));
    // Per day the reductions, then their totalisers, then the items and summaries; the monthly lines last.
    const std::vector<std::string> esperado = {"60M", "60M", "60M", "60A", "60A", "60A", "60I", "60D", "60M", "60A",
                                               "60A", "60A", "60I", "60I", "60D", "60D", "60R", "60R", "60R"};
    // The first day has three 60M but also just three 60A, since equal totalisers of its
    // reductions are added together. The second day has two items with different rates, hence two
    // 60I and two 60D. Three 60R follow, one for each combination of product cell and rate in the
    // month.
    EXPECT_EQ(tipos60, esperado);

    // Returns the first line with the prefix. When there is none the result is empty, and the
    // substr calls below then throw out_of_range for any position above zero, so a missing record
    // cannot pass unnoticed.
    auto linha = [&](const std::string& pInicio) {
        for (const auto& l : linhas)
            if (l.rfind(pInicio, 0) == 0)
                return l;
        return std::string();
    };
    const std::string m = linha("60M20260110");
    EXPECT_EQ(m.substr(11, 20), "BE0001              ");
    EXPECT_EQ(m.substr(31, 3), "001");
    // First coupon, last coupon and reduction number of the first of the day's three reductions.
    EXPECT_EQ(m.substr(36, 18), "000100"
                                "000110"
                                "000005");
    EXPECT_EQ(m.substr(54, 3), "002");
    // Gross sale of the reduction: base 20.01 plus the cancellation 1.50 and the substitution 10.00.
    EXPECT_EQ(m.substr(57, 16), "0000000000003151");
    EXPECT_EQ(m.substr(73, 16), "0000000000100025");

    const std::string i = linha("60I20260110");
    EXPECT_EQ(i.substr(31, 2), "2D");
    EXPECT_EQ(i.substr(33, 6), "000123");
    EXPECT_EQ(i.substr(39, 3), "001");
    // Branch of the product 001, cell number 12345, five zeros and a blank up to 14 characters.
    EXPECT_EQ(i.substr(42, 14), "0011234500000 ");
    // Quantities have three decimals, so 2 is written as 2000.
    EXPECT_EQ(i.substr(56, 13), "0000000002000");
    // This is the unit price, not the item's value: 20.01 / 2 = 10.005, rounded up to 10.01.
    EXPECT_EQ(i.substr(69, 13), "0000000001001");
    EXPECT_EQ(i.substr(82, 12), "000000002001");
    EXPECT_EQ(i.substr(94, 4), "1700");
    // The tax is 17% of 20.01, 3.4017, cut to 3.40 in cents; the daily summary below has the same
    // amount because the product was sold once that day.
    EXPECT_EQ(i.substr(98, 12), "000000000340");
    EXPECT_EQ(linha("60D20260110").substr(94, 13), "0000000000340");
    // The prefix is 35 characters long, with the serial number padded to 20, so the amount starts
    // right after it. Three reductions of 20.01 make 60.03.
    EXPECT_EQ(linha("60A20260110BE0001              1700").substr(35, 12), "000000006003");
    // The exempt item of the second day, whose product code has a blank in its cell number.
    EXPECT_EQ(linha("60I20260111").substr(42, 14), "0011204600000 ");
    EXPECT_EQ(linha("60I20260111").substr(94, 4), "I   ");

    // Record 90 lists what the file holds, 60M to 60R counted as 60.
    auto contagem = ContagemPorTipo(arquivo);
    auto lista90 = ContagemDo90(linhas);
    for (const auto& [tipo, n] : contagem) {
        // Types 10, 11 and 90 have no entry of their own in the 90 record; they only enter its
        // total. For any other type that is absent from the list, the map yields 0 and the
        // comparison fails.
        if (tipo != "10" && tipo != "11" && tipo != "90") {
            EXPECT_EQ(lista90[tipo], n) << tipo;
        }
    }
    // Eight lines for each of the two days and three monthly ones.
    EXPECT_EQ(contagem["60"], 19);
    EXPECT_EQ(contagem["90"], 1);
    EXPECT_EQ(linhas.back().substr(125), "1");
    // The count has eight digits, and six zeros are right only while the file has 10 to 99 lines.
    // Records 10, 11, 60 and 90 alone already make 22.
    EXPECT_NE(linhas.back().find("99" + std::string(6, '0') + std::to_string(linhas.size())), std::string::npos);

    // The sales kind was stored, the work tables are empty and the process-wide kind untouched.
    EXPECT_EQ(Conta(conn, "SELECT COUNT(*) FROM KV_VEN WHERE TIPTRO = '+'"), 2);
    for (const char* tabela : {"TW_VEN_FIS", "TW_IVE_FIS", "TW_FIS_75", "TW_INV_FIS", "TW_COM_FIS"})
        EXPECT_EQ(Conta(conn, std::string("SELECT COUNT(*) FROM ") + tabela), 0) << tabela;
    EXPECT_EQ(GetTipoBancoSQL(), 0);

    // A second run on the same object writes the same file.
    gerador->GeraSintegraVendasDoPeriodo();
    // The sales kind is already stored by now, and counters or work rows left over from the first
    // run would change the totals, so equality shows that each run starts afresh.
    EXPECT_EQ(LeArquivo(arquivo), conteudo);
}

TEST_F(Sintegra, PeriodWithoutSalesStillEndsWithItsTotals) {
    const auto linhas = Linhas(LeArquivo(Gera("001", EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 31), "vazio.txt")));
    ASSERT_EQ(linhas.size(), 3u);
    EXPECT_EQ(linhas[0].substr(0, 2), "10");
    EXPECT_EQ(linhas[1].substr(0, 2), "11");
    // The total covers records 10, 11 and the 90 line itself. After 30 characters of heading and
    // ten of total, 85 blanks leave the last position for the number of 90 lines.
    EXPECT_EQ(linhas[2], "90"
                         "12345678000195"
                         "110042490114  "
                         "9900000003" +
                             std::string(85, ' ') + "1");
}

TEST_F(Sintegra, MonthlySummariesCoverEveryDayOfAPeriodAcrossMonths) {
    CriaReducao(conn, "001", "2026-01-20", 1, 1, 1);
    CriaReducao(conn, "001", "2026-02-05", 2, 2, 2);
    CriaReducao(conn, "001", "2026-02-18", 3, 3, 3);
    CriaCupom(conn, "001", "1", "2026-01-20 10:00", {{1, 10, 17}});
    CriaCupom(conn, "001", "2", "2026-02-05 10:00", {{2, 20, 17}});
    CriaCupom(conn, "001", "3", "2026-02-18 10:00", {{4, 40, 17}});
    // Quantities 1, 2, 4 and 8 give a different sum for every set of coupons, so a wrong total
    // shows which one was included or left out. Counting this coupon would turn January from 1.000
    // into 9.000.
    CriaCupom(conn, "001", "4", "2026-01-14 10:00", {{8, 80, 17}}); // before the period
    const auto linhas = Linhas(LeArquivo(Gera("001", EncodeDate(2026, 1, 15), EncodeDate(2026, 2, 20), "r.txt")));
    std::map<std::string, std::string> r;
    for (const auto& l : linhas)
        if (l.rfind("60R", 0) == 0)
            r[l.substr(3, 6)] = l.substr(23, 13);
    // January holds one coupon of quantity 1. February adds 2 and 4 from two different days,
    // giving 6.000.
    EXPECT_EQ(r["012026"], "0000000001000");
    EXPECT_EQ(r["022026"], "0000000006000");
    // Looking up a missing month above would have added it with an empty value and failed there;
    // the size check excludes lines for any further month.
    EXPECT_EQ(r.size(), 2u);

    // Without an exported coupon series there are no 60 records.
    conn.ExecSQL("UPDATE KV_FIS SET EXPORT = 'F' WHERE CODSER = 'CF'");
    for (const auto& l : Linhas(LeArquivo(Gera("001", EncodeDate(2026, 1, 15), EncodeDate(2026, 2, 20), "s.txt"))))
        EXPECT_NE(l.substr(0, 2), "60");
}

// Fails the writing after a number of lines.
class TArquivoComFalha : public TArquivoSintegra {
public:
    // pLinhas is the number of calls to Grava that succeed before the failure.
    TArquivoComFalha(std::string pNome, int pLinhas) : TArquivoSintegra(std::move(pNome)), FRestam(pLinhas) {}

protected:
    void Grava(std::string_view pBytes) override {
        // The value is compared before it is decremented: starting from 100, calls 1 to 100 pass
        // and call 101 throws. The counter is then negative, so later calls reach the real file
        // again and the error occurs once.
        if (FRestam-- == 0)
            throw EInOutError("disco cheio");
        TArquivoSintegra::Grava(pBytes);
    }

private:
    int FRestam;
};

class TSintegraComFalha : public TSintegra {
public:
    using TSintegra::TSintegra;

protected:
    // Replaces the file object that the exporter writes to and leaves the rest of the export as it
    // is. A virtual call from the base constructor would not arrive here, so the file has to be
    // created after construction.
    std::unique_ptr<TArquivoSintegra> CriaArquivo(const std::string& pNome) override {
        return std::make_unique<TArquivoComFalha>(pNome, 100);
    }
};

TEST_F(Sintegra, AFileThatCouldNotBeWrittenIsAnErrorAndIsRemoved) {
    CriaReducao(conn, "001", "2026-01-10", 1, 1, 1);
    // One coupon with 120 equal items gives enough lines to pass the hundred allowed writes, so
    // the error comes when part of the file is already on disk.
    CriaCupom(conn, "001", "1", "2026-01-10 10:00", std::vector<std::tuple<double, double, double>>(120, {1, 1, 17}));

    const std::string arquivo = pasta.Path() + "falha.txt";
    TSintegraComFalha gerador("001", db->User(), "", "PG", db->Name(), db->Host() + ":" + db->Port(),
                              EncodeDate(2026, 1, 1), EncodeDate(2026, 1, 31), arquivo);
    try {
        gerador.GeraSintegraVendasDoPeriodo();
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        // The whole message is compared, path included, which EXPECT_THROW could not do. The text
        // of the original error follows after the CR LF.
        EXPECT_EQ(e.Message(), "Atenção: arquivo \"" + arquivo + "\" não foi gerado.\r\nErro: disco cheio");
    }
    // The hundred writes that succeeded must not leave a partial file behind.
    EXPECT_FALSE(std::filesystem::exists(arquivo));
    // The sales kind was committed before the writing.
    EXPECT_EQ(Conta(conn, "SELECT COUNT(*) FROM KV_VEN WHERE TIPTRO = '+'"), 1);
    EXPECT_EQ(Conta(conn, "SELECT COUNT(*) FROM TW_IVE_FIS"), 0);

    // An output folder that is a regular file.
    TTempFile plano("sintegra");
    const std::string semPasta = plano.Path() + "/vendas.txt";
    auto outro = Exportacao("001", EncodeDate(2026, 1, 1), EncodeDate(2026, 1, 31), semPasta);
    try {
        outro->GeraSintegraVendasDoPeriodo();
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        // Only the beginning is compared, up to the reason, because the rest depends on the error
        // met when creating the file.
        EXPECT_EQ(e.Message().rfind("Atenção: arquivo \"" + semPasta + "\" não foi gerado.\r\nErro: ", 0), 0u)
            << e.Message();
    }
    EXPECT_FALSE(std::filesystem::exists(semPasta));
}

TEST_F(Sintegra, TwoBranchesOnTwoThreadsGiveTheFilesOfOneAfterTheOther) {
    CriaFilial(conn, "002", "RJ");
    for (const char* filial : {"001", "002"}) {
        CriaReducao(conn, filial, "2026-01-10", 1, 1, 9);
        // Coupon n has quantity n and value 2.5n, at 11:00 to 15:00. The hour is made by putting n
        // after a "1", which works for a single digit only. Rates differ by branch, 17% for 001
        // and 12% for 002, so rows taken from the wrong branch would alter the file.
        for (int n = 1; n <= 5; ++n)
            CriaCupom(conn, filial, std::to_string(n), "2026-01-10 1" + std::to_string(n) + ":00",
                      {{1.0 * n, 2.5 * n, filial[2] == '1' ? 17.0 : 12.0}});
    }
    const auto ini = EncodeDate(2026, 1, 1), fim = EncodeDate(2026, 1, 31);
    // The reference files are made one after the other, before any thread starts. These runs also
    // store the sales kind, so the parallel ones find the same data with that step already done.
    const std::string a = Gera("001", ini, fim, "a.txt"), b = Gera("002", ini, fim, "b.txt");
    std::string ta, tb;
    // Each thread fills a string of its own, and these are read only after both joins.
    std::thread t1([&] { ta = Gera("001", ini, fim, "a2.txt"); });
    std::thread t2([&] { tb = Gera("002", ini, fim, "b2.txt"); });
    t1.join();
    t2.join();
    EXPECT_EQ(LeArquivo(ta), LeArquivo(a));
    EXPECT_EQ(LeArquivo(tb), LeArquivo(b));
    // Guards the two comparisons above: they would prove little if both branches produced the same
    // content.
    EXPECT_NE(LeArquivo(a), LeArquivo(b));
    EXPECT_EQ(GetTipoBancoSQL(), 0);
}

TEST_F(Sintegra, KindOfDatabaseAndStateFiles) {
    // Only "ORA" is Oracle, whose driver this build lacks.
    EXPECT_EQ(Exportacao("001", EncodeDate(2026, 1, 1), EncodeDate(2026, 1, 31), "x", "Oracle")->TipoBanco(), 1);
    // The exception already comes from the constructor, as Exportacao does nothing else. The file
    // name "x" is therefore never used, neither here nor in the check above, which only asks for
    // the kind.
    EXPECT_THROW(Exportacao("001", EncodeDate(2026, 1, 1), EncodeDate(2026, 1, 31), "x", "ORA"), std::exception);

    // A branch of SC selling to another state: the export writes one file.
    CriaFilial(conn, "003", "SC");
    conn.ExecSQL("INSERT INTO KV_CLI (FILCLI, CODCLI, NOMCLI) VALUES ('003', '000009', 'Cliente')");
    conn.ExecSQL(
        "INSERT INTO KV_END (FILCLI, CODCLI, FILEND, NUMEND, SIGEST) VALUES ('003', '000009', '003', 1, 'PR')");
    CriaReducao(conn, "003", "2026-01-10", 1, 1, 1);
    CriaCupom(conn, "003", "1", "2026-01-10 10:00", {{1, 10, 17}});
    // Ties the coupon to the customer and to the delivery address in PR, which makes it a sale
    // from SC to another state.
    conn.ExecSQL(
        "UPDATE KV_VEN SET FILCLI = '003', CODCLI = '000009', FILENT = '003', ENDENT = 1 WHERE CODFIL = '003'");
    Gera("003", EncodeDate(2026, 1, 1), EncodeDate(2026, 1, 31), "sc.txt");
    std::vector<std::string> arquivos;
    // The iterator gives no fixed order, but none is needed: the comparison accepts a single
    // entry, so any additional file in the folder fails the test.
    for (const auto& e : std::filesystem::directory_iterator(pasta.Path()))
        arquivos.push_back(e.path().filename().string());
    EXPECT_EQ(arquivos, std::vector<std::string>{"sc.txt"});
}

TEST_F(Sintegra, InteractiveFormWithEveryRecordKind) {
    CriaReducao(conn, "001", "2026-01-10", 1, 1, 1);
    CriaCupom(conn, "001", "1", "2026-01-10 10:00", {{2, 20.01, 17}});
    // An invoice with substitution tax, a consumer note, a purchase, a freight document and stock.
    conn.ExecSQL("INSERT INTO KV_VEN (CODFIL, SEQUEN, CODSER, NUMNOT, VLRLIQ, VLRNOT, FLGEST, DATHOR, MODNOT, NUMDOC, "
                 "UFNOTA, SUBSTT, BASUBS) VALUES ('001', '10', '1', '555', 50, 50, 'F', TIMESTAMP '2026-01-12 10:00', "
                 "'01', '98765432000110', 'SP', 2.5, 30), ('001', '11', 'D', '77', 10, 10, 'F', "
                 "TIMESTAMP '2026-01-12 11:00', '02', NULL, 'SP', NULL, NULL)");
    conn.ExecSQL(
        "INSERT INTO KV_IVE (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDMOV, VLRMOV, TIPPRO, "
        "ICMTIP, TAX001, BASICM, NATFIS, CODCST) VALUES ('001', '10', 1, '001', '000001', '1', '1', 5, 50, '0', "
        "'0', 18, 50, '5102', '000'), ('001', '11', 1, '001', '000001', '2', '1', 1, 10, '0', '0', 18, 10, "
        "'5102', '000')");
    // The supplier's number is stored with punctuation, 18 characters instead of 14, and the
    // carrier's as bare digits, so the run meets both forms.
    conn.ExecSQL("INSERT INTO KV_CLI (FILCLI, CODCLI, NOMCLI, NUMDOC, INSEST, FLGTIP, TIPPAR) VALUES "
                 "('001', '000100', 'Fornecedor', '11.222.333/0001-81', '123.456.789', 1, 'F'), "
                 "('001', '000200', 'Transportadora', '44555666000177', NULL, 0, 'T')");
    // Origin and series must match the documents inserted next: 'C' with series 1 for the
    // purchase, 'F' with series U for the freight.
    conn.ExecSQL("INSERT INTO KV_FIS (ORIGEM, CODSER, SUBSER, SEREXP, MODNOT, SERATI, EXPORT) VALUES "
                 "('C', '1', NULL, '1', '55', 'T', 'T'), ('F', 'U', NULL, 'U', '08', 'T', 'T')");
    conn.ExecSQL(
        "INSERT INTO KV_COM (CODFIL, SEQUEN, CODSER, NUMNOT, DATENT, DATOPE, FILFOR, CODFOR, CODCFO, UFNOTA, "
        "VLRNOT, BASICM, VLRICM, PERICM, BASUBS, ICMSUB) VALUES ('001', 'C1', '1', '900', "
        "TIMESTAMP '2026-01-05', TIMESTAMP '2026-01-05', '001', '000100', '1102', 'SP', 100, 100, 18, 18, 120, "
        "3.6), ('001', 'F1', 'U', '33', TIMESTAMP '2026-01-06', TIMESTAMP '2026-01-06', '001', '000200', "
        "'1352', 'SP', 15, 15, 1.8, 12, NULL, NULL)");
    conn.ExecSQL("INSERT INTO KV_ICO (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDMOV, VLRMOV, CODCFO, "
                 "TIPITE, ICMTIP, IPIITE, ICMITE, OUTICM, ICMITEDIF, BASICMDIF) VALUES ('001', 'C1', 1, '001', "
                 "'000001', '1', '1', 10, 100, '1102', '0', '3', 0, 18, 120, 18, 100)");
    conn.ExecSQL("INSERT INTO KV_SAL (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, QTDEST) VALUES "
                 "('001', '001', '000001', '1', '1', 0, 10)");
    // The movement is dated before the stock date of 31 December 2025 given to the exporter, and
    // its quantity of 10 equals the balance inserted above.
    conn.ExecSQL("INSERT INTO TR_MOV (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, DATMOV, SALANT, QTDCOM, "
                 "FIS_FINANC, GER_FINANC) VALUES ('001', '001', '000001', '1', '1', 0, TIMESTAMP '2025-12-01', 0, 10, "
                 "100, 90)");
    conn.ExecSQL("INSERT INTO KV_IUF (FILMAT, CODMAT, ESTADO, REGESP, SUBTRI) VALUES ('001', '000001', 'SP', 0, '3')");

    std::vector<std::string> mensagens;
    // Answers every message with OK, so the interactive run does not wait for a user, and keeps
    // the texts. The vector is declared first and so outlives the scope that refers to it.
    TMessageAnswererScope respostas([&](const TMessageRequest& r) {
        mensagens.push_back(r.Text);
        return idOK;
    });
    const std::string arquivo = pasta.Path() + "completo.txt";
    TSintegra gerador("001", "", db->User(), "", "PG", db->Name(), db->Host() + ":" + db->Port(),
                      EncodeDate(2026, 1, 1), EncodeDate(2026, 1, 31), arquivo, true, true, true, true, true, true,
                      true, true, true, false, 1, EncodeDate(2025, 12, 31), true);
    int ultimoPasso = 0;
    // The total must be the same at every call. Only the last step is kept, which is enough to
    // show that the bar reaches its end.
    gerador.Progressbar = [&](int p, int total) {
        EXPECT_EQ(total, TSintegra::kPassos);
        ultimoPasso = p;
    };
    gerador.GeraSintegra();
    EXPECT_EQ(ultimoPasso, TSintegra::kPassos);

    EXPECT_EQ(LinhasForaDaLargura(arquivo), "");
    const auto linhas = Linhas(LeArquivo(arquivo));
    auto contagem = ContagemPorTipo(arquivo);
    auto lista90 = ContagemDo90(linhas);
    for (const char* tipo : {"50", "53", "54", "60", "61", "70", "74", "75", "88"}) {
        EXPECT_GT(contagem[tipo], 0) << tipo;
        EXPECT_EQ(lista90[tipo], contagem[tipo]) << tipo;
    }
    // Two lines are needed because both lists have entries, for example 50 and 60 in the first and
    // 53 and 70 in the second. Each line carries a 2 in its last position.
    EXPECT_EQ(contagem["90"], 2);
    EXPECT_EQ(linhas[linhas.size() - 2].substr(125), "2");
    EXPECT_EQ(linhas.back().substr(125), "2");
    ASSERT_FALSE(mensagens.empty());
    // Only the last message is fixed; others may come before it.
    EXPECT_EQ(mensagens.back(), "Arquivo \"" + arquivo + "\" gerado com sucesso.");
    // The stock row's average cost was computed first.
    EXPECT_EQ(Conta(conn, "SELECT COUNT(*) FROM KV_SAL WHERE ATU_CM = 'T'"), 1);
}

} // namespace
