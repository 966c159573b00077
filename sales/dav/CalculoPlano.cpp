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
    const int d = p.Divisor;

    TValoresPlano r;
    r.Parcelas = n;
    // A discount never applies to promoted items; a surcharge does.
    const bool desconta = p.PercDescAcr < 0 || p.Desconto;
    const double semEntrada = n == 0 || p.JurosTotal ? base : base - p.EntradaPlanejada;
    r.DescAcr = ArredondaValor((desconta ? semEntrada : semEntrada + promocao) * p.PercDescAcr / 100, 2);

    const double F = p.Frete + total + (p.Desconto ? -r.DescAcr : r.DescAcr);
    const double E0 = ArredondaValor(
        ValorJurosPlano(true, F, d, promocao, n, p.JurosTotal, p.EntradaValor, p.PercEntrada, p.EntradaArredondada), 2);
    if (n == 0) {
        r.Entrada = ArredondaValor(F, 2);
        return r;
    }
    const double pri = ArredondaValor(p.PercEntrada, 4);
    if (d > 0 && (pri == 33 || pri == 34)) {
        r.Parcela = ArredondaValor(F / d, 2);
        r.Entrada = ArredondaValor(F - n * r.Parcela, 2);
        return r;
    }
    if (d == 0 && E0 == 0) {
        // No entry of its own: the whole amount is split. The plan's own payments share it, the first (due on the
        // first due date) in the entry's place and taking the remainder; a typed number leaves the remainder alone
        // in the entry.
        r.Parcelas = p.ParcelasDoPlano ? n - 1 : n;
        r.Parcela = p.ParcelasDoPlano ? ArredondaValor(F / n, 2) : ParcelaSemEntradaNegativa(F, F, n);
        r.Entrada = ArredondaValor(F - r.Parcelas * r.Parcela, 2);
        if (r.Parcelas == 0)
            r.Parcela = 0;
        return r;
    }
    // The promoted part a plan with an entry and without JURTOT keeps out of the split is paid in the entry.
    const double P = d == 0 ? ValorJurosPlano(false, F, d, promocao, n, p.JurosTotal, p.EntradaValor, p.PercEntrada,
                                              p.EntradaArredondada)
                            : F;
    if (P < F && P - E0 < 0 && F - E0 >= 0) {
        // The promoted part leaves nothing to split after the entry: all of it is paid in the entry.
        r.Parcelas = 0;
        r.Entrada = ArredondaValor(F, 2);
        return r;
    }
    if (P - E0 != 0)
        r.Parcela = ParcelaSemEntradaNegativa(P, P - E0, n);
    r.Entrada = ArredondaValor(F - n * r.Parcela, 2);
    return r;
}

double ParcelaSemEntradaNegativa(double pTotal, double pDivide, int pParcelas) {
    const double q = ArredondaValor(pDivide / pParcelas, 2);
    // Rounded up past the amount: one cent less per installment, the remainder to the entry.
    if (ArredondaValor(pTotal - pParcelas * q, 2) < 0 && q > 0)
        return ArredondaValor(q - 0.01, 2);
    return q;
}
