#include "sales/dav/CalculoPlano.h"

#include "shared/base/KVUFuncoes.h"

#include <algorithm>

int ParcelasIdeais(int pParIde, double pPriIde) {
    const int n = std::max(0, pParIde);
    return pPriIde > 0 && n > 0 ? n - 1 : n;
}

int DivisorPlano(int pParcelas, double pPriIde, double pParIde) {
    const double pri = ArredondaValor(pPriIde, 4);
    if (pri == -1)
        return pParcelas;
    if (pri == 33 || pri == 34)
        return ArredondaValor(pParIde, 4) == 3 ? 3 : 0;
    return 0;
}

double ValorJurosPlano(bool pEntrada, double F, int d, double pPromocao, int n, bool pJurosTotal, bool pEntradaValor,
                       double pPercEntrada, bool pArredonda) {
    if (pEntrada) {
        if (d > 0)
            return pArredonda ? ArredondaValor(F / d, 2) : F / d;
        if (pEntradaValor)
            return pPercEntrada;
        const double e = F * pPercEntrada / 100;
        return pArredonda ? ArredondaValor(e, 2) : e;
    }
    return n == 0 || pJurosTotal ? F : F - pPromocao;
}

TValoresPlano CalculaValoresPlano(const TParametrosPlano& p) {
    const TSomasPlano& t = p.Totais;
    const double total = ArredondaValor(t.TotalItens + p.Servicos + t.TotalST + t.TotalIPIFrete, 4);
    const double promocao = ArredondaValor(t.TotalPromocao, 4);
    const double base = total - t.TotalST - t.TotalIPIFrete - promocao - p.Servicos;
    const int n = p.Parcelas;

    TValoresPlano r;
    // A discount never applies to promoted items; a surcharge does.
    const bool desconta = p.PercDescAcr < 0 || p.Desconto;
    const double semEntrada = n == 0 || p.JurosTotal ? base : base - p.EntradaPlanejada;
    r.DescAcr = ArredondaValor((desconta ? semEntrada : semEntrada + promocao) * p.PercDescAcr / 100, 2);

    const double F = p.Frete + total + (p.Desconto ? -r.DescAcr : r.DescAcr);
    const double P = ValorJurosPlano(false, F, p.Divisor, promocao, n, p.JurosTotal, p.EntradaValor, p.PercEntrada,
                                     p.EntradaArredondada);
    double E = ArredondaValor(ValorJurosPlano(true, F, p.Divisor, promocao, n, p.JurosTotal, p.EntradaValor,
                                              p.PercEntrada, p.EntradaArredondada),
                              2);
    double Q = 0;
    if (n != 0 && P - E != 0) {
        Q = ParcelaSemEntradaNegativa(P, P - E, n);
        E = ArredondaValor(P - n * Q, 2);
    }
    // What a plan without JURTOT holds out of the split (the promoted part) is paid in the entry, so that entry
    // plus installments cover the whole amount.
    r.Entrada = ArredondaValor(E + (F - P), 2);
    r.Parcela = Q;
    return r;
}

double ParcelaSemEntradaNegativa(double pTotal, double pDivide, int pParcelas) {
    const double q = ArredondaValor(pDivide / pParcelas, 2);
    // Rounded up past the amount: one cent less per installment, the remainder to the entry.
    if (ArredondaValor(pTotal - pParcelas * q, 2) < 0 && q > 0)
        return ArredondaValor(q - 0.01, 2);
    return q;
}
