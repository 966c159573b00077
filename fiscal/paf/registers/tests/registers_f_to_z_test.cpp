/*
 * Checks the lines that the writers of blocks F to Z build in memory, mostly without saving a
 * file. A test adds records through the lists, calls the WriteRegistro methods and reads the text
 * back from the writer's Conteudo. One table covers the width and chosen columns of each register
 * type. The other tests take up what a single record cannot show: sorting, marks of invalid
 * records, fields inherited from a parent, validation messages, file digests and the clock. Digest
 * and clock can be replaced by functions, which keeps the expected text fixed.
 */
#include "fiscal/paf/registers/ACBrPAF_F_Class.h"
#include "fiscal/paf/registers/ACBrPAF_G_Class.h"
#include "fiscal/paf/registers/ACBrPAF_H_Class.h"
#include "fiscal/paf/registers/ACBrPAF_J_Class.h"
#include "fiscal/paf/registers/ACBrPAF_L_Class.h"
#include "fiscal/paf/registers/ACBrPAF_M_Class.h"
#include "fiscal/paf/registers/ACBrPAF_N_Class.h"
#include "fiscal/paf/registers/ACBrPAF_P_Class.h"
#include "fiscal/paf/registers/ACBrPAF_R_Class.h"
#include "fiscal/paf/registers/ACBrPAF_S_Class.h"
#include "fiscal/paf/registers/ACBrPAF_TITP_Class.h"
#include "fiscal/paf/registers/ACBrPAF_T_Class.h"
#include "fiscal/paf/registers/ACBrPAF_U_Class.h"
#include "fiscal/paf/registers/ACBrPAF_V_Class.h"
#include "fiscal/paf/registers/ACBrPAF_W_Class.h"
#include "fiscal/paf/registers/ACBrPAF_Z_Class.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace {

// The whole part of a TDateTime counts days from 30 December 1899 and the fraction is the part of
// the day, so .5 is noon. One such value can fill a date field, a time field or both.
constexpr double kDia = 45292;       // 2024-01-01
constexpr double kMeioDia = 45292.5; // 2024-01-01 12:00:00
const std::string kCNPJ = "11222333000181";

// Returns a copy, which stays valid after the writer is reset or destroyed.
std::vector<std::string> Linhas(const TACBrTXTClass& t) {
    return t.Conteudo().Items();
}

void Cabecalho(TRegistroX1& r) {
    r.UF = "SC";
    r.CNPJ = kCNPJ;
    r.IE = "251040852";
    r.IM = "12345";
    r.RAZAOSOCIAL = "LOJA EXEMPLO LTDA";
}

// The first line of each register type a writer holds.
void Primeiras(const TACBrTXTClass& t, std::map<std::string, std::string>& m) {
    for (const std::string& l : Linhas(t)) {
        const std::string tipo = l.substr(0, l[0] == 'R' ? 3 : 2);
        // emplace leaves an existing entry alone, so later lines of the same type are ignored.
        m.emplace(tipo, l);
    }
}

// seq goes into both the serial number (FAB10) and NUM_SEQ_ECF. Sorted as text FAB10 would come
// before FAB2, sorted by number after it, and the sequence test depends on that difference.
TRegistroR01& NovoR01(TPAF_R& r, int seq) {
    TRegistroR01& r01 = r.RegistroR01().New();
    r01.NUM_FAB = "FAB" + IntToStr(seq);
    r01.MODELO_ECF = "MOD X";
    r01.DT_INST_SB = kDia;
    // The field takes the time part only: together with the date and the sequence number it gives
    // 20240101, 120000 and 001 from column 82.
    r01.HR_INST_SB = kMeioDia;
    r01.NUM_SEQ_ECF = seq;
    r01.CNPJ = kCNPJ;
    r01.CNPJ_SH = kCNPJ;
    r01.NOME_SH = "SOFT HOUSE";
    r01.DT_INI = kDia;
    r01.DT_FIN = kDia;
    return r01;
}

