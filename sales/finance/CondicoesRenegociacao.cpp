/*
 * Turns a plan, a total and a number of instalments into an entry, an instalment value and a
 * discount or increase. CalculaCondicoes does the core arithmetic: CondicoesPadrao calls it with
 * the plan's defaults, while AlteraDesconto and AlteraTaxa reach it through AplicaDesconto. The
 * limit checks just answer true or false, and PermiteForaDoPlano is where the user is asked to go
 * beyond them. MontaParcelasApos then turns the conditions into dated rows. Nothing is kept
 * between calls, so the caller holds the current conditions and passes them back in.
 */
#include "sales/finance/CondicoesRenegociacao.h"

#include "platform/rtl/StrUtils.h"
#include "sales/dav/CalculoPlano.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "shared/base/KVUFuncoes.h"

#include "platform/rtl/MessageAnswerer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Tolerance of the rate limits.
constexpr double FolgaDesconto = 0.02;

double Arred2(double v) {
    return ArredondaValor(v, 2);
}
double Arred4(double v) {
    return ArredondaValor(v, 4);
}

// Entry before the rounding remainder: an N-th part, an amount, or a percentage of pBase.
double EntradaBase(const TPlanoRenegociacao& p, double pBase, int pDivisor) {
    // A positive divisor wins over both readings of PriIde, an amount under EntVlr and a
    // percentage otherwise.
    if (pDivisor > 0)
        return pBase / pDivisor;
    if (p.EntVlr)
        return p.PriIde;
    return pBase * p.PriIde / 100;
}

} // namespace

double TotalPlano(const TPlanoRenegociacao& pPlano, double pSomaValor, double pSomaAtualizada) {
    const double fator = 1 + pPlano.JurRen / 100;
    // With sums of 1000 and 1200, DesJur 50 and JurRen 10, the base is 1200 - 50% of 200 = 1100
    // and the total 1210. Under "O" DesJur plays no part: 1000 * 1.1 = 1100.
    if (pPlano.RenSob == "O")
        return pSomaValor * fator;
    const double base = pSomaAtualizada - pPlano.DesJur / 100 * (pSomaAtualizada - pSomaValor);
    return base * fator;
}

std::optional<TCondicoes> CalculaCondicoes(const TPlanoRenegociacao& pPlano, double pTotal, int pParcelas, double pTaxa,
                                           TDateTime pPrimeiraData) {
    // 1-2. Divisor and whole.
    const int k = DivisorPlano(pParcelas, pPlano.PriIde, pPlano.ParIde);
    // The rate falls on the whole total here, otherwise on what is left after the entry. For 1000
    // at 10% with a 20% entry and no divisor, the whole gives R = 1100 and E = 220, the balance E
    // = 200 and R = 1080.
    const bool inteiro = pParcelas == 0 || pPlano.JurTot;
    // 3. Amount R and entry E.
    double r = 0, e = 0;
    if (inteiro) {
        r = pTotal + pTotal * pTaxa / 100;
        e = EntradaBase(pPlano, r, k);
    } else {
        e = EntradaBase(pPlano, pTotal, k);
        r = pTotal + (pTotal - e) * pTaxa / 100;
    }
    // 4-6. Instalment, the entry taking the remainder, discount or increase.
    const double parcela = pParcelas == 0 ? 0 : Arred4((r - e) / pParcelas);
    // Recomputed from the rounded instalment so that entry plus instalments give R again: R = 100,
    // E = 10 and 7 instalments give 12.8571 each and an entry of 10.0003. Rounding up can push it
    // just below zero, hence the cut to 0 further down.
    double entrada = r - pParcelas * parcela;
    // A negative rate gives a negative value, which is a discount; a positive one gives an
    // increase.
    const double desconto = inteiro ? pTotal * pTaxa / 100 : (pTotal - entrada) * pTaxa / 100;
    // 7-8.
    if (entrada < 0)
        entrada = 0;
    // Happens when the entry exceeds R, such as a fixed entry of 500 on 400.
    if (parcela < 0)
        return std::nullopt;
    // 9.
    TCondicoes c;
    c.QtdPar = pParcelas;
    c.VlrEnt = Arred4(entrada);
    c.DatPri = DateOf(pPrimeiraData);
    c.VlrPar = Arred4(parcela);
    c.VlrDes = Arred4(desconto);
    return c;
}

