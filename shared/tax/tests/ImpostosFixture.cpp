/*
 * Turns a JSON test case into a ready-to-run tax engine and compares the engine's results with
 * those the case expects. LeJson parses the case, MontaImpostos builds the engine from defaults
 * overlaid with the case's sections, the caller runs the calculation, and ComparaEsperado returns
 * the differences as text. Between JSON and objects stand tables keyed by member name: TCampos
 * entries write inputs and TLeituras entries read results. An unknown input key throws, while an
 * unknown expected key is reported as a difference, so a misspelt name does not pass unnoticed.
 */
#include "shared/tax/tests/ImpostosFixture.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>

namespace korvel::test {

using nlohmann::json;

namespace {

// Value names of the enumerations the cases use, in declaration order.
template <class E> struct Nomes;
// Gives an enumeration its name list. A name's position is taken as the enumerator's value, so the
// list must start at value 0 and have no gaps: "Venda" stands at position 9 and becomes value 9. A
// name left out in the middle would shift the ones after it without any compile error. An
// enumeration with no list does not compile when used, because the general template is only
// declared.
#define KORVEL_NOMES(E, ...)                                                                                           \
    template <> struct Nomes<E> {                                                                                      \
        static const std::vector<std::string>& Lista() {                                                               \
            static const std::vector<std::string> l = {__VA_ARGS__};                                                   \
            return l;                                                                                                  \
        }                                                                                                              \
    }
KORVEL_NOMES(TEnumTipoParceiro, "Fisica", "Juridica", "Entidade", "Especial", "ME", "Filial");
KORVEL_NOMES(TEnumDetTipoParceiro, "dtpGovernoEst", "dtpGovernoFed", "dtpGovernoMun", "dtpOutros", "dtpNulo");
KORVEL_NOMES(TEnumTipoDocumento, "RG", "IE");
KORVEL_NOMES(EnumRegimeTributario, "rtSimples", "rtPresumido", "rtReal", "rtSimplesComExcesso");
KORVEL_NOMES(TEnumTipoComercio, "Varejo", "Atacado");
KORVEL_NOMES(TEnumTipoNatureza, "Compra", "ConsumoInterno", "Devolucao", "DevolucaoCompra", "EntradaViaTransferencia",
             "NaoClassificado", "NotaComVinculoAnterior", "NotaComVinculoFuturo", "SaidaViaTransferencia", "Venda",
             "DevolucaoTransferencia", "ComplementarAjuste", "Estorno", "Sobra", "Importacao", "NaoInformado");
// Cases write the part after the type prefix: "Substituido" at position 4 stands for
// TEnumRegraTipoTributacao_Substituido. Other lists, such as the one with "rtReal", keep the whole
// enumerator name.
KORVEL_NOMES(TEnumRegraTipoTributacao, "NaoInformado", "Tributado", "NaoTributado", "Isento", "Substituido",
             "IsentoEstado");
KORVEL_NOMES(TEnumRegraTipoSubstituicao, "Tributa", "DestacaST", "CalculaST");
KORVEL_NOMES(TEnumCalcSub, "Retem", "Destaca");
KORVEL_NOMES(TEnumAplicacaoRedICMSConsumidorFinal, "NaoAplica", "SomenteDentro", "SomenteFora", "Todos");
KORVEL_NOMES(TEnumAplicacaoRedAliq, "PessoasJuridicas", "PessoasJuridicasExcetoRevendas", "SomenteContribuintes",
             "SomenteRevendas");
// These names are texts, so a case must write "3" in quotes; a bare number 3 makes the string
// conversion in LeEnum throw.
KORVEL_NOMES(TEnumOrigemProduto, "0", "1", "2", "3", "4", "5", "6", "7", "8");
KORVEL_NOMES(TEnumSituacaoItem, "tfNormal", "tfCancelado");
KORVEL_NOMES(TEnumTipoTribSimples, "ttsNaoSeAplica", "ttsNaoTributado", "ttsTributacaoOriginal",
             "ttsNaoTribExcetoSubstituidos");
KORVEL_NOMES(TEnumImpostosTipoNota, "Emitida", "Recebida");
KORVEL_NOMES(TEnumMotivoDesoneracao, "NaoDefinido", "TAXI", "DEFICIENTE_FISICO", "PRODUTOR_AGROPECUARIO",
             "FROTISTA_LOCADORA", "DIPLOMATICO_CONSULAR", "UTILITARIOS_AMAZONIA", "SUFRAMA", "VENDA_ORGAO_PUBLICO",
             "OUTROS", "DEFICIENTE_CONDUTOR", "DEFICIENT_NAO_CONDUTOR", "ORGAO_FOMENTO");
#undef KORVEL_NOMES

// Finds the name by exact, case-sensitive match and casts its position to the enumeration. An
// unknown name throws instead of falling back to value 0, which would quietly test another
// situation.
template <class E> E LeEnum(const json& v) {
    const auto& l = Nomes<E>::Lista();
    const std::string nome = v.get<std::string>();
    for (size_t i = 0; i < l.size(); ++i)
        if (l[i] == nome)
            return static_cast<E>(i);
    throw std::runtime_error("valor desconhecido: " + nome);
}

// Inverse of LeEnum. A value beyond the end of the list throws out_of_range from at(), which shows
// up a list shorter than its enumeration.
template <class E> std::string NomeEnum(E e) {
    return Nomes<E>::Lista().at(static_cast<size_t>(e));
}

// The Le overloads convert a JSON value to the type of the member being filled; the member's own
// type picks the overload, so the tables need not name it. A whole number is accepted for a
// double.
void Le(const json& v, double& d) {
    d = v.get<double>();
}
// Accepts only true or false; 0 or 1 in a case throws a type error.
void Le(const json& v, bool& d) {
    d = v.get<bool>();
}
void Le(const json& v, int& d) {
    d = v.get<int>();
}
void Le(const json& v, std::string& d) {
    d = v.get<std::string>();
}
// Reads the number as a double first and lets Currency convert it, so cases write money as plain
// numbers.
void Le(const json& v, Currency& d) {
    d = Currency(v.get<double>());
}
// Limited to enumerations, so a member of an unsupported type fails at the call to Le for lack of
// an overload, not deep inside LeEnum.
template <class E>
requires std::is_enum_v<E>
void Le(const json& v, E& d) {
    d = LeEnum<E>(v);
}

// The Js overloads are the way back: they turn a result into JSON so that it can be compared with
// the expected value and printed in a difference.
json Js(double d) {
    return d;
}
// Stays a JSON boolean, which Igual does not treat as a number: an expected 1 does not match true.
json Js(bool d) {
    return d;
}
json Js(int d) {
    return d;
}
json Js(const std::string& d) {
    return d;
}
// Goes back to a double so that Igual compares money as a number, with its tolerance.
json Js(Currency d) {
    return CurrToDouble(d);
}
// Keeps the lines in list order. The arrays are compared whole, so a case must give every line in
// the same order; an empty list matches [].
json Js(const TStringList& d) {
    json l = json::array();
    for (int i = 0; i < d.Count(); ++i)
        l.push_back(d[i]);
    return l;
}
// Results of enumeration type become names, so cases expect "Tributado" rather than 1.
template <class E>
requires std::is_enum_v<E> json Js(E e) {
    return NomeEnum(e);
}

// Input table: each entry converts one JSON value and stores it in the record. Being keyed by
// name, the order of entries in the tables below has no effect.
template <class R> using TCampos = std::map<std::string, std::function<void(R&, const json&)>>;
// Result table: each entry reads one value from a const record, so comparing cannot alter what was
// calculated through it.
template <class R> using TLeituras = std::map<std::string, std::function<json(const R&)>>;

// Entry for a public data member. The JSON key is the member's name turned into text, so renaming
// a member also changes the key the case files must use.
#define C(R, nome)                                                                                                     \
    {                                                                                                                  \
#nome, [](R & r, const json& v) { Le(v, r.nome); }                                                             \
    }
// Entry for a value behind a setter. The type to read comes from the getter of the same name: S(R,
// SiglaUF) calls SetSiglaUF with whatever type SiglaUF() returns, stripped of const and reference.
// Both functions must therefore exist and be accessible.
#define S(R, nome)                                                                                                     \
    {                                                                                                                  \
#nome, [](R & r, const json& v) { r.Set##nome(v.get<std::decay_t<decltype(r.nome())>>()); }                    \
    }
// Result entry for a data member; Js is chosen by the member's type.
#define L(R, nome)                                                                                                     \
    {                                                                                                                  \
#nome, [](const R& r) { return Js(r.nome); }                                                                   \
    }
// Result entry for a value that is reached by calling a getter without arguments.
#define G(R, nome)                                                                                                     \
    {                                                                                                                  \
#nome, [](const R& r) { return Js(r.nome()); }                                                                 \
    }

// Overlays a section on a record, touching only the keys it contains. The JSON library keeps
// object keys sorted, so setters run in key order and not in the order written in the case:
// PrecoVenda is set before QuantidadeVendida even if the file has them reversed. The place passed
// in onde appears in the error for an unknown key.
template <class R> void Aplica(R& r, const json& secao, const TCampos<R>& campos, const char* onde) {
    for (const auto& [chave, valor] : secao.items()) {
        auto it = campos.find(chave);
        if (it == campos.end())
            throw std::runtime_error(std::string("campo desconhecido em ") + onde + ": " + chave);
        it->second(r, valor);
    }
}

// Like the other tables, it is built on first use and shared by reference afterwards. A member
// that a case needs to set has to be listed here, or Aplica rejects it.
const TCampos<TImpostosConfiguracoes>& CamposConfiguracoes() {
    using R = TImpostosConfiguracoes;
    static const TCampos<R> c = {
        S(R, ChaveParceiroVendaAoConsumidor),
        C(R, TransporteMercadoriasICMS),
        C(R, CreditaICMSDevolucao),
        C(R, ValidaCodEnquadramentoIPI),
        C(R, ValidaCEST),
        C(R, PermiteRevendaSemIE),
        C(R, ForcaConsumidorFinal),
        C(R, ZerarBaseICMSTransfProdTrib),
        C(R, PercPartilhaICMSDestino),
        C(R, PercIPITransferencias),
        C(R, PercIPITransfAtacadista),
        C(R, DestacaSTDadosAdicionais),
        C(R, MajorarBaseICMSProprioPart),
        C(R, SomarIPINoCalcCreditoICMS),
        C(R, AliqTransfEstICMS),
        C(R, AliqICMSImportacao),
        C(R, PercDiferimentoImportacao),
        C(R, TTD_NFImp),
    };
    return c;
}

// Serves both "filial" and "filialDestino"; only the defaults given by MontaImpostos differ.
const TCampos<TImpostosFilial>& CamposFilial() {
    using R = TImpostosFilial;
    static const TCampos<R> c = {
        C(R, UFLoja),
        C(R, RegimeTributario),
        C(R, PermiteCreditoSimples),
        C(R, DestacaIPI),
        C(R, DestacaIPITransf),
        C(R, TipoComercio),
        C(R, ReducaoBaseICMSConsumidorFinal),
        C(R, Substituta),
        C(R, Documento),
        C(R, BaseICMSMajorada),
        C(R, Importadora),
        C(R, AliqSimples),
        C(R, TipoTributacaoSimples),
        C(R, PercDespOperacional),
        C(R, PercDespOperacionalFixa),
        C(R, AliqPisVenda),
        C(R, AliqCofVenda),
        C(R, AliqPisParaRetencaoEmServico),
        C(R, AliqCofinsParaRetencaoEmServico),
        C(R, AliqCsllParaRetencaoEmServico),
        C(R, LimiteRetencao),
        C(R, ObservacaoDestaqueST),
    };
    return c;
}

const TCampos<TImpostosParceiro>& CamposParceiro() {
    using R = TImpostosParceiro;
    static const TCampos<R> c = {
        S(R, ChaveParceiro), C(R, TipoParceiro), C(R, DetalheTipoParceiro), C(R, TipoDocumento), C(R, InscEstadual),
        C(R, Isento),        C(R, Simples),      C(R, EntidadeIsenta),      C(R, Suframa),       C(R, Documento),
    };
    return c;
}

const TCampos<TImpostosNatureza>& CamposNatureza() {
    using R = TImpostosNatureza;
    static const TCampos<R> c = {
        C(R, TipoNatureza),   C(R, NaturezaDentro),     C(R, NaturezaFora),  C(R, CalcTribut),
        C(R, SerieVinculada), C(R, CSTProdutosNormais), C(R, CSTProdutosST), C(R, CSTPIS),
        C(R, CSTCOFINS),      C(R, ConsumoLocal),       C(R, ConsumoFinal),  C(R, GeraFinanceiro),
    };
    return c;
}

// Serves both the origin and the destination state. SiglaUF is the one entry that goes through a
// setter.
const TCampos<TImpostosUF>& CamposUF() {
    using R = TImpostosUF;
    static const TCampos<R> c = {
        S(R, SiglaUF),
        C(R, AliqICMS),
        C(R, AliqICMSInterno),
        C(R, AliqICMSImportacao),
        C(R, NormalInterno),
        C(R, AliqFundoCombatePobreza),
        C(R, MajorarBaseICMSDestDifal),
    };
    return c;
}

// Holds document-level inputs only. The branch, partner, nature and states are sections of their
// own in the case, and calculated totals such as ValorICMS are absent, so a case that tries to
// preset one under "documento" throws.
const TCampos<TImpostosDocumento>& CamposDocumento() {
    using R = TImpostosDocumento;
    static const TCampos<R> c = {
        C(R, DescAcres),
        C(R, OutrasTaxas),
        C(R, ValorFrete),
        C(R, ValorSeguro),
        C(R, ValorDespesasAduaneiras),
        C(R, UsaPoliticaFrete),
        C(R, EfetuaRateio),
        C(R, ForcaDentroEstado),
        C(R, TipoNota),
        C(R, ValorEntrada),
        C(R, ValorParcelas),
        C(R, DolarFiscal),
        C(R, DolarFornecedor),
        C(R, DolarFrete),
        C(R, DolarSeguro),
        C(R, ValorFreteUSD),
        C(R, ValorSeguroUSD),
        C(R, DespAduanTribBRL),
        C(R, OutDespAduanBRL),
    };
    return c;
}

const TCampos<TImpostosFederais>& CamposFederais() {
    using R = TImpostosFederais;
    static const TCampos<R> c = {
        C(R, SitIPI),
        C(R, CodEnquadramentoIPI),
        C(R, SitPisCof),
        C(R, Substituido),
        C(R, AliqIPI),
        C(R, AliqPisVenda),
        C(R, AliqCofVenda),
        C(R, AliqPisImp),
        C(R, AliqCofImp),
        C(R, AliqPisValor),
        C(R, AliqCofValor),
        C(R, IsentoPisCofins),
        C(R, RetiraICMSProprioDaBasePisCofins),
        C(R, AliqIRRF),
        C(R, AliqSOC),
        C(R, RetemPisCofCSSL),
    };
    return c;
}

// Serves both the "origem" and the "destino" section of a product. The benefit codes are separate
// members, one per suffix, and a case sets just those it needs.
const TCampos<TImpostosEstaduais>& CamposEstaduais() {
    using R = TImpostosEstaduais;
    static const TCampos<R> c = {
        C(R, SitTrib),
        C(R, CalcSub),
        C(R, AliqICMS),
        C(R, AliqICMSEsp),
        C(R, PercRedAliqICMS),
        C(R, PercRedAliqICMSInterestadual),
        C(R, PercRedAliqICMS07),
        C(R, PercRedAliqICMS12),
        C(R, PercRedAliqICMSConsumidorFinal),
        C(R, AplicacaoRedICMSConsumidorFinal),
        C(R, AplicacaoRedAliq),
        C(R, PercRedAliqICMSSTSimples),
        C(R, MVAInterno),
        C(R, RegimeEspecialParaImportacao),
        C(R, ReduzBaseICMSProprio),
        C(R, AliqFundoCombatePobreza),
        C(R, PercICMSDiferimento),
        C(R, CodigoBeneficioFiscal_00),
        C(R, CodigoBeneficioFiscal_10),
        C(R, CodigoBeneficioFiscal_20),
        C(R, CodigoBeneficioFiscal_40),
        C(R, CodigoBeneficioFiscal_41),
        C(R, CodigoBeneficioFiscal_50),
        C(R, CodigoBeneficioFiscal_51),
        C(R, CodigoBeneficioFiscal_60),
        C(R, CodigoBeneficioFiscal_70),
        C(R, CodigoBeneficioFiscal_90),
    };
    return c;
}

const TCampos<TImpostosMunicipais>& CamposMunicipais() {
    using R = TImpostosMunicipais;
    static const TCampos<R> c = {
        C(R, AliqISSQN),
    };
    return c;
}

const TCampos<TImpostosImportacao>& CamposImportacao() {
    using R = TImpostosImportacao;
    static const TCampos<R> c = {
        C(R, AliqII),
    };
    return c;
}

// Keys follow the member spelling exactly, which differs between the two groups:
// CfopEntradaTransfCFDentro but CfopEntrTransfCFFora, and CfopSaidaTransfCFDentro but
// CfopSaidaTranfCFFora.
const TCampos<TImpostosNaturezaProduto>& CamposNaturezaProduto() {
    using R = TImpostosNaturezaProduto;
    static const TCampos<R> c = {
        C(R, CfopDevVendaCFDentro),     C(R, CfopDevVendaRevDentro),     C(R, CfopDevCompraCFDentro),
        C(R, CfopDevCompraRevDentro),   C(R, CfopEntradaTransfCFDentro), C(R, CfopEntradaTransfRevDentro),
        C(R, CfopConsumoCFDentro),      C(R, CfopConsumoRevDentro),      C(R, CfopSaidaTransfCFDentro),
        C(R, CfopSaidaTransfRevDentro), C(R, CfopVendaCFDentro),         C(R, CfopVendaRevDentro),
        C(R, CfopDevVendaCFFora),       C(R, CfopDevVendaRevFora),       C(R, CfopDevCompraCFFora),
        C(R, CfopDevCompraRevFora),     C(R, CfopEntrTransfCFFora),      C(R, CfopEntrTransfRevFora),
        C(R, CfopConsumoCFFora),        C(R, CfopConsumoRevFora),        C(R, CfopSaidaTranfCFFora),
        C(R, CfopSaidaTranfRevFora),    C(R, CfopVendaCFFora),           C(R, CfopVendaRevFora),
    };
    return c;
}

// "produto" and "esperado" are not entries here; MontaImpostos takes them out before applying the
// rest. DescontoItem states its conversion, a plain double, instead of deriving it from the getter
// as S does. "comissao" is a nested object that fills several members in one entry.
const TCampos<TImpostosItemDocumento>& CamposItem() {
    using R = TImpostosItemDocumento;
    static const TCampos<R> c = {
        C(R, ChaveItem),
        S(R, PrecoVenda),
        S(R, QuantidadeVendida),
        S(R, PrecoUnitarioSemVariacoes),
        {"DescontoItem", [](R& r, const json& v) { r.SetDescontoItem(v.get<double>()); }},
        C(R, Situacao),
        C(R, Promocao),
        C(R, PermiteDescontoPromocao),
        C(R, Orcamento),
        C(R, CSTItemOriginal),
        C(R, DescAcrescRateado),
        C(R, OutrasTaxasRateado),
        C(R, ValorFreteRateado),
        C(R, ValorSeguroRateado),
        C(R, ValorDespAduaneiras),
        C(R, CodigoBeneficioFiscal),
        C(R, ChaveParaErro),
        C(R, CustoAquisicao),
        C(R, ValorCustoMarkup),
        C(R, PercDespOperacional),
        C(R, PercDespOperacionalFixa),
        C(R, ProdutoSugerido),
        C(R, PrecoVendaDest),
        C(R, VlrUnitarioUSD),
        C(R, PesoLiquido),
        C(R, ValorAcrescimoAdicao),
        {"comissao",
         [](R& r, const json& v) {
             // Each figure left out of the nested object is set to 0, so giving "comissao"
             // replaces the whole group rather than overlaying it. Keys other than those read here
             // are not checked, unlike in Aplica.
             r.comissao.SetComissaoSobre(v.value("ComissaoSobre", 0));
             r.comissao.SetFormulaComissao(v.value("FormulaComissao", 0));
             r.comissao.PerComissaoVendedor = v.value("PerComissaoVendedor", 0.0);
             r.comissao.PerComissaoProduto = v.value("PerComissaoProduto", 0.0);
             r.comissao.PerComissaoEntrada = v.value("PerComissaoEntrada", 0.0);
             r.comissao.PerComissaoParcelas = v.value("PerComissaoParcelas", 0.0);
             r.comissao.PerComissaoProdutoSugerido = Currency(v.value("PerComissaoProdutoSugerido", 0.0));
         }},
    };
    return c;
}

// Results that a case can expect of an item. Some are inputs too, such as DescAcrescRateado, so a
// case can check the value they hold after the calculation. AliqPisVendaFederal is read from the
// product's federal record through two pointers, so it may be expected only of an item that has
// both a product and that record.
const TLeituras<TImpostosItemDocumento>& LeiturasItem() {
    using R = TImpostosItemDocumento;
    static const TLeituras<R> l = {
        G(R, PrecoVenda),
        G(R, QuantidadeVendida),
        G(R, DescontoItem),
        G(R, ValorBruto),
        G(R, PrecoTotal),
        L(R, RegraForcaNormal),
        L(R, RegraTipoTributacao),
        L(R, RegraTipoSubstituicao),
        L(R, RegraMVAOperacao),
        L(R, RegraAliqRedICMS),
        L(R, RegraAliqICMS),
        L(R, RegraAliqICMSDesonerado),
        L(R, RegraAliqICMSInternoST),
        L(R, RegraAliqRedICMSInternoST),
        L(R, DescAcrescRateado),
        L(R, OutrasTaxasRateado),
        L(R, ValorFreteRateado),
        L(R, ValorSeguroRateado),
        L(R, ValorDespAduaneiras),
        L(R, CSTIcms),
        L(R, CSTIPI),
        L(R, CSTPIS),
        L(R, CSTCOFINS),
        L(R, CFOP),
        L(R, CodEnquadramentoIPI),
        L(R, CodigoBeneficioFiscal),
        L(R, AliqICMS),
        L(R, PercRedICMS),
        L(R, PrecoUnitario),
        L(R, RegraAliqFundoCombatePobrezaOrigem),
        L(R, RegraAliqFundoCombatePobrezaDestino),
        L(R, RegraAliqSTFundoCombatePobreza),
        L(R, RegraPercPartilhaICMSDestino),
        L(R, RegraAliqPartilhaICMSDestino),
        L(R, RegraAliqPartilhaICMSInter),
        L(R, RegraAliquotaSuportadaConsumidorST),
        L(R, RegraAliqRedICMSEfetivo),
        L(R, RegraAliqICMSEfetivo),
        L(R, BaseICMS),
        L(R, ValorICMS),
        L(R, BaseICMSSemReducao),
        L(R, ValorICMSSemReducao),
        L(R, ValorICMSMajorado),
        L(R, ValorICMSMajoradoSemReducao),
        L(R, ValorICMSIsencao),
        L(R, CreditoSimples),
        L(R, ValorICMSDesonerado),
        L(R, MotivoDesoneracao),
        L(R, PercentualDiferimento),
        L(R, ValorICMSDiferido),
        L(R, ValorICMSSemDiferimento),
        L(R, BaseICMSFundoCombatePobrezaOrigem),
        L(R, ValorICMSFundoCombatePobrezaOrigem),
        L(R, BaseICMSFundoCombatePobrezaDestino),
        L(R, ValorICMSFundoCombatePobrezaDestino),
        L(R, BaseICMSSTFundoCombatePobreza),
        L(R, ValorICMSSTFundoCombatePobreza),
        L(R, ValorICMSOrigem),
        L(R, BaseICMSDest),
        L(R, ValorICMSDest),
        L(R, BaseST),
        L(R, ValorST),
        L(R, BaseSTUltimaCompra),
        L(R, ValorSTUltimaCompra),
        L(R, ValorICMSUltimaCompra),
        L(R, BaseICMSEfetivo),
        L(R, ValorICMSEfetivo),
        L(R, ValorICMSCredito),
        L(R, ValorICMSEstorno),
        L(R, AliqIPI),
        L(R, BaseIPI),
        L(R, ValorIPI),
        L(R, ValorIPIFrete),
        L(R, AliqIPICalc),
        L(R, BaseIPICalc),
        L(R, ValorIPICalc),
        L(R, FracaoBaseIPITransf),
        L(R, AliqPIS),
        L(R, BasePIS),
        L(R, ValorPIS),
        L(R, AliqCOFINS),
        L(R, BaseCOFINS),
        L(R, ValorCOFINS),
        L(R, AliqPISCredito),
        L(R, ValorPISCredito),
        L(R, AliqCOFINSCredito),
        L(R, ValorCOFINSCredito),
        L(R, ValorIRR),
        L(R, ValorSOC),
        L(R, ValorComissao),
        L(R, ValorComissaoProSug),
        L(R, ValorDespOperacional),
        L(R, ValorDespOperacionalFixa),
        L(R, ValorLucro),
        L(R, PercLucro),
        L(R, BasePisCofinsCsllRetido),
        L(R, AliqPISRetidoEmServico),
        L(R, AliqCOFINSRetidoEmServico),
        L(R, AliqCSLLRetidoEmServico),
        L(R, ValorPISRetidoEmServico),
        L(R, ValorCOFINSRetidoEmServico),
        L(R, ValorCSLLRetidoEmServico),
        L(R, BaseISS),
        L(R, ValorISS),
        L(R, BaseII),
        L(R, AliqII),
        L(R, ValorII),
        L(R, OutrasDespAduaneiras),
        L(R, VlrFOBUSD),
        L(R, VlrFreteUSDRateado),
        L(R, VlrSeguroUSDRateado),
        L(R, VlrCIFUSD),
        L(R, VlrAduaneiroBRL),
        L(R, VlrAduaneiroUnitBRL),
        L(R, VlrFornecedorBRL),
        L(R, Observacoes),
        G(R, PrecoUnitarioSemVariacoes),
        {"AliqPisVendaFederal", [](const R& r) { return Js(r.ProdutoServico->ImpostosFederais->AliqPisVenda); }},
    };
    return l;
}

// Results that a case can expect of the document. DescAcres, OutrasTaxas, ValorFrete, ValorSeguro
// and ValorDespesasAduaneiras are also inputs. UFDestino yields the state's SiglaUF, or JSON null
// when the document has no destination state, so a case can expect null explicitly.
const TLeituras<TImpostosDocumento>& LeiturasDocumento() {
    using R = TImpostosDocumento;
    static const TLeituras<R> l = {
        L(R, DescAcres),
        L(R, OutrasTaxas),
        L(R, ValorFrete),
        L(R, ValorSeguro),
        L(R, ValorDespesasAduaneiras),
        L(R, ValorItens),
        L(R, ValorItensProdutos),
        L(R, ValorItensServicos),
        L(R, ValorPromocional),
        L(R, ValorPromocionalSemDescAcres),
        L(R, RegraConsumidorFinal),
        L(R, RegraDentroEstado),
        L(R, RegraContribuinte),
        L(R, RegraPermiteContribuinteIsento),
        L(R, RegraDestacaIPI),
        L(R, RegraSubtrairICMSProprio),
        L(R, RegraPermiteCreditoSimples),
        L(R, BaseICMS),
        L(R, ValorICMS),
        L(R, BaseST),
        L(R, ValorST),
        L(R, BaseIPI),
        L(R, ValorIPI),
        L(R, BasePIS),
        L(R, ValorPIS),
        L(R, BaseCOFINS),
        L(R, ValorCOFINS),
        L(R, BaseISS),
        L(R, ValorISS),
        L(R, ValorCreditoSimples),
        L(R, BaseSTUltimaCompra),
        L(R, ValorSTUltimaCompra),
        L(R, ValorICMSFundoCombatePobrezaDestino),
        L(R, ValorICMSFundoCombatePobrezaOrigem),
        L(R, ValorPISRetidoEmServico),
        L(R, ValorCOFINSRetidoEmServico),
        L(R, ValorCSLLRetidoEmServico),
        L(R, ValorICMSOrigem),
        L(R, BaseICMSDest),
        L(R, ValorICMSDest),
        L(R, ValorICMSDesonerado),
        L(R, ObservacoesFiscais),
        {"UFDestino", [](const R& r) { return r.UFDestino() ? json(r.UFDestino()->SiglaUF()) : json(nullptr); }},
    };
    return l;
}

#undef C
#undef S
#undef L
#undef G

// A section given as null means the record is missing.
template <class R>
std::unique_ptr<R> Secao(const json& caso, const char* nome, const TCampos<R>& campos, bool padrao,
                         const std::function<void(R&)>& inicia = {}) {
    // Tells three situations apart: a section given as null yields no record even where a default
    // exists, an absent one yields the default record or none depending on padrao, and a present
    // one is overlaid on the defaults.
    const bool presente = caso.contains(nome);
    if (presente && caso[nome].is_null())
        return nullptr;
    if (!presente && !padrao)
        return nullptr;
    auto r = std::make_unique<R>();
    // Defaults go in before the case's values so that the case wins. With "filial" as {"UFLoja":
    // "RJ"}, the state becomes RJ while the regime stays rtReal.
    if (inicia)
        inicia(*r);
    if (presente)
        Aplica(*r, caso[nome], campos, nome);
    return r;
}

// Builds a product or service from its section; an empty object gives goods with the default
// records. An item meant to have no product is handled by the caller, not here.
std::unique_ptr<TImpostosProdutoServico> MontaProduto(const json& p) {
    std::unique_ptr<TImpostosProdutoServico> prod;
    // Anything but "servico" gives goods. The municipal record is read only for a service, and is
    // filled in while the pointer still has the service type, before it moves into the base
    // pointer.
    if (p.value("tipo", std::string("produto")) == "servico") {
        auto s = std::make_unique<TImpostosServico>();
        s->ImpostosMunicipais = Secao(p, "municipais", CamposMunicipais(), true);
        prod = std::move(s);
    } else {
        prod = std::make_unique<TImpostosProduto>();
    }
    prod->ImpostosFederais = Secao(p, "federais", CamposFederais(), true);
    // Goods of a plain sale are taxed at 18 % unless the case says otherwise.
    prod->ImpIufOrigem =
        Secao<TImpostosEstaduais>(p, "origem", CamposEstaduais(), true, [](TImpostosEstaduais& e) { e.AliqICMS = 18; });
    // Gets no 18 % rate, unlike the origin record, so a case that depends on a destination rate
    // has to state it.
    prod->ImpIufDestino = Secao(p, "destino", CamposEstaduais(), true);
    // Stays null unless the case gives the section, whereas the federal, state and import records
    // are created even when absent.
    prod->NaturezaProduto = Secao(p, "naturezaProduto", CamposNaturezaProduto(), false);
    prod->ImpImportacao = Secao(p, "importacao", CamposImportacao(), true);
    // Last-purchase figures that the case leaves out are set to 0.
    prod->BaseSTUltimaCompra = p.value("BaseSTUltimaCompra", 0.0);
    prod->ValorSTUltimaCompra = p.value("ValorSTUltimaCompra", 0.0);
    prod->ValorIpiUltimaCompra = p.value("ValorIpiUltimaCompra", 0.0);
    prod->ValorFreteUltimaCompra = p.value("ValorFreteUltimaCompra", 0.0);
    prod->ValorICMSUltimaCompra = p.value("ValorICMSUltimaCompra", 0.0);
    prod->AliqICMSUltimaCompra = p.value("AliqICMSUltimaCompra", 0.0);
    // When absent, the member keeps the value its class gave it; no default is imposed here.
    if (p.contains("OrigemProduto"))
        prod->OrigemProduto = LeEnum<TEnumOrigemProduto>(p["OrigemProduto"]);
    prod->ProducaoPropria = p.value("ProducaoPropria", false);
    prod->ForcaSubstituido60 = p.value("ForcaSubstituido60", false);
    prod->CEST = p.value("CEST", std::string());
    return prod;
}

// Numbers match when they differ by less than 1e-9, so 18 equals 18.0 and 0.1 + 0.2 equals 0.3,
// but 100.1 and 100.1000001 differ. NaN matches nothing, itself included. Everything else must be
// exactly equal, in type as well as value.
bool Igual(const json& esperado, const json& obtido) {
    if (esperado.is_number() && obtido.is_number())
        return std::fabs(esperado.get<double>() - obtido.get<double>()) < 1e-9;
    return esperado == obtido;
}

// Checks just the keys the case expects; other results may hold any value without being reported.
// Differences are collected rather than stopping at the first, so one run shows them all.
template <class R>
void Compara(const json& esperado, const R& r, const TLeituras<R>& leituras, const std::string& onde,
             std::vector<std::string>& difs) {
    for (const auto& [chave, valor] : esperado.items()) {
        auto it = leituras.find(chave);
        if (it == leituras.end()) {
            // Counts as a difference, so a misspelt expectation fails the case. The lookup result
            // must not be used after this, hence the jump to the next key.
            difs.push_back(onde + ": campo esperado desconhecido " + chave);
            continue;
        }
        const json obtido = it->second(r);
        if (!Igual(valor, obtido))
            difs.push_back(onde + "." + chave + ": esperado " + valor.dump() + ", obtido " + obtido.dump());
    }
}

} // namespace

// Creates the engine without calculating: the caller must run CalculaImpostos before
// ComparaEsperado. With an empty case the result is a valid engine holding a default document with
// no items.
std::unique_ptr<TImpostos> MontaImpostos(const json& caso) {
    // Only the exact text "Vendalo" selects the older rules; other text gives the current revision
    // without an error.
    const bool vendalo = caso.value("revisao", std::string("Atual")) == "Vendalo";
    auto imp = std::make_unique<TImpostos>(vendalo ? TRevisaoImpostos::Vendalo : TRevisaoImpostos::Atual);
    // This default key differs from the default partner's 001000123, so a case that needs the two
    // to coincide must set one of them.
    imp->Configuracoes = Secao<TImpostosConfiguracoes>(
        caso, "configuracoes", CamposConfiguracoes(), true,
        [](TImpostosConfiguracoes& c) { c.SetChaveParceiroVendaAoConsumidor("001000001"); });
    auto doc = std::make_unique<TImpostosDocumento>();
    doc->Filial = Secao<TImpostosFilial>(caso, "filial", CamposFilial(), true, [](TImpostosFilial& f) {
        f.UFLoja = "SP";
        f.RegimeTributario = EnumRegimeTributario::rtReal;
    });
    // Absent unless the case describes it, since padrao is false.
    doc->FilialDestino = Secao(caso, "filialDestino", CamposFilial(), false);
    doc->Parceiro = Secao<TImpostosParceiro>(caso, "parceiro", CamposParceiro(), true,
                                             [](TImpostosParceiro& p) { p.SetChaveParceiro("001000123"); });
    doc->Natureza = Secao<TImpostosNatureza>(caso, "natureza", CamposNatureza(), true, [](TImpostosNatureza& n) {
        n.NaturezaDentro = "510200";
        n.NaturezaFora = "610200";
    });
    // The origin state starts with two different rates, 12 and 18, so a result shows which of them
    // was used.
    doc->UFOrigem = Secao<TImpostosUF>(caso, "ufOrigem", CamposUF(), true, [](TImpostosUF& u) {
        u.SetSiglaUF("SP");
        u.AliqICMS = 12;
        u.AliqICMSInterno = 18;
    });
    // Checked before the call, so that without a destination the setter is not called at all.
    // Absent and null therefore mean the same here.
    if (caso.contains("ufDestino") && !caso["ufDestino"].is_null())
        doc->SetUFDestino(Secao(caso, "ufDestino", CamposUF(), false));
    if (caso.contains("documento"))
        Aplica(*doc, caso["documento"], CamposDocumento(), "documento");
    for (const json& ji : caso.value("itens", json::array())) {
        TImpostosItemDocumento* item = doc->ItemDocumentoList.Novo();
        // An empty item is one unit at 100. The two prices are separate inputs: a case giving only
        // PrecoVenda 90 does not pass a new PrecoUnitarioSemVariacoes, which was set with 100.
        item->SetPrecoVenda(100);
        item->SetQuantidadeVendida(1);
        item->SetPrecoUnitarioSemVariacoes(100);
        // Works on a copy because the case is const and ComparaEsperado still needs its
        // "esperado". Both keys must go, or Aplica would reject them as unknown item fields;
        // erasing an absent key does nothing.
        json campos = ji;
        campos.erase("produto");
        campos.erase("esperado");
        Aplica(*item, campos, CamposItem(), "item");
        // A product given as null leaves the item without one, to test that situation. An absent
        // product becomes an empty object and so default goods.
        if (!(ji.contains("produto") && ji["produto"].is_null()))
            item->ProdutoServico = MontaProduto(ji.value("produto", json::object()));
    }
    // The engine takes ownership, so doc must not be used after this.
    imp->Documento = std::move(doc);
    return imp;
}

// Call it after the calculation, with the same case that built the engine. An empty result means
// that every expectation held; a case without any also returns empty.
std::vector<std::string> ComparaEsperado(const json& caso, const TImpostos& imp) {
    std::vector<std::string> difs;
    const json esperado = caso.value("esperado", json::object());
    if (esperado.contains("documento"))
        Compara(esperado["documento"], *imp.Documento, LeiturasDocumento(), "documento", difs);
    const json itens = caso.value("itens", json::array());
    // Items are paired by position, so the document must still hold them in the order of the case.
    // Labels count from 1: index 0 is reported as "item 1". Items without expectations are skipped
    // but keep their number.
    for (size_t i = 0; i < itens.size(); ++i)
        if (itens[i].contains("esperado"))
            Compara(itens[i]["esperado"], *imp.Documento->ItemDocumentoList[static_cast<int>(i)], LeiturasItem(),
                    "item " + std::to_string(i + 1), difs);
    return difs;
}

// A file that cannot be opened throws with its path in the message, and malformed JSON throws the
// library's parse error. A relative path depends on the directory the tests run from.
json LeJson(const std::string& pArquivo) {
    std::ifstream f(pArquivo);
    if (!f)
        throw std::runtime_error("não abriu " + pArquivo);
    return json::parse(f);
}

} // namespace korvel::test
