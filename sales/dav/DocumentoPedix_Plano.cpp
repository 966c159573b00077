// The DAV document's plan: an item's totals under the workstation's two reference plans, the plan's recalculation
// over the plan list and the header, the payment-plan arithmetic that writes a plan's values into a plan row or
// the header, the header's plan, the plan's change (DoMudouPlano) and the repricing of every item.
#include "sales/dav/DocumentoPedix.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDataSet.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TDateTime.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/ChavePlano.h"
#include "sales/dav/EscreveCampo.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/KVFPEDIX_Log.h"
#include "sales/dav/PlanosProduto.h"
#include "sales/dav/ServicosDav.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/Sessao.h"
#include "shared/base/KVUFuncoes.h"

#include <algorithm>

namespace {

// Blank text, spaces and "0" all count as no reference plan.
bool PlanoReferencia(const std::string& pChave) {
    const std::string plano = Trim(ConfigTexto("Config", pChave));
    return !plano.empty() && plano != "0";
}

} // namespace

// Gets the current item's totals under the two reference plans from the plan service and writes
// them into four fields. One configured plan is enough to go on; with none the item is not
// touched. The row is left in edit, not posted.
void TDocumentoPedix::CalculaPlan1Plan2() {
    EscreveLogPedido("CalculaPlan1Plan2", "1");
    if (!PlanoReferencia("PlanoPagamento1") && !PlanoReferencia("PlanoPagamento2"))
        return;
    IPlanosProduto& planos = Servico<IPlanosProduto>();
    TDataSet& item = Dados().qr_Item;
    std::string filPre, codPre;
    TabelaUtilizada(filPre, codPre);
    // The display labels of VLRPGT1 and VLRPGT2 are arguments of the calculation, so a change to
    // those captions reaches the service.
    const TValoresPlanosReferencia v =
        planos.CalculeTotal(Trim(item.FieldByName("REFPRO").AsString()), filPre, codPre, Sessao().UsuarioFilial,
                            item.FieldByName("VLRPGT1").DisplayLabel(), item.FieldByName("VLRPGT2").DisplayLabel());
    const std::pair<const char*, double> valores[] = {{"VLRPGT1", v.TotalPlano1},
                                                      {"VLRPGT2", v.TotalPlano2},
                                                      {"DES_VLRPGT1", v.TaxaPlano1},
                                                      {"DES_VLRPGT2", v.TaxaPlano2}};
    EnsureEditing(item);
    for (auto [campo, valor] : valores) {
        // These fields are left read-only, so the lock is lifted for the write and set again after
        // it.
        TField& f = item.FieldByName(campo);
        f.SetReadOnly(false);
        f.SetValue(valor);
        f.SetReadOnly(true);
    }
}

namespace {

using campos_linha::Numero;

// The field of a plan row or the header: the one found, or by its name; null for none.
TField* CampoDoPlano(TDataSet& pDados, const TDocumentoPedix::TCampoPlano& pCampo) {
    // A field that was named but not found goes on to FieldByName. An empty name means the caller
    // does not want that value, and both forms of Grava then do nothing.
    if (pCampo.Campo)
        return pCampo.Campo;
    return pCampo.Nome.empty() ? nullptr : &pDados.FieldByName(pCampo.Nome);
}

// A value of the same type and value as the field holds is not written again; the row goes into edit only for a
// write.
void Grava(TDataSet& pDados, const TDocumentoPedix::TCampoPlano& pCampo, const Variant& pValor) {
    TField* f = CampoDoPlano(pDados, pCampo);
    if (!f)
        return;
    // Declared outside the condition so that a reference returned by FieldValueRef may point into
    // it while the comparison runs.
    Variant copia;
    if (const Variant& atual = pDados.FieldValueRef(*f, copia);
        !atual.IsClear() && atual.VarType() == pValor.VarType() && atual == pValor)
        return;
    // Reached for an empty field, another type or another value. A field holding 3 as a floating
    // value is still written when pValor is the integer 3.
    EnsureEditing(pDados);
    f->SetValue(pValor);
}

// A money value the field already holds is not written again (a write repaints what shows the row).
void Grava(TDataSet& pDados, const TDocumentoPedix::TCampoPlano& pCampo, double pValor) {
    // This form takes plain doubles. The instalment count and the due date are wrapped in a
    // Variant by the callers, which sends them to the form above.
    if (TField* f = CampoDoPlano(pDados, pCampo))
        EscreveSeMudou(*f, pValor);
}

// The field read: the one found, or by its name (an unknown name is an error).
TField& CampoLido(TDataSet& pDados, const TDocumentoPedix::TCampoPlano& pCampo) {
    return pCampo.Campo ? *pCampo.Campo : pDados.FieldByName(pCampo.Nome);
}

// A value of the header by the name of a field of Destino: the field found when Destino is the header.
double ValorCabecalho(TDataSet& pCabecalho, TDataSet& pDestino, const TDocumentoPedix::TCampoPlano& pCampo) {
    // The pointer found belongs to Destino, so it serves for the header only when both are the
    // same dataset. For a plan row the header's field is looked up by name.
    TField* f = &pCabecalho == &pDestino ? pCampo.Campo : nullptr;
    return (f ? *f : pCabecalho.FieldByName(pCampo.Nome)).AsFloat();
}

// The order counts: FazDivide passes f[0] as the entry percentage and f[1] as the plan's number of
// instalments.
constexpr const char* kCamposDivisor[] = {"PRIIDE", "PARIDE"};

} // namespace

