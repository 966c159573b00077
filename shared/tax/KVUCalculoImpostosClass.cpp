/*
 * Carries out the steps that tax calculators share: validating the input, spreading document
 * values over the items, adding up totals and checking the finished codes. CalculaImpostos
 * validates, apportions, stops on failed validation and then runs the rule hooks, which are empty
 * here and filled in by derived calculators. Documento and Configuracoes are plain pointers that
 * must be set before a calculation. Problems are gathered as messages and raised together, so one
 * run can report several. ValidaCalculoImpostos is separate and reads the CST codes, so it belongs
 * after they are set.
 */
#include "shared/tax/KVUCalculoImpostosClass.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/tax/KVUImpostos.h"
#include "shared/tax/KVUImpostosConfiguracoes.h"
#include "shared/tax/KVUImpostosDocumento.h"
#include "shared/taxrecords/KVUImpostosValidacao.h"

#include <array>
#include <cmath>
#include <string_view>

// The revision is taken once, here, and a later change in Sender is not followed. Without a Sender
// the calculator works by the current revision.
TCalculoImpostosClass::TCalculoImpostosClass(TImpostos* Sender)
    : FOwner(Sender), FRevisao(Sender ? Sender->Revisao() : TRevisaoImpostos::Atual) {}

// Raises everything gathered so far as one exception and returns normally when there is nothing,
// so callers may use it as a checkpoint between steps.
void TCalculoImpostosClass::PararSeHouverMensagens() {
    const TImpostosValidacao& v = TImpostosValidacao::Atual();
    if (v.TemMensagens())
        throw Exception(v.GetMensagens(999));
}

// Each flag clears one group of values and leaves the others as they are; clearing the ICMS, for
// instance, does not touch the poverty fund amounts of the origin state. A null item is ignored.
void TCalculoImpostosClass::ZeraImpostosItem(TImpostosItemDocumento* pItem, bool pICMS, bool pST, bool pFCPOrigem,
                                             bool pDesonerado) {
    if (!pItem)
        return;
    if (pICMS) {
        pItem->BaseICMS = 0;
        pItem->ValorICMS = 0;
        pItem->BaseICMSSemReducao = 0;
        pItem->ValorICMSSemReducao = 0;
    }
    if (pST) {
        pItem->BaseST = 0;
        pItem->ValorST = 0;
    }
    if (pFCPOrigem) {
        pItem->BaseICMSFundoCombatePobrezaOrigem = 0;
        pItem->ValorICMSFundoCombatePobrezaOrigem = 0;
    }
    if (pDesonerado)
        pItem->ValorICMSDesonerado = Currency();
}

// The base calculator works with no profit; a derived one overrides this when its rules need a
// value.
double TCalculoImpostosClass::CalculaValorLucro(TImpostosItemDocumento*, TImpostosDocumento*) {
    return 0;
}

// Runs all the checks it can instead of stopping at the first failure, so the user sees the
// problems together. A linked record that is null is passed over here, since only records that are
// present can be asked to validate themselves.
bool TCalculoImpostosClass::Valida() {
    bool ok = true;
    if (!Documento) {
        RegistraErroImpostos(
            "É obrigatório informar o Documento para calcular os Impostos |TCalculoImpostosClass.Valida|.");
        ok = false;
    }
    if (!Configuracoes) {
        RegistraErroImpostos(
            "É obrigatório informar as configurações para calcular os Impostos |TCalculoImpostosClass.Valida|.");
        ok = false;
    }
    // The checks below read the document, so a missing one ends the validation here, after the
    // settings have been looked at too.
    if (!Documento)
        return ok;
    auto falha = [&ok](const char* texto) {
        RegistraErroImpostos(texto);
        ok = false;
    };
    // The document's own check depends on the revision, unlike those of the linked records.
    if (!Documento->Valida(FRevisao))
        falha("Houve erro na validação do Documento |FDocumento.Valida|.");
    if (Documento->Filial && !Documento->Filial->Valida())
        falha("Houve erro na validação da Filial |FDocumento.Filial.Valida|.");
    if (Documento->Parceiro && !Documento->Parceiro->Valida())
        falha("Houve erro na validação do Parceiro |FDocumento.Parceiro.Valida|.");
    if (Documento->Natureza && !Documento->Natureza->Valida())
        falha("Houve erro na validação da Natureza |FDocumento.Natureza.Valida|.");
    if (Documento->UFOrigem && !Documento->UFOrigem->Valida())
        falha("Houve erro na validação do Estado de Origem |FDocumento.UFOrigem.Valida|.");
    if (Documento->UFDestino() && !Documento->UFDestino()->Valida())
        falha("Houve erro na validação do Estado de Destino |FDocumento.UFDestino.Valida|.");
    return ok;
}

