// Item rules of the sale calculator: tax situation, substitution mode, MVA, rates and reductions.
#include "shared/tax/KVUCalculoImpostosVenda.h"
#include "shared/tax/KVUContextoItemVenda.h"
#include "shared/tax/KVUTabelaRegras.h"

#include <array>

namespace {

using enum TEnumRegraTipoTributacao;
using enum TEnumRegraTipoSubstituicao;
using C = TContextoItemVenda;

// Builds a fresh context for one item at a time and hands it to f. The context holds references to
// the item, its product and both state records, so what a rule writes through c outlasts the
// context, while the flags CF, DE, CT and TM are gathered again on each pass. The rules pass
// results to one another through these shared records: situation first, then substitution mode,
// then the ST rates, and ICMS once the situation is final.
template <class F> void ParaCadaItem(TCalculoImpostosVenda& calc, F f) {
    for (const auto& item : calc.Documento->ItemDocumentoList) {
        C c = ContextoItemVenda(*calc.Documento, *calc.Configuracoes, *item, calc.Revisao());
        f(c);
    }
}

// The state data that the substitution rules read: the destination's when it is informed and TM is set.
const TImpostosEstaduais& FonteST(const C& c) {
    // NaoInformado marks a destination record without usable data, so even with TM set the
    // origin's record is used then.
    return (c.TM && c.D.SitTrib != TEnumRegraTipoTributacao_NaoInformado) ? c.D : c.O;
}

// The two partial settings depend on de: SomenteDentro with de false gives false, while
// SomenteFora with de false gives true. A setting other than the three tested gives false.
bool AplicaRedConsumidorFinal(TEnumAplicacaoRedICMSConsumidorFinal a, bool de) {
    using enum TEnumAplicacaoRedICMSConsumidorFinal;
    return a == TEnumAplicacaoRedICMSConsumidorFinal_Todos ||
           (a == TEnumAplicacaoRedICMSConsumidorFinal_SomenteDentro && de) ||
           (a == TEnumAplicacaoRedICMSConsumidorFinal_SomenteFora && !de);
}

// Reads the origin's CalcSub alone. DefineRegraTipoTributacao may overwrite that field, so it has
// to run before the substitution table is consulted.
bool Destaca(const C& c) {
    return c.O.CalcSub == TEnumCalcSub::TEnumCalcSub_Destaca;
}

// Result of a substitution row: the mode to store on the item, and whether the item also leaves
// the Substituido situation.
struct TSubstituicao {
    TEnumRegraTipoSubstituicao Tipo;
    bool Tributa; // the item becomes Tributado
};

// Rows go from narrow to broad, so their order matters: the first row's condition is a special
// case of the second's. With Destaca, CF and DE all true, the first row fails on DE and the second
// gives DestacaST. A contributor and final consumer outside the state with TM set gets CalculaST
// whether or not Destaca holds. The last row takes what is left, final consumers without Destaca,
// and turns the item into a taxed one.
constexpr std::array<TLinhaRegra<C, TSubstituicao>, 6> TabelaTipoSubstituicao = {{
    {[](const C& c) { return Destaca(c) && c.CF && !c.DE && c.TM && c.CT; },
     [](const C&) {
         return TSubstituicao{TEnumRegraTipoSubstituicao_CalculaST, false};
     }},
    {[](const C& c) { return Destaca(c) && c.CF; },
     [](const C&) {
         return TSubstituicao{TEnumRegraTipoSubstituicao_DestacaST, false};
     }},
    {[](const C& c) { return Destaca(c) && !c.CF && c.DE; },
     [](const C&) {
         return TSubstituicao{TEnumRegraTipoSubstituicao_DestacaST, false};
     }},
    {[](const C& c) { return Destaca(c) && !c.CF && !c.DE; },
     [](const C&) {
         return TSubstituicao{TEnumRegraTipoSubstituicao_CalculaST, false};
     }},
    {[](const C& c) { return !Destaca(c) && (!c.CF || (c.TM && c.CT && !c.DE)); },
     [](const C&) {
         return TSubstituicao{TEnumRegraTipoSubstituicao_CalculaST, false};
     }},
    {[](const C& c) { return !Destaca(c); },
     [](const C&) {
         return TSubstituicao{TEnumRegraTipoSubstituicao_Tributa, true};
     }},
}};

bool Especial(const C& c) {
    return c.TipoParceiro() == TEnumTipoParceiro::TEnumTipoParceiro_Especial;
}

// Yields the reduction percentage from the destination's record. A row that matches ends the
// search even when its value is 0: a contributor outside the state whose destination rate is 17
// stops at the second row with 0, whatever PercRedAliqICMS holds. It follows that the
// SomenteContribuintes row is reached with CT true only inside the state.
constexpr std::array<TLinhaRegra<C, double>, 6> TabelaAliqRedICMS = {{
    {[](const C& c) { return c.D.PercRedAliqICMSInterestadual > 0; },
     [](const C& c) { return c.D.PercRedAliqICMSInterestadual; }},
    {[](const C& c) { return Especial(c) || (c.CT && !c.DE); },
     [](const C& c) {
         // A special partner who is not a contributor outside the state gets the reduction only if
         // the branch has ReducaoBaseICMSConsumidorFinal set.
         const bool aplica = (c.CT && !c.DE) || (c.Doc.Filial->ReducaoBaseICMSConsumidorFinal && Especial(c));
         if (!aplica)
             return 0.0;
         // Only the rates 7 and 12 have a reduction field of their own; another rate ends in 0.
         if (c.D.AliqICMS == 7)
             return c.D.PercRedAliqICMS07;
         if (c.D.AliqICMS == 12)
             return c.D.PercRedAliqICMS12;
         return 0.0;
     }},
    {[](const C& c) {
         return c.D.AplicacaoRedAliq == TEnumAplicacaoRedAliq::TEnumAplicacaoRedAliq_SomenteContribuintes && c.CT;
     },
     [](const C& c) { return c.D.PercRedAliqICMS; }},
    {[](const C& c) {
         using enum TEnumAplicacaoRedAliq;
         const TImpostosParceiro& p = *c.Doc.Parceiro;
         const bool fisica = p.TipoParceiro == TEnumTipoParceiro::TEnumTipoParceiro_Fisica;
         const TEnumAplicacaoRedAliq a = c.D.AplicacaoRedAliq;
         // Isento separates resellers from other companies here: SomenteRevendas wants it false,
         // PessoasJuridicasExcetoRevendas wants it true. The transfer test at the end applies
         // under any setting.
         return (a == TEnumAplicacaoRedAliq_SomenteRevendas && !p.Isento) ||
                (a == TEnumAplicacaoRedAliq_PessoasJuridicas && !fisica) ||
                (a == TEnumAplicacaoRedAliq_PessoasJuridicasExcetoRevendas && !fisica && p.Isento) ||
                TransferenciaEntreSubstitutas(c.Doc);
     },
     [](const C& c) { return c.D.PercRedAliqICMS; }},
    {[](const C& c) {
         // The branch's flag is enough by itself; the destination's setting is consulted only when
         // that flag is off.
         return c.Doc.Filial->ReducaoBaseICMSConsumidorFinal ||
                AplicaRedConsumidorFinal(c.D.AplicacaoRedICMSConsumidorFinal, c.DE);
     },
     [](const C& c) { return c.D.PercRedAliqICMSConsumidorFinal; }},
    {[](const C&) { return true; }, [](const C&) { return 0.0; }},
}};

// Keeps sales consumed on the spot away from the two destination-rate rows for final consumers, so
// they fall through to the origin's rates.
bool NaoConsumoLocal(const C& c) {
    return !c.Doc.Natureza->ConsumoLocal;
}

// The first four rows need DE false and take the rate from the destination UF; the others take it
// from the origin's state record. An imported item for a contributor outside the state stops at
// the first row with AliqICMSImportacao. A final consumer outside the state who is a contributor,
// with TM off and a product that is not imported, passes all four and gets an origin rate.
constexpr std::array<TLinhaRegra<C, double>, 7> TabelaAliqICMS = {{
    {[](const C& c) { return !c.DE && c.Importado() && (!c.CF || c.CT); },
     [](const C& c) { return c.UD.AliqICMSImportacao; }},
    {[](const C& c) { return !c.DE && !c.CF; }, [](const C& c) { return c.UD.AliqICMS; }},
    {[](const C& c) { return !c.DE && c.CF && c.TM && c.CT && NaoConsumoLocal(c); },
     [](const C& c) { return c.UD.AliqICMS; }},
    {[](const C& c) { return !c.DE && c.CF && !c.CT && NaoConsumoLocal(c); },
     [](const C& c) { return c.Importado() ? c.UD.AliqICMSImportacao : c.UD.AliqICMS; }},
    {[](const C& c) { return Especial(c); }, [](const C& c) { return c.O.AliqICMSEsp; }},
    {[](const C& c) {
         using enum TEnumOrigemProduto;
         const TEnumOrigemProduto o = c.Prod.OrigemProduto;
         // This excludes only origins 0 and 4, while Importado() accepts only 1, 2 and 3, so a
         // further origin code would count here but not there.
         return c.D.RegimeEspecialParaImportacao && c.CT && !c.Doc.Parceiro->Simples &&
                o != TEnumOrigemProduto_0_Nacional && o != TEnumOrigemProduto_4_NacProcProd;
     },
     [](const C& c) { return c.O.AliqICMSEsp; }},
    {[](const C&) { return true; }, [](const C& c) { return c.O.AliqICMS; }},
}};

} // namespace