int TDocumentoPedix::FazDivide(int n) {
    // The values come from the current row of the plan list, so the cursor must be on the plan
    // being calculated.
    TField* const* f = Lembra(camposDivisor_, Dados().qr_Plano, kCamposDivisor);
    return DivisorPlano(n, f[0]->AsFloat(), f[1]->AsFloat());
}

double TDocumentoPedix::CalcJuros(bool pEntrada, double F, int d, double pPromocao, int n, bool JurosTotal,
                                  bool EntradaValor, double PercEntrada) {
    // CalcJuros and CalcJuros_II share ValorJurosPlano and differ only in its last argument, false
    // here and true there.
    return ValorJurosPlano(pEntrada, F, d, pPromocao, n, JurosTotal, EntradaValor, PercEntrada, false);
}

double TDocumentoPedix::CalcJuros_II(bool pEntrada, double F, int d, double pPromocao, int n, bool JurosTotal,
                                     bool EntradaValor, double PercEntrada) {
    return ValorJurosPlano(pEntrada, F, d, pPromocao, n, JurosTotal, EntradaValor, PercEntrada, true);
}

// The entry asked for by the header's plan, as a percentage of three totals. With TOTITE 900,
// TOTSUB 60, TOTVLRIPIFRE 40 and PLA_PRIIDE 20, v is 1000 and the result 200. A plan with
// PLA_JURTOT gives 0.
double TDocumentoPedix::EntradaIdeal() {
    TDataSet& h = Dados().qr_Pedido;
    if (h.FieldByName("PLA_JURTOT").AsBoolean())
        return 0;
    const double v = Numero(h, "TOTITE") + Numero(h, "TOTSUB") + Numero(h, "TOTVLRIPIFRE");
    const double pri = Numero(h, "PLA_PRIIDE");
    if (ArredondaValor(v * pri, 4) == 0)
        return 0;
    return v * pri / 100;
}

TDocumentoPedix::TCamposPlano
TDocumentoPedix::CamposPlano(TDataSet& Destino, const std::string& CampoQtdParcelas, const std::string& CampoEntrada,
                             const std::string& CampoPrimeiroVencimento, const std::string& CampoValorParcela,
                             const std::string& CampoDescAcr, const std::string& CampoTaxa,
                             const std::string& CampoDesconto, const std::string& CampoAcrescimo) {
    // FindField gives null for a name the dataset does not have, so nothing fails here. The name
    // is kept beside the pointer for a later lookup.
    const auto campo = [&](const std::string& nome) {
        return TCampoPlano{nome, nome.empty() ? nullptr : Destino.FindField(nome)};
    };
    // The order must follow the members of TCamposPlano. FILPGT and CODPGT have the same names in
    // the plan list and in the header, so they need no parameter.
    return {campo(CampoQtdParcelas), campo(CampoEntrada), campo(CampoPrimeiroVencimento), campo(CampoValorParcela),
            campo(CampoDescAcr),     campo(CampoTaxa),    campo(CampoDesconto),           campo(CampoAcrescimo),
            campo("FILPGT"),         campo("CODPGT")};
}

bool TDocumentoPedix::CalculeTotaisPlano(TDataSet& Destino, bool Desconto, bool UsaPromocao, int PrazoIdeal,
                                         int ParcelasIdeal, double PercEntrada, double PercDescAcr, bool JurosTotal,
                                         bool EntradaValor, const std::string& CampoQtdParcelas,
                                         const std::string& CampoEntrada, const std::string& CampoPrimeiroVencimento,
                                         const std::string& CampoValorParcela, const std::string& CampoDescAcr,
                                         const std::string& CampoTaxa, const std::string& CampoDesconto,
                                         const std::string& CampoAcrescimo, const std::string& CampoServicos,
                                         bool Ideal, bool EntradaArredondada, bool CalculaTotais,
                                         const TSomasPlano& Totais) {
    // The header's services, whatever field name the caller passes.
    (void)CampoServicos;
    // This form finds the fields by name on each call and hands over to the one that takes
    // TCamposPlano. A walk over many rows should find them once with CamposPlano, as CalculaPlano
    // does.
    return CalculeTotaisPlano(Destino, Desconto, UsaPromocao, PrazoIdeal, ParcelasIdeal, PercEntrada, PercDescAcr,
                              JurosTotal, EntradaValor,
                              CamposPlano(Destino, CampoQtdParcelas, CampoEntrada, CampoPrimeiroVencimento,
                                          CampoValorParcela, CampoDescAcr, CampoTaxa, CampoDesconto, CampoAcrescimo),
                              Ideal, EntradaArredondada, CalculaTotais, Totais);
}

