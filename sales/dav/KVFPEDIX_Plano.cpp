// The DAV screen's payment-plan arithmetic: the values of a plan for the DAV's totals, written into a plan row
// or the header.
#include "platform/data/TDataSet.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TDateTime.h"
#include "sales/dav/EscreveCampo.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/KVFPEDIX.h"
#include "sales/dav/PlanosProduto.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "shared/base/KVUFuncoes.h"

namespace {

// A value of the same type and value as the field holds is not written again.
void Grava(TDataSet& pDados, const std::string& pCampo, const Variant& pValor) {
    // An empty field name means that the caller has no such field in the target, so nothing is
    // looked up or written. CalculeTotaisPlano relies on this for its optional fields.
    if (pCampo.empty())
        return;
    TField& f = pDados.FieldByName(pCampo);
    // A null field never counts as equal, so it is written even with a zero. The types are
    // compared before the values, so values of different types are not tested for equality.
    if (const Variant atual = f.Value(); !atual.IsClear() && atual.VarType() == pValor.VarType() && atual == pValor)
        return;
    f.SetValue(pValor);
}

// A money value the field already holds is not written again (a write repaints what shows the row).
void Grava(TDataSet& pDados, const std::string& pCampo, double pValor) {
    // The argument picks the overload: a plain double lands here, an explicit Variant goes to the
    // one above.
    if (!pCampo.empty())
        EscreveSeMudou(pDados.FieldByName(pCampo), pValor);
}

double Valor(TDataSet& pDados, const std::string& pCampo) {
    return pDados.FieldByName(pCampo).AsFloat();
}

} // namespace

// The divisor depends on the current row of qr_Plano, so that query must stand on the plan being
// calculated before the call.
int TfrmPedix::FazDivide(int n) {
    TDataSet& plano = dmPedix().qr_Plano;
    return DivisorPlano(n, Valor(plano, "PRIIDE"), Valor(plano, "PARIDE"));
}

// Shares ValorJurosPlano with CalcJuros_II; only the last argument differs, false here and true
// there.
double TfrmPedix::CalcJuros(bool pEntrada, double F, int d, double pPromocao, int n, bool JurosTotal, bool EntradaValor,
                            double PercEntrada) {
    return ValorJurosPlano(pEntrada, F, d, pPromocao, n, JurosTotal, EntradaValor, PercEntrada, false);
}

double TfrmPedix::CalcJuros_II(bool pEntrada, double F, int d, double pPromocao, int n, bool JurosTotal,
                               bool EntradaValor, double PercEntrada) {
    return ValorJurosPlano(pEntrada, F, d, pPromocao, n, JurosTotal, EntradaValor, PercEntrada, true);
}

// The down payment is a percentage of items, TOTSUB and TOTVLRIPIFRE together, returned unrounded.
// With 900, 60 and 40 in the totals and PLA_PRIIDE at 30, it is 1000 * 30 / 100 = 300. Plans with
// PLA_JURTOT set give 0.
double TfrmPedix::EntradaIdeal() {
    TDataSet& h = dmPedix().qr_Pedido;
    if (h.FieldByName("PLA_JURTOT").AsBoolean())
        return 0;
    const double v = Valor(h, "TOTITE") + Valor(h, "TOTSUB") + Valor(h, "TOTVLRIPIFRE");
    const double pri = Valor(h, "PLA_PRIIDE");
    // Tested at four decimals so that a floating-point residue in the total or the percentage
    // gives an exact zero.
    if (ArredondaValor(v * pri, 4) == 0)
        return 0;
    return v * pri / 100;
}

