// The closed port and the documented answer widths of the query, total and programming exports.

#include "printer/tests/CupomatPrinterFixture.h"

#include "platform/rtl/Exception.h"

#include <cstring>
#include <fstream>
#include <functional>

namespace {

using LimitesTest = CupomatPrinterTest;

// One export called with two caller buffers and an integer.
struct Chamada {
    // The export's name, used in failure messages and as the key by which the width test finds its
    // entry.
    const char* Nome;
    // Receives two buffers and an integer whatever the export's real signature is; each entry
    // passes on what its export takes and ignores the rest.
    std::function<int(const CupomatPrinterTest&, char*, char*, int*)> Chama;
};

// Only the number of template arguments matters: one selects the export with a single buffer, two
// the export with a pair. The lambda keeps just the name pointer, which is valid because the names
// are string literals.
template <typename... A> Chamada Buffers(const char* nome) {
    return {nome, [nome](const CupomatPrinterTest& t, char* a, char* b, int*) {
                if constexpr (sizeof...(A) == 1)
                    return t.Fn<int(char*)>(nome)(a);
                else
                    return t.Fn<int(char*, char*)>(nome)(a, b);
            }};
}

// Both the closed-port test and the width test draw on this list. An export added here is called
// with the port closed, and it must be here before it can have a row in the width table.
std::vector<Chamada> ExportsComTesteDePorta() {
    using T = const char*;
    std::vector<Chamada> c;
    for (const char* nome : {"Korvel_FI_NumeroCupom",
                             "Korvel_FI_NumeroSerie",
                             "Korvel_FI_NumeroSerieMFD",
                             "Korvel_FI_CNPJMFD",
                             "Korvel_FI_NumeroIntervencoes",
                             "Korvel_FI_ContadorCupomFiscalMFD",
                             "Korvel_FI_NumeroCaixa",
                             "Korvel_FI_DataHoraImpressoraSimp",
                             "Korvel_FI_DataMovimento",
                             "Korvel_FI_NumeroReducoes",
                             "Korvel_FI_ContadorRelatoriosGerenciaisMFD",
                             "Korvel_FI_NumeroOperacoesNaoFiscais",
                             "Korvel_FI_ContadorComprovantesCreditoMFD",
                             "Korvel_FI_VerificaTruncamento",
                             "Korvel_FI_VersaoFirmware",
                             "Korvel_FI_VersaoFirmwareMFD",
                             "Korvel_FI_ModeloImpressora",
                             "Korvel_FI_GrandeTotal",
                             "Korvel_FI_Cancelamentos",
                             "Korvel_FI_Descontos",
                             "Korvel_FI_Acrescimos",
                             "Korvel_FI_RetornoAliquotas",
                             "Korvel_FI_VerificaIndiceAliquotasIss",
                             "Korvel_FI_VerificaFormasPagamento",
                             "Korvel_FI_VerificaFormasPagamentoMFD",
                             "Korvel_FI_VerificaTotalizadoresNaoFiscais",
                             "Korvel_FI_VerificaTotalizadoresNaoFiscaisMFD",
                             "Korvel_FI_VerificaTotalizadoresParciaisMFD",
                             "Korvel_FI_DadosUltimaReducao",
                             "Korvel_FI_LeituraChequeMFD"})
        c.push_back(Buffers<char*>(nome));
    for (const char* nome : {"Korvel_FI_CGC_IE", "Korvel_FI_DataHoraImpressora", "Korvel_FI_DataHoraReducao"})
        c.push_back(Buffers<char*, char*>(nome));
    // These answer through an integer, so the closed-port test watches the integer and not the
    // buffers.
    for (const char* nome : {"Korvel_FI_FlagsFiscais", "Korvel_FI_StatusEstendidoMFD"})
        c.push_back(
            {nome, [nome](const CupomatPrinterTest& t, char*, char*, int* n) { return t.Fn<int(int*)>(nome)(n); }});
    c.push_back({"Korvel_FI_DataHoraGravacaoUsuarioSWBasicoMFAdicional", [](const auto& t, char* a, char*, int*) {
                     // The word template is required because t has a deduced type, and without it
                     // the angle bracket would be read as a comparison. The buffer is the middle
                     // argument here, between two inputs.
                     return t.template Fn<int(T, char*, T)>("Korvel_FI_DataHoraGravacaoUsuarioSWBasicoMFAdicional")(
                         "", a, "");
                 }});
    c.push_back({"Korvel_FI_MarcaModeloTipoImpressoraMFD", [](const auto& t, char* a, char* b, int*) {
                     return t.template Fn<int(char*, char*, T)>("Korvel_FI_MarcaModeloTipoImpressoraMFD")(a, b, "");
                 }});
    // The method name goes in first and the answer comes back in the first buffer.
    for (const char* nome : {"Korvel_FI_ValorFormaPagamento", "Korvel_FI_ValorFormaPagamentoMFD"})
        c.push_back({nome, [nome](const CupomatPrinterTest& t, char* a, char*, int*) {
                         return t.Fn<int(T, char*)>(nome)("Dinheiro", a);
                     }});
    c.push_back({"Korvel_FI_DadosUltimaReducaoEstendido", [](const auto& t, char*, char*, int*) {
                     // This export answers in a file and not in a buffer. The closed-port test
                     // relies on this path when it checks that no Z.TXT appeared.
                     return t.Call1("Korvel_FI_DadosUltimaReducaoEstendido", "C:\\Z.TXT");
                 }});
    // From here on the exports take only inputs, so the buffers stay unused and the return code,
    // the last error and the absence of a command are what count.
    c.push_back({"Korvel_FI_ProgramaAliquota", [](const auto& t, char*, char*, int*) {
                     return t.template Fn<int(T, int)>("Korvel_FI_ProgramaAliquota")("1800", 0);
                 }});
    c.push_back({"Korvel_FI_ProgramaFormaPagamentoMFD", [](const auto& t, char*, char*, int*) {
                     return t.Call2("Korvel_FI_ProgramaFormaPagamentoMFD", "Cheque", "1");
                 }});
    for (const char* nome : {"Korvel_FI_ProgramaArredondamento", "Korvel_FI_AcionaGaveta"})
        c.push_back({nome, [nome](const CupomatPrinterTest& t, char*, char*, int*) { return t.Call0(nome); }});
    c.push_back({"Korvel_FI_NomeiaTotalizadorNaoSujeitoIcms", [](const auto& t, char*, char*, int*) {
                     // An index passed as an integer, unlike the report export below, which takes
                     // its index as text.
                     return t.template Fn<int(int, T)>("Korvel_FI_NomeiaTotalizadorNaoSujeitoIcms")(9, "TAXA");
                 }});
    c.push_back({"Korvel_FI_NomeiaRelatorioGerencialMFD", [](const auto& t, char*, char*, int*) {
                     return t.Call2("Korvel_FI_NomeiaRelatorioGerencialMFD", "2", "CAIXA");
                 }});
    c.push_back({"Korvel_ExibeMensagem",
                 [](const auto& t, char*, char*, int*) { return t.Call1("Korvel_ExibeMensagem", "T"); }});
    c.push_back({"Korvel_FI_ImprimeChequeMFDEx", [](const auto& t, char*, char*, int*) {
                     return t.template Fn<int(T, T, T, T, T, T, T)>("Korvel_FI_ImprimeChequeMFDEx")(
                         "001", "100", "A", "B", "15/03/2024", "", "");
                 }});
    c.push_back({"Korvel_FI_AutenticacaoMFD",
                 [](const auto& t, char*, char*, int*) { return t.Call2("Korvel_FI_AutenticacaoMFD", "1", "X"); }});
    return c;
}

TEST_F(LimitesTest, WithThePortClosedNothingIsTouchedNorSent) {
    // The port is opened and then closed with success, so the -5 below comes from a port that was
    // closed and not from a library that was never set up.
    Open("");
    ASSERT_EQ(Call0("Korvel_FI_FechaPortaSerial"), 1);
    Define();
    // Taken after the setup, so that only commands sent by the listed exports could change it.
    const size_t journal = Folder.Journal().size();
    for (const auto& c : ExportsComTesteDePorta()) {
        // Fresh buffers and a recognisable integer for each call, so that a write by one export
        // cannot be blamed on the next.
        CanaryBuffer a, b;
        int n = 12345;
        EXPECT_EQ(c.Chama(*this, a, b, &n), -5) << c.Nome;
        EXPECT_TRUE(a.Untouched() && b.Untouched()) << c.Nome;
        EXPECT_EQ(n, 12345) << c.Nome;
        // A closed port is reported by the return code alone and is not recorded as the last
        // error.
        EXPECT_EQ(LastError().first, 0) << c.Nome;
    }
    // Exports that return a text have no integer result, so they give the same code as the string
    // -5.
    EXPECT_STREQ(Fn<const char*(T)>("Korvel_FI_ValorFormaPagamentoMFDRetorno")("Dinheiro"), "-5");
    EXPECT_STREQ(Fn<const char*(T)>("Korvel_FI_MensagemPoucoPapel")("1"), "-5");
    EXPECT_EQ(Folder.Journal().size(), journal);
    EXPECT_FALSE(FileExists(Folder.Path("Z.TXT")));
}

TEST_F(LimitesTest, LongPrinterTextsAreCutToTheDocumentedWidth) {
    // Forty characters exceed both the 20 of the identification texts and the 34 of the cheque
    // reading, so each of those answers has to be cut.
    const std::string longo(40, 'A');
    std::string estado = "NUMSERIE=" + longo + "\nCNPJ=" + longo + "\nIE=" + longo + "\nNUMVERSAO=" + longo +
                         "\nSUBMODELO=" + longo +
                         // counters at the limits the state file allows, which are the answers' widths
                         "\nCCF=999999\nNUMECF=12345\nCRZ=9999\nGRG=999999\n"
                         "GNF=999999\nCDC=9999\n";
    // Twenty rates and twenty-one methods and totalizers supply enough entries to fill the list
    // answers to their full widths.
    for (int i = 0; i < 20; ++i)
        estado += "ALIQUOTA=S|1,00\n";
    for (int i = 0; i < 21; ++i)
        estado +=
            "FORMAPAGAMENTO=FORMA " + std::to_string(i) + "|F\nTOTALIZADORNAOFISCAL=TOTAL " + std::to_string(i) + "\n";
    Open(estado, "Epson");
    // The cheque line comes from the script, since it is something the printer reads and not part
    // of its stored state.
    Folder.Script("CMC7 " + longo + "\n");

    const struct {
        const char* nome;
        // Names the answer under test when an export has two buffers; null when it has one.
        const char* argumento;
        size_t largura;
    } casos[] = {
        {"Korvel_FI_NumeroSerie", nullptr, 20},
        {"Korvel_FI_NumeroSerieMFD", nullptr, 20},
        {"Korvel_FI_CNPJMFD", nullptr, 20},
        {"Korvel_FI_CGC_IE", "cnpj", 20},
        {"Korvel_FI_CGC_IE", "ie", 20},
        {"Korvel_FI_ContadorCupomFiscalMFD", nullptr, 6},
        {"Korvel_FI_NumeroCaixa", nullptr, 4},
        {"Korvel_FI_NumeroReducoes", nullptr, 4},
        {"Korvel_FI_ContadorRelatoriosGerenciaisMFD", nullptr, 6},
        {"Korvel_FI_NumeroOperacoesNaoFiscais", nullptr, 6},
        {"Korvel_FI_ContadorComprovantesCreditoMFD", nullptr, 4},
        {"Korvel_FI_VersaoFirmwareMFD", nullptr, 20},
        {"Korvel_FI_ModeloImpressora", nullptr, 20},
        {"Korvel_FI_MarcaModeloTipoImpressoraMFD", "modelo", 20},
        {"Korvel_FI_RetornoAliquotas", nullptr, 79},
        {"Korvel_FI_VerificaIndiceAliquotasIss", nullptr, 50},
        {"Korvel_FI_VerificaFormasPagamento", nullptr, 1160},
        {"Korvel_FI_VerificaFormasPagamentoMFD", nullptr, 920},
        {"Korvel_FI_VerificaTotalizadoresNaoFiscais", nullptr, 399},
        {"Korvel_FI_VerificaTotalizadoresNaoFiscaisMFD", nullptr, 399},
        {"Korvel_FI_LeituraChequeMFD", nullptr, 34},
    };
    const auto chamadas = ExportsComTesteDePorta();
    for (const auto& c : casos) {
        const auto it = std::find_if(chamadas.begin(), chamadas.end(),
                                     [&](const Chamada& k) { return std::string(k.Nome) == c.nome; });
        // Stops the test when a row names an export missing from the list, because the next lines
        // dereference the iterator.
        ASSERT_NE(it, chamadas.end()) << c.nome;
        CanaryBuffer a, b;
        int n = 0;
        EXPECT_EQ(it->Chama(*this, a, b, &n), 1) << c.nome;
        // The ie and modelo answers are in the second buffer and the others in the first. The null
        // check has to come first, as a std::string cannot be built from a null pointer.
        const bool segundo = c.argumento && (std::string(c.argumento) == "ie" || std::string(c.argumento) == "modelo");
        const CanaryBuffer& buffer = segundo ? b : a;
        // The answer must fill its width exactly, with the zero right after it and nothing beyond.
        // For a width of 20 that means text in bytes 0 to 19, the zero at 20 and an untouched
        // buffer from 21, so a caller needs one byte more than the documented width.
        EXPECT_EQ(buffer.Text().size(), c.largura) << c.nome;
        EXPECT_EQ(buffer.Bytes[c.largura], '\0') << c.nome;
        EXPECT_TRUE(buffer.UntouchedFrom(c.largura + 1)) << c.nome;
    }
}

TEST_F(LimitesTest, StateFileCountersKeepToTheirFieldsAndAFullCounterRefusesToAdvance) {
    // Past a field's width the state file is refused, naming the file, the key and the value.
    for (const char* linha : {"COO=2147483647", "CCF=1000000", "CRZ=10000", "GNF=1000000", "GRG=1000000", "CRO=1000000",
                              "CDC=10000", "COO=99999999999"}) {
        SCOPED_TRACE(linha);
        const std::string arquivo = Folder.Path(std::string(VirtualStateFile));
        // The file is truncated for each case, so it holds this single line and the error can only
        // be about it.
        std::ofstream(arquivo, std::ios::trunc) << linha << "\n";
        try {
            // The reader is called directly, without the library, so the exception itself can be
            // examined.
            ReadVirtualState(arquivo);
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            const std::string m = e.what();
            // The key is the part before the equals sign, and the value searched for below is the
            // rest exactly as written.
            const std::string chave(linha, std::strchr(linha, '=') - linha);
            EXPECT_NE(m.find(chave), std::string::npos) << m;
            EXPECT_NE(m.find(std::strchr(linha, '=') + 1), std::string::npos) << m;
            EXPECT_NE(m.find(VirtualStateFile), std::string::npos) << m;
        }
    }
    // At the limit the file loads; the next coupon would need a seventh digit and is refused.
    Open("COO=999999\nCCF=12\nALIQUOTA=T|18,00\nFORMAPAGAMENTO=Dinheiro|F\n");
    // COO stands at 999999, the largest value with six digits, so the coupon is refused and both
    // the counter and the free state stay as they were.
    EXPECT_EQ(Call1("Korvel_FI_AbreCupom", ""), 0);
    const auto [codigo, mensagem] = LastError();
    EXPECT_EQ(codigo, 1000);
    EXPECT_NE(mensagem.find("Contador COO esgotado: 999999"), std::string::npos) << mensagem;
    EXPECT_EQ(State().COO, 999999);
    EXPECT_EQ(State().Estado, estLivre);
    Open("COO=41\nCCF=999999\nALIQUOTA=T|18,00\nFORMAPAGAMENTO=Dinheiro|F\n");
    // Now COO could advance but CCF could not. COO must still be 41 afterwards, so a refusal by
    // the second counter leaves no trace in the first.
    EXPECT_EQ(Call1("Korvel_FI_AbreCupom", ""), 0);
    EXPECT_EQ(State().COO, 41);
    // One below the limit both counters can still advance to 999999, so the coupon opens.
    Open("COO=999998\nCCF=999998\nALIQUOTA=T|18,00\nFORMAPAGAMENTO=Dinheiro|F\n");
    EXPECT_EQ(Call1("Korvel_FI_AbreCupom", ""), 1);
}

// Uses no fixture, because the call has to be the first one made to a freshly loaded library, with
// no model defined and no port opened.
TEST(CupomatPrimeiraChamada, RetornoImpressoraWritesATerminatedTextEvenBeforeAnyFailure) {
    CupomatTestFolder pasta;
    // Declared after the folder, so it is destroyed first and the library is gone before its
    // folder is.
    korvel::test::SharedLibrary lib("cupomat");
    CanaryBuffer mensagem;
    // Starts at -1 so that the zero expected below must have been written by the call.
    int codigo = -1;
    EXPECT_EQ(lib.Get<int(int*, char*)>("Korvel_RetornoImpressora")(&codigo, mensagem), 1);
    EXPECT_EQ(codigo, 0);
    // an empty record: the zero byte and nothing past it
    EXPECT_EQ(mensagem.Bytes[0], '\0');
    EXPECT_TRUE(mensagem.UntouchedFrom(1));
}

} // namespace