std::optional<TCondicoes> CondicoesPadrao(const TPlanoRenegociacao& pPlano, double pTotal, TDateTime pHoje) {
    return CalculaCondicoes(pPlano, pTotal, ParcelasIdeais(pPlano.ParIde, pPlano.PriIde), pPlano.De1Ide,
                            IncDay(DateOf(pHoje), pPlano.PraIde));
}

double BaseDesconto(const TPlanoRenegociacao& pPlano, double pTotal) {
    const double base0 = pPlano.JurTot ? 0 : pPlano.PriIde * pTotal / 100;
    return pTotal - base0;
}

std::optional<double> TaxaDoDesconto(const TPlanoRenegociacao& pPlano, double pTotal, double pVlrDes) {
    const double base = BaseDesconto(pPlano, pTotal);
    // PriIde 100 without JurTot, or a zero total, ends here instead of dividing by zero.
    if (std::fabs(base) < 1e-9)
        return std::nullopt;
    return pVlrDes * 100 / base;
}

bool EntradaDentroDoLimite(const TPlanoRenegociacao& pPlano, double pEntrada, double pTotalAtual) {
    // A percentage limit on a zero total leaves both bounds at 0, so 0 is the one entry accepted.
    double minimo = 0, maximo = 0;
    if (pPlano.EntVlr) {
        minimo = Arred2(pPlano.PriMin);
        maximo = Arred2(pPlano.PriMax);
    } else if (pTotalAtual != 0) {
        minimo = Arred2(pPlano.PriMin / 100 * pTotalAtual);
        maximo = Arred2(pPlano.PriMax / 100 * pTotalAtual);
    }
    return pEntrada >= minimo && pEntrada <= maximo;
}

bool DescontoDentroDoLimite(const TPlanoRenegociacao& pPlano, double pTaxa) {
    // The widened bounds are compared at 4 decimals, so that a rate exactly at the tolerance passes.
    const double taxa = Arred4(pTaxa);
    // Limits of -5 and 10 accept -5.02 to 10.02; a rate of 10.0201 fails.
    return taxa >= Arred4(Arred2(pPlano.De1Min) - FolgaDesconto) &&
           taxa <= Arred4(Arred2(pPlano.De1Max) + FolgaDesconto);
}

bool ParcelasDentroDoLimite(const TPlanoRenegociacao& pPlano, int pQtdPar) {
    return pPlano.ParMin <= pQtdPar + 1 && pQtdPar + 1 <= pPlano.ParMax;
}

bool PrimeiraDataDentroDoLimite(const TPlanoRenegociacao& pPlano, TDateTime pDatPri, TDateTime pHoje) {
    // Whole days apart, ignoring the time: 23:00 today to 01:00 tomorrow counts as 1.
    const int dias = static_cast<int>(std::floor(pDatPri.Val) - std::floor(pHoje.Val));
    return pPlano.PraMin <= dias && dias <= pPlano.PraMax;
}

bool PermiteForaDoPlano(const std::string& pPergunta, bool pPermissao213) {
    // The question comes before the permission test, so a user without permission 213 sees it too
    // and gets the warning only after a Yes.
    if (ExibeMensagem(pPergunta, "Confirmação", TTipoMensagem::SimNao) != idYes)
        return false;
    if (pPermissao213)
        return true;
    ExibeMensagem("Usuário sem permissão \"213 - Aceitar venda fora do plano\"", "Aviso Permissão",
                  TTipoMensagem::Aviso);
    return false;
}

TDateTime SomaMeses(int pMeses, TDateTime pData) {
    int ano = 0, mes = 0, dia = 0;
    DecodeDate(pData, ano, mes, dia);
    mes += pMeses;
    ano += mes / 12;
    mes %= 12;
    // December comes out as 0 with one year too many: month 24 gives two years and 0, corrected to
    // month 12 of the following year.
    if (mes == 0) {
        mes = 12;
        --ano;
    }
    // Needs the final year and month: 31 January plus 1 month is 28 February, or the 29th in a
    // leap year.
    dia = std::min(dia, DaysInAMonth(ano, mes));
    return TDateTime(EncodeDate(ano, mes, dia).Val + TimeOf(pData).Val);
}

