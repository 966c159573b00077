// The print events of the graphic layouts, rendered to PDF and read back with pdftotext.
#include "platform/data/TDataSet.h"
#include "platform/report/TReport.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/ui/tests/UiTestApp.h"
#include "sales/dialogs/KVFIMPGRA.h"
#include "sales/dialogs/tests/DadosImpressaoGraficaTeste.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;

// These tests print the quote and DAV layouts to PDF and search the text that comes out, which
// exercises the form's print events inside a real report run. A test fills in-memory item and
// service datasets, builds the form over them and calls Texto, which renders one report and
// extracts its text. Totals are accumulated by the handlers during printing, so several cases
// print again, change the header or switch the handlers off to show where a value comes from.
struct TItem {
    const char* Numero;
    const char* Estado;
    double Valor;
};

class ImpressaoGrafica : public ::testing::Test {
protected:
    void SetUp() override {
        korvel::test::UiApp();
        // mkdtemp replaces the X characters in place, so the template must be a writable array and
        // not a string literal. Every test gets a directory of its own.
        char modelo[] = "/tmp/impgraXXXXXX";
        ASSERT_NE(mkdtemp(modelo), nullptr);
        pasta_ = modelo;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(pasta_, ec);
    }
    void Itens(std::initializer_list<TItem> pItens) {
        for (const TItem& i : pItens)
            dados.Item(i.Numero, i.Estado, i.Valor);
    }
    void Servico(const char* pItem, double pTotal) { dados.Servico(pItem, pTotal); }
    TDadosImpressaoGrafica Dados() { return dados.Dados(); }
    // Sends the report to a file without the print dialog and converts it. The -layout option
    // keeps columns on one line, which the patterns rely on, and the final '-' sends the text to
    // standard output.
    std::string Texto(TReport& pRelatorio) {
        const std::string pdf = pasta_ + "/" + pRelatorio.Name + ".pdf";
        pRelatorio.DeviceType = "PDFFile";
        pRelatorio.TextFileName = pdf;
        pRelatorio.ShowPrintDialog = false;
        pRelatorio.Print();
        return korvel::test::RunProgram({"pdftotext", "-layout", pdf, "-"}).Output;
    }

    korvel::test::TDadosImpressaoGraficaTeste dados;
    // These are references into dados, so dados has to be declared first and edits made here are
    // seen by the form.
    TDataSet &pedido = dados.Pedido, &itens = dados.Itens, &servicos = dados.Servicos, &adicionais = dados.Adicionais;
    std::string pasta_;
};

TEST_F(ImpressaoGrafica, TheQuoteTotalAddsEachItemsServicesToTheItems) {
    Itens({{"1", "A", 60}, {"2", "A", 40}});
    Servico("1", 10);
    Servico("2", 5);
    TfrmImpGra f(Dados());
    const std::string texto = Texto(f.rpGrafico);
    EXPECT_THAT(texto, ContainsRegex("Total Itens: +100,00"));
    // Items 60 + 40 give 100; services 10 + 5 bring the quote to 115.
    EXPECT_THAT(texto, ContainsRegex("Total Orçamento: +R\\$115,00"));
    // each item prints its own services only
    EXPECT_THAT(texto, ContainsRegex("Produto 1[^\n]*\n+ *Serviço +10,00\n+[^\n]*Produto 2[^\n]*\n+ *Serviço +5,00"));
    // the same again: the running sums start anew with each run
    EXPECT_THAT(Texto(f.rpGrafico), ContainsRegex("Total Orçamento: +R\\$115,00"));
}

TEST_F(ImpressaoGrafica, ACancelledItemAddsNothingToTheDavsGrossTotal) {
    // The cancelled 30 would raise the total to 130; only 60 + 40 may count.
    Itens({{"1", "A", 60}, {"2", "C", 30}, {"3", "A", 40}});
    TfrmImpGra f(Dados());
    EXPECT_THAT(Texto(f.rpGraficoDAV), ContainsRegex("Total Bruto: +R\\$100,00"));
    // without the handlers the layout's variable stays empty
    f.DesligaEventos();
    EXPECT_THAT(Texto(f.rpGraficoDAV), Not(HasSubstr("$100,00")));
}

TEST_F(ImpressaoGrafica, TheApprovalTextFollowsTheHeaderOrLeavesTheVariablesOwn) {
    Itens({{"1", "A", 10}});
    TfrmImpGra f(Dados());
    // No approval status has been set yet, so the layout's own text is printed; the loop then sets
    // A, E and R in the header and expects the matching word.
    EXPECT_THAT(Texto(f.rpGraficoDAV), HasSubstr("Situação da Aprovação"));
    for (const auto& [aprova, texto] : {std::pair{"A", "Aprovado"}, {"E", "Em Aberto"}, {"R", "Reprovado"}}) {
        pedido.Edit();
        pedido.FieldByName("APROVA").SetAsString(aprova);
        pedido.Post();
        EXPECT_THAT(Texto(f.rpGrafico), HasSubstr(texto)) << aprova;
    }
}

TEST_F(ImpressaoGrafica, ABlankItemNumberFiltersTheServicesOfItemZero) {
    Itens({{"", "A", 10}});
    Servico("0", 7);
    Servico("1", 9);
    TfrmImpGra f(Dados());
    // The print handlers are called directly here, outside a report run, so the test itself must
    // place the cursor on the item they read.
    itens.First();
    f.SubServicoPrint();
    EXPECT_EQ(servicos.Filter(), "SERITE = '0'");
    EXPECT_EQ(servicos.RecordCount(), 1);
    f.SubServicoAdicionalPrint();
    // The blank number becomes zero in both filters, but as quoted text for the services and as a
    // plain number for the additional ones.
    EXPECT_EQ(adicionais.Filter(), "NUMITE = 0");
    EXPECT_THAT(Texto(f.rpGraficoDAV), ContainsRegex("Serviço +7,00"));
}

TEST_F(ImpressaoGrafica, ALayoutWithoutAComponentStillRenders) {
    Itens({{"1", "A", 60}});
    Servico("1", 10);
    TfrmImpGra f(Dados());
    TReportTemplate modelo = f.rpGrafico.Template();
    for (TReportBand& b : modelo.Bands)
        std::erase_if(b.Elements, [](const TReportElement& e) { return e.Name == "ppVariable4"; });
    // Template() filled a separate copy, so removing the element has no effect on the report until
    // the copy is set back.
    f.rpGrafico.SetTemplate(modelo);
    ASSERT_EQ(f.rpGrafico.FindComponent("ppVariable4"), nullptr);
    std::string texto;
    ASSERT_NO_THROW(texto = Texto(f.rpGrafico));
    EXPECT_THAT(texto, ContainsRegex("Total Itens: +60,00"));
}

} // namespace
