// ICMS CST or CSOSN, IPI, PIS and COFINS CSTs of the sale items.
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/domain/KVUDocEmitidoItem.h"
#include "shared/tax/KVUCalculoImpostosVenda.h"
#include "shared/tax/KVUContextoItemVenda.h"
#include "shared/tax/KVUTabelaRegras.h"

#include <array>
#include <string_view>

namespace {

using enum TEnumRegraTipoTributacao;
using enum TEnumTipoNatureza;

// C: the item, with RED (a base reduction), the substitution mode and IVNC at hand.
struct TContextoCST {
    // Held by reference, so the TContextoItemVenda must outlive this object; DefineCSTICMS keeps
    // both as locals of one loop pass.
    const TContextoItemVenda& Item;
    bool RED;
    bool IVNC;
    // First four characters of the trimmed NaturezaDentro, compared as text with the codes listed
    // in TabelaNaoTributada.
    std::string N4;

    TEnumRegraTipoTributacao SIT() const { return Item.SIT(); }
    TEnumTipoNatureza Tipo() const { return Item.TipoNatureza(); }
    bool DestacaST() const {
        return Item.Item.RegraTipoSubstituicao == TEnumRegraTipoSubstituicao::TEnumRegraTipoSubstituicao_DestacaST;
    }
    bool Subst() const { return SIT() == TEnumRegraTipoTributacao_Substituido; }
};

using T = TContextoCST;
using TLinhaCST = TLinhaRegra<T, std::string>;

std::string Cst(const char* c) {
    return c;
}

// Rows run from specific to general and their order decides: Sobra gives 90 whatever the
// situation, and the last row catches the rest with 00. A substituted item with RED and
// DestacaST() gives 20 when IVNC is true and 60 when it is false.
constexpr std::array<TLinhaCST, 11> TabelaTributada = {{
    {[](const T& c) { return c.Tipo() == TEnumTipoNatureza_Sobra; }, [](const T&) { return Cst("90"); }},
    {[](const T& c) { return c.SIT() == TEnumRegraTipoTributacao_NaoTributado; }, [](const T&) { return Cst("41"); }},
    {[](const T& c) {
         return c.SIT() == TEnumRegraTipoTributacao_Isento ||
                (c.SIT() == TEnumRegraTipoTributacao_IsentoEstado && c.Item.DE);
     },
     [](const T&) { return Cst("40"); }},
    {[](const T& c) { return c.Subst() && c.RED && !c.DestacaST(); }, [](const T&) { return Cst("70"); }},
    {[](const T& c) { return c.Subst() && c.RED && c.DestacaST() && c.IVNC; }, [](const T&) { return Cst("20"); }},
    {[](const T& c) { return c.Subst() && c.RED && c.DestacaST() && !c.IVNC; }, [](const T&) { return Cst("60"); }},
    {[](const T& c) { return c.Subst() && !c.RED && !c.DestacaST(); }, [](const T&) { return Cst("10"); }},
    {[](const T& c) { return c.Subst() && !c.RED && c.DestacaST() && c.IVNC; }, [](const T&) { return Cst("00"); }},
    {[](const T& c) { return c.Subst() && !c.RED && c.DestacaST() && !c.IVNC; }, [](const T&) { return Cst("60"); }},
    {[](const T& c) { return c.SIT() == TEnumRegraTipoTributacao_Tributado && c.RED; },
     [](const T&) { return Cst("20"); }},
    {[](const T&) { return true; }, [](const T&) { return Cst("00"); }},
}};

std::string NoventaOuQuarentaEUm(const T& c) {
    return c.Item.CT ? "90" : "41";
}

// Reached from the last row of TabelaEstagio1. The transfer row has to stay first, or a
// substituted item would get 90 or 41 instead of 51, the code for which CalculaICMS defers 100
// percent of the ICMS on outgoing transfers.
constexpr std::array<TLinhaCST, 4> TabelaNaoTributada = {{
    {[](const T& c) { return c.Tipo() == TEnumTipoNatureza_SaidaViaTransferencia; },
     [](const T&) { return Cst("51"); }},
    {[](const T& c) { return c.Subst(); }, NoventaOuQuarentaEUm},
    {[](const T& c) {
         return TextoEm(c.N4, {"5929", "6929", "5927", "6927", "5922", "6922"});
     },
     NoventaOuQuarentaEUm},
    {[](const T&) { return true; }, [](const T&) { return Cst("41"); }},
}};

// Chooses where the code comes from: a fixed 50, the original item, the nature, or one of the two
// tables above. Moving a row changes the result for items that fit more than one.
constexpr std::array<TLinhaCST, 5> TabelaEstagio1 = {{
    {[](const T& c) {
         // The same setting makes CalculaICMS zero the own ICMS of these three natures, so code
         // and amounts have to change together. DevolucaoTransferencia also fits the next row, but
         // gets 50 here while the setting is on.
         return c.Item.Revisao != TRevisaoImpostos::Vendalo && c.Item.Cfg.ZerarBaseICMSTransfProdTrib &&
                (c.Tipo() == TEnumTipoNatureza_EntradaViaTransferencia ||
                 c.Tipo() == TEnumTipoNatureza_SaidaViaTransferencia ||
                 c.Tipo() == TEnumTipoNatureza_DevolucaoTransferencia);
     },
     [](const T&) { return Cst("50"); }},
    {[](const T& c) {
         return c.Tipo() == TEnumTipoNatureza_DevolucaoCompra || c.Tipo() == TEnumTipoNatureza_DevolucaoTransferencia ||
                c.Tipo() == TEnumTipoNatureza_Estorno;
     },
     [](const T& c) { return c.Item.Item.CSTItemOriginal; }},
    {[](const T& c) {
         // Empty is enough here: with both fixed codes filled, DefineCSTICMS overwrites the result
         // whichever way Subst() goes.
         const TImpostosNatureza& n = *c.Item.Doc.Natureza;
         return !Trim(n.CSTProdutosNormais).empty() && !Trim(n.CSTProdutosST).empty();
     },
     [](const T&) { return std::string(); }},
    {[](const T& c) {
         const TImpostosNatureza& n = *c.Item.Doc.Natureza;
         // A taxing nature still falls to the untaxed table when CreditaICMSDevolucao is off, the
         // item has Orcamento set and the operation is not outgoing.
         return n.CalcTribut && (c.Item.Cfg.CreditaICMSDevolucao || !c.Item.Item.Orcamento ||
                                 n.IndicadorOperacao() == TEnumTipoOperacao::toSaida);
     },
     [](const T& c) { return PrimeiraQueAplica(TabelaTributada, c, std::string()); }},
    {[](const T&) { return true; }, [](const T& c) { return PrimeiraQueAplica(TabelaNaoTributada, c, std::string()); }},
}};

struct TBeneficio {
    std::string_view CST;
    std::string TImpostosEstaduais::*Campo;
};

constexpr std::array<TBeneficio, 11> TabelaBeneficio = {{
    {"00", &TImpostosEstaduais::CodigoBeneficioFiscal_00},
    {"10", &TImpostosEstaduais::CodigoBeneficioFiscal_10},
    {"20", &TImpostosEstaduais::CodigoBeneficioFiscal_20},
    {"30", &TImpostosEstaduais::CodigoBeneficioFiscal_30},
    {"40", &TImpostosEstaduais::CodigoBeneficioFiscal_40},
    {"41", &TImpostosEstaduais::CodigoBeneficioFiscal_41},
    {"50", &TImpostosEstaduais::CodigoBeneficioFiscal_50},
    {"51", &TImpostosEstaduais::CodigoBeneficioFiscal_51},
    {"60", &TImpostosEstaduais::CodigoBeneficioFiscal_60},
    {"70", &TImpostosEstaduais::CodigoBeneficioFiscal_70},
    {"90", &TImpostosEstaduais::CodigoBeneficioFiscal_90},
}};

bool Entrada(TEnumTipoNatureza t) {
    return t == TEnumTipoNatureza_Compra || t == TEnumTipoNatureza_Devolucao ||
           t == TEnumTipoNatureza_EntradaViaTransferencia || t == TEnumTipoNatureza_Sobra ||
           t == TEnumTipoNatureza_Importacao;
}

// Includes rtSimplesComExcesso, which DefineCSTICMS does not treat as Simples.
bool RegimeSimples(EnumRegimeTributario r) {
    return r == EnumRegimeTributario::rtSimples || r == EnumRegimeTributario::rtSimplesComExcesso;
}

// A non-blank code of the nature wins. Next, a Simples branch keeps the product's code if it is in
// the list, so 04 stays 04 and 01 becomes 99; other regimes take the product's code as it is.
std::string CSTPisCofins(const TImpostosDocumento& d, const TImpostosFederais& f, const std::string& daNatureza) {
    if (!Trim(daNatureza).empty())
        return daNatureza;
    if (RegimeSimples(d.Filial->RegimeTributario) && !TextoEm(f.SitPisCof, {"02", "03", "04", "05", "08"}))
        return "99";
    return f.SitPisCof;
}

} // namespace

