/*
 * Exercises TFiscalPrinter with its virtual driver, which works on files instead of a device. A
 * test writes the script file to provoke refusals or states, runs commands on the printer, and
 * then reads the journal and the state file to see what was recorded. The journal keeps the order
 * of the commands, so records are checked by position and their number shows which calls left
 * none. The last tests check the state file and the record format without a printer.
 */
#include "platform/devices/FiscalPrinter.h"
#include "platform/devices/VirtualFiscalPrinter.h"
#include "platform/devices/VirtualPrinterFiles.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/TempFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// GoogleTest builds a new fixture for each test, so script, journal and state never pass from one
// test to the next. Printers created within one test share the folder and therefore the files.
class VirtualPrinterTest : public ::testing::Test {
protected:
    TFiscalPrinterDriverSettings Settings() const {
        TFiscalPrinterDriverSettings s;
        s.VirtualFolder = Dir.Path();
        // The fixed clock makes the HORA field of the journal predictable.
        s.FixedClock = EncodeDateTime(2024, 3, 15, 10, 30, 0, 0);
        s.RecordWaits = true;
        return s;
    }
    std::string File(std::string_view name) const { return Dir.Path() + std::string(name); }
    std::vector<TVirtualRecord> Journal() const { return ReadVirtualRecords(File(VirtualJournalFile)); }
    // Opening the stream truncates the file, so a second call in a test replaces the script
    // instead of adding to it. The stream is closed when the statement ends, before the next
    // command runs.
    void Script(const std::string& text) const { std::ofstream(File(VirtualScriptFile)) << text; }
    static std::string Field(const TVirtualRecord& r, std::string_view name) { return VirtualField(r, name); }

    TTempDirectory Dir{"ecfvirtual"};
};

TEST_F(VirtualPrinterTest, ActivationIsJournalledWithTheSettingsInForceAndKeptInTheStateFile) {
    TFiscalPrinter ecf(Settings());
    ecf.SetModelo(ecfEpson);
    ecf.Porta = "COM2";
    ecf.TimeOut = 7;
    ecf.ExibeMensagem = false;
    ecf.Velocidade = 115200;
    ecf.ArqLOG = File("ACBrECF.log");
    // Asking before activation gives a state but leaves no record, which is why the journal holds
    // three entries and not four.
    EXPECT_EQ(ecf.Estado(), estNaoInicializada);
    ecf.Ativar();
    EXPECT_TRUE(ecf.Ativo());
    EXPECT_TRUE(ReadVirtualState(File(VirtualStateFile)).Ativa);
    // Changed between two commands on purpose: the Ativar record must keep 7 and F while the
    // Estado record shows 180 and T, since a record takes the settings in force at its own
    // command.
    ecf.TimeOut = 180;
    ecf.ExibeMensagem = true;
    EXPECT_EQ(ecf.Estado(), estLivre);
    ecf.Desativar();
    EXPECT_FALSE(ReadVirtualState(File(VirtualStateFile)).Ativa);

    const auto j = Journal();
    ASSERT_EQ(j.size(), 3u);
    EXPECT_EQ(Field(j[0], "HORA"), "15/03/2024 10:30:00");
    EXPECT_EQ(Field(j[0], "COMANDO"), "Ativar");
    EXPECT_EQ(Field(j[0], "MODELO"), "ecfEpson");
    EXPECT_EQ(Field(j[0], "PORTA"), "COM2");
    EXPECT_EQ(Field(j[0], "VELOCIDADE"), "115200");
    EXPECT_EQ(Field(j[0], "TIMEOUT"), "7");
    EXPECT_EQ(Field(j[0], "EXIBEMENSAGEM"), "F");
    EXPECT_EQ(Field(j[0], "RESULTADO"), "OK");
    EXPECT_EQ(Field(j[1], "COMANDO"), "Estado");
    EXPECT_EQ(Field(j[1], "TIMEOUT"), "180");
    EXPECT_EQ(Field(j[1], "EXIBEMENSAGEM"), "T");
    EXPECT_EQ(Field(j[2], "COMANDO"), "Desativar");

    // ArqLOG names a separate text log; the journal is checked above.
    std::ifstream log(File("ACBrECF.log"));
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find(" - Ativar - OK"), std::string::npos) << text.str();
}

