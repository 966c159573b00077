// Blocks J and R of the register file against signed rows in the private cluster.
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/dataaccess/tests/support/DavAssinados.h"
#include "fiscal/paf/generator/KVURegistrosFiscora.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/TempFile.h"
#include "shared/dao/tests/support/DaoTestDatabase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace {

using namespace korvel::test;

// Branch 001 from 01/01/2025. Block J: three NFC-e of January (the second without items, the first with
// quantities of every kind of decimals). Block R: printer 001 with one reduction Z of three totalisers, two coupons
// with items (the second paid by card without GNF; its credit voucher comes at COO 12) and one cancellation;
// printer 002 with a reduction of 2024 only; branch 002 with a printer and no reduction.
constexpr const char* Cadastro = R"(
INSERT INTO td_fil (codfil, ufloja, regesp, codcid, cgcfil, ie_fil, insmun, razsoc, datest)
     VALUES ('001', 'SP', 0, '3550308', '11222333000181', '110042490114', '12345', 'LOJA CENTRO', '2020-01-01'),
            ('002', 'SP', 0, '3550308', '11444777000161', '110042490114', '12345', 'LOJA DOIS', '2020-01-01');
INSERT INTO kv_cfg (ckpapredec, datpaf) VALUES (2, '2025-01-01');
INSERT INTO kv_cli (filcli, codcli, nomcli, numdoc, ultnom, flgtip)
     VALUES ('001', '     1', 'Ana', '12345678909', 'Souza', 0);
INSERT INTO td_med (codtab, unimed, medati, desmed) VALUES (1, 'UN', 'T', 'Unidade');
INSERT INTO kv_pro (filmat, codmat, desmat, tippro, codfps, arrtru, iiptpr, unidad)
     VALUES ('001', '   10', 'Parafuso', 0, '00', 'A', 'T', 1);
INSERT INTO kv_gra (filmat, codmat, codcor, codtam, sequen, refpro, codfis, unidad)
     VALUES ('001', '   10', '1', '1', '0000000001', '7891234567895', 'F10', 1);
INSERT INTO td_ecf (codtab, filecf, numecf, serecf, ecfmfa, ecftip, marecf, modecf, vswecf, dswecf, codori)
     VALUES (1, '001', '001', 'BE0910101000112', 'A', 'ECF-IF', 'MARCA', 'MODELO X', '01.00.00',
             '2014-03-05 10:20:30', '1'),
            (2, '001', '002', 'BE0910101000113', 'A', 'ECF-IF', 'MARCA', 'MODELO X', '01.00.00',
             '2014-03-05 10:20:30', '2'),
            (3, '002', '001', 'BE0910101000114', 'A', 'ECF-IF', 'MARCA', 'MODELO X', '01.00.00',
             '2014-03-05 10:20:30', '1');
INSERT INTO tr_ecf (codfil, numecf, cnt_rz, datope, cnt_ro, interv, cupini, cupfim, datfec, gt_ini, gt_fim, dissqn)
     VALUES ('001', '001', 1, '2025-01-20', 1, 1, 10, 12, '2025-01-20 22:00:00', 2000, 499.5, 'N'),
            ('001', '002', 1, '2024-12-20', 1, 1, 1, 1, '2024-12-20 22:00:00', 0, 0, 'N');
INSERT INTO kv_ecf (codfil, numecf, cnt_rz, totpar, datope, totali, tiptot, vlrtot, vlrbas)
     VALUES ('001', '001', 1, '01T1800', '2025-01-20', '1800', 'M', 100.5, 100.5),
            ('001', '001', 1, 'F1', '2025-01-20', 'SUBS', 'O', 20, 20),
            ('001', '001', 1, 'DT', '2025-01-20', 'DESC', 'D', -3.25, 0);
INSERT INTO kv_lid (codfil, numecf, trn_id, conccf, concoo, congnf, concdc, tipdoc, dathor, congrg, datfis, tipope)
     VALUES ('001', '001', 1, 1, 10, NULL, 0, 'RV', '2025-01-20 10:05:00', 0, '2025-01-20', 'VEN'),
            ('001', '001', 2, 2, 11, 0, 0, 'RV', '2025-01-20 11:05:00', 0, '2025-01-20', 'VEN'),
            ('001', '001', 3, NULL, 12, 5, 1, 'CC', '2025-01-20 11:06:00', 0, '2025-01-20', 'DOCECF'),
            ('001', '001', 4, 1, 10, NULL, 0, 'RV', '2025-01-20 10:06:00', 0, '2025-01-20', 'CAN');
INSERT INTO kv_ven (codfil, sequen, numecf, codser, numnot, modnot, trn_id, filcli, codcli, codusu, dathor, datfis,
                    subtot, descon, tipdes, acresc, tipacr, vlrliq, indcan, can_ad, orddes, chavea)
     VALUES ('001', '1', '001', 'CF', '1', '2D', 1, '001', '     1', '000003', '2025-01-20 10:05:00', '2025-01-20',
             20.34375, 1, 'V', 0, 'V', 19.34375, 'N', 0, 'D', NULL),
            ('001', '2', '001', 'CF', '2', '2D', 2, '001', '     1', '000003', '2025-01-20 11:05:00', '2025-01-20',
             15, 0, 'V', 0, 'V', 15, 'N', 0, 'D', NULL),
            ('001', '11', NULL, '1', ' 123 ', '65', NULL, '001', '     1', '000003', '2025-01-10 09:00:00',
             '2025-01-10', 10, 0, 'V', 0, 'V', 10, 'N', 0, 'D', '35250111222333000181650010000001231000001234'),
            ('001', '12', NULL, '1', '124', '65', NULL, '001', '     1', '000003', '2025-01-11 09:00:00',
             '2025-01-11', 5, 0, 'V', 0, 'V', 5, 'N', 0, 'D', '35250111222333000181650010000001241000001240'),
            ('001', '13', NULL, '1', '125', '65', NULL, '001', '     1', '000003', '2025-01-12 09:00:00',
             '2025-01-12', 5, 0, 'V', 0, 'V', 5, 'N', 0, 'D', '35250111222333000181650010000001251000001255');