// One filled record of every register type, written.
std::map<std::string, std::string> TodasAsLinhas() {
    std::map<std::string, std::string> m;
    {
        TPAF_F f;
        TRegistroF2& f2 = f.RegistroF2().New();
        f2.CNPJ_ORG = kCNPJ;
        f2.CNPJ_EMP = kCNPJ;
        f2.COD_LOCAL = "12";
        f2.DESC_LINHA = "LINHA";
        f2.DT_PART = kMeioDia;
        TRegistroF3& f3 = f.RegistroF3().New();
        f3.NUM_FAB = "FAB1";
        f3.NUM_USU = 3;
        f3.CCF = 5;
        f3.VL_DOC = Currency(10.5);
        TRegistroF4& f4 = f.RegistroF4().New();
        f4.COD_TSER = "5";
        f4.QTDE_TOTAL = 9;
        f.WriteRegistroF2();
        f.WriteRegistroF3();
        f.WriteRegistroF4();
        Primeiras(f, m);
    }
    {
        TPAF_G g;
        TRegistroG2& g2 = g.RegistroG2().New();
        g2.CNPJ = kCNPJ;
        g2.DT = kDia;
        g2.VL_TOTAL_DIA = Currency(100);
        g2.LOCALIZACAO = "KM 10";
        g.WriteRegistroG2();
        Primeiras(g, m);
    }
    {
        TPAF_H h;
        Cabecalho(h.RegistroH1());
        h.RegistroH1().MODELO_ECF = "MOD X";
        TRegistroH2& h2 = h.RegistroH2().New();
        h2.COO = 7;
        h2.DT_TROCO = kDia;
        // The punctuation goes and the eleven digits are zero-filled to fourteen, giving
        // 00012345678909 at column 124.
        h2.CPF = "123.456.789-09";
        h.WriteRegistroH1();
        h.WriteRegistroH2();
        h.WriteRegistroH9();
        Primeiras(h, m);
    }
    {
        TPAF_J j;
        TRegistroJ1& j1 = j.RegistroJ1().New();
        j1.CNPJ = kCNPJ;
        j1.DATA_EMISSAO = kDia;
        j1.TIPO_DOC = "2";
        // No CNPJ is set here; the one expected at column 3 of J2 comes from the parent J1.
        TRegistroJ2& j2 = j1.RegistroJ2.New();
        j2.DATA_EMISSAO = kDia;
        j2.QUANTIDADE = Currency(2.5);
        j2.TIPO_DOC = "2";
        j.WriteRegistroJ1();
        Primeiras(j, m);
    }
    {
        TPAF_L l;
        TRegistroL2& l2 = l.RegistroL2().New();
        l2.NUM_USU = 1;
        l2.COO = 2;
        l2.GNF = 3;
        l2.DT_EMI = kMeioDia;
        l2.DT_VIA = kMeioDia;
        l.WriteRegistroL2();
        Primeiras(l, m);
        TPAF_M mm;
        TRegistroM2& m2 = mm.RegistroM2().New();
        m2.CCF = 4;
        m2.ALIQ = Currency(18);
        m2.DT_EMI = kMeioDia;
        m2.DT_VIA = kMeioDia;
        mm.WriteRegistroM2();
        Primeiras(mm, m);
    }
    {
        // A fixed digest takes the place of reading the file, so main.exe need not exist. The line
        // shows it in capitals.
        TPAF_N n([](const std::string&) { return std::string(32, 'a'); });
        Cabecalho(n.RegistroN1());
        // The accent must go before the field is filled: á takes two bytes in UTF-8 and would
        // shift the columns after it.
        n.RegistroN1().RAZAOSOCIAL = "Lojá ex";
        n.RegistroN2().NOME = "programa";
        // Only the name after the last separator is written, in capitals.
        n.RegistroN3().New().NOME_ARQUIVO = "/opt/loja/main.exe";
        n.WriteRegistroN1();
        n.WriteRegistroN2();
        n.WriteRegistroN3();
        n.WriteRegistroN9();
        Primeiras(n, m);
    }
    {
        TPAF_P p;
        Cabecalho(p.RegistroP1());
        TRegistroP2& p2 = p.RegistroP2().New();
        p2.COD_MERC_SERV = "789";
        p2.VL_UNIT = Currency(4.99);
        p.WriteRegistroP1();
        p.WriteRegistroP2();
        p.WriteRegistroP9();
        Primeiras(p, m);
    }
    {
        TPAF_R r;
        TRegistroR01& r01 = NovoR01(r, 1);
        TRegistroR02& r02 = r01.RegistroR02().New();
        r02.CRZ = 5;
        r02.DT_MOV = kDia;
        r02.DT_EMI = kDia;
        r02.HR_EMI = kMeioDia;
        r02.RegistroR03.New().TOT_PARCIAL = "T1800";
        TRegistroR04& r04 = r01.RegistroR04().New();
        r04.DT_INI = kDia;
        // R05 repeats this counter and the COO in its own line, as 000000100 and 000000057 from
        // column 47.
        r04.NUM_CONT = 57;
        r04.COO = 100;
        TRegistroR05& r05 = r04.RegistroR05.New();
        // With three decimals 1.5 is written as 0001500. The two decimal counts close the line as
        // 32, which tells a reader how to scale the amounts.
        r05.QTDE_ITEM = Currency(1.5);
        r05.QTDE_DECIMAL = 3;
        r05.VL_DECIMAL = 2;
        r04.RegistroR07.New().MP = "DINHEIRO";
        TRegistroR06& r06 = r01.RegistroR06().New();
        r06.DT_FIN = kDia;
        r06.HR_FIN = kMeioDia;
        r.WriteRegistroR01();
        Primeiras(r, m);
    }
    {
        TPAF_S s;
        TRegistroS2& s2 = s.RegistroS2().New();
        s2.DT_ABER = kMeioDia;
        s2.NUM_MESA = "12";
        // The item sets no opening time; the 20240101120000 at column 17 of S3 is that of the
        // table account above.
        s2.RegistroS3.New().COD_ITEM = "789";
        s.WriteRegistroS2();
        Primeiras(s, m);
        TPAF_T t;
        Cabecalho(t.RegistroT1());
        t.RegistroT2().New().DT_MOV = kDia;
        t.WriteRegistroT1();
        t.WriteRegistroT2();
        t.WriteRegistroT9();
        Primeiras(t, m);
        TPAF_U u;
        Cabecalho(u.RegistroU1());
        u.WriteRegistroU1();
        Primeiras(u, m);
    }
    {
        TPAF_V v;
        Cabecalho(v.RegistroV1());
        Cabecalho(v.RegistroV2());
        v.RegistroV3().NOME = "PROGRAMA";
        v.RegistroV4().New().MARCAECF = "ACME";
        v.WriteRegistroV1();
        Primeiras(v, m);
        TPAF_W w;
        Cabecalho(w.RegistroW1());
        Cabecalho(w.RegistroW2());
        w.RegistroW4().New().ORIGEMDARE = "Móvel";
        w.WriteRegistroW1();
        Primeiras(w, m);
        TPAF_Z z;
        // Z4 ends in the time of writing, so the real clock would make the expected text change
        // with each run.
        z.SetRelogio([] { return TDateTime(kMeioDia); });
        Cabecalho(z.RegistroZ1());
        Cabecalho(z.RegistroZ2());
        TRegistroZ4& z4 = z.RegistroZ4().New();
        z4.CPF_CNPJ = "123.456.789-09";
        z4.DATA_INI = kDia;
        z4.DATA_FIM = kDia;
        z.WriteRegistroZ1();
        Primeiras(z, m);
    }
    return m;
}

