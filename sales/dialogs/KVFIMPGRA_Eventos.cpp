// The print events of the graphic layouts: per-item services sub-reports and the running totals.
#include "sales/dialogs/KVFIMPGRA.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace {

// A cleared value counts as 0, so a running total can start from a variable that was never set.
double Numero(const Variant& pValor) {
    return pValor.IsClear() ? 0.0 : pValor.AsDouble();
}

// The current item's number, "0" when blank.
std::string NumeroItem(TDataSet* pItens) {
    TField* f = pItens && pItens->Active() ? pItens->FindField("NUMITE") : nullptr;
    const std::string n = f ? Trim(f->AsString()) : std::string();
    return n.empty() ? "0" : n;
}

// The filter is off while its text changes, so the rows shown afterwards follow the new text
// alone. A null dataset is left out quietly.
void Filtra(TDataSet* pDados, const std::string& pFiltro) {
    if (!pDados)
        return;
    pDados->SetFiltered(false);
    pDados->SetFilter(pFiltro);
    pDados->SetFiltered(true);
}

} // namespace

// Handlers are keyed by component name, and the sub-report and approval ones go to all three
// reports under each name a layout may use. The totals differ: rpGrafico and rpGraficoDAV have
// their own sets, and rpPreVenda gets none. The lambdas hold this, so the form must outlive any
// printing of its reports.
void TfrmImpGra::LigaEventos() {
    for (TReport* r : {&rpGrafico, &rpGraficoDAV, &rpPreVenda}) {
        r->Events.BeforePrint["SubServico"] = [this] { SubServicoPrint(); };
        r->Events.BeforePrint["ppSubReport2"] = [this] { SubServicoPrint(); };
        r->Events.BeforePrint["ppSubReport18"] = [this] { SubServicoAdicionalPrint(); };
        r->Events.GetText["ppVarAprova"] = [this](std::string& t) { ppVarAprovaGetText(t); };
        r->Events.GetText["ppVarAprova2"] = [this](std::string& t) { ppVarAprovaGetText(t); };
    }
    rpGrafico.Events.Print["ppVariable1"] = [this] { ppVariable1Print(); };
    rpGrafico.Events.Print["ppVariable5"] = [this] { ppVariable5Print(); };
    rpGraficoDAV.Events.Print["ppVarServico"] = [this] { ppVarServicoPrint(); };
    rpGraficoDAV.Events.Print["ppVarTotalOrc"] = [this] { ppVarTotalOrcPrint(); };
    rpGraficoDAV.Events.Calc["ppVarTotalBruto"] = [this] { ppVarTotalBrutoOldOnCalc(); };
}

// Empties the four event maps that LigaEventos fills, whoever added the entries. A filter already
// set on the services datasets stays in force.
void TfrmImpGra::DesligaEventos() {
    for (TReport* r : {&rpGrafico, &rpGraficoDAV, &rpPreVenda}) {
        r->Events.BeforePrint.clear();
        r->Events.Print.clear();
        r->Events.Calc.clear();
        r->Events.GetText.clear();
    }
}

// Narrows the services to the item being printed: item 3 gives SERITE = '3', and a blank number
// gives '0'. The value is quoted because SERITE is text.
void TfrmImpGra::SubServicoPrint() {
    Filtra(dados_.Servicos, "SERITE = " + QuotedStr(NumeroItem(dados_.Itens)));
}

// NUMITE is compared as an integer: "3" gives NUMITE = 3, while "A1" falls back to NUMITE = 0.
void TfrmImpGra::SubServicoAdicionalPrint() {
    const std::string n = NumeroItem(dados_.Itens);
    int numero = 0;
    // a number only: anything else would change the filter
    Filtra(dados_.ServicoAdicional, "NUMITE = " + std::to_string(TryStrToInt(n, numero) ? numero : 0));
}

// Adds the value just printed to the services total in ppVariable4: 100 and then 25 leave 125.
// ppVariable5Print reads that total, so it must run after the services.
void TfrmImpGra::ppVariable1Print() {
    Variant* total = rpGrafico.Value("ppVariable4");
    Variant* item = rpGrafico.Value("ppVariable1");
    if (total && item)
        *total = Variant(Numero(*total) + Numero(*item));
}

void TfrmImpGra::ppVariable5Print() {
    Variant* orcamento = rpGrafico.Value("ppVariable5");
    Variant* servicos = rpGrafico.Value("ppVariable4");
    Variant* itens = rpGrafico.Value("ppDBCalc2");
    if (orcamento && servicos && itens)
        *orcamento = Variant(Numero(*servicos) + Numero(*itens));
}

// The DAV layout's counterpart of ppVariable1Print, accumulating in ppVarTotalItens.
void TfrmImpGra::ppVarServicoPrint() {
    Variant* total = rpGraficoDAV.Value("ppVarTotalItens");
    Variant* item = rpGraficoDAV.Value("ppVarServico");
    if (total && item)
        *total = Variant(Numero(*total) + Numero(*item));
}

// The quote total is the services accumulated by ppVarServicoPrint plus the gross total built by
// ppVarTotalBrutoOldOnCalc, so both must have run by now: 125 and 300 give 425.
void TfrmImpGra::ppVarTotalOrcPrint() {
    Variant* orcamento = rpGraficoDAV.Value("ppVarTotalOrc");
    Variant* servicos = rpGraficoDAV.Value("ppVarTotalItens");
    Variant* bruto = rpGraficoDAV.Value("ppVarTotalBruto");
    if (orcamento && servicos && bruto)
        *orcamento = Variant(Numero(*servicos) + Numero(*bruto));
}

// Adds the current item's VLRCUS to the gross total, except for items whose FLGEST is "C". Text
// that is not a number adds 0: rows of 20, 10 with "C", and a blank leave 20.
void TfrmImpGra::ppVarTotalBrutoOldOnCalc() {
    Variant* bruto = rpGraficoDAV.Value("ppVarTotalBruto");
    TDataSet* itens = dados_.Itens;
    TField* estado = itens && itens->Active() ? itens->FindField("FLGEST") : nullptr;
    TField* valor = itens && itens->Active() ? itens->FindField("VLRCUS") : nullptr;
    if (!bruto || !estado || !valor || estado->AsString() == "C")
        return;
    double v = 0;
    if (!TryStrToFloat(valor->AsString(), v))
        v = 0;
    *bruto = Variant(Numero(*bruto) + v);
}

// Any other code, or a missing field, leaves the text as it came in.
void TfrmImpGra::ppVarAprovaGetText(std::string& pTexto) {
    TField* aprova = dados_.Pedido && dados_.Pedido->Active() ? dados_.Pedido->FindField("APROVA") : nullptr;
    const std::string a = aprova ? aprova->AsString() : std::string();
    if (a == "A")
        pTexto = "Aprovado";
    else if (a == "E")
        pTexto = "Em Aberto";
    else if (a == "R")
        pTexto = "Reprovado";
}
