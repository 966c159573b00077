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
KORVEL_NOMES(TEnumRegraTipoTributacao, "NaoInformado", "Tributado", "NaoTributado", "Isento", "Substituido",
             "IsentoEstado");
KORVEL_NOMES(TEnumRegraTipoSubstituicao, "Tributa", "DestacaST", "CalculaST");
KORVEL_NOMES(TEnumCalcSub, "Retem", "Destaca");
KORVEL_NOMES(TEnumAplicacaoRedICMSConsumidorFinal, "NaoAplica", "SomenteDentro", "SomenteFora", "Todos");
KORVEL_NOMES(TEnumAplicacaoRedAliq, "PessoasJuridicas", "PessoasJuridicasExcetoRevendas", "SomenteContribuintes",
             "SomenteRevendas");
KORVEL_NOMES(TEnumOrigemProduto, "0", "1", "2", "3", "4", "5", "6", "7", "8");
KORVEL_NOMES(TEnumSituacaoItem, "tfNormal", "tfCancelado");
#undef KORVEL_NOMES

template <class E> E LeEnum(const json& v) {
    const auto& l = Nomes<E>::Lista();
    const std::string nome = v.get<std::string>();
    for (size_t i = 0; i < l.size(); ++i)
        if (l[i] == nome)
            return static_cast<E>(i);
    throw std::runtime_error("valor desconhecido: " + nome);
}

template <class E> std::string NomeEnum(E e) {
    return Nomes<E>::Lista().at(static_cast<size_t>(e));
}

void Le(const json& v, double& d) {
    d = v.get<double>();
}
void Le(const json& v, bool& d) {
    d = v.get<bool>();
}
void Le(const json& v, int& d) {
    d = v.get<int>();
}
void Le(const json& v, std::string& d) {
    d = v.get<std::string>();
}
void Le(const json& v, Currency& d) {
    d = Currency(v.get<double>());
}
template <class E>
requires std::is_enum_v<E>
void Le(const json& v, E& d) {
    d = LeEnum<E>(v);
}

json Js(double d) {
    return d;
}
json Js(bool d) {
    return d;
}
json Js(int d) {
    return d;
}
json Js(const std::string& d) {
    return d;
}
json Js(Currency d) {
    return CurrToDouble(d);
}
template <class E>
requires std::is_enum_v<E> json Js(E e) {
    return NomeEnum(e);
}

template <class R> using TCampos = std::map<std::string, std::function<void(R&, const json&)>>;
template <class R> using TLeituras = std::map<std::string, std::function<json(const R&)>>;

#define C(R, nome)                                                                                                     \
    {                                                                                                                  \
#nome, [](R & r, const json& v) { Le(v, r.nome); }                                                             \
    }
#define S(R, nome)                                                                                                     \
    {                                                                                                                  \
#nome, [](R & r, const json& v) { r.Set##nome(v.get<std::decay_t<decltype(r.nome())>>()); }                    \
    }
#define L(R, nome)                                                                                                     \
    {                                                                                                                  \
#nome, [](const R& r) { return Js(r.nome); }                                                                   \
    }
#define G(R, nome)                                                                                                     \
    {                                                                                                                  \
#nome, [](const R& r) { return Js(r.nome()); }                                                                 \
    }

template <class R> void Aplica(R& r, const json& secao, const TCampos<R>& campos, const char* onde) {
    for (const auto& [chave, valor] : secao.items()) {
        auto it = campos.find(chave);
        if (it == campos.end())
            throw std::runtime_error(std::string("campo desconhecido em ") + onde + ": " + chave);
        it->second(r, valor);
    }
}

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
    };
    return c;
}

const TCampos<TImpostosFilial>& CamposFilial() {
    using R = TImpostosFilial;
    static const TCampos<R> c = {
        C(R, UFLoja),           C(R, RegimeTributario), C(R, PermiteCreditoSimples),          C(R, DestacaIPI),
        C(R, DestacaIPITransf), C(R, TipoComercio),     C(R, ReducaoBaseICMSConsumidorFinal), C(R, Substituta),
        C(R, Documento),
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
        C(R, CSTCOFINS),      C(R, ConsumoLocal),       C(R, ConsumoFinal),
    };
    return c;
}

const TCampos<TImpostosUF>& CamposUF() {
    using R = TImpostosUF;
    static const TCampos<R> c = {
        S(R, SiglaUF), C(R, AliqICMS), C(R, AliqICMSInterno), C(R, AliqICMSImportacao), C(R, NormalInterno),
    };
    return c;
}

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
    };
    return c;
}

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
    };
    return c;
}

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
    };
    return l;
}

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
    const bool presente = caso.contains(nome);
    if (presente && caso[nome].is_null())
        return nullptr;
    if (!presente && !padrao)
        return nullptr;
    auto r = std::make_unique<R>();
    if (inicia)
        inicia(*r);
    if (presente)
        Aplica(*r, caso[nome], campos, nome);
    return r;
}

