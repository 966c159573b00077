// The DAV's recalculation against its floor, measured side by side in one run: CalculeTotal and a pending
// CalculaPlano on a DAV of 100 items, 30 plans and 12 installments (limit 2). The recalculation sends no statement.
// Floor: the same totals, plan values and installments computed over plain structs read once from the same rows.
// Server: the test cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its
// env file). On a busy machine use --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true.
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TDateTime.h"
#include "platform/testsupport/RatioReporter.h"
#include "sales/dav/CalculoPlano.h"
#include "sales/dav/KVFPEDIX.h"
#include "sales/dav/bench/PedixBench.h"
#include "sales/foundation/FuncoesDiversas.h"
#include "shared/base/KVUFuncoes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// The promotion totals of the plan's prices keep the item totals as they are.
class TPedixBench : public TfrmPedix {
public:
    void TotaisProdutoPromocao(const std::string&, const std::string&, double&, double&, bool) override {}
};

// Roda points this at the screen before it calls Prepara and sets it back to null before the
// screen is destroyed. The floor uses it too, to read EntidadeIsenta, so neither side can run
// outside Roda.
TPedixBench* gTela = nullptr;

void LeFloor();

void Prepara() {
    // This opens the item, plan and header datasets that LeFloor walks, so it has to come first.
    pedix_bench::PreparaDavCemItens();
    gTela->AbreQueryParcelas();
    LeFloor();
}

bool RecalculaUmaVez() {
    gTela->CalculeTotal();
    // Set again before each call, so that every timed pass has a pending plan to calculate and not
    // just the first.
    gTela->FPlanoPendente = true;
    gTela->CalculaPlano();
    return true;
}

bool RecalculaFloorUmaVez();

void RecalculaRun(benchmark::State& state) {
    gTela->Precos.FRecalcula = true;
    korvel::test::RunPaired(state, RecalculaUmaVez, RecalculaFloorUmaVez);
    state.counters["itens"] = dmPedix().qr_Item.RecordCount();
    state.counters["planos"] = dmPedix().qr_Plano.RecordCount();
    state.counters["parcelas"] = dmPedix().qr_Parcelas.RecordCount();
}

// The rows the recalculation reads, as plain values.
struct TItemFloor {
    // LeFloor fills these fields by position, so a change in their order must be made there too.
    std::string Flgest, Promoc, Tipent, Refpro;
    double Vlrite, Vlrent, Qtdite, Qtdent, Iseicm, Vlrcus, Pesliq, Pesbru, Totdes, Vlrmcp, Precov, Vlrsub, Vlripifre,
        Vlrpgt;
    // True when TIPDET is null. Only such rows count towards the margin and the list price in
    // TotaisFloor.
    bool SemDetalhe;
};

struct TPlanoFloor {
    // These six fields are read once by LeFloor. The four after them are results, rewritten by
    // each pass of RecalculaFloorUmaVez.
    int Praide, Paride;
    double Priide, De1ide;
    bool Jurtot, Entvlr;
    // what the plan list shows
    int QtdPar = 0;
    double VlrEnt = 0, VlrPar = 0;
    TDateTime DatPri;
};

struct TParcelaFloor {
    TDateTime Vencimento;
    int Dias;
    double Valor, Juros;
};

struct TDadosFloor {
    // Itens and Planos are loaded once, while Parcelas, Resultado and the item total inside
    // Cabecalho are recomputed in each pass. The Pla fields hold the terms of the DAV's own plan,
    // apart from the plans in the list.
    std::vector<TItemFloor> Itens;
    std::vector<TPlanoFloor> Planos;
    TCabecalhoPlano Cabecalho;
    double PlaDe1ide = 0, Frete = 0;
    int PlaPraide = 0, PlaParide = 0, Periodo = 0;
    bool PlaJurtot = false, PlaEntvlr = false;
    TDateTime DatSeg;
    std::vector<TParcelaFloor> Parcelas;
    double Resultado = 0;
};

TDadosFloor gFloor;

// Reads a flag stored either as a number or as text: a numeric 1 is true, a text F is false, and
// null is false in both forms. Text counts as true only when it is exactly T.
bool Chave(TField& f) {
    return !f.IsNull() && (f.IsNumeric() ? f.AsFloat() != 0 : f.AsString() == "T");
}