// Must run before DefineRegraTipoTributacao, which reads the flag to force the item to Tributado.
// The base rule runs first and its value is then replaced for each item.
void TCalculoImpostosVenda::DefineRegraForcaNormal() {
    TCalculoImpostosClass::DefineRegraForcaNormal();
    ParaCadaItem(*this, [](C& c) {
        c.Item.RegraForcaNormal = c.DE && c.UO.NormalInterno && !c.Prod.ImpostosFederais->Substituido && !c.CF;
    });
}

void TCalculoImpostosVenda::DefineRegraTipoTributacao() {
    TCalculoImpostosClass::DefineRegraTipoTributacao();
    ParaCadaItem(*this, [](C& c) {
        if (c.TipoParceiro() == TEnumTipoParceiro::TEnumTipoParceiro_Filial) {
            // A transfer to an own branch sees the origin state's data in both states.
            c.D.Regime = c.O.Regime;
            c.D.AliqICMS = c.O.AliqICMS;
            c.D.SitTrib = c.O.SitTrib;
            // Copied before the forcing below, so in this pass the destination receives the value
            // the origin had before any override.
            c.D.CalcSub = c.O.CalcSub;
            c.D.MVAInterno = c.O.MVAInterno;
            c.D.AliqICMSEsp = c.O.AliqICMSEsp;
            c.D.PercRetencaoME = c.O.PercRetencaoME;
            c.D.AplicacaoRedAliq = c.O.AplicacaoRedAliq;
            c.D.PercRedAliqICMS = c.O.PercRedAliqICMS;
            c.D.PercRedAliqICMS07 = c.O.PercRedAliqICMS07;
            c.D.PercRedAliqICMS12 = c.O.PercRedAliqICMS12;
            c.D.ReduzBaseICMSProprio = c.O.ReduzBaseICMSProprio;
            c.D.PercServicoRegEsp8020 = c.O.PercServicoRegEsp8020;
            c.D.IsentaICMSFormacaoPreco = c.O.IsentaICMSFormacaoPreco;
            c.D.PercRedAliqICMSSTSimples = c.O.PercRedAliqICMSSTSimples;
            c.D.InsumoAgropecuarioDeduzido = c.O.InsumoAgropecuarioDeduzido;
            c.D.RegimeEspecialParaImportacao = c.O.RegimeEspecialParaImportacao;
            c.D.PercRedAliqICMSConsumidorFinal = c.O.PercRedAliqICMSConsumidorFinal;
            c.D.AplicacaoRedICMSConsumidorFinal = c.O.AplicacaoRedICMSConsumidorFinal;
        }
        // The first case that holds wins. A product with ForcaSubstituido60 sold by a substitute
        // branch gets Destaca, not Retem; when no case holds, the record's own CalcSub stays.
        if (c.TipoNatureza() == TEnumTipoNatureza::TEnumTipoNatureza_Sobra)
            c.O.CalcSub = TEnumCalcSub::TEnumCalcSub_Retem;
        else if (c.Prod.ForcaSubstituido60)
            c.O.CalcSub = TEnumCalcSub::TEnumCalcSub_Destaca;
        else if (c.Doc.Filial->Substituta)
            c.O.CalcSub = TEnumCalcSub::TEnumCalcSub_Retem;
        // The destination decides the situation unless it has none informed or the sale is
        // consumed locally.
        const bool usaOrigem = c.D.SitTrib == TEnumRegraTipoTributacao_NaoInformado || c.Doc.Natureza->ConsumoLocal;
        c.Item.RegraTipoTributacao = usaOrigem ? c.O.SitTrib : c.D.SitTrib;
        // Applied last so that it overrides both states. The item then no longer answers true to
        // Substituido(), and the substitution rules skip it.
        if (c.Item.RegraForcaNormal)
            c.Item.RegraTipoTributacao = TEnumRegraTipoTributacao_Tributado;
    });
}