// Gathers the sums, the header's values and the plan's terms into TParametrosPlano and leaves the
// arithmetic to CalculaValoresPlano. It stores no result in Destino, so ValoresIdeaisPedido can
// use it for a mere comparison.
TValoresPlano TDocumentoPedix::ValoresPlano(TDataSet& Destino, const TCamposPlano& Campos, bool Desconto,
                                            bool UsaPromocao, int n, bool DoPlano, double PercEntrada,
                                            double PercDescAcr, bool JurosTotal, bool EntradaValor,
                                            bool EntradaArredondada, bool CalculaTotais, const TSomasPlano& Totais,
                                            int Divisor) {
    TdmPedix& dm = Dados();
    TDataSet& h = dm.qr_Pedido;
    TSomasPlano t = Totais;
    if (CalculaTotais) {
        TotaisItensPlano(t);
        if (UsaPromocao) {
            // Both variables go by reference, but only the promotion total is taken back;
            // t.TotalItens stays as TotaisItensPlano left it.
            double itens = t.TotalItens, promocao = t.TotalPromocao;
            TotaisProdutoPromocao(CampoLido(Destino, Campos.FilPgt).AsString(),
                                  CampoLido(Destino, Campos.CodPgt).AsString(), itens, promocao, true);
            t.TotalPromocao = promocao;
            if (dm.qr_Item.IsEmpty())
                t.TotalItens = t.TotalPromocao = 0;
        }
    }

    TCabecalhoPlano lido;
    // cabecalhoPlano_ is set while CalculaPlano walks the plan list, so the header is read once
    // for all the rows. In other calls it is read here. lido lives outside the branch because cab
    // refers to it until the end.
    if (!cabecalhoPlano_)
        lido = {Numero(h, "VLRSAD"), Numero(h, "VLRFRE"),       Numero(h, "TOTITE"),
                Numero(h, "TOTSUB"), Numero(h, "TOTVLRIPIFRE"), Numero(h, "PLA_PRIIDE")};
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
    p.Servicos = cab.Servicos;
    p.Frete = cab.Frete;
    // The planned entry uses the header's PLA_PRIIDE, not PercEntrada: totals of 1000 at 20 give
    // 200. With no instalments or with JurosTotal the member keeps its default.
    if (n != 0 && !JurosTotal)
        p.EntradaPlanejada = (cab.TotIte + cab.TotSub + cab.TotVlrIpiFre) * cab.PlaPriIde / 100;
    p.Divisor = Divisor;
    p.ParcelasDoPlano = DoPlano;
    return CalculaValoresPlano(p);
}

// Calculates one plan and writes it into Destino, a plan row or the header. With Ideal the plan's
// terms decide the values; without it the amounts and the first due date already there are kept
// and only normalised.
bool TDocumentoPedix::CalculeTotaisPlano(TDataSet& Destino, bool Desconto, bool UsaPromocao, int PrazoIdeal,
                                         int ParcelasIdeal, double PercEntrada, double PercDescAcr, bool JurosTotal,
                                         bool EntradaValor, const TCamposPlano& Campos, bool Ideal,
                                         bool EntradaArredondada, bool CalculaTotais, const TSomasPlano& Totais) {
    EscreveLogPedido("CalculeTotaisPlano", "1");
    // Lowered first and raised after the last write, so a refusal or an exception leaves it false.
    FTotaisPlanoOk = false;
    TDataSet& h = Dados().qr_Pedido;

    // FMantemQtdParcelas keeps the instalment count found in the target even in an ideal
    // calculation. The entry, the instalment value and the due date still come from the
    // calculation.
    const bool doPlano = Ideal && !FMantemQtdParcelas;
    const int n =
        doPlano ? ParcelasIdeais(ParcelasIdeal, PercEntrada) : CampoLido(Destino, Campos.QtdParcelas).AsInteger();
    // When the header is the target, the divisor uses its PLA_PARIDE; for a plan row FazDivide
    // reads the current row of the list.
    TValoresPlano v =
        ValoresPlano(Destino, Campos, Desconto, UsaPromocao, n, doPlano, PercEntrada, PercDescAcr, JurosTotal,
                     EntradaValor, EntradaArredondada, CalculaTotais, Totais,
                     &Destino == &h ? DivisorPlano(n, PercEntrada, Numero(h, "PLA_PARIDE")) : FazDivide(n));

    if (!Ideal) {
        // The calculated amounts give way to those already in the header, while v.Parcelas remains
        // the result of the calculation.
        v.Entrada = ValorCabecalho(h, Destino, Campos.Entrada);
        v.Parcela = ValorCabecalho(h, Destino, Campos.ValorParcela);
        v.DescAcr = Campos.DescAcr.Nome.empty() ? 0 : ValorCabecalho(h, Destino, Campos.DescAcr);
    }
    const bool semDescAcr = ArredondaValor(v.DescAcr, 4) == 0;
    double taxa = 0;
    // The rate is not calculated here: the header's value is rounded and written back, or replaced
    // by 0 when there is neither discount nor surcharge.
    if (!Campos.Taxa.Nome.empty() && !semDescAcr)
        taxa = ValorCabecalho(h, Destino, Campos.Taxa);
    double entrada = ArredondaValor(v.Entrada, 4);
    const TDateTime vencimento = Ideal ? TDateTime((hojePlano_ ? *hojePlano_ : Date()) + PrazoIdeal)
                                       : CampoLido(Destino, Campos.PrimeiroVencimento).AsDateTime();
    if (entrada < 0)
        entrada = 0;

    // Tested before the first Grava, so a plan with a negative instalment is refused whole and no
    // target field is left half updated.
    if (v.Parcela < 0)
        return false; // the target keeps its values
    if (semDescAcr) {
        // A difference of 0.00004 rounds to zero and clears both sides. For any other difference
        // in the header, CalculaPlano fills the two fields by the sign of VLRDES.
        Grava(Destino, Campos.Desconto, 0.0);
        Grava(Destino, Campos.Acrescimo, 0.0);
    }
    Grava(Destino, Campos.QtdParcelas, Variant(v.Parcelas));
    Grava(Destino, Campos.Entrada, ArredondaValor(entrada, 2));
    Grava(Destino, Campos.PrimeiroVencimento, Variant(TDateTime(DateOf(vencimento))));
    Grava(Destino, Campos.ValorParcela, ArredondaValor(v.Parcela, 2));
    Grava(Destino, Campos.DescAcr, ArredondaValor(v.DescAcr, 2));
    Grava(Destino, Campos.Taxa, ArredondaValor(taxa, 2));
    FTotaisPlanoOk = true;
    EscreveLogPedido("CalculeTotaisPlano", "2");
    return true;
}

