/*
 * Checks the Z and W files end to end: rows go into a test database, the services write real files
 * into a temporary directory, and the assertions read the lines back by column position.
 * ArquivosPAF holds what both groups share, and the BlocoZ and ArquivoRE fixtures add their own
 * rows and helpers. A test inserts its rows, generates the file, and usually checks line types and
 * widths before comparing single columns. The factory test in the middle works without a database.
 */
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/middleware/KVUArquivoConfiguracaoFiscora.h"
#include "fiscal/paf/components/KVUKorvelACBrUtilPAF.h"
#include "fiscal/paf/registers/ACBrPAF.h"
#include "fiscal/paf/services/arquivos/KVUServicoArquivoRE.h"
#include "fiscal/paf/services/arquivos/KVUServicoBlocoZ.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/TempFile.h"
#include "shared/dao/tests/support/DaoTestDatabase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using korvel::test::DaoTestDatabase;

// Returns the message of the raised Exception. A call that succeeds gives "(sem erro)", so the
// comparison fails with readable text instead of passing unnoticed. Exceptions of other types pass
// through.
std::string Erro(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "(sem erro)";
}

bool Existe(const std::string& pCaminho) {
    return std::ifstream(pCaminho).good();
}

// The file's lines without their CR LF; every line must end in CR LF, the last one included, and no line may
// hold a byte-order mark.
std::vector<std::string> Linhas(const std::string& pCaminho) {
    // Binary mode keeps CR LF as it is in the file, even on a platform that converts line ends
    // when reading text.
    std::ifstream f(pCaminho, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    const std::string bytes = s.str();
    EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF");
    std::vector<std::string> linhas;
    size_t inicio = 0;
    // inicio moves past each CR LF, so it equals the file size only if the last line is closed
    // too. "A", CR LF, "B", CR LF ends with inicio at 6, the full size; without the last CR LF it
    // stops at 3 of 4 bytes and the check below fails.
    for (size_t fim; (fim = bytes.find("\r\n", inicio)) != std::string::npos; inicio = fim + 2)
        linhas.push_back(bytes.substr(inicio, fim - inicio));
    EXPECT_EQ(inicio, bytes.size()) << "texto depois da última quebra de linha";
    return linhas;
}

// Each line has its register's width.
void ConfereLarguras(const std::vector<std::string>& pLinhas) {
    // The widths leave out the CR LF, which Linhas has already removed.
    static const std::map<std::string, size_t> larguras = {{"Z1", 94}, {"Z2", 94}, {"Z3", 72}, {"Z4", 60}, {"Z9", 36},
                                                           {"W1", 94}, {"W2", 94}, {"W3", 72}, {"W4", 98}, {"W9", 36}};
    for (const auto& l : pLinhas) {
        const auto it = larguras.find(l.substr(0, 2));
        // ASSERT rather than EXPECT, because the next line dereferences the iterator. It leaves
        // this function only; the calling test carries on.
        ASSERT_NE(it, larguras.end()) << l;
        EXPECT_EQ(l.size(), it->second) << l;
    }
}

// Joins the first two characters of each line with blanks, so that one comparison such as "Z1 Z2
// Z3 Z9" checks both the order and the number of the registers.
std::string Tipos(const std::vector<std::string>& pLinhas) {
    std::string r;
    for (const auto& l : pLinhas)
        r += (r.empty() ? "" : " ") + l.substr(0, 2);
    return r;
}

class ArquivosPAF : public ::testing::Test {
protected:
    // The variable points to the test's fiscora.ini, the source of the developer data that the
    // tests expect wherever they pass blank values.
    void SetUp() override {
        ::setenv(VariavelConfiguracaoFiscora, KORVEL_SOURCE_DIR "/fiscal/paf/services/tests/data/fiscora.ini", 1);
        d.Exec("SELECT carrega_demo_retaguarda()");
        lojane = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
    }
    // The environment belongs to the whole process, so the variable is removed to keep it from
    // reaching later tests.
    void TearDown() override { ::unsetenv(VariavelConfiguracaoFiscora); }

    // The order of these members matters: they are destroyed in reverse, so the connection closes
    // before the database it is connected to goes away.
    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> lojane;
    TTempDirectory dir;
};

// ---- Identified sales (Z) ----

class BlocoZ : public ArquivosPAF {
protected:
    void SetUp() override {
        // The base must run first. The UPDATE below creates no row, so it depends on KV_CFG
        // already having one.
        ArquivosPAF::SetUp();
        // The walk-in customer is 001/     9.
        d.Exec("UPDATE KV_CFG SET VC_FILCLI = '001', VC_CODCLI = '     9'");
        // Three cases: a customer with an ordinary document, the walk-in customer with a document
        // on record that must not be reported, and a customer whose document is all zeros.
        d.Exec("INSERT INTO KV_CLI (FILCLI, CODCLI, NOMCLI, NUMDOC) VALUES "
               "('001', '   100', 'Cliente', '12345678909'), ('001', '     9', 'Consumidor', '52998224725'), "
               "('001', '   101', 'Zerado', '00000000000')");
    }
    // Inserts one sale. An empty pDocnfp is stored as NULL, meaning that no document was typed at
    // the sale; the defaults of the last two arguments describe a sale that counts.
    void Venda(const std::string& pSequen, const std::string& pCodfil, const std::string& pCodcli,
               const std::string& pDocnfp, const std::string& pValor, const std::string& pDathor,
               const std::string& pFlgest = "N", const std::string& pLanven = "T") {
        d.Exec("INSERT INTO KV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, DOCNFP, VLRLIQ, DATHOR, FLGEST, LANVEN) VALUES ('" +
               pCodfil + "', '" + pSequen + "', '001', '" + pCodcli + "', " +
               (pDocnfp.empty() ? "NULL" : "'" + pDocnfp + "'") + ", " + pValor + ", '" + pDathor + "', '" + pFlgest +
               "', '" + pLanven + "')");
    }
    // The period is fixed to February 2016 and ends at 23:59:59.999, so that a sale in the last
    // second of the month still falls inside. The developer values are blank on purpose, which
    // makes Z2 come from the settings.
    void Gera(const std::string& pFilial, const std::string& pFiltro, const std::string& pArquivo) {
        TServicoBlocoZ s(lojane.get(), nullptr);
        s.Gera_BlocoZ("", "", "", "", "", "Fiscora", "1.0", "LAUDO123", pFilial, EncodeDate(2016, 2, 1),
                      EncodeDateTime(2016, 2, 29, 23, 59, 59, 999), pFiltro, pArquivo);
    }
};

TEST_F(BlocoZ, AMonthWithoutIdentifiedSalesHasNoZ4) {
    // The sale lies on the first instant after the period, so this also proves that the end date
    // excludes it.
    Venda("1", "001", "   100", "", "10", "2016-03-01 00:00:00");
    const std::string arquivo = dir.Path() + "z.txt";
    Gera("001", "", arquivo);
    const auto linhas = Linhas(arquivo);
    EXPECT_EQ(Tipos(linhas), "Z1 Z2 Z3 Z9");
    ConfereLarguras(linhas);
    // Z2 takes the software house's settings when the arguments are blank.
    EXPECT_EQ(linhas[1].substr(2, 14), "11222333000181");
}

TEST_F(BlocoZ, SalesSummedPerDocumentWithTheirRules) {
    // Only sales 1, 2 and 4 may count. The first two belong to the same document, one through the
    // customer record and one typed, and must add up to 150.00; the fourth gives 30.00 for a
    // second document.
    Venda("1", "001", "   100", "", "100.00", "2016-02-01 00:00:00");               // document from the customer
    Venda("2", "001", "   100", "12345678909", "50.00", "2016-02-29 23:59:59.500"); // typed, last moment of the month
    Venda("3", "001", "     9", "", "70.00", "2016-02-10 10:00:00");                // walk-in without document
    Venda("4", "001", "     9", "11144477735", "30.00", "2016-02-10 11:00:00");     // walk-in with a typed one
    Venda("5", "001", "   101", "", "9.00", "2016-02-11 10:00:00");                 // eleven zeros
    Venda("6", "001", "   100", "00000000000000", "9.00", "2016-02-11 10:00:00");   // fourteen zeros
    Venda("7", "001", "   100", "", "9.00", "2016-02-12 10:00:00", "C");            // cancelled
    Venda("8", "001", "   100", "", "9.00", "2016-02-12 10:00:00", "N", "F");       // not posted
    Venda("9", "002", "   100", "", "9.00", "2016-02-12 10:00:00");                 // another branch
    Venda("10", "001", "   100", "", "9.00", "2016-03-01 00:00:00");                // after the period

    const std::string arquivo = dir.Path() + "z.txt";
    Gera("001", "", arquivo);
    const auto linhas = Linhas(arquivo);
    ASSERT_EQ(Tipos(linhas), "Z1 Z2 Z3 Z4 Z4 Z9");
    ConfereLarguras(linhas);
    // Fourteen digits of document are followed by fourteen of value in cents: 00011144477735 and
    // 00000000003000, which is 30.00. The lower document number comes first, although its sale was
    // inserted later.
    EXPECT_EQ(linhas[3].substr(2, 28), "0001114447773500000000003000");
    EXPECT_EQ(linhas[4].substr(2, 28), "0001234567890900000000015000");
    EXPECT_EQ(linhas[4].substr(30, 16), "2016020120160229");
    // One moment on every Z4 line; Z9 counts them.
    EXPECT_EQ(linhas[3].substr(46), linhas[4].substr(46));
    EXPECT_EQ(linhas[5].substr(linhas[5].size() - 6), "000002");

    // The filter lists that document only, typed or from the record.
    Gera("001", "12345678909", arquivo);
    // The same path is used again, so the five lines also show that the earlier content was
    // replaced and not extended.
    const auto filtradas = Linhas(arquivo);
    ASSERT_EQ(Tipos(filtradas), "Z1 Z2 Z3 Z4 Z9");
    EXPECT_EQ(filtradas[3].substr(2, 28), "0001234567890900000000015000");
}

TEST_F(BlocoZ, BranchErrorsWriteNothing) {
    const std::string arquivo = dir.Path() + "z.txt";
    // A blank branch fails before the establishment step and gets one heading. Branch 999 fails
    // inside that step and gets two.
    EXPECT_EQ(Erro([&] { Gera(" ", "", arquivo); }), "ERRO ao gerar Arquivo do Bloco Z:\r\nFilial não informada.");
    EXPECT_EQ(Erro([&] { Gera("999", "", arquivo); }),
              "ERRO ao gerar Arquivo do Bloco Z:\r\nERRO ao consultar dados do Estabelecimento:\r\n"
              "Filial não localizado.");
    EXPECT_FALSE(Existe(arquivo));
}

// Uses no fixture, since the factory needs no connection; that is why the test sets and removes
// the settings variable itself.
TEST(FabricaPAF, BlankDeveloperTakesTheSettingsAndBlankProgramValuesRaiseInOrder) {
    ::setenv(VariavelConfiguracaoFiscora, KORVEL_SOURCE_DIR "/fiscal/paf/services/tests/data/fiscora.ini", 1);
    // The CNPJ is a single space, which must count as blank just like the empty strings after it.
    auto paf = TKorvelACBrHelperPAF::ACBrPAFNew(" ", "", "", "", "", "Fiscora", "1.0", "L1");
    EXPECT_FALSE(paf->AssinarArquivo());
    const TRegistroZ2& z2 = paf->PAF_Z().RegistroZ2();
    EXPECT_EQ(z2.CNPJ, "11222333000181");
    EXPECT_EQ(z2.IE, "110042490114");
    EXPECT_EQ(z2.IM, "1234567");
    EXPECT_EQ(z2.RAZAOSOCIAL, "Casa de Software Exemplo Ltda");
    EXPECT_EQ(z2.UF, "SP");
    EXPECT_EQ(paf->PAF_Z().RegistroZ3().LAUDO, "L1");
    // Given values stay.
    EXPECT_EQ(TKorvelACBrHelperPAF::ACBrPAFNew("11444777000161", "", "", "Outra", "RJ", "F", "1", "L")
                  ->PAF_Z()
                  .RegistroZ2()
                  .UF,
              "RJ");

    const auto erro = [](const char* nome, const char* versao, const char* laudo) {
        return Erro([&] { TKorvelACBrHelperPAF::ACBrPAFNew("", "", "", "", "", nome, versao, laudo); });
    };
    // With all three values blank the report is complained about first, then the name, then the
    // version. Each call supplies what the one before was missing.
    EXPECT_EQ(erro("", "", ""), "Número do Laudo do PAF-ECF não informado.");
    EXPECT_EQ(erro("", "", "L"), "Nome comercial do PAF-ECF não informado.");
    EXPECT_EQ(erro("N", " ", "L"), "Versão do PAF-ECF não informado.");
    ::unsetenv(VariavelConfiguracaoFiscora);
}

// ---- External requests (W) ----

class ArquivoRE : public ArquivosPAF {
protected:
    void SetUp() override {
        ArquivosPAF::SetUp();
        // The DAV headers below refer to this ECF through NUMECF, and its serial number is what
        // the W4 lines are expected to end with.
        d.Exec("INSERT INTO TD_ECF (CODTAB, FILECF, NUMECF, SERECF) VALUES (1, '001', '001', 'BE0123456789')");
    }
    // A DAV header with one item per request given as (item, CRE, origin, state, value).
    void Dav(const std::string& pTipped, const std::string& pNumped, const std::string& pPedEm,
             const std::vector<std::vector<std::string>>& pItens) {
        d.Exec("INSERT INTO KV_ORC (CODFIL, TIPPED, NUMPED, NUMPED_PAF, PED_EM, NUMECF) VALUES ('001', '" + pTipped +
               "', '" + pNumped + "', '" + pNumped + "', '" + pPedEm + "', '001')");
        // Item number, request number and value go into the SQL without quotes, so the text NULL
        // gives a null request number. An empty origin or state is also stored as NULL.
        for (const auto& i : pItens)
            d.Exec("INSERT INTO KV_IOR (CODFIL, TIPPED, NUMPED, NUMITE, NUMCRE, ORICRE, FLGEST_PAF, VLRCUS) VALUES "
                   "('001', '" +
                   pTipped + "', '" + pNumped + "', " + i[0] + ", " + i[1] + ", " +
                   (i[2].empty() ? "NULL" : "'" + i[2] + "'") + ", " + (i[3].empty() ? "NULL" : "'" + i[3] + "'") +
                   ", " + i[4] + ")");
    }
    // Gives a service that passes all parameter checks if the date parts do; tests then change
    // single fields. It borrows the fixture's connection, so it must not outlive the test.
    std::unique_ptr<TServicoArquivoRE> Servico(const std::string& pDia, const std::string& pMes,
                                               const std::string& pAno) {
        auto s = std::make_unique<TServicoArquivoRE>(nullptr, nullptr, lojane.get(), nullptr);
        s->Filial = "001";
        s->Dia = pDia;
        s->Mes = pMes;
        s->Ano = pAno;
        s->FiscoraNome = "Fiscora";
        s->FiscoraVersao = "1.0";
        s->FiscoraLaudo = "LAUDO123";
        return s;
    }
};

TEST_F(ArquivoRE, ArgumentChecksInOrder) {
    struct Caso {
        const char *Filial, *Nome, *Versao, *Laudo, *Dia, *Mes, *Ano, *Erro;
    };
    // The first four rows leave everything after the tested value blank too, so checks run in
    // another order would show up as a different message. The last three have those values filled
    // in and vary the date parts.
    const Caso casos[] = {
        {" ", "", "", "", "", "", "", "Filial não informada."},
        {"001", " ", "", "", "", "", "", "Nome do PAF-ECF não informado"},
        {"001", "N", "", "", "", "", "", "Versão do PAF-ECF não informado"},
        {"001", "N", "V", " ", "", "", "", "Laudo do PAF-ECF não informado"},
        {"001", "N", "V", "L", "05", "", "2016", "Mês e/ou Ano não informados"},
        {"001", "N", "V", "L", "", "02", " ", "Ano não informado"},
        {"001", "N", "V", "L", "", "", "", "Período não informado"},
    };
    const std::string arquivo = dir.Path() + "w.txt";
    for (const auto& c : casos) {
        auto s = Servico(c.Dia, c.Mes, c.Ano);
        s->Filial = c.Filial;
        s->FiscoraNome = c.Nome;
        s->FiscoraVersao = c.Versao;
        s->FiscoraLaudo = c.Laudo;
        EXPECT_EQ(Erro([&] { s->GeraArquivo(arquivo); }),
                  std::string("Erro ao gerar Arquivo de Requisições Externas: \r\n") + c.Erro);
    }
    auto s = Servico("31", "04", "2016");
    // rfind with position 0 can match only at the start, so a result of 0 means that the message
    // begins with this text. The cause that follows is left open.
    EXPECT_EQ(Erro([&] {
                  s->GeraArquivo(arquivo);
              }).rfind("Erro ao gerar Arquivo de Requisições Externas: \r\nErro ao definir Data Inicial: ", 0),
              0u);
    // The year is written with a letter O, so the conversion to a number fails before a date is
    // built.
    s = Servico("", "", "2O16");
    EXPECT_NE(Erro([&] { s->GeraArquivo(arquivo); }).find("Erro ao definir Data Inicial: "), std::string::npos);
    EXPECT_FALSE(Existe(arquivo));
}

TEST_F(ArquivoRE, PeriodFromDayMonthOrYear) {
    const std::string arquivo = dir.Path() + "w.txt";
    auto s = Servico("", "02", "2016");
    s->GeraArquivo(arquivo);
    // February of a leap year shows that the last day is calculated: 29, not 28 or a fixed 31.
    EXPECT_EQ(s->DataInicial(), EncodeDate(2016, 2, 1));
    EXPECT_EQ(s->DataFinal(), EncodeDate(2016, 2, 29));
    s = Servico("", "", "2016");
    s->GeraArquivo(arquivo);
    EXPECT_EQ(s->DataInicial(), EncodeDate(2016, 1, 1));
    EXPECT_EQ(s->DataFinal(), EncodeDate(2016, 12, 31));
    // A period without requests: W1, W2, W3 and W9; blank developer values take the settings.
    const auto linhas = Linhas(arquivo);
    EXPECT_EQ(Tipos(linhas), "W1 W2 W3 W9");
    ConfereLarguras(linhas);
    EXPECT_EQ(linhas[1].substr(2, 14), "11222333000181");
}

TEST_F(ArquivoRE, RequestsOfTheDayWithTheirStatesAndRemovals) {
    // The first header lies on the last second of the day and must be included, while the one at
    // midnight of the next day must not. Its second item has no origin.
    Dav("O", "00000012", "2016-02-05 23:59:59", {{"1", "7", "M", "O", "25.50"}, {"2", "3", "", "R", "10.00"}});
    Dav("P", "00000013", "2016-02-05 08:00:00", {{"1", "5", "I", "C", "4.00"}});
    Dav("O", "00000014", "2016-02-06 00:00:00", {{"1", "9", "M", "O", "1.00"}});    // the next day
    Dav("O", "00000015", "2016-02-05 09:00:00", {{"1", "NULL", "M", "O", "1.00"}}); // no request number
    // Removed items are read from this log. The 'E' row, request 4, must become a W4 line; the 'A'
    // row, request 6, must not appear.
    d.Exec("INSERT INTO TL_IOR_PAF (CODFIL, TIPPED, NUMPED, NUMITE, TIPLOG, VLRITE, NUMCRE, ORICRE) VALUES "
           "('001', 'O', '00000012', 3, 'E', 8.75, 4, NULL), ('001', 'O', '00000012', 4, 'A', 1, 6, 'M')");

    const std::string arquivo = dir.Path() + "w.txt";
    auto s = Servico("05", "02", "2016");
    s->GeraArquivo(arquivo);
    const auto linhas = Linhas(arquivo);
    ASSERT_EQ(Tipos(linhas), "W1 W2 W3 W4 W4 W4 W4 W9");
    ConfereLarguras(linhas);
    // Cuts a W4 line into origin, status, request number, DAV, pre-sale, value and ECF serial
    // number, with bars between them. The nine positions from 55 to 63 are left out of the
    // comparison.
    const auto campos = [](const std::string& l) {
        return l.substr(2, 20) + "|" + l.substr(22, 1) + "|" + l.substr(23, 9) + "|" + l.substr(32, 13) + "|" +
               l.substr(45, 10) + "|" + l.substr(64, 14) + "|" + l.substr(78);
    };
    EXPECT_EQ(campos(linhas[3]), "OUTROS              |R|000000003|0000000000012|0000000000|00000000001000|"
                                 "BE0123456789        ");
    // The removal comes out with status D and its logged value, 8.75 as 875 cents, but with a
    // blank ECF serial number.
    EXPECT_EQ(campos(linhas[4]), "OUTROS              |D|000000004|0000000000012|0000000000|00000000000875|"
                                 "                    ");
    // A header of type P puts its number in the pre-sale column and leaves the DAV at zeros; type
    // O does the opposite.
    EXPECT_EQ(campos(linhas[5]), "INTERNET            |D|000000005|0000000000000|0000000013|00000000000400|"
                                 "BE0123456789        ");
    EXPECT_EQ(campos(linhas[6]), "MOBILE              |A|000000007|0000000000012|0000000000|00000000002550|"
                                 "BE0123456789        ");
}

TEST_F(ArquivoRE, AnUnmappedStateStopsTheFile) {
    // The empty state is stored as NULL, which the error reports as "X". One such request stops
    // the whole file, not just its own line.
    Dav("O", "00000012", "2016-02-05 10:00:00", {{"1", "7", "M", "", "1.00"}});
    const std::string arquivo = dir.Path() + "w.txt";
    auto s = Servico("05", "02", "2016");
    EXPECT_EQ(Erro([&] { s->GeraArquivo(arquivo); }),
              "Erro ao gerar Arquivo de Requisições Externas: \r\n"
              "Valor de enumerador \"X\" inválido para TEnumStatusRequisicaoExterna. [Registro W4]");
    EXPECT_FALSE(Existe(arquivo));
    // The same object is used again after a failure. The bad request is still in the table, but
    // the unknown branch stops the run at W1, before W4 is reached.
    s->Filial = "999";
    EXPECT_EQ(Erro([&] { s->GeraArquivo(arquivo); }),
              "Erro ao gerar Arquivo de Requisições Externas: \r\nFilial não localizada. [Registro W1]");
}

TEST_F(ArquivoRE, FileNameFromTheClockWhenAsked) {
    auto s = Servico("05", "02", "2016");
    // A fixed clock makes the name predictable, and the single-digit day, month, minute and second
    // show that each part is padded to two digits.
    s->SetRelogio([] { return EncodeDateTime(2016, 2, 5, 14, 3, 9, 0); });
    EXPECT_EQ(s->NomeArquivo(), "ARQRE_05022016140309.txt");
}

} // namespace
