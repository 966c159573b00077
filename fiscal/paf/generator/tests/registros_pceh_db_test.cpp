// Blocks P, C, E and H of the register file against signed rows of a real database.
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/dataaccess/tests/support/DavAssinados.h"
#include "fiscal/paf/generator/KVURegistrosFiscora.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "shared/dao/tests/support/DaoTestDatabase.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace korvel::test;

// Branch 001 in SP, prices with two decimals, the PAF-ECF in use from 01/01/2025.
constexpr const char* Base = R"(
INSERT INTO td_fil (codfil, ufloja, regesp, codcid, cgcfil, ie_fil, insmun, razsoc, datest)
     VALUES ('001', 'SP', 0, '3550308', '11222333000181', '110042490114', '12345', 'LOJA CENTRO', '2020-01-01');
INSERT INTO kv_cfg (ckpapredec, datpaf) VALUES (2, '2025-01-01');
INSERT INTO td_med (codtab, unimed, medati) VALUES (1, 'UN', 'T'), (2, 'LT', 'T');
INSERT INTO td_icm (codtab, resicm) VALUES (1, 18), (2, 0);
INSERT INTO td_iss (codtab, resiss) VALUES (1, 5);
INSERT INTO td_ipi (codtab, resipi) VALUES (1, 10);
INSERT INTO td_ecf (codtab, filecf, numecf, serecf, ecfmfa, ecftip, marecf, modecf, vswecf, dswecf, codori)
     VALUES (1, '001', '001', 'BE0910101000112', 'A', 'ECF-IF', 'MARCA', 'MODELO X', '01.00.00', '2020-01-02', '1'),
            (2, '001', '002', 'BE0910101000999', 'B', 'ECF-IF', 'OUTRA', 'MODELO Y', '01.00.00', '2020-01-02', '1');
)";

// The price list: goods under ICMS (with IPI), under substitution, services with and without a city tax, an
// inactive cell and a price of zero, in price table 1.
constexpr const char* Precos = R"(
INSERT INTO kv_tpr (codfil, codpre, despre) VALUES ('001', 1, 'VAREJO');
INSERT INTO kv_pro (filmat, codmat, desmat, tippro, arrtru, iiptpr, signat, codces, codncm, resipi) VALUES
    ('001', '   10', 'Parafuso', 0, 'A', 'T', 0, '1234567', '73181500', 1),
    ('001', '   11', 'Cerveja', 0, 'T', 'P', 0, NULL, '22030000', NULL),
    ('001', '   20', 'Montagem', 1, 'A', 'P', 0, NULL, NULL, NULL),
    ('001', '   21', 'Entrega', 1, 'A', 'P', 0, NULL, NULL, NULL),
    ('001', '   30', 'Inativo', 0, 'A', 'T', 0, NULL, NULL, NULL),
    ('001', '   31', 'Sem preco', 0, 'A', 'T', 0, NULL, NULL, NULL);
INSERT INTO kv_gra (filmat, codmat, codcor, codtam, sequen, refpro, codfis, unidad, graati) VALUES
    ('001', '   10', '1', '1', '0000000010', 'R10', '1234567890123456', 1, 'T'),
    ('001', '   11', '1', '1', '0000000011', 'R11', 'P11', 1, 'T'),
    ('001', '   20', '1', '1', '0000000020', 'R20', 'P20', 1, 'T'),
    ('001', '   21', '1', '1', '0000000021', 'R21', 'P21', 1, 'T'),
    ('001', '   30', '1', '1', '0000000030', 'R30', 'P30', 1, 'F'),
    ('001', '   31', '1', '1', '0000000031', 'R31', 'P31', 1, 'T');
INSERT INTO kv_iuf (filmat, codmat, estado, regesp, subtri, resicm) VALUES
    ('001', '   10', 'SP', 0, '0', 1), ('001', '   11', 'SP', 0, '3', 1), ('001', '   20', 'SP', 0, '0', 2),
    ('001', '   21', 'SP', 0, '0', 2), ('001', '   30', 'SP', 0, '0', 1), ('001', '   31', 'SP', 0, '0', 1);
INSERT INTO kv_imu (filmat, codmat, codcid, resiss) VALUES ('001', '   20', '3550308', 1);
INSERT INTO kv_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov) VALUES
    ('001', 1, '001', '   10', '1', '1', 10), ('001', 1, '001', '   11', '1', '1', 4.5),
    ('001', 1, '001', '   20', '1', '1', 50), ('001', 1, '001', '   21', '1', '1', 15),
    ('001', 1, '001', '   30', '1', '1', 1), ('001', 1, '001', '   31', '1', '1', 0);
)";

// Fuellings of January: pending, sold on a coupon (two live items, one cancelled), sold on an invoice, a
// calibration, an unknown state, and one of a tank that does not exist.
constexpr const char* Abastecimentos = R"(
INSERT INTO kv_pro (filmat, codmat, desmat, tippro, arrtru, iiptpr, signat)
     VALUES ('001', '   90', 'GASOLINA COMUM ADITIVADA', 0, 'A', 'T', 0);