void TCalculoImpostosClass::CalculaImpostos() {
    // The result is kept instead of acted on at once: apportioning still runs on a document that
    // failed, and needs nothing beyond the document and its items.
    const bool valido = Valida();
    if (Documento)
        RateiaValores();
    // The rules read every record that validation asks for: they never run without them.
    if (!valido)
        PararSeHouverMensagens();
    // Document rules come before item rules. The stop after them raises whatever messages have
    // been gathered by then, even if validation itself passed.
    DefineRegrasDocumento();
    DefineRegrasItens();
    PararSeHouverMensagens();
}

void TCalculoImpostosClass::ValidaCalculoImpostos() {
    ValidaCEST();
    ValidaCodEnquadramentoIPI();
    ValidaAliquotaICMS();
}

// Credit is allowed when the branch is under Simples and permits it, while the partner is neither
// a final consumer nor under Simples itself. RegraConsumidorFinal must already be set, and Filial
// and Parceiro must not be null.
void TCalculoImpostosClass::DefineRegraPermiteCreditoSimples() {
    const TImpostosDocumento& d = *Documento;
    Documento->RegraPermiteCreditoSimples = d.Filial->RegimeTributario == EnumRegimeTributario::rtSimples &&
                                            d.Filial->PermiteCreditoSimples && !d.RegraConsumidorFinal &&
                                            !d.Parceiro->Simples;
}

// The document does the adding up, so this has to run after the last step that changes an item.
void TCalculoImpostosClass::AtualizaTotais() {
    Documento->AtualizaImpostosItens();
    Documento->AtualizaTotalItens();
}

// Either the document's values are shared out to the items, or the item values stand and the
// document refreshes its totals.
void TCalculoImpostosClass::RateiaValores() {
    if (Documento->EfetuaRateio) {
        RateiaDescontoAcrescimo();
        RateiaOutrasTaxas();
        RateiaFrete();
        RateiaSeguro();
        RateiaDespesasAduaneiras();
    } else {
        Documento->AtualizaTotalFrete();
        Documento->AtualizaTotalSeguro();
        Documento->AtualizaTotalOutrasTaxas();
        Documento->AtualizaTotalDescontoAcrescimo();
        Documento->AtualizaTotalDespesasAduaneiras();
    }
}

// Shares DescAcres over the items by sale value: negative is a discount, positive a surcharge.
// Promotional items that refuse discounts get no part of a discount but do take part in a
// surcharge. With a ValorItens of zero nothing is changed.
void TCalculoImpostosClass::RateiaDescontoAcrescimo() {
    TImpostosDocumento& d = *Documento;
    if (d.ValorItens == 0)
        return;
    const double valor = d.DescAcres;
    const bool desconto = valor < 0;
    // For a discount the promotional value leaves the divisor, so that the remaining items carry
    // the whole discount between them.
    const double divisor = desconto ? d.ValorPrecoVenda() - d.ValorPromocionalSemDescAcres : d.ValorPrecoVenda();
    auto recusa = [desconto](const TImpostosItemDocumento& i) {
        return desconto && i.Promocao && !i.PermiteDescontoPromocao;
    };
    if (divisor == 0) {
        if (desconto)
            RegistraErroImpostos("Não é permitido desconto para documento exclusivamente em promoção. "
                                 "|TCalculoImpostosClass.RateiaDescontoAcrescimo|.");
        // Nothing can be shared over a zero total.
        for (const auto& item : d.ItemDocumentoList)
            item->DescAcrescRateado = 0;
        return;
    }
    double soma = 0;
    for (const auto& item : d.ItemDocumentoList) {
        item->DescAcrescRateado = recusa(*item) ? 0 : ArredondaValor(valor * item->PrecoVenda() / divisor, 2);
        soma += item->DescAcrescRateado;
    }
    // Compares magnitudes, so the difference means the same for discounts and surcharges. A
    // discount of 10.00 over three equal items gives -3.33 each, 9.99 in all, and leaves 0.01.
    const double resto = ArredondaValor(std::fabs(valor) - std::fabs(soma), 2);
    if (resto == 0)
        return;
    for (const auto& item : d.ItemDocumentoList)
        if (!item->Promocao || item->PermiteDescontoPromocao) {
            // The sign follows the kind of value: the 0.01 left from that discount turns -3.33
            // into -3.34. One item takes it all, the first that is outside a promotion or accepts
            // discounts in one.
            item->DescAcrescRateado += desconto ? -resto : resto;
            return;
        }
}

