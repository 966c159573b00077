#pragma once

// Payment-plan arithmetic of the DAV: the entry, the installments and the discount or surcharge that a plan
// gives for the totals of a DAV. Amounts are the datasets' float values; every rounding goes through
// ArredondaValor.

// Item totals of a DAV for the plan calculation.
struct TSomasPlano {
    double TotalItens = 0, TotalST = 0, TotalIPIFrete = 0, TotalPromocao = 0;
};

// Header values every plan's split reads: services, freight, item, ST and IPI-on-freight totals, and the
// entry percentage of the DAV's own plan.
struct TCabecalhoPlano {
    double Servicos = 0, Frete = 0, TotIte = 0, TotSub = 0, TotVlrIpiFre = 0, PlaPriIde = 0;
};

// Sums of the installment rows.
struct TSomaParcelas {
    double ValorSemJuros = 0, ValorSemPrimeira = 0, ValorParcelas = 0, JurosParcelas = 0;
};

// What the split of one plan needs, read by the caller from the plan and the DAV header.
struct TParametrosPlano {
    // The discount or surcharge value is a discount typed as a positive number.
    bool Desconto = false;
    int Parcelas = 0;
    double PercEntrada = 0, PercDescAcr = 0;
    bool JurosTotal = false, EntradaValor = false;
    // Split with the entry rounded (CalcJuros_II) instead of CalcJuros.
    bool EntradaArredondada = false;
    TSomasPlano Totais;
    // Header's additional services (VLRSAD) and freight (VLRFRE).
    double Servicos = 0, Frete = 0;
    // Entry foreseen by the DAV's own plan, left out of the surcharge base; not rounded.
    double EntradaPlanejada = 0;
    // Divisor for equal payments (FazDivide).
    int Divisor = 0;
    // Parcelas is the plan's own (ideal) number: under a plan without an entry the first of its payments is due on
    // the first due date, in the entry's place.
    bool ParcelasDoPlano = false;
};

struct TValoresPlano {
    double Entrada = 0, Parcela = 0, DescAcr = 0;
    // Installments after the entry.
    int Parcelas = 0;
};

// Number of installments of a plan's ideal payments: the entry, when the plan has one, is one of them.
int ParcelasIdeais(int pParIde, double pPriIde);

// Divisor for equal payments: PRIIDE -1 divides by n; 33 or 34 with three ideal payments by 3; else 0.
int DivisorPlano(int pParcelas, double pPriIde, double pParIde);

// Entry (pEntrada) or amount to split, without a rate: CalcJuros, and with pArredonda the CalcJuros_II form.
double ValorJurosPlano(bool pEntrada, double F, int d, double pPromocao, int n, bool pJurosTotal, bool pEntradaValor,
                       double pPercEntrada, bool pArredonda);

// Discount or surcharge, entry, number and value of the installments of a plan; entry plus installments always
// equal the amount, the rounding remainder in the entry.
// - No installments: the entry is the whole amount.
// - Three equal payments (PRIIDE 33 or 34): each is the amount over three, the entry within a cent of them.
// - A plan with an entry of its own and no JURTOT holds the promoted part out of the split and takes it in the
//   entry; an installment rounded up past the amount is rounded down to the cent.
// - A plan without an entry splits the whole amount into its payments; with ParcelasDoPlano its first payment,
//   carrying the remainder, stands in the entry's place.
TValoresPlano CalculaValoresPlano(const TParametrosPlano& p);

// Installment of pDivide in pParcelas payments, rounded to the cent; rounded down instead when pTotal less the
// installments would go below zero, so that the entry taking the remainder is never negative.
double ParcelaSemEntradaNegativa(double pTotal, double pDivide, int pParcelas);
