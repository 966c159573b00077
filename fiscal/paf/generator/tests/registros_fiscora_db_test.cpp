/*
 * Runs the register generator against a real test database and checks the file, the trace and the
 * error messages it produces. The fixture loads one branch, signs its rows and opens a second
 * connection through the DAO factory; Gerador builds a generator on that connection, and Gera
 * writes a file and reads it back as lines. Tests then alter rows directly through d, past the
 * signing calls, to see how the output shows it. The last test goes through the service instead,
 * to cover argument checks and a failing block.
 */
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/dataaccess/tests/support/DavAssinados.h"
#include "fiscal/middleware/KVUArquivoConfiguracaoFiscora.h"
#include "fiscal/paf/generator/KVURegistrosFiscora.h"
#include "fiscal/paf/services/KVUServicoArquivoFiscora.h"
#include "platform/db/TDbStoredProc.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/TempFile.h"
#include "shared/dao/tests/support/DaoTestDatabase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

namespace {

using namespace korvel::test;

// One branch from 15/01/2025 on: four cash operations (two of 20/01 by cash in coupons, one of 10/01, one voucher
// of 21/01), two DAVs with items and change log, and seal interventions of one nozzle.
constexpr const char* Cadastro = R"(
INSERT INTO td_fil (codfil, ufloja, regesp, codcid, cgcfil, ie_fil, insmun, razsoc)
     VALUES ('001', 'SP', 0, '3550308', '11222333000181', '110042490114', '12345', 'LOJA CENTRO');
INSERT INTO kv_cfg (ckpapredec, datpaf) VALUES (2, '2025-01-15');
INSERT INTO kv_cli (filcli, codcli, nomcli, numdoc, ultnom, flgtip)
     VALUES ('001', '     1', 'Ana', '12345678909', 'Souza', 0), ('001', '     2', 'Beta Ltda', '11444777000161', 'Beta', 1);
INSERT INTO td_med (codtab, unimed, medati, desmed) VALUES (1, 'UN', 'T', 'Unidade');
INSERT INTO td_icm (codtab, resicm) VALUES (1, 18);
INSERT INTO kv_pro (filmat, codmat, desmat, tippro, codfps, arrtru, iiptpr)
     VALUES ('001', '   10', 'Parafuso', 0, '00', 'A', 'T');
INSERT INTO kv_gra (filmat, codmat, codcor, codtam, sequen, refpro, codfis, unidad)
     VALUES ('001', '   10', '1', '1', '0000000001', '7891234567895', 'F10', 1);
INSERT INTO kv_iuf (filmat, codmat, estado, regesp, subtri, resicm) VALUES ('001', '   10', 'SP', 0, '0', 1);
INSERT INTO td_ecf (codtab, filecf, numecf, serecf, ecfmfa, ecftip, marecf, modecf, vswecf, dswecf, codori)
     VALUES (1, '001', '001', 'BE0910101000112', 'A', 'ECF-IF', 'MARCA', 'MODELO X', '01.00.00', '2020-01-02', '1');
INSERT INTO kv_orc (codfil, tipped, numped, numped_paf, ped_em, vlrtot, codemp, filcli, codcli, numecf, cooorc, flgest,
                    aprova, aprcli, tipent)
     VALUES ('001', 'O', '00000101', '0000000000101', '2025-01-20 10:00:00', 21, 0, '001', '     1', '001', 555, 'A',
             'A', '1', '0'),
            ('001', 'S', '00000102', '0000000000102', '2025-01-21 11:00:00', 9, 0, '001', '     2', '001', NULL, 'A',
             'A', '1', '0');
INSERT INTO kv_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, vlrite, descon, vlrpgt,
                    flgest, numite_paf, datinc)
     VALUES ('001', 'O', '00000101', 1, '001', '   10', '1', '1', 2, 10.5, -1, 21, 'A', 1, '2025-01-20 10:01:00'),
            ('001', 'S', '00000102', 1, '001', '   10', '1', '1', 1, 9, 0, 9, 'A', 1, '2025-01-21 11:01:00');
