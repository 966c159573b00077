// Non-fiscal documents, the fiscal day and the fiscal-memory readings through libcupomat.so over the
// virtual printer.

#include "printer/tests/CupomatPrinterFixture.h"

#include <functional>

namespace {

using T = const char*;

// Tests here judge an export by its return code, the last error, the log and the commands that
// reached the virtual printer. Count gives how many commands of a name were sent, and Field reads
// one value from the latest of them, so the order of calls inside a test matters.
class DiaTest : public CupomatPrinterTest {
public:
    void SetUp() override {
        ForceDirectories(Folder.Path("ecf"));
        // Each stream is a temporary, closed at the end of its statement, so the files are
        // complete on disk before Load runs. The order of the lines counts: Dinheiro becomes
        // payment method 01 and the card 02, and TAXA is the fifth non-fiscal totalizer. Names are
        // UTF-8 here, while the calls pass them in a single-byte encoding.
        std::ofstream(Folder.Printer(VirtualStateFile))
            << "COO=41\nCCF=30\nCRZ=2\nGRANDETOTAL=1000,00\nALIQUOTA=T|18,00\nFORMAPAGAMENTO=Dinheiro|F\n"
               "FORMAPAGAMENTO=Cart\xC3\xA3o|T\nTOTALIZADORNAOFISCAL=SANGRIA\nTOTALIZADORNAOFISCAL=SUPRIMENTO\n"
               "TOTALIZADORNAOFISCAL=RECEBIMENTO\nTOTALIZADORNAOFISCAL=CONTA\nTOTALIZADORNAOFISCAL=TAXA\n"
               "RELATORIOGERENCIAL=GERAL\n"
            << ExtraState;
        // The two past reductions agree with CRZ=2 and the grand total of 1000,00 in the state
        // above, so the next reduction must be number 3.
        std::ofstream(Folder.Printer(VirtualFiscalMemoryFile))
            << "CRZ=1\tCOO=10\tDATAMOVIMENTO=13/03/2024\tVENDABRUTA=10,00\tGRANDETOTAL=990,00\n"
               "CRZ=2\tCOO=25\tDATAMOVIMENTO=14/03/2024\tVENDABRUTA=10,00\tGRANDETOTAL=1000,00\n";
        // The 60 is the timeout that ordinary commands should carry; long readings are expected to
        // raise it to 180 or 480 for their own duration.
        Load("Bematech", 60);
    }

    // A closed coupon of 30,00 paid with 20,00 by card and 10,00 in cash.
    void CloseACoupon() const {
        // A failed ASSERT leaves only this helper, not the test that called it, so the calling
        // test would go on without a closed coupon.
        ASSERT_EQ(Call1("Korvel_FI_AbreCupom", ""), 1);
        ASSERT_EQ(Fn<int(T, T, T, T, T, T, T, T, T)>("Korvel_FI_VendeItem")("1", "ARROZ", "1", "I", "1000", "2",
                                                                            "30000", "$", "0"),
                  1);
        ASSERT_EQ(Call3("Korvel_FI_IniciaFechamentoCupom", "A", "$", "0"), 1);
        // Payment values come in hundredths, so 2000 is 20,00, and with the 1000 in cash it covers
        // the 30,00 exactly.
        ASSERT_EQ(Call2("Korvel_FI_EfetuaFormaPagamento", "Cart\xE3o", "2000"), 1);
        ASSERT_EQ(Call2("Korvel_FI_EfetuaFormaPagamento", "Dinheiro", "1000"), 1);
        ASSERT_EQ(Call1("Korvel_FI_TerminaFechamentoCupom", ""), 1);
    }