void TCalculoImpostosVenda::DefineRegraTipoSubstituicao() {
    TCalculoImpostosClass::DefineRegraTipoSubstituicao();
    ParaCadaItem(*this, [](C& c) {
        if (!c.Substituido())
            return;
        // The table covers every combination of the flags it tests, so the fallback, which would
        // keep the item's current mode, is not reached.
        const TSubstituicao s =
            PrimeiraQueAplica(TabelaTipoSubstituicao, c, TSubstituicao{c.Item.RegraTipoSubstituicao, false});
        c.Item.RegraTipoSubstituicao = s.Tipo;
        // From here Substituido() is false for this item, so the ST rules that run later leave it
        // alone and the ICMS rule sees a taxed item.
        if (s.Tributa)
            c.Item.RegraTipoTributacao = TEnumRegraTipoTributacao_Tributado;
        const TImpostosDocumento& d = c.Doc;
        // Overrides the table for a transfer between two substitute branches with different
        // Documento. Unlike the table's last row it changes only the mode; the tax situation stays
        // as it was. FilialDestino may be null and is tested before use.
        if (d.Natureza->TipoNatureza == TEnumTipoNatureza::TEnumTipoNatureza_SaidaViaTransferencia &&
            d.Filial->Substituta && d.Parceiro->TipoParceiro == TEnumTipoParceiro::TEnumTipoParceiro_Filial &&
            d.Parceiro->Documento != d.Filial->Documento && d.FilialDestino && d.FilialDestino->Substituta)
            c.Item.RegraTipoSubstituicao = TEnumRegraTipoSubstituicao_Tributa;
    });
}