// An empty Campos leaves the width as the only check, as for W3 and Z3.
struct TCasoLinha {
    const char* Tipo;
    size_t Largura;
    std::vector<std::pair<int, const char*>> Campos; // 1-based column and text
};

} // namespace

TEST(RegistersFtoZ, EveryRegisterHasItsWidthAndItsFieldsInPlace) {
    const std::map<std::string, std::string> linhas = TodasAsLinhas();
    // The expected text often spans neighbouring fields, so a wrong border shows at once. In F3,
    // user number 3 in two columns and CCF 5 in six give " 3000005" at column 44; 10.50 with two
    // implied decimals is 1050, zero-filled to fourteen digits at column 98. In R04, counter 57
    // and COO 100 take nine digits each from column 47. A trailing blank in a text, as in "FAB1 ",
    // also checks that the value ends there.
    const TCasoLinha casos[] = {
        {"F2", 154, {{3, "11222333000181"}, {31, "00000000000000000012"}, {139, "20240101120000"}}},
        {"F3", 116, {{3, "FAB1 "}, {44, " 3000005"}, {98, "00000000001050"}}},
        {"F4", 8, {{3, " 50009"}}},
        {"G2", 474, {{87, "20240101"}, {209, "0000010000"}, {225, "KM 10 "}}},
        {"H1", 162, {{3, "11222333000181251040852"}, {143, "MOD X "}}},
        {"H2", 158, {{85, "000000007"}, {116, "20240101"}, {124, "00012345678909"}}},
        {"H9", 50, {{31, "12345         000001"}}},
        {"J1", 208, {{3, "1122233300018120240101"}, {207, "02"}}},
        {"J2", 257, {{3, "1122233300018120240101"}, {142, "0000250"}, {256, "02"}}},
        {"L2", 392, {{113, "01000002000003"}, {133, "20240101120000"}}},
        {"M2", 390, {{115, "000004"}, {127, "20240101120000"}, {243, "1800"}}},
        {"N1", 94, {{45, "LOJA EX "}}},
        {"N2", 72, {{13, "PROGRAMA "}}},
        {"N3", 84, {{3, "MAIN.EXE "}, {53, "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"}}},
        {"N9", 36, {{3, "11222333000181251040852"}, {31, "000001"}}},
        {"P1", 94, {{45, "LOJA EXEMPLO LTDA "}}},
        {"P2", 120, {{3, "11222333000181789 "}, {109, "000000000499"}}},
        {"P9", 36, {{31, "000001"}}},
        {"R01", 310, {{4, "FAB1 "}, {82, "20240101120000001"}, {169, "SOFT HOUSE "}}},
        {"R02", 104, {{45, "00000005"}, {84, "120000"}}},
        {"R03", 72, {{47, "000005T1800  "}}},
        {"R04", 197, {{47, "000000057000000100"}}},
        {"R05", 274, {{47, "000000100000000057"}, {182, "0001500"}, {273, "32"}}},
        {"R06", 87, {{74, "20240101120000"}}},
        {"R07", 112, {{71, "DINHEIRO "}}},
        {"S2", 85, {{17, "20240101120000"}, {31, "12 "}}},
        {"S3", 177, {{17, "20240101120000"}, {44, "789 "}, {176, "02"}}},
        {"T1", 94, {{3, "11222333000181"}}},
        {"T2", 147, {{3, "1122233300018120240101"}}},
        {"T9", 36, {{31, "000001"}}},
        {"U1", 94, {{45, "LOJA EXEMPLO LTDA "}}},
        {"V1", 94, {{3, "11222333000181251040852"}}},
        {"V2", 94, {{45, "LOJA EXEMPLO LTDA "}}},
        {"V3", 72, {{13, "PROGRAMA "}}},
        {"V4", 63, {{24, "0000000000000000ACME"}}},
        {"V9", 36, {{31, "000001"}}},
        {"W1", 94, {{3, "11222333000181"}}},
        {"W2", 94, {{45, "LOJA EXEMPLO LTDA "}}},
        {"W3", 72, {}},
        {"W4", 98, {{3, "MOVEL                "}}},
        {"W9", 36, {{31, "000001"}}},
        {"Z1", 94, {{45, "LOJA EXEMPLO LTDA "}}},
        {"Z2", 94, {{3, "11222333000181"}}},
        {"Z3", 72, {}},
        {"Z4", 60, {{3, "00012345678909"}, {31, "2024010120240101"}, {47, "20240101120000"}}},
        {"Z9", 36, {{3, "11222333000181251040852"}, {31, "000001"}}},
    };
    for (const TCasoLinha& caso : casos) {
        SCOPED_TRACE(caso.Tipo);
        // Stops the test with the type's name when a writer produced no such line; at() below
        // would throw instead.
        ASSERT_TRUE(linhas.count(caso.Tipo));
        const std::string& linha = linhas.at(caso.Tipo);
        // A field one character too long or short shows here even when none of the listed columns
        // lies behind it.
        EXPECT_EQ(linha.size(), caso.Largura);
        for (const auto& [pos, texto] : caso.Campos)
            EXPECT_EQ(linha.substr(static_cast<size_t>(pos - 1), std::string(texto).size()), texto) << "at " << pos;
    }
}

