// CFOP of the sale items: a base code from the nature, refined by the product's own digits.
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/tax/KVUCalculoImpostosVenda.h"
#include "shared/tax/KVUContextoItemVenda.h"
#include "shared/tax/KVUTabelaRegras.h"

#include <array>
#include <cmath>
#include <string_view>

namespace {

// OP: own production; DST: substitution highlighted; STD: the document carries ST.
struct TContextoCFOP {
    // The first four digits of the nature's code for inside and for outside the state. Both are
    // filled for each item, but each table matches only the one for its own side.
    std::string N4, F4;
    // CT tells whether the partner is a contributor; only ForaOutras reads it. The fields are
    // filled by position in DefineCFOP, so their order must not change alone.
    bool OP, DST, CT, STD;
    const TImpostosNatureza& Natureza;
};

using F = TContextoCFOP;
using TLinhaCFOP = TLinhaRegra<F, std::string>;

std::string Se(bool c, const char* a, const char* b) {
    return c ? a : b;
}

// Plain sale codes and ST sale codes are accepted alike, because the item's tax type, not the
// nature, decides which of the two families comes out.
bool Dentro540x(const F& c) {
    return TextoEm(c.N4, {"5101", "5102", "5401", "5403", "5405"});
}

// The outside counterpart, with 6404 where the inside list has 5405. 6107 and 6108 are not in it,
// so a substituted item under those natures falls to the last row and keeps the nature's code.
bool Fora640x(const F& c) {
    return TextoEm(c.F4, {"6101", "6102", "6401", "6403", "6404"});
}

// Inside the state, substituted item. The row that asks for STD must precede the one that does
// not, or it would never be reached; the other code lists don't overlap. For nature 510200 in a
// document without ST, the first row fails and the second gives 540500 for a bought product and
// 540100 for own production.
constexpr std::array<TLinhaCFOP, 6> DentroSubstituido = {{
    {[](const F& c) { return Dentro540x(c) && c.STD; },
     [](const F& c) { return c.OP ? std::string("540100") : Se(c.DST, "540500", "540300"); }},
    {[](const F& c) { return Dentro540x(c); }, [](const F& c) { return Se(c.OP, "540100", "540500"); }},
    {[](const F& c) {
         // Codes of either family are taken, so the product also corrects the nature: own
         // production under 141100 comes out as 141000.
         return TextoEm(c.N4, {"1201", "1202", "1410", "1411"});
     },
     [](const F& c) { return Se(c.OP, "141000", "141100"); }},
    {[](const F& c) {
         return TextoEm(c.N4, {"5151", "5152", "5408", "5409"});
     },
     [](const F& c) { return Se(c.OP, "540800", "540900"); }},
    {[](const F& c) {
         return TextoEm(c.N4, {"5201", "5202", "5410", "5411"});
     },
     [](const F& c) { return Se(c.OP, "541000", "541100"); }},
    {[](const F&) { return true; }, [](const F& c) { return c.Natureza.NaturezaDentro; }},
}};

// Inside the state, item not substituted: the way back from ST codes to plain ones. Nature 540500
// with a bought product gives 510200. A nature outside the lists keeps its own code through the
// last row.
constexpr std::array<TLinhaCFOP, 5> DentroOutras = {{
    {[](const F& c) { return Dentro540x(c); }, [](const F& c) { return Se(c.OP, "510100", "510200"); }},
    {[](const F& c) {
         return TextoEm(c.N4, {"1201", "1202", "1410", "1411"});
     },
     [](const F& c) { return Se(c.OP, "120100", "120200"); }},
    {[](const F& c) {
         return TextoEm(c.N4, {"5151", "5152", "5408", "5409"});
     },
     [](const F& c) { return Se(c.OP, "515100", "515200"); }},
    {[](const F& c) {
         return TextoEm(c.N4, {"5201", "5202", "5410", "5411"});
     },
     [](const F& c) { return Se(c.OP, "520100", "520200"); }},
    {[](const F&) { return true; }, [](const F& c) { return c.Natureza.NaturezaDentro; }},
}};

// Same shape as DentroSubstituido for sales across states, matched on F4. Here too the row with
// STD has to come first.
constexpr std::array<TLinhaCFOP, 6> ForaSubstituido = {{
    {[](const F& c) { return Fora640x(c) && c.STD; },
     [](const F& c) { return c.OP ? std::string("640100") : Se(c.DST, "640400", "640300"); }},
    {[](const F& c) { return Fora640x(c); }, [](const F& c) { return Se(c.OP, "640100", "640400"); }},
    {[](const F& c) {
         return TextoEm(c.F4, {"2201", "2202", "2410", "2411"});
     },
     [](const F& c) { return Se(c.OP, "241000", "241100"); }},
    {[](const F& c) {
         return TextoEm(c.F4, {"6201", "6202", "6410", "6411"});
     },
     [](const F& c) { return Se(c.OP, "641000", "641100"); }},
    {[](const F& c) {
         return TextoEm(c.F4, {"6408", "6409", "6151", "6152"});
     },
     [](const F& c) { return Se(c.OP, "640800", "640900"); }},
    {[](const F&) { return true; }, [](const F& c) { return c.Natureza.NaturezaFora; }},
}};

constexpr std::array<TLinhaCFOP, 5> ForaOutras = {{
    {[](const F& c) {
         // The only place where the contributor flag changes the base code. Nature 610200 with a
         // bought product stays 610200 for a contributor and becomes 610800 for a non-contributor;
         // own production gives 610100 and 610700.
         return TextoEm(c.F4, {"6101", "6102", "6107", "6108", "6401", "6403", "6404"});
     },
     [](const F& c) { return c.CT ? Se(c.OP, "610100", "610200") : Se(c.OP, "610700", "610800"); }},
    {[](const F& c) {
         return TextoEm(c.F4, {"6201", "6202", "6410", "6411"});
     },
     [](const F& c) { return Se(c.OP, "620100", "620200"); }},
    {[](const F& c) {
         return TextoEm(c.F4, {"2201", "2202", "2410", "2411"});
     },
     [](const F& c) { return Se(c.OP, "220100", "220200"); }},
    {[](const F& c) {
         return TextoEm(c.F4, {"6151", "6152", "6408", "6409"});
     },
     [](const F& c) { return Se(c.OP, "615100", "615200"); }},
    {[](const F&) { return true; }, [](const F& c) { return c.Natureza.NaturezaFora; }},
}};

// Product codes by nature type: final consumer and reseller, within and across states.
struct TCodigosProduto {
    // Each row pairs a nature type with pointers to members, which say which field to read and not
    // from which product. The row is therefore looked up once per document and applied to each
    // item's own NaturezaProduto.
    TEnumTipoNatureza Tipo;
    std::string TImpostosNaturezaProduto::*CFDentro;
    std::string TImpostosNaturezaProduto::*RevDentro;
    std::string TImpostosNaturezaProduto::*CFFora;
    std::string TImpostosNaturezaProduto::*RevFora;
};

using N = TImpostosNaturezaProduto;
// Keep one row per nature type. A type without a row, such as TEnumTipoNatureza_Sobra, gets no
// product digits and its items keep the base code.
constexpr std::array<TCodigosProduto, 6> TabelaCodigosProduto = {{
    {TEnumTipoNatureza::TEnumTipoNatureza_ConsumoInterno, &N::CfopConsumoCFDentro, &N::CfopConsumoRevDentro,
     &N::CfopConsumoCFFora, &N::CfopConsumoRevFora},
    {TEnumTipoNatureza::TEnumTipoNatureza_Devolucao, &N::CfopDevVendaCFDentro, &N::CfopDevVendaRevDentro,
     &N::CfopDevVendaCFFora, &N::CfopDevVendaRevFora},
    {TEnumTipoNatureza::TEnumTipoNatureza_DevolucaoCompra, &N::CfopDevCompraCFDentro, &N::CfopDevCompraRevDentro,
     &N::CfopDevCompraCFFora, &N::CfopDevCompraRevFora},
    {TEnumTipoNatureza::TEnumTipoNatureza_EntradaViaTransferencia, &N::CfopEntradaTransfCFDentro,
     &N::CfopEntradaTransfRevDentro, &N::CfopEntrTransfCFFora, &N::CfopEntrTransfRevFora},
    {TEnumTipoNatureza::TEnumTipoNatureza_SaidaViaTransferencia, &N::CfopSaidaTransfCFDentro,
     &N::CfopSaidaTransfRevDentro, &N::CfopSaidaTranfCFFora, &N::CfopSaidaTranfRevFora},
    {TEnumTipoNatureza::TEnumTipoNatureza_Venda, &N::CfopVendaCFDentro, &N::CfopVendaRevDentro, &N::CfopVendaCFFora,
     &N::CfopVendaRevFora},
}};

// A sale's 404 (ST retained before) and 405 trade places across the state border.
std::string AjustaVenda(const std::string& codigo, bool dentro) {
    // CFOP has 5405 but no 5404, and 6404 but no 6405, so one product code has to be adapted to
    // the side of the border on which the sale takes place.
    if (dentro && codigo == "404")
        return "405";
    if (!dentro && codigo == "405")
        return "404";
    // Other codes pass unchanged, including the empty one, which DefineCFOP takes as no product
    // code.
    return codigo;
}

} // namespace

