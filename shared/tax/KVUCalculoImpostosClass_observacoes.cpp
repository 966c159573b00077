// The fiscal observation texts of a sale calculation.
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/tax/KVUCalculoImpostosClass.h"
#include "shared/tax/KVUImpostosConfiguracoes.h"
#include "shared/tax/KVUImpostosDocumento.h"

namespace {

using enum TEnumTipoNatureza;

// Breaks lines inside a single note, so that a text of several lines remains one entry in the
// list.
const char* const CRLF = "\r\n";

// Formats with grouped thousands and two decimals, a leading zero included: 0.5 shows as zero and
// 50 hundredths.
std::string Valor(double pValor) {
    return FormatFloat(",0.00", pValor);
}

// Looks at the product's registered tax data for the origin state, not at the rule worked out for
// the item. ProdutoServico and its ImpIufOrigem must not be null.
bool ItemSubstituidoDestacado(const TImpostosItemDocumento& i) {
    const TImpostosEstaduais& o = *i.ProdutoServico->ImpIufOrigem;
    return o.CalcSub == TEnumCalcSub::TEnumCalcSub_Destaca &&
           o.SitTrib == TEnumRegraTipoTributacao::TEnumRegraTipoTributacao_Substituido;
}

// Builds the Simples note as one text: the fixed opening, at most one of two middle parts, and the
// closing line about IPI. A branch taxed under the original regime gets the impediment text and
// therefore no credit text, whatever RegraPermiteCreditoSimples says.
std::string LinhaSimples(const TImpostosDocumento& d) {
    const TImpostosFilial& f = *d.Filial;
    const TEnumTipoNatureza tipo = d.Natureza->TipoNatureza;
    std::string linha = "DOCUMENTO EMITIDO POR ME OU EPP OPTANTE PELO SIMPLES NACIONAL.";
    if (f.TipoTributacaoSimples == TEnumTipoTribSimples::ttsTributacaoOriginal) {
        linha += CRLF;
        linha += "ESTABELECIMENTO IMPEDIDO DE RECOLHER O ICMS/ISS PELO SIMPLES NACIONAL, NOS TERMOS DO § 1º DO ART. 20 "
                 "DA LC 123/2006.";
    } else if (d.RegraPermiteCreditoSimples &&
               (tipo == TEnumTipoNatureza_DevolucaoCompra || tipo == TEnumTipoNatureza_NotaComVinculoFuturo ||
                tipo == TEnumTipoNatureza_Venda) &&
               d.ValorCreditoSimples > 0 && f.AliqSimples > Currency()) {
        linha += CRLF;
        // A purchase return cites the resolution without amounts, though it gets here only with a
        // positive credit and rate, like the other two kinds.
        if (tipo == TEnumTipoNatureza_DevolucaoCompra)
            linha += "Nota fiscal emitida nos termos do artigo 57, parágrafo 10° da Resolução n° 94/2011.";
        else
            linha += "PERMITE O APROVEITAMENTO DO CRÉDITO DE ICMS NO VALOR DE R$ " + Valor(d.ValorCreditoSimples) +
                     " CORRESPONDENTE À ALÍQUOTA DE " + Valor(CurrToDouble(f.AliqSimples)) +
                     "%, NOS TERMOS DO ART. 23 DA LC 123/2006.";
    }
    linha += CRLF;
    linha += "NÃO GERA DIREITO A CRÉDITO FISCAL DE IPI.";
    return linha;
}

} // namespace

// Empties both places where notes are written, the document's list and those of the items. Without
// this, calculating the same document twice would repeat its notes.
void TCalculoImpostosClass::LimpaObservacoesFiscais() {
    Documento->ObservacoesFiscais.Clear();
    for (const auto& item : Documento->ItemDocumentoList)
        item->Observacoes.Clear();
}