namespace {

// Shares a document value over the items by their sale value; the rounding rest goes to the first item.
template <class Campo> void RateiaPorValorItens(TImpostosDocumento& d, double valor, Campo campo) {
    // Guards both the division and the access to the first item below.
    if (d.ValorItens == 0 || d.ItemDocumentoList.Count() == 0)
        return;
    double soma = 0;
    for (const auto& item : d.ItemDocumentoList) {
        const double parte = ArredondaValor(item->PrecoVenda() * valor / d.ValorItens, 2);
        campo(*item) = parte;
        soma += parte;
    }
    // For example, 10.00 over three items of 50.00 gives 3.33 each; the missing 0.01 makes the
    // first 3.34, so the parts add up to the document value again.
    const double resto = ArredondaValor(valor - soma, 2);
    if (resto != 0)
        campo(*d.ItemDocumentoList[0]) += resto;
}

} // namespace

void TCalculoImpostosClass::RateiaOutrasTaxas() {
    RateiaPorValorItens(*Documento, Documento->OutrasTaxas,
                        [](TImpostosItemDocumento& i) -> double& { return i.OutrasTaxasRateado; });
}

void TCalculoImpostosClass::RateiaFrete() {
    // Freight that comes from a freight policy is not shared here, and neither is freight over a
    // negative item total.
    if (Documento->UsaPoliticaFrete || Documento->ValorItens < 0)
        return;
    RateiaPorValorItens(*Documento, Documento->ValorFrete,
                        [](TImpostosItemDocumento& i) -> double& { return i.ValorFreteRateado; });
}

void TCalculoImpostosClass::RateiaSeguro() {
    RateiaPorValorItens(*Documento, Documento->ValorSeguro,
                        [](TImpostosItemDocumento& i) -> double& { return i.ValorSeguroRateado; });
}

// Same sharing as RateiaPorValorItens, written out because the item field is a Currency and that
// helper expects a double reference.
void TCalculoImpostosClass::RateiaDespesasAduaneiras() {
    TImpostosDocumento& d = *Documento;
    if (d.ValorItens == 0 || d.ItemDocumentoList.Count() == 0)
        return;
    Currency soma;
    for (const auto& item : d.ItemDocumentoList) {
        item->ValorDespAduaneiras =
            Currency(ArredondaValor(item->PrecoVenda() * d.ValorDespesasAduaneiras / d.ValorItens, 2));
        soma += item->ValorDespAduaneiras;
    }
    const double resto = ArredondaValor(d.ValorDespesasAduaneiras - CurrToDouble(soma), 2);
    if (resto != 0)
        d.ItemDocumentoList[0]->ValorDespAduaneiras += Currency(resto);
}

