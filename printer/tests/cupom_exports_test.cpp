// The fiscal coupon through libcupomat.so, as a checkout drives it: opening, items, adjustments,
// cancellations, subtotal, payments, footer and closing over the virtual printer.

#include "printer/tests/CupomatTestFolder.h"

#include "platform/testsupport/SharedLibrary.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <optional>

namespace {

using korvel::test::SharedLibrary;
using T = const char*;

// A fixture with typed wrappers for the exports a checkout calls. Each wrapper fixes the arguments
// the tests do not vary. Results are read back from the log, the journal of commands, the MFD
// records and the state file, so that a command can be followed from the call to what was printed.
class CupomTest : public ::testing::Test {
public:
    void SetUp() override {
        ForceDirectories(Folder.Path("ecf"));
        // The last document is COO 41, so the first coupon of a test takes 42. The payment names
        // are UTF-8 in this file, while the exports take and log single-byte text: the two bytes
        // C3 A3 here are the one byte E3 in a call.
        std::ofstream(Folder.Printer(VirtualStateFile))
            << "COO=41\nCCF=30\nGRANDETOTAL=1000,00\nALIQUOTA=T|18,00\nALIQUOTA=S|5,00\n"
               "FORMAPAGAMENTO=Dinheiro|F\nFORMAPAGAMENTO=Cart\xC3\xA3o|T\n";
        Load();
    }
    // Also used after Lib.reset(). A newly loaded library knows no model and has no open port, so
    // both are set up again before the test goes on.
    void Load() {
        Lib.emplace("cupomat");
        ASSERT_EQ(Fn<int(T, T, int)>("Korvel_DefineModelo")("Bematech", "COM1", 3), 1);
        ASSERT_EQ(Fn<int()>("Korvel_FI_AbrePortaSerial")(), 1);
    }
    template <typename F> F* Fn(const char* name) const { return Lib->Get<F>(name); }

    int AbreCupom() const { return Fn<int(T)>("Korvel_FI_AbreCupom")(""); }
    // Quantity and unit price come in thousandths and the discount in hundredths: 1500, 2990 and
    // 150 stand for 1,5, 2,99 and 1,5.
    int VendeItem(T codigo, T descricao, T aliquota, T quantidade, T valor, T tipoDesconto = "$",
                  T desconto = "0") const {
        return Fn<int(T, T, T, T, T, T, T, T, T)>("Korvel_FI_VendeItem")(codigo, descricao, aliquota, "I", quantidade,
                                                                         "2", valor, tipoDesconto, desconto);
    }
    // The same scales as in VendeItem, but the price comes before the quantity, and increase and
    // discount are separate arguments.
    int VendeDepartamento(T valor, T quantidade, T acrescimo, T desconto, T unidade) const {
        return Fn<int(T, T, T, T, T, T, T, T, T)>("Korvel_FI_VendeItemDepartamento")(
            "7", "FEIJAO", "1", valor, quantidade, acrescimo, desconto, "03", unidade);
    }
    // The sign of valor chooses the direction: -150 is a discount of 1,50 and 1000 with % an
    // increase of 10 %.
    int AjusteItem(int item, T tipo, T valor) const {
        return Fn<int(int, T, T)>("Korvel_AcrescimoDescontoItemMFD")(item, tipo, valor);
    }
    int CancelaAjuste(int item, T tipo) const {
        return Fn<int(int, T)>("Korvel_CancelaAcrescimoDescontoItemMFD")(item, tipo);
    }
    int CancelaCupom() const { return Fn<int()>("Korvel_FI_CancelaCupom")(); }
    int CancelaCupomMFD() const { return Fn<int(T, T, T)>("Korvel_FI_CancelaCupomMFD")("", "", ""); }
    // The percent sign is fixed for the closing; the amount is in hundredths, so 500 is 5.
    int Inicia(T flag, T valor) const { return Fn<int(T, T, T)>("Korvel_FI_IniciaFechamentoCupom")(flag, "%", valor); }
    int IniciaMFD(T flag, T acrescimo, T desconto) const {
        return Fn<int(T, T, T, T)>("Korvel_FI_IniciaFechamentoCupomMFD")(flag, "%", acrescimo, desconto);
    }
    int Paga(T forma, T valor) const { return Fn<int(T, T)>("Korvel_FI_EfetuaFormaPagamento")(forma, valor); }
    int Termina(T mensagem = "Obrigado") const { return Fn<int(T)>("Korvel_FI_TerminaFechamentoCupom")(mensagem); }
    // The footer's twenty-one texts; the pumps, the state and the taxes may be given.
    struct Rodape {
        // The places follow the arguments of the export: 0 is the MD5, 1 the DAV, 3 the pre-sale
        // and 5 the state. Pumps take 9 to 12, as number, start, end and automatic flag; 13 is the
        // plate, 14 the distance, 17 the compact mode, and 18 to 20 are the federal, state and
        // municipal taxes.
        std::array<std::string, 21> a{"MD5X", "DAV1", "",        "PV9",  "",     "SP",  "",  "", "", "", "",
                                      "",     "",     "ABC1234", "1200", "IBPT", "KEY", "F", "", "", ""};
    };
    int InfoRodape(const Rodape& r) const {
        using F = int(T, T, T, T, T, T, T, T, T, T, T, T, T, T, T, T, T, T, T, T, T);
        const auto& a = r.a;
        // The pointers belong to strings inside r, which outlives the call.
        return Fn<F>("Korvel_FI_InfoRodapeCupom")(
            a[0].c_str(), a[1].c_str(), a[2].c_str(), a[3].c_str(), a[4].c_str(), a[5].c_str(), a[6].c_str(),
            a[7].c_str(), a[8].c_str(), a[9].c_str(), a[10].c_str(), a[11].c_str(), a[12].c_str(), a[13].c_str(),
            a[14].c_str(), a[15].c_str(), a[16].c_str(), a[17].c_str(), a[18].c_str(), a[19].c_str(), a[20].c_str());
    }

