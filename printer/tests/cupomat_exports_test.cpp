// Drives libcupomat.so as a checkout program does: dlopen, 8-bit texts, caller buffers.

#include "printer/tests/CupomatTestFolder.h"

#include "platform/testsupport/RunProgram.h"
#include "platform/testsupport/SharedLibrary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <set>

namespace {

using korvel::test::SharedLibrary;

// Each test gets its own Folder and a freshly loaded library, and calls the exports through plain
// function pointers. Results are checked from outside: return codes, the last-error record, log
// lines, the journal of printer commands and the state file on disk.
class CupomatExportsTest : public ::testing::Test {
protected:
    using DefineModeloFn = int(const char*, const char*, int);
    using VoidFn = int();
    using IntFn = int(int);
    using TextFn = int(const char*);
    using RetornoFn = int(int*, char*);
    using BufferFn = int(char*);

    void SetUp() override { Load(); }

    // Also used in mid-test after Unload to play a second program run. The pointers must be
    // fetched again each time, because the old addresses belong to the image that was unloaded.
    void Load() {
        // emplace destroys a library still held before it loads the new one, so two handles never
        // exist side by side here.
        Lib.emplace("cupomat");
        DefineModelo = Lib->Get<DefineModeloFn>("Korvel_DefineModelo");
        Abre = Lib->Get<VoidFn>("Korvel_FI_AbrePortaSerial");
        Fecha = Lib->Get<VoidFn>("Korvel_FI_FechaPortaSerial");
        DefineVelocidade = Lib->Get<IntFn>("Korvel_FI_DefineVelocidade");
        PathDll = Lib->Get<TextFn>("Korvel_FI_PathDll");
        Retorno = Lib->Get<RetornoFn>("Korvel_RetornoImpressora");
        VersaoDll = Lib->Get<BufferFn>("Korvel_FI_VersaoDll");
        Versao = Lib->Get<BufferFn>("Korvel_Versao");
    }
    // Leaves the function pointers dangling: no export may be called until Load has run again.
    // Folder stays, so logs and printer files can still be read afterwards.
    void Unload() { Lib.reset(); }

    // The last-error record as the caller reads it.
    std::pair<int, std::string> LastError() const {
        // The -1 and the 'x' fill are values a correct answer does not leave behind, so an export
        // that returns 1 without writing its outputs shows up in the comparison.
        int code = -1;
        char message[400];
        std::memset(message, 'x', sizeof message);
        EXPECT_EQ(Retorno(&code, message), 1);
        // strnlen stops at 400 bytes, so a message left without its NUL gives a long wrong string
        // instead of a read past the buffer.
        return {code, std::string(message, strnlen(message, sizeof message))};
    }
    // Gives an empty string when nothing has been logged, so a check on the text fails normally
    // instead of calling back() on an empty vector. Tests call it after LastError and still expect
    // the line of the earlier export, so reading the record must add no log line.
    std::string LastLog() const {
        const auto lines = Folder.LogLines();
        return lines.empty() ? std::string() : lines.back();
    }
    // The size test has to come first: with 3 characters against an ending of 5, the unsigned
    // subtraction would wrap and compare would throw out_of_range.
    static bool EndsWith(const std::string& s, const std::string& end) {
        return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
    }

