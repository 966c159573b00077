/*
 * Turns the DAV's dataset rows into the records the tax engine works on, and writes the engine's
 * results back into the item rows. Tables of column names paired with small setters or getters say
 * what goes where; they are bound to a dataset's fields and the bindings are kept in static caches
 * for later calls. PreencheCabecalho fills the configuration and the document, ComissaoDoPlano
 * gives the commission terms handed to TLeitorItens, and TLeitorItens::Item builds one item from
 * the current row. After the calculation, TGravadorResultados::Grava stores the results in the
 * current row, so the dataset must stand on the item that was calculated.
 */
#include "sales/dav/ModeloImpostosPedix.h"

#include "sales/dav/EscreveCampo.h"
#include "sales/dav/TabelasImpostosItem.h"
#include "sales/dav/TabelasModeloImpostos.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/enums/KVUEnumeradores.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <utility>

namespace modelo_impostos {

namespace {

using TC = TColuna;

// ---- Header records ----

constexpr TCampo<TImpostosConfiguracoes> kConfiguracoes[] = {
    {"CFG_CHAVEPARCEIRO",
     [](TImpostosConfiguracoes& r, const TC& c) { r.SetChaveParceiroVendaAoConsumidor(c.Texto()); }},
    {"CFG_TRANSPICM", [](TImpostosConfiguracoes& r, const TC& c) { r.TransporteMercadoriasICMS = c.Logico(); }},
    {nullptr, [](TImpostosConfiguracoes& r, const TC&) { r.NumeroCasasDecimais = 4; }},
    {nullptr, [](TImpostosConfiguracoes& r, const TC&) { r.CreditaICMSDevolucao = false; }},
    {nullptr, [](TImpostosConfiguracoes& r, const TC&) { r.ValidaCodEnquadramentoIPI = false; }},
    {nullptr, [](TImpostosConfiguracoes& r, const TC&) { r.ValidaCEST = false; }},
    {"CFG_PERPARICM", [](TImpostosConfiguracoes& r, const TC& c) { r.PercPartilhaICMSDestino = c.Real(); }},
    {"CFG_PERIPITRA", [](TImpostosConfiguracoes& r, const TC& c) { r.PercIPITransferencias = c.Real(); }},
    {"CFG_PERIPIATA", [](TImpostosConfiguracoes& r, const TC& c) { r.PercIPITransfAtacadista = c.Real(); }},
    {"CFG_CLIREVSEMIE", [](TImpostosConfiguracoes& r, const TC& c) { r.PermiteRevendaSemIE = c.EhT(); }},
    {"CFG_CKPACONSFI", [](TImpostosConfiguracoes& r, const TC& c) { r.ForcaConsumidorFinal = c.EhT(); }},
};

// "S" gives Simples and "R" gives Real; everything else, an empty text included, falls to
// Presumido.
EnumRegimeTributario RegimeDaFilial(const std::string& pRegTriLuc) {
    if (pRegTriLuc == "S")
        return EnumRegimeTributario::rtSimples;
    if (pRegTriLuc == "R")
        return EnumRegimeTributario::rtReal;
    return EnumRegimeTributario::rtPresumido;
}

// Branch columns as the header query brings them. An entry with a null column name reads nothing
// and writes a constant, so Importadora is false here whatever the branch is. The same device is
// used in the other tables for values the DAV does not supply.
constexpr TCampo<TImpostosFilial> kFilial[] = {
    {"DFIL_UFLOJA", [](TImpostosFilial& r, const TC& c) { r.UFLoja = c.Texto(); }},
    {"DFIL_BASICM_MAJ", [](TImpostosFilial& r, const TC& c) { r.BaseICMSMajorada = c.Logico(); }},
    {"DFIL_RED_CF", [](TImpostosFilial& r, const TC& c) { r.ReducaoBaseICMSConsumidorFinal = c.Logico(); }},
    {nullptr, [](TImpostosFilial& r, const TC&) { r.Importadora = false; }},
    {"DFIL_SUBSTITUTA", [](TImpostosFilial& r, const TC& c) { r.Substituta = c.Logico(); }},
    {"DFIL_REGTRILUC", [](TImpostosFilial& r, const TC& c) { r.RegimeTributario = RegimeDaFilial(c.Texto()); }},
    {"DFIL_REGESP", [](TImpostosFilial& r, const TC& c) { r.Regime = TEnum::RegimeUFFromInt(c.Inteiro()); }},
    {"PEROPE", [](TImpostosFilial& r, const TC& c) { r.PercDespOperacional = c.Real(); }},
    {"PEROPEFIX", [](TImpostosFilial& r, const TC& c) { r.PercDespOperacionalFixa = c.Real(); }},
    {"DFIL_DESIPI", [](TImpostosFilial& r, const TC& c) { r.DestacaIPI = c.Logico(); }},
    {"DFIL_VENPIS", [](TImpostosFilial& r, const TC& c) { r.AliqPisVenda = c.Moeda(); }},
    {"DFIL_VENCOF", [](TImpostosFilial& r, const TC& c) { r.AliqCofVenda = c.Moeda(); }},
    {"DFIL_PERCRE", [](TImpostosFilial& r, const TC& c) { r.PermiteCreditoSimples = c.EhT(); }},
    {"DFIL_ALISIM_ICMS", [](TImpostosFilial& r, const TC& c) { r.AliqSimples = c.Moeda(); }},
    {"DFIL_TRISIM",
     [](TImpostosFilial& r, const TC& c) { r.TipoTributacaoSimples = TEnum::TipoTribSimplesFromStr(c.Texto()); }},
    {"DFIL_OBS_DES_ST", [](TImpostosFilial& r, const TC& c) { r.ObservacaoDestaqueST = c.Texto(); }},
    {"DFIL_TIPCOM", [](TImpostosFilial& r, const TC& c) { r.TipoComercio = TEnum::TipoComercioFromStr(c.Texto()); }},
    {"DFIL_DESIPITRA", [](TImpostosFilial& r, const TC& c) { r.DestacaIPITransf = c.EhT(); }},
    {"CGCFIL", [](TImpostosFilial& r, const TC& c) { r.Documento = c.Texto(); }},
};

// The customer's key is made of two columns joined without a separator: FILCLI "01" and CODCLI
// "000123" give "01000123". PreencheCabecalho compares it with the key in CFG_CHAVEPARCEIRO, so
// both must keep the same form and padding.
constexpr TCampo<TImpostosParceiro> kParceiro[] = {
    {"SIMPLE", [](TImpostosParceiro& r, const TC& c) { r.Simples = c.Logico(); }},
    {"CLI_ISENTO", [](TImpostosParceiro& r, const TC& c) { r.Isento = c.Logico(); }},
    {"CLI_INSEST", [](TImpostosParceiro& r, const TC& c) { r.InscEstadual = c.Texto(); }},
    {"FILCLI", [](TImpostosParceiro& r, const TC& c) { r.SetChaveParceiro(c.Texto() + c.Outra("CODCLI").Texto()); }},
    {"CLI_TIPDOC", [](TImpostosParceiro& r, const TC& c) { r.TipoDocumento = TEnum::TipoDocumentoFromStr(c.Texto()); }},
    {"CLI_FLGTIP", [](TImpostosParceiro& r, const TC& c) { r.TipoParceiro = TEnum::TipoParceiroFromInt(c.Inteiro()); }},
    {"CLI_DETTIP",
     [](TImpostosParceiro& r, const TC& c) { r.DetalheTipoParceiro = TEnum::DetTipoParceiroFromStr(c.Texto()); }},
    {"CLI_ENTISE", [](TImpostosParceiro& r, const TC& c) { r.EntidadeIsenta = c.EhT(); }},
    {nullptr, [](TImpostosParceiro& r, const TC&) { r.CodigoPais = 1058; }},
    {"CLI_SUFRAM", [](TImpostosParceiro& r, const TC& c) { r.Suframa = c.Texto(); }},
    {"CLI_NUMDOC", [](TImpostosParceiro& r, const TC& c) { r.Documento = c.Texto(); }},
};

// The code for inside the state and the one for outside are both handed over; no choice between
// them is made while the record is filled.
constexpr TCampo<TImpostosNatureza> kNatureza[] = {
    {"DNAT_TRIBUT", [](TImpostosNatureza& r, const TC& c) { r.CalcTribut = c.Logico(); }},
    {"DNAT_SERVIN", [](TImpostosNatureza& r, const TC& c) { r.SerieVinculada = c.Texto(); }},
    {"DNAT_TIPNAT", [](TImpostosNatureza& r, const TC& c) { r.TipoNatureza = TEnum::TipoNaturezaFromStr(c.Texto()); }},
    {"DNAT_CSTNOR", [](TImpostosNatureza& r, const TC& c) { r.CSTProdutosNormais = c.Texto(); }},
    {"DNAT_CST_ST", [](TImpostosNatureza& r, const TC& c) { r.CSTProdutosST = c.Texto(); }},
    {"DNAT_NATDEN", [](TImpostosNatureza& r, const TC& c) { r.NaturezaDentro = c.Texto(); }},
    {"DNAT_NATFOR", [](TImpostosNatureza& r, const TC& c) { r.NaturezaFora = c.Texto(); }},
    {"DNAT_FINANC", [](TImpostosNatureza& r, const TC& c) { r.GeraFinanceiro = c.EhT(); }},
    {"DNAT_CONLOC", [](TImpostosNatureza& r, const TC& c) { r.ConsumoLocal = c.EhT(); }},
};

// Both states; only the destination takes DEST_BASMAR.
constexpr TCampo<TImpostosUF> kUF[] = {
    {"DEST_PERICM", [](TImpostosUF& r, const TC& c) { r.AliqICMS = c.Real(); }},
    {"DEST_ICMINT", [](TImpostosUF& r, const TC& c) { r.AliqICMSInterno = c.Real(); }},
    {"DEST_NORINT", [](TImpostosUF& r, const TC& c) { r.NormalInterno = c.Logico(); }},
    {"DEST_ICMIMP", [](TImpostosUF& r, const TC& c) { r.AliqICMSImportacao = c.Real(); }},
    {"DEST_ESTADO", [](TImpostosUF& r, const TC& c) { r.SetSiglaUF(c.Texto()); }},
};
constexpr TCampo<TImpostosUF> kUFDestino[] = {
    {"DEST_BASMAR", [](TImpostosUF& r, const TC& c) { r.MajorarBaseICMSDestDifal = c.Logico(); }},
};

// ---- Item records ----

constexpr TCampo<TImpostosItemDocumento> kItem[] = {
    {"VLRCUS", [](TImpostosItemDocumento& r, const TC& c) { r.SetPrecoVenda(c.Real()); }},
    // QTDITE: QuantidadeVendida, read once with the costs by TLeitorItens::Item.
    {"VLRENT", [](TImpostosItemDocumento& r, const TC& c) { r.SetPrecoUnitarioSemVariacoes(c.Real()); }},
    {"VLRITE", [](TImpostosItemDocumento& r, const TC& c) { r.PrecoUnitario = c.Real(); }},
    {"VLRFRE", [](TImpostosItemDocumento& r, const TC& c) { r.ValorFreteRateado = c.Real(); }},
    {"VLRSEG", [](TImpostosItemDocumento& r, const TC& c) { r.ValorSeguroRateado = c.Real(); }},
    {"DESRAT", [](TImpostosItemDocumento& r, const TC& c) { r.DescAcrescRateado = c.Real(); }},
    {"BASICM", [](TImpostosItemDocumento& r, const TC& c) { r.BaseICMS = c.Real(); }},
    {"VLRICM", [](TImpostosItemDocumento& r, const TC& c) { r.ValorICMS = c.Real(); }},
    {"BASSUB", [](TImpostosItemDocumento& r, const TC& c) { r.BaseST = c.Real(); }},
    {"VLRSUB", [](TImpostosItemDocumento& r, const TC& c) { r.ValorST = c.Real(); }},
    {nullptr, [](TImpostosItemDocumento& r, const TC&) { r.Situacao = TEnumSituacaoItem::tfNormal; }},
    // CUSPRO and CUSMAR times QTDITE: CustoAquisicao and ValorCustoMarkup, filled by TLeitorItens::Item.
    {"PROMOC", [](TImpostosItemDocumento& r, const TC& c) { r.Promocao = c.Texto() != "N"; }},
    {"PERVAR", [](TImpostosItemDocumento& r, const TC& c) { r.PercDespOperacional = c.Real(); }},
    {"PERFIX", [](TImpostosItemDocumento& r, const TC& c) { r.PercDespOperacionalFixa = c.Real(); }},
    {nullptr, [](TImpostosItemDocumento& r, const TC&) { r.CSTItemOriginal.clear(); }},
    {nullptr, [](TImpostosItemDocumento& r, const TC&) { r.VlrUnitarioUSD = 0; }},
    {nullptr, [](TImpostosItemDocumento& r, const TC&) { r.PesoLiquido = Currency(); }},
    {nullptr, [](TImpostosItemDocumento& r, const TC&) { r.ValorAntiDumping = Currency(); }},
    {nullptr, [](TImpostosItemDocumento& r, const TC&) { r.PrecoVendaDest = 0; }},
    {nullptr, [](TImpostosItemDocumento& r, const TC&) { r.Orcamento = true; }},
    {"PROSUG", [](TImpostosItemDocumento& r, const TC& c) { r.ProdutoSugerido = c.EhT(); }},
    {"PERCOM", [](TImpostosItemDocumento& r, const TC& c) { r.comissao.PerComissaoProduto = c.Real(); }},
};

// The DAV's own product, state and federal lines, after the common ones.
constexpr TCampo<TImpostosProdutoServico> kProdutoPedix[] = {
    {"PRO_FOR060", [](TImpostosProdutoServico& r, const TC& c) { r.ForcaSubstituido60 = c.EhT(); }},
    {"PRO_IIPTPR", [](TImpostosProdutoServico& r, const TC& c) { r.ProducaoPropria = c.EhT(); }},
    {"PRO_CODCES", [](TImpostosProdutoServico& r, const TC& c) { r.CEST = c.Texto(); }},
};

// Read into the origin state's record after the common state lines. It reaches the destination
// too, because TLeitorItens::Item makes that record as a copy of the origin.
constexpr TCampo<TImpostosEstaduais> kEstaduaisPedix[] = {
    {"IUF_PERFCP", [](TImpostosEstaduais& r, const TC& c) { r.AliqFundoCombatePobreza = c.Real(); }},
};

// Bound after the common federal lines, from the same item row. All of these columns have to come
// from the item dataset, not from the header.
constexpr TCampo<TImpostosFederais> kFederaisPedix[] = {
    {"PRO_VENPISIMP", [](TImpostosFederais& r, const TC& c) { r.AliqPisImp = c.Real(); }},
    {"PRO_VENCOFIMP", [](TImpostosFederais& r, const TC& c) { r.AliqCofImp = c.Real(); }},
    {"PERSOC", [](TImpostosFederais& r, const TC& c) { r.AliqSOC = c.Real(); }},
    {"PRO_CODENQ", [](TImpostosFederais& r, const TC& c) { r.CodEnquadramentoIPI = c.Inteiro(); }},
};

// The plan's current row and the seller.
constexpr TCampo<TComissao> kComissaoPlano[] = {
    {"COMSOB", [](TComissao& r, const TC& c) { r.SetComissaoSobre(c.Inteiro()); }},
    {"FORMUL", [](TComissao& r, const TC& c) { r.SetFormulaComissao(c.Inteiro()); }},
    {"PERCOM", [](TComissao& r, const TC& c) { r.PerComissaoParcelas = c.Real(); }},
    {"PERENT", [](TComissao& r, const TC& c) { r.PerComissaoEntrada = c.Real(); }},
};
// Kept apart from the plan's lines because VEND_PERCOM comes from the header dataset and the
// others from the plan's. In one table, they would all be looked up in a single dataset.
constexpr TCampo<TComissao> kComissaoVendedor[] = {
    {"VEND_PERCOM", [](TComissao& r, const TC& c) { r.PerComissaoVendedor = c.Real(); }},
};

// ---- Results ----

// The engine's values written as they are, after the common ones; the ICMS situation and the three rates follow
// their own rules.
using TI = TImpostosItemDocumento;

// Each line pairs a column with the engine value written into it. TCampos stores the second part
// as a plain function pointer, so these lambdas must stay without captures.
constexpr TResultado kResultadosPedix[] = {
    {"BASPIS", [](const TI& i) { return i.BasePIS; }},
    {"BASCOF", [](const TI& i) { return i.BaseCOFINS; }},
    {"VLRPIS", [](const TI& i) { return i.ValorPIS; }},
    {"VLRCOF", [](const TI& i) { return i.ValorCOFINS; }},
    {"VLRIRR", [](const TI& i) { return i.ValorIRR; }},
    {"VLRSOC", [](const TI& i) { return i.ValorSOC; }},
    {"VLRCOM", [](const TI& i) { return i.ValorComissao; }},
    {"VLROPE", [](const TI& i) { return i.ValorDespOperacional; }},
    {"VLROPEFIX", [](const TI& i) { return i.ValorDespOperacionalFixa; }},
    {"VLRLUC", [](const TI& i) { return i.ValorLucro; }},
};

// A value clamped to ±limite: inside (bounds included) as it is, else the bound of its sign (negative for
// anything not positive).
double Limita(double pValor, double pLimite) {
    // A value that is not a number fails both comparisons and the sign test too, so it comes out
    // as -pLimite.
    if (pValor >= -pLimite && pValor <= pLimite)
        return pValor;
    return pValor > 0 ? pLimite : -pLimite;
}

} // namespace

// Lets the same reader serve item datasets keyed by NUMITE and those that have SEQUEN instead.
// When both columns exist, NUMITE is taken.
const char* ColunaChave(TDataSet& pItens) {
    return pItens.FindField("NUMITE") ? "NUMITE" : "SEQUEN";
}

namespace {

// The header's tables bound to the header dataset.
struct TCabecalhoLigado {
    // All six tables are bound to the same header dataset, including the two for the states, so
    // the header query must return the columns of them all.
    explicit TCabecalhoLigado(TDataSet& d)
        : Configuracoes(d, kConfiguracoes), Filial(d, kFilial), Parceiro(d, kParceiro), Natureza(d, kNatureza),
          UF(d, kUF), UFDestino(d, kUFDestino) {}
    TTabelaLigada<TImpostosConfiguracoes> Configuracoes;
    TTabelaLigada<TImpostosFilial> Filial;
    TTabelaLigada<TImpostosParceiro> Parceiro;
    TTabelaLigada<TImpostosNatureza> Natureza;
    // UF is used twice, for the origin and for the destination; UFDestino is applied to the
    // destination alone.
    TTabelaLigada<TImpostosUF> UF, UFDestino;
};

} // namespace

// Fills the configuration in place but replaces the branch, customer, nature and state records
// with new ones at each call. References to the former records must therefore not be kept across a
// call. Configuracoes and Documento themselves must already exist, as they are dereferenced
// untested. The configuration goes first because the customer step needs its consumer-sale key.
void PreencheCabecalho(TImpostos& pImpostos, TDataSet& pPedido, bool pMajorarBaseICMSProprioPart) {
    // One cache serves all calls, and the column names are looked up when a binding is made, not
    // for each filling. The shared pointer taken here keeps the binding alive until the function
    // ends.
    static TLigacoesGuardadas<TCabecalhoLigado> guardadas;
    const std::shared_ptr<TCabecalhoLigado> ligado = guardadas.Para(pPedido, [&] { return TCabecalhoLigado(pPedido); });
    const TCabecalhoLigado& tabelas = *ligado;
    TImpostosConfiguracoes& cfg = *pImpostos.Configuracoes;
    tabelas.Configuracoes.Preenche(cfg);
    // This setting comes from the caller; no column in kConfiguracoes supplies it.
    cfg.MajorarBaseICMSProprioPart = pMajorarBaseICMSProprioPart;

    TImpostosDocumento& doc = *pImpostos.Documento;
    doc.Filial = std::make_unique<TImpostosFilial>();
    tabelas.Filial.Preenche(*doc.Filial);

    doc.Parceiro = std::make_unique<TImpostosParceiro>();
    TImpostosParceiro& parceiro = *doc.Parceiro;
    tabelas.Parceiro.Preenche(parceiro);
    // The consumer-sale customer is taxed as an exempt Simples natural person, whatever its own columns say.
    if (parceiro.ChaveParceiro() == cfg.ChaveParceiroVendaAoConsumidor()) {
        // Written after the table has filled the record, otherwise the customer's own columns
        // would replace these values. Fields not named here, such as Suframa, Documento and
        // EntidadeIsenta, keep what the columns gave.
        parceiro.Simples = true;
        parceiro.Isento = true;
        parceiro.InscEstadual = "ISENTO";
        parceiro.TipoDocumento = TEnumTipoDocumento::TEnumTipoDocumento_RG;
        parceiro.TipoParceiro = TEnumTipoParceiro::TEnumTipoParceiro_Fisica;
    }

    doc.Natureza = std::make_unique<TImpostosNatureza>();
    tabelas.Natureza.Preenche(*doc.Natureza);

    doc.UFOrigem = std::make_unique<TImpostosUF>();
    // Origin and destination are filled from the same DEST_ columns, so they start out equal; the
    // destination then adds its own line.
    tabelas.UF.Preenche(*doc.UFOrigem);
    // The record is completed in a local and handed to the document only at the end, so
    // SetUFDestino receives it with both tables already applied. The local is empty after the
    // move.
    auto destino = std::make_unique<TImpostosUF>();
    tabelas.UF.Preenche(*destino);
    tabelas.UFDestino.Preenche(*destino);
    doc.SetUFDestino(std::move(destino));
}

// Joins the plan's commission terms, read from its current row, with the seller's rate from the
// header. A null, closed or empty plan is allowed: its four values stay as TComissao starts them
// and the seller's rate is still filled. The result goes to the constructor of TLeitorItens.
TComissao ComissaoDoPlano(TDataSet* pPlano, TDataSet& pPedido) {
    TComissao c;
    if (pPlano && pPlano->Active() && !pPlano->IsEmpty())
        Preenche(c, *pPlano, kComissaoPlano);
    Preenche(c, pPedido, kComissaoVendedor);
    return c;
}

// The item dataset's fields and tables, resolved once and reused for each row. It holds references
// to the fields, so it is valid only while the dataset keeps those field objects.
struct TLeitorItens::TLigacoes {
    explicit TLigacoes(TDataSet& d)
        : Chave(d.FieldByName(ColunaChave(d))), CUSPRO(d.FieldByName("CUSPRO")), CUSMAR(d.FieldByName("CUSMAR")),
          QTDITE(d.FieldByName("QTDITE")), Item(d, kItem), Produto(d, kProdutoComum, kProdutoPedix),
          Estaduais(d, kEstaduaisComum, kEstaduaisPedix), Federais(d, kFederaisComum, kFederaisPedix) {
        // Gathers the row positions that Item will read. The four fields it reads outside the
        // tables are added by hand, and a field without a position in the row, shown by a negative
        // index, is left out. Each table then adds its own positions. A new field read directly in
        // Item belongs in this list as well.
        std::vector<int> indices;
        for (const TField* f : {&Chave, &CUSPRO, &CUSMAR, &QTDITE})
            if (IndiceNaLinha(f) >= 0)
                indices.push_back(IndiceNaLinha(f));
        Item.Indices(indices);
        Produto.Indices(indices);
        Estaduais.Indices(indices);
        Federais.Indices(indices);
        // The vector is moved away here, so this has to stay the last use of the local list.
        Lidos = IndicesUnicos(std::move(indices));
    }
    TField& Chave;
    TField &CUSPRO, &CUSMAR, &QTDITE;
    TTabelaLigada<TImpostosItemDocumento> Item;
    TTabelaLigada<TImpostosProdutoServico> Produto;
    TTabelaLigada<TImpostosEstaduais> Estaduais;
    TTabelaLigada<TImpostosFederais> Federais;
    // The row positions every item reads.
    std::vector<int> Lidos;
};

// The commission and the PIS/COFINS choice are the same for all items read through this object.
// The bindings come from a cache shared by its instances, so creating a reader for a dataset
// already bound does not look the columns up again.
TLeitorItens::TLeitorItens(TDataSet& pItens, const TComissao& pComissao, bool pRetiraICMSProprioDaBasePisCofins)
    : comissao_(pComissao), retiraICMS_(pRetiraICMSProprioDaBasePisCofins) {
    static TLigacoesGuardadas<TLigacoes> guardadas;
    ligacoes_ = guardadas.Para(pItens, [&] { return TLigacoes(pItens); });
}

TLeitorItens::~TLeitorItens() = default;

// Builds a complete item from the row the dataset stands on and gives its ownership to the caller.
// The cursor is not moved; walking the items is up to the caller.
std::unique_ptr<TImpostosItemDocumento> TLeitorItens::Item() const {
    const TLigacoes& l = *ligacoes_;
    // The row's values read once for every table.
    const std::vector<Variant>* valores = l.Chave.DataSet().CurrentRowValues();
    AntecipaLinha(valores, l.Lidos);
    // Wraps a field with its value from the row read above, for the few columns handled outside
    // the tables. It keeps the pointer to that row, so it must not be used once the row has
    // changed.
    auto coluna = [valores](const TField& f) {
        return TColuna(&f, f.IsNumeric(), ValorDaLinha(valores, IndiceNaLinha(&f)));
    };
    auto item = std::make_unique<TImpostosItemDocumento>();
    // Copied before the item table runs, because that table writes the product's own rate from
    // PERCOM into this same commission. In the opposite order the copy would wipe that rate out.
    item->comissao = comissao_;
    item->ChaveItem = coluna(l.Chave).Texto();
    l.Item.Preenche(*item, valores);
    // The unit costs become totals for the line: with QTDITE 4, a CUSPRO of 12.50 gives a
    // CustoAquisicao of 50, and a CUSMAR of 15 gives a ValorCustoMarkup of 60. A quantity of zero
    // makes both zero.
    const double quantidade = coluna(l.QTDITE).Real();
    item->SetQuantidadeVendida(quantidade);
    item->CustoAquisicao = coluna(l.CUSPRO).Real() * quantidade;
    item->ValorCustoMarkup = coluna(l.CUSMAR).Real() * quantidade;

    auto produto = std::make_unique<TImpostosProduto>();
    l.Produto.Preenche(*produto, valores);
    // The origin must be completely filled before the destination is made, since the destination
    // is a copy taken at that moment. From then on they are separate objects, and a change to one
    // does not reach the other.
    produto->ImpIufOrigem = std::make_unique<TImpostosEstaduais>();
    l.Estaduais.Preenche(*produto->ImpIufOrigem, valores);
    // The destination is filled from the same columns as the origin.
    produto->ImpIufDestino = std::make_unique<TImpostosEstaduais>(*produto->ImpIufOrigem);
    produto->ImpostosFederais = std::make_unique<TImpostosFederais>();
    l.Federais.Preenche(*produto->ImpostosFederais, valores);
    // Set from the constructor's argument after the federal table has run, the same value for each
    // item.
    produto->ImpostosFederais->RetiraICMSProprioDaBasePisCofins = retiraICMS_;
    // Ownership of the product, with its state and federal records, passes to the item. The local
    // pointer is empty from here on, so anything to be set on the product has to be set above.
    item->ProdutoServico = std::move(produto);
    return item;
}

// The fields that Grava writes, found by name when the binding is made. The five named ones stay
// outside the list because their values are converted, limited or calculated before they are
// written.
struct TGravadorResultados::TCampos {
    explicit TCampos(TDataSet& d)
        : PERLUC(d.FieldByName("PERLUC")), PEROPEFIX(d.FieldByName("PEROPEFIX")), PERMCO(d.FieldByName("PERMCO")),
          VLRMCO(d.FieldByName("VLRMCO")), ICMTIP(d.FieldByName("ICMTIP")) {
        // Room for both tables is reserved at once. The common results come first and the DAV's
        // own follow, and Grava writes in that order, so for a column named in both tables the
        // DAV's value would be the one that remains.
        Resultados.reserve(std::size(kResultadosComum) + std::size(kResultadosPedix));
        for (const auto& tabela :
             {std::span<const TResultado>(kResultadosComum), std::span<const TResultado>(kResultadosPedix)})
            for (const TResultado& r : tabela)
                Resultados.push_back({&d.FieldByName(r.Coluna), r.Valor});
    }
    // Each column with the engine value written into it.
    std::vector<std::pair<TField*, double (*)(const TI&)>> Resultados;
    TField &PERLUC, &PEROPEFIX, &PERMCO, &VLRMCO, &ICMTIP;
};

// The resolved fields are shared by the writers of the same dataset, so making a writer again does
// not repeat the search by name.
TGravadorResultados::TGravadorResultados(TDataSet& pItens) {
    static TLigacoesGuardadas<TCampos> guardados;
    c_ = guardados.Para(pItens, [&] { return TCampos(pItens); });
}

// Keeps the profit percentage within six whole digits and four decimals: 1500000 becomes
// 999999.9999 and -2000000 becomes -999999.9999. Values inside the range are not rounded.
double TGravadorResultados::LimitaPercLucro(double pPercLucro) {
    return Limita(pPercLucro, 999999.9999);
}

// A negative item percentage means that the branch's is used, while zero is a real value and wins.
// With a branch rate of 5, an item at -1 gives 5 and an item at 0 gives 0. The limit is applied
// after the choice, so 1200 from either source becomes 999.9999.
double TGravadorResultados::LimitaPercDespOperacionalFixa(double pPercItem, double pPercFilial) {
    return Limita(pPercItem >= 0 ? pPercItem : pPercFilial, 999.9999);
}

// Stores the results in the current row, leaving out values that have not changed, so an item
// whose taxes come out the same need not enter edit. It neither moves the cursor nor posts; both
// are left to the caller.
void TGravadorResultados::Grava(const TImpostosItemDocumento& pItem, double pPercDespOperacionalFixaFilial) {
    const TCampos& c = *c_;
    // The row's values read once, until the first write puts the row in edit.
    const std::vector<Variant>* linha = c.PERLUC.DataSet().CurrentRowValues();
    // The row pointer is captured by reference, so the first write that changes something clears
    // it for all the later ones. Without that, they would compare against values read before the
    // edit.
    auto grava = [&linha](TField& f, double v) {
        if (EscreveSeMudou(f, v, linha))
            linha = nullptr;
    };
    for (const auto& [coluna, valor] : c.Resultados)
        grava(*coluna, valor(pItem));
    // The ICMS situation is a text and the lambda above takes numbers, so it is written apart,
    // with the same clearing of the row pointer after a change.
    if (EscreveSeMudou(c.ICMTIP, TEnum::TipoTributacaoToStr(pItem.RegraTipoTributacao)))
        linha = nullptr;
    grava(c.PERLUC, LimitaPercLucro(pItem.PercLucro));
    // Only the percentage is limited and may come from the branch; the amount in VLROPEFIX was
    // already written as the engine gave it.
    grava(c.PEROPEFIX, LimitaPercDespOperacionalFixa(pItem.PercDespOperacionalFixa, pPercDespOperacionalFixaFilial));
    // The contribution margin is the fixed expense plus the profit, over the gross value plus the discount.
    const double margem = pItem.ValorDespOperacionalFixa + pItem.ValorLucro;
    // The sign is judged after rounding to four places, so a margin of 0.00004 counts as zero. A
    // loss is not recorded as a negative margin: a fixed expense of 3 with a profit of -5 gives
    // -2, and both columns receive 0. Because of the early return, writes that do not depend on
    // the margin must stay above this test.
    if (ArredondaValor(margem, 4) <= 0) {
        grava(c.PERMCO, 0);
        grava(c.VLRMCO, 0);
        return;
    }
    // With a price of 95, a DescAcrescRateado of 5 and a margin of 20, the base is 100 and PERMCO
    // gets 20. A base of exactly zero would make the division meaningless, so the percentage is
    // then 0.
    const double base = pItem.PrecoVenda() + pItem.DescAcrescRateado;
    grava(c.PERMCO, base == 0 ? 0 : ArredondaValor(margem / base * 100, 4));
    // The amount is written even when the base is zero, and without the four-place rounding that
    // the percentage gets.
    grava(c.VLRMCO, margem);
}

} // namespace modelo_impostos
