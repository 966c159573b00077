/*
 * Fills the PAF register objects for groups A to E, has them written out and compares the
 * resulting fixed-width lines character by character. Data goes from record fields through the
 * WriteRegistro calls into an in-memory list of lines, and WriteBuffer then puts that list in a
 * file. Writing detail lines also raises the counters that the "9" trailer prints, so a trailer is
 * written after its details. Validation runs beside this path: messages go to the OnError callback
 * while the lines are still produced.
 */
#include "fiscal/paf/registers/ACBrPAF_A_Class.h"
#include "fiscal/paf/registers/ACBrPAF_B_Class.h"
#include "fiscal/paf/registers/ACBrPAF_C_Class.h"
#include "fiscal/paf/registers/ACBrPAF_D_Class.h"
#include "fiscal/paf/registers/ACBrPAF_E_Class.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFile.h"

#include <gtest/gtest.h>

namespace {

// Dates are day counts with the time of day as the fraction, so adding .5 gives noon. The HORA
// fields use the fraction alone: 0.5 is printed as 120000.
constexpr double kDia = 45292;       // 2024-01-01
constexpr double kMeioDia = 45292.5; // 2024-01-01 12:00:00
// Its check digits are valid, which the test expecting no errors relies on. Changing only the last
// digit, to ...182, is enough to trigger the CNPJ message.
const std::string kCNPJ = "11222333000181";

// Returns a copy, so each call is a snapshot of the buffer at that moment; call it again after a
// further write.
std::vector<std::string> Linhas(const TACBrTXTClass& t) {
    return t.Conteudo().Items();
}

// UF and IE belong together: 251040852 passes the check for SC but is rejected once UF becomes SP.
// A test that changes one of them must expect a message.
void Cabecalho(TRegistroX1& r) {
    r.UF = "SC";
    r.CNPJ = kCNPJ;
    r.IE = "251040852";
    r.IM = "12345";
    r.RAZAOSOCIAL = "LOJA EXEMPLO LTDA";
}

// Returns the record held by the list, so a caller can still alter a field before writing, as the
// zero-date case does. The value 10.125 lies exactly between two cents and must print as 1013;
// rounding half to even would give 1012.
TRegistroA2& NovoA2(TPAF_A& a, const std::string& meio, bool valido) {
    TRegistroA2& r = a.RegistroA2().New();
    r.DT = kDia;
    r.MEIO_PGTO = meio;
    r.TIPO_DOC = "1";
    r.VL = Currency(10.125);
    r.RegistroValido = valido;
    return r;
}

// NUM_DAV is left unset on purpose, because the written line must take it from the parent D2. The
// DEC_ fields say how many decimals are printed: 2.5 with 3 becomes 2500, and 4.99 with 2 becomes
// 499.
void PreencheD3(TRegistroD3& r) {
    r.DT_INCLUSAO = kDia;
    r.NUM_ITEM = 1;
    r.COD_ITEM = "789";
    r.DESC_ITEM = "ARROZ";
    r.QTDE_ITEM = Currency(2.5);
    r.DEC_QTDE_ITEM = 3;
    r.UNI_ITEM = "UN";
    r.VL_UNIT = Currency(4.99);
    r.DEC_VL_UNIT = 2;
    r.VL_TOTAL = Currency(12.475);
    r.SIT_TRIB = "T";
    r.ALIQ = Currency(17);
    r.IND_CANC = "N";
}

} // namespace