INSERT INTO tl_ior_paf (codtab, codfil, tipped, numped, numite, tiplog, indcan, filmat, codmat, codcor, codtam, qtdite,
                        vlrite, descon, vlrpgt, datope)
     VALUES (1, '001', 'O', '00000101', 1, 'I', 'F', '001', '   10', '1', '1', 2, 10.5, -1, 21, '2025-01-20 10:01:00'),
            (2, '001', 'S', '00000102', 1, 'I', 'F', '001', '   10', '1', '1', 1, 9, 0, 9, '2025-01-21 11:01:00');
INSERT INTO kv_lid (codfil, numecf, trn_id, conccf, concoo, congnf, concdc, tipdoc, dathor, congrg, datfis, tipope)
     VALUES ('001', '001', 1, 1, 1, 1, 0, 'RV', '2025-01-20 10:05:00', 0, '2025-01-20', 'VEN'),
            ('001', '001', 2, 2, 2, 2, 0, 'RV', '2025-01-20 11:05:00', 0, '2025-01-20', 'VEN'),
            ('001', '001', 3, 3, 3, 3, 0, 'RV', '2025-01-10 09:00:00', 0, '2025-01-10', 'VEN'),
            ('001', '001', 4, 4, 4, 4, 0, 'CN', '2025-01-21 12:00:00', 0, '2025-01-21', 'VEN');
INSERT INTO kv_ven (codfil, sequen, numecf, codser, trn_id)
     VALUES ('001', '1', '001', 'CF', 1), ('001', '2', '001', 'CF', 2), ('001', '3', '001', 'CF', 3);
INSERT INTO kv_ope (codfil, numecf, trn_id, vlrope, datope, filusu, codusu)
     VALUES ('001', '001', 1, 10.5, '2025-01-20 10:05:00', '001', '000001'),
            ('001', '001', 2, 5.25, '2025-01-20 11:05:00', '001', '000001'),
            ('001', '001', 3, 99, '2025-01-10 09:00:00', '001', '000001'),
            ('001', '001', 4, 7, '2025-01-21 12:00:00', '001', '000001');
INSERT INTO td_bom (codtab, numbom) VALUES (1, '1');
INSERT INTO td_bic (codtab, codbom, seqbom, seqfil) VALUES (1, 1, 1, 2);
INSERT INTO kv_lac (codfil, sequen, codbic, tipman, motapl, cnpres, cpftec, datapl, numlac, encini, encfim, fillac,
                    seqlac)
     VALUES ('001', '1', 1, 'P', 'Instalação', '11444777000161', '12345678909', '2025-01-16 08:00:00', 'LACRE-0001',
             0, 0, NULL, NULL),
            ('001', '2', 1, 'P', 'Troca da placa', '11444777000161', '12345678909', '2025-01-20 09:30:00',
             'LACRE-0002', 1234.5, 1250.25, '001', '1'),
            ('001', '3', 1, 'B', 'Outra', '11444777000161', '12345678909', '2025-01-22 09:00:00', 'LACRE-0003', 1, 1,
             '001', '2');
INSERT INTO kv_ass (nomtab) VALUES ('TD_MED'), ('KV_OPE');
)";

// Blocks P, E, C, R, J and H answer empty writers here: their own tests fill them.
class TGeradorTeste : public TRegistrosFiscora {
public:
    using TRegistrosFiscora::TRegistrosFiscora;
    // With these empty writers the lines of the file come from U1 and from blocks A, D and B,
    // which is what the first test lists. The blocks still pass through the generator's own
    // sequence, so their start and finish appear in the trace.
    std::unique_ptr<TPAF_P> PAF_P(const TRegistroX1&) override { return std::make_unique<TPAF_P>(); }
    std::unique_ptr<TPAF_E> PAF_E(const TRegistroX1&, TKorvelList<TProdutoServico>*, TDateTime, TDateTime,
                                  bool) override {
        return std::make_unique<TPAF_E>();
    }
    std::unique_ptr<TPAF_C> PAF_C(const TRegistroX1&) override { return std::make_unique<TPAF_C>(); }
    std::unique_ptr<TPAF_R> PAF_R() override { return std::make_unique<TPAF_R>(); }
    std::unique_ptr<TPAF_J> PAF_J() override { return std::make_unique<TPAF_J>(); }
    std::unique_ptr<TPAF_H> PAF_H() override { return std::make_unique<TPAF_H>(); }
};

