// The MFD and PAF-ECF file exports through libcupomat.so over the virtual printer.

#include "printer/tests/CupomatPrinterFixture.h"

namespace {

using T = const char*;

// Starts each test from a printer with two reductions Z behind it and COO 30 as its last document.
// SetUp runs after the constructors, so a derived fixture changes the printer just by setting
// Model or ExtraState in its own constructor.
class ArquivosTest : public CupomatPrinterTest {
public:
    void SetUp() override {
        ForceDirectories(Folder.Path("ecf"));
        // ExtraState goes last and must end its own lines; the file has to be complete before Load
        // opens the port.
        std::ofstream(Folder.Printer(VirtualStateFile))
            << "COO=30\nCCF=20\nCRZ=2\nGRANDETOTAL=1000,00\nALIQUOTA=T|18,00\nFORMAPAGAMENTO=Dinheiro|F\n"
            << ExtraState;
        // Reduction 1 is of 13/03/2024 and reduction 2 of 14/03/2024, both before the virtual
        // clock's 15/03/2024. The date ranges in the tests are chosen around these two days.
        std::ofstream(Folder.Printer(VirtualFiscalMemoryFile))
            << "CRZ=1\tCOO=10\tDATAMOVIMENTO=13/03/"
               "2024\tVENDABRUTA=10,00\tGRANDETOTAL=990,00\tALIQUOTA01=T|18,00|10,00\n"
               "CRZ=2\tCOO=25\tDATAMOVIMENTO=14/03/2024\tVENDABRUTA=10,00\tGRANDETOTAL=1000,00\n";
        Load(Model);
    }
    // With both limits empty the export takes the whole fiscal memory, here CRZ 1 to 2.
    int ArquivoMF(T arquivo, T inicial = "", T final_ = "") const {
        return Fn<int(T, T, T)>("Korvel_FI_ArquivoMF")(arquivo, inicial, final_);
    }
    // The kind in tipo decides how the limits are read: as dates, COO or CRZ numbers. The user
    // name is fixed because no test looks at it.
    int ArquivoMFD(T arquivo, T inicial, T final_, T tipo, int geracao = 1) const {
        return Fn<int(T, T, T, T, T, int)>("Korvel_FI_ArquivoMFD")(arquivo, inicial, final_, tipo, "USUARIO", geracao);
    }
    int Formato(T destino, T tipo, T inicial, T final_) const {
        return Fn<int(T, T, T, T, T, T, T)>("Korvel_FI_FormatoDadosMFD")("ORIGEM", destino, "0", tipo, inicial, final_,
                                                                         "");
    }
    int RegistrosE(T tipo, T arquivo, T inicial, T final_) const {
        return Fn<int(T, T, T, T)>("Korvel_GeraRegistrosTipoE")(tipo, arquivo, inicial, final_);
    }
    // Sells and closes one coupon, so the MFD holds a document.
    void CloseACoupon() const {
        // The sale and the payment use different scales: 5000 is a unit price of 5,00 in
        // thousandths, 500 a payment of 5,00 in hundredths. The coupon is therefore paid exactly,
        // and it takes COO 31.
        ASSERT_EQ(Fn<int(T)>("Korvel_FI_AbreCupom")(""), 1);
        ASSERT_EQ(Fn<int(T, T, T, T, T, T, T, T, T)>("Korvel_FI_VendeItem")("1", "ARROZ", "1", "I", "1000", "2", "5000",
                                                                            "$", "0"),
                  1);
        ASSERT_EQ(Fn<int(T, T, T)>("Korvel_FI_IniciaFechamentoCupom")("A", "$", "0"), 1);
        ASSERT_EQ(Fn<int(T, T)>("Korvel_FI_EfetuaFormaPagamento")("Dinheiro", "500"), 1);
        ASSERT_EQ(Fn<int(T)>("Korvel_FI_TerminaFechamentoCupom")(""), 1);
    }
    int LastCode() const {
        // The code starts at -1, so an export that leaves it unwritten cannot pass for 0, the
        // answer for no error.
        int code = -1;
        char message[256];
        Fn<int(int*, char*)>("Korvel_RetornoImpressora")(&code, message);
        return code;
    }
    static std::vector<std::string> Lines(const std::string& path) { return ReadLines(path); }

