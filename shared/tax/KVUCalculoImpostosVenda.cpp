/*
 * Drives the tax calculation of a document that is not an import and settles the document-wide
 * rules it rests on. The rules are flags written on Documento from the branch, the partner, the
 * nature, the states and Configuracoes, and later rules and steps read them back. CalculaImpostos
 * then runs the codes, the tax values, the CFOP, the totals and the fiscal notes in a fixed order.
 * Each rule override calls its base version first and then, where it has a rule of its own,
 * overwrites the flag. The free functions at the top are helpers for the steps that work item by
 * item.
 */
#include "shared/tax/KVUCalculoImpostosVenda.h"

#include "platform/rtl/Currency.h"
#include "platform/rtl/StrUtils.h"
#include "shared/tax/KVUContextoItemVenda.h"
#include "shared/tax/KVUImpostosConfiguracoes.h"
#include "shared/tax/KVUImpostosDocumento.h"
#include "shared/tax/KVUTabelaRegras.h"

#include <array>

// Gathers what an item rule needs so that the rule tables can take a single argument. The item's
// product, the product's two state entries and both states of the document are dereferenced here,
// so they must be set before the call. The three document flags are read at this moment, so
// DefineRegrasDocumento has to run first. The values are positional and must follow the order of
// the struct.
TContextoItemVenda ContextoItemVenda(const TImpostosDocumento& pDoc, const TImpostosConfiguracoes& pCfg,
                                     TImpostosItemDocumento& pItem, TRevisaoImpostos pRevisao) {
    TImpostosProdutoServico& prod = *pItem.ProdutoServico;
    return TContextoItemVenda{pDoc,
                              pCfg,
                              pItem,
                              prod,
                              *prod.ImpIufOrigem,
                              *prod.ImpIufDestino,
                              *pDoc.UFOrigem,
                              *pDoc.UFDestino(),
                              pRevisao,
                              pDoc.RegraConsumidorFinal,
                              pDoc.RegraDentroEstado,
                              pDoc.RegraContribuinte,
                              pCfg.TransporteMercadoriasICMS};
}

// Currency is a fixed-point type with four decimals, so the round trip removes what a double
// carries beyond the fourth place.
double QuatroCasas(double pValor) {
    return CurrToDouble(Currency(pValor));
}

// Compares whole texts, with no trimming and no case folding: "5102" is found in a list that holds
// it, "510200" is not. Callers cut the text to length first. An empty list gives false.
bool TextoEm(std::string_view pTexto, std::initializer_list<std::string_view> pLista) {
    for (std::string_view s : pLista)
        if (s == pTexto)
            return true;
    return false;
}

// FilialDestino may be null, which means no such transfer, and is tested first because its fields
// are read further on. The nature, the partner and the branch must be set. The last comparison
// leaves out a transfer from a branch to itself, where both sides carry the same Documento.
bool TransferenciaEntreSubstitutas(const TImpostosDocumento& pDoc) {
    return pDoc.FilialDestino &&
           pDoc.Natureza->TipoNatureza == TEnumTipoNatureza::TEnumTipoNatureza_SaidaViaTransferencia &&
           pDoc.Parceiro->TipoParceiro == TEnumTipoParceiro::TEnumTipoParceiro_Filial && pDoc.Filial->Substituta &&
           pDoc.FilialDestino->Substituta && pDoc.Filial->Documento != pDoc.Parceiro->Documento;
}

void TCalculoImpostosVenda::CalculaImpostos() {
    TCalculoImpostosClass::CalculaImpostos();
    DefineCSTICMS();
    DefineCSTIPI();
    DefineCSTPIS();
    DefineCSTCOFINS();
    CalculaIPI();
    CalculaDifal();
    CalculaICMS();
    CalculaICMSST();
    CalculaEstornoCreditoICMS();
    // Must stay after CalculaICMSST: it adds up the ValorST of the items to choose between CFOP
    // codes, and earlier it would see the values of a previous calculation.
    DefineCFOP();
    CalculaISS();
    CalculaImpostosFederais();
    CalculaRetencoesServico();
    // The totals come after the value steps, so that they add up the figures of this calculation.
    AtualizaTotais();
    GeraObservacoesFiscais();
}