INSERT INTO td_tan (codtab, tanque, grafil, gracod) VALUES (1, 2, '001', '   90');
INSERT INTO td_bom (codtab, numbom) VALUES (1, '3');
INSERT INTO td_bic (codtab, codbom, seqbom, seqfil) VALUES (1, 1, 4, 5), (12345, 1, 6, 7);
INSERT INTO kv_aba (codfil, codaba, encini, encfim, flgest, codtan, codbom, codbic, volabs, databe) VALUES
    ('001', '0000000001', '1234,56', '1240,00', 'P', 1, 1, 1, 5.44, '2025-01-10 08:00:00'),
    ('001', '0000000002', '1240,00', '1250,50', 'C', 1, 1, 1, 10.5, '2025-01-11 09:00:00'),
    ('001', '0000000003', '1250,50', '1260,00', 'N', 1, 1, 1, 9.5, '2025-01-12 10:00:00'),
    ('001', '0000000004', '1260,00', '1270,00', 'A', 1, 1, 1, 10, '2025-01-13 11:00:00'),
    ('001', '0000000005', '1270,00', '1271,00', 'X', 1, 1, 1, 1, '2025-01-14 12:00:00'),
    ('001', '0000000006', '1271,00', '1272,00', 'P', 99, 1, 1, 1, '2025-01-15 13:00:00'),
    ('001', '0000000007', '1272,00', '1273,00', 'P', 1, 1, 1, 1, '2024-12-20 13:00:00');
INSERT INTO kv_ven (codfil, sequen, numecf, codser, numnot, flgest, dathor)
     VALUES ('001', '1', '001', 'CF', '001234', 'A', '2025-01-11 09:05:00'),
            ('001', '2', '001', 'NF', '001234', 'A', '2025-01-12 10:05:00');
INSERT INTO kv_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, sitmov, codaba, ven_dathor)
     VALUES ('001', '1', 1, '001', '   90', '1', '1', 5, 30, 'A', '0000000002', '2025-01-11 09:05:00'),
            ('001', '1', 2, '001', '   90', '1', '1', 5.5, 33, 'A', '0000000002', '2025-01-11 09:05:00'),
            ('001', '1', 3, '001', '   90', '1', '1', 1, 6, 'C', '0000000002', '2025-01-11 09:05:00'),
            ('001', '2', 1, '001', '   90', '1', '1', 9.5, 57, 'A', '0000000003', '2025-01-12 10:05:00');
)";

// Stock kinds 1 and 3 active, 2 not. Product 40 has two colours of one fiscal code, 41 two codes alike in their
// first 14 characters, 42 only a movement of today; 43 to 46 are a kit, an inactive cell, a service and a
// product with a negative version.
constexpr const char* Estoque = R"(
INSERT INTO td_mul (codtab, desmul, mulati) VALUES (1, 'LOJA', 'T'), (2, 'AVARIA', 'F'), (3, 'DEPOSITO', 'T');
INSERT INTO kv_pro (filmat, codmat, desmat, tippro, arrtru, iiptpr, signat, codces, codncm) VALUES
    ('001', '   40', 'Tinta', 0, 'A', 'T', 0, '1234567', '32091000'),
    ('001', '   41', 'Cola', 0, 'A', 'T', 0, NULL, NULL),
    ('001', '   42', 'Lixa', 0, 'A', 'T', 0, NULL, NULL),
    ('001', '   43', 'Kit', 0, 'A', 'T', 0, NULL, NULL),
    ('001', '   44', 'Inativa', 0, 'A', 'T', 0, NULL, NULL),
    ('001', '   45', 'Servico', 1, 'A', 'T', 0, NULL, NULL),
    ('001', '   46', 'Apagado', 0, 'A', 'T', -1, NULL, NULL);
INSERT INTO kv_gra (filmat, codmat, codcor, codtam, sequen, refpro, codfis, unidad, graati) VALUES
    ('001', '   40', '1', '1', '0000000401', 'R401', 'E40', 2, 'T'),
    ('001', '   40', '2', '1', '0000000402', 'R402', 'E40', 2, 'T'),
    ('001', '   41', '1', '1', '0000000411', 'R411', 'ABCDEFGHIJKLMN1', 1, 'T'),
    ('001', '   41', '2', '1', '0000000412', 'R412', 'ABCDEFGHIJKLMN2', 1, 'T'),
    ('001', '   42', '1', '1', '0000000421', 'R421', 'E42', 1, 'T'),
    ('001', '   43', '1', '1', '0000000431', 'R431', 'E43', 1, 'T'),
    ('001', '   44', '1', '1', '0000000441', 'R441', 'E44', 1, 'F'),
    ('001', '   45', '1', '1', '0000000451', 'R451', 'E45', 1, 'T'),
    ('001', '   46', '1', '1', '0000000461', 'R461', 'E46', 1, 'T');
INSERT INTO kv_kit (filmat, codmat, codcor, codtam, sequen, filite, codite, corite, tamite, qtdite)
     VALUES ('001', '   43', '1', '1', 1, '001', '   40', '1', '1', 2);
INSERT INTO tr_mov (codfil, filmat, codmat, codcor, codtam, codmul, datmov, salant, qtdven, qtdcom, qtdout, venfis)
SELECT '001', '001', c.codmat, c.codcor, '1', c.codmul, c.datmov, c.salant, c.qtdven, c.qtdcom, NULL, c.venfis
  FROM (VALUES ('   40', '1', 1, DATE '2025-01-20', 4, 1, 0, 0), ('   40', '1', 1, DATE '2025-01-05', 90, 0, 0, 0),
               ('   40', '1', 1, DATE '2025-02-05', 50, 0, 0, 0), ('   40', '2', 1, DATE '2025-01-25', 2, 0.5, 1, 0),
               ('   40', '1', 2, DATE '2025-01-20', 100, 0, 0, 0), ('   41', '1', 1, DATE '2025-01-20', 1, 0, 0, 0),
               ('   41', '2', 3, DATE '2025-01-21', 2, 0, 0, 0), ('   43', '1', 1, DATE '2025-01-20', 5, 0, 0, 0),
               ('   44', '1', 1, DATE '2025-01-20', 5, 0, 0, 0), ('   45', '1', 1, DATE '2025-01-20', 5, 0, 0, 0),
               ('   46', '1', 1, DATE '2025-01-20', 5, 0, 0, 0))
       AS c (codmat, codcor, codmul, datmov, salant, qtdven, qtdcom, venfis);
