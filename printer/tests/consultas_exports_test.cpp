// Counter, identity and state queries through libcupomat.so over the virtual printer.

#include "printer/tests/CupomatPrinterFixture.h"

namespace {

// The movement date equals the virtual clock's day, so no reduction Z is pending and the queries
// meet a free printer.
constexpr const char* Identidade = "COO=1234\nCRO=3\nCCF=30\nGNF=40\nGRG=5\nCDC=2\nCRZ=7\n"
                                   "NUMSERIE=BE091010100011200001\nCNPJ=12.345.678/0001-90\nIE=123.456.789.110\n"
                                   "NUMVERSAO=01.03.02\nSUBMODELO=MP-4000 TH FI\nDATAHORASB=02/01/2023 03:04:05\n"
                                   "DATAMOVIMENTO=15/03/2024\n";

using ConsultasTest = CupomatPrinterTest;

TEST_F(ConsultasTest, CountersAndIdentityAnswerInTheirForms) {
    Open(Identidade);
    // The counters are padded to a width of their own: COO 1234 gives six digits, 001234, and CRZ
    // 7 gives four, 0007. The version 01.03.02 loses its dots and is cut to 0103 in the short
    // form. Date and time come from the virtual printer's fixed clock, 15/03/2024 10:30:00.
    const struct {
        const char* nome;
        const char* esperado;
    } casos[] = {
        {"Korvel_FI_NumeroCupom", "001234"},
        {"Korvel_FI_NumeroSerie", "BE091010100011200001"},
        {"Korvel_FI_NumeroSerieMFD", "BE091010100011200001"},
        {"Korvel_FI_CNPJMFD", "12.345.678/0001-90"},
        {"Korvel_FI_NumeroIntervencoes", "000003"},
        {"Korvel_FI_ContadorCupomFiscalMFD", "000030"},
        {"Korvel_FI_NumeroCaixa", "001"},
        {"Korvel_FI_NumeroReducoes", "0007"},
        {"Korvel_FI_ContadorRelatoriosGerenciaisMFD", "000005"},
        {"Korvel_FI_NumeroOperacoesNaoFiscais", "000040"},
        {"Korvel_FI_ContadorComprovantesCreditoMFD", "0002"},
        {"Korvel_FI_VerificaTruncamento", "1"},
        {"Korvel_FI_VersaoFirmware", "0103"},
        {"Korvel_FI_VersaoFirmwareMFD", "010302"},
        {"Korvel_FI_ModeloImpressora", "MP-4000 TH FI"},
        {"Korvel_FI_DataHoraImpressoraSimp", "150324103000"},
        {"Korvel_FI_DataMovimento", "150324"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Answer(c.nome), c.esperado) << c.nome;

    // The buffers are reused from call to call without being refilled; Text stops at the NUL, so
    // the rest of a longer earlier answer does not show.
    CanaryBuffer a, b;
    EXPECT_EQ(Out2("Korvel_FI_CGC_IE", a, b), 1);
    EXPECT_EQ(a.Text(), "12.345.678/0001-90");
    EXPECT_EQ(b.Text(), "123.456.789.110");
    EXPECT_EQ(Out2("Korvel_FI_DataHoraImpressora", a, b), 1);
    EXPECT_EQ(a.Text(), "150324");
    EXPECT_EQ(b.Text(), "103000");
    // This date keeps its separators, unlike the packed ddmmyy forms above.
    EXPECT_EQ(Fn<int(T, char*, T)>("Korvel_FI_DataHoraGravacaoUsuarioSWBasicoMFAdicional")("", a, ""), 1);
    EXPECT_EQ(a.Text(), "02/01/2023 03:04:05");
    // The type is a single blank here, and the trace checked below shows ECF-IF in its place.
    EXPECT_EQ(Fn<int(char*, char*, T)>("Korvel_FI_MarcaModeloTipoImpressoraMFD")(a, b, " "), 1);
    EXPECT_EQ(a.Text(), "Bematech");
    EXPECT_EQ(b.Text(), "MP-4000 TH FI");

    // The traces, the shared reset line of the serial number, and the kinds.
    EXPECT_TRUE(Logged(" - Korvel_FI_CNPJMFD - 0 - DEBUG - sCNPJ: 12.345.678/0001-90"));
    EXPECT_TRUE(Logged(" - Korvel_FI_NumeroCaixa - 0 - DEBUG - sNumeroCaixa : 001"));
    EXPECT_TRUE(Logged(" - Korvel_FI_NumeroReducoes - 0 - DEBUG - sNumeroReducoes = 0007"));
    // The tag DEGUG is what this export writes to the log; the comparison is literal, so it has to
    // stay spelled like this.
    EXPECT_TRUE(Logged(" - Korvel_FI_DataMovimento - 0 - DEGUG - DataMovimento: 150324"));
    EXPECT_TRUE(Logged(" - Korvel_FI_DataHoraImpressora - 0 - DEBUG - Hora: 103000"));
    EXPECT_TRUE(Logged(" - Korvel_FI_MarcaModeloTipoImpressoraMFD - 0 - DEBUG - sTipo: ECF-IF"));
    // The export was called in the table above, yet no opening line carries its name.
    EXPECT_FALSE(Logged("Executando - Korvel_FI_NumeroSerieMFD"));

    // A failing reading answers 0, records it and leaves the buffer alone.
    Folder.Script("FALHA LeTexto sem resposta\n");
    // A fresh buffer, since the earlier ones hold answers and could not show that nothing was
    // written.
    CanaryBuffer f;
    EXPECT_EQ(Out1("Korvel_FI_NumeroSerie", f), 0);
    EXPECT_TRUE(f.Untouched());
    EXPECT_EQ(LastError().first, 1000);
    EXPECT_TRUE(Logged(" - Korvel_FI_NumeroSerie - 1000 - sem resposta - "));
}

TEST_F(ConsultasTest, LongCountersFirmwareAndModelForms) {
    // Each row opens the printer anew under its own model. The version 01.03 02 loses its blank
    // for Sweda, 010302, but keeps it for Epson, 0103 02. A short version is not padded: 1.2
    // becomes 12.
    const struct {
        const char* estado;
        const char* modelo;
        const char* nome;
        const char* esperado;
    } casos[] = {
        // the state file holds no counter past its six digits, so the largest ones answer whole
        {"COO=999999\n", "Bematech", "Korvel_FI_NumeroCupom", "999999"},
        {"COO=1234\n", "Bematech", "Korvel_FI_NumeroCupom", "001234"},
        {"CRO=999999\n", "Bematech", "Korvel_FI_NumeroIntervencoes", "999999"},
        {"NUMVERSAO=01.03 02\n", "Sweda", "Korvel_FI_VersaoFirmwareMFD", "010302"},
        {"NUMVERSAO=01.03 02\n", "Epson", "Korvel_FI_VersaoFirmwareMFD", "0103 02"},
        {"NUMVERSAO=1.2\n", "Epson", "Korvel_FI_VersaoFirmware", "12"},
        {"ARREDONDA=T\n", "Epson", "Korvel_FI_VerificaTruncamento", "0"},
    };
    for (const auto& c : casos) {
        Open(c.estado, c.modelo);
        EXPECT_EQ(Answer(c.nome), c.esperado) << c.nome << " " << c.estado;
    }

    // Make and model stay unwritten for three makers, the answer is still 1.
    for (const char* modelo : {"FiscNET", "Daruma", "Sweda"}) {
        // The state holds a submodel, so the untouched buffers come from the maker and not from
        // missing data.
        Open(Identidade, modelo);
        CanaryBuffer marca, submodelo;
        EXPECT_EQ(Fn<int(char*, char*, T)>("Korvel_FI_MarcaModeloTipoImpressoraMFD")(marca, submodelo, "MFD"), 1);
        EXPECT_TRUE(marca.Untouched()) << modelo;
        EXPECT_TRUE(submodelo.Untouched()) << modelo;
    }
    EXPECT_TRUE(Logged(" - Korvel_FI_MarcaModeloTipoImpressoraMFD - 0 - DEBUG - sTipo: MFD"));
}

TEST_F(ConsultasTest, MovementDateIsTodayUnlessAPastDayAwaitsItsReduction) {
    // The clock's day is the answer except when the movement date is of an earlier day. A date of
    // tomorrow, 16/03, or an empty one still gives 150324, while 14/03 gives 140324.
    const struct {
        const char* estado;
        const char* esperado;
    } casos[] = {
        // free, with a movement date that differs from the clock (15/03/2024)
        {"DATAMOVIMENTO=16/03/2024\n", "150324"},
        {"DATAMOVIMENTO=\n", "150324"},
        // a movement of an earlier day: the printer requires its reduction Z
        {"DATAMOVIMENTO=14/03/2024\n", "140324"},
        {"ESTADO=estRequerZ\nDATAMOVIMENTO=10/03/2024\n", "100324"},
        {"ESTADO=estBloqueada\nDATAMOVIMENTO=15/03/2024\n", "150324"},
    };
    for (const auto& c : casos) {
        Open(c.estado);
        EXPECT_EQ(Answer("Korvel_FI_DataMovimento"), c.esperado) << c.estado;
    }
}

TEST_F(ConsultasTest, FlagsAndExtendedStatusAddTheirBits) {
    // Both answers are sums. A sale in progress adds 1 to the flags and summer time 4, hence 5 in
    // the first row; a payment gives 2 and a blocked printer 8. For Bematech with MFD the status
    // byte is used instead, without its bit of 16: 127 becomes 111. With MFD=F the sum from the
    // state returns, so the byte 33 is ignored and the answer is 6.
    const struct {
        const char* estado;
        const char* modelo;
        int flags;
        int estendido;
    } casos[] = {
        {"ESTADO=estVenda\nHORARIOVERAO=T\n", "Epson", 5, 0},
        {"ESTADO=estPagamento\n", "Epson", 2, 8},
        {"ESTADO=estBloqueada\nDATAMOVIMENTO=15/03/2024\n", "Epson", 8, 0},
        {"ESTADO=estRelatorio\n", "Epson", 0, 6},
        {"ESTADO=estNaoFiscal\n", "Epson", 0, 1},
        {"ESTADO=estLivre\nHORARIOVERAO=T\n", "Epson", 4, 0},
        // the extended status of this maker with MFD is the printer's status byte
        {"ESTADO=estRelatorio\nSTATUSESTENDIDO=33\n", "Bematech", 0, 33},
        {"STATUSESTENDIDO=127\n", "Bematech", 0, 111},
        {"ESTADO=estRelatorio\n", "Bematech", 0, 0},
        {"ESTADO=estRelatorio\nMFD=F\nSTATUSESTENDIDO=33\n", "Bematech", 0, 6},
    };
    for (const auto& c : casos) {
        Open(c.estado, c.modelo);
        // No sum can give -7, so a value the export did not write would be noticed.
        int flags = -7, estendido = -7;
        EXPECT_EQ(Fn<int(int*)>("Korvel_FI_FlagsFiscais")(&flags), 1);
        EXPECT_EQ(Fn<int(int*)>("Korvel_FI_StatusEstendidoMFD")(&estendido), 1);
        EXPECT_EQ(flags, c.flags) << c.estado << c.modelo;
        EXPECT_EQ(estendido, c.estendido) << c.estado << c.modelo;
    }
    EXPECT_TRUE(Logged(" - Korvel_FI_FlagsFiscais - 0 - DEBUG - Flag: 5"));

    // A failure halfway keeps what was summed so far.
    Open("ESTADO=estVenda\nHORARIOVERAO=T\n");
    // The state is read before summer time, so the 1 of the sale is already there when the second
    // reading fails. The result is 1 and not -6, which shows that the caller's value was cleared
    // first.
    Folder.Script("FALHA HorarioVerao sem resposta\n");
    int flags = -7;
    EXPECT_EQ(Fn<int(int*)>("Korvel_FI_FlagsFiscais")(&flags), 0);
    EXPECT_EQ(flags, 1);
    EXPECT_EQ(LastError().first, 1000);
}

TEST_F(ConsultasTest, OnLineTestAndColumnsNeitherResetNorGuard) {
    // Loaded by hand because Open and Define would also create the component, and the first two
    // answers need it missing.
    Lib.emplace("cupomat");
    EXPECT_EQ(Call0("Korvel_FI_Colunas"), 0); // no component yet
    EXPECT_EQ(Call0("Korvel_FI_VerificaImpressoraLigada"), -5);
    Open("COLUNAS=40\n");
    // Taken after the opening, so that the calls below can be shown to write no log line, the
    // failing one included.
    const size_t lines = Folder.LogLines().size();
    EXPECT_EQ(Call0("Korvel_FI_VerificaImpressoraLigada"), 1);
    EXPECT_EQ(Field("EmLinha", "ESPERA"), "1");
    Folder.Script("FALHA EmLinha desligada\n");
    EXPECT_EQ(Call0("Korvel_FI_VerificaImpressoraLigada"), 0);
    EXPECT_EQ(Call0("Korvel_FI_Colunas"), 40);
    EXPECT_EQ(Folder.LogLines().size(), lines);
    // The failed test of the line answered 0 without recording an error.
    EXPECT_EQ(LastError().first, 0);
    ASSERT_EQ(Call0("Korvel_FI_FechaPortaSerial"), 1);
    // Defining the component again leaves the port closed, which is what brings back the -5.
    Define();
    EXPECT_EQ(Call0("Korvel_FI_VerificaImpressoraLigada"), -5);
    EXPECT_EQ(Call0("Korvel_FI_Colunas"), 40); // the column count needs no open port
}

} // namespace