void TCalculoImpostosVenda::DefineRegraMVAOperacao() {
    TCalculoImpostosClass::DefineRegraMVAOperacao();
    ParaCadaItem(*this, [](C& c) {
        if (!c.Substituido())
            return;
        const TImpostosEstaduais& s = FonteST(c);
        double mva = s.MVAInterno;
        // The same case as the substitution table's first row, with or without Destaca: no margin
        // is added.
        if (c.CF && c.TM && c.CT && !c.DE)
            mva = 0;
        // The percentage is the share of the MVA that is kept, not the cut: an MVA of 40 with 30
        // gives 12. Testing it at four decimals makes a tiny value such as 0.00001 count as zero,
        // which leaves the MVA whole.
        if (mva > 0 && c.Doc.Parceiro->Simples && QuatroCasas(s.PercRedAliqICMSSTSimples) > 0)
            mva = mva * s.PercRedAliqICMSSTSimples / 100;
        c.Item.RegraMVAOperacao = mva;
    });
}

void TCalculoImpostosVenda::DefineRegraAliqRedICMSInternoST() {
    TCalculoImpostosClass::DefineRegraAliqRedICMSInternoST();
    ParaCadaItem(*this, [](C& c) {
        if (!c.Substituido())
            return;
        // Whether the reduction applies is the destination's setting, but the percentage comes
        // from FonteST, which may be the origin.
        c.Item.RegraAliqRedICMSInternoST = AplicaRedConsumidorFinal(c.D.AplicacaoRedICMSConsumidorFinal, c.DE)
                                               ? QuatroCasas(FonteST(c).PercRedAliqICMSConsumidorFinal)
                                               : 0;
    });
}