TEST_F(VirtualPrinterTest, ScriptRefusesTheNamedCommandOnceRaisesLowPaperAndSetsTheState) {
    // The Desativar refusal stands first although Ativar runs first, which shows that a refusal
    // waits for the command it names and not for its turn in the file.
    Script("# test\nFALHA Desativar outro comando\nFALHA Ativar 15 ERRO: impressora sem papel\nPOUCOPAPEL\n"
           "ESTADO estRequerZ\n");
    TFiscalPrinter ecf(Settings());
    int lowPaper = 0;
    ecf.OnMsgPoucoPapel = [&] { ++lowPaper; };
    ecf.SetModelo(ecfBematech);
    // FAIL returns from the test, so the checks below run only after the exception was caught. The
    // message must carry the scripted answer.
    try {
        ecf.Ativar();
        FAIL() << "Ativar should be refused";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("15 ERRO: impressora sem papel"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(ecf.Ativo());
    EXPECT_EQ(ecf.RespostaComando(), "15 ERRO: impressora sem papel");
    EXPECT_EQ(lowPaper, 1);

    ecf.Ativar(); // the refusal was used up
    EXPECT_EQ(ecf.RespostaComando(), "");
    EXPECT_EQ(ecf.Estado(), estRequerZ);
    // Still 1 after a second activation and a state query: the low paper notice is used up like
    // the refusal.
    EXPECT_EQ(lowPaper, 1);
    EXPECT_THROW(ecf.Desativar(), Exception);
    // A refused Desativar leaves the port open.
    EXPECT_TRUE(ecf.Ativo());

    const auto j = Journal();
    // The refused Ativar, the accepted one, Estado and the refused Desativar: refusals are
    // journalled too.
    ASSERT_EQ(j.size(), 4u);
    EXPECT_EQ(Field(j[0], "RESULTADO"), "ERRO");
    EXPECT_EQ(Field(j[0], "RESPOSTA"), "15 ERRO: impressora sem papel");
    EXPECT_EQ(Field(j[0], "POUCOPAPEL"), "T");
    EXPECT_EQ(Field(j[1], "RESULTADO"), "OK");
    EXPECT_EQ(Field(j[3], "COMANDO"), "Desativar");
    EXPECT_EQ(Field(j[3], "RESULTADO"), "ERRO");
    EXPECT_EQ(ReadVirtualState(File(VirtualStateFile)).Estado, estRequerZ);

    // A word the script does not know is reported by the next command that runs.
    Script("PISCA\n");
    EXPECT_THROW(ecf.Estado(), Exception);
}

TEST_F(VirtualPrinterTest, DriverChoiceFollowsTheSettings) {
    // Without an entry in DriverByModel, ecfNenhum can be chosen but not used: Ativar and
    // SetPathDLL both raise.
    TFiscalPrinter none(Settings());
    none.SetModelo(ecfNenhum);
    try {
        none.Ativar();
        FAIL() << "ecfNenhum has no driver";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("ecfNenhum"), std::string::npos);
    }
    EXPECT_THROW(none.SetPathDLL("/opt/ecf"), Exception);
    EXPECT_FALSE(none.Ativo());

    auto settings = Settings();
    // The map overrides the choice per model. "Virtual" makes even ecfNenhum usable, "Nenhum" lets
    // the model be set but not activated, and "Serial" is refused as early as SetModelo.
    settings.DriverByModel[ecfNenhum] = "Virtual";
    settings.DriverByModel[ecfDaruma] = "Nenhum";
    settings.DriverByModel[ecfSweda] = "Serial";
    TFiscalPrinter ecf(settings);
    ecf.SetModelo(ecfDaruma);
    EXPECT_THROW(ecf.Ativar(), Exception);
    EXPECT_THROW(ecf.SetModelo(ecfSweda), Exception);
    ecf.SetModelo(ecfNenhum);
    ecf.Ativar();
    EXPECT_THROW(ecf.SetModelo(ecfEpson), Exception); // not while the port is open
    // The refused change to ecfEpson left the model as it was.
    EXPECT_EQ(ecf.ModeloStr(), "Nenhum");
}

TEST_F(VirtualPrinterTest, WaitsAndPathAreJournalledAndOnLineFollowsTheScript) {
    TFiscalPrinter ecf(Settings());
    ecf.SetModelo(ecfSwedaSTX);
    // An inactive printer answers false without a record, so the five entries are PathDLL, Ativar,
    // Espera and the two later EmLinha calls.
    EXPECT_FALSE(ecf.EmLinha(1)); // not active
    ecf.SetPathDLL("/opt/maker");
    ecf.Ativar();
    ecf.Espera(2000);
    EXPECT_TRUE(ecf.EmLinha(1));
    Script("FALHA EmLinha sem resposta\n");
    // Unlike Ativar or Desativar, EmLinha turns a scripted refusal into false and does not raise;
    // the journal still shows ERRO.
    EXPECT_FALSE(ecf.EmLinha(1));

    const auto j = Journal();
    ASSERT_EQ(j.size(), 5u);
    EXPECT_EQ(Field(j[0], "COMANDO"), "PathDLL");
    EXPECT_EQ(Field(j[0], "PASTA"), "/opt/maker");
    EXPECT_EQ(Field(j[2], "COMANDO"), "Espera");
    EXPECT_EQ(Field(j[2], "MILISSEGUNDOS"), "2000");
    EXPECT_EQ(Field(j[4], "RESULTADO"), "ERRO");
}

TEST_F(VirtualPrinterTest, StateFileRoundTripsAndRejectsWhatItCannotRead) {
    // The values differ from one another so that two fields swapped in writing or reading would
    // show up. Arredonda and Colunas are left alone to check that defaults survive as well.
    TVirtualPrinterState s;
    s.Ativa = true;
    s.Estado = estPagamento;
    s.COO = 1234;
    s.CCF = 88;
    s.CRZ = 12;
    s.CRO = 2;
    s.GNF = 40;
    s.GRG = 5;
    s.CDC = 3;
    s.GrandeTotal = Currency(1234567.89);
    s.DataMovimento = EncodeDate(2024, 3, 14);
    s.ReducaoZPendente = true;
    s.Aliquotas = {{'T', Currency(18), Currency(250.4)}, {'S', Currency(5.5), Currency()}};
    s.FormasPagamento = {{"DINHEIRO", false, Currency(99.9)}, {"CARTAO CREDITO", true, Currency()}};
    // One total alone is set; Cancelamentos must come back as zero, which shows that the totals
    // keep their places.
    s.Totais.CancelamentosISSQN = Currency(3.21);
    s.TotalizadoresNaoFiscais = {{"", "SANGRIA"}, {"SU", "SUPRIMENTO"}};
    s.RelatoriosGerenciais = {"GERAL"};
    s.NumSerie = "BE0123456789";
    s.NumECF = 7;
    s.DataHoraSB = EncodeDateTime(2023, 1, 2, 3, 4, 5, 0);
    s.HorarioVerao = true;
    s.StatusEstendido = 33;
    s.IdAplicativo = "CAIXA";
    const std::string path = File(VirtualStateFile);
    WriteVirtualState(path, s);

    const auto r = ReadVirtualState(path);
    EXPECT_TRUE(r.Ativa);
    EXPECT_EQ(r.Estado, estPagamento);
    EXPECT_EQ(std::vector<int>({r.COO, r.CCF, r.CRZ, r.CRO, r.GNF, r.GRG, r.CDC}),
              std::vector<int>({1234, 88, 12, 2, 40, 5, 3}));
    EXPECT_EQ(r.GrandeTotal, Currency(1234567.89));
    EXPECT_EQ(r.DataMovimento, EncodeDate(2024, 3, 14));
    EXPECT_TRUE(r.ReducaoZPendente);
    ASSERT_EQ(r.Aliquotas.size(), 2u);
    EXPECT_EQ(r.Aliquotas[1].Tipo, 'S');
    EXPECT_EQ(r.Aliquotas[1].Percentual, Currency(5.5));
    EXPECT_EQ(r.Aliquotas[0].Total, Currency(250.4));
    EXPECT_EQ(r.FormasPagamento[0].Total, Currency(99.9));
    EXPECT_EQ(r.Totais.CancelamentosISSQN, Currency(3.21));
    EXPECT_EQ(r.Totais.Cancelamentos, Currency());
    ASSERT_EQ(r.FormasPagamento.size(), 2u);
    EXPECT_EQ(r.FormasPagamento[1].Descricao, "CARTAO CREDITO");
    EXPECT_TRUE(r.FormasPagamento[1].PermiteVinculado);
    EXPECT_EQ(r.TotalizadoresNaoFiscais, (std::vector<TVirtualNonFiscal>{{"", "SANGRIA"}, {"SU", "SUPRIMENTO"}}));
    EXPECT_EQ(r.RelatoriosGerenciais, (std::vector<std::string>{"GERAL"}));
    EXPECT_EQ(r.NumSerie, "BE0123456789");
    EXPECT_EQ(r.NumECF, 7);
    // Compared as text, to the second.
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss", r.DataHoraSB), "02/01/2023 03:04:05");
    EXPECT_TRUE(r.HorarioVerao);
    EXPECT_FALSE(r.Arredonda);
    EXPECT_EQ(r.StatusEstendido, 33);
    EXPECT_EQ(r.IdAplicativo, "CAIXA");
    EXPECT_EQ(r.Colunas, 48);

    // A missing state file is no error: it gives a state of estLivre.
    EXPECT_EQ(ReadVirtualState(File("ausente.txt")).Estado, estLivre);
    // One bad line per round, each a file of its own: letters for a number, an unknown state, a
    // rate type other than T or S, two commas in one amount, 256 where 255 is the most a byte
    // holds, and S where a flag is expected.
    for (const char* bad :
         {"COO=abc\n", "NUMEROSERIE=1\n", "ESTADO=estDormindo\n", "ALIQUOTA=X|1,00\n", "ALIQUOTA=T|1,00|x\n",
          "TOTALDESCONTOS=1,0,0\n", "STATUSESTENDIDO=256\n", "HORARIOVERAO=S\n"}) {
        std::ofstream(path) << bad;
        EXPECT_THROW(ReadVirtualState(path), EConvertError) << bad;
    }
}

// Tabs separate the fields, so a tab inside a value must become a blank or it would split the
// record. CR and LF become one blank each, hence the two blanks before "c". Reading does not bring
// the original characters back.
TEST(VirtualPrinterRecords, FieldsKeepTheirOrderAndLineBreaksBecomeBlanks) {
    const TVirtualRecord record = {{"CRZ", "3"}, {"LINHA", "a\tb\r\nc"}, {"VAZIO", ""}};
    const std::string line = FormatVirtualRecord(record);
    EXPECT_EQ(line, "CRZ=3\tLINHA=a b  c\tVAZIO=");
    const auto back = ParseVirtualRecord(line);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[1], (std::pair<std::string, std::string>{"LINHA", "a b  c"}));
    EXPECT_EQ(VirtualField(back, "CRZ"), "3");
    // An absent field reads as empty text, so VirtualField alone cannot tell it from VAZIO, which
    // is present and empty.
    EXPECT_EQ(VirtualField(back, "AUSENTE"), "");
}

} // namespace