// Settles the installment count, gathers the totals, has CalculaValoresPlano compute the values
// and only then writes Destino. With Ideal off, the computed down payment, installment and
// adjustment give way to the header's own. FTotaisPlanoOk goes false first and true last, so an
// early return or an exception leaves it false.
bool TfrmPedix::CalculeTotaisPlano(TDataSet& Destino, bool Desconto, bool UsaPromocao, int PrazoIdeal,
                                   int ParcelasIdeal, double PercEntrada, double PercDescAcr, bool JurosTotal,
                                   bool EntradaValor, const std::string& CampoQtdParcelas,
                                   const std::string& CampoEntrada, const std::string& CampoPrimeiroVencimento,
                                   const std::string& CampoValorParcela, const std::string& CampoDescAcr,
                                   const std::string& CampoTaxa, const std::string& CampoDesconto,
                                   const std::string& CampoAcrescimo, const std::string& CampoServicos, bool Ideal,
                                   bool EntradaArredondada, bool CalculaTotais, const TSomasPlano& Totais) {
    EscreveLogPedido("CalculeTotaisPlano", "1");
    FTotaisPlanoOk = false;
    TdmPedix& dm = dmPedix();
    TDataSet& h = dm.qr_Pedido;

    // The plan's own count is used only for an ideal calculation without FMantemQtdParcelas;
    // otherwise the count already in Destino stands.
    const int n = Ideal && !FMantemQtdParcelas ? ParcelasIdeais(ParcelasIdeal, PercEntrada)
                                               : Destino.FieldByName(CampoQtdParcelas).AsInteger();

    // Works on a copy, so the caller's sums stay as passed; without CalculaTotais they are used
    // unchanged.
    TSomasPlano t = Totais;
    if (CalculaTotais) {
        TotaisItensPlano(t);
        if (UsaPromocao) {
            double itens = t.TotalItens, promocao = t.TotalPromocao;
            TotaisProdutoPromocao(Destino.FieldByName("FILPGT").AsString(), Destino.FieldByName("CODPGT").AsString(),
                                  itens, promocao, true);
            // Only the promotion total is taken back; whatever the call leaves in the local itens
            // is dropped.
            t.TotalPromocao = promocao;
            if (dm.qr_Item.IsEmpty())
                t.TotalItens = t.TotalPromocao = 0;
        }
    }

    TCabecalhoPlano lido;
    // The braces fill the members by position, so the order here must match the declaration of
    // TCabecalhoPlano. The header is read only when cabecalhoPlano_ holds no values.
    if (!cabecalhoPlano_)
        lido = {Valor(h, "VLRSAD"), Valor(h, "VLRFRE"),       Valor(h, "TOTITE"),
                Valor(h, "TOTSUB"), Valor(h, "TOTVLRIPIFRE"), Valor(h, "PLA_PRIIDE")};
    const TCabecalhoPlano& cab = cabecalhoPlano_ ? *cabecalhoPlano_ : lido;

    TParametrosPlano p;
    p.Desconto = Desconto;
    p.Parcelas = n;
    p.PercEntrada = PercEntrada;
    p.PercDescAcr = PercDescAcr;
    p.JurosTotal = JurosTotal;
    p.EntradaValor = EntradaValor;
    p.EntradaArredondada = EntradaArredondada;
    p.Totais = t;
    // The header's services, whatever field name the caller passes.
    (void)CampoServicos;
    p.Servicos = cab.Servicos;
    p.Frete = cab.Frete;
    // Same formula as EntradaIdeal, but over cab, which may come from cabecalhoPlano_. Totals of
    // 500, 0 and 20 at 25 percent give 130.
    if (n != 0 && !JurosTotal)
        p.EntradaPlanejada = (cab.TotIte + cab.TotSub + cab.TotVlrIpiFre) * cab.PlaPriIde / 100;
    p.Divisor = FazDivide(n);
    TValoresPlano v = CalculaValoresPlano(p);

    // The field names are looked up in the header here and in Destino below, so both datasets must
    // have them.
    if (!Ideal) {
        v.Entrada = Valor(h, CampoEntrada);
        v.Parcela = Valor(h, CampoValorParcela);
        v.DescAcr = CampoDescAcr.empty() ? 0 : Valor(h, CampoDescAcr);
    }
    // An adjustment that rounds to zero at four decimals, such as 0.00004, counts as none, and the
    // rate then stays 0.
    const bool semDescAcr = ArredondaValor(v.DescAcr, 4) == 0;
    double taxa = 0;
    if (!CampoTaxa.empty() && !semDescAcr)
        taxa = Valor(h, CampoTaxa);
    double entrada = ArredondaValor(v.Entrada, 4);
    // The ideal due date counts PrazoIdeal days from today; otherwise the date already in Destino
    // is kept, and its time part is dropped on writing.
    const TDateTime vencimento =
        Ideal ? TDateTime(Date() + PrazoIdeal) : Destino.FieldByName(CampoPrimeiroVencimento).AsDateTime();
    if (entrada < 0)
        entrada = 0;

    // Must stay ahead of the first Grava. A negative down payment is only raised to zero, but a
    // negative installment rejects the whole plan.
    if (v.Parcela < 0)
        return false; // the target keeps its values
    // Clears a discount or surcharge left from an earlier plan; when there is an adjustment, these
    // two fields are not touched here.
    if (semDescAcr) {
        Grava(Destino, CampoDesconto, 0.0);
        Grava(Destino, CampoAcrescimo, 0.0);
    }
    Grava(Destino, CampoQtdParcelas, Variant(n));
    Grava(Destino, CampoEntrada, ArredondaValor(entrada, 2));
    Grava(Destino, CampoPrimeiroVencimento, Variant(TDateTime(DateOf(vencimento))));
    Grava(Destino, CampoValorParcela, ArredondaValor(v.Parcela, 2));
    Grava(Destino, CampoDescAcr, ArredondaValor(v.DescAcr, 2));
    Grava(Destino, CampoTaxa, ArredondaValor(taxa, 2));
    FTotaisPlanoOk = true;
    EscreveLogPedido("CalculeTotaisPlano", "2");
    return true;
}

