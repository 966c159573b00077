/*
 * Prints the charts of the product history from the datasets that the data module already holds
 * open; no query is run here. The base class binds the datasets to a template, Prepara builds the
 * header row and Imprime asks for the printer and prints. The bar and line variants differ only in
 * template and name, and each is registered wrapped in a module over the shared Dmhispro().
 */
#include "sales/products/KVFImpGrafico.h"

#include "platform/report/ReportPrinting.h"
#include "platform/report/ReportTemplate.h"
#include "platform/rtl/StrUtils.h"
#include "sales/products/KVDHIPRO.h"
#include "sales/shell/RegistroFormularios.h"

#include <memory>

TFrmimpGrafico::TFrmimpGrafico(TDmhispro& pDm, const std::string& pModelo, const std::string& pArquivo) : dm_(pDm) {
    rpGrafico.Name = "rpGrafico";
    for (const char* c : {"NOMDIV", "NOMSUB"})
        Cabecalho.AddField(c, ftString, 254);
    // The names given here are the ones by which the report knows its datasets, so they must agree
    // with the template.
    rpGrafico.AddDataSet("plGrafico", dm_.qrDin_Grafico);
    rpGrafico.AddDataSet("plGiro", dm_.qrDin_Giro);
    rpGrafico.AddDataSet("plProduto", dm_.Produto);
    rpGrafico.AddDataSet("plCabecalho", Cabecalho);
    rpGrafico.SetTemplate(ParseReportTemplate(pModelo, pArquivo));
    RegistraRelatorio(rpGrafico);
}

bool TFrmimpGrafico::Prepara() {
    TDataSet& g = dm_.qrDin_Grafico;
    TDataSet& p = dm_.Produto;
    if (!g.Active() || g.IsEmpty() || !p.Active() || p.IsEmpty())
        return false;
    // Closing and reopening starts the header afresh, so repeated prints keep it at one row.
    Cabecalho.Close();
    Cabecalho.Open();
    Cabecalho.Append();
    Cabecalho.FieldByName("NOMDIV").SetAsString(Trim(p.FieldByName("NOMDIV").AsString()) + ":");
    Cabecalho.FieldByName("NOMSUB").SetAsString(Trim(p.FieldByName("NOMSUB").AsString()) + ":");
    Cabecalho.Post();
    return true;
}

bool TFrmimpGrafico::Imprime() {
    if (!Prepara())
        return false;
    // the printer set-up with no copy count of its own; each copy is printed alone
    TPrintJob configuracao;
    configuracao.Title = rpGrafico.Name;
    configuracao.Copies = -1;
    // The -1 set above is refused here too, so printing needs a count that the dialog filled in.
    // With 3 copies the loop below calls Print three times.
    if (!AskPrinterSetup(configuracao) || configuracao.Copies <= 0)
        return false;
    rpGrafico.DeviceType = "Printer";
    // The printer has already been chosen in AskPrinterSetup; a second dialog would appear for
    // every copy.
    rpGrafico.ShowPrintDialog = false;
    rpGrafico.PrinterName = configuracao.PrinterName;
    for (int i = 0; i < configuracao.Copies; ++i)
        rpGrafico.Print();
    dm_.qrDin_Grafico.First();
    dm_.qrDin_Giro.First();
    return true;
}

TFrmimpBar::TFrmimpBar(TDmhispro& pDm)
    : TFrmimpGrafico(pDm, ModeloHistoricoProdutoBarras(), "HistoricoProdutoBarras.rtm") {
    Name = "FrmimpBar";
}

TFrmimpLin::TFrmimpLin(TDmhispro& pDm)
    : TFrmimpGrafico(pDm, ModeloHistoricoProdutoLinhas(), "HistoricoProdutoLinhas.rtm") {
    Name = "FrmimpLin";
}

namespace {

template <class R> class TModuloImpGrafico final : public TModuloAplicacao {
public:
    TModuloImpGrafico() : relatorio(Dmhispro()) {}
    R relatorio;
};

} // namespace

void RegistraRelatoriosHisPro() {
    GaranteModulo<TModuloImpGrafico<TFrmimpBar>>("TFrmimpBar");
    GaranteModulo<TModuloImpGrafico<TFrmimpLin>>("TFrmimpLin");
}