void TCalculoImpostosVenda::DefineRegraAliqICMSInternoST() {
    TCalculoImpostosClass::DefineRegraAliqICMSInternoST();
    ParaCadaItem(*this, [](C& c) {
        if (!c.Substituido() || !c.Produto())
            return;
        double aliq = Especial(c) ? c.D.AliqICMSEsp : c.D.AliqICMS;
        // Zero is taken as no rate given, so the origin UF's internal rate stands in.
        if (aliq == 0)
            aliq = c.UO.AliqICMSInterno;
        c.Item.RegraAliqICMSInternoST = aliq;
    });
}

void TCalculoImpostosVenda::DefineRegraAliqRedICMS() {
    TCalculoImpostosClass::DefineRegraAliqRedICMS();
    ParaCadaItem(*this, [](C& c) {
        if (!c.Produto())
            return;
        c.Item.RegraAliqRedICMS = PrimeiraQueAplica(TabelaAliqRedICMS, c, 0.0);
        // The item carries the percentage in two fields that must agree. Items that are not
        // products return earlier and keep what the base rule left.
        c.Item.PercRedICMS = c.Item.RegraAliqRedICMS;
    });
}

void TCalculoImpostosVenda::DefineRegraAliqICMS() {
    TCalculoImpostosClass::DefineRegraAliqICMS();
    ParaCadaItem(*this, [](C& c) {
        TImpostosItemDocumento& i = c.Item;
        i.RegraAliqICMS = c.Produto() ? PrimeiraQueAplica(TabelaAliqICMS, c, 0.0) : 0.0;
        // Taken before the zeroing below, so an exempt item still records the rate it would have
        // paid: with a rate of 18 and situation Isento, this field gets 18 and RegraAliqICMS ends
        // at 0. A zero rate is replaced by the destination's internal one.
        if (c.Revisao != TRevisaoImpostos::Vendalo)
            i.RegraAliqICMSDesonerado = i.RegraAliqICMS != 0 ? i.RegraAliqICMS : c.UD.AliqICMSInterno;
        const TImpostosNatureza& n = *c.Doc.Natureza;
        const TEnumRegraTipoTributacao sit = i.RegraTipoTributacao;
        // A nature without CalcTribut still bears ICMS if it has a linked series. IsentoEstado
        // exempts only inside the state, so the same item sold outside keeps its rate.
        const bool semICMS = (!n.CalcTribut && n.SerieVinculada.empty()) ||
                             sit == TEnumRegraTipoTributacao_NaoTributado || sit == TEnumRegraTipoTributacao_Isento ||
                             (sit == TEnumRegraTipoTributacao_IsentoEstado && c.DE);
        if (semICMS) {
            i.RegraAliqICMS = 0;
            i.AliqICMS = 0;
        } else {
            i.AliqICMS = i.RegraAliqICMS;
        }
    });
}