// Works per item: table result, the nature's fixed code, CSOSN conversion, benefit code, then
// padding. RegraAliqRedICMS must already be set, and CalculaICMS must run later because it reads
// CSTIcms.
void TCalculoImpostosVenda::DefineCSTICMS() {
    TCalculoImpostosClass::DefineCSTICMS();
    const TImpostosDocumento& d = *Documento;
    const bool simples = d.Filial->RegimeTributario == EnumRegimeTributario::rtSimples;
    const std::string n4 = Copy(Trim(d.Natureza->NaturezaDentro), 1, 4);
    const bool ivnc = IsVendaInterestadualNaoContribuinte();
    for (const auto& item : d.ItemDocumentoList) {
        const TContextoItemVenda ci = ContextoItemVenda(d, *Configuracoes, *item, Revisao());
        const T c{ci, item->RegraAliqRedICMS != 0, ivnc, n4};
        std::string cst = PrimeiraQueAplica(TabelaEstagio1, c, std::string());
        // Fixed CSTs of the nature win.
        const TImpostosNatureza& n = *d.Natureza;
        if (!Trim(n.CSTProdutosNormais).empty() && !c.Subst())
            cst = n.CSTProdutosNormais;
        if (!Trim(n.CSTProdutosST).empty() && c.Subst())
            cst = n.CSTProdutosST;
        // Three-character codes, such as one copied from the original item, skip the conversion;
        // 60 goes in as 060.
        if (simples && cst.size() == 2) {
            // the conversion table reads the situation after the origin digit
            std::string csosn = TDocEmitidoItemHelper::ConverteCSTParaCSOSN("0" + cst, d.RegraPermiteCreditoSimples);
            if (!csosn.empty())
                cst = csosn;
        }
        if (Revisao() != TRevisaoImpostos::Vendalo) {
            if (simples) {
                item->CodigoBeneficioFiscal.clear();
            } else {
                // The lookup comes before the padding below because the table keys have two
                // digits. A code with no row leaves the item's benefit code as it was.
                for (const TBeneficio& b : TabelaBeneficio)
                    if (b.CST == cst) {
                        item->CodigoBeneficioFiscal = ci.O.*b.Campo;
                        break;
                    }
            }
        }
        // Gives the width CalculaICMS relies on when it reads digits two and three: 60 becomes
        // 060, while a three-digit CSOSN stays unchanged.
        item->CSTIcms = PreencheEsquerda(Trim(cst), U'0', 3);
    }
}