INSERT INTO tr_mov (codfil, filmat, codmat, codcor, codtam, codmul, datmov, salant)
     VALUES ('001', '001', '   42', '1', '1', 1, TRUNC(Agora()), 7);
INSERT INTO tr_ecf (codfil, numecf, cnt_rz) VALUES ('001', '001', 1), ('001', '002', 1);
INSERT INTO kv_lid (codfil, numecf, trn_id, tipdoc, dathor, datfis, tipope) VALUES
    ('001', '001', 1, 'CN', '2025-01-15 08:00:00', '2025-01-15', 'CXABRE'),
    ('001', '001', 2, 'CN', '2025-01-30 10:00:00', '2025-01-30', 'CXABRE'),
    ('001', '002', 3, 'CN', '2025-01-30 08:00:00', '2025-01-30', 'CXABRE'),
    ('001', '001', 4, 'CN', '2025-02-02 08:00:00', '2025-02-02', 'CXABRE'),
    ('001', '001', 5, 'RV', '2025-01-31 09:00:00', '2025-01-31', 'VEN');
)";

// Two coupons of 20/01 whose change went on: one to a card company, one given to an entity (a title number that
// is no number, a CPF and CNPJ with blanks around them).
constexpr const char* Trocos = R"(
INSERT INTO kv_cli (filcli, codcli, nomcli, numdoc, ultnom, flgtip) VALUES ('001', '     1', 'Ana', '12345678909', 'Souza', 0);
INSERT INTO kv_lid (codfil, numecf, trn_id, conccf, concoo, congnf, concdc, tipdoc, dathor, congrg, datfis, tipope)
     VALUES ('001', '001', 101, 11, 21, 31, 0, 'RV', '2025-01-20 10:05:00', 0, '2025-01-20', 'VEN'),
            ('001', '001', 102, 12, 22, 32, 0, 'RV', '2025-01-20 11:05:00', 0, '2025-01-20', 'VEN'),
            ('001', '001', 103, 13, 23, 33, 0, 'RV', '2024-12-20 11:05:00', 0, '2024-12-20', 'VEN');
INSERT INTO kv_ope (codfil, numecf, trn_id, vlrope, datope, filusu, codusu)
     VALUES ('001', '001', 101, 10.5, '2025-01-20 10:05:00', '001', '000001'),
            ('001', '001', 102, 5.25, '2025-01-20 11:05:00', '001', '000001'),
            ('001', '001', 103, 1, '2024-12-20 11:05:00', '001', '000001');
INSERT INTO kv_trc (codfil, numecf, trn_id, dattrc, vlrtrc, cnpj_cred_cartao, titulo_capitalizacao,
                    cpf_adquirente_doador, cnpj_entidade_receb_doacao, filcli, codcli)
     VALUES ('001', '001', 101, '2025-01-20 10:05:00', 1.5, '11.444.777/0001-61', NULL, NULL, NULL, '001', '     1'),
            ('001', '001', 102, '2025-01-20 11:05:00', 0.3333, NULL, 'ABC', ' 12345678909 ', ' 11444777000161 ',
             '001', '     1'),
            ('001', '001', 103, '2024-12-20 11:05:00', 2, NULL, '77', NULL, NULL, '001', '     1');
)";

// Runs f and hands back the message of the Exception it throws. Without a throw the result is
// "(sem erro)", which matches no expected text, so a call that wrongly succeeds fails the
// comparison and shows why. Exceptions of other types are not caught here and end the test.
std::string Erro(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "(sem erro)";
}

// Returns the lines by value, so they outlive the block they were written by.
std::vector<std::string> Linhas(const TACBrTXTClass& t) {
    return t.Conteudo().Items();
}

// Each test gets its own database with the Base rows. The test then inserts its rows, calls
// Assina, and may change rows afterwards to leave their signatures stale. The generator reads the
// same database through lojane, while the tests write through d.
class RegistrosPCEH : public ::testing::Test {
protected:
    void SetUp() override {
        d.Exec(Base);
        // A second connection to the database d has made; the generators work on this one. It can
        // only be opened once d exists and Base has run.
        lojane = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
        // The same data as the branch row in Base. The tests pass x1 to whole blocks or copy it
        // into a header record by hand.
        x1.UF = "SP";
        x1.CNPJ = "11222333000181";
        x1.IE = "110042490114";
        x1.IM = "12345";
        x1.RAZAOSOCIAL = "LOJA CENTRO";
    }

    // Signs every row of the signed tables the four blocks read, as the back office does.
    void Assina() {
        // A signature covers the row as it stands at this moment, so rows inserted or changed
        // later need another call or they no longer check. Tables outside this list, such as
        // KV_TRC, TR_ECF or TD_MUL, get no signature here.
        for (const char* t :
             {"TD_FIL", "TD_MED", "TD_ICM", "TD_ISS", "TD_ECF", "KV_PRO", "KV_GRA", "KV_IUF", "KV_IMU", "KV_PRE",
              "TD_TAN", "TD_BOM", "TD_BIC", "KV_ABA", "KV_VEN", "KV_IVE", "TR_MOV", "KV_LID", "KV_CLI", "KV_OPE"})
            AssinaTabela(d.conn, t);
    }

    // Makes a fresh generator for branch 001, with January 2025 as the period unless the caller
    // gives other dates, written dd/mm/yyyy.
    std::unique_ptr<TRegistrosFiscora> Gerador(const std::string& pIni = "01/01/2025",
                                               const std::string& pFim = "31/01/2025") {
        // The generator gets a plain pointer to the connection; the fixture stays the owner, so no
        // generator may be kept beyond the test.
        return std::make_unique<TRegistrosFiscora>(lojane.get(), "/tmp/", "registros.txt", "001", pIni, pFim, "001",
                                                   "11222333000181", "", "", "SOFTWARE", "APP", "1.0", "MD5", "0206");
    }