// The form used by the walk in CalculaPlano: the terms come from the copy in Plano, so the row
// itself is visited only when what it shows must change. It repeats the parameter setup of
// ValoresPlano, and a change to one setup has to be made in the other.
bool TDocumentoPedix::CalculeTotaisPlano(TDataSet& Destino, int pLinha, TPlanoLido& Plano, const TCamposPlano& Campos,
                                         const TSomasPlano& Totais) {
    EscreveLogPedido("CalculeTotaisPlano", "1");
    FTotaisPlanoOk = false;
    TDataSet& h = Dados().qr_Pedido;
    TCabecalhoPlano lido;
    if (!cabecalhoPlano_)
        lido = {Numero(h, "VLRSAD"), Numero(h, "VLRFRE"),       Numero(h, "TOTITE"),
                Numero(h, "TOTSUB"), Numero(h, "TOTVLRIPIFRE"), Numero(h, "PLA_PRIIDE")};
    const TCabecalhoPlano& cab = cabecalhoPlano_ ? *cabecalhoPlano_ : lido;

    const int n = ParcelasIdeais(Plano.Paride, Plano.Priide);
    TParametrosPlano p;
    p.Parcelas = n;
    p.PercEntrada = Plano.Priide;
    p.PercDescAcr = Plano.De1ide;
    p.JurosTotal = Plano.Jurtot;
    p.EntradaValor = Plano.Entvlr;
    p.EntradaArredondada = true;
    p.Totais = Totais;
    p.Servicos = cab.Servicos;
    p.Frete = cab.Frete;
    if (n != 0 && !Plano.Jurtot)
        p.EntradaPlanejada = (cab.TotIte + cab.TotSub + cab.TotVlrIpiFre) * cab.PlaPriIde / 100;
    // ParideValor is PARIDE read as a floating value, the way FazDivide reads it, so both forms
    // work with the same divisor.
    p.Divisor = DivisorPlano(n, Plano.Priide, Plano.ParideValor);
    p.ParcelasDoPlano = true;
    const TValoresPlano v = CalculaValoresPlano(p);
    if (v.Parcela < 0) {
        // With Mostra off, the next accepted calculation writes the row again instead of relying
        // on values remembered from before the refusal.
        Plano.Mostra = false;
        return false; // the row keeps its values
    }
    const bool semDescAcr = ArredondaValor(v.DescAcr, 4) == 0;
    // Rounded to four places, cut at zero and then rounded to two: -0.5 gives 0 and 12.3456 gives
    // 12.35.
    const double entrada = ArredondaValor(std::max(0.0, ArredondaValor(v.Entrada, 4)), 2);
    const TDateTime vencimento(DateOf(TDateTime((hojePlano_ ? *hojePlano_ : Date()) + Plano.Praide)));
    const double parcela = ArredondaValor(v.Parcela, 2);
    // Values equal to the ones the row was last found or made to show are there still.
    const bool soLista = Campos.DescAcr.Nome.empty() && Campos.Taxa.Nome.empty() && Campos.Desconto.Nome.empty() &&
                         Campos.Acrescimo.Nome.empty();
    // Plano does not remember the discount, surcharge and rate, so the shortcut needs those fields
    // to be unnamed. Then an equal count, entry, instalment and date mean no write and no cursor
    // move.
    if (!(soLista && Plano.Mostra && Plano.QtdPar == v.Parcelas && Plano.VlrEnt == entrada && Plano.VlrPar == parcela &&
          Plano.DatPri.Val == vencimento.Val)) {
        // Grava writes to the current row, so the cursor must reach pLinha, counted from 1, before
        // the first write.
        if (Destino.RecNo() != pLinha)
            Destino.SetRecNo(pLinha);
        if (semDescAcr) {
            Grava(Destino, Campos.Desconto, 0.0);
            Grava(Destino, Campos.Acrescimo, 0.0);
        }
        Grava(Destino, Campos.QtdParcelas, Variant(v.Parcelas));
        Grava(Destino, Campos.Entrada, entrada);
        Grava(Destino, Campos.PrimeiroVencimento, Variant(vencimento));
        Grava(Destino, Campos.ValorParcela, parcela);
        Grava(Destino, Campos.DescAcr, ArredondaValor(v.DescAcr, 2));
        const double taxa = !Campos.Taxa.Nome.empty() && !semDescAcr ? ValorCabecalho(h, Destino, Campos.Taxa) : 0.0;
        Grava(Destino, Campos.Taxa, ArredondaValor(taxa, 2));
        // Remembered after the writes: if one of them throws, Plano does not take values that the
        // row may not show.
        Plano.Mostra = true;
        Plano.QtdPar = v.Parcelas;
        Plano.VlrEnt = entrada;
        Plano.VlrPar = parcela;
        Plano.DatPri = vencimento;
    }
    FTotaisPlanoOk = true;
    EscreveLogPedido("CalculeTotaisPlano", "2");
    return true;
}