// Runs f and returns the message of the Exception it throws. When f returns normally the fixed
// text comes back, so a comparison with an expected message fails readably. Exceptions of other
// types pass through to the test framework.
std::string Erro(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "(sem erro)";
}

// Splits the file at CR LF, read in binary so that the line ends arrive as written. A file that
// can't be opened reads as empty and gives no lines.
std::vector<std::string> Linhas(const std::string& pCaminho) {
    std::ifstream f(pCaminho, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    std::vector<std::string> linhas;
    std::string texto = s.str();
    // There is no increment: each pass cuts off the text before the first CR LF and erases it
    // together with those two bytes. From U1, CR LF, A2, CR LF it takes U1, then A2, and leaves
    // nothing.
    for (size_t i = 0; (i = texto.find("\r\n")) != std::string::npos;) {
        linhas.push_back(texto.substr(0, i));
        texto.erase(0, i + 2);
    }
    // Whatever remains had no line end, so a last line without CR LF is reported here and not
    // returned.
    EXPECT_TRUE(texto.empty()) << "linha sem CR LF";
    return linhas;
}

class RegistrosFiscora : public ::testing::Test {
protected:
    // The environment is set first, before anything that may read it runs. TMPDIR points into the
    // fixture's directory, so temporary files that follow it fall within the tree the last test
    // searches for the password.
    void SetUp() override {
        ::setenv("TMPDIR", dir.Path().c_str(), 1);
        ::setenv(VariavelConfiguracaoFiscora, KORVEL_SOURCE_DIR "/fiscal/paf/services/tests/data/fiscora.ini", 1);
        d.Exec(Cadastro);
        // Signing comes after the inserts, because it needs the rows. An UPDATE made later through
        // d.Exec skips it, which is how a test gets a row whose signature no longer fits.
        AssinaTabelasDav(d.conn);
        AssinaTabela(d.conn, "KV_LID");
        AssinaTabela(d.conn, "KV_OPE");
        // Has to run once the tables have their final rows: a row added to TD_MED afterwards shows
        // up as uncounted in a later test.
        Pendentes();
        // The generator works on this connection, while the tests change data through d. It is
        // opened with kSenha, the text the last test looks for.
        lojane = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), kSenha);
    }
    // The variables belong to the process and would otherwise still point at this fixture's
    // directory and settings in the tests that follow.
    void TearDown() override {
        ::unsetenv(VariavelConfiguracaoFiscora);
        ::unsetenv("TMPDIR");
    }

    void Pendentes() {
        TDbStoredProc proc(&d.conn);
        proc.SetStoredProcName("AssinaturasPendentes");
        proc.ExecProc();
    }

    // The default period is the whole of January 2025, with the PAF-ECF's first day, 15/01, inside
    // it. A pFim of Z asks for the day of a reduction Z. The generator gets a bare pointer to
    // lojane, so it must not outlive the fixture.
    std::unique_ptr<TGeradorTeste> Gerador(const std::string& pIni = "01/01/2025",
                                           const std::string& pFim = "31/01/2025", const std::string& pFilial = "001") {
        return std::make_unique<TGeradorTeste>(lojane.get(), dir.Path(), "registros.txt", pFilial, pIni, pFim, "001",
                                               "11222333000181", "", "", "SOFTWARE", "APP", "1.0", "MD5", "0206");
    }

    // The file of January with blocks P and E asked for or not, and the generator's trace.
    std::vector<std::string> Gera(bool pBlocos = false, std::vector<std::string>* pTraco = nullptr) {
        auto g = Gerador();
        // The callback appends to the caller's vector and never empties it; a test that generates
        // twice clears it in between.
        if (pTraco)
            g->OnTrace = [pTraco](const std::string& e) { pTraco->push_back(e); };
        // Starts empty and is filled by the generator with the branch's CNPJ, checked below.
        std::string cnpj;
        g->GeraTXT_RegistrosFiscora(cnpj, pBlocos, pBlocos, true, nullptr, nullptr);
        EXPECT_EQ(cnpj, "11222333000181");
        // Each call writes the same file name, so the lines are those of the latest run. The path
        // is joined without a separator and so has to end in one.
        return Linhas(dir.Path() + "registros.txt");
    }

    // Distinctive enough to be searched for in messages and files without chance matches.
    static constexpr const char* kSenha = "Segredo#84x";
    // Members are destroyed in reverse order: the generator's connection closes before the test
    // database goes, and the directory goes last.
    TTempDirectory dir;
    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> lojane;
};