// Keeps the last digit of the product's SitIPI and sets the first one from the direction: 50
// becomes 00 on entry and stays 50 on exit; 99 becomes 49 on entry and stays 99 on exit.
void TCalculoImpostosVenda::DefineCSTIPI() {
    TCalculoImpostosClass::DefineCSTIPI();
    const TImpostosDocumento& d = *Documento;
    const bool entrada = Entrada(d.Natureza->TipoNatureza);
    const bool suframa = !Trim(d.Parceiro->Suframa).empty();
    for (const auto& item : d.ItemDocumentoList) {
        const TImpostosFederais& f = *item->ProdutoServico->ImpostosFederais;
        item->CSTIPI.clear();
        if (!f.SitIPI.empty()) {
            // Padding with X puts a one-digit code in position 2, where Copy, which counts from 1,
            // picks it up: 3 becomes X3 and yields 3.
            const std::string digito = Copy(PreencheEsquerda(Trim(f.SitIPI), U'X', 2), 2, 1);
            if (entrada)
                item->CSTIPI = (digito == "9" ? "4" : "0") + digito;
            else
                item->CSTIPI = (digito == "9" ? "9" : "5") + digito;
        }
        item->CodEnquadramentoIPI = f.CodEnquadramentoIPI;
        if (suframa && !item->CSTIPI.empty()) {
            // 0 and 4 are the first digits the entry branch above produces, so the direction
            // survives the replacement.
            const std::string primeiro = Copy(item->CSTIPI, 1, 1);
            item->CSTIPI = (primeiro == "0" || primeiro == "4") ? "05" : "55";
            item->CodEnquadramentoIPI = 131;
        }
    }
}

void TCalculoImpostosVenda::DefineCSTPIS() {
    TCalculoImpostosClass::DefineCSTPIS();
    for (const auto& item : Documento->ItemDocumentoList)
        item->CSTPIS = CSTPisCofins(*Documento, *item->ProdutoServico->ImpostosFederais, Documento->Natureza->CSTPIS);
}

// PIS and COFINS share the product's SitPisCof and differ only in the code the nature may impose.
void TCalculoImpostosVenda::DefineCSTCOFINS() {
    TCalculoImpostosClass::DefineCSTCOFINS();
    for (const auto& item : Documento->ItemDocumentoList)
        item->CSTCOFINS =
            CSTPisCofins(*Documento, *item->ProdutoServico->ImpostosFederais, Documento->Natureza->CSTCOFINS);
}