    // The P2 lines of the price list, by merchandise code.
    std::map<std::string, std::string> LinhasP2(bool pNaThread = false) {
        TPAF_P p;
        // PAF_P2 is called on its own here, not through PAF_P, so the header is filled by hand.
        // The cast to the base type copies just the X1 part of the P1 record.
        static_cast<TRegistroX1&>(p.RegistroP1()) = x1;
        Gerador()->PAF_P2(p.RegistroP2(), pNaThread);
        p.WriteRegistroP2();
        std::map<std::string, std::string> linhas;
        // The code stands at offset 16 and is 14 characters wide, blanks included, so short codes
        // must be looked up through Codigo. Two lines with one code would collapse into a single
        // entry: the size of the map counts codes, not lines.
        for (const std::string& l : Linhas(p))
            linhas[l.substr(16, 14)] = l;
        return linhas;
    }

    // Members are destroyed in reverse order, so lojane closes before d goes. Declared the other
    // way round, the connection would outlive its database.
    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> lojane;
    TRegistroX1 x1;
};

// Brings a code to the width of the field in the file: "P11" becomes P11 and 11 blanks. Longer
// codes would be cut to 14.
std::string Codigo(const char* p) {
    std::string c(p);
    c.resize(14, ' ');
    return c;
}

// Reads the P2 lines by fixed offsets, so a field that changes its width shifts the ones after it
// and breaks several checks at once.
TEST_F(RegistrosPCEH, ThePriceListGivesTaxSituationRateAndPriceWithItsIpi) {
    d.Exec(Precos);
    Assina();
    std::map<std::string, std::string> p2 = LinhasP2();
    ASSERT_EQ(p2.size(), 4u); // neither the inactive cell nor the price of zero
    // the fiscal code of 16 characters is cut to 14; ICMS 18 %, and the price of 10,00 with an IPI of 10 %
    const std::string& parafuso = p2.at("12345678901234");
    ASSERT_EQ(parafuso.size(), 120u);
    // CEST 1234567 and NCM 73181500 stand side by side, 7 and 8 digits.
    EXPECT_EQ(parafuso.substr(30, 15), "123456773181500");
    EXPECT_EQ(parafuso.substr(95, 6), "UN    ");
    // A and T are the arrtru and iiptpr of the product; the last T, at offset 103, is the tax
    // situation that the cases below read alone.
    EXPECT_EQ(parafuso.substr(101, 3), "ATT");
    // Rates carry two implied decimals: 18 % is 1800.
    EXPECT_EQ(parafuso.substr(104, 4), "1800");
    // Prices are in hundredths on 12 digits: 10,00 plus 10 % is 11,00, hence 1100.
    EXPECT_EQ(parafuso.substr(108, 12), "000000001100");
    // substitution, then services with and without a city tax (both valid)
    struct TCaso {
        const char* Codigo;
        const char* St;
        const char* Aliq;
    };
    for (const TCaso& c : {TCaso{"P11", "F", "0000"}, TCaso{"P20", "S", "0500"}, TCaso{"P21", "I", "0000"}}) {
        const std::string& l = p2.at(Codigo(c.Codigo));
        EXPECT_EQ(l.substr(103, 1), c.St) << c.Codigo;
        EXPECT_EQ(l.substr(104, 4), c.Aliq) << c.Codigo;
        EXPECT_EQ(l.substr(95, 6), "UN    ") << c.Codigo;
    }
    // This product has no IPI row, so 4,50 goes out unchanged as 450 hundredths.
    EXPECT_EQ(p2.at(Codigo("P11")).substr(108, 12), "000000000450");
}

// Every row is signed first and two are spoilt afterwards. The records must still be written, with
// the mark in the unit field as the sole sign of the stale row.
TEST_F(RegistrosPCEH, AStaleRowMarksItsPriceRecordInTheUnit) {
    d.Exec(Precos);
    Assina();
    // the grade cell changed after signing; its price row still checks
    d.Exec("UPDATE KV_GRA SET REFPRO = 'OUTRA' WHERE CODMAT = '   11'");
    // a spoilt ICMS rate: goods that use it are invalid, a service does not read it
    d.Exec("UPDATE TD_ICM SET ASSINA = 'X' || ASSINA WHERE CODTAB = 1");
    std::map<std::string, std::string> p2 = LinhasP2();
    EXPECT_EQ(p2.at(Codigo("P11")).substr(95, 6), "UN????");
    EXPECT_EQ(p2.at("12345678901234").substr(95, 6), "UN????");
    // The kv_iuf rows of both services name rate 2, so the spoilt row 1 does not touch them.
    EXPECT_EQ(p2.at(Codigo("P20")).substr(95, 6), "UN    ");
    EXPECT_EQ(p2.at(Codigo("P21")).substr(95, 6), "UN    ");
}

// A branch without price tables is an error, not an empty block P.
TEST_F(RegistrosPCEH, WithoutPriceTablesBlockPFails) {
    d.Exec(Precos);
    d.Exec("DELETE FROM KV_PRE; DELETE FROM KV_TPR");
    // Each level puts its own line in front of the message from below, so it reads from block to
    // record to lookup, with the cause last. The text holds nothing from the database server and
    // can be compared whole.
    EXPECT_EQ(Erro([&] { Gerador()->PAF_P(x1); }), "ERRO ao gerar relatório Bloco P:\r\n"
                                                   "ERRO ao gerar relatório Registro P2:\r\n"
                                                   "ERRO ao buscar tabelas de preço:\r\n"
                                                   "ERRO ao buscar tabelas de preço:\r\n"
                                                   "Nenhum dado encontrado!");
}