// Appends to gFloor without clearing it, so a second call would double the items and plans. It
// walks the screen's own datasets and so moves their cursors.
void LeFloor() {
    TdmPedix& dm = dmPedix();
    TDataSet &itens = dm.qr_Item, &planos = dm.qr_Plano, &h = dm.qr_Pedido;
    for (itens.First(); !itens.Eof(); itens.Next()) {
        auto v = [&](const char* c) { return itens.FieldByName(c).AsFloat(); };
        auto t = [&](const char* c) { return itens.FieldByName(c).AsString(); };
        gFloor.Itens.push_back({t("FLGEST"), t("PROMOC"), t("TIPENT"), t("REFPRO"), v("VLRITE"), v("VLRENT"),
                                v("QTDITE"), v("QTDENT"), v("ISEICM"), v("VLRCUS"), v("PESLIQ"), v("PESBRU"),
                                v("TOTDES"), v("VLRMCP"), v("PRE_PRECOV"), v("VLRSUB"), v("VLRIPIFRE"), v("VLRPGT"),
                                itens.FieldByName("TIPDET").IsNull()});
    }
    itens.First();
    for (planos.First(); !planos.Eof(); planos.Next())
        gFloor.Planos.push_back({planos.FieldByName("PRAIDE").AsInteger(),
                                 planos.FieldByName("PARIDE").AsInteger(),
                                 planos.FieldByName("PRIIDE").AsFloat(),
                                 planos.FieldByName("DE1IDE").AsFloat(),
                                 Chave(planos.FieldByName("JURTOT")),
                                 Chave(planos.FieldByName("ENTVLR")),
                                 0,
                                 0,
                                 0,
                                 {}});
    // When no plan matches, Periodo stays 0 and Proximo steps by months, just as it does for a
    // plan whose PERIOD is 0.
    if (planos.Locate("FILCODPLA", h.FieldByName("FILCODPLA").Value()))
        gFloor.Periodo = planos.FieldByName("PERIOD").AsInteger();
    auto c = [&](const char* n) { return h.FieldByName(n).AsFloat(); };
    // The zero holds the place of the item total, which RecalculaFloorUmaVez fills before it
    // computes any plan.
    gFloor.Cabecalho = {c("VLRSAD"), c("VLRFRE"), 0, c("TOTSUB"), c("TOTVLRIPIFRE"), c("PLA_PRIIDE")};
    gFloor.Frete = c("VLRFRE");
    gFloor.PlaDe1ide = c("PLA_DE1IDE");
    gFloor.PlaPraide = h.FieldByName("PLA_PRAIDE").AsInteger();
    gFloor.PlaParide = h.FieldByName("PLA_PARIDE").AsInteger();
    gFloor.PlaJurtot = Chave(h.FieldByName("PLA_JURTOT"));
    gFloor.PlaEntvlr = Chave(h.FieldByName("PLA_ENTVLR"));
    // The time of day is dropped so that the installments' day counts come out whole.
    gFloor.DatSeg = DateOf(h.FieldByName("DATSEG").AsDateTime());
}

double ValorItem(double preco, double q, double iseicm, bool isenta) {
    // Each line is rounded to cents before it is summed. For an exempt entity the ICMS amount is
    // taken off the whole line, not off each unit: price 10, quantity 2 and ICMS 1.50 give 18.50,
    // otherwise 20.00.
    return ArredondaValor(isenta ? preco * q - iseicm : preco * q, 2);
}