    std::pair<int, std::string> LastError() const {
        int code = -1;
        char message[256];
        // Filled with x so that an export leaving the text unwritten is noticed. With no error
        // recorded the answer is code 0 and 200 blanks.
        std::memset(message, 'x', sizeof message);
        EXPECT_EQ(Fn<int(int*, char*)>("Korvel_RetornoImpressora")(&code, message), 1);
        return {code, std::string(message, strnlen(message, sizeof message))};
    }
    std::string LastLog() const {
        const auto lines = Folder.LogLines();
        return lines.empty() ? std::string() : lines.back();
    }
    size_t Count(const std::string& command) const {
        size_t n = 0;
        for (const auto& r : Folder.Journal())
            n += VirtualField(r, "COMANDO") == command ? 1 : 0;
        return n;
    }
    std::vector<TVirtualRecord> Mfd() const { return ReadVirtualRecords(Folder.Printer(VirtualMfdFile)); }
    // The records keep the order of the file, so back() is the latest one. A caller that uses
    // back() needs at least one match.
    std::vector<TVirtualRecord> MfdOf(const std::string& registro) const {
        std::vector<TVirtualRecord> out;
        for (const auto& r : Mfd())
            if (VirtualField(r, "REGISTRO") == registro)
                out.push_back(r);
        return out;
    }
    TVirtualPrinterState State() const { return ReadVirtualState(Folder.Printer(VirtualStateFile)); }
    static bool EndsWith(const std::string& s, const std::string& end) {
        // The size is compared first, since the subtraction would wrap around for a text shorter
        // than the ending.
        return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
    }