// The values the header would get from its plan alone. The arguments match those CalculaPlano
// passes for the header when Precos.FRecalcula is on, and they must stay in step, or
// DivisaoIdealDoPlano would report differences that nobody made.
TValoresPlano TDocumentoPedix::ValoresIdeaisPedido() {
    TDataSet& h = Dados().qr_Pedido;
    const int paride = h.FieldByName("PLA_PARIDE").AsInteger();
    const double priide = Numero(h, "PLA_PRIIDE");
    const int n = ParcelasIdeais(paride, priide);
    // No value field is named because nothing is written. ValoresPlano needs just FILPGT and
    // CODPGT, which CamposPlano adds by itself.
    const TCamposPlano campos = CamposPlano(h, "", "", "", "", "", "", "", "");
    return ValoresPlano(h, campos, false, true, n, true, priide, Numero(h, "PLA_DE1IDE"),
                        Logico(h.FieldByName("PLA_JURTOT")), Logico(h.FieldByName("PLA_ENTVLR")), false, true, {},
                        DivisorPlano(n, priide, Numero(h, "PLA_PARIDE")));
}

// Tells whether the header still holds its plan's own division. Amounts are compared at two
// places, so 33.333 and 33.33 are equal, and a negative entry counts as 0, the way
// CalculeTotaisPlano stores it.
bool TDocumentoPedix::DivisaoIdealDoPlano() {
    TdmPedix& dm = Dados();
    TDataSet& h = dm.qr_Pedido;
    if (!h.Active() || h.IsEmpty())
        return false;
    const TValoresPlano v = ValoresIdeaisPedido();
    const auto r2 = [](double x) { return ArredondaValor(x, 2); };
    const TDateTime primeira = DateOf(TDateTime(Date() + h.FieldByName("PLA_PRAIDE").AsInteger()));
    if (v.Parcela < 0 || h.FieldByName("QTDPAR").AsInteger() != v.Parcelas ||
        r2(Numero(h, "SINAL")) != r2(std::max(0.0, v.Entrada)) || r2(Numero(h, "VLRPAR")) != r2(v.Parcela) ||
        DateOf(h.FieldByName("DATPRI").AsDateTime()).Val != primeira.Val)
        return false;
    // The schedule is still the one built from those values: no due date moved, no flexible interest.
    TDataSet& parcelas = dm.qr_Parcelas;
    bool comoGerada = true;
    // With the schedule closed there is no row to contradict the header, and the answer stays
    // true.
    if (parcelas.Active()) {
        TField &datven = parcelas.FieldByName("DATVEN"), &datori = parcelas.FieldByName("DATORI"),
               &jurpar = parcelas.FieldByName("JURPAR");
        // Records count from 1, and the walk ends at the first row whose due date or interest
        // differs.
        for (int r = 1; r <= parcelas.RecordCount() && comoGerada; ++r)
            parcelas.ReadRecord(r, [&] {
                comoGerada = DateOf(datven.AsDateTime()).Val == DateOf(datori.AsDateTime()).Val &&
                             ArredondaValor(jurpar.AsFloat(), 4) == 0;
            });
    }
    return comoGerada;
}