std::unique_ptr<TImpostosProdutoServico> MontaProduto(const json& p) {
    std::unique_ptr<TImpostosProdutoServico> prod;
    if (p.value("tipo", std::string("produto")) == "servico") {
        auto s = std::make_unique<TImpostosServico>();
        s->ImpostosMunicipais = Secao<TImpostosMunicipais>(p, "municipais", {}, true);
        prod = std::move(s);
    } else {
        prod = std::make_unique<TImpostosProduto>();
    }
    prod->ImpostosFederais = Secao(p, "federais", CamposFederais(), true);
    prod->ImpIufOrigem = Secao(p, "origem", CamposEstaduais(), true);
    prod->ImpIufDestino = Secao(p, "destino", CamposEstaduais(), true);
    prod->NaturezaProduto = Secao(p, "naturezaProduto", CamposNaturezaProduto(), false);
    if (p.contains("OrigemProduto"))
        prod->OrigemProduto = LeEnum<TEnumOrigemProduto>(p["OrigemProduto"]);
    prod->ProducaoPropria = p.value("ProducaoPropria", false);
    prod->ForcaSubstituido60 = p.value("ForcaSubstituido60", false);
    prod->CEST = p.value("CEST", std::string());
    return prod;
}

bool Igual(const json& esperado, const json& obtido) {
    if (esperado.is_number() && obtido.is_number())
        return std::fabs(esperado.get<double>() - obtido.get<double>()) < 1e-9;
    return esperado == obtido;
}

template <class R>
void Compara(const json& esperado, const R& r, const TLeituras<R>& leituras, const std::string& onde,
             std::vector<std::string>& difs) {
    for (const auto& [chave, valor] : esperado.items()) {
        auto it = leituras.find(chave);
        if (it == leituras.end()) {
            difs.push_back(onde + ": campo esperado desconhecido " + chave);
            continue;
        }
        const json obtido = it->second(r);
        if (!Igual(valor, obtido))
            difs.push_back(onde + "." + chave + ": esperado " + valor.dump() + ", obtido " + obtido.dump());
    }
}

} // namespace

std::unique_ptr<TImpostos> MontaImpostos(const json& caso) {
    const bool vendalo = caso.value("revisao", std::string("Atual")) == "Vendalo";
    auto imp = std::make_unique<TImpostos>(vendalo ? TRevisaoImpostos::Vendalo : TRevisaoImpostos::Atual);
    imp->Configuracoes = Secao<TImpostosConfiguracoes>(
        caso, "configuracoes", CamposConfiguracoes(), true,
        [](TImpostosConfiguracoes& c) { c.SetChaveParceiroVendaAoConsumidor("001000001"); });
    auto doc = std::make_unique<TImpostosDocumento>();
    doc->Filial = Secao<TImpostosFilial>(caso, "filial", CamposFilial(), true, [](TImpostosFilial& f) {
        f.UFLoja = "SP";
        f.RegimeTributario = EnumRegimeTributario::rtReal;
    });
    doc->FilialDestino = Secao(caso, "filialDestino", CamposFilial(), false);
    doc->Parceiro = Secao<TImpostosParceiro>(caso, "parceiro", CamposParceiro(), true,
                                             [](TImpostosParceiro& p) { p.SetChaveParceiro("001000123"); });
    doc->Natureza = Secao<TImpostosNatureza>(caso, "natureza", CamposNatureza(), true, [](TImpostosNatureza& n) {
        n.NaturezaDentro = "510200";
        n.NaturezaFora = "610200";
    });
    doc->UFOrigem = Secao<TImpostosUF>(caso, "ufOrigem", CamposUF(), true, [](TImpostosUF& u) {
        u.SetSiglaUF("SP");
        u.AliqICMS = 12;
        u.AliqICMSInterno = 18;
    });
    if (caso.contains("ufDestino") && !caso["ufDestino"].is_null())
        doc->SetUFDestino(Secao(caso, "ufDestino", CamposUF(), false));
    if (caso.contains("documento"))
        Aplica(*doc, caso["documento"], CamposDocumento(), "documento");
    for (const json& ji : caso.value("itens", json::array())) {
        TImpostosItemDocumento* item = doc->ItemDocumentoList.Novo();
        item->SetPrecoVenda(100);
        item->SetQuantidadeVendida(1);
        item->SetPrecoUnitarioSemVariacoes(100);
        json campos = ji;
        campos.erase("produto");
        campos.erase("esperado");
        Aplica(*item, campos, CamposItem(), "item");
        if (!(ji.contains("produto") && ji["produto"].is_null()))
            item->ProdutoServico = MontaProduto(ji.value("produto", json::object()));
    }
    imp->Documento = std::move(doc);
    return imp;
}

std::vector<std::string> ComparaEsperado(const json& caso, const TImpostos& imp) {
    std::vector<std::string> difs;
    const json esperado = caso.value("esperado", json::object());
    if (esperado.contains("documento"))
        Compara(esperado["documento"], *imp.Documento, LeiturasDocumento(), "documento", difs);
    const json itens = caso.value("itens", json::array());
    for (size_t i = 0; i < itens.size(); ++i)
        if (itens[i].contains("esperado"))
            Compara(itens[i]["esperado"], *imp.Documento->ItemDocumentoList[static_cast<int>(i)], LeiturasItem(),
                    "item " + std::to_string(i + 1), difs);
    return difs;
}

json LeJson(const std::string& pArquivo) {
    std::ifstream f(pArquivo);
    if (!f)
        throw std::runtime_error("não abriu " + pArquivo);
    return json::parse(f);
}

} // namespace korvel::test