// Valid only after DefineRegrasDocumento. A contributor who buys for final use across states gives
// false, because the last test asks for a non-contributor.
bool TCalculoImpostosVenda::IsVendaInterestadualNaoContribuinte() const {
    return !Documento->RegraDentroEstado && Documento->RegraConsumidorFinal && !Documento->RegraContribuinte;
}

// The order matters: DefineRegraContribuinte reads RegraPermiteContribuinteIsento, and
// DefineRegraConsumidorFinal reads RegraContribuinte. Swapping them would decide on flags that are
// not yet set for this document.
void TCalculoImpostosVenda::DefineRegrasDocumento() {
    TCalculoImpostosClass::DefineRegrasDocumento();
    DefineRegraPermiteContribuinteIsento();
    DefineRegraContribuinte();
    DefineRegraConsumidorFinal();
    DefineRegraDentroEstado();
    DefineRegraDestacaIPI();
    DefineRegraSubtrairICMSProprio();
    DefineRegraPermiteCreditoSimples();
}

namespace {

// States that do not take an exempt partner as a contributor.
constexpr std::array<std::string_view, 12> UFsSemContribuinteIsento = {"AM", "BA", "CE", "GO", "MG", "MS",
                                                                       "MT", "PA", "PE", "RN", "SE", "SP"};

// Looks for the word anywhere in the text, whatever its case, so " isento " and "Isento de IE"
// both count. An empty registration does not.
bool InscricaoIsenta(const TImpostosParceiro& p) {
    return ContainsStr(UpperCase(Trim(p.InscEstadual)), "ISENTO");
}

// Holds references only, so it must not outlive the document, the settings and the partner it was
// built from.
struct TContextoDocumento {
    const TImpostosDocumento& Doc;
    const TImpostosConfiguracoes& Cfg;
    const TImpostosParceiro& P;
};

using TLinhaConsumidorFinal = TLinhaRegra<TContextoDocumento, bool>;

// The first row that applies decides, so the order is the priority: the forced setting, then the
// nature or a non-contributor, then the resale setting, then the partner's own data. The last row
// applies to everything, so the table gives an answer for each document.
constexpr std::array<TLinhaConsumidorFinal, 4> TabelaConsumidorFinal = {{
    {[](const TContextoDocumento& c) { return c.Cfg.ForcaConsumidorFinal; },
     [](const TContextoDocumento&) { return true; }},
    {[](const TContextoDocumento& c) { return c.Doc.Natureza->ConsumoFinal || !c.Doc.RegraContribuinte; },
     [](const TContextoDocumento&) { return true; }},
    {[](const TContextoDocumento& c) { return c.Cfg.PermiteRevendaSemIE; },
     [](const TContextoDocumento& c) {
         // With PermiteRevendaSemIE on, the registration text is not looked at: a missing
         // registration alone must not turn a reseller into a final consumer.
         return c.P.TipoParceiro == TEnumTipoParceiro::TEnumTipoParceiro_Entidade || c.P.Isento;
     }},
    {[](const TContextoDocumento&) { return true; },
     [](const TContextoDocumento& c) {
         const bool x = InscricaoIsenta(c.P);
         switch (c.P.TipoParceiro) {
         case TEnumTipoParceiro::TEnumTipoParceiro_Entidade:
             return true;
         case TEnumTipoParceiro::TEnumTipoParceiro_Fisica:
             // A natural person counts as a reseller only with a document of type IE, a
             // registration that is not exempt and Isento unset.
             return c.P.TipoDocumento != TEnumTipoDocumento::TEnumTipoDocumento_IE || x || c.P.Isento;
         default:
             return x || c.P.Isento;
         }
     }},
}};

} // namespace

void TCalculoImpostosVenda::DefineRegraPermiteContribuinteIsento() {
    TCalculoImpostosClass::DefineRegraPermiteContribuinteIsento();
    // The destination state may be null here, and an exempt partner then stays allowed.
    const TImpostosUF* ud = Documento->UFDestino();
    bool permite = true;
    if (ud)
        for (std::string_view uf : UFsSemContribuinteIsento)
            if (ud->SiglaUF() == uf)
                permite = false;
    Documento->RegraPermiteContribuinteIsento = permite;
}