// Works in stages: the item totals, each row of the plan list, then the header and its
// instalments. Without FPlanoPendente it returns before any of them, so repeated calls do not
// repeat the work.
void TDocumentoPedix::CalculaPlano() {
    const TLogPedixLido log;
    FJurosFlexRecusado = false;
    EscreveLogPedido("CalculaPlano", "1");
    if (!FPlanoPendente) {
        EscreveLogPedido("CalculaPlano", "10");
        return;
    }
    EscreveLogPedido("CalculaPlano", "2");
    TdmPedix& dm = Dados();
    TDataSet &planos = dm.qr_Plano, &h = dm.qr_Pedido;
    CalculeTotal("", ReferenciaRepetida);
    // Whatever step fails, the grand total is computed and nothing stays pending.
    struct TFim {
        TDocumentoPedix& t;
        void operator()() {
            // Cleared before TotalGeralPedido, so a CalculaPlano reached from there would return
            // at once.
            t.FPlanoPendente = false;
            t.TotalGeralPedido();
        }
    } fim{*this};
    try {
        EscreveLogPedido("CalculaPlano", "3");
        EscreveLogPedido("CalculaPlano", "4");
        bool semPasseio = false;
        {
            // The item sums read the rows without moving the item cursor: only the plan list is walked.
            TControlesDesligados desligaPlanos(planos);
            EscreveLogPedido("CalculaPlano", "5");
            TSomasPlano somas;
            TotaisItensPlano(somas);
            const TCabecalhoPlano cabecalho{Numero(h, "VLRSAD"), Numero(h, "VLRFRE"),       Numero(h, "TOTITE"),
                                            Numero(h, "TOTSUB"), Numero(h, "TOTVLRIPIFRE"), Numero(h, "PLA_PRIIDE")};
            // One date serves the whole walk, so rows calculated on either side of midnight still
            // count from the same day.
            const TDateTime hoje = Date();
            struct TCabecalhoFixo {
                // These are references to the two members, so the destructor sets the members back
                // to null on any exit, an exception included. Otherwise later calculations would
                // read through pointers to locals that are gone.
                const TCabecalhoPlano*& c;
                const TDateTime*& d;
                ~TCabecalhoFixo() {
                    c = nullptr;
                    d = nullptr;
                }
            } fixo{cabecalhoPlano_, hojePlano_};
            // cabecalho and hoje are declared before fixo and therefore outlive it: the pointers
            // are cleared before their targets are destroyed.
            cabecalhoPlano_ = &cabecalho;
            hojePlano_ = &hoje;
            // The plan row's fields, found once for the whole list.
            const TCamposPlano campos =
                CamposPlano(planos, "PED_QTDPAR", "PED_VLRENT", "PED_DATPRI", "PED_VLRPAR", "", "", "", "");
            // A row goes into edit only when one of its values changes.
            const auto assenta = [&planos] {
                if (!IsEditing(planos))
                    return;
                // Cancel closes an edit state in which nothing was changed, such as the one Edit()
                // opens below when the plan's values stay equal.
                if (planos.Modified())
                    planos.Post();
                else
                    planos.Cancel();
            };
            // Rows that gave no notice since the last walk are not read again; the list keeps its row order
            // through a post only unfiltered and in its natural order.
            const bool guarda = !FMantemQtdParcelas && !planos.Filtered() && planos.IndexFieldNames().empty();
            TPlanosLidos* lidos = planosLidos_ ? &*planosLidos_ : nullptr;
            // Any mismatch discards the copy for this run: another dataset, a change since Conta
            // was taken, other fields or another row count. The copy goes by position, so a stale
            // one could put one plan's values on another's row.
            if (!(guarda && lidos && planos.State() == dsBrowse && MesmoDataSet(lidos->Lista, planos.Liveness()) &&
                  lidos->Conta == planos.ChangeCount() && lidos->Versao == planos.FieldsVersion() &&
                  lidos->Planos.size() == static_cast<size_t>(planos.RecordCount())))
                lidos = nullptr;
            if (lidos) {
                for (size_t i = 0; i < lidos->Planos.size(); ++i) {
                    // Entry i of the copy is record i + 1. The cursor moves only for rows that are
                    // written, so it need not end at the last row as a full walk does; semPasseio
                    // tells the step below.
                    CalculeTotaisPlano(planos, static_cast<int>(i) + 1, lidos->Planos[i], campos, somas);
                    assenta();
                }
                semPasseio = true;
            } else {
                // Dropped before the walk, so a failure halfway does not leave an old copy in use.
                planosLidos_.reset();
                TPlanosLidos novos;
                planos.First();
                TField &praide = planos.FieldByName("PRAIDE"), &paride = planos.FieldByName("PARIDE"),
                       &priide = planos.FieldByName("PRIIDE"), &de1ide = planos.FieldByName("DE1IDE"),
                       &jurtot = planos.FieldByName("JURTOT"), &entvlr = planos.FieldByName("ENTVLR");
                for (; !planos.Eof(); planos.Next()) {
                    if (FMantemQtdParcelas) {
                        // The instalment count to keep is in the row itself, so this branch uses
                        // the form that reads it from the target. Nothing is added to novos, and
                        // guarda is false here too.
                        planos.Edit();
                        CalculeTotaisPlano(planos, false, true, praide.AsInteger(), paride.AsInteger(),
                                           priide.AsFloat(), de1ide.AsFloat(), Logico(jurtot), Logico(entvlr), campos,
                                           true, true, false, somas);
                    } else {
                        TPlanoLido lido;
                        lido.Praide = praide.AsInteger();
                        lido.Paride = paride.AsInteger();
                        lido.ParideValor = paride.AsFloat();
                        lido.Priide = priide.AsFloat();
                        lido.De1ide = de1ide.AsFloat();
                        lido.Jurtot = Logico(jurtot);
                        lido.Entvlr = Logico(entvlr);
                        CalculeTotaisPlano(planos, planos.RecNo(), lido, campos, somas);
                        // Stored after the calculation, because the call also fills in what the
                        // row now shows.
                        novos.Planos.push_back(lido);
                    }
                    assenta();
                }
                if (guarda && planos.State() == dsBrowse) {
                    novos.Lista = planos.Liveness();
                    novos.Versao = planos.FieldsVersion();
                    planosLidos_ = std::move(novos);
                }
            }
            EscreveLogPedido("CalculaPlano", "6");
        }
        EscreveLogPedido("CalculaPlano", "7");
        {
            {
                TControlesDesligados desligaPlanos(planos);
                if (!planos.Locate("FILCODPLA", h.FieldByName("FILCODPLA").Value()) && semPasseio)
                    planos.Last(); // where the walk would have left it
            }
            // Taken after this method's own posts and positioning. An earlier count could make the
            // copy look outdated on the next run.
            if (planosLidos_)
                planosLidos_->Conta = planos.ChangeCount();
            EscreveLogPedido("CalculaPlano", "8");
            EnsureEditing(h);
            // The header's fields are found again when the dataset or its field list has changed,
            // since the kept pointers belong to the earlier ones.
            if (!camposCabecalhoPlano_ || !MesmoDataSet(camposCabecalhoPlano_->DataSet, h.Liveness()) ||
                camposCabecalhoPlano_->Versao != h.FieldsVersion())
                camposCabecalhoPlano_ =
                    TCamposCabecalhoPlano{h.Liveness(), h.FieldsVersion(),
                                          CamposPlano(h, "QTDPAR", "SINAL", "DATPRI", "VLRPAR", "VLRDES", "TAXDES",
                                                      "VLRDES_DESC", "VLRDES_ACRE")};
            // Precos.FRecalcula goes in as Ideal: on, the header takes the plan's terms; off, it
            // keeps its amounts and due date. The sums are calculated again here with the
            // promotion, which somas did not go through.
            CalculeTotaisPlano(
                h, false, true, h.FieldByName("PLA_PRAIDE").AsInteger(), h.FieldByName("PLA_PARIDE").AsInteger(),
                Numero(h, "PLA_PRIIDE"), Numero(h, "PLA_DE1IDE"), Logico(h.FieldByName("PLA_JURTOT")),
                Logico(h.FieldByName("PLA_ENTVLR")), camposCabecalhoPlano_->Campos, Precos.FRecalcula, false, true, {});
            EnsureEditing(h);
            for (const char* campo : {"SINAL", "QTDPAR", "VLRPAR", "VLRDES", "TAXDES"}) {
                // The OLD_ fields are brought level with the calculated values, so a later
                // difference shows a change made after this point.
                TField& antigo = h.FieldByName(std::string("OLD_") + campo);
                const Variant valor = h.FieldByName(campo).Value();
                if (!(antigo.Value() == valor))
                    antigo.SetValue(valor);
            }
            // VLRDES is signed: 5.00 is a surcharge and goes to VLRDES_ACRE, while -5.00 puts 5.00
            // in VLRDES_DESC, with the opposite side cleared. Zero needs nothing here, as
            // CalculeTotaisPlano clears both value fields.
            const double vlrdes = Numero(h, "VLRDES");
            if (ArredondaValor(vlrdes, 4) > 0) {
                EscreveSeMudou(h.FieldByName("VLRDES_ACRE"), vlrdes);
                EscreveSeMudou(h.FieldByName("VLRDES_DESC"), 0.0);
                EscreveSeMudou(h.FieldByName("TAXDES_DESC"), 0.0);
            } else if (ArredondaValor(vlrdes, 4) < 0) {
                EscreveSeMudou(h.FieldByName("VLRDES_DESC"), -vlrdes);
                EscreveSeMudou(h.FieldByName("VLRDES_ACRE"), 0.0);
                EscreveSeMudou(h.FieldByName("TAXDES_ACRE"), 0.0);
            }
            // Comes after the header's count, entry, instalment value and date are settled. The
            // first argument is false when the user's instalment count is being kept.
            GeraParcelas(Precos.FRecalcula && !FMantemQtdParcelas, false, false, false);
        }
        EscreveLogPedido("CalculaPlano", "9");
    } catch (...) {
        // Called by hand on both exits and not from a destructor: an exception thrown by
        // TotalGeralPedido during unwinding would end the program.
        fim();
        throw;
    }
    fim();
    EscreveLogPedido("CalculaPlano", "10");
}