    CupomatTestFolder Folder;
    // Destroyed before Folder, so the library is gone before the working folder is left and
    // removed.
    std::optional<SharedLibrary> Lib;
};

TEST_F(CupomTest, SaleMapsTheTaxCodeAndReadsScaledNumbers) {
    ASSERT_EQ(AbreCupom(), 1);
    // The tax code 1 is the first rate of the state file and reaches the printer as T01.
    EXPECT_EQ(VendeItem("1", "ARROZ", "1", "1500", "2990", "$", "150"), 1);
    const auto sale = Folder.LastCommand("VendeItem");
    const std::pair<const char*, const char*> fields[] = {
        {"CODIGO", "1"},        {"DESCRICAO", "ARROZ"},         {"ALIQUOTA", "T01"},
        {"QUANTIDADE", "1,5"},  {"VALORUNITARIO", "2,99"},      {"VALORDESCONTOACRESCIMO", "1,5"},
        {"UNIDADE", ""},        {"TIPODESCONTOACRESCIMO", "$"}, {"DESCONTOACRESCIMO", "D"},
        {"DEPARTAMENTO", "-1"},
    };
    for (const auto& [name, value] : fields)
        EXPECT_EQ(VirtualField(sale, name), value) << name;
    const auto item = MfdOf("ITEM").back();
    // The item's total is the one before the discount of 1,50.
    EXPECT_EQ(VirtualField(item, "TOTAL"), "4,48"); // 1.5 x 2.99 cut to the cent

    // A code that is not a number goes to the printer as it is.
    EXPECT_EQ(VendeItem("2", "GASOLINA", "FF", "1000", "5000"), 1);
    EXPECT_EQ(VirtualField(Folder.LastCommand("VendeItem"), "ALIQUOTA"), "FF");

    // The two refusals below, a rate that is not programmed and a quantity that is no number, must
    // happen before the printer is asked, so the count stays where it is.
    const size_t sales = Count("VendeItem");
    EXPECT_EQ(VendeItem("3", "SAL", "7", "1000", "100"), 0);
    EXPECT_EQ(LastError(), std::make_pair(1000, std::string("Al\xEDquota n\xE3o programada!")));
    EXPECT_TRUE(EndsWith(LastLog(), " - Korvel_FI_VendeItem - 1000 -  - Al\xEDquota n\xE3o programada!")) << LastLog();

    EXPECT_EQ(VendeItem("3", "SAL", "1", "1,5x", "100"), 0);
    EXPECT_EQ(LastError().first, 1000);
    EXPECT_NE(LastLog().find(" - Korvel_FI_VendeItem - 1000 - "), std::string::npos) << LastLog();
    EXPECT_EQ(Count("VendeItem"), sales);
    EXPECT_EQ(MfdOf("ITEM").size(), 2u);

    EXPECT_EQ(Fn<int(T)>("Korvel_FI_CancelaItemGenerico")("2"), 1);
    EXPECT_EQ(VirtualField(Folder.LastCommand("CancelaItemVendido"), "ITEM"), "2");
    EXPECT_EQ(Fn<int(T)>("Korvel_FI_CancelaItemGenerico")("dois"), 0); // item 0
    EXPECT_EQ(VirtualField(Folder.LastCommand("CancelaItemVendido"), "ITEM"), "0");
    EXPECT_EQ(Fn<int(T)>("Korvel_FI_CancelaItemGenerico")("2"), 0); // cancelled already
    EXPECT_EQ(LastError().first, 1000);
}

TEST_F(CupomTest, DepartmentSaleSendsOneAdjustmentAndTracesItsArgumentsFirst) {
    ASSERT_EQ(AbreCupom(), 1);
    // A single direction and amount go to the printer: 200 as an increase is A with 2, 50 as a
    // discount is D with 0,5. When both are given they go as D with the sum, 1 + 1 = 2.
    const struct {
        T acrescimo, desconto, direcao, valor;
    } casos[] = {
        {"200", "0", "A", "2"},
        {"0", "50", "D", "0,5"},
        {"100", "100", "D", "2"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(VendeDepartamento("10000", "2000", c.acrescimo, c.desconto, "KG"), 1) << c.acrescimo;
        const auto sale = Folder.LastCommand("VendeItem");
        EXPECT_EQ(VirtualField(sale, "DESCONTOACRESCIMO"), c.direcao) << c.acrescimo;
        EXPECT_EQ(VirtualField(sale, "VALORDESCONTOACRESCIMO"), c.valor) << c.acrescimo;
        EXPECT_EQ(VirtualField(sale, "TIPODESCONTOACRESCIMO"), "$");
        EXPECT_EQ(VirtualField(sale, "UNIDADE"), "KG");
        EXPECT_EQ(VirtualField(sale, "QUANTIDADE"), "2");
        EXPECT_EQ(VirtualField(sale, "VALORUNITARIO"), "10");
        // The department index 03 is traced in the log but does not go with the sale.
        EXPECT_EQ(VirtualField(sale, "DEPARTAMENTO"), "-1");
    }

    const char* const traces[] = {"Codigo: 7",        "Descricao: FEIJAO", "Aliquota: 1", "ValorUnitario: 10000",
                                  "Quantidade: 2000", "Acrescimo: 200",    "Desconto: 0", "IndiceDepartamento: 03",
                                  "UnidadeMedida: KG"};
    // Defining the model again closes the port, so the export stops with -5 and the traces show
    // that they come before that check.
    ASSERT_EQ(Fn<int(T, T, int)>("Korvel_DefineModelo")("Bematech", "COM1", 3), 1); // port closed
    const size_t before = Folder.LogLines().size();
    EXPECT_EQ(VendeDepartamento("10000", "2000", "200", "0", "KG"), -5);
    const auto lines = Folder.LogLines();
    // Ten lines: the opening one and a trace for each of the nine arguments.
    ASSERT_EQ(lines.size(), before + 10);
    // The opening line is at before, hence the 1 added to reach the first trace.
    for (size_t i = 0; i < 9; ++i)
        EXPECT_TRUE(EndsWith(lines[before + 1 + i],
                             std::string(" - Korvel_FI_VendeItemDepartamento - 0 - DEBUG - ") + traces[i]))
            << lines[before + 1 + i];
}

TEST_F(CupomTest, ItemAdjustmentsAreCheckedBeforeThePrinterIsAsked) {
    ASSERT_EQ(AbreCupom(), 1);
    for (T code : {"1", "2", "3"})
        ASSERT_EQ(VendeItem(code, "ITEM", "1", "1000", "10000"), 1);

    // The amount is split into a direction and a value without sign: -150 becomes D with 1,5. The
    // journal writes numbers without trailing zeros, the MFD with two decimals.
    EXPECT_EQ(AjusteItem(3, "$", "-150"), 1);
    auto adjust = Folder.LastCommand("DescontoAcrescimoItemAnterior");
    EXPECT_EQ(VirtualField(adjust, "ITEM"), "3");
    EXPECT_EQ(VirtualField(adjust, "VALOR"), "1,5");
    EXPECT_EQ(VirtualField(adjust, "DESCONTOACRESCIMO"), "D");
    EXPECT_EQ(VirtualField(adjust, "TIPO"), "$");
    EXPECT_EQ(VirtualField(MfdOf("AJUSTEITEM").back(), "VALOR"), "1,50");

    const size_t asked = Count("DescontoAcrescimoItemAnterior");
    // Each row breaks one rule: an amount that is zero or no number, a kind other than $ or %, and
    // an item below 1. They all answer -2, record no error and never reach the printer.
    const struct {
        int item;
        T tipo, valor;
    } recusas[] = {{3, "$", "0"}, {3, "$", "abc"}, {3, "#", "100"}, {3, "", "100"}, {0, "$", "100"}, {-1, "%", "5"}};
    for (const auto& r : recusas) {
        EXPECT_EQ(AjusteItem(r.item, r.tipo, r.valor), -2) << r.item << r.tipo << r.valor;
        EXPECT_EQ(LastError().first, 0);
    }
    EXPECT_EQ(Count("DescontoAcrescimoItemAnterior"), asked);

    // The printer's refusal is recorded without its answer.
    EXPECT_EQ(AjusteItem(3, "$", "-100"), 0); // item 3 has its discount already
    EXPECT_EQ(LastError().first, 1000);
    // The two blanks between the dashes are the empty place of the printer's answer.
    EXPECT_NE(LastLog().find(" - Korvel_AcrescimoDescontoItemMFD - 1000 -  - "), std::string::npos) << LastLog();

    EXPECT_EQ(AjusteItem(3, "%", "1000"), 1); // an increase of 10 %
    // 1000 is 10,00 %, and 10 % of the item's 10,00 is 1,00.
    EXPECT_EQ(VirtualField(MfdOf("AJUSTEITEM").back(), "VALOR"), "1,00");
    // A valid direction is passed on as typed, lower case included, while an unknown one such as x
    // is replaced by D.
    EXPECT_EQ(CancelaAjuste(3, "a"), 1);
    EXPECT_EQ(VirtualField(Folder.LastCommand("CancelaDescontoAcrescimoItem"), "DESCONTOACRESCIMO"), "a");
    EXPECT_EQ(CancelaAjuste(3, "x"), 1);
    EXPECT_EQ(VirtualField(Folder.LastCommand("CancelaDescontoAcrescimoItem"), "DESCONTOACRESCIMO"), "D");
    EXPECT_EQ(MfdOf("CANCELAAJUSTEITEM").size(), 2u);

    EXPECT_EQ(CancelaAjuste(0, "D"), -2);
    // The discount and the increase of item 3 were both cancelled above, so the printer refuses a
    // third cancellation.
    EXPECT_EQ(CancelaAjuste(3, "D"), 0); // nothing left to cancel
    // The last call wrote three lines in this order: opening, trace and error. They carry the name
    // without MFD, although the export called has it.
    EXPECT_TRUE(EndsWith(Folder.LogLines()[Folder.LogLines().size() - 3],
                         "Executando - Korvel_CancelaAcrescimoDescontoItem - 0 -  - "));
    EXPECT_TRUE(EndsWith(Folder.LogLines()[Folder.LogLines().size() - 2],
                         " - Korvel_CancelaAcrescimoDescontoItem - 0 - DEBUG - Item: 3"));
    EXPECT_NE(LastLog().find(" - Korvel_CancelaAcrescimoDescontoItem - 1000 -  - "), std::string::npos) << LastLog();
}

TEST_F(CupomTest, ARefusedCancellationAnswersZeroAndIsOnlyTraced) {
    const std::pair<const char*, std::function<int()>> exports[] = {
        {"Korvel_FI_CancelaCupom", [&] { return CancelaCupom(); }},
        {"Korvel_FI_CancelaCupomMFD", [&] { return CancelaCupomMFD(); }},
    };
    for (const auto& [name, cancela] : exports) {
        ASSERT_EQ(AbreCupom(), 1) << name;
        ASSERT_EQ(VendeItem("1", "ARROZ", "1", "1000", "5000"), 1);
        // The failure serves one command, so the second call of cancela further down reaches the
        // printer normally.
        Folder.Script("FALHA CancelaCupom ERRO 12: ECF ocupado\n");
        EXPECT_EQ(cancela(), 0) << name;
        // The refusal leaves no error record; its text is found in the log alone.
        EXPECT_EQ(LastError(), std::make_pair(0, std::string(200, ' '))) << name;
        EXPECT_TRUE(EndsWith(LastLog(), " - " + std::string(name) +
                                            " - 0 - DEGUG - A impressora recusou o comando "
                                            "CancelaCupom: ERRO 12: ECF ocupado"))
            << LastLog();
        EXPECT_EQ(State().Estado, estVenda) << name; // the coupon still stands

        EXPECT_EQ(cancela(), 1) << name;
        EXPECT_EQ(State().Estado, estLivre);
        EXPECT_EQ(VirtualField(MfdOf("CANCELAMENTO").back(), "VALOR"), "5,00");
    }
    // Two coupons were opened after COO 41, one for each export.
    EXPECT_EQ(State().COO, 43); // each cancelled coupon keeps its number
    EXPECT_EQ(State().Totais.Cancelamentos, Currency(10));
    // A coupon cancelled before its closing does not enter the grand total, so the 1000 of the
    // state file stays.
    EXPECT_EQ(State().GrandeTotal, Currency(1000));
}

TEST_F(CupomTest, ClosingStartSubtotalisesWithTheSignedAmount) {
    // The subtotal takes one signed number. For Inicia, D makes the amount negative and A keeps
    // the sign it came with, so A with -500 gives -5. IniciaMFD picks the increase or the discount
    // by the flag and goes by its size alone: -300 as an increase is 3. An empty flag counts as an
    // increase, and a text that is no number is 0 for Inicia.
    const struct {
        std::function<int(const CupomTest&)> inicia;
        const char* valor;
    } casos[] = {
        {[](const CupomTest& t) { return t.Inicia("D", "500"); }, "-5"},
        {[](const CupomTest& t) { return t.Inicia("A", "500"); }, "5"},
        {[](const CupomTest& t) { return t.Inicia("A", "-500"); }, "-5"},
        {[](const CupomTest& t) { return t.Inicia("d", "xyz"); }, "0"},
        {[](const CupomTest& t) { return t.IniciaMFD("D", "300", "500"); }, "-5"},
        {[](const CupomTest& t) { return t.IniciaMFD("D", "300", "-500"); }, "-5"},
        {[](const CupomTest& t) { return t.IniciaMFD("A", "-300", "500"); }, "3"},
        {[](const CupomTest& t) { return t.IniciaMFD("", "300", "abc"); }, "3"},
    };
    for (size_t i = 0; i < std::size(casos); ++i) {
        ASSERT_EQ(AbreCupom(), 1) << i;
        // The item costs 10,00 because the printer refuses a discount that reaches the subtotal;
        // the largest here is 5.
        ASSERT_EQ(VendeItem("1", "ARROZ", "1", "1000", "10000"), 1) << i;
        EXPECT_EQ(casos[i].inicia(*this), 1) << i;
        EXPECT_EQ(VirtualField(Folder.LastCommand("SubtotalizaCupom"), "VALOR"), casos[i].valor) << i;
        EXPECT_EQ(VirtualField(Folder.LastCommand("SubtotalizaCupom"), "MENSAGEM"), "") << i;
        // Only one coupon can be open, so each round has to clear its own before the next one
        // opens.
        ASSERT_EQ(CancelaCupom(), 1) << i;
    }
}

TEST_F(CupomTest, PaymentsFindTheirMethodAndTheSubtotalFillsFourteenDigits) {
    ASSERT_EQ(AbreCupom(), 1);
    ASSERT_EQ(VendeItem("1", "ARROZ", "1", "1000", "123450"), 1);
    // The x bytes show exactly how far the export writes: fourteen digits and the NUL fill 15
    // bytes, and byte 15 has to stay an x. The value is 123,45 in cents, padded with zeros.
    char subtotal[32];
    std::memset(subtotal, 'x', sizeof subtotal);
    EXPECT_EQ(Fn<int(char*)>("Korvel_FI_SubTotal")(subtotal), 1);
    EXPECT_EQ(std::string(subtotal, 15), std::string("00000000012345\0", 15));
    EXPECT_EQ(subtotal[15], 'x');
    // The printer takes payments only once the coupon is subtotalised.
    ASSERT_EQ(Inicia("A", "0"), 1);

    const size_t payments = Count("EfetuaPagamento");
    // An unknown method is a plain answer of -24 with no error recorded. A known method with a bad
    // amount gets further and fails with 0 and error 1000. Neither one reaches the printer.
    EXPECT_EQ(Paga("Cheque", "1000"), -24);
    EXPECT_EQ(Paga("", "1000"), -24);
    EXPECT_EQ(LastError().first, 0);
    EXPECT_EQ(Paga("dinheiro", "1,5x"), 0);
    EXPECT_EQ(LastError().first, 1000);
    EXPECT_EQ(Count("EfetuaPagamento"), payments);

    // Blanks around the name and its case do not matter, and the printer receives the method's
    // number.
    EXPECT_EQ(Paga(" dinheiro ", "1000"), 1);
    EXPECT_EQ(VirtualField(Folder.LastCommand("EfetuaPagamento"), "FORMA"), "01");
    EXPECT_EQ(VirtualField(Folder.LastCommand("EfetuaPagamento"), "VALOR"), "10");
    EXPECT_EQ(VirtualField(MfdOf("PAGAMENTO").back(), "FORMA"), "Dinheiro");
    // Case is ignored, accents are not.
    EXPECT_EQ(Paga("CART\xC3O", "100"), 1);
    EXPECT_EQ(VirtualField(Folder.LastCommand("EfetuaPagamento"), "FORMA"), "02");
    EXPECT_EQ(Paga("cartao", "100"), -24);

    // Both exports must log a bad amount under their own names and not under that of the plain
    // payment.
    const std::pair<const char*, std::function<int()>> forms[] = {
        {"Korvel_FI_EfetuaFormaPagamentoMFD",
         [&] { return Fn<int(T, T, T, T)>("Korvel_FI_EfetuaFormaPagamentoMFD")("Dinheiro", "abc", "", ""); }},
        {"Korvel_FI_EfetuaFormaPagamentoImpAntiga",
         [&] { return Fn<int(T, T)>("Korvel_FI_EfetuaFormaPagamentoImpAntiga")("Dinheiro", "abc"); }},
    };
    for (const auto& [name, pay] : forms) {
        EXPECT_EQ(pay(), 0) << name;
        EXPECT_NE(LastLog().find(std::string(" - ") + name + " - 1000 - "), std::string::npos) << LastLog();
    }
    // This pays the rest: 10,00 + 1,00 + 112,45 = 123,45, so the change is zero.
    EXPECT_EQ(Fn<int(T, T, T, T)>("Korvel_FI_EfetuaFormaPagamentoMFD")("Dinheiro", "11245", "", ""), 1);
    EXPECT_EQ(Termina(), 1);
    EXPECT_EQ(VirtualField(MfdOf("FECHAMENTO").back(), "TROCO"), "0,00");
}

TEST_F(CupomTest, CommandsOutOfSequenceAreRefusedWithThePrinterAnswer) {
    // The steps depend on each other: a refused one must leave the coupon as it was for the next
    // to work. A null answer marks a step that has to succeed. The item costs 1,00, so a discount
    // of 1,00 is refused and one of 0,10 accepted, leaving 0,90 to pay and 0,10 of change from
    // 1,00.
    const struct {
        std::function<int(const CupomTest&)> call;
        const char* answer;
    } steps[] = {
        {[](const CupomTest& t) { return t.VendeItem("1", "ARROZ", "1", "1000", "1000"); },
         "Cupom fiscal n\xE3o est\xE1 aberto"},
        {[](const CupomTest& t) { return t.AbreCupom(); }, nullptr},
        {[](const CupomTest& t) { return t.AbreCupom(); }, "Cupom fiscal j\xE1 aberto"},
        {[](const CupomTest& t) { return t.Paga("Dinheiro", "100"); }, "Cupom fiscal n\xE3o subtotalizado"},
        {[](const CupomTest& t) { return t.Inicia("D", "0"); }, "Cupom sem itens vendidos"},
        {[](const CupomTest& t) { return t.VendeItem("1", "ARROZ", "1", "1000", "1000"); }, nullptr},
        {[](const CupomTest& t) { return t.Inicia("D", "100"); }, "Desconto maior ou igual ao subtotal"},
        {[](const CupomTest& t) { return t.Inicia("D", "10"); }, nullptr},
        {[](const CupomTest& t) { return t.VendeItem("2", "SAL", "1", "1000", "1000"); },
         "Cupom fiscal j\xE1 subtotalizado"},
        {[](const CupomTest& t) { return t.Termina(); }, "Pagamento incompleto: faltam R$ 0,90"},
        {[](const CupomTest& t) { return t.Paga("Dinheiro", "100"); }, nullptr},
        {[](const CupomTest& t) { return t.Paga("Dinheiro", "100"); }, "Cupom fiscal j\xE1 pago"},
        {[](const CupomTest& t) { return t.Termina(); }, nullptr},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        EXPECT_EQ(steps[i].call(*this), steps[i].answer ? 0 : 1) << i;
        if (steps[i].answer) {
            EXPECT_NE(LastLog().find(std::string(" - 1000 - ") + steps[i].answer + " - "), std::string::npos)
                << i << " " << LastLog();
        }
    }
    EXPECT_EQ(State().Estado, estLivre);
    EXPECT_EQ(VirtualField(MfdOf("FECHAMENTO").back(), "TROCO"), "0,10");
}

TEST_F(CupomTest, FooterFieldsPumpsAndTheirEmptyingAfterTheCoupon) {
    ASSERT_EQ(AbreCupom(), 1);
    // Ten units at 6,00 make 60,00, paid exactly by the 6000 cents below.
    ASSERT_EQ(VendeItem("1", "DIESEL", "FF", "10000", "6000"), 1);
    Rodape r;
    r.a[5] = "pb";
    r.a[17] = "t";
    // Four pumps are given and the first three are printed. The lists are matched by position, so
    // number, start, end and flag of a pump stand at the same place in each text.
    r.a[9] = "1;2;3;4";
    r.a[10] = "100,5;200;300;400";
    r.a[11] = "110,5;210;310;410";
    r.a[12] = "T;F;T;T";
    r.a[18] = "1,50";
    r.a[19] = "2,25";
    EXPECT_EQ(InfoRodape(r), 1);
    // One trace is written for each of the 21 arguments and nothing after them, so an index
    // counted from the end finds a field: size - 21 is argument 0, the MD5, and size - 12 is
    // argument 9, the pumps.
    const auto lines = Folder.LogLines();
    EXPECT_TRUE(EndsWith(lines[lines.size() - 21], " - Korvel_FI_InfoRodapeCupom - 0 - DEBUG - MD5: MD5X"));
    EXPECT_TRUE(EndsWith(lines[lines.size() - 12], " - DEBUG - Bico: 1;2;3;4"));
    EXPECT_TRUE(EndsWith(lines.back(), " - DEBUG - VlrImpostoMunicipal:")); // the log trims the message

    Rodape again;
    again.a[0] = "MD5Y";
    // Blank tax texts leave the earlier amounts alone, so 1,50 and 2,25 survive this call while
    // the municipal 0,75 is added.
    again.a[18] = "  ";
    again.a[20] = "0,75";
    EXPECT_EQ(InfoRodape(again), 1); // no pumps added, the federal tax kept

    Rodape bad;
    bad.a[0] = "MD5Z";
    bad.a[5] = "PB";
    // The pump number x cannot be converted, so the call answers 0. The MD5 was taken over before
    // that point, which is why the printed footer shows MD5Z although the call failed.
    bad.a[9] = "x";
    bad.a[10] = "1";
    bad.a[11] = "2";
    EXPECT_EQ(InfoRodape(bad), 0);
    EXPECT_EQ(LastError().first, 1000);
    EXPECT_NE(LastLog().find(" - Korvel_FI_InfoRodapeCupom - 1000 -  - "), std::string::npos) << LastLog();

    ASSERT_EQ(Inicia("A", "0"), 1);
    ASSERT_EQ(Paga("Dinheiro", "6000"), 1);
    ASSERT_EQ(Termina(), 1);
    const auto footer = MfdOf("RODAPE").back();
    const std::pair<const char*, const char*> fields[] = {
        {"MD5", "MD5Z"},          {"DAV", "DAV1"},          {"PREVENDA", "PV9"},       {"PARAIBALEGAL", "T"},
        {"MODOCOMPACTO", "F"},    {"VALORFEDERAL", "1,50"}, {"VALORESTADUAL", "2,25"}, {"VALORMUNICIPAL", "0,75"},
        {"IMPOSTOFONTE", "IBPT"}, {"PLACA", "ABC1234"},     {"QTDEKM", "1200"},        {"COO", "000042"},
    };
    for (const auto& [name, value] : fields)
        EXPECT_EQ(VirtualField(footer, name), value) << name;
    const auto pumps = MfdOf("BICO");
    // Still the three pumps of the first call: the second one gave none and the third failed on
    // its own.
    ASSERT_EQ(pumps.size(), 3u);
    const char* const expected[][4] = {
        {"1", "100,5", "110,5", "T"}, {"2", "200", "210", "F"}, {"3", "300", "310", "T"}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(VirtualField(pumps[i], "BICO"), expected[i][0]);
        EXPECT_EQ(VirtualField(pumps[i], "EI"), expected[i][1]);
        EXPECT_EQ(VirtualField(pumps[i], "EF"), expected[i][2]);
        EXPECT_EQ(VirtualField(pumps[i], "AUTOMATICO"), expected[i][3]);
    }

    // The next coupon prints none of the previous footer.
    ASSERT_EQ(AbreCupom(), 1);
    // One unit at 6,00 this time, so the tax substitution total ends at 60 + 6 = 66.
    ASSERT_EQ(VendeItem("1", "DIESEL", "FF", "1000", "6000"), 1);
    ASSERT_EQ(Inicia("A", "0"), 1);
    ASSERT_EQ(Paga("Dinheiro", "600"), 1);
    ASSERT_EQ(Termina(), 1);
    // This counts the records of both coupons, so 3 means that the second one printed no pump.
    EXPECT_EQ(MfdOf("BICO").size(), 3u);
    EXPECT_EQ(VirtualField(MfdOf("RODAPE").back(), "MD5"), "");
    EXPECT_EQ(VirtualField(MfdOf("RODAPE").back(), "VALORFEDERAL"), "0,00");
    EXPECT_EQ(State().Totais.SubstituicaoTributaria, Currency(66));
}

TEST_F(CupomTest, WithThePortClosedNothingReachesThePrinter) {
    // The port opened in SetUp is closed by defining the model again.
    ASSERT_EQ(Fn<int(T, T, int)>("Korvel_DefineModelo")("Bematech", "COM1", 3), 1);
    const size_t journal = Folder.Journal().size();
    char buffer[32] = "untouched";
    // Each name is the one the export writes to its log. CancelaAjuste calls the export ending in
    // MFD, but its opening line carries the shorter name.
    const std::pair<const char*, std::function<int()>> exports[] = {
        {"Korvel_FI_AbreCupom", [&] { return AbreCupom(); }},
        {"Korvel_FI_AbreCupomMFD", [&] { return Fn<int(T, T, T)>("Korvel_FI_AbreCupomMFD")("1", "2", "3"); }},
        {"Korvel_FI_VendeItem", [&] { return VendeItem("1", "ARROZ", "1", "1000", "1000"); }},
        {"Korvel_FI_VendeItemDepartamento", [&] { return VendeDepartamento("1000", "1000", "0", "0", ""); }},
        {"Korvel_FI_AumentaDescricaoItem", [&] { return Fn<int(T)>("Korvel_FI_AumentaDescricaoItem")("LONGA"); }},
        {"Korvel_FI_CancelaItemGenerico", [&] { return Fn<int(T)>("Korvel_FI_CancelaItemGenerico")("1"); }},
        {"Korvel_FI_CancelaItemAnterior", [&] { return Fn<int()>("Korvel_FI_CancelaItemAnterior")(); }},
        {"Korvel_AcrescimoDescontoItemMFD", [&] { return AjusteItem(1, "$", "100"); }},
        {"Korvel_CancelaAcrescimoDescontoItem", [&] { return CancelaAjuste(1, "D"); }},
        {"Korvel_FI_CancelaCupom", [&] { return CancelaCupom(); }},
        {"Korvel_FI_CancelaCupomMFD", [&] { return CancelaCupomMFD(); }},
        {"Korvel_FI_SubTotal", [&] { return Fn<int(char*)>("Korvel_FI_SubTotal")(buffer); }},
        {"Korvel_FI_IniciaFechamentoCupom", [&] { return Inicia("D", "100"); }},
        {"Korvel_FI_IniciaFechamentoCupomMFD", [&] { return IniciaMFD("D", "0", "100"); }},
        {"Korvel_FI_EfetuaFormaPagamento", [&] { return Paga("Dinheiro", "100"); }},
        {"Korvel_FI_EfetuaFormaPagamentoMFD",
         [&] { return Fn<int(T, T, T, T)>("Korvel_FI_EfetuaFormaPagamentoMFD")("Dinheiro", "100", "", ""); }},
        {"Korvel_FI_EfetuaFormaPagamentoImpAntiga",
         [&] { return Fn<int(T, T)>("Korvel_FI_EfetuaFormaPagamentoImpAntiga")("Dinheiro", "100"); }},
        {"Korvel_FI_TerminaFechamentoCupom", [&] { return Termina(); }},
        {"Korvel_FI_InfoRodapeCupom", [&] { return InfoRodape(Rodape{}); }},
    };
    for (const auto& [name, call] : exports) {
        const size_t before = Folder.LogLines().size();
        EXPECT_EQ(call(), -5) << name;
        // The first line after before has to be the opening one, since some exports write traces
        // behind it.
        EXPECT_TRUE(EndsWith(Folder.LogLines()[before], std::string("Executando - ") + name + " - 0 -  - ")) << name;
        EXPECT_EQ(LastError().first, 0) << name;
    }
    const size_t lines = Folder.LogLines().size();
    // The consumer's identification answers 9 instead of -5 and writes no log line, so it is
    // checked apart from the list.
    EXPECT_EQ(Fn<int(T, T, T)>("Korvel_IdentificaConsumidor")("123", "", ""), 9);
    EXPECT_EQ(Folder.LogLines().size(), lines);
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_EQ(Folder.Journal().size(), journal);
}

TEST_F(CupomTest, AWholeCouponRaisesTheCountersAndTotalsAlsoAfterReload) {
    // One complete sale, run twice to show that counters and totals add up. It sells 2 x 5,00 and
    // cancels that item, then sells 7,50 less 0,50 on the item and 1,00 on the coupon. That leaves
    // 6,00, paid with 5,00 by card and 2,00 in cash, with 1,00 of change.
    auto coupon = [&](const std::string& round) {
        // Outside a coupon the consumer waits for the next one; nothing is logged.
        const size_t lines = Folder.LogLines().size();
        EXPECT_EQ(Fn<int(T, T, T)>("Korvel_IdentificaConsumidor")("11122233344", "JOSE", ""), 0);
        EXPECT_EQ(Folder.LogLines().size(), lines);
        ASSERT_EQ(AbreCupom(), 1) << round;
        // With the coupon already open, the consumer goes into a record of its own, and the number
        // given before the opening stays in the opening record.
        EXPECT_EQ(Fn<int(T, T, T)>("Korvel_IdentificaConsumidor")("12345678909", "MARIA", ""), 0);
        ASSERT_EQ(VendeItem("10", "CAFE", "1", "2000", "5000"), 1);
        // A coupon in progress survives the library being unloaded.
        Lib.reset();
        Load();
        ASSERT_EQ(Fn<int()>("Korvel_FI_CancelaItemAnterior")(), 1);
        // The longer description is kept for the next sale and replaces the short one given there.
        ASSERT_EQ(Fn<int(T)>("Korvel_FI_AumentaDescricaoItem")("ACUCAR CRISTAL PACOTE 5 KG"), 1);
        ASSERT_EQ(VendeItem("11", "ACUCAR", "1", "1000", "7500"), 1);
        // The cancelled item keeps its number, so the one just sold is item 2.
        ASSERT_EQ(AjusteItem(2, "$", "-50"), 1);
        ASSERT_EQ(Inicia("D", "100"), 1);
        ASSERT_EQ(Paga("Cart\xE3o", "500"), 1);
        ASSERT_EQ(Paga("Dinheiro", "200"), 1);
        ASSERT_EQ(InfoRodape(Rodape{}), 1);
        ASSERT_EQ(Termina("Volte sempre"), 1);
    };
    coupon("first");
    auto s = State();
    EXPECT_EQ(s.Estado, estLivre);
    EXPECT_EQ(s.COO, 42);
    EXPECT_EQ(s.CCF, 31);
    // Only the net 6,00 enters the grand total: 1000 + 6.
    EXPECT_EQ(s.GrandeTotal, Currency(1006));
    EXPECT_EQ(s.Aliquotas[0].Total, Currency(6));
    EXPECT_EQ(s.Aliquotas[1].Total, Currency());
    EXPECT_EQ(s.FormasPagamento[0].Total, Currency(1)); // the change came out of the cash
    EXPECT_EQ(s.FormasPagamento[1].Total, Currency(5));
    EXPECT_EQ(s.Totais.Cancelamentos, Currency(10));
    // The 0,50 on the item and the 1,00 on the coupon.
    EXPECT_EQ(s.Totais.Descontos, Currency(1.5));

    // The order of the records is checked as well as their presence. Each one must carry COO 42,
    // although the library was unloaded in the middle of the coupon.
    std::vector<std::string> printed;
    for (const auto& r : Mfd()) {
        EXPECT_EQ(VirtualField(r, "COO"), "000042");
        printed.push_back(VirtualField(r, "REGISTRO"));
    }
    const std::vector<std::string> expected = {"ABERTURA",  "CONSUMIDOR", "ITEM",      "CANCELAITEM",
                                               "ITEM",      "AJUSTEITEM", "SUBTOTAL",  "PAGAMENTO",
                                               "PAGAMENTO", "RODAPE",     "FECHAMENTO"};
    EXPECT_EQ(printed, expected);
    EXPECT_EQ(VirtualField(MfdOf("ITEM")[1], "DESCRICAO"), "ACUCAR CRISTAL PACOTE 5 KG");
    EXPECT_EQ(VirtualField(MfdOf("FECHAMENTO").back(), "TOTAL"), "6,00");
    EXPECT_EQ(VirtualField(MfdOf("FECHAMENTO").back(), "TROCO"), "1,00");
    EXPECT_EQ(VirtualField(MfdOf("CONSUMIDOR").back(), "CPFCNPJ"), "12345678909");
    EXPECT_EQ(VirtualField(MfdOf("ABERTURA").back(), "CPFCNPJ"), "11122233344");

    // The second round starts from a fresh library, so the counters and totals it continues from
    // can only come from the files.
    Lib.reset();
    Load();
    coupon("second");
    s = State();
    EXPECT_EQ(s.COO, 43);
    EXPECT_EQ(s.CCF, 32);
    EXPECT_EQ(s.GrandeTotal, Currency(1012));
    EXPECT_EQ(s.Aliquotas[0].Total, Currency(12));
    EXPECT_EQ(s.FormasPagamento[0].Total, Currency(2));
    EXPECT_EQ(s.FormasPagamento[1].Total, Currency(10));
    EXPECT_EQ(MfdOf("FECHAMENTO").size(), 2u);

    // The closed coupon is cancelled by a document of its own and its totals are taken back.
    EXPECT_EQ(CancelaCupom(), 1);
    s = State();
    EXPECT_EQ(s.COO, 44);
    // The grand total never goes down, so it keeps the 1012 while rate, payments and discounts
    // lose the second coupon's share. Cancellations become 10 + 10 for the two items plus 6 for
    // the coupon, 26.
    EXPECT_EQ(s.GrandeTotal, Currency(1012));
    EXPECT_EQ(s.Aliquotas[0].Total, Currency(6));
    EXPECT_EQ(s.FormasPagamento[0].Total, Currency(1));
    EXPECT_EQ(s.Totais.Cancelamentos, Currency(26));
    EXPECT_EQ(s.Totais.Descontos, Currency(1.5));
    EXPECT_EQ(VirtualField(MfdOf("CANCELAMENTO").back(), "COOCANCELADO"), "000043");
    EXPECT_EQ(CancelaCupom(), 0); // nothing left to cancel
}

} // namespace