    // Extra lines put at the end of the state file. They must be set before SetUp runs, which is
    // why a derived fixture fills them in its constructor.
    std::string ExtraState;
};

TEST_F(DiaTest, DayOpeningSuppliesCashAndReadsX) {
    // With no payment method given, the opening supplies the amount as DINHEIRO, and 100,00
    // reaches the printer as 100.
    EXPECT_EQ(Call2("Korvel_FI_AberturaDoDia", "100,00", ""), 1);
    EXPECT_EQ(Field("Suprimento", "VALOR"), "100");
    EXPECT_EQ(Field("Suprimento", "DESCRICAOCNF"), "SUPRIMENTO");
    EXPECT_EQ(Field("Suprimento", "DESCRICAOFPG"), "DINHEIRO");
    EXPECT_EQ(Field("LeituraX", "TIMEOUT"), "180");
    EXPECT_EQ(Field("LeituraX", "EXIBEMENSAGEM"), "T");
    EXPECT_EQ(Call1("Korvel_FI_Sangria", "30,5"), 1);
    EXPECT_EQ(Field("Sangria", "TIMEOUT"), "60"); // restored after the reading
    EXPECT_EQ(Field("Sangria", "VALOR"), "30,5");
    EXPECT_EQ(Field("Sangria", "DESCRICAOFPG"), "DINHEIRO");
    // 100 supplied less 30,5 withdrawn leaves 69,5. Both movements were sent as DINHEIRO and still
    // landed on the method declared as Dinheiro, so the name is matched without regard to case.
    EXPECT_EQ(State().FormasPagamento[0].Total, Currency(69.5));

    // A zero amount skips the supply, so its count stays at one, but the X reading is still made
    // and becomes the second.
    EXPECT_EQ(Call2("Korvel_FI_AberturaDoDia", "0", "Dinheiro"), 1);
    EXPECT_EQ(Count("Suprimento"), 1u);
    EXPECT_EQ(Count("LeituraX"), 2u);

    // A failed supply ends the opening with 0 before the reading, so the count of X readings stays
    // at two. The error is logged under the opening's own name.
    Folder.Script("FALHA Suprimento gaveta aberta\n");
    EXPECT_EQ(Call2("Korvel_FI_AberturaDoDia", "5", "Cart\xE3o"), 0);
    EXPECT_EQ(Field("Suprimento", "DESCRICAOFPG"), "Cart\xC3\xA3o");
    EXPECT_EQ(Count("LeituraX"), 2u);
    EXPECT_TRUE(Logged(" - Korvel_FI_AberturaDoDia - 1000 - gaveta aberta - "));

    // An empty amount also skips the supply. When the reading that follows fails, the opening
    // still answers 1, and the failure shows only in the last error and in a log line under the
    // name of the reading.
    Folder.Script("FALHA LeituraX tampa aberta\n");
    EXPECT_EQ(Call2("Korvel_FI_AberturaDoDia", "", ""), 1);
    EXPECT_EQ(LastError().first, 1000);
    EXPECT_TRUE(Logged(" - Korvel_FI_LeituraX - 1000 - tampa aberta - "));
}

TEST_F(DiaTest, DayClosingPassesTheReductionOnAndBlocksTheDay) {
    // Unlike the opening, the closing hands on the result of its inner call: a failed reduction
    // gives 0, is logged under Korvel_FI_ReducaoZ and adds no record to the fiscal memory.
    Folder.Script("FALHA ReducaoZ erro de memoria\n");
    EXPECT_EQ(Call0("Korvel_FI_FechamentoDoDia"), 0);
    EXPECT_EQ(LastError().first, 1000);
    EXPECT_TRUE(Logged(" - Korvel_FI_ReducaoZ - 1000 - erro de memoria - "));
    EXPECT_EQ(ReadVirtualRecords(Folder.Printer(VirtualFiscalMemoryFile)).size(), 2u);

    // The failed reduction left the day open, so a coupon can still be sold and its 30,00 must
    // appear in the third record.
    CloseACoupon();
    EXPECT_EQ(Call0("Korvel_FI_FechamentoDoDia"), 1);
    const auto memory = ReadVirtualRecords(Folder.Printer(VirtualFiscalMemoryFile));
    ASSERT_EQ(memory.size(), 3u);
    EXPECT_EQ(VirtualField(memory.back(), "CRZ"), "3");
    EXPECT_EQ(VirtualField(memory.back(), "DATAMOVIMENTO"), "15/03/2024");
    EXPECT_EQ(VirtualField(memory.back(), "VENDABRUTA"), "30,00");
    EXPECT_EQ(VirtualField(memory.back(), "ALIQUOTA01"), "T|18,00|30,00");
    const auto s = State();
    // A reduction made on the day of its own movement blocks the printer until the next day, so
    // opening a coupon is refused. The rate total is back at zero, its 30,00 now standing only in
    // the fiscal memory.
    EXPECT_EQ(s.Estado, estBloqueada);
    EXPECT_EQ(s.CRZ, 3);
    EXPECT_EQ(s.Aliquotas[0].Total, Currency());
    EXPECT_EQ(Call1("Korvel_FI_AbreCupom", ""), 0);
}

TEST_F(DiaTest, ReductionDateAndTimeAreReadWithTheirOwnFormats) {
    const struct {
        // Date and time go out joined by a space, and two empty texts are accepted and sent as an
        // empty DATAHORA. A day that does not exist, such as 31/02/2024, and a date with the wrong
        // separator are both refused before anything is sent.
        T data, hora;
        int resultado;
        const char* enviado; // null: nothing sent
    } casos[] = {
        {"", "", 1, ""},
        {"15/03/2024", "23:59:00", 1, "15/03/2024 23:59:00"},
        {"31/02/2024", "10:00:00", 0, nullptr},
        {"15-03-2024", "10:00:00", 0, nullptr},
    };
    for (const auto& c : casos) {
        // A reduction that succeeds leaves the printer blocked, so the script frees it before each
        // case. Without this the second case would fail for the wrong reason.
        Folder.Script("ESTADO estLivre\n");
        Call0("Korvel_FI_LeituraX"); // takes the script
        const size_t sent = Count("ReducaoZ");
        EXPECT_EQ(Call2("Korvel_FI_ReducaoZ", c.data, c.hora), c.resultado) << c.data;
        if (c.enviado) {
            EXPECT_EQ(Count("ReducaoZ"), sent + 1) << c.data;
            EXPECT_EQ(Field("ReducaoZ", "DATAHORA"), c.enviado);
            EXPECT_EQ(Field("ReducaoZ", "TIMEOUT"), "180");
        } else {
            EXPECT_EQ(Count("ReducaoZ"), sent) << c.data;
            EXPECT_EQ(LastError().first, 1000);
        }
    }
    // The 180 is a minimum and not a fixed value: a configured timeout of 300 is longer and is
    // kept.
    Load("Bematech", 300);
    Folder.Script("ESTADO estLivre\n");
    // The old size of the log is the index of the first line added by the call, and that line must
    // carry the name Korvel_FI_ReducaoZ although the other export was called.
    const size_t before = Folder.LogLines().size();
    EXPECT_EQ(Call2("Korvel_FI_ReducaoZImpAntiga", "", ""), 1);
    EXPECT_EQ(Field("ReducaoZ", "TIMEOUT"), "300");
    EXPECT_NE(Folder.LogLines()[before].find("Executando - Korvel_FI_ReducaoZ - 0"), std::string::npos);
}

TEST_F(DiaTest, FiscalMemoryReadings) {
    const struct {
        const char* nome;
        // A null flag selects the two-argument export; any other value, even an empty one, is
        // passed as the third argument.
        T inicial, final_, flag;
        const char* comando;
        const char* simplificada;
        const char* timeout;
        // Tells whether the arguments are traced before the port is tested, which decides how many
        // log lines a call leaves when the port is closed.
        bool rastroAntesDaPorta;
    } casos[] = {
        {"Korvel_FI_LeituraMemoriaFiscalData", "130324", "140324", nullptr, "LeituraMemoriaFiscal", "F", "180", true},
        {"Korvel_FI_LeituraMemoriaFiscalDataMFD", "130324", "140324", "S", "LeituraMemoriaFiscal", "T", "180", true},
        {"Korvel_FI_LeituraMemoriaFiscalReducao", "1", "2", nullptr, "LeituraMemoriaFiscal", "F", "180", true},
        {"Korvel_FI_LeituraMemoriaFiscalReducaoMFD", "1", "2", " s ", "LeituraMemoriaFiscal", "T", "180", true},
        {"Korvel_FI_LeituraMemoriaFiscalReducaoMFD", "1", "2", "N", "LeituraMemoriaFiscal", "F", "180", true},
        {"Korvel_FI_LeituraMemoriaFiscalReducaoMFD", "1", "2", "", "LeituraMemoriaFiscal", "F", "180", true},
        {"Korvel_FI_LeituraMemoriaFiscalSerialData", "130324", "140324", nullptr, "LeituraMemoriaFiscalSerial", "F",
         "480", true},
        {"Korvel_FI_LeituraMemoriaFiscalSerialDataMFD", "130324", "140324", "s", "LeituraMemoriaFiscalSerial", "T",
         "480", true},
        {"Korvel_FI_LeituraMemoriaFiscalSerialReducao", "2", "2", nullptr, "LeituraMemoriaFiscalSerial", "F", "480",
         false},
        {"Korvel_FI_LeituraMemoriaFiscalSerialReducaoMFD", "1", "x", "S", "LeituraMemoriaFiscalSerial", "T", "480",
         false},
    };
    for (const auto& c : casos) {
        const std::string retorno = Folder.Path("RETORNO.TXT");
        // The file of the previous case is removed first, so that its presence afterwards can only
        // come from this call.
        std::remove(retorno.c_str());
        EXPECT_EQ(c.flag ? Call3(c.nome, c.inicial, c.final_, c.flag) : Call2(c.nome, c.inicial, c.final_), 1)
            << c.nome;
        // The flag is trimmed and read without regard to case: S, s and s between spaces give T,
        // while N, an empty text and no flag at all give F.
        EXPECT_EQ(Field(c.comando, "SIMPLIFICADA"), c.simplificada) << c.nome << " " << (c.flag ? c.flag : "");
        EXPECT_EQ(Field(c.comando, "TIMEOUT"), c.timeout) << c.nome;
        const bool arquivo = std::string(c.comando) == "LeituraMemoriaFiscalSerial";
        EXPECT_EQ(FileExists(retorno), arquivo) << c.nome;
        // The case ending in x is left out because its range runs from 1 to 0 and cannot contain
        // reduction 2. The other file readings all reach it, by number or by the date 14/03.
        if (arquivo && std::string(c.final_) != "x") {
            EXPECT_NE(CupomatTestFolder::ReadAll(retorno).find("CRZ 0002"), std::string::npos) << c.nome;
        }
    }
    EXPECT_EQ(Field("LeituraMemoriaFiscalSerial", "FINAL"), "0"); // "x" reads as 0

    // 31 February and a date of four digits are both refused with error 1000, in the variants with
    // and without the flag.
    EXPECT_EQ(Call2("Korvel_FI_LeituraMemoriaFiscalData", "310224", "140324"), 0);
    EXPECT_EQ(LastError().first, 1000);
    EXPECT_EQ(Call3("Korvel_FI_LeituraMemoriaFiscalDataMFD", "130324", "1403", "S"), 0);
    EXPECT_EQ(LastError().first, 1000);

    // The two file readings by reduction trace after the port test, the others before it.
    ASSERT_EQ(Fn<int(T, T, int)>("Korvel_DefineModelo")("Bematech", "COM1", 60), 1);
    const size_t journal = Folder.Journal().size();
    for (const auto& c : casos) {
        const size_t before = Folder.LogLines().size();
        EXPECT_EQ(c.flag ? Call3(c.nome, c.inicial, c.final_, c.flag) : Call2(c.nome, c.inicial, c.final_), -5);
        // One trace is written per argument, on top of the one line that each call leaves. The MFD
        // reading by date thus adds 1 + 3 = 4 lines, and the serial reading by reduction adds just
        // 1.
        const size_t traces = c.rastroAntesDaPorta ? (c.flag ? 3 : 2) : 0;
        EXPECT_EQ(Folder.LogLines().size(), before + 1 + traces) << c.nome;
    }
    EXPECT_EQ(Folder.Journal().size(), journal);
}

TEST_F(DiaTest, LinkedVoucherOfACardPayment) {
    // The vouchers need a coupon already paid by card, and the 20,00 on the card covers the 10,00
    // asked for below.
    CloseACoupon();
    const struct {
        T documento, nome, endereco;
        // The consumer is identified only with a document, and then only if name and address are
        // both given or both empty. A document with an address but no name sends no
        // identification, yet the voucher still opens.
        bool identifica;
    } casos[] = {
        {"12345678909", "", "", true},
        {"12345678909", "", "Rua A, 1", false},
        {"12345678909", "MARIA", "Rua A, 1", true},
        {"", "MARIA", "", false},
    };
    for (const auto& c : casos) {
        const size_t identified = Count("IdentificaConsumidor");
        EXPECT_EQ(Fn<int(T, T, T, T, T, T)>("Korvel_FI_AbreComprovanteNaoFiscalVinculadoMFD")(
                      "cart\xE3o", "10,00", "", c.documento, c.nome, c.endereco),
                  1)
            << c.documento << c.endereco;
        EXPECT_EQ(Count("IdentificaConsumidor"), identified + (c.identifica ? 1 : 0)) << c.documento << c.endereco;
        EXPECT_EQ(Field("AbreCupomVinculado", "FORMA"), "02");
        EXPECT_EQ(Field("AbreCupomVinculado", "VALOR"), "10");
        // Each round opens, prints and closes its voucher, so the next one starts with nothing
        // open. The TEF text travels as a voucher line and the other as a management report line.
        EXPECT_EQ(Call1("Korvel_FI_UsaComprovanteNaoFiscalVinculadoTEF", "VIA DO CLIENTE"), 1);
        EXPECT_EQ(Call1("Korvel_FI_UsaComprovanteNaoFiscalVinculado", "APROVADO"), 1);
        EXPECT_EQ(Call0("Korvel_FI_FechaComprovanteNaoFiscalVinculado"), 1);
    }
    // The coupon took COO 42 and the first three vouchers 43 to 45, so the fourth, opened with an
    // empty COO, refers to 45.
    EXPECT_EQ(Field("AbreCupomVinculado", "COO"), "000045"); // the printer's last COO, six digits
    EXPECT_TRUE(Logged(" - Korvel_FI_UsaComprovanteNaoFiscalVinculadoTEF - 0 - DEBUG - Texto: VIA DO CLIENTE"));
    EXPECT_EQ(Field("LinhaCupomVinculado", "LINHA"), "VIA DO CLIENTE");
    EXPECT_EQ(Field("LinhaRelatorioGerencial", "LINHA"), "APROVADO");

    // Closing with nothing open still answers 1 and records nothing.
    EXPECT_EQ(Call0("Korvel_FI_FechaComprovanteNaoFiscalVinculado"), 1);
    EXPECT_EQ(LastError().first, 0);
    // The printer did refuse the command, but that is visible only in its own record and not to
    // the caller.
    EXPECT_EQ(Field("FechaRelatorio", "RESULTADO"), "ERRO");

    EXPECT_EQ(Call0("Korvel_FI_SegundaViaNaoFiscalVinculadoMFD"), 1);
    EXPECT_EQ(Call3("Korvel_FI_EstornoNaoFiscalVinculadoMFD", "", "", ""), 1);
    EXPECT_EQ(Call3("Korvel_FI_EstornoNaoFiscalVinculadoMFD", "", "", ""), 0); // nothing left to reverse

    // An unknown method, and a method that takes no voucher.
    EXPECT_EQ(Call3("Korvel_FI_AbreComprovanteNaoFiscalVinculado", "Cheque", "10,00", "000042"), 0);
    EXPECT_EQ(LastError(), std::make_pair(1000, std::string("Forma de pagamento n\xE3o encontrada")));
    // Dinheiro is declared with F in the state file and the card with T, and that flag decides
    // whether a voucher is accepted.
    EXPECT_EQ(Call3("Korvel_FI_AbreComprovanteNaoFiscalVinculado", "Dinheiro", "10,00", "000042"), 0);
    EXPECT_EQ(Call3("Korvel_FI_AbreComprovanteNaoFiscalVinculado", "Cart\xE3o", "10,00", "000042"), 1);
    EXPECT_EQ(Field("AbreCupomVinculado", "COO"), "000042");
    EXPECT_EQ(Call0("Korvel_FI_FechaComprovanteNaoFiscalVinculado"), 1);
}

TEST_F(DiaTest, ReportsReceiptsAndCashMovements) {
    EXPECT_EQ(Call0("Korvel_FI_FechaRelatorioGerencial"), 1); // none open
    EXPECT_EQ(LastError().first, 0);
    EXPECT_EQ(Call1("Korvel_FI_AbreRelatorioGerencialMFD", "1"), 1);
    EXPECT_TRUE(Logged(" - Korvel_FI_AbreRelatorioGerencialMFD - 0 - DEBUG - Indice : 1"));
    EXPECT_EQ(Field("AbreRelatorioGerencial", "INDICE"), "1");
    // A consumer cannot be identified while a report is open.
    EXPECT_EQ(Fn<int(T, T, T)>("Korvel_IdentificaConsumidor")("123", "", ""), 8);
    EXPECT_EQ(Call0("Korvel_FI_FechaRelatorioGerencial"), 1);
    // With no report open, this one call opens report 0, prints the line and closes it again, so
    // the printer ends up free.
    EXPECT_EQ(Call1("Korvel_FI_RelatorioGerencial", "TOTAL DO CAIXA"), 1);
    EXPECT_EQ(Field("AbreRelatorioGerencial", "INDICE"), "0");
    EXPECT_EQ(Field("LinhaRelatorioGerencial", "LINHA"), "TOTAL DO CAIXA");
    EXPECT_EQ(State().Estado, estLivre);

    // For this model the totalizer goes through as the text 05, while the method name is looked up
    // without regard to case and sent as its index 01.
    EXPECT_EQ(Call3("Korvel_FI_RecebimentoNaoFiscal", "05", "12,50", "dinheiro"), 1);
    EXPECT_EQ(Field("NaoFiscalCompleto", "TOTALIZADOR"), "05");
    EXPECT_EQ(Field("NaoFiscalCompleto", "VALOR"), "12,5");
    EXPECT_EQ(Field("NaoFiscalCompleto", "FORMA"), "01");
    const size_t receipts = Count("NaoFiscalCompleto");
    // An unknown method stops the receipt before anything is sent. The debug line carries code 0,
    // although the last error becomes 1000.
    EXPECT_EQ(Call3("Korvel_FI_RecebimentoNaoFiscal", "05", "12,50", "Cheque"), 0);
    EXPECT_EQ(LastError().first, 1000);
    EXPECT_TRUE(Logged(" - Korvel_FI_RecebimentoNaoFiscal - 0 - DEBUG - FP nao encontrada"));
    EXPECT_EQ(Count("NaoFiscalCompleto"), receipts);

    // Called directly, the supply sends an empty method as it is; only the day opening replaces it
    // with DINHEIRO.
    EXPECT_EQ(Call2("Korvel_FI_Suprimento", "10,00", ""), 1);
    EXPECT_EQ(Field("Suprimento", "DESCRICAOFPG"), "");

    // For this model the totalizer is read as a number, so 05 becomes 5 and a word is refused.
    Load("Epson", 60);
    EXPECT_EQ(Call3("Korvel_FI_RecebimentoNaoFiscal", "05", "1", "Dinheiro"), 1);
    EXPECT_EQ(Field("NaoFiscalCompleto", "TOTALIZADOR"), "5");
    EXPECT_EQ(Call3("Korvel_FI_RecebimentoNaoFiscal", "cinco", "1", "Dinheiro"), 0);
}

class DiaAnteriorTest : public DiaTest {
public:
    // The constructor runs before SetUp, so the line is there when the state file is written. It
    // leaves the movement of 14/03 open while the printer's clock stands at 15/03.
    DiaAnteriorTest() { ExtraState = "DATAMOVIMENTO=14/03/2024\n"; }
};

TEST_F(DiaAnteriorTest, AMovementLeftOpenRequiresAReductionAndTheNextDayFreesThePrinter) {
    // The pending day is noticed when a coupon is attempted: the call fails and the printer moves
    // to the state that requires a reduction.
    EXPECT_EQ(Call1("Korvel_FI_AbreCupom", ""), 0);
    EXPECT_TRUE(Logged(" - Korvel_FI_AbreCupom - 1000 - Redu\xE7\xE3o Z pendente - "));
    EXPECT_EQ(State().Estado, estRequerZ);
    EXPECT_EQ(Call2("Korvel_FI_ReducaoZ", "", ""), 1);
    // The record carries the date of the movement, not the day on which the reduction is made.
    EXPECT_EQ(VirtualField(ReadVirtualRecords(Folder.Printer(VirtualFiscalMemoryFile)).back(), "DATAMOVIMENTO"),
              "14/03/2024");
    EXPECT_EQ(Call1("Korvel_FI_AbreCupom", ""), 1); // the reduced day is over
}

} // namespace