void TDocumentoPedix::TotaisProdutoPromocao(const std::string& FILPGT, const std::string& CODPGT, double& TotalItens,
                                            double& TotalPromocao, bool Recalcula) {
    Precos.TotaisProdutoPromocao(FILPGT, CODPGT, TotalItens, TotalPromocao, Recalcula);
}

namespace {

// Plan columns and the header fields AtualizaPlano copies them into, in its sequence.
constexpr std::pair<const char*, const char*> kCopiaPlano[] = {
    {"FILPGT", "FILPGT"},     {"CODPGT", "CODPGT"},     {"CATEG1", "PLACT1"},     {"CATEG2", "PLACT2"},
    {"CATEG3", "PLACT3"},     {"DESPGT", "PLA_DESPGT"}, {"PRAIDE", "PLA_PRAIDE"}, {"PARIDE", "PLA_PARIDE"},
    {"PRIIDE", "PLA_PRIIDE"}, {"DE1IDE", "PLA_DE1IDE"}, {"JURTOT", "PLA_JURTOT"}, {"PREINF", "PLA_PREINF"},
    {"FLGESP", "PLA_FLGESP"}, {"ENTVLR", "PLA_ENTVLR"}, {"PRIMIN", "PLA_PRIMIN"}, {"PRIMAX", "PLA_PRIMAX"},
    {"PARMIN", "PLA_PARMIN"}, {"PARMAX", "PLA_PARMAX"}, {"DE1MIN", "PLA_DE1MIN"}, {"DE1MAX", "PLA_DE1MAX"},
    {"VLRMIN", "PLA_VLRMIN"}, {"VLRMAX", "PLA_VLRMAX"}, {"DATMIN", "PLA_DATMIN"}, {"DATMAX", "PLA_DATMAX"},
    {"PRAMIN", "PLA_PRAMIN"}, {"PRAMAX", "PLA_PRAMAX"}, {"PZOMAX", "PLA_PZOMAX"}, {"PZOMIN", "PLA_PZOMIN"},
    {"JURFLX", "PLA_JURFLX"}, {"INDDES", "PLA_INDDES"},
};

double R4Campo(TDataSet& d, const char* campo) {
    return ArredondaValor(d.FieldByName(campo).AsFloat(), 4);
}

// An empty limit is the zero date; the limits count by whole days.
TDateTime Limite(TDataSet& plano, const char* campo) {
    // An empty DATMIN therefore lies in the past and does not hold a plan back, while an empty
    // DATMAX lies before today and leads AtualizaPlano to ask.
    TField& f = plano.FieldByName(campo);
    return f.IsNull() ? TDateTime(0) : DateOf(f.AsDateTime());
}

} // namespace