TDateTime SegundoVencimento(const TPlanoRenegociacao& pPlano, TDateTime pPrimeiraData) {
    if (pPlano.Period != 0)
        return IncDay(pPrimeiraData, pPlano.Period);
    return SomaMeses(1, pPrimeiraData);
}

std::string NumeroParcelaApos(int pNumero) {
    char texto[16];
    std::snprintf(texto, sizeof texto, "%2d", pNumero);
    return texto;
}

std::vector<TParcelaApos> MontaParcelasApos(const TCondicoes& pCondicoes, TDateTime pDatSeg, TDateTime pAgora) {
    std::vector<TParcelaApos> linhas;
    for (int i = 0; i <= pCondicoes.QtdPar; ++i) {
        if (i == 0 && pCondicoes.VlrEnt <= 0)
            continue;
        if (i >= 1 && pCondicoes.VlrPar <= 0)
            continue;
        TParcelaApos linha;
        // Numbered by the rows already written, not by i, so a skipped entry leaves no gap.
        linha.NumPar = NumeroParcelaApos(static_cast<int>(linhas.size()) + 1);
        // Each instalment is counted from the fixed start, not from the row before, so a short
        // month does not shift later ones: from 31 January come 28 February and then 31 March.
        if (i == 0)
            linha.DatVen = pCondicoes.DatPri;
        else if (pDatSeg.Val == 0)
            linha.DatVen = SomaMeses(i, pAgora);
        else
            linha.DatVen = SomaMeses(i - 1, pDatSeg);
        linha.VlrPar = i == 0 ? pCondicoes.VlrEnt : pCondicoes.VlrPar;
        linhas.push_back(linha);
    }
    return linhas;
}

std::optional<TEntradaParcela> EntradaAlterada(double pTotalAtual, int pQtdPar, double pVlrEnt) {
    if (pQtdPar == 0 || pVlrEnt < 0 || pVlrEnt > pTotalAtual + 0.001)
        return std::nullopt;
    TEntradaParcela v;
    v.VlrPar = Arred2((pTotalAtual - pVlrEnt) / pQtdPar);
    // The entry takes the cents the division leaves, so it can differ from the typed one: 100 with
    // an entry of 20 and 3 instalments gives 26.67 each and an entry of 19.99.
    v.VlrEnt = Arred2(pTotalAtual - pQtdPar * v.VlrPar);
    return v;
}

TEntradaParcela ParcelasAlteradas(double pTotalAtual, int pQtdPar, double pVlrEnt) {
    TEntradaParcela v;
    // Unlike EntradaAlterada this refuses nothing; without instalments the entry is the total,
    // unrounded.
    if (pQtdPar > 0) {
        v.VlrPar = Arred2((pTotalAtual - pVlrEnt) / pQtdPar);
        v.VlrEnt = Arred2(pTotalAtual - pQtdPar * v.VlrPar);
    } else {
        v.VlrEnt = pTotalAtual;
    }
    return v;
}

std::optional<double> EntradaDaParcela(double pTotalAtual, int pQtdPar, double pVlrPar) {
    // A total of 500 with 4 instalments of 120 leaves 20; with 130 each it would be -20 and is
    // refused.
    const double entrada = Arred2(pTotalAtual - pQtdPar * pVlrPar);
    if (pQtdPar == 0 || entrada < 0 || entrada > pTotalAtual + 0.001)
        return std::nullopt;
    return entrada;
}