// The mark of an invalid record replaces the blanks of a field, so it is visible only where the
// value leaves room.
TEST(RegistersFtoZ, MarksOfTheUserNumberServiceTypeAndDocumentType) {
    // The user number takes two columns from column 44. An invalid 3 gives "?3", while an invalid
    // 12 fills the field and looks like a valid one.
    const auto f3 = [](int numUsu, bool valido) {
        TPAF_F f;
        TRegistroF3& r = f.RegistroF3().New();
        r.NUM_USU = numUsu;
        r.RegistroValido = valido;
        f.WriteRegistroF3();
        return Linhas(f)[0].substr(43, 2);
    };
    // The service type takes columns 3 and 4 and is cut to its first two characters, so 123
    // becomes 12.
    const auto f4 = [](const std::string& tser, bool valido) {
        TPAF_F f;
        TRegistroF4& r = f.RegistroF4().New();
        r.COD_TSER = tser;
        r.RegistroValido = valido;
        f.WriteRegistroF4();
        return Linhas(f)[0].substr(2, 2);
    };
    // J1 and J2 end alike
    const auto j = [](const std::string& tipo, bool valido) {
        TPAF_J j;
        TRegistroJ1& r = j.RegistroJ1().New();
        r.TIPO_DOC = tipo;
        r.RegistroValido = valido;
        TRegistroJ2& i = r.RegistroJ2.New();
        i.TIPO_DOC = tipo;
        i.RegistroValido = valido;
        j.WriteRegistroJ1();
        const std::string fim1 = Linhas(j)[0].substr(Linhas(j)[0].size() - 2);
        EXPECT_EQ(Linhas(j)[1].substr(Linhas(j)[1].size() - 2), fim1);
        return fim1;
    };
    EXPECT_EQ(f3(3, false), "?3");
    EXPECT_EQ(f3(3, true), " 3");
    EXPECT_EQ(f3(12, false), "12");
    EXPECT_EQ(f4("5", true), " 5");
    EXPECT_EQ(f4("5", false), "?5");
    EXPECT_EQ(f4("123", true), "12");
    EXPECT_EQ(j("2", true), "02");
    EXPECT_EQ(j("2", false), "?2");
    EXPECT_EQ(j("25", true), "02");
    EXPECT_EQ(j("", true), "0 "); // no type: the mark and a blank keep the width
    EXPECT_EQ(j("", false), "? ");
}