TEST_F(RegistrosFiscora, TheFileOfAMonthHoldsTheIdentificationTheDailyTotalsTheDavsAndTheSeals) {
    const std::vector<std::string> linhas = Gera();
    ASSERT_FALSE(linhas.empty());
    EXPECT_EQ(linhas[0].substr(0, 2), "U1");
    // Fixed columns: 2 for the type, then CNPJ, IE and IM with 14 each, so the company name starts
    // at column 44. Its 11 characters are padded with 39 spaces to 50.
    EXPECT_EQ(linhas[0], "U111222333000181110042490114  12345         LOJA CENTRO" + std::string(39, ' '));

    std::vector<std::string> tipos;
    std::map<std::string, int> quantos;
    // Neighbouring lines of one type count as a single entry in tipos, so the list shows the order
    // of the groups, and a type that came back later would appear twice.
    for (const std::string& l : linhas) {
        if (tipos.empty() || tipos.back() != l.substr(0, 2))
            tipos.push_back(l.substr(0, 2));
        ++quantos[l.substr(0, 2)];
    }
    EXPECT_EQ(tipos, (std::vector<std::string>{"U1", "A2", "D2", "D3", "D4", "B2"}));
    EXPECT_EQ(quantos["D2"], 2);
    EXPECT_EQ(quantos["D3"], 2);
    EXPECT_EQ(quantos["D4"], 2);

    // the two coupons of 20/01 in cash are one total; the operation of 10/01 is before the PAF-ECF's first day
    EXPECT_EQ(linhas[1], "A220250120Dinheiro                 1000000001575");
    // The digit before the amount is 1 for the coupons and 2 for the voucher. The last twelve
    // digits are cents: 10.50 + 5.25 gives 000000001575 above, and 7 gives 000000000700 here.
    EXPECT_EQ(linhas[2], "A220250121Dinheiro                 2000000000700");
    EXPECT_EQ(quantos["A2"], 2);

    // the intervention that replaced the first seal, in the first of its 171 columns the branch's CNPJ
    const std::string& b2 = linhas.back();
    // Stops the test on a wrong length, because the columns cut out below reach up to the end of
    // the line.
    ASSERT_EQ(b2.size(), 171u);
    // After the type come 14 characters of CNPJ, 3 of pump, 3 of nozzle and 14 of date and time,
    // 36 in all.
    EXPECT_EQ(b2.substr(0, 36), "B211222333000181"
                                "1  2  20250120093000");
    // Two columns of 15 each, the seal before and the seal after. The earlier one comes from
    // intervention 1, which intervention 2 names in FILLAC and SEQLAC.
    EXPECT_EQ(b2.substr(111, 30), "LACRE-0001     LACRE-0002     ");
    // Two amounts of 15 digits in cents: 1234.5 becomes 000000000123450 and 1250.25 becomes
    // 000000000125025.
    EXPECT_EQ(b2.substr(141), "000000000123450000000000125025");
    // the customer of a natural person with the last name, a company's alone
    std::string d2;
    // Both D2 lines are joined, so the checks don't depend on the order of the DAVs and a failure
    // prints them together.
    for (const std::string& l : linhas)
        if (l.substr(0, 2) == "D2")
            d2 += l + "\n";
    EXPECT_NE(d2.find("Ana Souza"), std::string::npos) << d2;
    // The space after the name is its padding and shows that nothing was added to it, although
    // this customer has a last name stored too.
    EXPECT_NE(d2.find("Beta Ltda "), std::string::npos) << d2;
    EXPECT_EQ(d2.find("Beta Ltda Beta"), std::string::npos) << d2;
}