INSERT INTO kv_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrori, vlrmov, vlrdes, vlracr,
                    totali, indcan, qtdcan, vlacan, decqtd, dec_vl, ven_dathor)
     VALUES ('001', '1', 1, '001', '   10', '1', '1', 2, 10, 20, -1, 0, '01T1800', 'N', 0, 0, 2, 2,
             '2025-01-20 10:05:00'),
            ('001', '1', 2, '001', '   10', '1', '1', 1, 0.25, 0.25, 0, 0, '01T1800', 'P', 0.125, 0, 3, 2,
             '2025-01-20 10:05:00'),
            ('001', '1', 3, '001', '   10', '1', '1', 1, 0.25, 0.25, 0, 0, '01T1800', 'P', 0.375, -0.5, 3, 2,
             '2025-01-20 10:05:00'),
            ('001', '2', 1, '001', '   10', '1', '1', 1, 15, 15, 0, 0, 'F1', 'N', 0, 0, 2, 2, '2025-01-20 11:05:00'),
            ('001', '11', 1, '001', '   10', '1', '1', 3, 1, 3, 0, 0, 'F1', 'N', 0, 0, 2, 2, '2025-01-10 09:00:00'),
            ('001', '11', 2, '001', '   10', '1', '1', 1.5, 2, 3, 0, 0, 'F1', 'N', 0, 0, 2, 2, '2025-01-10 09:00:00'),
            ('001', '11', 3, '001', '   10', '1', '1', 0.125, 8, 1, 0, 0, 'F1', 'N', 0, 0, 2, 2, '2025-01-10 09:00:00'),
            ('001', '11', 4, '001', '   10', '1', '1', 2.0005, 1, 2, 0, 0, 'F1', 'N', 0, 0, 2, 2, '2025-01-10 09:00:00'),
            ('001', '11', 5, '001', '   10', '1', '1', -1.25, 0.125, 1, 0, 0, 'F1', 'N', 0, 0, 2, 2,
             '2025-01-10 09:00:00'),
            ('001', '13', 1, '001', '   10', '1', '1', 1, 5, 5, 0, 0, 'F1', 'N', 0, 0, 2, 2, '2025-01-12 09:00:00');
INSERT INTO kv_ope (codfil, numecf, trn_id, vlrope, datope, filtef, seqtef, cartao, filusu, codusu)
     VALUES ('001', '001', 1, 20, '2025-01-20 10:05:00', NULL, NULL, NULL, '001', '000003'),
            ('001', '001', 1, -2, '2025-01-20 10:05:01', NULL, NULL, NULL, '001', '000003'),
            ('001', '001', 1, 0, '2025-01-20 10:05:02', NULL, NULL, NULL, '001', '000003'),
            ('001', '001', 2, 15, '2025-01-20 11:05:00', '001', '0000000001', 1, '001', '000003'),
            ('001', '001', 3, 0, '2025-01-20 11:06:00', NULL, NULL, NULL, '001', '000003'),
            ('001', '001', 4, -20, '2025-01-20 10:06:00', NULL, NULL, NULL, '001', '000003');
)";

// Tables whose rows Assina signs once the seed is in. A row changed afterwards without another
// Assina no longer matches its signature, which is how the tests below spoil a record.
const char* const Assinadas[] = {"TD_FIL", "KV_CLI", "TD_MED", "KV_PRO", "KV_GRA", "TD_ECF", "TR_ECF",
                                 "KV_ECF", "KV_LID", "KV_VEN", "KV_IVE", "KV_OPE", "TR_CAI"};

// Runs f and returns the message of the Exception it throws. Another exception type passes through
// and fails the test; a normal return gives a text that no expected chain begins with, so a
// missing error shows up in the comparison.
std::string Erro(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "(sem erro)";
}

// The blocks of the other builders stay empty here.
class TGeradorJR : public TRegistrosFiscora {
public:
    using TRegistrosFiscora::TRegistrosFiscora;
    // The whole-file tests reach these overrides through virtual calls, so the first seed needs no
    // rows for P, E, C and H, and the file comes out with U, A, R and J only.
    std::unique_ptr<TPAF_P> PAF_P(const TRegistroX1&) override { return std::make_unique<TPAF_P>(); }
    std::unique_ptr<TPAF_E> PAF_E(const TRegistroX1&, TKorvelList<TProdutoServico>*, TDateTime, TDateTime,
                                  bool) override {
        return std::make_unique<TPAF_E>();
    }
    std::unique_ptr<TPAF_C> PAF_C(const TRegistroX1&) override { return std::make_unique<TPAF_C>(); }
    std::unique_ptr<TPAF_H> PAF_H() override { return std::make_unique<TPAF_H>(); }
};

// googletest builds a new fixture for each test, and SetUp inserts rows with fixed keys, so the
// database must come without them. The tests count on a fresh start: they update rows and replace
// views without putting everything back. Changes go in through d, and the generator reads them
// through its own connection, lojane.
class RegistrosJR : public ::testing::Test {
protected:
    void SetUp() override {
        d.Exec(Cadastro);
        Assina();
        lojane = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
    }