// Splitting the work among threads must change neither the content of a line nor its validity
// mark. The 1000 extra cells belong to product 10 and are told apart by codtam 2, with fiscal
// codes G000001 to G001000 and prices in a second price table.
TEST_F(RegistrosPCEH, ThousandPriceRowsGiveTheSameLinesWithWorkersAsOnOneThread) {
    d.Exec(Precos);
    d.Exec("INSERT INTO kv_tpr (codfil, codpre, despre) VALUES ('001', 2, 'ATACADO');"
           "INSERT INTO kv_gra (filmat, codmat, codcor, codtam, sequen, refpro, codfis, unidad, graati)"
           " SELECT '001', '   10', CAST(n AS VARCHAR), '2', LPAD(CAST(n AS VARCHAR), 10, '0'), 'G' || n,"
           "        'G' || LPAD(CAST(n AS VARCHAR), 6, '0'), 1, 'T' FROM generate_series(1, 1000) n;"
           "INSERT INTO kv_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov)"
           " SELECT '001', 2, filmat, codmat, codcor, codtam, 1 + CAST(codcor AS INTEGER) / 100.0 FROM kv_gra"
           "  WHERE codtam = '2'");
    Assina();
    // every seventh cell changed after signing
    d.Exec("UPDATE KV_GRA SET REFPRO = 'X' WHERE CODTAM = '2' AND CAST(CODCOR AS INTEGER) % 7 = 0");
    // Called without an argument, PAF_P2 may use workers; with true, as on the next line, it stays
    // on the calling thread.
    const std::map<std::string, std::string> trabalhadores = LinhasP2();
    const std::map<std::string, std::string> naThread = LinhasP2(true);
    // The 1000 new cells and the 4 sellable ones of the basic price list.
    EXPECT_EQ(trabalhadores.size(), 1004u);
    // Both maps are sorted by code, so this compares the lines themselves and not the order in
    // which they were written.
    EXPECT_EQ(trabalhadores, naThread);
    int marcados = 0;
    for (const auto& [codigo, linha] : trabalhadores)
        marcados += linha.substr(95, 6) == "UN????";
    // The multiples of 7 up to 1000: 7 x 142 = 994. The four cells of the basic list have codtam 1
    // and were not changed.
    EXPECT_EQ(marcados, 142);
}

// Checks the records first as objects, then as written lines, because the widths and filling only
// show in the text.
TEST_F(RegistrosPCEH, FuellingsTakeTheirStateDocumentAndVolume) {
    d.Exec(Abastecimentos);
    Assina();
    TPAF_C c;
    static_cast<TRegistroX1&>(c.RegistroC1()) = x1;
    Gerador()->PAF_C2(c.RegistroC2());
    // the calibration of December is before the period; a cancelled item is not joined, two live ones give two
    ASSERT_EQ(c.RegistroC2().Count(), 7);
    // The key is the branch followed by the fuelling number, as in 001 and 0000000002. It holds a
    // vector because one fuelling can give several records. The pointers lead into the list of c,
    // which must not change while they are used.
    std::map<std::string, std::vector<const TRegistroC2*>> porChave;
    for (const auto& r : c.RegistroC2())
        porChave[r->ID_ABASTECIMENTO].push_back(r.get());
    ASSERT_EQ(porChave["0010000000002"].size(), 2u);
    struct TCaso {
        const char* Chave;
        const char* Status;
        int Coo, Nota;
        Currency Volume;
    };
    // Only a fuelling with a document shows its volume: number 1 took 5.44 and number 4 took 10,
    // yet both give zero. For number 2 it is the full 10.5 and not the 5 or 5.5 of one item.
    // Document number 001234 goes to COO for a coupon and to the invoice field for an invoice. The
    // unknown state X gives an empty text but stays valid.
    for (const TCaso& t :
         {TCaso{"0010000000001", "PENDENTE", 0, 0, Currency()},
          TCaso{"0010000000002", "EMITIDOCFN", 1234, 0, Currency(10.5)},
          TCaso{"0010000000003", "EMITIDA NF", 0, 1234, Currency(9.5)},
          TCaso{"0010000000004", "AFERICAO", 0, 0, Currency()}, TCaso{"0010000000005", "", 0, 0, Currency()}}) {
        const TRegistroC2& r = *porChave.at(t.Chave).front();
        EXPECT_EQ(r.STATUS_ABASTECIMENTO, t.Status) << t.Chave;
        EXPECT_EQ(r.COO, t.Coo) << t.Chave;
        EXPECT_EQ(r.NRO_NOTA_FISCAL, t.Nota) << t.Chave;
        EXPECT_EQ(r.VOLUME, t.Volume) << t.Chave;
        EXPECT_TRUE(r.RegistroValido) << t.Chave;
        // Tank 2, pump 3 and nozzle 4, joined to check three fields at once. The nozzle is the
        // seqbom of its row, not the seqfil, which is 5.
        EXPECT_EQ(r.TANQUE + r.BOMBA + r.BICO, "234") << t.Chave;
        // The product name is cut to 20 characters.
        EXPECT_EQ(r.COMBUSTIVEL, "GASOLINA COMUM ADITI") << t.Chave;
    }
    // The sale row does name printer 001, but an invoice was not printed by it, so no serial
    // number may appear.
    EXPECT_EQ(porChave.at("0010000000003").front()->NRO_SERIE_ECF, "");
    // the fuelling of a tank that does not exist
    const TRegistroC2& semTanque = *porChave.at("0010000000006").front();
    // Tank key 99 has no row. The fuelling is not dropped: it comes out with tank and fuel blank
    // and counts as invalid.
    EXPECT_EQ(semTanque.TANQUE + semTanque.COMBUSTIVEL, "");
    EXPECT_FALSE(semTanque.RegistroValido);

    c.WriteRegistroC2();
    // the lines by their state
    std::multimap<std::string, std::string> linhas;
    for (const std::string& l : Linhas(c))
        linhas.emplace(l.substr(104, 10), l);
    ASSERT_EQ(linhas.count("EMITIDOCFN"), 2u);
    // With equal keys, find may give either line. Both come from one fuelling and one coupon, so
    // the fields checked below are alike in them.
    const std::string& cupom = linhas.find("EMITIDOCFN")->second;
    ASSERT_EQ(cupom.size(), 173u);
    // the opening reading 1240,00 in hundredths, then the coupon's printer, date and time, its COO and no invoice
    EXPECT_EQ(cupom.substr(74, 15), "000000000124000");
    // Ten characters of state, twenty for the serial number filled with blanks, and fourteen for
    // date and time.
    EXPECT_EQ(cupom.substr(104, 44), "EMITIDOCFNBE0910101000112     20250111090500");
    // COO on nine digits, then the invoice number on six.
    EXPECT_EQ(cupom.substr(148, 15), "000001234000000");
    EXPECT_EQ(linhas.find("PENDENTE  ")->second.substr(74, 15), "000000000123456");
    // Without a coupon the serial number is all blanks, while date and time are filled with zeros.
    EXPECT_EQ(linhas.find("EMITIDA NF")->second.substr(104, 44),
              "EMITIDA NF" + std::string(20, ' ') + "00000000000000");
    EXPECT_EQ(linhas.find("EMITIDA NF")->second.substr(148, 15), "000000000001234");
}