void TCalculoImpostosVenda::DefineRegraContribuinte() {
    TCalculoImpostosClass::DefineRegraContribuinte();
    const TImpostosParceiro& p = *Documento->Parceiro;
    const bool revendaSemIE = Configuracoes->PermiteRevendaSemIE;
    const std::string ie = UpperCase(Trim(p.InscEstadual));
    bool contribuinte;
    // A filled registration makes a contributor at once. Without one, the partner must not be
    // marked Isento and the settings must allow resale without registration.
    if (p.TipoDocumento == TEnumTipoDocumento::TEnumTipoDocumento_IE && !ie.empty() && ie != "ISENTO")
        contribuinte = true;
    else
        contribuinte = !p.Isento && revendaSemIE;
    // An empty registration accepted through the settings is treated like an exempt one, so the
    // destination state has the last word. With PermiteRevendaSemIE on, Isento unset and no
    // registration, contribuinte is first true; a destination of "SP" turns it to false, while
    // "RJ", which is not in the list, leaves it true.
    const bool isento = ContainsStr(ie, "ISENTO") || (!p.Isento && ie.empty() && revendaSemIE);
    if (contribuinte && isento && !Documento->RegraPermiteContribuinteIsento)
        contribuinte = false;
    Documento->RegraContribuinte = contribuinte;
}

void TCalculoImpostosVenda::DefineRegraConsumidorFinal() {
    TCalculoImpostosClass::DefineRegraConsumidorFinal();
    const TContextoDocumento c{*Documento, *Configuracoes, *Documento->Parceiro};
    Documento->RegraConsumidorFinal = PrimeiraQueAplica(TabelaConsumidorFinal, c, false);
}

void TCalculoImpostosVenda::DefineRegraDentroEstado() {
    TCalculoImpostosClass::DefineRegraDentroEstado();
    const TImpostosDocumento& d = *Documento;
    const std::string& destino = d.UFDestino()->SiglaUF();
    // A destination of "EX", used in fiscal documents for abroad, counts as inside the state, so
    // DefineCFOP then starts from NaturezaDentro. ForcaDentroEstado and ConsumoLocal have the same
    // effect whatever the two states are.
    Documento->RegraDentroEstado =
        d.UFOrigem->SiglaUF() == destino || destino == "EX" || d.ForcaDentroEstado || d.Natureza->ConsumoLocal;
}

void TCalculoImpostosVenda::DefineRegraDestacaIPI() {
    TCalculoImpostosClass::DefineRegraDestacaIPI();
    const TImpostosFilial& f = *Documento->Filial;
    const TImpostosParceiro& p = *Documento->Parceiro;
    // One obstacle is enough to keep IPI off the document. A partner with Suframa filled in blocks
    // it, and so does either form of Simples. For a partner that is a branch, IPI is highlighted
    // only when the issuing branch is of type Atacado and has DestacaIPITransf set.
    const bool naoDestaca = !f.DestacaIPI || f.RegimeTributario == EnumRegimeTributario::rtSimples ||
                            f.RegimeTributario == EnumRegimeTributario::rtSimplesComExcesso ||
                            !Trim(p.Suframa).empty() ||
                            (p.TipoParceiro == TEnumTipoParceiro::TEnumTipoParceiro_Filial &&
                             !(f.TipoComercio == TEnumTipoComercio::TEnumTipoComercio_Atacado && f.DestacaIPITransf));
    Documento->RegraDestacaIPI = !naoDestaca;
}

void TCalculoImpostosVenda::DefineRegraSubtrairICMSProprio() {
    TCalculoImpostosClass::DefineRegraSubtrairICMSProprio();
    Documento->RegraSubtrairICMSProprio =
        Documento->Natureza->TipoNatureza != TEnumTipoNatureza::TEnumTipoNatureza_Sobra;
}

void TCalculoImpostosVenda::DefineRegraPermiteCreditoSimples() {
    TCalculoImpostosClass::DefineRegraPermiteCreditoSimples();
}

// DefineCFOP reads RegraTipoTributacao and RegraTipoSubstituicao from each item, so the item rules
// must be settled before the codes.
void TCalculoImpostosVenda::DefineRegrasItens() {
    TCalculoImpostosClass::DefineRegrasItens();
    DefineRegraForcaNormal();
    DefineRegraTipoTributacao();
    DefineRegraTipoSubstituicao();
    DefineRegraMVAOperacao();
    DefineRegraAliqRedICMSInternoST();
    DefineRegraAliqICMSInternoST();
    DefineRegraAliqRedICMS();
    DefineRegraAliqICMS();
}