TEST_F(RegistrosFiscora, AChangedOperationMarksItsTotalAndAnUncountedRowMarksTheCompanyName) {
    // The change goes straight to the table, so the stored signature no longer fits. Operation 2
    // is one of the two behind the total of 20/01, and a single altered row is enough to mark it.
    d.Exec("UPDATE KV_OPE SET DOCTRO = 'X' WHERE TRN_ID = 2");
    std::vector<std::string> linhas = Gera();
    ASSERT_GE(linhas.size(), 3u);
    // The spaces that pad the payment name become question marks, while date, type and amount stay
    // as they were.
    EXPECT_EQ(linhas[1], "A220250120Dinheiro?????????????????1000000001575");
    EXPECT_EQ(linhas[2], "A220250121Dinheiro                 2000000000700");
    // An altered row marks its own total but not the company name, which reacts to the row count
    // tested next.
    EXPECT_EQ(linhas[0].find('?'), std::string::npos);

    // a unit added without its count: the evidence marks the company name
    d.Exec("INSERT INTO TD_MED (CODTAB, UNIMED, MEDATI) VALUES (2, 'PC', 'T')");
    linhas = Gera();
    // Column 44 is where the company name starts. Its spaces are replaced, the one between the
    // words as well as the 39 of padding.
    EXPECT_EQ(linhas[0].substr(44), "LOJA?CENTRO" + std::string(39, '?'));

    // with signature updates offered the count is signed again first
    d.Exec("INSERT INTO KV_FUN (NOMFUN) VALUES ('ASSINC')");
    linhas = Gera();
    // The extra unit is still in the table; the row in KV_FUN is the sole difference from the run
    // before.
    EXPECT_EQ(linhas[0].substr(44), "LOJA CENTRO" + std::string(39, ' '));
}

TEST_F(RegistrosFiscora, BlocksStartAndFinishInTheirFixedOrder) {
    std::vector<std::string> traco;
    std::vector<std::string> linhas = Gera(true, &traco);
    // In this order D starts once A has finished, E once P has, B after D and C after E. The last
    // blocks are started before any of them finishes. Comparing the whole trace makes any swap
    // fail.
    EXPECT_EQ(traco, (std::vector<std::string>{"start A", "start P", "finish A", "start D", "finish P", "start E",
                                               "finish D", "start B", "finish E", "start C", "start R", "start J",
                                               "start H", "finish B", "finish C", "finish R", "finish J", "finish H"}));
    traco.clear();
    linhas = Gera(false, &traco);
    // Without P and E, blocks A and D each run alone, and the remaining five start together and
    // finish in the order they started.
    EXPECT_EQ(traco, (std::vector<std::string>{"start A", "finish A", "start D", "finish D", "start B", "start C",
                                               "start R", "start J", "start H", "finish B", "finish C", "finish R",
                                               "finish J", "finish H"}));
    for (const std::string& l : linhas)
        EXPECT_TRUE(l[0] != 'P' && l[0] != 'E') << l;
}

