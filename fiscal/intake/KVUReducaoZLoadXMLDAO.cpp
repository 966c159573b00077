/*
 * Builds one reduction Z from an XML element and the transaction that carries it. Branch, ECF, COO
 * and closing time come from the transaction, the counters and grand totals from the element. The
 * totalisers follow in two passes, first those listed for the day and then three fixed ones,
 * numbered in one running sequence. The transaction's branch and ECF must be set beforehand, since
 * the key is made from them.
 */
#include "fiscal/intake/KVUReducaoZLoadXMLDAO.h"

#include "shared/base/KVUFuncoes.h"

#include <string>

namespace {

// Rate × base ÷ 100, cut towards zero to two decimals, from the exact product of the two fixed-point values.
Currency ValorTributado(Currency pAliquota, Currency pBase) {
    // Widened to 128 bits because the product of two raw values can exceed 64. Rate 18.00 and base
    // 100.55 are 180000 and 1005500 raw; their product 180990000000 divided by 1000000 gives
    // 180990, that is 18.0990, which is cut to 18.09.
    const __int128 produto = static_cast<__int128>(pAliquota.Raw()) * pBase.Raw();
    // Raw units are ten-thousandths: the product holds 10^8 of them per unit, and the rate is in percent.
    const __int128 raw = produto / (static_cast<__int128>(Currency::Scale) * 100);
    return TruncaValor(Currency::FromRaw(static_cast<int64_t>(raw)), 2);
}

std::unique_ptr<TReducaoZTotalizador> Totalizador(int pChave, const std::string& pTipo) {
    auto z = std::make_unique<TReducaoZTotalizador>(std::to_string(pChave));
    z->Tipo = pTipo;
    return z;
}

} // namespace

TReducaoZLoadXMLDAO::TReducaoZLoadXMLDAO(TTransacao* pTransacao, IXMLLeituraZType* pXmlReducaoZ)
    : FXmlLeituraZ(pXmlReducaoZ), FTransacao(pTransacao) {}

void TReducaoZLoadXMLDAO::CarregaLista() {
    throw Exception("TReducaoZLoadXMLDAO.CarregaLista não implementado.");
}

std::string TReducaoZLoadXMLDAO::GetChaveAtual() {
    return FTransacao->Filial + FTransacao->NumeroECF + FXmlLeituraZ->Data() + FXmlLeituraZ->CRO();
}

std::unique_ptr<TReducaoZ> TReducaoZLoadXMLDAO::newReducaoZ() {
    IXMLLeituraZType* l = FXmlLeituraZ;
    const TTransacao& t = *FTransacao;
    auto r = std::make_unique<TReducaoZ>(Variant(GetChaveAtual()));
    r->Filial = t.Filial;
    r->NumeroECF = t.NumeroECF;
    r->CupomInicial = StrParaInt(l->CupomInicial());
    r->CupomFinal = StrParaInt(l->CupomFinal());
    r->COO = t.COO;
    r->CRZ = StrParaInt(l->CRZ());
    r->GTInicial = TextoPontoParaCurr(l->GTInicial());
    r->GTFinal = TextoPontoParaCurr(l->GTFinal());
    r->DataFechamento = t.Fim;
    r->DataOperacao = TextoParaDataHora(l->Data());
    r->CRO = StrParaInt(l->CRO());
    r->Observacao = l->Observacao();
    r->QuantidadeNF = StrParaInt(l->NotasFiscais());

    TListaReducaoZTotalizador& totalizadores = *r->Totalizadores();
    IXMLDiaTotalizadoresType* dia = l->DiaTotalizadores();
    const int n = dia->Count();
    for (int k = 0; k < n; ++k) {
        IXMLTotalizadorType* x = dia->Items(k);
        auto z = Totalizador(k + 1, x->Tipo());
        z->Aliquota = TextoPontoParaCurr(x->Aliquota());
        // For type "T" the element's "Valor" is the taxable base and the total is worked out from
        // the rate. For the other types "Valor" is the total itself, and no base is set here.
        if (z->Tipo == "T") {
            z->ValorBase = TextoPontoParaCurr(x->Valor());
            z->ValorTotal = ValorTributado(z->Aliquota, z->ValorBase);
        } else
            z->ValorTotal = TextoPontoParaCurr(x->Valor());
        z->OrdemAliquota = StrParaInt(x->Posicao());
        totalizadores.Add(std::move(z));
    }
    // The day's discounts, additions and cancellations after the totalisers read.
    const struct {
        const char* Tipo;
        std::string (TXMLLeituraZType::*Valor)();
    } fixos[] = {
        {"DT", &TXMLLeituraZType::Descontos},
        {"AT", &TXMLLeituraZType::Acrescimos},
        {"C", &TXMLLeituraZType::Cancelamentos},
    };
    // Numbering goes on from the listed totalisers: with four of them keyed 1 to 4, "DT" gets 5,
    // "AT" 6 and "C" 7. With none listed the three get 1 to 3.
    int chave = n;
    for (const auto& fixo : fixos) {
        auto z = Totalizador(++chave, fixo.Tipo);
        z->ValorTotal = TextoPontoParaCurr((l->*fixo.Valor)());
        totalizadores.Add(std::move(z));
    }
    return r;
}