TEST(RegistersAtoE, FieldRulesOfTheLines) {
    {
        TPAF_A a;
        NovoA2(a, "CARTAO CREDITO", false);
        a.WriteRegistroA2();
        // With RegistroValido false, each blank in the payment field becomes '?', padding
        // included: 14 characters of text plus 11 of fill make the 25-character column. The other
        // columns stay unmarked.
        EXPECT_EQ(Linhas(a)[0], "A220240101CARTAO?CREDITO???????????1000000001013");
        // Two separate resets: this one empties the written lines, the next drops the records.
        // Without both, old data would show up in the two-line check below.
        a.Conteudo().Clear();
        a.LimpaRegistros();
        NovoA2(a, "CARTAO CREDITO", true);
        NovoA2(a, "DINHEIRO", true).DT = 0; // a zero date shortens the line by its width
        a.WriteRegistroA2();
        ASSERT_EQ(Linhas(a).size(), 2u);
        // This record was added second but comes out first. The payment names alone would put
        // CARTAO ahead, so the order here is not insertion order or that of the names.
        EXPECT_EQ(Linhas(a)[0], "A2DINHEIRO                 1000000001013");
        EXPECT_EQ(Linhas(a)[1], "A220240101CARTAO CREDITO           1000000001013");
    }
    {
        // the change mark on an empty name; a long CNPJ keeps its first 14, a short one is zero-filled
        TPAF_B b;
        Cabecalho(b.RegistroB1());
        b.RegistroB1().RAZAOSOCIAL.clear();
        // Here true asks for the '?' mark, the opposite sense of RegistroValido in A2. With an
        // empty name the whole 50-character column turns into marks.
        b.RegistroB1().InclusaoExclusao = true;
        b.RegistroB1().CNPJ = "112223330001819";
        b.WriteRegistroB1();
        b.RegistroB1().CNPJ = "1122233300";
        b.WriteRegistroB9();
        EXPECT_EQ(Linhas(b)[0], "B111222333000181251040852     12345         " + std::string(50, '?'));
        // The trailer reads the B1 header at the time it is written, so it shows the changed CNPJ.
        // Its count is 000000 because a B1 line is not counted and no B2 was written.
        EXPECT_EQ(Linhas(b)[1], "B900001122233300251040852     000000");
    }
    {
        TPAF_E e;
        Cabecalho(e.RegistroE1());
        e.RegistroE2().New().QTDE_EST = Currency(-3.5);
        e.RegistroE2().New().QTDE_EST = Currency(0);
        e.RegistroE2().Items(0).COD_MERC = "2";
        e.RegistroE2().Items(1).COD_MERC = "1";
        e.WriteRegistroE2();
        ASSERT_EQ(Linhas(e).size(), 2u);
        // The item with code 1, added second, is written first. The sign has its own column before
        // nine digits with three decimals: zero takes '+', and -3.5 becomes -000003500.
        EXPECT_EQ(Linhas(e)[0].substr(101), "+000000000");
        EXPECT_EQ(Linhas(e)[1].substr(101), "-000003500");
    }
    {
        TPAF_C c;
        Cabecalho(c.RegistroC1());
        for (const char* status : {"EMITIDOCFM", "ABERTO", ""}) {
            TRegistroC2& r = c.RegistroC2().New();
            // An empty literal still has its terminating zero at index 0, so reading status[0] is
            // valid and falls through to pump "3".
            r.BOMBA = status[0] == 'E' ? "1" : status[0] == 'A' ? "2" : "3";
            r.STATUS_ABASTECIMENTO = status;
            r.NRO_SERIE_ECF = "BE0512SC5600001";
            r.DATA = kDia;
            r.HORA = 0.5;
            r.DATA_ABASTECIMENTO = kDia;
            r.HORA_ABASTECIMENTO = 0.25;
        }
        c.WriteRegistroC2();
        ASSERT_EQ(Linhas(c).size(), 3u);
        // Copy counts from 1. The 34 characters are the serial number padded to 20, eight of date
        // and six of time.
        EXPECT_EQ(Copy(Linhas(c)[0], 115, 34), "BE0512SC5600001     20240101120000");
        // All three records carry the same serial number, date and time, yet only the EMITIDOCFM
        // one prints them. The others get 20 blanks and 14 zeros, so the line keeps its width,
        // unlike the zero date in A2.
        EXPECT_EQ(Copy(Linhas(c)[1], 115, 34), std::string(20, ' ').append(14, '0'));
        EXPECT_EQ(Copy(Linhas(c)[2], 115, 34), std::string(20, ' ').append(14, '0'));
        EXPECT_EQ(Linhas(c)[0].size(), 173u);
    }
    {
        TPAF_D d;
        Cabecalho(d.RegistroD1());
        for (const char* num : {"10", "9", "ABC"}) {
            TRegistroD2& r = d.RegistroD2().New();
            r.NUM_DAV = num;
            r.DT_DAV = kDia;
        }
        PreencheD3(d.RegistroD2().Items(0).RegistroD3.New());
        // IND_CANC is written as it stands, neither padded nor cut: empty gives 195 characters,
        // "NS" gives 197, and a single letter gives the 196 seen in the file test.
        d.RegistroD2().Items(0).RegistroD3.Items(0).IND_CANC = "";
        PreencheD3(d.RegistroD2().Items(0).RegistroD3.New());
        d.RegistroD2().Items(0).RegistroD3.Items(1).IND_CANC = "NS";
        d.WriteRegistroD2();
        ASSERT_EQ(Linhas(d).size(), 5u);
        // The D2 lines come out in the reverse of the order they were added, and all of them
        // precede the D3 lines. Both D3 records hang on the DAV "10", whose own line is third.
        EXPECT_EQ(Copy(Linhas(d)[0], 94, 13), "ABC          ");
        EXPECT_EQ(Copy(Linhas(d)[1], 94, 13), "9            ");
        EXPECT_EQ(Copy(Linhas(d)[2], 94, 13), "10           ");
        EXPECT_EQ(Linhas(d)[3].size(), 195u);
        EXPECT_EQ(Linhas(d)[4].size(), 197u);
        // the D3 carries the parent's DAV number and the decimals given by its own fields
        EXPECT_EQ(Linhas(d)[3].substr(0, 26), "D310           20240101001");
        EXPECT_EQ(Copy(Linhas(d)[3], 141, 7), "0002500");
        EXPECT_EQ(Copy(Linhas(d)[3], 151, 8), "00000499");
        EXPECT_EQ(Copy(Linhas(d)[3], 175, 14), "00000000001248");
        d.WriteRegistroD9();
        // The trailer has two six-digit counts, 3 D2 lines and 2 D3 lines, while TOT_REG holds
        // their sum, 5.
        EXPECT_EQ(Linhas(d).back(), "D911222333000181251040852     000003000002");
        EXPECT_EQ(d.RegistroD9().TOT_REG, 5);
    }
}