// Adds the notes in the order of the numbered sections, which is the order they keep in the list.
// It reads finished amounts and totals, so it must run after the taxes and AtualizaTotais.
// Documento, Configuracoes and the document's Natureza, Filial and Parceiro must all be set.
void TCalculoImpostosClass::GeraObservacoesFiscais() {
    LimpaObservacoesFiscais();
    TImpostosDocumento& d = *Documento;
    TStringList& obs = d.ObservacoesFiscais;
    const TImpostosNatureza& nat = *d.Natureza;
    const TEnumTipoNatureza tipo = nat.TipoNatureza;
    const EnumRegimeTributario regime = d.Filial->RegimeTributario;

    // 1. Substitution retained in an earlier stage.
    bool notaST = false;
    // One pass writes two kinds of note: an amount note on each item that qualifies, and a general
    // one placed once on the document.
    for (const auto& item : d.ItemDocumentoList) {
        TImpostosItemDocumento& i = *item;
        // Returns of purchases or transfers, and operations that don't calculate taxes, get
        // neither note.
        if (tipo == TEnumTipoNatureza_DevolucaoCompra || tipo == TEnumTipoNatureza_DevolucaoTransferencia ||
            !nat.CalcTribut || !ItemSubstituidoDestacado(i))
            continue;
        // Left out only when a Simples branch sells to a final consumer; either condition alone
        // still lets it through. The tax must have been retained at the last purchase and not be
        // charged again now: 15.00 then and 0 now gives a note, 15.00 in both does not.
        if ((regime != EnumRegimeTributario::rtSimples || !d.RegraConsumidorFinal) && i.ValorSTUltimaCompra > 0 &&
            i.ValorST == 0 && i.Situacao != TEnumSituacaoItem::tfCancelado)
            i.Observacoes.Add("Base Calc.ICMS Subst.: " + Valor(i.BaseSTUltimaCompra) +
                              " ICMS Sub.: " + Valor(i.ValorSTUltimaCompra) + ".");
        if (notaST || i.ValorST != 0)
            continue;
        // Set by the first item without an ST value of its own; from then on the loop adds item
        // notes only.
        notaST = true;
        // The retained amounts are document totals, so writing them once covers all the items.
        // Final consumers don't get them, and the settings can switch them off.
        if (!d.RegraConsumidorFinal && Configuracoes->DestacaSTDadosAdicionais)
            obs.Add("BASE DE CALCULO DO ICMS ST = R$ " + Valor(d.BaseSTUltimaCompra) + CRLF + "ICMS ST RETIDO = R$ " +
                    Valor(d.ValorSTUltimaCompra));
        std::string linha = "Imposto Recolhido por Substituição";
        // The branch's own wording is appended only if something is left after trimming, which
        // avoids a dangling dash.
        const std::string destaque = Trim(d.Filial->ObservacaoDestaqueST);
        if (!destaque.empty())
            linha += " - " + destaque;
        obs.Add(linha);
    }

    // 2. Basic productive process.
    for (const auto& item : d.ItemDocumentoList)
        if ((item->CSTPIS == "06" || item->CSTPIS == "49") &&
            item->ProdutoServico->OrigemProduto == TEnumOrigemProduto::TEnumOrigemProduto_4_NacProcProd) {
            // One such product is enough; the break keeps the note from being repeated for the
            // others.
            obs.Add("Produto fabricado conforme processo produtivo básico.");
            break;
        }

    // 3. ST charged as other charges, to be highlighted on later deliveries.
    if (tipo == TEnumTipoNatureza_NotaComVinculoFuturo && d.ValorST > 0)
        obs.Add("Incluso em OUTRAS TAXAS R$ " + Valor(d.ValorST) +
                " referente ao ICMS por substituição tributária a ser destacado nas notas fiscais de REMESSA "
                "posteriores (CFOP 5/6.116 ou 5/6.117).");

    // 4. Simples Nacional.
    if (regime == EnumRegimeTributario::rtSimples || regime == EnumRegimeTributario::rtSimplesComExcesso)
        obs.Add(LinhaSimples(d));

    // 5. Interstate sharing.
    if ((d.ValorICMSFundoCombatePobrezaDestino != 0 || d.ValorICMSOrigem != 0 || d.ValorICMSDest != 0) &&
        tipo != TEnumTipoNatureza_Devolucao && tipo != TEnumTipoNatureza_DevolucaoCompra &&
        tipo != TEnumTipoNatureza_DevolucaoTransferencia)
        obs.Add("ICMS Interestadual p/ Não Contribuinte: BC UF Destino: R$ " + Valor(d.BaseICMSDest) +
                " Valor DIFA UF Origem: R$ " + Valor(d.ValorICMSOrigem) + " Valor DIFA UF Destino: R$ " +
                Valor(d.ValorICMSDest) + " Valor ICMS FCP: R$ " + Valor(d.ValorICMSFundoCombatePobrezaDestino) +
                " Valor Total ICMS UF Destino: R$ " + Valor(d.ValorICMSDest + d.ValorICMSFundoCombatePobrezaDestino));

    // 6. Majorated base of transfers.
    if (d.Parceiro->TipoParceiro == TEnumTipoParceiro::TEnumTipoParceiro_Filial &&
        tipo == TEnumTipoNatureza_SaidaViaTransferencia && d.Filial->BaseICMSMajorada) {
        using enum TEnumRegraTipoTributacao;
        for (const auto& item : d.ItemDocumentoList) {
            const TImpostosItemDocumento& i = *item;
            // Substituted items count as taxed here unless the rule is to highlight the ST.
            const bool tributa =
                i.RegraTipoTributacao == TEnumRegraTipoTributacao_Tributado ||
                (i.RegraTipoTributacao == TEnumRegraTipoTributacao_Substituido &&
                 i.RegraTipoSubstituicao != TEnumRegraTipoSubstituicao::TEnumRegraTipoSubstituicao_DestacaST);
            if (i.EhProduto() && i.RegraAliqICMS > 0 && tributa) {
                // The note speaks for the whole document, so the first taxed product with a
                // positive rate ends the search.
                obs.Add("Base de ICMS Majorada conf. lei complementar 87 de 1996.");
                break;
            }
        }
    }

    // 7. Exempted ICMS.
    if (Revisao() != TRevisaoImpostos::Vendalo && d.ValorICMSDesonerado != Currency())
        obs.Add("Valor de ICMS desonerado: R$ " + Valor(CurrToDouble(d.ValorICMSDesonerado)) + ".");
}