// Two values differ between what the record shows and what its signature check is given: the
// nozzle key and the opening reading. Each half of the test signs one form and stores another.
TEST_F(RegistrosPCEH, AFuellingHandsItsCheckTheStoredReadingAndTheKeysFirstDigits) {
    d.Exec(Abastecimentos);
    d.Exec("DELETE FROM KV_IVE; DELETE FROM KV_ABA WHERE CODABA <> '0000000001'");
    // signed as the checkout hands the nozzle key on: its first three digits
    d.Exec("UPDATE KV_ABA SET CODBIC = 123");
    Assina();
    // The check cuts 12345 to 123 and so meets the signed value, while the nozzle is still looked
    // up by the whole key. That row has seqbom 6, which is the BICO expected below.
    d.Exec("UPDATE KV_ABA SET CODBIC = 12345");
    TRegistroC2List c2;
    Gerador()->PAF_C2(c2);
    ASSERT_EQ(c2.Count(), 1);
    EXPECT_TRUE(c2.Items(0).RegistroValido);
    EXPECT_EQ(c2.Items(0).BICO, "6");
    // The record holds the reading as a number, although the check used the stored text 1234,56.
    EXPECT_EQ(c2.Items(0).ENCERRANTE_INICIAL, Currency(1234.56));

    // the reading signed with a point instead of its stored comma does not check
    d.Exec("UPDATE KV_ABA SET CODBIC = 123, ENCINI = '1234.56'");
    // Signs the row with the point. The next statement puts the comma back, so the text handed to
    // the check differs from the signed one, though both mean the same number.
    AssinaTabela(d.conn, "KV_ABA");
    d.Exec("UPDATE KV_ABA SET CODBIC = 12345, ENCINI = '1234,56'");
    // Items(0) must be the record of the second run, not the valid one left from the first.
    c2.Clear();
    Gerador()->PAF_C2(c2);
    EXPECT_FALSE(c2.Items(0).RegistroValido);
}

TEST_F(RegistrosPCEH, AnErrorWhileReadingFuellingsEndsBlockC) {
    d.Exec(Abastecimentos);
    d.Exec("ALTER TABLE KV_ABA RENAME COLUMN VOLABS TO VOLABS_X");
    const std::string erro = Erro([&] { Gerador()->PAF_C(x1); });
    // rfind from position 0 tests that the message starts with this text. What follows comes from
    // the database server, so only the column name is looked for in it.
    EXPECT_EQ(erro.rfind("ERRO ao gerar relatório Bloco C:\r\nERRO ao gerar relatório Registro C2:\r\n", 0), 0u)
        << erro;
    // PostgreSQL folds unquoted names to lower case, hence volabs and not VOLABS.
    EXPECT_NE(erro.find("volabs"), std::string::npos) << erro;
}

// The E2 records by merchandise code.
std::map<std::string, const TRegistroE2*> PorCodigo(const TRegistroE2List& pLista) {
    // The pointers belong to pLista, which must live on and stay unchanged while the map is used.
    // If a code came twice, the last record would win.
    std::map<std::string, const TRegistroE2*> r;
    for (const auto& e2 : pLista)
        r[e2->COD_MERC] = e2.get();
    return r;
}