// Builds each item's code in two stages: a base from the nature through one of four tables, then
// the product's own digits in the middle if it has any. The item rules and CalculaICMSST must have
// run, and each item needs its ProdutoServico.
void TCalculoImpostosVenda::DefineCFOP() {
    TCalculoImpostosClass::DefineCFOP();
    const TImpostosDocumento& d = *Documento;
    const TImpostosNatureza& nat = *d.Natureza;
    // ST of this calculation: the item values the ST step has just written, not the document total
    // left by a previous calculation (the totals step runs later).
    double st = 0;
    // Only products with a positive ST count, so a negative value can't cancel the ST of another
    // item.
    for (const auto& item : d.ItemDocumentoList)
        if (item->EhProduto() && item->ValorST > 0)
            st += item->ValorST;
    // Rounding to cents keeps a residue such as 0.004 from counting as ST. The flag belongs to the
    // whole document: one item with ST sets it for the others too.
    const bool comST = ArredondaValor(st, 2) != 0;
    const bool de = d.RegraDentroEstado;
    const bool cf = d.RegraConsumidorFinal;
    const TCodigosProduto* codigos = nullptr;
    // Leaves the pointer null when the nature type has no row, which the item loop tests before
    // using it.
    for (const TCodigosProduto& linha : TabelaCodigosProduto)
        if (linha.Tipo == nat.TipoNatureza)
            codigos = &linha;
    for (const auto& item : d.ItemDocumentoList) {
        const TImpostosProdutoServico& prod = *item->ProdutoServico;
        // Copy counts from 1, so this takes the first four characters. An empty nature code
        // matches no list and falls to the last row of the table.
        const F c{Copy(Trim(nat.NaturezaDentro), 1, 4),
                  Copy(Trim(nat.NaturezaFora), 1, 4),
                  prod.ProducaoPropria,
                  item->RegraTipoSubstituicao == TEnumRegraTipoSubstituicao::TEnumRegraTipoSubstituicao_DestacaST,
                  d.RegraContribuinte,
                  comST,
                  nat};
        // The item's tax type picks the table, so items of one document can end up with codes of
        // different families.
        const bool subst = item->RegraTipoTributacao == TEnumRegraTipoTributacao::TEnumRegraTipoTributacao_Substituido;
        std::string base;
        if (de)
            base = subst ? PrimeiraQueAplica(DentroSubstituido, c, nat.NaturezaDentro)
                         : PrimeiraQueAplica(DentroOutras, c, nat.NaturezaDentro);
        else
            base = subst ? PrimeiraQueAplica(ForaSubstituido, c, nat.NaturezaFora)
                         : PrimeiraQueAplica(ForaOutras, c, nat.NaturezaFora);
        std::string codigoCF, codigoRev;
        // Without a row for the nature or without product data both codes stay empty, and the base
        // code is used as it is.
        if (codigos && prod.NaturezaProduto) {
            const N& np = *prod.NaturezaProduto;
            codigoCF = np.*(de ? codigos->CFDentro : codigos->CFFora);
            codigoRev = np.*(de ? codigos->RevDentro : codigos->RevFora);
            // The exchange of 404 and 405 applies to sales only; for the other nature types the
            // product's code is used as registered.
            if (nat.TipoNatureza == TEnumTipoNatureza::TEnumTipoNatureza_Venda) {
                codigoCF = AjustaVenda(codigoCF, de);
                codigoRev = AjustaVenda(codigoRev, de);
            }
        }
        const std::string& codigo = cf ? codigoCF : codigoRev;
        // The product's digits replace the second to fourth digits of the base; the first digit
        // and the two-digit suffix stay. A sale inside the state with base 510200 and product code
        // 404 has it turned into 405 above, so the result is "5" + "405" + "00", that is 540500.
        if (!codigo.empty())
            item->CFOP = Copy(base, 1, 1) + codigo + Copy(base, 5, 2);
        else
            item->CFOP = base;
    }
}