    // Signs the tables' present content, so a later call also makes a changed row valid again. The
    // tests call it between stages to clear the previous damage before doing the next.
    void Assina() {
        for (const char* t : Assinadas)
            AssinaTabela(d.conn, t);
    }

    std::unique_ptr<TGeradorJR> Gerador(const std::string& pFilial = "001", const std::string& pIni = "01/01/2025",
                                        const std::string& pFim = "31/01/2025") {
        // The generator borrows the connection, so it must not be used after the fixture is gone.
        // Tests vary the branch and the two dates; the software name, the MD5 and 0206 come back
        // unchanged in the R01 fields.
        return std::make_unique<TGeradorJR>(lojane.get(), dir.Path(), "registros.txt", pFilial, pIni, pFim, "001",
                                            "11222333000181", "IE-SH", "IM-SH", "SOFTWARE", "APP", "1.0",
                                            "0123456789ABCDEF0123456789ABCDEF", "0206");
    }

    // A view of the same name that fails for the rows pFalha names.
    void Falha(const std::string& pView, const std::string& pFalha) {
        // The view is renamed and a wrapper takes its name, so the builders read the wrapper
        // unawares. It adds one column, 1 / 0 for the rows where pFalha holds and 1 / 1 for the
        // others, so PostgreSQL raises only on reaching such a row. pFalha must name its columns
        // through the alias v, and a second call on the same view needs the first one undone, as
        // the _x name is taken.
        d.Exec("ALTER VIEW " + pView + " RENAME TO " + pView + "_x; CREATE VIEW " + pView +
               " AS SELECT v.*, 1 / (CASE WHEN " + pFalha + " THEN 0 ELSE 1 END) AS falha FROM " + pView + "_x v");
    }

    TTempDirectory dir;
    DaoTestDatabase d;
    // Declared after d, so the connection closes before the test database goes away.
    std::unique_ptr<TConexaoLojaneBancoDAO> lojane;
};

TEST_F(RegistrosJR, BlockJListsTheDocumentsWithTheirItemsAndTheDecimalsOfTheirAmounts) {
    // The generator is a temporary, gone after this statement; the block it returns belongs to w
    // and has to stand without it.
    auto w = Gerador()->PAF_J();
    // Refers into w's block, so this and the references taken from it end when w is assigned again
    // below; later checks go through w.
    TRegistroJ1List& j1 = w->RegistroJ1();
    ASSERT_EQ(j1.Count(), 3);
    const TRegistroJ1& a = j1.Items(0);
    EXPECT_TRUE(a.RegistroValido);
    EXPECT_EQ(a.NUMERO_NOTA, "123"); // the blanks around it go
    EXPECT_EQ(a.SERIE_NOTA, "1");
    EXPECT_EQ(a.CNPJ, "11222333000181");
    // Only nomcli is used; the ultnom "Souza" of the same customer is left out.
    EXPECT_EQ(a.NOME_CLIENTE, "Ana");
    EXPECT_EQ(a.TIPO_DOC, "2");
    EXPECT_EQ(a.VALOR_LIQUIDO, Currency(10));
    ASSERT_EQ(a.RegistroJ2.Count(), 5);
    // The decimals come from the amount itself, with two as the least: 3 and 1.5 give 2, 0.125
    // gives 3, 2.0005 gives 4 and -1.25 gives 2. The decqtd column says 2 for all five rows, so it
    // does not decide.
    const char* casas[] = {"2", "2", "3", "4", "2"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(a.RegistroJ2.Items(i).CASAS_DECIMAIS_QTDE, casas[i]) << i;
        EXPECT_TRUE(a.RegistroJ2.Items(i).RegistroValido) << i;
    }
    EXPECT_EQ(a.RegistroJ2.Items(3).QUANTIDADE, Currency(2.0005));
    EXPECT_EQ(a.RegistroJ2.Items(4).QUANTIDADE, Currency(-1.25));
    // The unit price follows the same rule: 0.125 has three decimals although dec_vl says 2.
    EXPECT_EQ(a.RegistroJ2.Items(4).CASAS_DECIMAIS_VAL_UNIT, "3");
    EXPECT_EQ(a.RegistroJ2.Items(0).UNIDADE, "UN");
    EXPECT_EQ(a.RegistroJ2.Items(0).CODIGO_PRODUTO, "F10");
    EXPECT_EQ(a.RegistroJ2.Items(0).NUMERO_NOTA, "123");
    EXPECT_EQ(j1.Items(1).NUMERO_NOTA, "124");
    EXPECT_EQ(j1.Items(1).RegistroJ2.Count(), 0); // a document without items
    EXPECT_EQ(j1.Items(2).RegistroJ2.Count(), 1);

    // a changed sale row: its document is invalid and its items are still read, each checked on its own
    d.Exec("UPDATE KV_VEN SET VLRLIQ = 11 WHERE SEQUEN = '11'");
    // The items of all the sales share this product row, so the item of document 125 is spoilt
    // too, while the document itself, whose sale row is untouched, stays valid.
    d.Exec("UPDATE KV_PRO SET DESMAT = 'Prego'");
    w = Gerador()->PAF_J();
    const TRegistroJ1& b = w->RegistroJ1().Items(0);
    EXPECT_FALSE(b.RegistroValido);
    ASSERT_EQ(b.RegistroJ2.Count(), 5);
    EXPECT_FALSE(b.RegistroJ2.Items(0).RegistroValido);
    EXPECT_TRUE(w->RegistroJ1().Items(2).RegistroValido);
    EXPECT_FALSE(w->RegistroJ1().Items(2).RegistroJ2.Items(0).RegistroValido);

    // another branch, and a period before the first day of the program
    EXPECT_EQ(Gerador("002")->PAF_J()->RegistroJ1().Count(), 0);
    EXPECT_EQ(Gerador("001", "01/12/2024", "31/12/2024")->PAF_J()->RegistroJ1().Count(), 0);
}