namespace {

// ICMS situations that carry substitution and so need the CEST.
constexpr std::array<std::string_view, 8> CSTsComST = {"010", "030", "060", "070", "201", "202", "203", "500"};

// IPI classification ranges by IPI CST, in order; an empty CST list matches any CST.
struct TFaixaEnquadramentoIPI {
    std::array<std::string_view, 2> CSTs;
    bool (*Aceita)(int);
    const char* Inicio; // message up to the code
    const char* Fim;    // message after the code
};

// The first entry that fits the CST decides, so the one with empty CSTs must stay last. With code
// 999, CST 02 is refused by the first range, while CST 50 reaches the last one and is accepted.
constexpr std::array<TFaixaEnquadramentoIPI, 4> FaixasEnquadramentoIPI = {{
    {{"02", "52"},
     [](int n) { return n >= 301 && n <= 399; },
     "Código de Enquadramento do IPI incompatível com CST de Isenção (CST = 02, 52 / Cód. Enq. = ",
     ". Faixa permitida: 301 a 399). [TImpostos.ValidaCodEnquadramentoIPI]"},
    {{"04", "54"},
     [](int n) { return n >= 1 && n <= 99; },
     "Código de Enquadramento do IPI incompatível com CST de Imunidade (CST = 04, 54 / Cód. Enq. = ",
     ". Faixa permitida: 001 a 099). [TImpostos.ValidaCodEnquadramentoIPI]"},
    {{"05", "55"},
     [](int n) { return n >= 101 && n <= 199; },
     "Código de Enquadramento do IPI incompatível com CST de Suspensão (CST = 05, 55 / Cód. Enq. = ",
     ". Faixa permitida: 101 a 199). [TImpostos.ValidaCodEnquadramentoIPI]"},
    {{"", ""},
     [](int n) { return (n >= 601 && n <= 608) || n == 999; },
     "Código de Enquadramento incompatível com CST (CST = 00, 50, 01, 51, 03, 53, 49, 99 / Cód. Enq. = ",
     ". Faixa permitida: 601 a 608 ou 999). [TImpostos.ValidaCodEnquadramentoIPI]"},
}};

bool Contem(std::string_view valor, const auto& lista) {
    for (std::string_view s : lista)
        if (s == valor)
            return true;
    return false;
}

} // namespace

// Asks for the CEST on products that lack one. The listed situations need it in any case, while
// 090 and 900 need it only when the item has an ST value.
void TCalculoImpostosClass::ValidaCEST() {
    if (!Configuracoes || !Configuracoes->ValidaCEST || !Documento)
        return;
    int n = 0;
    for (const auto& item : Documento->ItemDocumentoList) {
        // Counts before any skip, so the number in a message is the item's position in the
        // document.
        ++n;
        if (!item->EhProduto() || !Trim(item->ProdutoServico->CEST).empty())
            continue;
        const std::string& cst = item->CSTIcms;
        if (Contem(cst, CSTsComST) || ((cst == "090" || cst == "900") && item->ValorST > 0))
            TImpostosValidacao::Atual().RegistraMsg(
                tpErro, TImpostosValidacao::GetMsgIdentItem(n),
                "É obrigatório informar o CEST quando houver operação com ICMS-ST |TImpostos.ValidaCEST|.");
    }
}

void TCalculoImpostosClass::ValidaCodEnquadramentoIPI() {
    if (!Configuracoes || !Configuracoes->ValidaCodEnquadramentoIPI || !Documento)
        return;
    int n = 0;
    for (const auto& item : Documento->ItemDocumentoList) {
        ++n;
        if (!item->EhProduto())
            continue;
        const std::string cst = Trim(item->CSTIPI);
        const std::string ident = TImpostosValidacao::GetMsgIdentItem(n);
        if (cst.empty()) {
            TImpostosValidacao::Atual().RegistraMsg(tpErro, ident, "CST de IPI não informado.");
            continue;
        }
        for (const auto& faixa : FaixasEnquadramentoIPI) {
            // An entry with an empty first CST is taken without a comparison, which makes it the
            // fallback for whatever the earlier ones did not match.
            if (!faixa.CSTs[0].empty() && !Contem(cst, faixa.CSTs))
                continue;
            const int codigo = item->CodEnquadramentoIPI;
            if (!faixa.Aceita(codigo))
                TImpostosValidacao::Atual().RegistraMsg(tpErro, ident, faixa.Inicio + IntToStr(codigo) + faixa.Fim);
            // Stops after the matching range whether or not the code was accepted; going on would
            // also test the item against the fallback range.
            break;
        }
    }
}