TEST_F(RegistrosPCEH, TheStockSumsTheLastBalanceOfEveryCellByFiscalCode) {
    d.Exec(Estoque);
    Assina();
    auto g = Gerador();
    // The null product list means no limit on the products.
    auto bloco = g->PAF_E(x1, nullptr, g->DataInicial(), g->DataFinal(), false);
    // e only refers to the block; bloco has to stay in scope as long as e or the map of its
    // records is used.
    TPAF_E& e = *bloco;
    const auto e2 = PorCodigo(e.RegistroE2());
    // no kit, inactive cell, service, deleted product nor inactive stock
    ASSERT_EQ(e2.size(), 3u);
    // 4 - 1 on 20/01 and 2 - 0,5 + 1 on 25/01; the balance of February and the stock kind 2 do not count
    EXPECT_EQ(e2.at("E40")->QTDE_EST, Currency(5.5));
    EXPECT_EQ(e2.at("E40")->UN_MED, "LT");
    EXPECT_EQ(e2.at("E40")->CEST + e2.at("E40")->NCM, "123456732091000");
    // Both codes are the same once cut to 14 characters, so their cells fall into one record: 1
    // from stock kind 1 and 2 from kind 3.
    EXPECT_EQ(e2.at("ABCDEFGHIJKLMN")->QTDE_EST, Currency(3));
    // only a movement of today: nothing of it in a file of January
    EXPECT_EQ(e2.at("E42")->QTDE_EST, Currency());
    for (const auto& [codigo, r] : e2)
        EXPECT_TRUE(r->RegistroValido) << codigo;

    e.WriteRegistroE2();
    // The map would hide a second record of the same code, so the written lines are counted
    // instead.
    int e40 = 0;
    for (const std::string& l : Linhas(e)) {
        if (l.substr(16, 3) != "E40")
            continue;
        // The quantity ends the line as a sign and nine digits in thousandths: 5,5 is 5500.
        EXPECT_EQ(l.substr(101), "+000005500");
        ++e40;
    }
    EXPECT_EQ(e40, 1);

    // the latest cash opening up to 31/01 was on 30/01: its first opening, on printer 002
    const TRegistroE3& e3 = e.RegistroE3();
    EXPECT_EQ(e3.NUM_FAB, "BE0910101000999");
    EXPECT_EQ(e3.MARCA_ECF + e3.MODELO_ECF + e3.MF_ADICIONAL, "OUTRAMODELO YB");
    EXPECT_EQ(e3.DT_EST, EncodeDateTime(2025, 1, 30, 8, 0, 0, 0));
    EXPECT_TRUE(e3.RegistroValido);
}

// E40 sums two colours, and one bad row must mark the record whether it is met first or last. A
// later good row may not clear the mark.
TEST_F(RegistrosPCEH, ASpoiltMovementOfOneStockKindMarksItsRecordWhateverTheOrder) {
    d.Exec(Estoque);
    Assina();
    auto g = Gerador();
    for (const char* cor : {"1", "2"}) {
        AssinaTabela(d.conn, "TR_MOV");
        // Changes just the row that gives the colour its last balance: the condition on SALANT
        // leaves out the 90 of 05/01, the one on DATMOV the February row.
        d.Exec(std::string("UPDATE TR_MOV SET QTDOUT = 1 WHERE CODMAT = '   40' AND CODMUL = 1 AND CODCOR = '") + cor +
               "' AND DATMOV < '2025-02-01' AND SALANT < 10");
        TRegistroE2List lista;
        g->PAF_E2(nullptr, g->DataInicial(), g->DataFinal(), false, lista);
        const auto e2 = PorCodigo(lista);
        EXPECT_FALSE(e2.at("E40")->RegistroValido) << cor;
        // The mark stays with the record whose movement is stale.
        EXPECT_TRUE(e2.at("ABCDEFGHIJKLMN")->RegistroValido) << cor;
        // Puts back the null every row started with, so the next round spoils one colour only.
        d.Exec("UPDATE TR_MOV SET QTDOUT = NULL");
    }
}

TEST_F(RegistrosPCEH, AnErrorWhileLoadingTheStockEndsBlockE) {
    d.Exec(Estoque);
    d.Exec("ALTER TABLE TR_MOV RENAME COLUMN QTDOUT TO QTDOUT_X");
    auto g = Gerador();
    const std::string erro = Erro([&] { g->PAF_E(x1, nullptr, g->DataInicial(), g->DataFinal(), false); });
    // The load of the balances adds its own line under block and record. The blank after its colon
    // is part of the text.
    EXPECT_EQ(erro.rfind("ERRO ao gerar relatório Bloco E:\r\nERRO ao gerar relatório Registro E2:\r\n"
                         "ERRO ao carregar arquivo de Saldo: \r\n",
                         0),
              0u)
        << erro;
    EXPECT_NE(erro.find("qtdout"), std::string::npos) << erro;
}

// A product in the list names its cell by codes, or only by a key made of the branch and the
// cell's sequen. As soon as one product has codes, the codes alone decide.
TEST_F(RegistrosPCEH, AProductListLimitsTheStockByCodesOrElseByKeys) {
    d.Exec(Estoque);
    Assina();
    auto g = Gerador();
    // With a null pCodmat the code fields stay unset and the product has nothing but its key.
    auto produto = [](const char* pCodmat, int pCor, const std::string& pChave) {
        auto p = std::make_unique<TProdutoServico>(Variant(pChave));
        if (pCodmat) {
            p->Filmat = "001";
            p->Codmat = pCodmat;
            p->Codcor = pCor;
            p->Codtam = 1;
        }
        return p;
    };
    auto estoque = [&](TKorvelList<TProdutoServico>& pLista) {
        TRegistroE2List e2;
        g->PAF_E2(&pLista, g->DataInicial(), g->DataFinal(), false, e2);
        std::map<std::string, Currency> r;
        for (const auto& e : e2)
            r[e->COD_MERC] = e->QTDE_EST;
        return r;
    };
    // The first product has codes, so the key of the second is not used: only colour 2 of product
    // 40 remains, with 2 - 0,5 + 1 = 2,5.
    TKorvelList<TProdutoServico> ambos;
    ambos.Add(produto("   40", 2, ""));
    ambos.Add(produto(nullptr, 0, "0010000000411"));
    EXPECT_EQ(estoque(ambos), (std::map<std::string, Currency>{{"E40", Currency(2.5)}}));
    // No product has codes here, so the keys decide. The first one is the cell 0000000411, colour
    // 1 of product 41, with a balance of 1.
    TKorvelList<TProdutoServico> chaves;
    chaves.Add(produto(nullptr, 0, "0010000000411"));
    // The quotes belong to the value: the key matches no cell and must not widen the result to
    // other products.
    chaves.Add(produto(nullptr, 0, "001' OR 'X' = 'X"));
    EXPECT_EQ(estoque(chaves), (std::map<std::string, Currency>{{"ABCDEFGHIJKLMN", Currency(1)}}));
    // A blank key is no limit at all, so the three codes of the full stock come back.
    TKorvelList<TProdutoServico> nenhum;
    nenhum.Add(produto(nullptr, 0, " "));
    EXPECT_EQ(estoque(nenhum).size(), 3u);
}