TEST_F(RegistrosJR, AnErrorWhileTheItemsOfTheThirdDocumentAreReadEndsBlockJWithTheWholeChain) {
    // Only the single item of sale 13 fails, so the items of the first two documents can be read;
    // even so PAF_J must throw and not return a block with part of its documents.
    Falha("TV_REGISTROSFISCORA_J2", "v.sequen = '13'");
    const std::string erro = Erro([&] { Gerador()->PAF_J(); });
    // Each level puts its own heading before the message of the one below, from the block to J1 to
    // J2, and the database's text comes last.
    const std::string inicio = "ERRO ao gerar relatório Bloco J: \r\nERRO ao gerar relatório Registro J1: \r\n"
                               "ERRO ao gerar relatório Registro J2: \r\n";
    EXPECT_EQ(erro.rfind(inicio, 0), 0u) << erro;
    // Searched from the end of the prefix. The words are PostgreSQL's English message, so the
    // server has to run with English messages.
    EXPECT_NE(erro.find("division by zero", inicio.size()), std::string::npos) << erro;

    // The failing J2 view is still in place, yet J1 is not in this chain: without DATPAF the
    // parameters are refused before the documents are read.
    d.Exec("UPDATE KV_CFG SET DATPAF = NULL");
    EXPECT_EQ(Erro([&] { Gerador()->PAF_J(); })
                  .rfind("ERRO ao gerar relatório Bloco J: \r\nERRO ao interpretar parâmetros de entrada:\r\n"
                         "ERRO ao verificar Data do PAF-ECF:\r\n",
                         0),
              0u);
}