TEST(RegistersAtoE, CountersGrowWithEveryWriteAndRestartOnLimpaRegistros) {
    TPAF_B b;
    Cabecalho(b.RegistroB1());
    b.RegistroB2().New().BOMBA = "1";
    b.WriteRegistroB2();
    b.WriteRegistroB2();
    b.WriteRegistroB9();
    ASSERT_EQ(Linhas(b).size(), 3u);
    EXPECT_EQ(Linhas(b)[0], Linhas(b)[1]);
    // Offset 30 skips the register code (2), CNPJ (14) and IE (14). One B2 record written twice
    // counts as 2, since the counter follows lines written and not records in the list.
    EXPECT_EQ(Linhas(b)[2].substr(30), "000002");

    b.LimpaRegistros();
    EXPECT_EQ(b.RegistroB2().Count(), 0);
    EXPECT_EQ(b.RegistroB9().TOT_REG, 0);
    EXPECT_EQ(b.Conteudo().Count(), 3); // the buffer stays

    // an empty list writes nothing; its trailer counts 0
    TPAF_E e;
    Cabecalho(e.RegistroE1());
    e.WriteRegistroE2();
    e.WriteRegistroE9();
    ASSERT_EQ(Linhas(e).size(), 1u);
    EXPECT_EQ(Linhas(e)[0], "E911222333000181251040852     000000");
}

