// Totals, rates, payment methods, totalisers and the last reduction through libcupomat.so over the
// virtual printer.

#include "printer/tests/CupomatPrinterFixture.h"

#include "platform/rtl/Format.h"

#include <vector>

namespace {

using TotaisTest = CupomatPrinterTest;

// Characters first to last, counted from 1.
std::string Sub(const std::string& text, size_t first, size_t last) {
    // Sub(t, 226, 239) becomes substr(225, 14). A start beyond the end makes substr throw, which
    // is why the tests assert the length before they cut out fields.
    return text.substr(first - 1, last - first + 1);
}

std::string Repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

TEST_F(TotaisTest, SingleTotalsAreAmountFields) {
    // Amounts come back as digits without a comma, the last two being decimals, padded with zeros
    // to 18 places for the grand total and 14 for the others. A single decimal is completed: 5,6
    // ends in 560.
    Open("GRANDETOTAL=1234567,89\nTOTALDESCONTOS=0\nTOTALCANCELAMENTOS=12,34\nTOTALACRESCIMOS=5,6\n");
    EXPECT_EQ(Answer("Korvel_FI_GrandeTotal"), "000000000123456789");
    EXPECT_EQ(Answer("Korvel_FI_Descontos"), "00000000000000");
    EXPECT_EQ(Answer("Korvel_FI_Cancelamentos"), "00000000001234");
    EXPECT_EQ(Answer("Korvel_FI_Acrescimos"), "00000000000560");

    Folder.Script("FALHA LeTotal ocupada\n");
    // The buffer must be new, so that Untouched can show that a failed read writes nothing.
    CanaryBuffer b;
    EXPECT_EQ(Out1("Korvel_FI_GrandeTotal", b), 0);
    EXPECT_TRUE(b.Untouched());
    EXPECT_TRUE(Logged(" - Korvel_FI_GrandeTotal - 1000 - ocupada - "));
}

TEST_F(TotaisTest, RatesAndIssIndexes) {
    std::string issTodas;
    for (int i = 1; i <= 16; ++i)
        issTodas += "ALIQUOTA=S|" + std::to_string(i) + ",00\n";
    // The ISS column lists the positions, counted from 1, of the rates marked S and closes with
    // 16. With no such rate it is just 16, and when all sixteen are S the final 16 is not
    // repeated.
    const struct {
        std::string estado;
        std::string aliquotas;
        std::string iss;
    } casos[] = {
        {"ALIQUOTA=T|18,00\nALIQUOTA=T|12,00\nALIQUOTA=T|7,00\n", "1800,1200,0700" + Repeat(",0000", 13), "16"},
        {"ALIQUOTA=T|18,00\nALIQUOTA=T|12,00\nALIQUOTA=S|7,00\nALIQUOTA=S|5,00\n",
         "1800,1200,0700,0500" + Repeat(",0000", 12), "03,04,16"},
        {"", "0000" + Repeat(",0000", 15), "16"},
        {issTodas, "0100,0200,0300,0400,0500,0600,0700,0800,0900,1000,1100,1200,1300,1400,1500,1600",
         "01,02,03,04,05,06,07,08,09,10,11,12,13,14,15,16"},
    };
    for (const auto& c : casos) {
        Open(c.estado);
        const std::string aliquotas = Answer("Korvel_FI_RetornoAliquotas");
        EXPECT_EQ(aliquotas, c.aliquotas) << c.estado;
        // Sixteen slots of four digits and fifteen commas: 64 + 15 = 79, however many rates are
        // programmed.
        EXPECT_EQ(aliquotas.size(), 79u);
        EXPECT_EQ(Answer("Korvel_FI_VerificaIndiceAliquotasIss"), c.iss) << c.estado;
    }
    EXPECT_TRUE(Logged(" - Korvel_FI_VerificaIndiceAliquotasIss - 0 - DEBUG - sFlag = 16"));
}

TEST_F(TotaisTest, PaymentTotalsAndLists) {
    Open("FORMAPAGAMENTO=Dinheiro|F|150,25\nFORMAPAGAMENTO=Cart\xC3\xA3o|T|20\nTOTALIZADORNAOFISCAL=SANGRIA\n"
         "TOTALIZADORNAOFISCAL=SUPRIMENTO\n");
    for (const char* nome : {"Korvel_FI_ValorFormaPagamento", "Korvel_FI_ValorFormaPagamentoMFD"}) {
        CanaryBuffer b;
        // The name is matched without regard to case, and "cart" is enough to find the card method
        // by its opening letters. Both exports must agree on this.
        EXPECT_EQ(Fn<int(T, char*)>(nome)("dinheiro", b), 1);
        EXPECT_EQ(b.Text(), "00000000015025");
        EXPECT_EQ(Fn<int(T, char*)>(nome)("cart", b), 1);
        EXPECT_EQ(b.Text(), "00000000002000");
        CanaryBuffer nada;
        EXPECT_EQ(Fn<int(T, char*)>(nome)("Cheque", nada), 0);
        EXPECT_TRUE(nada.Untouched());
        EXPECT_EQ(LastError().first, 1000);
    }
    EXPECT_EQ(Field("LerTotaisFormaPagamento", "RESULTADO"), "OK");

    // The name is padded to 16 characters, and the script's two-byte letter comes back as a single
    // byte, so it still takes one column. The amounts set above do not appear: 41 zeros follow
    // each name here and 29 in the MFD form.
    EXPECT_EQ(Answer("Korvel_FI_VerificaFormasPagamento"),
              "Dinheiro        " + std::string(41, '0') + ",Cart\xE3o          " + std::string(41, '0') + ",");
    EXPECT_EQ(Answer("Korvel_FI_VerificaFormasPagamentoMFD"),
              "Dinheiro        " + std::string(29, '0') + ",Cart\xE3o          " + std::string(29, '0') + ",");
}

TEST_F(TotaisTest, ReturnedTotalsStayReadableUntilUnload) {
    Open("FORMAPAGAMENTO=Dinheiro|F|150,25\nFORMAPAGAMENTO=Cheque|F|7\nTOTALIZADORNAOFISCAL=SANGRIA\n"
         "TOTALIZADORNAOFISCAL=SUPRIMENTO\n");
    auto retorno = Fn<const char*(T)>("Korvel_FI_ValorFormaPagamentoMFDRetorno");
    EXPECT_STREQ(retorno("Dinheiro"), "00000000015025");
    // An unknown method gives the text "0" rather than a null pointer, so only the last error
    // tells it from an answer.
    EXPECT_STREQ(retorno("Vale"), "0");
    EXPECT_EQ(LastError().first, 1000);

    // Keeps each returned pointer beside a copy of its text at that moment. Comparing the two
    // later reveals a buffer that was reused or freed.
    std::vector<std::pair<const char*, std::string>> handed;
    for (int i = 0; i < 100; ++i) {
        // Every tenth pass adds 1,00 in cash, so later answers differ from earlier ones and a
        // shared buffer would be caught. Ten supplies take cash from 150,25 to 160,25, checked
        // after the loop; the last pass, 99, is odd and so reads the cheque total of 7,00.
        if (i % 10 == 9) {
            ASSERT_EQ(Call2("Korvel_FI_Suprimento", "1,00", "Dinheiro"), 1);
        }
        const char* text = retorno(i % 2 ? "Cheque" : "Dinheiro");
        ASSERT_NE(text, nullptr);
        handed.emplace_back(text, text);
    }
    EXPECT_STREQ(handed.back().first, "00000000000700");
    EXPECT_STREQ(retorno("Dinheiro"), "00000000016025");
    for (const auto& [pointer, copy] : handed)
        EXPECT_EQ(std::string(pointer), copy);

    ASSERT_EQ(Call0("Korvel_FI_FechaPortaSerial"), 1);
    Define();
    // With the port closed the error code comes back as text, and the pointers handed out earlier
    // must survive both the closing and the new component.
    EXPECT_STREQ(retorno("Dinheiro"), "-5");
    EXPECT_EQ(handed.front().second, std::string(handed.front().first)); // kept beyond the port's life
}

TEST_F(TotaisTest, NonFiscalTotalisersListWithdrawalAndSupplyLast) {
    // SANGRIA and SUPRIMENTO stand first and third in the script but move to the end of the
    // answer, while the others keep their order.
    Open("TOTALIZADORNAOFISCAL=SA|SANGRIA\nTOTALIZADORNAOFISCAL=RECEBIMENTO\nTOTALIZADORNAOFISCAL=SU|SUPRIMENTO\n"
         "TOTALIZADORNAOFISCAL=TAXA \"X\"\nTOTALIZADORNAOFISCAL=ALUGUEL DE EQUIPAMENTOS\n");
    // Names are cut or padded to 19 characters. The quotes around X go after the padding, so that
    // entry is only 17 long and the columns behind it shift by two.
    const std::string esperado =
        "RECEBIMENTO        ,TAXA X           ,ALUGUEL DE EQUIPAME,SANGRIA            ,SUPRIMENTO         ";
    EXPECT_EQ(Answer("Korvel_FI_VerificaTotalizadoresNaoFiscais"), esperado);
    EXPECT_EQ(Answer("Korvel_FI_VerificaTotalizadoresNaoFiscaisMFD"), esperado);
}

TEST_F(TotaisTest, PartialTotalisersKeepTheirPositions) {
    std::string dezesseis;
    for (int i = 1; i <= 17; ++i)
        dezesseis += "ALIQUOTA=T|1,00|" + std::to_string(i) + "\n";
    const std::string dias = "TOTALISENCAO=1,01\nTOTALNAOTRIBUTADO=2,02\nTOTALSUBSTITUICAOTRIBUTARIA=3,03\n"
                             "TOTALISENCAOISSQN=4,04\nTOTALNAOTRIBUTADOISSQN=5,05\n"
                             "TOTALSUBSTITUICAOTRIBUTARIAISSQN=6,06\nTOTALDESCONTOS=7,07\nTOTALACRESCIMOS=8,08\n"
                             "TOTALCANCELAMENTOS=9,09\nTOTALDESCONTOSISSQN=10,10\nTOTALACRESCIMOSISSQN=11,11\n"
                             "TOTALCANCELAMENTOSISSQN=12,12\nGRANDETOTAL=98765,43\n";
    // Builds the expected zero-padded field from an amount in cents: campo(2050, 14) is 20,50. The
    // number must fit the width, because the unsigned subtraction would otherwise wrap round to a
    // huge length.
    auto campo = [](int centavos, int largura) {
        const std::string n = std::to_string(centavos);
        return std::string(static_cast<size_t>(largura) - n.size(), '0') + n;
    };

    // three rates: three slots, then zeros up to 224
    Open("ALIQUOTA=T|18,00|100\nALIQUOTA=T|12,00|20,5\nALIQUOTA=S|5,00|3\n" + dias);
    std::string t = Answer("Korvel_FI_VerificaTotalizadoresParciaisMFD");
    // Every position below is absolute, so the length comes first. Sixteen rate slots of 14 fill 1
    // to 224, single amounts and fixed blocks follow between commas, and the 18-digit grand total
    // ends at 889.
    ASSERT_EQ(t.size(), 889u);
    EXPECT_EQ(Sub(t, 1, 42), campo(10000, 14) + campo(2050, 14) + campo(300, 14));
    // The 13 unused rate slots, 13 × 14 = 182 characters.
    EXPECT_EQ(Sub(t, 43, 224), std::string(182, '0'));
    // Commas separate the blocks only: none stand between the rate slots, nor between the nine
    // amounts at 271 to 396.
    for (size_t virgula : {225u, 240u, 255u, 270u, 397u, 412u, 427u, 826u, 841u, 856u, 871u})
        EXPECT_EQ(t[virgula - 1], ',') << virgula;
    EXPECT_EQ(Sub(t, 226, 239), campo(101, 14));
    EXPECT_EQ(Sub(t, 241, 254), campo(202, 14));
    EXPECT_EQ(Sub(t, 256, 269), campo(303, 14));
    std::string nove;
    // These follow the order of the script from 4,04 to 12,12: the three ISSQN totals, then
    // discounts, surcharges and cancellations, then the same three for ISSQN. 9 × 14 = 126
    // characters.
    for (int c : {404, 505, 606, 707, 808, 909, 1010, 1111, 1212})
        nove += campo(c, 14);
    EXPECT_EQ(Sub(t, 271, 396), nove);
    EXPECT_EQ(Sub(t, 428, 825), std::string(398, '0'));
    EXPECT_EQ(Sub(t, 872, 889), campo(9876543, 18));
    EXPECT_EQ(Field("LerTotaisAliquota", "RESULTADO"), "OK");

    // more than sixteen rates: sixteen slots
    Open(dezesseis + dias);
    t = Answer("Korvel_FI_VerificaTotalizadoresParciaisMFD");
    ASSERT_EQ(t.size(), 889u);
    // Each rate's total equals its number, so slot 16, starting at 15 × 14 + 1 = 211, must hold
    // 16,00. The comma right after it shows that the seventeenth rate was left out.
    EXPECT_EQ(Sub(t, 211, 224), campo(1600, 14));
    EXPECT_EQ(t[224], ',');

    // an amount wider than its field pushes what follows to the right
    Open("TOTALISENCAO=1234567890123,45\n");
    t = Answer("Korvel_FI_VerificaTotalizadoresParciaisMFD");
    // The amount has 15 digits for a field of 14 and is not cut, so the whole answer grows to 890
    // and the comma after it moves from position 240 to 241.
    ASSERT_EQ(t.size(), 890u);
    EXPECT_EQ(Sub(t, 226, 240), "123456789012345");
    EXPECT_EQ(t[240], ',');

    // the rates read before the guard: a failure there is recorded as well
    Folder.Script("FALHA LerTotaisAliquota sem memoria\n");
    CanaryBuffer b;
    EXPECT_EQ(Out1("Korvel_FI_VerificaTotalizadoresParciaisMFD", b), 0);
    EXPECT_TRUE(b.Untouched());
    EXPECT_TRUE(Logged(" - Korvel_FI_VerificaTotalizadoresParciaisMFD - 1000 - sem memoria - "));
}

// One record in the form the virtual printer reads, name=value pairs split by tabs, shared by the
// three reduction tests below. The main amounts differ from one another, so a swapped field shows
// up.
constexpr const char* UltimaReducao =
    "HORA=14/03/2024 23:10:00\tCRZ=2\tCOO=25\tCRO=1\tDATAMOVIMENTO=14/03/2024\tGRANDETOTAL=1000,00\t"
    "TOTALDESCONTOS=2,00\tTOTALACRESCIMOS=0,30\tTOTALCANCELAMENTOS=1,50\tTOTALDESCONTOSISSQN=0,00\t"
    "TOTALACRESCIMOSISSQN=0,00\tTOTALCANCELAMENTOSISSQN=0,00\tVENDALIQUIDA=8,80\tVENDABRUTA=10,00\n";

TEST_F(TotaisTest, LastReductionIn631Characters) {
    for (const char* modelo : {"Bematech", "Epson", "Daruma", "Sweda"}) {
        Open("", modelo);
        FiscalMemory(UltimaReducao);
        // The layout is the same for all four models. Amounts are zero-padded without a comma, so
        // 1000,00 fills 4 to 21 as 18 digits; the COO takes six digits and the movement date
        // becomes day, month and two-digit year.
        const std::string t = Answer("Korvel_FI_DadosUltimaReducao");
        ASSERT_EQ(t.size(), 631u) << modelo;
        EXPECT_EQ(Sub(t, 1, 3), "00,");
        EXPECT_EQ(Sub(t, 4, 21), "000000000000100000");
        EXPECT_EQ(Sub(t, 23, 36), "00000000000150");
        EXPECT_EQ(Sub(t, 38, 51), "00000000000200");
        EXPECT_EQ(Sub(t, 579, 584), "000025");
        EXPECT_EQ(Sub(t, 596, 601), "140324");
        EXPECT_EQ(Sub(t, 603, 616), "00000000000030");
        EXPECT_EQ(Sub(t, 617, 631), "," + std::string(14, '0'));
    }
    // This command runs with a longer timeout of its own. The drawer call that follows serves to
    // show that the usual one is back afterwards.
    EXPECT_EQ(Field("DadosUltimaReducaoZ", "TIMEOUT"), "480");
    EXPECT_EQ(Field("DadosUltimaReducaoZ", "EXIBEMENSAGEM"), "T");
    EXPECT_EQ(Call0("Korvel_FI_AcionaGaveta"), 1);
    EXPECT_EQ(Field("AbreGaveta", "TIMEOUT"), "60"); // restored

    FiscalMemory("");
    CanaryBuffer b;
    EXPECT_EQ(Out1("Korvel_FI_DadosUltimaReducao", b), 0);
    EXPECT_TRUE(b.Untouched());
    EXPECT_EQ(LastError().first, 1000);
}

TEST_F(TotaisTest, ExtendedLastReductionFileHoldsThePrintersText) {
    Open("");
    FiscalMemory(UltimaReducao);
    const std::string arquivo = Folder.Path("REDUCAO.TXT");
    // Longer than the new content, so any remainder of the old file would show in the comparison.
    // The temporary stream closes at the end of the statement, before the library writes to the
    // same file.
    std::ofstream(arquivo) << std::string(5000, 'x'); // replaced, not appended to
    EXPECT_EQ(Call1("Korvel_FI_DadosUltimaReducaoEstendido", "C:\\REDUCAO.TXT"), 1);
    // Here the amounts keep the printer's own text with its comma, unlike the padded digits of the
    // 631-character answer, and lines end in CR LF.
    EXPECT_EQ(CupomatTestFolder::ReadAll(arquivo),
              "[ECF]\r\nNumCRZ = 2\r\nNumCOO = 25\r\nNumCRO = 1\r\nDataMovimento = 14/03/2024\r\n"
              "DataHoraEmissao = 14/03/2024 23:10:00\r\nValorGrandeTotal = 1000,00\r\nValorVendaBruta = 10,00\r\n"
              "ValorVendaLiquida = 8,80\r\nCancelamentoICMS = 1,50\r\nDescontoICMS = 2,00\r\n"
              "AcrescimoICMS = 0,30\r\nCancelamentoISSQN = 0,00\r\nDescontoISSQN = 0,00\r\n"
              "AcrescimoISSQN = 0,00\r\n");
    EXPECT_TRUE(Logged(" - Korvel_FI_DadosUltimaReducaoEstendido - 0 - DEBUG - Nome arquivo=C:\\REDUCAO.TXT"));
    EXPECT_EQ(Field("DadosUltimaReducaoZ", "TIMEOUT"), "480");

    // The folder does not exist, so the file cannot be created and the export reports 0 with error
    // 1000.
    EXPECT_EQ(Call1("Korvel_FI_DadosUltimaReducaoEstendido", "C:\\NAO\\EXISTE\\Z.TXT"), 0);
    EXPECT_EQ(LastError().first, 1000);
}

TEST_F(TotaisTest, ReductionDateAndTimeByModel) {
    const struct {
        const char* modelo;
        const char* estado;
        const char* data; // null: both buffers left alone
        const char* hora;
    } casos[] = {
        {"Bematech", "", "140324", "231000"},      {"Daruma", "MFD=T\n", "140324", "231000"},
        {"Daruma", "MFD=F\n", "140324", "231000"}, {"Epson", "", nullptr, nullptr},
        {"Sweda", "", nullptr, nullptr},
    };
    for (const auto& c : casos) {
        Open(c.estado, c.modelo);
        FiscalMemory(UltimaReducao);
        CanaryBuffer data, hora;
        // The result is 1 even for the models that leave both buffers untouched, so a caller
        // cannot tell from it whether a date was delivered.
        EXPECT_EQ(Out2("Korvel_FI_DataHoraReducao", data, hora), 1) << c.modelo;
        if (c.data) {
            EXPECT_EQ(data.Text(), c.data) << c.modelo << c.estado;
            EXPECT_EQ(hora.Text(), c.hora) << c.modelo << c.estado;
        } else {
            EXPECT_TRUE(data.Untouched()) << c.modelo;
            EXPECT_TRUE(hora.Untouched()) << c.modelo;
        }
    }
    EXPECT_EQ(Field("RetornaInfoECF", "REGISTRADOR"), "154");
    EXPECT_TRUE(Logged(" - Korvel_FI_DataHoraReducao - 0 - DEGUG - DataHoraReducaoZ: 140324 231000"));
}

} // namespace
