/*
 * Prints a product's movement list from the rows of a TDmHisMov, which must outlive the report.
 * The constructor connects the movements, the product and a header data set to the template.
 * Prepara then fills the header, and has to run before a print for its texts to match the chosen
 * period and branch.
 */
#include "sales/products/KVRHISMOV.h"

#include "platform/report/ReportTemplate.h"
#include "platform/rtl/StrUtils.h"
#include "sales/foundation/VersaoPrograma.h"
#include "sales/products/KVDHISMOV.h"

TrelHisMov::TrelHisMov(TDmHisMov& pDm) : dm_(pDm) {
    Name = "relHisMov";
    rpHisMov.Name = "rpHisMov";
    for (const char* c : {"TITULO", "EMPRESA", "FILIAL", "NOMDIV", "NOMSUB", "VERSAO"})
        Cabecalho.AddField(c, ftString, 254);
    rpHisMov.AddDataSet("plMovimentos", dm_.qrDin_Estoque);
    rpHisMov.AddDataSet("plProduto", dm_.LocalizaGrade);
    rpHisMov.AddDataSet("plCabecalho", Cabecalho);
    rpHisMov.SetTemplate(ParseReportTemplate(ModeloHistoricoMovimentacao(), "HistoricoMovimentacao.rtm"));
    RegistraRelatorio(rpHisMov);
}

void TrelHisMov::Prepara(const std::string& pInicio, const std::string& pFim, const std::string& pCodFil) {
    dm_.Filial.Close();
    dm_.Filial.Open();
    // With no branch row the company name is empty and EMPRESA starts with the separator.
    const std::string empresa = dm_.Filial.IsEmpty() ? "" : Trim(dm_.Filial.FieldByName("NOMEMP").AsString());
    dm_.Filial.Close();
    TDataSet& g = dm_.LocalizaGrade;
    const bool produto = g.Active() && !g.IsEmpty();
    // Reopened before the append, as the header is meant to hold one row.
    Cabecalho.Close();
    Cabecalho.Open();
    Cabecalho.Append();
    Cabecalho.FieldByName("TITULO").SetAsString("Histórico de Movimentação do Produto   -   De: " + pInicio +
                                                "   Até " + pFim);
    Cabecalho.FieldByName("EMPRESA").SetAsString(empresa + "    -    " + "Estoques");
    Cabecalho.FieldByName("FILIAL").SetAsString("Filial: " + pCodFil);
    // The division name serves as a caption, cut to 10 characters: "Departamento" becomes
    // "Departamen:". With no product loaded only ":" remains.
    Cabecalho.FieldByName("NOMDIV").SetAsString(
        (produto ? Copy(g.FieldByName("NOMDIV").AsString(), 1, 10) : std::string()) + ":");
    Cabecalho.FieldByName("NOMSUB").SetAsString(
        (produto ? Copy(g.FieldByName("NOMSUB").AsString(), 1, 10) : std::string()) + ":");
    Cabecalho.FieldByName("VERSAO").SetAsString(RotuloVersaoPrograma());
    Cabecalho.Post();
}
