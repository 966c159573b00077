// Printer programming, drawer, cheques, authentication and messages through libcupomat.so over the
// virtual printer.

#include "printer/tests/CupomatPrinterFixture.h"

namespace {

using ProgramacaoTest = CupomatPrinterTest;

// The table rows run in order against one open printer, so their effects add up: the four rates
// programmed here are what the size check and the index list below rely on.
TEST_F(ProgramacaoTest, RatesPaymentMethodsAndRounding) {
    Open("");
    const struct {
        const char* aliquota;
        int tipo;
        const char* programada;
        // The last two digits are the decimals, so "1800" programs 18. Text with a comma or
        // letters ("18,00", "abc") programs 0 yet still returns 1. Type 0 gives T, while 1 and 7
        // both give S.
        const char* letra;
    } aliquotas[] = {
        {"1800", 1, "18", "S"},
        {"18,00", 0, "0", "T"},
        {"1200", 0, "12", "T"},
        {"abc", 7, "0", "S"},
    };
    for (const auto& c : aliquotas) {
        EXPECT_EQ(Fn<int(T, int)>("Korvel_FI_ProgramaAliquota")(c.aliquota, c.tipo), 1) << c.aliquota;
        EXPECT_EQ(Field("ProgramaAliquota", "ALIQUOTA"), c.programada) << c.aliquota;
        EXPECT_EQ(Field("ProgramaAliquota", "TIPO"), c.letra) << c.aliquota;
        EXPECT_EQ(Field("ProgramaAliquota", "POSICAO"), "");
    }
    // Stops the test here if the list is short, since the next line reads element 0.
    ASSERT_EQ(State().Aliquotas.size(), 4u);
    EXPECT_EQ(State().Aliquotas[0].Percentual, Currency(18));
    // Rows one and four were programmed as S, hence 01 and 04; the closing 16 ends the list even
    // though only four rates exist.
    EXPECT_EQ(Answer("Korvel_FI_VerificaIndiceAliquotasIss"), "01,04,16"); // the list reloads

    EXPECT_EQ(Call2("Korvel_FI_ProgramaFormaPagamentoMFD", "Cheque", "1"), 1);
    EXPECT_EQ(Field("ProgramaFormaPagamento", "VINCULADO"), "T");
    EXPECT_EQ(Call2("Korvel_FI_ProgramaFormaPagamentoMFD", "Vale", "0"), 1);
    EXPECT_EQ(Field("ProgramaFormaPagamento", "VINCULADO"), "F");
    // A flag that is neither "1" nor "0" is turned down before any command goes out, so the count
    // below stays at the two accepted methods.
    EXPECT_EQ(Call2("Korvel_FI_ProgramaFormaPagamentoMFD", "Ticket", "sim"), 0);
    EXPECT_EQ(LastError().first, 1000);
    EXPECT_EQ(Count("ProgramaFormaPagamento"), 2u);
    // Each entry is the name padded to 16 characters, 29 zeros and a comma, the last entry
    // included.
    EXPECT_EQ(Answer("Korvel_FI_VerificaFormasPagamentoMFD"),
              "Cheque          " + std::string(29, '0') + ",Vale            " + std::string(29, '0') + ",");

    // Truncation and rounding are two sides of one setting: programming rounding turns this answer
    // from 1 to 0.
    EXPECT_EQ(Answer("Korvel_FI_VerificaTruncamento"), "1");
    EXPECT_EQ(Call0("Korvel_FI_ProgramaArredondamento"), 1);
    EXPECT_EQ(Answer("Korvel_FI_VerificaTruncamento"), "0");

    // the printer refuses programming while a coupon is open
    Open("ESTADO=estVenda\n");
    EXPECT_EQ(Fn<int(T, int)>("Korvel_FI_ProgramaAliquota")("1700", 0), 0);
    EXPECT_TRUE(Logged(" - Korvel_FI_ProgramaAliquota - 1000 - Programa\xE7\xE3o s\xF3 com o ECF livre - "));
}

// The export takes no argument and flips the current state, so the first call turns summer time on
// and the second turns it off. A closed port ends in 0 with error 1000 here, where
// Korvel_ExibeMensagem returns -5 in the same situation.
TEST_F(ProgramacaoTest, DaylightSavingTimeSwitchesOverWithoutAPortTest) {
    Open("");
    EXPECT_EQ(Call0("Korvel_FI_ProgramaHorarioVerao"), 1);
    EXPECT_TRUE(State().HorarioVerao);
    EXPECT_EQ(Call0("Korvel_FI_ProgramaHorarioVerao"), 1);
    EXPECT_FALSE(State().HorarioVerao);

    ASSERT_EQ(Call0("Korvel_FI_FechaPortaSerial"), 1);
    EXPECT_EQ(Call0("Korvel_FI_ProgramaHorarioVerao"), 0); // no component
    EXPECT_TRUE(Logged(" - Korvel_FI_ProgramaHorarioVerao: - 1000 - "));
    Define();
    EXPECT_EQ(Call0("Korvel_FI_ProgramaHorarioVerao"), 0); // the port closed
    EXPECT_EQ(LastError().first, 1000);
}

TEST_F(ProgramacaoTest, TotalisersAndReportsAreNamedOnlyWhereFree) {
    Open("TOTALIZADORNAOFISCAL=SANGRIA\nTOTALIZADORNAOFISCAL=SUPRIMENTO\nTOTALIZADORNAOFISCAL=RECEBIMENTO\n"
         "RELATORIOGERENCIAL=GERAL\n");
    auto nomeia = Fn<int(int, T)>("Korvel_FI_NomeiaTotalizadorNaoSujeitoIcms");
    // Positions count from 1 and the script fills three, so 3 is taken: the answer is -2, no
    // command is sent and the last error stays 0. Position 4 is the first free one and goes out
    // padded as "04".
    EXPECT_EQ(nomeia(3, "TAXA"), -2);
    EXPECT_EQ(Count("ProgramaComprovanteNaoFiscal"), 0u);
    EXPECT_EQ(LastError().first, 0);
    EXPECT_TRUE(Logged(" - Korvel_FI_NomeiaTotalizadorNaoSujeitoIcms - 0 - DEBUG - 3 TAXA - N\xE3o Inserido"));
    EXPECT_EQ(nomeia(4, "TAXA"), 1);
    EXPECT_EQ(Field("ProgramaComprovanteNaoFiscal", "POSICAO"), "04");
    // The call above filled position 4, so the same position is now refused and the list stays at
    // four names.
    EXPECT_EQ(nomeia(4, "CONTA"), -2);
    EXPECT_EQ(State().TotalizadoresNaoFiscais.size(), 4u);

    // A taken report position answers 1, not the -2 of the totalisers, so only the command count
    // shows that nothing was programmed. Its position also goes out unpadded, "2" rather than
    // "04".
    EXPECT_EQ(Call2("Korvel_FI_NomeiaRelatorioGerencialMFD", "1", "OUTRO"), 1);
    EXPECT_EQ(Count("ProgramaRelatoriosGerenciais"), 0u);
    EXPECT_EQ(Call2("Korvel_FI_NomeiaRelatorioGerencialMFD", "2", "CAIXA"), 1);
    EXPECT_EQ(Field("ProgramaRelatoriosGerenciais", "POSICAO"), "2");
    EXPECT_EQ(State().RelatoriosGerenciais, (std::vector<std::string>{"GERAL", "CAIXA"}));
    EXPECT_EQ(Call2("Korvel_FI_NomeiaRelatorioGerencialMFD", "5", "FORA"), 0); // out of sequence
    EXPECT_EQ(LastError().first, 1000);

    Open("MFD=F\n");
    // Without MFD the answer is -10 and no error is recorded, which sets it apart from the 0 and
    // 1000 of a position out of sequence.
    EXPECT_EQ(Call2("Korvel_FI_NomeiaRelatorioGerencialMFD", "1", "GERAL"), -10);
    EXPECT_EQ(LastError().first, 0);
}

TEST_F(ProgramacaoTest, ApplicationIdOnlyForOneMaker) {
    // Loads the library without opening a printer, to reach the state before any component exists.
    Lib.emplace("cupomat");
    EXPECT_EQ(Call1("Korvel_FI_ProgramaIdAplicativoMFD", "CAIXA"), 0); // no component to know the model
    EXPECT_EQ(LastError().first, 1000);

    Open("", "Daruma");
    // Taken after Open, so that the comparison covers the export alone: on this model it returns 1
    // and adds nothing to the journal.
    const size_t journal = Folder.Journal().size();
    EXPECT_EQ(Call1("Korvel_FI_ProgramaIdAplicativoMFD", "CAIXA"), 1);
    EXPECT_EQ(Folder.Journal().size(), journal);

    Open("", "Bematech");
    EXPECT_EQ(Call1("Korvel_FI_ProgramaIdAplicativoMFD", "CAIXA 01"), 1);
    EXPECT_EQ(State().IdAplicativo, "CAIXA 01");
    EXPECT_TRUE(Logged(" - Korvel_FI_ProgramaIdAplicativoMFD - 0 - DEBUG - Aplicativo: CAIXA 01"));
    // A FALHA line makes the named command fail with the given text, which the export turns into 0
    // and a log entry under 1000.
    Folder.Script("FALHA ProgramaIdAplicativoMFD recusado\n");
    EXPECT_EQ(Call1("Korvel_FI_ProgramaIdAplicativoMFD", "CAIXA 02"), 0);
    EXPECT_TRUE(Logged(" - Korvel_FI_ProgramaIdAplicativoMFD - 1000 - recusado - "));
}

TEST_F(ProgramacaoTest, DrawerChequesAndAuthentication) {
    Open("");
    EXPECT_EQ(Call0("Korvel_FI_AcionaGaveta"), 1);
    EXPECT_EQ(Count("AbreGaveta"), 1u);

    const std::string cmc7 = "<23412345<0180000015>768000012345:";
    Folder.Script("CMC7 " + cmc7 + "\n");
    CanaryBuffer b;
    EXPECT_EQ(Out1("Korvel_FI_LeituraChequeMFD", b), 1);
    EXPECT_EQ(b.Text(), cmc7);
    EXPECT_TRUE(Logged("Executando - Korvel_LeituraChequeMFD - 0"));
    EXPECT_TRUE(Logged(" - Korvel_LeituraChequeMFD - 0 - DEBUG - LeituraCMC7: " + cmc7));
    // The first read used up the scripted cheque. A fresh buffer is needed, as the first one
    // already holds text and could no longer prove that a failed read leaves the caller's memory
    // alone.
    CanaryBuffer recusado;
    EXPECT_EQ(Out1("Korvel_FI_LeituraChequeMFD", recusado), -1); // no cheque scripted
    EXPECT_TRUE(recusado.Untouched());
    EXPECT_TRUE(Logged(" - Korvel_LeituraChequeMFD - 1000 - Nenhum cheque para leitura - "));

    auto cheque = Fn<int(T, T, T, T, T, T, T)>("Korvel_FI_ImprimeChequeMFDEx");
    // The value carries two implied decimals: "12345" reaches the printer as 123,45.
    EXPECT_EQ(cheque("001", "12345", "FULANO", "SAO PAULO", "20/03/2024", "", ""), 1);
    EXPECT_EQ(Field("ImprimeCheque", "VALOR"), "123,45");
    EXPECT_EQ(Field("ImprimeCheque", "DATA"), "20/03/2024");
    EXPECT_EQ(Field("ImprimeCheque", "FAVORECIDO"), "FULANO");
    EXPECT_TRUE(Logged(" - Korvel_FI_ImprimeChequeMFDEx - 0 - DEBUG - ImprimeCheque Valor: 12345"));
    // Each pair spoils one argument only, first the day and then the amount, so either is enough
    // to refuse the cheque. The count after the loop shows that neither was sent.
    for (const auto& [valor, data] : {std::pair<T, T>{"12345", "32/03/2024"}, {"doze", "20/03/2024"}}) {
        EXPECT_EQ(cheque("001", valor, "FULANO", "SAO PAULO", data, "", ""), 0) << valor << data;
        EXPECT_EQ(LastError().first, 1000);
    }
    EXPECT_EQ(Count("ImprimeCheque"), 1u);

    EXPECT_EQ(Call2("Korvel_FI_AutenticacaoMFD", "2", "AUTENTICADO"), 1);
    EXPECT_EQ(Field("AutenticacaoMFD", "TEXTO"), "AUTENTICADO");
    EXPECT_TRUE(Logged(" - Korvel_FI_AutenticacaoMFD - 0 - DEBUG - Linnhas: 2"));
}

TEST_F(ProgramacaoTest, MessagesAndTheLowPaperNotice) {
    Open("");
    const struct {
        T flag;
        const char* exibe;
    } casos[] = {{"T", "T"}, {"t", "F"}, {"", "F"}, {"T", "T"}, {"S", "F"}};
    // Only an exact capital T turns messages on; the other flags turn them off and still return 1.
    // The setting shows in the next command, so each row opens the drawer to read it, and the
    // second T proves it can come back on.
    for (const auto& c : casos) {
        EXPECT_EQ(Call1("Korvel_ExibeMensagem", c.flag), 1);
        ASSERT_EQ(Call0("Korvel_FI_AcionaGaveta"), 1);
        EXPECT_EQ(Field("AbreGaveta", "EXIBEMENSAGEM"), c.exibe) << c.flag;
    }

    auto poucoPapel = Fn<const char*(T)>("Korvel_FI_MensagemPoucoPapel");
    // a low-paper report reaches a handler only while one is attached
    const struct {
        T flag;
        const char* resposta;
        const char* aviso;
    } papel[] = {{"3", "", ""}, {"1", "1", "T"}, {"3", "", "T"}, {"2", "2", ""}, {"1 ", "", ""}};
    for (const auto& c : papel) {
        EXPECT_STREQ(poucoPapel(c.flag), c.resposta) << c.flag;
        Folder.Script("POUCOPAPEL\n");
        EXPECT_EQ(Call0("Korvel_FI_AcionaGaveta"), 1) << c.flag;
        EXPECT_EQ(Field("AbreGaveta", "POUCOPAPEL"), "T");
        EXPECT_EQ(Field("AbreGaveta", "AVISOPOUCOPAPEL"), c.aviso) << c.flag;
    }
    EXPECT_TRUE(Logged(" - Korvel_FI_MensagemPoucoPapel - 0 - DEBUG - Flag: 1"));

    ASSERT_EQ(Call0("Korvel_FI_FechaPortaSerial"), 1);
    EXPECT_EQ(Call1("Korvel_ExibeMensagem", "T"), -5);
    EXPECT_STREQ(poucoPapel("1"), "-5");
    Define();
    // Defining the component again does not open the port, so the answer remains -5, given as text
    // by the export that returns a string.
    EXPECT_EQ(Call1("Korvel_ExibeMensagem", "T"), -5);
    EXPECT_STREQ(poucoPapel("1"), "-5");
}

} // namespace