TEST(RegistersAtoE, ChecksGoToOnErrorAndTheLinesAreWritten) {
    TPAF_B b;
    std::vector<std::string> erros;
    // The callback keeps a reference to erros, so the vector has to outlive every write made
    // through this object.
    b.SetOnError([&](const std::string& m) { erros.push_back(m); });
    Cabecalho(b.RegistroB1());
    b.WriteRegistroB1();
    EXPECT_TRUE(erros.empty());
    b.RegistroB1().CNPJ = "11222333000182";
    b.RegistroB1().IE = "";
    b.RegistroB2().New();
    b.WriteRegistroB1();
    b.WriteRegistroB2();
    b.WriteRegistroB9();
    EXPECT_EQ(Linhas(b).size(), 4u);
    // B1 and B9 check both CNPJ and IE, while B2 repeats only the header's CNPJ message. An empty
    // IE is reported, whereas an empty CNPJ, tried below, is accepted.
    EXPECT_EQ(erros, (std::vector<std::string>{
                         "(B1) ESTABELECIMENTO: O CNPJ \"11222333000182\" digitado é inválido!",
                         "(B1) ESTABELECIMENTO: A Inscrição Estadual \"\" digitada é inválida!",
                         "(B2) REGISTRO DE SUBSTITUIÇÃO DA PLACA ELETRÓNICA DE GERENCIAMENTO DE BOMBA DE "
                         "COMBUSTIVEL: O CNPJ \"11222333000182\" digitado é inválido!",
                         "(B9) TOTALIZAÇÃO: O CNPJ \"11222333000182\" digitado é inválido!",
                         "(B9) TOTALIZAÇÃO: A Inscrição Estadual \"\" digitada é inválida!",
                     }));

    // an empty CNPJ is valid; the state registration is checked for the header's state
    TPAF_E e;
    e.SetOnError([&](const std::string& m) { erros.push_back(m); });
    erros.clear();
    Cabecalho(e.RegistroE1());
    e.RegistroE1().CNPJ.clear();
    e.RegistroE1().UF = "SP";
    e.WriteRegistroE1();
    e.RegistroE2().New();
    e.WriteRegistroE2();
    // One message for two writes: E1 checks the IE against the state, and E2 does not report it
    // again.
    EXPECT_EQ(erros, (std::vector<std::string>{
                         "(E1) ESTABELECIMENTO: A Inscrição Estadual \"251040852\" digitada é inválida!"}));
}