namespace {

const char* const PerguntaDesconto =
    "O valor do desconto/acréscimo \r\nestá fora dos limites para este plano\r\nContinuar?";

// Checks the value and its rate r, then runs the conditions at r.
TResultadoDesconto AplicaDesconto(const TPlanoRenegociacao& pPlano, double pTotal, const TCondicoes& pAtual,
                                  double pVlrDes, bool pPermissao213) {
    TResultadoDesconto resultado;
    // Starts as a refusal carrying the current conditions, so the early returns below need to set
    // nothing.
    resultado.Condicoes = pAtual;
    const std::optional<double> taxa = TaxaDoDesconto(pPlano, pTotal, pVlrDes);
    // A discount is negative, so one larger than the total makes the sum negative, as -1200 on
    // 1000 does.
    if (!taxa || pVlrDes + pTotal < 0)
        return resultado;
    if (!DescontoDentroDoLimite(pPlano, *taxa) && !PermiteForaDoPlano(PerguntaDesconto, pPermissao213))
        return resultado;
    // The count and first date stay, but the entry and instalment are worked out anew from the
    // plan and replace those in pAtual.
    const std::optional<TCondicoes> novas = CalculaCondicoes(pPlano, pTotal, pAtual.QtdPar, *taxa, pAtual.DatPri);
    if (!novas)
        return resultado;
    resultado.Aceito = true;
    resultado.Condicoes = *novas;
    // Taken back from the rounded discount, so it may differ slightly from the rate tested. The
    // base is not 0 here, because TaxaDoDesconto returned a value.
    resultado.TaxDes = Arred4(novas->VlrDes * 100 / BaseDesconto(pPlano, pTotal));
    return resultado;
}

} // namespace

TResultadoDesconto AlteraDesconto(const TPlanoRenegociacao& pPlano, double pTotal, const TCondicoes& pAtual,
                                  double pVlrDes, bool pPermissao213) {
    // An unchanged value returns before any question is asked.
    if (std::fabs(pVlrDes - pAtual.VlrDes) <= 0.001) {
        TResultadoDesconto semMudanca;
        semMudanca.Condicoes = pAtual;
        return semMudanca;
    }
    return AplicaDesconto(pPlano, pTotal, pAtual, pVlrDes, pPermissao213);
}

TResultadoDesconto AlteraTaxa(const TPlanoRenegociacao& pPlano, double pTotal, const TCondicoes& pAtual, double pTaxDes,
                              bool pPermissao213) {
    const double base = BaseDesconto(pPlano, pTotal);
    if (std::fabs(base) < 1e-9) {
        TResultadoDesconto recusado;
        recusado.Condicoes = pAtual;
        return recusado;
    }
    // The rate goes through an amount in cents: 3.333 on a base of 800 gives 26.66, which is then
    // checked as 3.3325.
    return AplicaDesconto(pPlano, pTotal, pAtual, Arred2(pTaxDes * base / 100), pPermissao213);
}

std::vector<std::string> ConfereRenegociacao(const std::string& pSerie, const std::string& pUnidade, int pQtdPar,
                                             double pVlrEnt, const std::vector<TParcelaConferida>& pParcelas) {
    std::vector<std::string> m;
    if (Trim(pSerie).empty())
        m.emplace_back("Informe a Série!");
    if (Trim(pUnidade).empty())
        m.emplace_back("Informe a Unidade de Negócio!");
    // 99 instalments plus an entry make 100 and are refused; without the entry 99 pass.
    if (pQtdPar + IIfInt(pVlrEnt > 0, 1, 0) >= 100)
        m.emplace_back("Renegociação não pode gerar mais que 99 parcelas!");
    for (const TParcelaConferida& p : pParcelas) {
        if (!p.TemVencimento)
            m.push_back("Faltou informar o Vencimento da Parcela nº " + p.NumPar + "!");
        // Tested before it is read; a value such as 0.004 then rounds to 0.00 and counts as zero.
        if (!p.VlrPar)
            m.push_back("Faltou informar o Valor da Parcela nº " + p.NumPar + "!");
        else if (Arred2(*p.VlrPar) == 0)
            m.push_back("O Valor da Parcela nº " + p.NumPar + " tem que ser diferente de 0,00!");
    }
    return m;
}

std::string JuntaMensagens(const std::vector<std::string>& pMensagens) {
    std::string texto;
    for (const std::string& m : pMensagens)
        texto += (texto.empty() ? "" : "\n\r") + m;
    return texto;
}