TEST_F(RegistrosFiscora, ThePeriodStartsAtTheFirstDayOfThePafExceptForAReductionZ) {
    // Closing part of the expected condition, shared by the cases below.
    const char* fim = "','DD/MM/YYYY HH24:MI:SS')";
    // Ini and Fim are the period asked for, De and Ate the one expected in the SQL.
    struct TCaso {
        const char* Ini;
        const char* Fim;
        const char* De;
        const char* Ate;
    };
    // The first day is 15/01/2025. A period that begins before it is moved up to it, and one that
    // lies wholly before it shrinks to that single day. When the start is already later nothing
    // moves, not even an end of 10/01. With Z the end is the start itself and the first day is not
    // applied.
    const TCaso casos[] = {{"01/01/2025", "31/01/2025", "15/01/2025", "31/01/2025"},
                           {"01/12/2024", "31/12/2024", "15/01/2025", "15/01/2025"},
                           {"20/01/2025", "10/01/2025", "20/01/2025", "10/01/2025"},
                           {"10/01/2025", "Z", "10/01/2025", "10/01/2025"}};
    for (const TCaso& c : casos) {
        auto g = Gerador(c.Ini, c.Fim);
        // The condition covers whole days, from 00:00:00 of the first to 23:59:59 of the last.
        EXPECT_EQ(g->PeriodoPAF("DATFIS", g->DataInicial(), g->DataFinal()),
                  std::string("DATFIS BETWEEN TO_DATE('") + c.De + " 00:00:00','DD/MM/YYYY HH24:MI:SS') AND TO_DATE('" +
                      c.Ate + " 23:59:59" + fim)
            << c.Ini << " a " << c.Fim;
    }
    // the day of a reduction Z lists its operation of 10/01
    auto z = Gerador("10/01/2025", "Z");
    TRegistroA2List a2;
    z->PAF_A2(a2);
    ASSERT_EQ(a2.Count(), 1);
    // This is operation 3, the one the monthly file leaves out because it precedes the first day.
    EXPECT_EQ(a2.Items(0).VL, Currency(99));

    d.Exec("UPDATE KV_CFG SET DATPAF = NULL");
    // The same generator answered a moment ago, so the date is read anew on each call. It is
    // required even for a reduction Z, whose period doesn't move by it.
    const std::string erro = Erro([&] { z->PeriodoPAF("DATFIS", z->DataInicial(), z->DataFinal()); });
    // A result of 0 from rfind with position 0 means the text starts with the prefix; what follows
    // is left open.
    EXPECT_EQ(erro.rfind("ERRO ao verificar Data do PAF-ECF:\r\n", 0), 0u) << erro;
    // Each level puts its own line before the message of the one below, so the text leads from the
    // register down to the cause.
    EXPECT_EQ(Erro([&] { z->PAF_A2(a2); })
                  .rfind("ERRO ao gerar relatório Registro A2:\r\n"
                         "ERRO ao interpretar parâmetros de entrada:\r\n"
                         "ERRO ao verificar Data do PAF-ECF:\r\n",
                         0),
              0u);
}

TEST_F(RegistrosFiscora, SealsAndAnUnknownBranch) {
    auto g = Gerador();
    TRegistroB2List b2;
    g->PAF_B2(b2);
    ASSERT_EQ(b2.Count(), 1); // neither the first seal nor an intervention of another kind
    // Pump and nozzle come from NUMBOM and SEQFIL, reached through the CODBIC of the intervention.
    EXPECT_EQ(b2.Items(0).BOMBA, "1");
    EXPECT_EQ(b2.Items(0).BICO, "2");
    EXPECT_EQ(b2.Items(0).NRO_LACRE_ANTES, "LACRE-0001");
    EXPECT_EQ(b2.Items(0).MOTIVO, "Troca da placa");
    EXPECT_EQ(b2.Items(0).ENCERRANTE_APOS, Currency(1250.25));

    // TD_FIL has no branch 999. The lookup is expected to give an empty identification and no
    // error.
    auto outra = Gerador("01/01/2025", "31/01/2025", "999");
    // A value other than empty, so the check below proves that the call clears it.
    std::string cnpj = "x";
    const TRegistroU1 u1 = outra->PAF_U1(cnpj, false);
    EXPECT_EQ(cnpj, "");
    // Joined, the five fields are empty just when each of them is, so one comparison covers them.
    EXPECT_EQ(u1.CNPJ + u1.IE + u1.IM + u1.RAZAOSOCIAL + u1.UF, "");
    EXPECT_FALSE(u1.InclusaoExclusao);
    // The flag follows the second argument even when the branch isn't found.
    EXPECT_TRUE(outra->PAF_U1(cnpj, true).InclusaoExclusao);
}