TEST_F(RegistrosJR, BlockRDescribesEachPrinterWithItsReductionsCouponsDocumentsAndPayments) {
    auto w = Gerador()->PAF_R();
    TRegistroR01List& r01 = w->RegistroR01();
    // Printer 002 has only a reduction of December 2024, outside the period, and is still listed,
    // with empty lists. The printer of branch 002 has no reduction and gets no record, as the end
    // of this test shows.
    ASSERT_EQ(r01.Count(), 2);
    const TRegistroR01* ecf1 = nullptr;
    const TRegistroR01* ecf2 = nullptr;
    // The order of the printers is not assumed: the serial number picks the pointer, and a
    // different serial lands in ecf2. With a count of 2, both pointers being set means that one
    // record had the first serial and one did not.
    for (const auto& r : r01)
        (r->NUM_FAB == "BE0910101000112" ? ecf1 : ecf2) = r.get();
    ASSERT_TRUE(ecf1 && ecf2);
    EXPECT_TRUE(ecf1->RegistroValido);
    EXPECT_EQ(ecf1->CNPJ, "11222333000181");
    EXPECT_EQ(ecf1->IE, "110042490114");
    EXPECT_EQ(ecf1->NOME_SH, "SOFTWARE");
    EXPECT_EQ(ecf1->COD_MD5, "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(ecf1->ER_PAF_ECF, "0206");
    EXPECT_EQ(ecf1->DT_INST_SB, EncodeDateTime(2014, 3, 5, 10, 20, 30, 0));
    EXPECT_EQ(ecf1->HR_INST_SB, ecf1->DT_INST_SB);
    EXPECT_EQ(ecf1->NUM_SEQ_ECF, 1);

    // the printer without movement in the period, with the dates given to the generator
    EXPECT_EQ(ecf2->RegistroR02().Count(), 0);
    EXPECT_EQ(ecf2->RegistroR04().Count(), 0);
    EXPECT_EQ(ecf2->DT_INI, EncodeDate(2025, 1, 1));
    EXPECT_EQ(ecf2->DT_FIN, EncodeDate(2025, 1, 31));

    // the reduction: no cash closing, so no user; the gross sales as an absolute value, the totalisers signed
    ASSERT_EQ(ecf1->RegistroR02().Count(), 1);
    const TRegistroR02& rz = ecf1->RegistroR02().Items(0);
    EXPECT_TRUE(rz.RegistroValido);
    // TR_CAI is empty here, so no user is found; the number is 0 and the missing closing does not
    // make the reduction invalid.
    EXPECT_EQ(rz.NUM_USU, 0);
    EXPECT_EQ(rz.CRZ, 1);
    EXPECT_EQ(rz.COO, 12);
    // gt_fim - gt_ini = 499.5 - 2000 = -1500.5, given without its sign.
    EXPECT_EQ(rz.VL_VBD, Currency(1500.5));
    EXPECT_EQ(rz.PAR_ECF, "N");
    ASSERT_EQ(rz.RegistroR03.Count(), 3);
    // The totalisers come by code, not in the order of insertion: 01T1800, DT, F1.
    EXPECT_EQ(rz.RegistroR03.Items(0).TOT_PARCIAL, "01T1800");
    EXPECT_EQ(rz.RegistroR03.Items(1).TOT_PARCIAL, "DT");
    EXPECT_EQ(rz.RegistroR03.Items(1).VL_ACUM, Currency(-3.25));
    for (const auto& t : rz.RegistroR03)
        EXPECT_TRUE(t->RegistroValido);

    // the coupons, their items (halves of the fourth decimal to the even one) and payments
    ASSERT_EQ(ecf1->RegistroR04().Count(), 2);
    const TRegistroR04& c1 = ecf1->RegistroR04().Items(0);
    EXPECT_TRUE(c1.RegistroValido);
    EXPECT_EQ(c1.COO, 10);
    EXPECT_EQ(c1.NUM_CONT, 1);
    EXPECT_EQ(c1.NUM_USU, 3);
    // 20.34375 lies halfway between 20.3437 and 20.3438 and goes to the one with the even last
    // digit.
    EXPECT_EQ(c1.SUB_DOCTO, Currency(20.3438));
    EXPECT_EQ(c1.NOME_CLI, "Ana");
    ASSERT_EQ(c1.RegistroR05.Count(), 3);
    EXPECT_EQ(c1.RegistroR05.Items(0).DESCTO_ITEM, Currency(1));
    EXPECT_EQ(c1.RegistroR05.Items(0).NUM_CONT, 1);
    // Cancelled quantity times the unit price of 0.25: 0.125 x 0.25 = 0.03125 goes down to the
    // even 0.0312, and 0.375 x 0.25 = 0.09375 goes up to the even 0.0938. Rounding halves upwards
    // would give 0.0313 and fail here. The products are exact in binary, so they are true halves.
    EXPECT_EQ(c1.RegistroR05.Items(1).VL_CANC, Currency(0.0312));
    EXPECT_EQ(c1.RegistroR05.Items(2).VL_CANC, Currency(0.0938));
    EXPECT_EQ(c1.RegistroR05.Items(2).VL_CANC_ACRES, Currency(0.5));
    EXPECT_EQ(c1.RegistroR05.Items(1).QTDE_CANC, Currency(0.125));
    for (const auto& i : c1.RegistroR05)
        EXPECT_TRUE(i->RegistroValido);
    // the cash, and the negative sale row as its absolute value; neither the zero row nor the cancellation
    ASSERT_EQ(c1.RegistroR07.Count(), 2);
    // Keyed by the raw amount, because the order of the two payments is not assumed; equal amounts
    // would fall on one key, so the count is asserted first.
    std::map<std::int64_t, const TRegistroR07*> pagos;
    for (const auto& p : c1.RegistroR07)
        pagos[p->VL_PAGTO.Raw()] = p.get();
    ASSERT_TRUE(pagos.count(Currency(20).Raw()) && pagos.count(Currency(2).Raw()));
    EXPECT_EQ(c1.RegistroR07.Items(0).TipoRegistroPai, "R04");
    // RegistroPai is a variant, and std::get throws unless it holds a TRegistroR04 pointer. The
    // address must be that of the coupon in the list, which would break if records were moved
    // after their payments were linked.
    EXPECT_EQ(std::get<TRegistroR04*>(c1.RegistroR07.Items(0).RegistroPai), &c1);
    EXPECT_EQ(c1.RegistroR07.Items(0).MP, "Dinheiro");

    // the card payment without GNF takes the voucher's
    const TRegistroR04& c2 = ecf1->RegistroR04().Items(1);
    ASSERT_EQ(c2.RegistroR07.Count(), 1);
    EXPECT_EQ(c2.RegistroR07.Items(0).MP, "Cartao");
    // congnf is 0 in the sale's own row, so the number comes from transaction 3, the voucher; the
    // COO stays 11, the coupon's, and does not become the voucher's 12.
    EXPECT_EQ(c2.RegistroR07.Items(0).GNF, 5);
    EXPECT_EQ(c2.RegistroR07.Items(0).COO, 11);
    EXPECT_TRUE(c2.RegistroR07.Items(0).RegistroValido);

    // the voucher itself is another document; its own payment of 0 is not listed
    ASSERT_EQ(ecf1->RegistroR06().Count(), 1);
    const TRegistroR06& cc = ecf1->RegistroR06().Items(0);
    EXPECT_EQ(cc.DENOM, "CC");
    EXPECT_EQ(cc.COO, 12);
    EXPECT_EQ(cc.GNF, 5);
    EXPECT_EQ(cc.CDC, 1);
    EXPECT_TRUE(cc.RegistroValido);
    EXPECT_EQ(cc.RegistroR07.Count(), 0);

    // a branch whose printer has no reduction has no printer record
    EXPECT_EQ(Gerador("002")->PAF_R()->RegistroR01().Count(), 0);
}

TEST_F(RegistrosJR, SpoiltRowsMarkTheirRecordsAndTheLowerLevelsAreStillBuilt) {
    // the voucher's transaction: the card payment becomes invalid, with the voucher's GNF all the same
    d.Exec("UPDATE KV_LID SET ASSINA = 'X' WHERE TRN_ID = 3");
    auto w = Gerador()->PAF_R();
    const TRegistroR01& ecf = w->RegistroR01().Items(w->RegistroR01().Items(0).NUM_SEQ_ECF == 1 ? 0 : 1);
    const TRegistroR07& cartao = ecf.RegistroR04().Items(1).RegistroR07.Items(0);
    EXPECT_EQ(cartao.GNF, 5);
    EXPECT_FALSE(cartao.RegistroValido);
    EXPECT_TRUE(ecf.RegistroR04().Items(0).RegistroR07.Items(0).RegistroValido);

    // the printer's row: every record of it is invalid and the lower lists are there
    Assina();
    // Assina has just signed the voucher's row again, so the printer's row is the only one at
    // fault. Its failure passes down to the reduction, the coupon and its items; the counts of 3
    // and 2 show that no lower record is dropped.
    d.Exec("UPDATE TD_ECF SET MODECF = 'MODELO Y' WHERE CODTAB = 1");
    w = Gerador()->PAF_R();
    const TRegistroR01& outra = w->RegistroR01().Items(w->RegistroR01().Items(0).NUM_SEQ_ECF == 1 ? 0 : 1);
    EXPECT_FALSE(outra.RegistroValido);
    ASSERT_EQ(outra.RegistroR04().Count(), 2);
    EXPECT_FALSE(outra.RegistroR04().Items(0).RegistroValido);
    EXPECT_EQ(outra.RegistroR04().Items(0).RegistroR05.Count(), 3);
    EXPECT_EQ(outra.RegistroR04().Items(0).RegistroR07.Count(), 2);
    EXPECT_FALSE(outra.RegistroR04().Items(0).RegistroR05.Items(0).RegistroValido);
    EXPECT_FALSE(outra.RegistroR02().Items(0).RegistroValido);

    // a reduction with a user checks its cash closing
    Assina();
    // The closing spans transactions 1 to 4, all those of printer 001 in the seed, and gives its
    // user to the reduction: "000007" reads as 7.
    d.Exec("INSERT INTO TR_CAI (CODFIL, SEQUEN, FILUSU, CODUSU, NUMECF, ID_INI, ID_FIM, DATOPE)"
           " VALUES ('001', '1', '001', '000007', '001', 1, 4, '2025-01-20')");
    // Assina ran before this row existed, so the table is signed once more; without it the
    // reduction would already be invalid at the first check.
    AssinaTabela(d.conn, "TR_CAI");
    w = Gerador()->PAF_R();
    const TRegistroR01& com = w->RegistroR01().Items(w->RegistroR01().Items(0).NUM_SEQ_ECF == 1 ? 0 : 1);
    EXPECT_EQ(com.RegistroR02().Items(0).NUM_USU, 7);
    EXPECT_TRUE(com.RegistroR02().Items(0).RegistroValido);
    // Changed after signing: the closing now counts against the reduction and also against the
    // voucher's R06.
    d.Exec("UPDATE TR_CAI SET CODUSU = '000008'");
    w = Gerador()->PAF_R();
    const TRegistroR01& ruim = w->RegistroR01().Items(w->RegistroR01().Items(0).NUM_SEQ_ECF == 1 ? 0 : 1);
    EXPECT_FALSE(ruim.RegistroR02().Items(0).RegistroValido);
    EXPECT_FALSE(ruim.RegistroR06().Items(0).RegistroValido);
}

TEST_F(RegistrosJR, AnErrorInTheTotalisersOfTheSecondReductionEndsBlockRWithTheWholeChain) {
    // These rows stay unsigned: a bad signature only marks a record and raises nothing, so the
    // error that ends the block is still the view's. The totalisers of reduction 1 can be read;
    // only those of reduction 2 fail.
    d.Exec("INSERT INTO TR_ECF (CODFIL, NUMECF, CNT_RZ, DATOPE, CNT_RO, CUPFIM, DATFEC, GT_INI, GT_FIM)"
           " VALUES ('001', '001', 2, '2025-01-21', 1, 20, '2025-01-21 22:00:00', 499.5, 600);"
           "INSERT INTO KV_ECF (CODFIL, NUMECF, CNT_RZ, TOTPAR, VLRTOT) VALUES ('001', '001', 2, 'F1', 100.5)");
    Falha("TV_MOVECF_R03", "v.cnt_rz = 2");
    const std::string erro = Erro([&] { Gerador()->PAF_R(); });
    const std::string inicio = "ERRO ao gerar relatório Bloco R:\r\nERRO ao gerar relatório Registro R01:\r\n"
                               "Erro ao ler MovimentacoesERRO ao gerar relatório Registro R02:\r\n"
                               "ERRO ao ler dados para Registro R02:\r\nERRO ao gerar relatório Registro R03:\r\n"
                               "ERRO ao gerar relatório Registro RegR03:\r\n";
    EXPECT_EQ(erro.rfind(inicio, 0), 0u) << erro;
    EXPECT_NE(erro.find("division by zero", inicio.size()), std::string::npos) << erro;

    // the coupons' doubled prefix
    d.Exec("DROP VIEW TV_MOVECF_R03; ALTER VIEW TV_MOVECF_R03_X RENAME TO TV_MOVECF_R03");
    // With the R03 view put back above, the second coupon is the only row that can fail.
    // PostgreSQL folds unquoted names to lower case, so the capitals here and the small letters
    // used further down name the same kind of catalogue entry.
    Falha("TV_MOVECF_R04", "v.sequen = '2'");
    const std::string cupom = Erro([&] { Gerador()->PAF_R(); });
    EXPECT_NE(cupom.find("Erro ao ler MovimentacoesERRO ao gerar relatório Registro R04:\r\n"
                         "ERRO ao gerar relatório Registro R04:\r\n"),
              std::string::npos)
        << cupom;
}

// The lines of the file the generator wrote, without their CR LF.
std::vector<std::string> LinhasDoArquivo(const std::string& pCaminho) {
    // Binary mode, so that no platform turns CR LF into a bare line feed before the search below.
    std::ifstream f(pCaminho, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    std::vector<std::string> linhas;
    std::string texto = s.str();
    // Cuts one line off the front per turn. Text after the last CR LF is not returned; the tests
    // that care about it loop over the file themselves and check the remainder.
    for (size_t i; (i = texto.find("\r\n")) != std::string::npos; texto.erase(0, i + 2))
        linhas.push_back(texto.substr(0, i));
    return linhas;
}

TEST_F(RegistrosJR, AnItemWhoseCounterReadsZeroWritesZeroAndThePrinterKeepsTheDatesGiven) {
    // the view's counter of the items made 0, the coupon's left
    std::string def = d.Texto("SELECT pg_get_viewdef('tv_movecf_r05')");
    // The definition is the text PostgreSQL prints back, so the column is looked for in that
    // spelling; if it is not found, the test stops here and does not run on an unchanged view.
    const size_t p = def.find("ven.numnot,");
    ASSERT_NE(p, std::string::npos) << def;
    // 11 is the length of "ven.numnot,". CREATE OR REPLACE VIEW accepts the existing columns only
    // with the same names and types in the same order, hence the cast to varchar(10) and the
    // alias.
    def.replace(p, 11, "'0'::character varying(10) AS numnot,");
    d.Exec("CREATE OR REPLACE VIEW tv_movecf_r05 AS " + def);
    std::string cnpj;
    // Starts a month before DATPAF, 2025-01-01, so that the dates given and the period in use
    // differ.
    Gerador("001", "01/12/2024", "31/01/2025")->GeraTXT_RegistrosFiscora(cnpj, false, false, false, nullptr, nullptr);
    int itens = 0;
    for (const std::string& l : LinhasDoArquivo(dir.Path() + "registros.txt")) {
        // In R04 the counter stands at offset 46 and the COO at 55; in R05 the two are the other
        // way round. COO 10 picks the first coupon.
        if (l.rfind("R04", 0) == 0 && l.substr(55, 9) == "000000010") {
            EXPECT_EQ(l.substr(46, 9), "000000001") << l;
        }
        if (l.rfind("R05", 0) == 0 && l.substr(46, 9) == "000000010") {
            EXPECT_EQ(l.substr(55, 9), "000000000") << l;
            ++itens;
        }
        // the period starts at the program's first day, the printer's dates are those given
        if (l.rfind("R01", 0) == 0) {
            EXPECT_EQ(l.substr(290, 16), "2024120120250131") << l;
        }
    }
    // Coupon 10 has three items; without this count the checks above would pass on a file with no
    // R05 line.
    EXPECT_EQ(itens, 3);
}

// Each line's width against its register's layout, every line ends in CR LF, and J and R come in their places.
TEST_F(RegistrosJR, TheFileCarriesBlocksRAndJInTheirWidthsAndPlaces) {
    auto g = Gerador();
    std::string cnpj;
    g->GeraTXT_RegistrosFiscora(cnpj, false, false, false, nullptr, nullptr);
    std::ifstream f(dir.Path() + "registros.txt", std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    std::string texto = s.str();
    // Windows-1252 leaves five bytes undefined
    EXPECT_EQ(texto.find_first_of("\x81\x8d\x8f\x90\x9d"), std::string::npos);
    // Widths are in bytes and leave out the CR LF. They equal characters because the file is in a
    // one-byte code page: an accented letter written in UTF-8 would make its line one byte longer.
    const std::map<std::string, size_t> larguras = {{"J1", 208},  {"J2", 257},  {"R01", 310}, {"R02", 104}, {"R03", 72},
                                                    {"R04", 197}, {"R05", 274}, {"R06", 87},  {"R07", 112}};
    std::vector<std::string> ordem;
    std::map<std::string, int> quantos;
    for (size_t i; (i = texto.find("\r\n")) != std::string::npos; texto.erase(0, i + 2)) {
        const std::string linha = texto.substr(0, i);
        EXPECT_EQ(linha.find('\n'), std::string::npos);
        const std::string tipo = linha.substr(0, linha[0] == 'R' ? 3 : 2);
        // Keeps a letter only when it changes, so a block split in two or out of place would show
        // as an extra or misplaced letter.
        if (ordem.empty() || ordem.back() != tipo.substr(0, 1))
            ordem.push_back(tipo.substr(0, 1));
        ++quantos[tipo];
        if (auto l = larguras.find(tipo); l != larguras.end()) {
            EXPECT_EQ(linha.size(), l->second) << linha;
        }
    }
    // The loop has erased each line with its CR LF; anything left is a last line without one.
    EXPECT_TRUE(texto.empty()) << "linha sem CR LF";
    EXPECT_EQ(ordem, (std::vector<std::string>{"U", "A", "R", "J"}));
    EXPECT_EQ(quantos["R01"], 2);
    EXPECT_EQ(quantos["R05"], 4);
    EXPECT_EQ(quantos["R07"], 3);
    EXPECT_EQ(quantos["J1"], 3);
    EXPECT_EQ(quantos["J2"], 6);
}

// Rows for the other blocks beside this file's: a price, a stock movement, a pending fuelling, a change handed on,
// a seal replaced, a cash opening and one DAV with its item and change log.
constexpr const char* OutrosBlocos = R"(
UPDATE kv_pro SET signat = 0;
INSERT INTO kv_tpr (codfil, codpre, despre) VALUES ('001', 1, 'VAREJO');
INSERT INTO td_icm (codtab, resicm) VALUES (1, 18);
INSERT INTO kv_iuf (filmat, codmat, estado, regesp, subtri, resicm) VALUES ('001', '   10', 'SP', 0, '0', 1);
INSERT INTO kv_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov)
     VALUES ('001', 1, '001', '   10', '1', '1', 10);
INSERT INTO td_mul (codtab, desmul, mulati) VALUES (1, 'LOJA', 'T');
INSERT INTO tr_mov (codfil, filmat, codmat, codcor, codtam, codmul, datmov, salant, qtdven, qtdcom, venfis)
     VALUES ('001', '001', '   10', '1', '1', 1, '2025-01-20', 4, 1, 0, 0);
INSERT INTO kv_pro (filmat, codmat, desmat, tippro, arrtru, iiptpr, signat)
     VALUES ('001', '   90', 'GASOLINA COMUM', 0, 'A', 'T', 0);
INSERT INTO td_tan (codtab, tanque, grafil, gracod) VALUES (1, 2, '001', '   90');
INSERT INTO td_bom (codtab, numbom) VALUES (1, '3');
INSERT INTO td_bic (codtab, codbom, seqbom, seqfil) VALUES (1, 1, 4, 5);
INSERT INTO kv_aba (codfil, codaba, encini, encfim, flgest, codtan, codbom, codbic, volabs, databe)
     VALUES ('001', '0000000001', '1234,56', '1240,00', 'P', 1, 1, 1, 5.44, '2025-01-10 08:00:00');
INSERT INTO kv_trc (codfil, numecf, trn_id, dattrc, vlrtrc, cnpj_cred_cartao, titulo_capitalizacao,
                    cpf_adquirente_doador, cnpj_entidade_receb_doacao, filcli, codcli)
     VALUES ('001', '001', 1, '2025-01-20 10:05:00', 1.5, '11.444.777/0001-61', NULL, NULL, NULL, '001', '     1');
INSERT INTO kv_lac (codfil, sequen, codbic, tipman, motapl, cnpres, cpftec, datapl, numlac, encini, encfim, fillac,
                    seqlac)
     VALUES ('001', '1', 1, 'P', 'Instalação', '11444777000161', '12345678909', '2025-01-16 08:00:00', 'LACRE-0001',
             0, 0, NULL, NULL),
            ('001', '2', 1, 'P', 'Troca da placa', '11444777000161', '12345678909', '2025-01-20 09:30:00',
             'LACRE-0002', 1234.5, 1250.25, '001', '1');
INSERT INTO kv_lid (codfil, numecf, trn_id, tipdoc, dathor, datfis, tipope)
     VALUES ('001', '001', 5, 'CN', '2025-01-15 08:00:00', '2025-01-15', 'CXABRE');
INSERT INTO kv_orc (codfil, tipped, numped, numped_paf, ped_em, vlrtot, codemp, filcli, codcli, numecf, cooorc, flgest,
                    aprova, aprcli, tipent)
     VALUES ('001', 'O', '00000101', '0000000000101', '2025-01-20 10:00:00', 21, 0, '001', '     1', '001', 555, 'A',
             'A', '1', '0');
INSERT INTO kv_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, vlrite, descon, vlrpgt,
                    flgest, numite_paf, datinc)
     VALUES ('001', 'O', '00000101', 1, '001', '   10', '1', '1', 2, 10.5, -1, 21, 'A', 1, '2025-01-20 10:01:00');
INSERT INTO tl_ior_paf (codtab, codfil, tipped, numped, numite, tiplog, indcan, filmat, codmat, codcor, codtam, qtdite,
                        vlrite, descon, vlrpgt, datope)
     VALUES (1, '001', 'O', '00000101', 1, 'I', 'F', '001', '   10', '1', '1', 2, 10.5, -1, 21, '2025-01-20 10:01:00');
)";