// Copies the chosen plan into the header and, unless SemRecalculo is set, reprices the items and
// recalculates. It returns false only when the user declines an expired plan; a plan code without
// a row throws.
bool TDocumentoPedix::AtualizaPlano(bool SemRecalculo) {
    EscreveLogPedido("AtualizaPlano", "1");
    FJurosFlexRecusado = false;
    if (ConfigTexto("Config", "Modulo") != "O")
        return true;
    TDataSet& h = Dados().qr_Pedido;
    if (!h.Active() || h.IsEmpty())
        return true;
    const std::string plano = Campo(h, "FILCODPLA");
    EscreveLogPedido("AtualizaPlano: " + plano, "2");
    TDataSet* linha = PlanoDoPedido();
    // 4. Nothing changed since the last refresh.
    const double calculado = R4Campo(h, "PLA_TOTITE_CALC");
    // The same plan and item total as at the last refresh mean the PLA_ fields still hold. A
    // stored total of 0 does not count as a refresh, and a NUMLOT, a NUMBLO or a kept instalment
    // count forces a new one.
    if (calculado != 0 && Campo(h, "PLA_CODIGO_CALC") == plano && calculado == R4Campo(h, "TOTITE") &&
        Campo(h, "NUMLOT").empty() && Campo(h, "NUMBLO").empty() && !FMantemQtdParcelas)
        return true;
    if (!linha) {
        // No row and no code is a DAV without a plan, which is accepted; the exception is for a
        // code that was not found.
        if (plano.empty())
            return true;
        throw Exception("Plano de pagamento " + plano + " não encontrado.");
    }
    // 5. Expiry of a plan other than the last refreshed one.
    if (Campo(h, "PLA_CODIGO_CALC") != plano) {
        const TDateTime hoje = Date();
        // Both limits are inclusive: a plan whose DATMAX is today raises no question.
        const bool vigente = Limite(*linha, "DATMIN") <= hoje && hoje <= Limite(*linha, "DATMAX");
        if (!vigente &&
            Tela().Pergunta("Este plano expirou, Continuar?", "Confirmação", TTipoMensagem::SimNao) != idYes) {
            // Declining puts back the last accepted plan and shows it. Up to here this method has
            // written nothing else in the header.
            EnsureEditing(h);
            h.FieldByName("FILCODPLA").SetValue(h.FieldByName("OLD_FILCODPLA").Value());
            Tela().MostraPlano(Campo(h, "FILCODPLA"));
            return false;
        }
    }
    // 6.
    EnsureEditing(h);
    // Copied before the repricing because CalculaPlano reads the plan's terms from these PLA_
    // fields, not from the plan list.
    for (auto [coluna, campo] : kCopiaPlano)
        h.FieldByName(campo).SetValue(linha->FieldByName(coluna).Value());
    // 7.
    if (!SemRecalculo) {
        // The items are repriced under the new plan before DoMudouPlano runs its own chain of
        // calculations.
        AtualizaTodosPrecos("VLRITE", true, true);
        DoMudouPlano();
    }
    // 8. A DAV without item value is refreshed in full every time.
    EnsureEditing(h);
    // TOTITE is read after the repricing, so the stored total is the new one. If 1000 is stored
    // and another item brings the DAV to 1050, the next call does the full refresh again.
    if (R4Campo(h, "TOTITE") != 0) {
        h.FieldByName("PLA_CODIGO_CALC").SetAsString(plano);
        h.FieldByName("PLA_TOTITE_CALC").SetValue(h.FieldByName("TOTITE").Value());
    }
    // 9.
    h.FieldByName("OLD_FILCODPLA").SetAsString(plano);
    Tela().MostraPlano(plano);
    return true;
}

void TDocumentoPedix::AtualizaTodosPrecos(const std::string& CampoValor, bool VerificaPrecos, bool DescontoIdeal) {
    // The trace setting read once for the whole repricing, not at every line of every item.
    const TLogPedixLido log;
    // 1.
    EscreveLogPedido("AtualizaTodosPrecos", "1");
    // A web-store or bonus DAV keeps its prices and its items.
    if (PrecosCongelados())
        return;
    TDataSet& itens = Dados().qr_Item;
    if (!itens.Active())
        return;
    // The current item is remembered by its NUMITE so the cursor can return to it after the
    // repricing. A null value stands for an empty list, where there is nothing to return to.
    const Variant numite = itens.IsEmpty() ? Variant() : itens.FieldByName("NUMITE").Value();
    // 2. to 4. the price and the detail rows of every item; 5. the totals.
    ExecutaCadeia(TGatilhoCalculo::AtualizaTodosPrecos, "AtualizaTodosPrecos",
                  [&](TPassoCalculo) { Precos.PrecosDeCadaItem(CampoValor, VerificaPrecos, DescontoIdeal); });
    if (!numite.IsNull()) {
        TControlesDesligados desligados(itens);
        itens.Locate("NUMITE", numite);
    }
    EscreveLogPedido("AtualizaTodosPrecos", "2");
}

void TDocumentoPedix::DoMudouPlano() {
    EscreveLogPedido("DoMudouPlano", "1");
    TDataSet& h = Dados().qr_Pedido;
    // The consumer plan must be filled in for consumidor to be true. Without that test a header
    // with no plan would match an unset consumer plan, both being empty text.
    const TSessao& s = Sessao();
    // 1.
    const bool consumidor =
        !Trim(s.ConsumidorPlanoFilial + s.ConsumidorPlanoCodigo).empty() &&
        Campo(h, "FILPGT") + Campo(h, "CODPGT") == s.ConsumidorPlanoFilial + s.ConsumidorPlanoCodigo;
    // 2. and 3.
    Tela().HabilitaCamposPlano(consumidor, Campo(h, "FLGEST") == "E", Campo(h, "PLA_FLGESP") == "T");
    // 4.
    ExecutaCadeia(TGatilhoCalculo::DoMudouPlano, "DoMudouPlano");
}