    // Declared before Lib, so it is destroyed after it. Unloading can still close a port, write
    // log lines and update the printer state, and needs the folder to be there.
    CupomatTestFolder Folder;
    std::optional<SharedLibrary> Lib;
    DefineModeloFn* DefineModelo = nullptr;
    VoidFn* Abre = nullptr;
    VoidFn* Fecha = nullptr;
    IntFn* DefineVelocidade = nullptr;
    TextFn* PathDll = nullptr;
    RetornoFn* Retorno = nullptr;
    BufferFn* VersaoDll = nullptr;
    BufferFn* Versao = nullptr;
};

// Reads the dynamic symbol table with nm and compares it as a whole, so a helper or C++ symbol
// that leaks out fails the test just as a missing export does.
TEST_F(CupomatExportsTest, OnlyTheExportsAreVisible) {
    auto r = korvel::test::RunProgram({"nm", "-D", "--defined-only", Lib->Path()});
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    std::set<std::string> names;
    std::istringstream lines(r.Output);
    std::string address, kind, name;
    // nm prints a defined symbol as address, kind and name, so three extractions consume one line.
    // Only the name is kept.
    while (lines >> address >> kind >> name)
        names.insert(name);
    // Adding, renaming or removing an export means changing this list too. The order is free,
    // since both sides are sets.
    const std::set<std::string> expected = {
        "Korvel_DefineModelo",
        "Korvel_FI_AbrePortaSerial",
        "Korvel_FI_DefineVelocidade",
        "Korvel_FI_FechaPortaSerial",
        "Korvel_FI_PathDll",
        "Korvel_FI_VersaoDll",
        "Korvel_RetornoImpressora",
        "Korvel_Versao",
        // the fiscal coupon
        "Korvel_FI_AbreCupom",
        "Korvel_FI_AbreCupomMFD",
        "Korvel_IdentificaConsumidor",
        "Korvel_FI_VendeItem",
        "Korvel_FI_VendeItemDepartamento",
        "Korvel_FI_AumentaDescricaoItem",
        "Korvel_FI_CancelaItemGenerico",
        "Korvel_FI_CancelaItemAnterior",
        "Korvel_AcrescimoDescontoItemMFD",
        "Korvel_CancelaAcrescimoDescontoItemMFD",
        "Korvel_FI_CancelaCupom",
        "Korvel_FI_CancelaCupomMFD",
        "Korvel_FI_SubTotal",
        "Korvel_FI_IniciaFechamentoCupom",
        "Korvel_FI_IniciaFechamentoCupomMFD",
        "Korvel_FI_EfetuaFormaPagamento",
        "Korvel_FI_EfetuaFormaPagamentoMFD",
        "Korvel_FI_EfetuaFormaPagamentoImpAntiga",
        "Korvel_FI_TerminaFechamentoCupom",
        "Korvel_FI_InfoRodapeCupom",
        // non-fiscal documents, the day and the fiscal memory
        "Korvel_FI_AbreComprovanteNaoFiscalVinculado",
        "Korvel_FI_AbreComprovanteNaoFiscalVinculadoMFD",
        "Korvel_FI_UsaComprovanteNaoFiscalVinculado",
        "Korvel_FI_UsaComprovanteNaoFiscalVinculadoTEF",
        "Korvel_FI_FechaComprovanteNaoFiscalVinculado",
        "Korvel_FI_EstornoNaoFiscalVinculadoMFD",
        "Korvel_FI_SegundaViaNaoFiscalVinculadoMFD",
        "Korvel_FI_AbreRelatorioGerencialMFD",
        "Korvel_FI_RelatorioGerencial",
        "Korvel_FI_FechaRelatorioGerencial",
        "Korvel_FI_RecebimentoNaoFiscal",
        "Korvel_FI_Sangria",
        "Korvel_FI_Suprimento",
        "Korvel_FI_AberturaDoDia",
        "Korvel_FI_FechamentoDoDia",
        "Korvel_FI_LeituraX",
        "Korvel_FI_ReducaoZ",
        "Korvel_FI_ReducaoZImpAntiga",
        "Korvel_FI_LeituraMemoriaFiscalData",
        "Korvel_FI_LeituraMemoriaFiscalDataMFD",
        "Korvel_FI_LeituraMemoriaFiscalReducao",
        "Korvel_FI_LeituraMemoriaFiscalReducaoMFD",
        "Korvel_FI_LeituraMemoriaFiscalSerialData",
        "Korvel_FI_LeituraMemoriaFiscalSerialDataMFD",
        "Korvel_FI_LeituraMemoriaFiscalSerialReducao",
        "Korvel_FI_LeituraMemoriaFiscalSerialReducaoMFD",
        // MFD and PAF-ECF files
        "Korvel_FI_DownloadMFD",
        "Korvel_FI_ArquivoMF",
        "Korvel_FI_ArquivoMFD",
        "Korvel_FI_FormatoDadosMFD",
        "Korvel_GeraRegistrosTipoE",
        // counters, identity and state
        "Korvel_FI_NumeroCupom",
        "Korvel_FI_NumeroSerie",
        "Korvel_FI_NumeroSerieMFD",
        "Korvel_FI_CNPJMFD",
        "Korvel_FI_CGC_IE",
        "Korvel_FI_NumeroIntervencoes",
        "Korvel_FI_ContadorCupomFiscalMFD",
        "Korvel_FI_NumeroCaixa",
        "Korvel_FI_DataHoraImpressora",
        "Korvel_FI_DataHoraImpressoraSimp",
        "Korvel_FI_DataMovimento",
        "Korvel_FI_NumeroReducoes",
        "Korvel_FI_ContadorRelatoriosGerenciaisMFD",
        "Korvel_FI_NumeroOperacoesNaoFiscais",
        "Korvel_FI_ContadorComprovantesCreditoMFD",
        "Korvel_FI_VerificaTruncamento",
        "Korvel_FI_FlagsFiscais",
        "Korvel_FI_StatusEstendidoMFD",
        "Korvel_FI_VersaoFirmware",
        "Korvel_FI_VersaoFirmwareMFD",
        "Korvel_FI_DataHoraGravacaoUsuarioSWBasicoMFAdicional",
        "Korvel_FI_ModeloImpressora",
        "Korvel_FI_MarcaModeloTipoImpressoraMFD",
        "Korvel_FI_VerificaImpressoraLigada",
        "Korvel_FI_Colunas",
        // totals, rates, payment methods and the last reduction
        "Korvel_FI_GrandeTotal",
        "Korvel_FI_Cancelamentos",
        "Korvel_FI_Descontos",
        "Korvel_FI_Acrescimos",
        "Korvel_FI_RetornoAliquotas",
        "Korvel_FI_VerificaIndiceAliquotasIss",
        "Korvel_FI_ValorFormaPagamento",
        "Korvel_FI_ValorFormaPagamentoMFD",
        "Korvel_FI_ValorFormaPagamentoMFDRetorno",
        "Korvel_FI_VerificaFormasPagamento",
        "Korvel_FI_VerificaFormasPagamentoMFD",
        "Korvel_FI_VerificaTotalizadoresNaoFiscais",
        "Korvel_FI_VerificaTotalizadoresNaoFiscaisMFD",
        "Korvel_FI_VerificaTotalizadoresParciaisMFD",
        "Korvel_FI_DadosUltimaReducao",
        "Korvel_FI_DadosUltimaReducaoEstendido",
        "Korvel_FI_DataHoraReducao",
        // programming, drawer, cheques and messages
        "Korvel_FI_ProgramaAliquota",
        "Korvel_FI_ProgramaFormaPagamentoMFD",
        "Korvel_FI_ProgramaArredondamento",
        "Korvel_FI_ProgramaHorarioVerao",
        "Korvel_FI_AcionaGaveta",
        "Korvel_FI_NomeiaTotalizadorNaoSujeitoIcms",
        "Korvel_FI_NomeiaRelatorioGerencialMFD",
        "Korvel_FI_ProgramaIdAplicativoMFD",
        "Korvel_ExibeMensagem",
        "Korvel_FI_MensagemPoucoPapel",
        "Korvel_FI_LeituraChequeMFD",
        "Korvel_FI_ImprimeChequeMFDEx",
        "Korvel_FI_AutenticacaoMFD",
    };
    EXPECT_EQ(names, expected);
}

TEST_F(CupomatExportsTest, EachModelNameSelectsItsModel) {
    // The model is mostly the name with "ecf" in front, but not for EcfEsc, which selects
    // ecfEscECF, so the pairs are written out rather than computed.
    const std::pair<const char*, const char*> models[] = {
        {"NaoFiscal", "ecfNaoFiscal"}, {"Bematech", "ecfBematech"},   {"Sweda", "ecfSweda"},
        {"Daruma", "ecfDaruma"},       {"Schalter", "ecfSchalter"},   {"Mecaf", "ecfMecaf"},
        {"Yanco", "ecfYanco"},         {"DataRegis", "ecfDataRegis"}, {"Urano", "ecfUrano"},
        {"ICash", "ecfICash"},         {"Quattro", "ecfQuattro"},     {"FiscNET", "ecfFiscNET"},
        {"Epson", "ecfEpson"},         {"SwedaSTX", "ecfSwedaSTX"},   {"EcfEsc", "ecfEscECF"},
    };
    for (const auto& [name, model] : models) {
        EXPECT_EQ(DefineModelo(name, "COM3", 5), 1) << name;
        EXPECT_EQ(Abre(), 1) << name;
        // The settings given to DefineModelo are visible in the Ativar command that opening the
        // port sends, so port COM3 and timeout 5 are checked there.
        const auto ativar = Folder.LastCommand("Ativar");
        EXPECT_EQ(VirtualField(ativar, "MODELO"), model);
        EXPECT_EQ(VirtualField(ativar, "PORTA"), "COM3");
        EXPECT_EQ(VirtualField(ativar, "TIMEOUT"), "5");
        EXPECT_EQ(VirtualField(ativar, "EXIBEMENSAGEM"), "F");
        EXPECT_EQ(Fecha(), 1) << name;
    }
    // Names are compared exactly; anything else has no printer.
    for (const char* name : {"Nenhum", "bematech", "Foo"}) {
        // An unknown name is still answered with 1. The failure appears when the port is opened,
        // as -5 with code 1000 in the record.
        EXPECT_EQ(DefineModelo(name, "COM3", 5), 1) << name;
        // Counted after DefineModelo, so an unchanged size proves that the failed open sent no
        // command to a printer.
        const size_t journal = Folder.Journal().size();
        EXPECT_EQ(Abre(), -5) << name;
        EXPECT_EQ(Folder.Journal().size(), journal);
        const auto [code, message] = LastError();
        EXPECT_EQ(code, 1000);
        EXPECT_FALSE(message.empty());
        EXPECT_NE(LastLog().find(" - Korvel_FI_AbrePortaSerial - 1000 - "), std::string::npos) << LastLog();
    }
    // A failed name must not leave the library stuck: defining a valid model makes opening work
    // again.
    EXPECT_EQ(DefineModelo("Bematech", "COM3", 5), 1);
    EXPECT_EQ(Abre(), 1);
}

TEST_F(CupomatExportsTest, AfterSuccessTheRecordIsCodeZeroAndTwoHundredBlanks) {
    ASSERT_EQ(DefineModelo("Bematech", "COM1", 3), 1);
    ASSERT_EQ(Abre(), 1);
    // The second pass shows that reading the record does not use it up or alter it.
    for (int call = 0; call < 2; ++call) {
        int code = -1;
        char message[300];
        std::memset(message, 'x', sizeof message);
        EXPECT_EQ(Retorno(&code, message), 1);
        EXPECT_EQ(code, 0);
        // The blanks fill indexes 0 to 199, the NUL sits at 200, and index 201 must still hold the
        // fill. A caller therefore needs a buffer of at least 201 bytes.
        EXPECT_EQ(std::string(message, 200), std::string(200, ' '));
        EXPECT_EQ(message[200], '\0');
        EXPECT_EQ(message[201], 'x'); // 201 bytes with the NUL, nothing further
    }
}

TEST_F(CupomatExportsTest, ClosingTheClosedPortDoesNothingAndClosingTheOpenOneFreesThePrinter) {
    ASSERT_EQ(DefineModelo("Epson", "COM1", 3), 1);
    // Taken after DefineModelo, so the equal count below means that closing a closed port returned
    // 1 without logging anything.
    const size_t lines = Folder.LogLines().size();
    EXPECT_EQ(Fecha(), 1);
    EXPECT_EQ(Folder.LogLines().size(), lines);
    EXPECT_EQ(Abre(), 1); // the component stayed

    EXPECT_EQ(Fecha(), 1);
    EXPECT_TRUE(EndsWith(LastLog(), " - Korvel_FI_FechaPortaSerial - 0 - DEBUG - Porta liberada com sucesso!"))
        << LastLog();
    EXPECT_EQ(VirtualField(Folder.Journal().back(), "COMANDO"), "Desativar");
    // A real close also gives up the defined printer, so opening keeps failing with -5 until
    // DefineModelo is called again. The second attempt shows that the first did not repair this.
    EXPECT_EQ(Abre(), -5);
    EXPECT_EQ(Abre(), -5);
    ASSERT_EQ(DefineModelo("Epson", "COM1", 3), 1);
    EXPECT_EQ(Abre(), 1);

    // A printer that refuses to let go keeps the port open.
    Folder.Script("FALHA Desativar ocupada\n");
    // The scripted refusal hits one Desativar and its text, ocupada, ends up in the log. The next
    // close succeeds.
    EXPECT_EQ(Fecha(), -9);
    EXPECT_EQ(LastError().first, 1000);
    EXPECT_NE(LastLog().find(" - Korvel_FI_FechaPortaSerial - 1000 - ocupada - "), std::string::npos) << LastLog();
    EXPECT_EQ(Fecha(), 1);
    // Fecha returns 1 for a closed port too, so the state file is what proves that the second
    // close really reached the printer.
    EXPECT_FALSE(ReadVirtualState(Folder.Printer(VirtualStateFile)).Ativa);
}

TEST_F(CupomatExportsTest, AnUnreadableSettingsFileFailsTheModelDefinition) {
    // Written after SetUp has loaded the library, so the settings must be read later than load
    // time for this to have an effect.
    std::ofstream(Folder.Path("cupomat.ini")) << "[Drivers]\necfFoo=Virtual\n";
    // Here the definition itself fails with 0, unlike an unknown model name, which gets 1 and
    // fails at opening. The message names the offending entry, ecfFoo.
    EXPECT_EQ(DefineModelo("Bematech", "COM1", 3), 0);
    const auto [code, message] = LastError();
    EXPECT_EQ(code, 1000);
    EXPECT_NE(message.find("ecfFoo"), std::string::npos) << message;
    EXPECT_NE(LastLog().find(" - Korvel_DefineModelo - 1000 - "), std::string::npos) << LastLog();
}

// Follows one speed through storing, redefinition and close. DefineVelocidade just stores the
// number; DefineModelo hands it to the printer, which keeps it until a close discards that
// printer.
TEST_F(CupomatExportsTest, StoredSpeedReachesThePrinterAtTheNextModelDefinition) {
    ASSERT_EQ(DefineModelo("Daruma", "COM1", 3), 1);
    EXPECT_EQ(DefineVelocidade(115200), 1);
    EXPECT_TRUE(EndsWith(LastLog(), " - Korvel_FI_DefineVelocidade - 0 - DEBUG - Velocidade: 115200")) << LastLog();
    ASSERT_EQ(Abre(), 1);
    // The model was defined before the speed was stored, so this open still uses 9600.
    EXPECT_EQ(VirtualField(Folder.LastCommand("Ativar"), "VELOCIDADE"), "9600");

    ASSERT_EQ(DefineModelo("Daruma", "COM1", 3), 1); // closes the port, takes the speed
    ASSERT_EQ(Abre(), 1);
    EXPECT_EQ(VirtualField(Folder.LastCommand("Ativar"), "VELOCIDADE"), "115200");

    // Zero means no override: the next definition leaves the speed the printer already has, here
    // 115200, rather than setting it to 0.
    EXPECT_EQ(DefineVelocidade(0), 1);
    ASSERT_EQ(DefineModelo("Daruma", "COM1", 3), 1);
    ASSERT_EQ(Abre(), 1);
    EXPECT_EQ(VirtualField(Folder.LastCommand("Ativar"), "VELOCIDADE"), "115200"); // the printer's own

    // Closing drops the component that held 115200. The stored speed is still 0, so the new one
    // starts with its own 9600.
    ASSERT_EQ(Fecha(), 1);
    ASSERT_EQ(DefineModelo("Daruma", "COM1", 3), 1); // a new component with its own speed
    ASSERT_EQ(Abre(), 1);
    EXPECT_EQ(VirtualField(Folder.LastCommand("Ativar"), "VELOCIDADE"), "9600");
}

TEST_F(CupomatExportsTest, PathDllAnswersZeroAndReachesTheDriverThroughTheDriveRoot) {
    // Success is 0 for this export, not the 1 that the others return. With no model defined the
    // call just logs a line, under the short name PathDll.
    EXPECT_EQ(PathDll("C:\\ECF\\DLL"), 0);
    EXPECT_NE(LastLog().find(" - PathDll - 0 - "), std::string::npos) << LastLog();
    EXPECT_EQ(LastError().first, 0);

    ASSERT_EQ(DefineModelo("Sweda", "COM1", 3), 1);
    // With a model defined the path goes to the driver as a PathDLL command instead, and no log
    // line is added.
    const size_t lines = Folder.LogLines().size();
    EXPECT_EQ(PathDll("C:\\ECF\\DLL"), 0);
    EXPECT_EQ(Folder.LogLines().size(), lines);
    EXPECT_EQ(VirtualField(Folder.LastCommand("PathDLL"), "PASTA"), Folder.Path("ECF/DLL"));
}

// No model is defined here, so the calls run without a printer. Each must still log its
// "Executando" line first, with code 0 and empty texts, whatever it returns.
TEST_F(CupomatExportsTest, ExportsThatResetLogTheirLineAlsoWhenThePortIsClosed) {
    char version[64];
    const std::pair<const char*, std::function<int()>> calls[] = {
        {"Korvel_FI_AbrePortaSerial", [&] { return Abre(); }},
        {"Korvel_FI_DefineVelocidade", [&] { return DefineVelocidade(9600); }},
        {"Korvel_FI_VersaoDll", [&] { return VersaoDll(version); }},
        {"Korvel_Versao", [&] { return Versao(version); }},
    };
    for (const auto& [name, call] : calls) {
        const size_t before = Folder.LogLines().size();
        call();
        const auto lines = Folder.LogLines();
        ASSERT_GT(lines.size(), before) << name;
        // Index before is the first line the call added: with 4 lines earlier, it is lines[4].
        // Further lines may follow it, which is why the last line is not used.
        EXPECT_TRUE(EndsWith(lines[before], std::string("Executando - ") + name + " - 0 -  - ")) << lines[before];
    }
    EXPECT_EQ(Abre(), -5);
}

TEST_F(CupomatExportsTest, AFailingLogWriteChangesNoResult) {
    // A regular file takes the name of the log folder, so no log can be created below it. Return
    // codes and the last-error record must come out as they do with a working log.
    std::ofstream(Folder.Path("Logs")) << "a file where the log folder should be";
    EXPECT_EQ(DefineModelo("Bematech", "COM1", 3), 1);
    EXPECT_EQ(Abre(), 1);
    EXPECT_EQ(LastError().first, 0);
    EXPECT_EQ(DefineModelo("Foo", "COM1", 3), 1);
    EXPECT_EQ(Abre(), -5);
    EXPECT_EQ(LastError().first, 1000);
    EXPECT_EQ(Fecha(), 1);
}

TEST_F(CupomatExportsTest, VersionExportsWriteTheLibraryVersion) {
    const std::pair<const char*, BufferFn*> exports[] = {{"Korvel_FI_VersaoDll", VersaoDll}, {"Korvel_Versao", Versao}};
    for (const auto& [name, fn] : exports) {
        char buffer[64];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(fn(buffer), 1);
        // The leading blank is part of the answer. It is also why the log line shows two spaces
        // after the colon.
        EXPECT_STREQ(buffer, " 1.0.00");
        EXPECT_TRUE(
            EndsWith(LastLog(), std::string(" - ") + name + " - 0 - DEBUG - Cupomat.dll - " + name + ":  1.0.00"))
            << LastLog();
    }
}

// Unloading must do what the caller left undone: close the port and log it. The log and the state
// file are read after the library is gone.
TEST_F(CupomatExportsTest, UnloadClosesAnOpenPortAndLogsIt) {
    ASSERT_EQ(DefineModelo("Bematech", "COM1", 3), 1);
    ASSERT_EQ(Abre(), 1);
    EXPECT_TRUE(ReadVirtualState(Folder.Printer(VirtualStateFile)).Ativa);
    Unload();
    const auto lines = Folder.LogLines();
    // Guards the size() - 2 index below, which would wrap on a shorter log.
    ASSERT_GE(lines.size(), 2u);
    // Order matters: the unload notice comes first, then the line for the released port.
    EXPECT_TRUE(EndsWith(lines[lines.size() - 2], " - MyDLLProc - 0 - DEBUG - Descarregando DLL")) << lines.back();
    EXPECT_TRUE(EndsWith(lines.back(), "Porta liberada com sucesso!")) << lines.back();
    EXPECT_FALSE(ReadVirtualState(Folder.Printer(VirtualStateFile)).Ativa);

    // Without Korvel_DefineModelo no unload procedure was installed.
    Load();
    EXPECT_EQ(Abre(), -5);
    // Counted after the failed open, which logs lines of its own, so that just the unload is
    // measured.
    const size_t before = Folder.LogLines().size();
    Unload();
    EXPECT_EQ(Folder.LogLines().size(), before);
}

TEST_F(CupomatExportsTest, ScriptedRefusalIsRecordedAndThePrinterGoesOnFromItsFilesAfterReload) {
    // ofstream creates no folders, so the directory has to exist before the printer files are
    // seeded.
    ForceDirectories(Folder.Path("ecf"));
    std::ofstream(Folder.Printer(VirtualStateFile)) << "ATIVA=F\nESTADO=estLivre\nCOO=41\nCCF=30\nCRZ=3\nCRO=1\n"
                                                       "GRANDETOTAL=1520,75\nDATAMOVIMENTO=14/03/2024\n";
    const std::string memory = "CRZ=1\tCOO=10\nCRZ=2\tCOO=25\nCRZ=3\tCOO=40\n";
    std::ofstream(Folder.Printer(VirtualFiscalMemoryFile)) << memory;
    // Two scripted steps: the first Ativar is refused with this text, and the printer state is set
    // to estRequerZ in place of the seeded estLivre.
    Folder.Script("FALHA Ativar .-P001 Impressora desligada\nESTADO estRequerZ\n");

    ASSERT_EQ(DefineModelo("Bematech", "COM1", 3), 1);
    EXPECT_EQ(Abre(), -5);
    const auto [code, message] = LastError();
    EXPECT_EQ(code, 1000);
    EXPECT_NE(message.find("Impressora desligada"), std::string::npos) << message;
    EXPECT_NE(LastLog().find(" - Korvel_FI_AbrePortaSerial - 1000 - .-P001 Impressora desligada - "), std::string::npos)
        << LastLog();
    // A refused open keeps the defined model, so a plain retry works. After a successful close it
    // would need DefineModelo again.
    EXPECT_EQ(Abre(), 1);
    // Discards everything held in memory, so the values checked after the reload must come from
    // the printer files.
    Unload();

    Load();
    ASSERT_EQ(DefineModelo("Bematech", "COM1", 3), 1);
    ASSERT_EQ(Abre(), 1);
    const auto state = ReadVirtualState(Folder.Printer(VirtualStateFile));
    EXPECT_TRUE(state.Ativa);
    EXPECT_EQ(state.Estado, estRequerZ);
    EXPECT_EQ(state.COO, 41);
    EXPECT_EQ(state.CCF, 30);
    EXPECT_EQ(state.CRZ, 3);
    // The file holds decimal commas and day/month/year dates: 1520,75 is read as 1520.75 and
    // 14/03/2024 as 14 March 2024.
    EXPECT_EQ(state.GrandeTotal, Currency(1520.75));
    EXPECT_EQ(state.DataMovimento, EncodeDate(2024, 3, 14));
    // Opening, failing and reloading must leave the fiscal memory file byte for byte as it was
    // seeded.
    EXPECT_EQ(CupomatTestFolder::ReadAll(Folder.Printer(VirtualFiscalMemoryFile)), memory);
}

} // namespace