    std::string ExtraState;
    const char* Model = "Bematech";
};

TEST_F(ArquivosTest, FiscalMemoryFilesTakeTheCallersNameAndLoseTheirEad) {
    ForceDirectories(Folder.Path("PAF"));
    ForceDirectories(Folder.Path("PAF.V1"));
    // The old content shows that an existing BIN file is replaced: the search for the virtual
    // printer's mark would fail if the file were left as it was.
    std::ofstream(Folder.Path("PAF/MF.BIN")) << "old";
    EXPECT_EQ(ArquivoMF("C:\\PAF\\MF.TXT"), 1);
    EXPECT_EQ(Field("GeraArquivo", "TIPO"), "COTEPEMF");
    EXPECT_EQ(Field("GeraArquivo", "FAIXA"), "CRZ");
    EXPECT_EQ(Field("GeraArquivo", "INICIAL"), "1");
    EXPECT_EQ(Field("GeraArquivo", "FINAL"), "2");
    // The port was opened with a time-out of 60; making a file raises it to 480 for the command.
    EXPECT_EQ(Field("GeraArquivo", "TIMEOUT"), "480");
    EXPECT_NE(CupomatTestFolder::ReadAll(Folder.Path("PAF/MF.BIN")).find("ECFVIRTUAL-MF"), std::string::npos);
    const auto lines = Lines(Folder.Path("PAF/MF.TXT"));
    ASSERT_FALSE(lines.empty());
    // Runs of the same register are folded into one entry, so E12, E12, E13 becomes E12, E13. A
    // register out of its order would show up twice and break the comparison, and a closing EAD
    // line would add an entry.
    std::vector<std::string> registers;
    for (const auto& l : lines)
        if (registers.empty() || registers.back() != l.substr(0, 3))
            registers.push_back(l.substr(0, 3));
    const std::vector<std::string> expected = {"E01", "E02", "E03", "E04", "E05", "E06", "E07",
                                               "E08", "E09", "E10", "E11", "E12", "E13"};
    EXPECT_EQ(registers, expected);
    EXPECT_NE(CupomatTestFolder::ReadAll(Folder.Path("PAF/MF.TXT")).find("E12|2|25|14/03/2024"), std::string::npos);
    EXPECT_EQ(Folder.LastCommand("Espera").empty(), false);

    // A dot in the folder's name stays in the folder.
    std::ofstream(Folder.Path("PAF.TXT")) << "keep";
    // Cutting the name at its first dot would turn PAF.V1\MF.TXT into PAF and write PAF.TXT, which
    // is why that file is seeded above and compared below.
    EXPECT_EQ(ArquivoMF("C:\\PAF.V1\\MF.TXT", "130324", "130324"), 1);
    EXPECT_TRUE(FileExists(Folder.Path("PAF.V1/MF.TXT")));
    EXPECT_TRUE(FileExists(Folder.Path("PAF.V1/MF.BIN")));
    EXPECT_EQ(CupomatTestFolder::ReadAll(Folder.Path("PAF.TXT")), "keep");
    EXPECT_EQ(Field("GeraArquivo", "FAIXA"), "DATAS");
    // The range covers 13/03 alone, so reduction 2, of 14/03, has to be missing from the file.
    EXPECT_EQ(CupomatTestFolder::ReadAll(Folder.Path("PAF.V1/MF.TXT")).find("E12|2|"), std::string::npos);

    // A name without an extension takes both; the caller's files TXT and BIN beside it stay.
    std::ofstream(Folder.Path("PAF/TXT")) << "meu";
    std::ofstream(Folder.Path("PAF/BIN")) << "meu";
    EXPECT_EQ(ArquivoMF("C:\\PAF\\relatorio"), 1);
    EXPECT_TRUE(FileExists(Folder.Path("PAF/relatorio.TXT")));
    EXPECT_TRUE(FileExists(Folder.Path("PAF/relatorio.BIN")));
    EXPECT_EQ(CupomatTestFolder::ReadAll(Folder.Path("PAF/TXT")), "meu");
    EXPECT_EQ(CupomatTestFolder::ReadAll(Folder.Path("PAF/BIN")), "meu");
}

TEST_F(ArquivosTest, MfdFilesByKind) {
    CloseACoupon();
    ForceDirectories(Folder.Path("PAF"));
    EXPECT_EQ(ArquivoMFD("C:\\PAF\\MFD.TXT", "", "", "0"), 1);
    EXPECT_EQ(Field("GeraArquivo", "TIPO"), "COTEPEMFD");
    EXPECT_EQ(Field("GeraArquivo", "INICIAL"), "1");
    // The state file starts at COO 30 and the coupon closed above took 31, so an empty range runs
    // from 1 to 31.
    EXPECT_EQ(Field("GeraArquivo", "FINAL"), "31");
    const auto lines = Lines(Folder.Path("PAF/MFD.TXT"));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(0, 3), "E01");
    EXPECT_EQ(lines[1].substr(0, 3), "E02");
    EXPECT_NE(CupomatTestFolder::ReadAll(Folder.Path("PAF/MFD.TXT")).find("E15|000031|001|1|ARROZ"), std::string::npos);
    EXPECT_NE(lines.back().substr(0, 3), "EAD");
    EXPECT_TRUE(FileExists(Folder.Path("PAF/MFD.BIN")));