TEST(RegistersFtoZ, DocumentsComeBeforeTheirItemsAndEachIsChecked) {
    TPAF_J j;
    std::vector<std::string> erros;
    j.SetOnError([&](const std::string& m) { erros.push_back(m); });
    // The second number has wrong check digits. Its document and item are still written, and the
    // check only reports it.
    for (const char* cnpj : {"11222333000181", "11222333000100"}) {
        TRegistroJ1& r = j.RegistroJ1().New();
        r.CNPJ = cnpj;
        TRegistroJ2& item = r.RegistroJ2.New();
        item.DATA_EMISSAO = kDia;
        // The last digit of the CNPJ goes into the product code, so ITEM1 and ITEM0 tell which
        // document an item line came from.
        item.CODIGO_PRODUTO = std::string("ITEM") + cnpj[13];
    }
    j.WriteRegistroJ1();
    const auto l = Linhas(j);
    // Both J1 lines come first and the J2 lines after them, not each document with its own items.
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[0].substr(0, 16), "J111222333000181");
    EXPECT_EQ(l[1].substr(0, 16), "J111222333000100");
    EXPECT_EQ(l[2].substr(0, 16) + l[2].substr(27, 5), "J211222333000181ITEM1");
    EXPECT_EQ(l[3].substr(0, 16) + l[3].substr(27, 5), "J211222333000100ITEM0");
    // One message for the second document; its item carries the same number but adds no message of
    // its own.
    EXPECT_EQ(erros, std::vector<std::string>{"(J1) ESTABELECIMENTO: O CNPJ \"11222333000100\" digitado é inválido!"});

    // F2 checks its first record after sorting, the company first
    TPAF_F f;
    f.SetOnError([&](const std::string& m) { erros.push_back(m); });
    // The vector is shared with the J writer above, so the earlier message has to go first.
    erros.clear();
    TRegistroF2& f2 = f.RegistroF2().New();
    // Two different wrong numbers, so the order of the messages shows that CNPJ_EMP is checked
    // before CNPJ_ORG.
    f2.CNPJ_EMP = "1";
    f2.CNPJ_ORG = "2";
    f.WriteRegistroF2();
    EXPECT_EQ(erros,
              (std::vector<std::string>{"(F2) MANIFESTO VIAGEM (CPNJ Empresa): O CNPJ \"1\" digitado é inválido!",
                                        "(F2) MANIFESTO VIAGEM (CPNJ Órgão): O CNPJ \"2\" digitado é inválido!"}));
    EXPECT_EQ(f.Conteudo().Count(), 1);
}