namespace {

// A blank setting and "0" both mean that no reference plan is configured.
bool PlanoReferencia(const std::string& pChave) {
    const std::string plano = Trim(ConfigTexto("Config", pChave));
    return !plano.empty() && plano != "0";
}

} // namespace

// One configured plan is enough to run; all four fields are then written.
void TfrmPedix::CalculaPlan1Plan2() {
    EscreveLogPedido("CalculaPlan1Plan2", "1");
    if (!PlanoReferencia("PlanoPagamento1") && !PlanoReferencia("PlanoPagamento2"))
        return;
    IPlanosProduto& planos = Servico<IPlanosProduto>();
    TDataSet& item = dmPedix().qr_Item;
    std::string filPre, codPre;
    TabelaUtilizada(filPre, codPre);
    // The display labels of the two value fields are inputs of the calculation, so changing a
    // caption changes what is passed.
    const TValoresPlanosReferencia v =
        planos.CalculeTotal(Trim(item.FieldByName("REFPRO").AsString()), filPre, codPre, Sessao().UsuarioFilial,
                            item.FieldByName("VLRPGT1").DisplayLabel(), item.FieldByName("VLRPGT2").DisplayLabel());
    const std::pair<const char*, double> valores[] = {{"VLRPGT1", v.TotalPlano1},
                                                      {"VLRPGT2", v.TotalPlano2},
                                                      {"DES_VLRPGT1", v.TaxaPlano1},
                                                      {"DES_VLRPGT2", v.TaxaPlano2}};
    // The row is left in edit state; posting it is up to the caller.
    if (item.State() != dsEdit && item.State() != dsInsert)
        item.Edit();
    // The fields are read-only to the user, so the lock is lifted just for the write and set again
    // after it.
    for (auto [campo, valor] : valores) {
        TField& f = item.FieldByName(campo);
        f.SetReadOnly(false);
        f.SetValue(valor);
        f.SetReadOnly(true);
    }
}