TEST_F(RegistrosPCEH, WithoutACashOpeningE3StaysEmptyAndOracleTakesItsFirstRowByRowNumber) {
    d.Exec(Estoque);
    d.Exec("DELETE FROM KV_LID WHERE TIPOPE = 'CXABRE' AND DATHOR < '2025-02-01'");
    Assina();
    auto g = Gerador();
    // Only the opening of 02/02 is left, after the period. PAF_E3 then raises no error and leaves
    // the record empty, and without a row it is not valid.
    TRegistroE3 e3;
    g->PAF_E3(g->DataInicial(), g->DataFinal(), false, e3);
    EXPECT_EQ(e3.NUM_FAB + e3.MARCA_ECF + e3.MODELO_ECF + e3.TIPO_ECF + e3.MF_ADICIONAL, "");
    EXPECT_EQ(e3.DT_EST, TDateTime());
    EXPECT_FALSE(e3.RegistroValido);

    // the checked-in text, one clause a line
    std::ifstream f(KORVEL_SOURCE_DIR "/fiscal/paf/generator/tests/data/paf_e3_oracle.sql");
    std::string esperado;
    for (std::string linha; std::getline(f, linha);)
        esperado += (esperado.empty() ? "" : " ") + linha;
    EXPECT_EQ(TRegistrosFiscora::SqlPAF_E3(true), esperado);
    // The other dialect limits the query with a clause at its end; " LIMIT 1" is eight characters
    // long.
    const std::string pg = TRegistrosFiscora::SqlPAF_E3(false);
    EXPECT_EQ(pg.substr(pg.size() - 8), " LIMIT 1");
}

TEST_F(RegistrosPCEH, TheChangeHandedOnComesWithItsPrinterAndCoupon) {
    d.Exec(Trocos);
    Assina();
    TPAF_H h;
    Gerador()->PAF_H2(h.RegistroH2());
    ASSERT_EQ(h.RegistroH2().Count(), 2); // the coupon of December is before the PAF-ECF
    const TRegistroH2& cartao = h.RegistroH2().Items(0);
    // The CNPJ of the card company keeps the punctuation it is stored with.
    EXPECT_EQ(cartao.CNPJ_CRED_CARTAO, "11.444.777/0001-61");
    EXPECT_EQ(cartao.NUM_FAB + cartao.MF_ADICIONAL + cartao.TIPO_ECF + cartao.MARCA_ECF + cartao.MODELO_ECF,
              "BE0910101000112AECF-IFMARCAMODELO X");
    // COO and CCF come from concoo and conccf of the coupon's kv_lid row, not from congnf, which
    // is 31.
    EXPECT_EQ(cartao.COO, 21);
    EXPECT_EQ(cartao.CCF, 11);
    // A null title number gives 0, and so does the ABC of the second coupon; neither raises an
    // error.
    EXPECT_EQ(cartao.Titulo, 0);
    EXPECT_EQ(cartao.DT_TROCO, EncodeDateTime(2025, 1, 20, 10, 5, 0, 0));
    EXPECT_TRUE(cartao.RegistroValido);
    const TRegistroH2& doacao = h.RegistroH2().Items(1);
    // The amount keeps all four decimals and is not rounded to cents.
    EXPECT_EQ(doacao.VLR_TROCO, Currency(0.3333));
    EXPECT_EQ(doacao.Titulo, 0);
    // The blanks around the stored CPF and CNPJ are gone, and the record still checks.
    EXPECT_EQ(doacao.CPF, "12345678909");
    EXPECT_EQ(doacao.CNPJ, "11444777000161");
    EXPECT_TRUE(doacao.RegistroValido);

    // Both coupons were printed by printer 001, so one stale printer row makes both records
    // invalid.
    d.Exec("UPDATE TD_ECF SET MODECF = 'OUTRO' WHERE NUMECF = '001'");
    TRegistroH2List h2;
    Gerador()->PAF_H2(h2);
    EXPECT_FALSE(h2.Items(0).RegistroValido);
    EXPECT_FALSE(h2.Items(1).RegistroValido);
    // A title that is a number in text form is converted, unlike ABC.
    d.Exec("UPDATE KV_TRC SET TITULO_CAPITALIZACAO = '77'");
    h2.Clear();
    Gerador()->PAF_H2(h2);
    EXPECT_EQ(h2.Items(0).Titulo, 77);
}

// Two failures at different depths, each with its own chain. The rest of the message is not
// compared.
TEST_F(RegistrosPCEH, BlockHErrorsCarryTheirChains) {
    d.Exec(Trocos);
    d.Exec("ALTER VIEW TV_REGISTROSFISCORA_H2 RENAME TO TV_REGISTROSFISCORA_H2_X");
    std::string erro = Erro([&] { Gerador()->PAF_H(); });
    EXPECT_EQ(erro.rfind("ERRO ao gerar relatório Bloco H: \r\nERRO ao gerar relatório Registro H2: \r\n", 0), 0u)
        << erro;
    // The view is still missing here, yet the message speaks of the date: the PAF-ECF date is
    // checked before H2 is read.
    d.Exec("UPDATE KV_CFG SET DATPAF = NULL");
    erro = Erro([&] { Gerador()->PAF_H(); });
    EXPECT_EQ(erro.rfind("ERRO ao gerar relatório Bloco H: \r\nERRO ao interpretar parâmetros de entrada:\r\n"
                         "ERRO ao verificar Data do PAF-ECF:\r\n",
                         0),
              0u)
        << erro;
}

} // namespace