TEST(RegistersFtoZ, FileListDigestsAndReadingBack) {
    // a bare name is read from the program's folder with the signer's digest
    const std::string nome = "kv_n3_" + IntToStr(static_cast<int64_t>(::getpid())) + ".dll";
    // The process number in the name keeps runs at the same time from sharing a file in the
    // executable's folder.
    const std::string caminho = ExecutableDirectory() + nome;
    { std::ofstream(caminho) << "abc"; }
    // Built without a digest function, so the writer uses its own and really reads the files.
    TPAF_N n;
    Cabecalho(n.RegistroN1());
    n.RegistroN1().RAZAOSOCIAL = "  Loja  ";
    n.RegistroN3().New().NOME_ARQUIVO = "b.exe";
    TRegistroN3& dado = n.RegistroN3().New();
    dado.NOME_ARQUIVO = "A.dll";
    // A digest already given is kept, and only its letters become capitals; A.dll need not exist.
    dado.MD5 = "0123456789abcdef0123456789abcdef";
    n.RegistroN3().New().NOME_ARQUIVO = nome;
    n.RegistroN3().New().NOME_ARQUIVO = "/nao/existe/c.so";
    n.WriteRegistroN1();
    n.WriteRegistroN3();
    n.WriteRegistroN9();
    // The file may go only after WriteRegistroN3, which is the call that reads it.
    DeleteFile(caminho);
    const auto l = Linhas(n);
    // N1, four N3 and N9.
    ASSERT_EQ(l.size(), 6u);
    // sorted by the whole name upper-cased: the folder's "/" comes before the letters
    EXPECT_EQ(l[1], "N3" + PadRight("C.SO", 50) + std::string(32, '0')); // unreadable: zeros
    EXPECT_EQ(l[2], "N3" + PadRight("A.DLL", 50) + "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(l[3], "N3" + PadRight("B.EXE", 50) + std::string(32, '0')); // not in the program's folder
    EXPECT_EQ(l[4], "N3" + PadRight(UpperCase(nome), 50) + "900150983CD24FB0D6963F7D28E17F72"); // md5sum of "abc"
    // The record list has taken the order of the lines, so the real file, added third, is now at
    // index 3.
    EXPECT_TRUE(SameText(n.RegistroN3().Items(3).MD5, "900150983cd24fb0d6963f7d28e17f72"));     // kept for the caller
    EXPECT_EQ(l[5].substr(30), "000004");

    // a name with a folder is digested where it says
    std::vector<std::string> pedidos;
    // Records the path it is asked for and returns a digest of two digits, to show what happens to
    // a short one.
    TPAF_N m([&](const std::string& c) {
        pedidos.push_back(c);
        return std::string("ff");
    });
    m.RegistroN3().New().NOME_ARQUIVO = "C:\\PAF\\main.exe";
    m.WriteRegistroN3();
    // The path reaches the digest function unchanged and without the program's folder in front.
    EXPECT_EQ(pedidos, std::vector<std::string>{"C:\\PAF\\main.exe"});
    // Backslashes separate folders too, even on a system that uses slashes. The short digest is
    // zero-filled on the left to 32 characters.
    EXPECT_EQ(Linhas(m)[0], "N3" + PadRight("MAIN.EXE", 50) + std::string(30, '0') + "FF");

    TTempFile arquivo("kv", ".txt");
    n.SetNomeArquivo(arquivo.Path());
    // The lines in l are a copy and survive the reset; adding them again rebuilds the same content
    // for the file.
    n.Reset();
    for (const std::string& linha : l)
        n.Add(linha);
    n.SaveToFile();
    TPAF_N lido;
    // This record must be gone after reading, since the count below is that of the file's four N3
    // lines.
    lido.RegistroN3().New().NOME_ARQUIVO = "antigo";
    lido.LerDadosArquivo(arquivo.Path());
    // The blanks before the name were dropped on writing and the filling after it on reading.
    EXPECT_EQ(lido.RegistroN1().RAZAOSOCIAL, "LOJA");
    EXPECT_EQ(lido.RegistroN1().IE, "251040852");
    ASSERT_EQ(lido.RegistroN3().Count(), 4);
    EXPECT_EQ(lido.RegistroN3().Items(1).NOME_ARQUIVO, "A.DLL");
    EXPECT_EQ(lido.RegistroN3().Items(1).MD5, "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_THROW(
        {
            try {
                lido.LerDadosArquivo("/nao/existe.txt");
            } catch (const Exception& e) {
                EXPECT_STREQ(e.what(), "Arquivo \"/nao/existe.txt\" informado não existe.");
                // Thrown again so that EXPECT_THROW sees it; the inner catch is there only to
                // compare the message.
                throw;
            }
        },
        Exception);
}

namespace {

// The register types of a buffer with the first text of their interesting field.
std::vector<std::string> Tipos(const TACBrTXTClass& t) {
    std::vector<std::string> r;
    for (const std::string& l : Linhas(t))
        r.push_back(l.substr(0, 3));
    return r;
}

} // namespace

// Printers are added out of order and one has no children, to show that the writer sorts, and that
// it finishes one register type for the whole tree before starting the next.
TEST(RegistersR, WriteSequenceOfTheTree) {
    TPAF_R r;
    for (int seq : {2, 10, 1}) {
        TRegistroR01& r01 = NovoR01(r, seq);
        // Printer 10 stays without children: it adds a third R01 line and nothing else.
        if (seq == 10)
            continue;
        TRegistroR02& r02 = r01.RegistroR02().New();
        r02.DT_MOV = kDia;
        r02.DT_EMI = kDia;
        r02.CRZ = seq;
        // Also out of order; the totals come out as Can-T, F1, T1800 within each printer.
        for (const char* tot : {"T1800", "F1", "Can-T"})
            r02.RegistroR03.New().TOT_PARCIAL = tot;
        TRegistroR04& r04 = r01.RegistroR04().New();
        r04.NUM_CONT = seq;
        r04.RegistroR05.New();
        // A marks a payment of the coupon and B one of the other document, so their order in the
        // R07 lines can be told.
        r04.RegistroR07.New().MP = "A";
        r01.RegistroR06().New().RegistroR07.New().MP = "B";
    }
    r.WriteRegistroR01();
    const auto l = Linhas(r);
    // Two printers with children give two R02, six R03, two R04, two R05, two R06 and four R07
    // lines; with the three R01 lines that is 21.
    EXPECT_EQ(Tipos(r),
              (std::vector<std::string>{"R01", "R01", "R01", "R02", "R02", "R03", "R03", "R03", "R03", "R03", "R03",
                                        "R04", "R04", "R05", "R05", "R06", "R06", "R07", "R07", "R07", "R07"}));
    // printers by their sequence number, then every register grouped by printer
    EXPECT_EQ(l[0].substr(3, 5) + l[1].substr(3, 5) + l[2].substr(3, 5), "FAB1 FAB2 FAB10");
    EXPECT_EQ(l[3].substr(3, 4) + l[4].substr(3, 4), "FAB1FAB2");
    // The name of the total starts at offset 52, right after the six digits of the CRZ.
    EXPECT_EQ(l[5].substr(52, 7) + l[6].substr(52, 7) + l[7].substr(52, 7), "Can-T  F1     T1800  ");
    EXPECT_EQ(l[8].substr(3, 4), "FAB2");
    EXPECT_EQ(l[17].substr(70, 1) + l[18].substr(70, 1) + l[19].substr(3, 4), "ABFAB2");
    EXPECT_EQ(r.RegistroR03Count(), 6);
    EXPECT_EQ(r.RegistroR05Count(), 2);
    EXPECT_EQ(r.RegistroR07Count(), 0);

    // Clears the counts together with the records; otherwise the next file would start from the
    // old totals.
    r.LimpaRegistros();
    EXPECT_EQ(r.RegistroR01().Count(), 0);
    EXPECT_EQ(r.RegistroR03Count(), 0);
}

TEST(RegistersR, FieldsTakenFromTheParents) {
    TPAF_R r;
    TRegistroR01& r01 = NovoR01(r, 1);
    // The printer's change flag turns the blanks of the software house name in R01 into question
    // marks, including the one between the two words.
    r01.InclusaoExclusao = true;
    TRegistroR02& r02 = r01.RegistroR02().New();
    r02.DT_MOV = kDia;
    r02.DT_EMI = kDia; // HR_EMI left at 0
    TRegistroR04& r04 = r01.RegistroR04().New();
    r04.DT_INI = kDia;
    r04.NUM_USU = 1;
    r04.COO = 20;
    r04.NUM_CONT = 57;
    // The default -1 means that no counter was given, so the item takes the coupon's 57. The 0 set
    // on the next item is a value of its own and stays 0.
    r04.RegistroR05.New().NUM_ITEM = 1; // counter left at -1
    r04.RegistroR05.New().NUM_CONT = 0;
    r04.RegistroR05.Items(1).NUM_ITEM = 2;
    TRegistroR06& r06 = r01.RegistroR06().New();
    r06.DT_FIN = kDia; // HR_FIN left at 0
    // The same user number and COO as the coupon, so the payments of both parents tie on these
    // keys and are ordered by what follows.
    r06.NUM_USU = 1;
    r06.COO = 20;
    // the payments of a coupon and another document with one user number and COO interleave
    const auto pagamento = [](TRegistroR07List& lista, int gnf, int ccf, const char* mp, bool valido) -> TRegistroR07& {
        TRegistroR07& p = lista.New();
        p.GNF = gnf;
        p.CCF = ccf;
        p.MP = mp;
        p.RegistroValido = valido;
        return p;
    };
    pagamento(r04.RegistroR07, 0, 9, "DINHEIRO", false);
    pagamento(r06.RegistroR07, 1, 0, "CARTAO", true);
    pagamento(r04.RegistroR07, 0, 5, "DINHEIRO", true);
    pagamento(r06.RegistroR07, 0, 5, "CARTAO", true);
    pagamento(r04.RegistroR07, 0, 0, "X", true).TipoRegistroPai = "R99"; // skipped
    // The list fills in the parent's type when it creates a record, so callers need not set it;
    // the payment above replaced it by hand.
    EXPECT_EQ(r04.RegistroR07.Items(0).TipoRegistroPai, "R04");
    EXPECT_EQ(r06.RegistroR07.Items(0).TipoRegistroPai, "R06");
    r.WriteRegistroR01();
    const auto l = Linhas(r);
    // One R01, one R02, one R04, two R05, one R06 and four R07; of the five payments the one with
    // the unknown parent type is left out.
    ASSERT_EQ(l.size(), 10u);
    EXPECT_EQ(l[0].substr(168, 40), "SOFT?HOUSE??????????????????????????????");
    // A time left at 0 is written as midnight here, whereas the R06 line below omits its time.
    EXPECT_EQ(l[1].substr(83, 6), "000000");
    EXPECT_EQ(l[3].substr(55, 9), "000000057");
    EXPECT_EQ(l[4].substr(55, 9), "000000000");
    EXPECT_EQ(l[4].substr(44, 11), "01000000020"); // the coupon's user number and COO
    // Six characters short of the full width of 87, because the zero HR_FIN writes nothing.
    EXPECT_EQ(l[5].size(), 81u);
    // GNF, then CCF, then the means: CARTAO before DINHEIRO at CCF 5
    EXPECT_EQ(l[6].substr(55, 30), "000000005000000CARTAO         ");
    EXPECT_EQ(l[7].substr(55, 30), "000000005000000DINHEIRO       ");
    EXPECT_EQ(l[8].substr(55, 30), "000000009000000DINHEIRO       ");
    // The line shows the CCF before the GNF, but sorting looks at the GNF first: CCF 0 with GNF 1
    // comes after CCF 9 with GNF 0.
    EXPECT_EQ(l[9].substr(55, 30), "000000000000001CARTAO         ");
    // the invalid payment marks the printer's model in its own line only
    EXPECT_EQ(l[8].substr(24, 20), "MOD?X???????????????");
    EXPECT_EQ(l[2].substr(24, 20), "MOD X               ");
    EXPECT_EQ(l[7].substr(24, 20), "MOD X               ");
}

TEST(RegistersStoZ, TableAccountsAndIdentificationFields) {
    TPAF_S s;
    // An opening time of 0 writes nothing in either line, so each is 14 characters short: 85
    // becomes 71 and 177 becomes 163.
    TRegistroS2& s2 = s.RegistroS2().New(); // DT_ABER left at 0
    s2.NUM_MESA = "1";
    TRegistroS3& s3 = s2.RegistroS3.New(); // decimals at their defaults
    s3.QTDE_ITEM = Currency(3);
    s3.VL_UNIT = Currency(4.5);
    s.WriteRegistroS2();
    auto l = Linhas(s);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].size(), 71u);
    EXPECT_EQ(l[1].size(), 163u);
    // Quantity 3 with no decimals in seven digits, a blank unit of three, 4.50 as 450 in eight
    // digits, then the default decimal counts 0 and 2.
    EXPECT_EQ(l[1].substr(143), "0000003   0000045002");

    // punctuation removed from the numbers; the check reads the bare digits
    TPAF_W w;
    std::vector<std::string> erros;
    w.SetOnError([&](const std::string& m) { erros.push_back(m); });
    Cabecalho(w.RegistroW1());
    w.RegistroW1().CNPJ = "11.222.333/0001-81";
    // The rules for the IE depend on the state, so the SC set by Cabecalho has to change along
    // with the number.
    w.RegistroW1().UF = "SP";
    w.RegistroW1().IE = "110.042.490.114";
    w.RegistroW1().RAZAOSOCIAL = "Loja Ação";
    Cabecalho(w.RegistroW2());
    w.WriteRegistroW1();
    l = Linhas(w);
    // W1, W2, W3 and W9; without movement records there is no W4 line.
    ASSERT_EQ(l.size(), 4u);
    // Type, 14 digits of CNPJ, then IE and IM blank-filled to 14 each: 44 columns.
    EXPECT_EQ(l[0].substr(0, 44), "W111222333000181110042490114  12345         ");
    EXPECT_EQ(l[0].substr(44, 10), "LOJA ACAO ");
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(erros.empty()) << erros.front();

    // Z4: a CPF or CNPJ that fails is still written
    TPAF_Z z;
    z.SetOnError([&](const std::string& m) { erros.push_back(m); });
    Cabecalho(z.RegistroZ1());
    Cabecalho(z.RegistroZ2());
    // A punctuated CPF and a punctuated CNPJ pass. The empty text and the number with wrong check
    // digits each give one message, and the empty one is reported as a CNPJ.
    for (const char* doc : {"123.456.789-09", "11.222.333/0001-81", "", "11222333000100"})
        z.RegistroZ4().New().CPF_CNPJ = doc;
    z.WriteRegistroZ1();
    // Z1, Z2, Z3, four Z4 and Z9: a failed check drops no line.
    EXPECT_EQ(Linhas(z).size(), 8u);
    EXPECT_EQ(erros, (std::vector<std::string>{
                         "(Z4) Totalização de vendas a CPF/CNPJ: O CNPJ \"\" digitado é inválido!",
                         "(Z4) Totalização de vendas a CPF/CNPJ: O CNPJ \"11222333000100\" digitado é inválido!"}));
}