// The item totals of the header: one walk of the rows.
double TotaisFloor(bool isenta) {
    double totite = 0, totentite = 0, totdesite = 0, totprm = 0, pesliq = 0, pesbru = 0, pesbruEnt = 0, totqtd = 0,
           margem = 0, lista = 0, totpgt = 0;
    std::unordered_set<std::string> vistas, repetidas;
    for (const TItemFloor& i : gFloor.Itens) {
        const bool cancelado = i.Flgest == "C";
        if (!cancelado)
            totpgt += i.Vlrpgt;
        // Status E is valued by QTDENT, other rows by QTDITE, and cancelled rows add nothing here.
        // With no exemption, the 90 uncancelled rows that PreparaDavCemItens inserts hold 180
        // units at 10, so totite is 1800.00.
        if (i.Flgest != "E") {
            if (!cancelado) {
                totite += ValorItem(i.Vlrite, i.Qtdite, i.Iseicm, isenta);
                totentite += ValorItem(i.Vlrent, i.Qtdite, i.Iseicm, isenta);
                totqtd += i.Qtdite;
                if (i.Promoc != "N")
                    totprm += i.Vlrcus;
            }
        } else {
            totite += ValorItem(i.Vlrite, i.Qtdent, i.Iseicm, isenta);
            totentite += ValorItem(i.Vlrent, i.Qtdent, i.Iseicm, isenta);
        }
        if (!cancelado) {
            pesliq += ArredondaValor(i.Pesliq * i.Qtdite, 4);
            const double bruto = ArredondaValor(i.Pesbru * i.Qtdite, 4);
            pesbru += bruto;
            if (i.Tipent != "0" && i.Tipent != "3")
                pesbruEnt += bruto;
        }
        // Cancelled rows count here and in the margin and list price below, unlike in the weights
        // above.
        totdesite += ArredondaValor(i.Totdes, 2);
        if (i.SemDetalhe) {
            margem += i.Vlrmcp;
            lista += i.Precov * i.Qtdite;
        }
        // A reference goes into repetidas from its second appearance on. Blank references are
        // compared as well, so two of them make the empty string a repeated one.
        if (!cancelado)
            if (auto [it, nova] = vistas.insert(Trim(i.Refpro)); !nova)
                repetidas.insert(*it);
    }
    // The guard avoids a division by zero when no row has a list price. A margin of 25 on a list
    // total of 200 gives 12.5.
    const double permcp = lista > 0 ? ArredondaValor(margem / lista * 100, 4) : 0;
    // Only totite is returned, so the other results are handed to DoNotOptimize to keep the
    // compiler from dropping their computation.
    benchmark::DoNotOptimize(repetidas.count(""));
    benchmark::DoNotOptimize(totentite + totdesite + totprm + pesliq + pesbru + pesbruEnt + totqtd + permcp + totpgt);
    return totite;
}

TSomasPlano SomasFloor(bool isenta) {
    TSomasPlano s;
    // Unlike TotaisFloor, this values rows of status E by QTDITE, so the two item totals can
    // differ when such rows exist.
    for (const TItemFloor& i : gFloor.Itens) {
        if (i.Flgest == "C")
            continue;
        const double valor = ValorItem(i.Vlrite, i.Qtdite, i.Iseicm, isenta);
        s.TotalItens += valor;
        s.TotalST += i.Vlrsub;
        s.TotalIPIFrete += i.Vlripifre;
        if (i.Promoc != "N")
            s.TotalPromocao += valor;
    }
    return s;
}

TValoresPlano PlanoFloor(const TSomasPlano& s, int paride, double priide, double de1ide, bool jurtot, bool entvlr,
                         bool arredonda) {
    const TCabecalhoPlano& c = gFloor.Cabecalho;
    TParametrosPlano p;
    // The installment count comes first because the planned down payment and the divisor both
    // depend on it.
    p.Parcelas = ParcelasIdeais(paride, priide);
    p.PercEntrada = priide;
    p.PercDescAcr = de1ide;
    p.JurosTotal = jurtot;
    p.EntradaValor = entvlr;
    p.EntradaArredondada = arredonda;
    p.Totais = s;
    p.Servicos = c.Servicos;
    p.Frete = c.Frete;
    // The planned down payment uses the header's percentage, not the priide argument, so it is the
    // same amount for each plan that gets one. Items of 1800 with no other charges at 20 percent
    // give 360.
    if (p.Parcelas != 0 && !jurtot)
        p.EntradaPlanejada = (c.TotIte + c.TotSub + c.TotVlrIpiFre) * c.PlaPriIde / 100;
    p.Divisor = DivisorPlano(p.Parcelas, priide, paride);
    p.ParcelasDoPlano = true;
    return CalculaValoresPlano(p);
}

TDateTime Proximo(TDateTime d) {
    return gFloor.Periodo != 0 ? TDateTime(d.Val + gFloor.Periodo) : IncrementaMes(d);
}