    // Kinds 1 to 3 ask for text and 4 and 5 for binary files. For the text kinds geracao chooses
    // the purpose: 0 gives MF, 2 gives TDM and 3 gives RZ.
    const struct {
        T tipo, inicial, final_;
        int geracao;
        const char *arquivo, *faixa, *finalidade;
    } casos[] = {
        {"1", "150324", "150324", 0, "MFDTEXTO", "DATAS", "MF"},
        {"2", "31", "31", 2, "MFDTEXTO", "COO", "TDM"},
        {"3", "1", "2", 3, "MFDTEXTO", "CRZ", "RZ"},
        {"4", "150324", "150324", 4, "MFDBINARIO", "DATAS", "MFD"},
        {"5", "1", "31", 9, "MFDBINARIO", "COO", "MFD"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(ArquivoMFD("C:\\SAIDA.TXT", c.inicial, c.final_, c.tipo, c.geracao), 1) << c.tipo;
        EXPECT_EQ(Field("GeraArquivo", "TIPO"), c.arquivo) << c.tipo;
        EXPECT_EQ(Field("GeraArquivo", "FAIXA"), c.faixa) << c.tipo;
        // The purpose is compared for text files alone; the value in the two binary rows of the
        // table is not used.
        if (std::string(c.arquivo) == "MFDTEXTO") {
            EXPECT_EQ(Field("GeraArquivo", "FINALIDADE"), c.finalidade) << c.tipo;
        }
        EXPECT_EQ(Field("GeraArquivo", "ARQUIVO"), Folder.Path("SAIDA.TXT"));
    }
    // Counted before the two calls that must make no file: the unknown number 7 answers 1 all the
    // same, while x, which is no number, answers 0 with error 1000.
    const size_t files = Count("GeraArquivo");
    EXPECT_EQ(ArquivoMFD("C:\\SAIDA.TXT", "", "", "7"), 1); // nothing to do
    EXPECT_EQ(ArquivoMFD("C:\\SAIDA.TXT", "", "", "x"), 0);
    EXPECT_EQ(LastCode(), 1000);
    EXPECT_EQ(Count("GeraArquivo"), files);

    EXPECT_EQ(Fn<int(T, T, T, T, T)>("Korvel_FI_DownloadMFD")("C:\\D.BIN", "0", "", "", ""), 1);
    EXPECT_EQ(Field("GeraArquivo", "TIPO"), "MFDBINARIO");
    EXPECT_EQ(Field("GeraArquivo", "FAIXA"), "TUDO");
    EXPECT_EQ(Fn<int(T, T, T, T, T)>("Korvel_FI_DownloadMFD")("C:\\D.TXT", "2", "1", "31", ""), 1);
    EXPECT_EQ(Field("GeraArquivo", "FINALIDADE"), "MFD");
    // The limit "um" is no number, so the call answers 0.
    EXPECT_EQ(Fn<int(T, T, T, T, T)>("Korvel_FI_DownloadMFD")("C:\\D.TXT", "2", "1", "um", ""), 0);
}

// The same printer without an MFD. The line is set in the constructor because SetUp writes the
// state file later.
class SemMfdTest : public ArquivosTest {
public:
    SemMfdTest() { ExtraState = "MFD=F\n"; }
};

TEST_F(SemMfdTest, DownloadsAnswerMinusTenAndTheTimeOutComesBack) {
    EXPECT_EQ(ArquivoMFD("C:\\MFD.TXT", "", "", "0"), -10);
    EXPECT_EQ(Fn<int(T, T, T, T, T)>("Korvel_FI_DownloadMFD")("C:\\D.BIN", "0", "", "", ""), -10);
    EXPECT_EQ(Formato("C:\\E.TXT", "2", "1", "2"), -10);
    EXPECT_EQ(RegistrosE("1", "C:\\E.TXT", "130324", "140324"), -10);
    // The answer -10 is a plain result, not a recorded failure, so the last error stays 0.
    EXPECT_EQ(LastCode(), 0);
    // The question whether the printer has an MFD already runs under the long time-out. The
    // opening of a coupon afterwards shows that 60 is back even though the export left early.
    EXPECT_EQ(Field("TestaSeE_MFD", "TIMEOUT"), "480");
    EXPECT_EQ(Fn<int(T)>("Korvel_FI_AbreCupom")(""), 1);
    EXPECT_EQ(Field("AbreCupom", "TIMEOUT"), "60");
    EXPECT_EQ(Count("GeraArquivo"), 0u);
    // The fiscal memory needs no MFD.
    EXPECT_EQ(Fn<int()>("Korvel_FI_CancelaCupom")(), 1);
    EXPECT_EQ(ArquivoMF("C:\\MF.TXT"), 1);
}

class DarumaTest : public ArquivosTest {
public:
    DarumaTest() { Model = "Daruma"; }
};

TEST_F(DarumaTest, TodayIsRefusedAndAFutureMirrorAnswersMinusEleven) {
    // Taken from the computer's date, not from the virtual printer's fixed clock, since it is the
    // computer's today that the export refuses.
    const std::string hoje = FormatDateTime("ddmmyy", Date());
    EXPECT_EQ(ArquivoMFD("C:\\MFD.TXT", hoje.c_str(), hoje.c_str(), "1"), 0);
    EXPECT_EQ(LastCode(), 1000);
    EXPECT_EQ(Count("GeraArquivo"), 0u);

    const std::string amanha = FormatDateTime("ddmmyy", IncDay(Date(), 1));
    // A scripted failure serves one command. It is written again before the second call, and the
    // third, without a script, answers 1.
    Folder.Script("FALHA GeraArquivo sem dados\n");
    EXPECT_EQ(Formato("C:\\ESPELHO.TXT", "1", amanha.c_str(), amanha.c_str()), -11);
    EXPECT_EQ(LastCode(), 0);
    Folder.Script("FALHA GeraArquivo sem dados\n");
    // The same failure over past days is a real error: it answers -1 and records 1000, where the
    // range of tomorrow gave -11 and recorded nothing.
    EXPECT_EQ(Formato("C:\\ESPELHO.TXT", "1", "130324", "140324"), -1);
    EXPECT_EQ(LastCode(), 1000);
    EXPECT_EQ(Formato("C:\\ESPELHO.TXT", "2", "1", "30"), 1);
    EXPECT_EQ(Field("GeraArquivo", "TIPO"), "ESPELHOMFD");
}

class FiscNetTest : public ArquivosTest {
public:
    FiscNetTest() { Model = "FiscNET"; }
};

TEST_F(FiscNetTest, TypeERegistersStopAtTheLastReductionsMovement) {
    // The range asked for ends on 20/03, but the last reduction is of 14/03, so the end is pulled
    // back to that day.
    EXPECT_EQ(RegistrosE("1", "C:\\E.TXT", "130324", "200324"), 1);
    EXPECT_EQ(Field("GeraArquivo", "INICIAL"), "13/03/2024");
    EXPECT_EQ(Field("GeraArquivo", "FINAL"), "14/03/2024");
    const size_t files = Count("GeraArquivo");
    // A range that starts on 15/03, after the last reduction's movement, has nothing left once its
    // end is pulled back: -2, and the printer is not asked.
    EXPECT_EQ(RegistrosE("1", "C:\\E2.TXT", "150324", "200324"), -2);
    EXPECT_EQ(Count("GeraArquivo"), files);
    EXPECT_FALSE(FileExists(Folder.Path("E2.TXT")));
    EXPECT_EQ(RegistrosE("0", "C:\\E.TXT", "1", "2"), 0);

    // The same state under another maker: kind 2 is answered with -3, while kind 0 is still
    // refused with 0 as before.
    Load("Epson");
    EXPECT_EQ(RegistrosE("2", "C:\\E.TXT", "1", "2"), -3);
    EXPECT_EQ(RegistrosE("0", "C:\\E.TXT", "1", "2"), 0);
    EXPECT_EQ(Count("GeraArquivo"), files);
}

TEST_F(ArquivosTest, TheWaitForAFreePrinterReadsAtMostOneHundredAndOneTimes) {
    EXPECT_EQ(ArquivoMF("C:\\MF.TXT"), 1);
    size_t waits = 0;
    for (const auto& r : Folder.Journal())
        if (VirtualField(r, "COMANDO") == "Espera") {
            EXPECT_EQ(VirtualField(r, "MILISSEGUNDOS"), "2000");
            ++waits;
        }
    EXPECT_EQ(waits, 2u); // once before each of the two files

    CloseACoupon();
    // The scripted state never becomes free, so both waits run to their limit, and the file is
    // made all the same.
    Folder.Script("ESTADO estVenda\n");
    // The coupon may have read the state too, so the difference is taken from here.
    const size_t readings = Count("Estado");
    EXPECT_EQ(ArquivoMFD("C:\\MFD.TXT", "", "", "0"), 1);
    EXPECT_EQ(Count("Estado") - readings, 202u); // two waits of 101 readings
    EXPECT_TRUE(FileExists(Folder.Path("MFD.TXT")));
}

} // namespace