TEST(RegistersStoZ, ZFileReadsTheClockOncePerCall) {
    TPAF_Z z;
    double agora = kMeioDia;
    // Each reading moves the clock on by a second, 1/86400 of a day. A writer that asked once per
    // Z4 line would show 120001 and 120002 in the later ones.
    z.SetRelogio([&] {
        const TDateTime t(agora);
        agora += 1.0 / 86400; // a second later every reading
        return t;
    });
    Cabecalho(z.RegistroZ1());
    Cabecalho(z.RegistroZ2());
    z.RegistroZ3().NOME = "programa";
    for (int i = 0; i < 3; ++i) {
        TRegistroZ4& z4 = z.RegistroZ4().New();
        z4.CPF_CNPJ = "12345678909";
        z4.DATA_INI = kDia;
        z4.DATA_FIM = kDia;
    }
    z.WriteRegistroZ1();
    const auto l = Linhas(z);
    // Z1, Z2, Z3, three Z4 and Z9.
    ASSERT_EQ(l.size(), 7u);
    EXPECT_EQ(l[2].substr(12, 9), "PROGRAMA ");
    for (int i = 3; i < 6; ++i)
        EXPECT_EQ(l[static_cast<size_t>(i)].substr(46), "20240101120000");
    // The IE is blank-filled to 14 columns before the six-digit count, which makes 36 in total.
    EXPECT_EQ(l[6], "Z911222333000181251040852     000003");
    // Writing also stores the count in the trailer record, where the caller can read it.
    EXPECT_EQ(z.RegistroZ9().TOT_REG, 3);
}

