/*
 * Maps row columns to tax records and tax results back to item columns, as constant data with one
 * small function per line. The three reading tables are bound to a dataset through TTabelaLigada,
 * which looks each column up by name once and then runs the lines in order on the current row,
 * handing each a TColuna that does the conversion. The result table goes the other way: it pairs a
 * column name with a function that takes the value out of a calculated item. The lines hold no
 * state, so one table serves any number of datasets and records.
 */
#pragma once

#include "sales/dav/TabelasModeloImpostos.h"
#include "shared/enums/KVUEnumeradores.h"
#include "shared/tax/KVUImpostos.h"

// The item tables the DAV and the bonus DAV read alike: the product's last purchase, its state and federal
// attributes, and the engine's results written back into the item. Each kind of DAV adds its own lines.
namespace modelo_impostos {

// Real reads a numeric column directly and a text one after trimming, so with a comma as decimal
// separator "4,5" and "4.5" both land as 4.5. Null or unreadable input becomes 0, so a missing
// last purchase looks the same as one of value zero, and the origin converter is handed 0. When
// several tables are bound together, a later line that sets the same field wins.
inline constexpr TCampo<TImpostosProdutoServico> kProdutoComum[] = {
    {"ICO_BASSUB", [](TImpostosProdutoServico& r, const TColuna& c) { r.BaseSTUltimaCompra = c.Real(); }},
    {"ICO_VLR_ST", [](TImpostosProdutoServico& r, const TColuna& c) { r.ValorSTUltimaCompra = c.Real(); }},
    {"ICO_BASIPI", [](TImpostosProdutoServico& r, const TColuna& c) { r.BaseIpiUltimaCompra = c.Real(); }},
    {"ICO_VLRIPI", [](TImpostosProdutoServico& r, const TColuna& c) { r.ValorIpiUltimaCompra = c.Real(); }},
    {"ICO_VLRFRE", [](TImpostosProdutoServico& r, const TColuna& c) { r.ValorFreteUltimaCompra = c.Real(); }},
    {"PRO_ORIPRO",
     [](TImpostosProdutoServico& r, const TColuna& c) { r.OrigemProduto = TEnum::OrigemProdutoFromInt(c.Inteiro()); }},
};

// The origin and the destination records are filled alike from the row's state attributes.
inline constexpr TCampo<TImpostosEstaduais> kEstaduaisComum[] = {
    {"IUF_REGESP", [](TImpostosEstaduais& r, const TColuna& c) { r.Regime = TEnum::RegimeUFFromInt(c.Inteiro()); }},
    {"ICM_RESICM", [](TImpostosEstaduais& r, const TColuna& c) { r.AliqICMS = c.Real(); }},
    {"IUF_SUBTRI",
     [](TImpostosEstaduais& r, const TColuna& c) { r.SitTrib = TEnum::TipoTributacaoFromStr(c.Texto()); }},
    {"IUF_CALSUB", [](TImpostosEstaduais& r, const TColuna& c) { r.CalcSub = TEnum::CalcSubFromStr(c.Texto()); }},
    {"IUF_MVAVEN", [](TImpostosEstaduais& r, const TColuna& c) { r.MVAInterno = c.Real(); }},
    {"IES_ICMSES", [](TImpostosEstaduais& r, const TColuna& c) { r.AliqICMSEsp = c.Real(); }},
    {"IME_ICMSME", [](TImpostosEstaduais& r, const TColuna& c) { r.PercRetencaoME = c.Real(); }},
    {"IUF_FLGRED",
     [](TImpostosEstaduais& r, const TColuna& c) { r.AplicacaoRedAliq = TEnum::AplicacaoRedAliqFromStr(c.Texto()); }},
    {"IRE_ICMSRE", [](TImpostosEstaduais& r, const TColuna& c) { r.PercRedAliqICMS = c.Real(); }},
    {"IR1_ICMSR1", [](TImpostosEstaduais& r, const TColuna& c) { r.PercRedAliqICMS07 = c.Real(); }},
    {"IR2_ICMSR2", [](TImpostosEstaduais& r, const TColuna& c) { r.PercRedAliqICMS12 = c.Real(); }},
    {"IUF_REDICM", [](TImpostosEstaduais& r, const TColuna& c) { r.ReduzBaseICMSProprio = c.EhT(); }},
    {"IUF_REDINT", [](TImpostosEstaduais& r, const TColuna& c) { r.PercRedAliqICMSInterestadual = c.Real(); }},
    {"IUF_PERSRV", [](TImpostosEstaduais& r, const TColuna& c) { r.PercServicoRegEsp8020 = c.Real(); }},
    {"IUF_ICMISE", [](TImpostosEstaduais& r, const TColuna& c) { r.IsentaICMSFormacaoPreco = c.EhT(); }},
    {"IUF_REDSIM", [](TImpostosEstaduais& r, const TColuna& c) { r.PercRedAliqICMSSTSimples = c.Real(); }},
    {"IUF_INSAGR", [](TImpostosEstaduais& r, const TColuna& c) { r.InsumoAgropecuarioDeduzido = c.Logico(); }},
    {"IUF_REGESPIMP", [](TImpostosEstaduais& r, const TColuna& c) { r.RegimeEspecialParaImportacao = c.Logico(); }},
    {"IRE_REDCON", [](TImpostosEstaduais& r, const TColuna& c) { r.PercRedAliqICMSConsumidorFinal = c.Real(); }},
    {"IRE_APLCON",
     [](TImpostosEstaduais& r, const TColuna& c) {
         // Texto does not trim as Real does: the converter gets the column's text with any
         // padding, and an empty text for a null.
         r.AplicacaoRedICMSConsumidorFinal = TEnum::AplicacaoRedICMSConsumidorFinalFromStr(c.Texto());
     }},
};

// The flags here go through Logico: a nonzero number, or a text beginning with T or Y in either
// case, is true, and a null is false. That is wider than the EhT used by some state lines, which
// accepts only the exact text "T", so swapping one for the other changes which rows count as set.
// The situation codes stay text, so a stored "04" keeps its leading zero.
inline constexpr TCampo<TImpostosFederais> kFederaisComum[] = {
    {"IPI_RESIPI", [](TImpostosFederais& r, const TColuna& c) { r.AliqIPI = c.Real(); }},
    {"IRR_RESIRR", [](TImpostosFederais& r, const TColuna& c) { r.AliqIRRF = c.Real(); }},
    {"PRO_ISEPIS", [](TImpostosFederais& r, const TColuna& c) { r.IsentoPisCofins = c.Logico(); }},
    // One column for both fields.
    {"PRO_SUBFED",
     [](TImpostosFederais& r, const TColuna& c) {
         // "T" or 1 sets both fields, a null or "N" clears both.
         r.Substituido = c.Logico();
         // Copied from the field just set, so this must come second; the other way round it would
         // take whatever the record held before this row.
         r.SubstitutoFederal = r.Substituido;
     }},
    {"PRO_RETCOF", [](TImpostosFederais& r, const TColuna& c) { r.RetemPisCofCSSL = c.Logico(); }},
    {"PRO_COD_EX", [](TImpostosFederais& r, const TColuna& c) { r.ExcecaoIPI = c.Texto(); }},
    {"PRO_SITIPI", [](TImpostosFederais& r, const TColuna& c) { r.SitIPI = c.Texto(); }},
    {"PRO_SITPIS", [](TImpostosFederais& r, const TColuna& c) { r.SitPisCof = c.Texto(); }},
    {"PRO_VLRPIS", [](TImpostosFederais& r, const TColuna& c) { r.AliqPisValor = c.Real(); }},
    {"PRO_VLRCOF", [](TImpostosFederais& r, const TColuna& c) { r.AliqCofValor = c.Real(); }},
    {"PRO_VENPIS", [](TImpostosFederais& r, const TColuna& c) { r.AliqPisVenda = c.Real(); }},
    {"PRO_VENCOF", [](TImpostosFederais& r, const TColuna& c) { r.AliqCofVenda = c.Real(); }},
    {"PRO_TIPMPB", [](TImpostosFederais& r, const TColuna& c) { r.TipoMPBem = TEnum::TipoMPBemFromStr(c.Texto()); }},
};

// An engine value and the item column it is written into.
struct TResultado {
    // Written without the prefix the read columns carry: BASIPI here receives the item's own
    // calculated base, while ICO_BASIPI above is the last purchase's.
    const char* Coluna;
    // A plain function pointer, so a line's lambda can capture nothing and must find its value
    // through the item alone. The value is returned as it stands, with no rounding. BASSTC and
    // VLRSTC go through ProdutoServico, which must be set before the table is applied.
    double (*Valor)(const TImpostosItemDocumento&);
};

// The ICMS, ST and IPI results; the ICMS situation follows its own rule.
inline constexpr TResultado kResultadosComum[] = {
    {"REDICM", [](const TImpostosItemDocumento& i) { return i.RegraAliqRedICMS; }},
    {"REDSUB", [](const TImpostosItemDocumento& i) { return i.RegraAliqRedICMSInternoST; }},
    {"BASSTC", [](const TImpostosItemDocumento& i) { return i.ProdutoServico->BaseSTUltimaCompra; }},
    {"VLRSTC", [](const TImpostosItemDocumento& i) { return i.ProdutoServico->ValorSTUltimaCompra; }},
    {"MVAVEN", [](const TImpostosItemDocumento& i) { return i.RegraMVAOperacao; }},
    {"DESRAT", [](const TImpostosItemDocumento& i) { return i.DescAcrescRateado; }},
    {"VLRSEG", [](const TImpostosItemDocumento& i) { return i.ValorSeguroRateado; }},
    {"TAXICM", [](const TImpostosItemDocumento& i) { return i.RegraAliqICMS; }},
    {"TAXSUB", [](const TImpostosItemDocumento& i) { return i.RegraAliqICMSInternoST; }},
    {"BASICM", [](const TImpostosItemDocumento& i) { return i.BaseICMS; }},
    {"VLRICM", [](const TImpostosItemDocumento& i) { return i.ValorICMS; }},
    {"BASIPI", [](const TImpostosItemDocumento& i) { return i.BaseIPI; }},
    {"VLRIPI", [](const TImpostosItemDocumento& i) { return i.ValorIPI; }},
    {"BASSUB", [](const TImpostosItemDocumento& i) { return i.BaseST; }},
    {"VLRSUB", [](const TImpostosItemDocumento& i) { return i.ValorST; }},
    {"VLRIPIFRE", [](const TImpostosItemDocumento& i) { return i.ValorIPIFrete; }},
};

} // namespace modelo_impostos