// With every builder in place, a month of one printer fills every block, in the file's fixed order.
TEST_F(RegistrosJR, EveryBlockOfTheFileHasItsRecords) {
    // Added after SetUp has signed the first seed, and its first statement changes kv_pro, so both
    // signings have to follow it.
    d.Exec(OutrosBlocos);
    Assina();
    AssinaTabelasDav(d.conn);
    // The class itself, not TGeradorJR: the P, E, C and H builders run against the database here.
    TRegistrosFiscora g(lojane.get(), dir.Path(), "registros.txt", "001", "01/01/2025", "31/01/2025", "001",
                        "11222333000181", "IE-SH", "IM-SH", "SOFTWARE", "APP", "1.0",
                        "0123456789ABCDEF0123456789ABCDEF", "0206");
    std::string cnpj;
    g.GeraTXT_RegistrosFiscora(cnpj, true, true, true, nullptr, nullptr);
    std::ifstream f(dir.Path() + "registros.txt", std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    std::string texto = s.str();
    std::vector<std::string> blocos;
    std::set<std::string> registros;
    for (size_t i; (i = texto.find("\r\n")) != std::string::npos; texto.erase(0, i + 2)) {
        const std::string linha = texto.substr(0, i);
        if (blocos.empty() || blocos.back() != linha.substr(0, 1))
            blocos.push_back(linha.substr(0, 1));
        registros.insert(linha.substr(0, linha[0] == 'R' ? 3 : 2));
    }
    EXPECT_TRUE(texto.empty()) << "linha sem CR LF";
    EXPECT_EQ(blocos, (std::vector<std::string>{"U", "A", "P", "E", "D", "B", "C", "H", "R", "J"}));
    for (const char* r : {"U1",  "A2",  "P2",  "E2",  "E3",  "D2",  "D3",  "D4", "B2", "C2",
                          "R01", "R02", "R03", "R04", "R05", "R06", "R07", "J1", "J2", "H2"})
        EXPECT_EQ(registros.count(r), 1u) << r;
}

} // namespace