TEST(RegistersAtoE, FileWithOneRecordOfEveryRegister) {
    TTempDirectory dir;
    const std::string arquivo = dir.Path() + "paf.txt";
    std::vector<std::string> erros;
    auto anota = [&](const std::string& m) { erros.push_back(m); };

    TPAF_A a;
    NovoA2(a, "DINHEIRO", true);
    a.WriteRegistroA2();

    TPAF_B b;
    Cabecalho(b.RegistroB1());
    // Wrong check digits, so the B writes produce messages; the file must still contain all the B
    // lines.
    b.RegistroB1().CNPJ = "11222333000199";
    b.SetOnError(anota);
    TRegistroB2& b2 = b.RegistroB2().New();
    b2.BOMBA = "1";
    b2.BICO = "2";
    b2.DATA = kDia;
    b2.HORA = 0.5;
    b2.MOTIVO = "TROCA";
    b2.CNPJ_EMPRESA = kCNPJ;
    b2.CPF_TECNICO = "52998224725";
    b2.ENCERRANTE_ANTES = Currency(100);
    b2.ENCERRANTE_APOS = Currency(100);
    b.WriteRegistroB1();
    b.WriteRegistroB2();
    b.WriteRegistroB9();

    TPAF_C c;
    Cabecalho(c.RegistroC1());
    TRegistroC2& c2 = c.RegistroC2().New();
    c2.DATA_ABASTECIMENTO = kDia;
    c2.HORA_ABASTECIMENTO = 0.5;
    c2.STATUS_ABASTECIMENTO = "EMITIDOCFC";
    c2.DATA = kDia;
    c2.HORA = 0.5;
    c.WriteRegistroC1();
    c.WriteRegistroC2();
    c.WriteRegistroC9();

    TPAF_D d;
    Cabecalho(d.RegistroD1());
    TRegistroD2& d2 = d.RegistroD2().New();
    d2.NUM_DAV = "1";
    d2.DT_DAV = kDia;
    d2.TIT_DAV = "ORÇAMENTO";
    PreencheD3(d2.RegistroD3.New());
    TRegistroD4& d4 = d2.RegistroD4.New();
    d4.NUM_DAV = "1";
    d4.DT_ALT = kMeioDia;
    d4.IND_CANC = "N";
    d4.TIP_ALT = "A";
    d.WriteRegistroD1();
    d.WriteRegistroD2();
    d.WriteRegistroD9();

    TPAF_E e;
    Cabecalho(e.RegistroE1());
    e.RegistroE1().DT_EST = kMeioDia;
    e.RegistroE2().New().QTDE_EST = Currency(7);
    e.RegistroE3().DT_EST = kMeioDia;
    e.WriteRegistroE1();
    e.WriteRegistroE2();
    e.WriteRegistroE3();
    e.WriteRegistroE9();

    // The explicit list type is needed because the five objects have different classes and share
    // only this base. All of them write to one path and each adds to what is there, so the loop
    // order decides the order of the groups in the file.
    for (TACBrTXTClass* w : std::initializer_list<TACBrTXTClass*>{&a, &b, &c, &d, &e}) {
        w->SetNomeArquivo(arquivo);
        w->WriteBuffer();
    }

    const std::string bytes = ReadFileBytes(arquivo);
    // Guards the subtraction below, which would wrap round to a huge offset on an empty file.
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    std::vector<std::pair<std::string, size_t>> larguras;
    size_t inicio = 0;
    while (inicio < bytes.size()) {
        size_t fim = bytes.find("\r\n", inicio);
        // Every line, the last included, must end in CRLF. A missing one ends the test here,
        // before npos could be used as a position.
        ASSERT_NE(fim, std::string::npos);
        std::string linha = bytes.substr(inicio, fim - inicio);
        EXPECT_EQ(linha.find('\n'), std::string::npos);
        larguras.emplace_back(linha.substr(0, 2), linha.size());
        if (linha.starts_with("D2")) {
            // The title is stored with one byte for Ç, so it takes 9 bytes, not the 10 of UTF-8,
            // and the widths below are byte counts. The literal is split because the A after \xC7
            // would otherwise be read as another hex digit.
            EXPECT_EQ(linha.substr(114, 9), "OR\xC7"
                                            "AMENTO");
        }
        inicio = fim + 2;
    }
    EXPECT_EQ(larguras, (std::vector<std::pair<std::string, size_t>>{
                            {"A2", 48},
                            {"B1", 94},
                            {"B2", 171},
                            {"B9", 36},
                            {"C1", 94},
                            {"C2", 173},
                            {"C9", 36},
                            {"D1", 94},
                            {"D2", 218},
                            {"D3", 196},
                            {"D4", 200},
                            {"D9", 42},
                            {"E1", 176},
                            {"E2", 111},
                            {"E3", 84},
                            {"E9", 36},
                        }));
    // Index 0 is the B1 message, so the B2 one is next. Using at() makes a missing message fail
    // with an exception instead of reading past the end.
    EXPECT_EQ(erros.at(1), "(B2) REGISTRO DE SUBSTITUIÇÃO DA PLACA ELETRÓNICA DE GERENCIAMENTO DE BOMBA DE "
                           "COMBUSTIVEL: O CNPJ \"11222333000199\" digitado é inválido!");
}