bool RecalculaFloorUmaVez() {
    const bool isenta = gTela->EntidadeIsenta;
    const double totite = TotaisFloor(isenta);
    // Must precede the PlanoFloor calls, which read the item total from the header.
    gFloor.Cabecalho.TotIte = totite;
    const TSomasPlano somas = SomasFloor(isenta);
    const TDateTime hoje = Date();
    for (TPlanoFloor& pl : gFloor.Planos) {
        const TValoresPlano v = PlanoFloor(somas, pl.Paride, pl.Priide, pl.De1ide, pl.Jurtot, pl.Entvlr, true);
        // A plan with a negative installment is skipped and keeps the values it had before, zeros
        // at first.
        if (v.Parcela < 0)
            continue;
        pl.QtdPar = v.Parcelas;
        // A negative down payment becomes 0.
        pl.VlrEnt = ArredondaValor(std::max(0.0, ArredondaValor(v.Entrada, 4)), 2);
        pl.DatPri = TDateTime(hoje.Val + pl.Praide);
        pl.VlrPar = ArredondaValor(v.Parcela, 2);
    }
    // the DAV's own plan, its installments and the grand total
    const TValoresPlano v = PlanoFloor(SomasFloor(isenta), gFloor.PlaParide, gFloor.Cabecalho.PlaPriIde,
                                       gFloor.PlaDe1ide, gFloor.PlaJurtot, gFloor.PlaEntvlr, false);
    const int qtdpar = v.Parcelas;
    const double sinal = ArredondaValor(std::max(0.0, ArredondaValor(v.Entrada, 4)), 2);
    const double vlrpar = ArredondaValor(v.Parcela, 2), vlrdes = ArredondaValor(v.DescAcr, 2);
    const TDateTime datpri = DateOf(TDateTime(hoje.Val + gFloor.PlaPraide));
    // Emptied in each pass, otherwise the installments would pile up from one iteration to the
    // next.
    gFloor.Parcelas.clear();
    // The down payment is a row of its own, placed before the installments and left out when it is
    // zero.
    if (ArredondaValor(sinal, 4) > 0)
        gFloor.Parcelas.push_back({datpri, static_cast<int>(datpri.Val - hoje.Val), sinal, 0});
    TDateTime data = gFloor.DatSeg;
    for (int i = 0; i < qtdpar; ++i) {
        gFloor.Parcelas.push_back({data, static_cast<int>(data.Val - hoje.Val), vlrpar, 0});
        // Each due date is derived from the previous one, starting at DATSEG, so the steps
        // accumulate.
        data = DateOf(Proximo(data));
    }
    double valorParcelas = 0, juros = 0;
    for (const TParcelaFloor& p : gFloor.Parcelas) {
        valorParcelas += p.Valor;
        juros += p.Juros;
    }
    const TCabecalhoPlano& c = gFloor.Cabecalho;
    const double vlrtot = totite + c.TotSub + c.TotVlrIpiFre + juros + gFloor.Frete + vlrdes + c.Servicos;
    // Subtracting the plan's percentage of the items cancels its effect: at -1 percent on 1800
    // this adds 18.
    const double bruto = totite + c.TotSub + c.TotVlrIpiFre + vlrdes - totite * gFloor.PlaDe1ide / 100;
    // The sum has no meaning of its own; it ties the totals and installments to one value the
    // compiler must keep.
    gFloor.Resultado = vlrtot + bruto + valorParcelas;
    benchmark::DoNotOptimize(gFloor.Resultado);
    return true;
}

void RecalculaFloor(benchmark::State& state) {
    // Set here as well as in RecalculaRun, because this benchmark also runs the screen's
    // recalculation as its partner.
    gTela->Precos.FRecalcula = true;
    korvel::test::RunPaired(state, RecalculaFloorUmaVez, RecalculaUmaVez);
    state.counters["parcelas"] = static_cast<double>(gFloor.Parcelas.size());
}

} // namespace

// Each side runs the other before each of its calls, timed by the wall clock.
BENCHMARK(RecalculaFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseManualTime();
BENCHMARK(RecalculaRun)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseManualTime();

int main(int argc, char** argv) {
    // The two names must match the registered benchmarks, since the ratio is looked up by them.
    // Going over the limit is only printed; Roda still returns 0.
    return pedix_bench::Roda(argc, argv, gTela, Prepara, "RecalculaRun", "RecalculaFloor", 2.0);
}
