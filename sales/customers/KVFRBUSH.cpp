/*
 * Prepares the customer history's reports, each with a designer, when the form object is
 * constructed. The constructor first chooses the dataset that identifies the installation, then
 * runs one loop that gives each report the same pipelines, its parsed template and its caption,
 * and registers it with its designer. The data stays in the TdmHistParc passed in, which must
 * outlive this object because the text handlers read from it when a report prints.
 */
#include "sales/customers/KVFRBUSH.h"

#include "platform/data/TField.h"
#include "platform/db/TDbConnection.h"
#include "platform/report/ReportTemplate.h"
#include "platform/rtl/Format.h"
#include "sales/customers/KVDHIPAR.h"
#include "sales/shell/KVFDUMMY.h"

namespace {

// A closed or empty dataset, or a field that does not exist, gives 0, so the print handler needs
// no checks of its own.
double Valor(TDataSet& pDados, const char* pCampo) {
    if (!pDados.Active() || pDados.IsEmpty())
        return 0;
    TField* f = pDados.FindField(pCampo);
    return f ? f->AsFloat() : 0;
}

} // namespace

// The class declares the reports before the designers, so each report is already constructed when
// its designer receives its address. Keep that order.
TfrmReportBuilderShared::TfrmReportBuilderShared(TdmHistParc& pDados)
    : dsHisParVenda(&rpHisParVenda), dsHisParVendaItens(&rpHisParVendaItens), dsHisParCompra(&rpHisParCompra),
      dsHisParCadastros(&rpHisParCadastros), dsHistParEventos(&rpHistParEventos),
      dsResumoFinanceiro(&rpResumoFinanceiro), dsDivida(&rpDivida) {
    Name = "frmReportBuilderShared";
    TDataSet* identificacao = nullptr;
    TDUMMY* dummy = DUMMY();
    // the login leaves the identification row prepared; it is read on first use
    if (dummy && !dummy->IDFCFG.Active() && dummy->IDFCFG.Connection() && dummy->IDFCFG.Connection()->Connected())
        dummy->IDFCFG.Open();
    if (dummy && dummy->IDFCFG.Active()) {
        identificacao = &dummy->IDFCFG;
    } else {
        // The stand-by query returns one row of nulls with the identification columns, so the
        // pipeline exists under the same name and the fields print empty.
        semIdentificacao_.SetConnection(&pDados.Conexao());
        semIdentificacao_.SQL().Add(
            "SELECT CAST(NULL AS VARCHAR(200)) AS VERSAO, CAST(NULL AS VARCHAR(200)) AS VEREXE, "
            "CAST(NULL AS VARCHAR(200)) AS VERBAS, CAST(NULL AS VARCHAR(200)) AS NOMEMP, "
            "CAST(NULL AS VARCHAR(200)) AS APEUSU, CAST(NULL AS VARCHAR(200)) AS CODFIL FROM "
            "DUAL");
        semIdentificacao_.Open();
        identificacao = &semIdentificacao_;
    }
    struct TItem {
        TReport& Relatorio;
        TReportDesigner& Designer;
        const char* Nome;
        const char* Designer_;
        // A function pointer, so a template's text is fetched only when the loop reaches its
        // report.
        const std::string& (*Modelo)();
        const char* Titulo;
    };
    const TItem itens[] = {
        {rpHisParVenda, dsHisParVenda, "rpHisParVenda", "dsHisParVenda", ModeloHisParVenda, "Histórico de Vendas"},
        {rpHisParVendaItens, dsHisParVendaItens, "rpHisParVendaItens", "dsHisParVendaItens", ModeloHisParVendaItens,
         "Histórico de Vendas/Itens"},
        {rpHisParCompra, dsHisParCompra, "rpHisParCompra", "dsHisParCompra", ModeloHisParCompra,
         "Histórico de Compras"},
        {rpHisParCadastros, dsHisParCadastros, "rpHisParCadastros", "dsHisParCadastros", ModeloHisParCadastros,
         "Histórico de Cadastros"},
        {rpHistParEventos, dsHistParEventos, "rpHistParEventos", "dsHistParEventos", ModeloHistParEventos,
         "Histórico de Eventos"},
        {rpResumoFinanceiro, dsResumoFinanceiro, "rpResumoFinanceiro", "dsResumoFinanceiro", ModeloResumoFinanceiro,
         "Resumo Financeiro"},
        {rpDivida, dsDivida, "rpDivida", "dsDivida", ModeloDivida, "Dívidas"}};
    for (const TItem& i : itens) {
        i.Relatorio.Name = i.Nome;
        i.Designer.Name = i.Designer_;
        i.Relatorio.AddDataSet("plHisPar_Historico", pDados.DimHistorico);
        i.Relatorio.AddDataSet("plHisPar_Itens", pDados.DimHistoricoItem);
        i.Relatorio.AddDataSet("plHisPar_RFP", pDados.RFP);
        i.Relatorio.AddDataSet("plHisPar_Contatos", pDados.qrContatos);
        i.Relatorio.AddDataSet("plHisPar_Eventos", pDados.DimEventos);
        i.Relatorio.AddDataSet("plResumoFinanceiro", pDados.qr_IndCli);
        i.Relatorio.AddDataSet("plDivida", pDados.qr_Divida);
        i.Relatorio.AddDataSet("plIDFCFG", *identificacao);
        // The name without its two-letter prefix becomes the template name: "rpDivida" gives
        // "Divida.rtm".
        i.Relatorio.SetTemplate(ParseReportTemplate(i.Modelo(), std::string(i.Nome).substr(2) + ".rtm"));
        Titulos[i.Designer_] = std::string("Korvel ReportBuilder - ") + i.Titulo;
        RegistraRelatorio(i.Relatorio);
        RegistraDesigner(i.Designer);
        // the overdue receivables with the interest of the rows printed, when there are overdue ones
        TReport* r = &i.Relatorio;
        TDataSet* rfp = &pDados.RFP;
        // The handler keeps copies of the two pointers, which lead to the member report and the
        // data module. It must not capture i, because the itens array ends with the constructor.
        r->Events.GetText["vrVencidas"] = [r, rfp](std::string& pTexto) {
            const double vencidas = Valor(*rfp, "RFC_VLRVEN");
            Variant* juros = r->Value("vrVencidas");
            // Overdue 100 with interest 5 prints 105, and a missing or clear interest adds 0. With
            // nothing overdue the total is 0, whatever the interest holds.
            const double total = vencidas == 0 ? 0 : vencidas + (juros && !juros->IsClear() ? juros->AsDouble() : 0.0);
            pTexto = FormatFloat("$#,0.00;-$#,0.00", total);
        };
    }
}