TEST_F(RegistrosFiscora, TheRequestChecksItsArgumentsAndAFailedBlockLeavesNoFile) {
    // The requests below get by with the store connection alone; the other three dependencies are
    // null.
    TServicoArquivoFiscora servico(nullptr, nullptr, lojane.get(), nullptr);
    const std::string arquivo = dir.Path() + "saida/registros.txt";
    const TDateTime ini = EncodeDate(2025, 1, 1), fim = EncodeDate(2025, 1, 31);
    // Varies the arguments under test and keeps the rest valid, so each message can be traced to a
    // single cause. The ECF number is fixed here, which is why its check calls the service
    // directly.
    auto chama = [&](const std::string& pFilial, TDateTime pFim, const std::string& pArquivo) {
        return Erro([&] {
            servico.RegistrosFiscora(pFilial, "001", ini, pFim, false, "APP", "1.0", "MD5", false, false, false,
                                     nullptr, nullptr, "0206", pArquivo);
        });
    };
    const std::string prefixo = "Erro ao consultar dados na geração do Registros do PAF-ECF:\r\n";
    // A blank counts as missing, as it does for the file name and the ECF number below.
    EXPECT_EQ(chama(" ", fim, arquivo), prefixo + "Código da Filial inválido.");
    // A default TDateTime stands for a date that wasn't given.
    EXPECT_EQ(chama("001", TDateTime(), arquivo), prefixo + "Data do Final inválido.");
    EXPECT_EQ(chama("001", fim, " "), prefixo + "Nome do Arquivo inválido.");
    EXPECT_EQ(Erro([&] {
                  servico.RegistrosFiscora("001", " ", ini, fim, false, "APP", "1.0", "MD5", false, false, false,
                                           nullptr, nullptr, "0206", arquivo);
              }),
              prefixo + "Número do ECF inválido.");

    // With the view gone under its old name, the query for A2 fails in the server, after the
    // arguments have passed their checks.
    d.Exec("ALTER VIEW TV_REGISTROSFISCORA_A2 RENAME TO TV_REGISTROSFISCORA_A2_X");
    const std::string erro = chama("001", fim, arquivo);
    // Three levels in order: the service, block A and register A2.
    EXPECT_EQ(erro.rfind(prefixo + "ERRO ao gerar relatório Bloco A:\r\nERRO ao gerar relatório Registro A2:\r\n", 0),
              0u)
        << erro;
    // The server's own message is kept at the end. It names the view in lower case because
    // PostgreSQL folds unquoted names.
    EXPECT_NE(erro.find("tv_registrosfiscora_a2"), std::string::npos) << erro;
    // The failure must not leave a partly written file behind.
    EXPECT_FALSE(std::filesystem::exists(arquivo));

    // the password of the connection reaches neither an error nor a log
    EXPECT_EQ(erro.find(kSenha), std::string::npos);
    // Searches the whole tree, which includes temporary files, since TMPDIR points here.
    // Directories are skipped, and the contents are read as raw bytes.
    for (const auto& f : std::filesystem::recursive_directory_iterator(dir.Path())) {
        if (!f.is_regular_file())
            continue;
        std::ifstream in(f.path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        EXPECT_EQ(s.str().find(kSenha), std::string::npos) << f.path();
    }
}

} // namespace