TEST(RegistersStoZ, GoodsListOfTheProductionIndex) {
    TPAF_TITP t;
    // Without goods not even the heading is written.
    t.WriteMercadorias();
    EXPECT_EQ(t.Conteudo().Count(), 0);

    TTITP_Mercadoria& m = t.Mercadorias().New();
    m.Quantidade = 2.5;
    m.Codigo = "10";
    m.Ean = "789";
    m.Descricao = "PAO";
    m.Unidade = "UN";
    m.CST = "000";
    m.Aliquota = 18;
    m.VlrUnitario = 1234.5;
    m.Insumos.New().Descricao = "FARINHA";
    m.Insumos.New().Descricao = "SAL";
    t.WriteMercadorias();
    const auto l = Linhas(t);
    // Heading, ruler, the product line, two ingredient lines and two empty lines that close the
    // product.
    ASSERT_EQ(l.size(), 7u);
    EXPECT_EQ(l[0], "T Quantidade Codigo     EAN            " + PadRight("Descrição Produto", 50) +
                        " Un.  CST Aliq. Vl.Unitario");
    EXPECT_EQ(l[1], "= " + std::string(10, '=') + " " + std::string(10, '=') + " " + std::string(14, '=') + " " +
                        std::string(50, '=') + " ==== === ===== ===========");
    EXPECT_EQ(l[2], "P      2,500         10            789 " + PadRight("PAO", 50) + " UN   000 18,00     1234,50");
    EXPECT_EQ(l[3].substr(0, 13), "I      0,000 ");
    // The description starts at offset 39: the mark and a blank, then columns of 10, 10 and 14
    // with a blank after each.
    EXPECT_EQ(l[4].substr(39, 4), "SAL ");
    EXPECT_EQ(l[5], "");
    EXPECT_EQ(l[6], "");

    t.LimpaRegistros();
    EXPECT_EQ(t.Mercadorias().Count(), 0);
}
