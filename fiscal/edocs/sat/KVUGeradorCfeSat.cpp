/*
 * Turns a sale document into the text of a CF-e: the component's CF-e object is emptied, filled
 * group by group and then written out as XML by the component. The fill methods pass nothing to
 * each other directly; they share that object and the public pointers, of which ACBrSAT, Emissor
 * and Doc must be set before GeraXML, while Pagamentos may stay null. Identification has to run
 * before the items, because the tax regime it stores decides which ICMS code each item carries.
 */
#include "fiscal/edocs/sat/KVUGeradorCfeSat.h"

#include "fiscal/edocs/components/KVUConversoesACBr.h"
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "platform/dfe/CFeComponent.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/domain/KVUDocEmitidoEletronico.h"
#include "shared/domain/KVUPagamento.h"

namespace {

// The fixed identifiers of the test devices; a real device takes the deployment's and the emitter's.
struct TIdentificacaoTeste {
    TEnumTipoSAT Tipo;
    const char* CNPJSoftwareHouse;
    const char* CNPJ;
    const char* IE;
    const char* IM;
};
constexpr TIdentificacaoTeste cIdentificacoesTeste[] = {
    {TEnumTipoSAT::tsEmuladorOffline, "11111111111111", "11111111111111", "111111111111", "123123"},
    {TEnumTipoSAT::tsSDKTanca, "16716114000172", "08723218000186", "149626224113", "123123"},
};

const char* const cSemSoftwareHouse = "CNPJ da software house não configurado (fiscora.ini, [Desenvolvedor] CNPJ).";

// Checks the form only: after trimming, exactly 14 digits and nothing else. A punctuated value
// such as 11.222.333/0001-81 has 18 characters and raises, just as an absent key does, so no CF-e
// is written without this number.
std::string CNPJSoftwareHouse() {
    const std::string cnpj = Trim(TConfiguracaoFiscora::Atual()->Texto("Desenvolvedor", "CNPJ", ""));
    if (cnpj.size() != 14 || cnpj.find_first_not_of("0123456789") != std::string::npos)
        throw Exception(cSemSoftwareHouse);
    return cnpj;
}

// The rounding is done on the double, before the conversion to Currency, so pCasas decides the
// decimals and not the conversion.
Currency Arredonda(double pValor, int pCasas) {
    return Currency(ArredondaValor(pValor, pCasas));
}

// The rate as the component takes it: 1.65 % is 0.0165.
Currency Fracao(Currency pPercentual) {
    return Currency(pPercentual.ToDouble() / 100);
}

} // namespace

std::string TGeradorCfeSat::GeraXML() {
    // Items and payments are appended to the CF-e's lists, so a second call on the same component
    // would add to the previous sale if the object were not emptied first.
    ACBrSAT->CFe().Clear();
    PreencheCFe();
    // 10
    return ACBrSAT->GerarXMLCFe();
}

void TGeradorCfeSat::PreencheCFe() {
    // 1
    ACBrSAT->IdentarXML = true;
    ACBrSAT->TamanhoIdentacao = 3;
    ACBrSAT->InicializaCFe();
    PreencheIdentificacao(); // 2, 3
    PreencheDestinatario();  // 4
    PreencheEntrega();       // 5
    PreencheItens();         // 6
    PreencheTotais();        // 7
    PreenchePagamentos();    // 8
    // 9
    const std::string fiscal = Doc->ObservacaoFiscal;
    ACBrSAT->CFe().InfAdic.infCpl =
        TrocaQuebraLinha(fiscal, ";") + (Trim(fiscal).empty() ? ";" : "") + TrocaQuebraLinha(Doc->Observacao, ";");
}

// A test device gets its whole identification from the table, including register number 1, because
// the emitter's and the document's own values are not used for it. The tax regime is still the
// emitter's in both cases, so Emissor is needed for a test device too.
void TGeradorCfeSat::PreencheIdentificacao() {
    TCFe& cfe = ACBrSAT->CFe();
    const TIdentificacaoTeste* teste = nullptr;
    for (const TIdentificacaoTeste& t : cIdentificacoesTeste)
        if (t.Tipo == TipoSAT)
            teste = &t;
    if (teste != nullptr) {
        cfe.ide.CNPJ = teste->CNPJSoftwareHouse;
        cfe.ide.numeroCaixa = 1;
        cfe.Emit.CNPJ = teste->CNPJ;
        cfe.Emit.IE = teste->IE;
        cfe.Emit.IM = teste->IM;
    } else {
        // Raises when the configured number is missing or malformed; the test branch never reads
        // the configuration.
        cfe.ide.CNPJ = CNPJSoftwareHouse();
        cfe.ide.numeroCaixa = StrToInt(Trim(Doc->NumeroECF.Texto()));
        cfe.Emit.CNPJ = Emissor->Documento;
        cfe.Emit.IE = Emissor->Documento2();
        // Only the first address counts; an emitter without addresses sends an empty municipal
        // registration.
        cfe.Emit.IM = Emissor->EnderecoList().Count() > 0 ? Emissor->EnderecoList()[0]->InsMun : std::string();
    }
    cfe.Emit.cRegTrib = TConvACBr::ConverteRegimeTributarioSAT(Emissor->RegimeTributario);
    cfe.Emit.cRegTribISSQN = TpcnRegTribISSQN::RTISSNenhum;
    cfe.Emit.indRatISSQN = TpcnindRatISSQN::irNao;
}

// Without a participant object the document counts as one without participant document.
void TGeradorCfeSat::PreencheDestinatario() {
    TCFe& cfe = ACBrSAT->CFe();
    // A participant with a document number wins over the sale's own Destinatario. When neither
    // applies, Dest stays as InicializaCFe left it and the sale names no buyer.
    if (Doc->Participante != nullptr && !Doc->Participante->Documento.empty()) {
        cfe.Dest.CNPJCPF = Doc->Participante->Documento;
        cfe.Dest.xNome = Doc->Participante->RazaoSocial;
    } else if (Doc->Destinatario != nullptr) {
        cfe.Dest.CNPJCPF = Doc->Destinatario->Documento;
        cfe.Dest.xNome = Doc->Destinatario->Nome;
    }
}

void TGeradorCfeSat::PreencheEntrega() {
    const TEndereco* e = Doc->EnderecoDeEntrega;
    if (e == nullptr)
        return;
    TCFeEntrega& entrega = ACBrSAT->CFe().Entrega;
    entrega.xLgr = e->Logradouro;
    entrega.nro = e->Numero;
    entrega.xCpl = e->Comple;
    entrega.xBairro = e->Bairro;
    entrega.xMun = e->Cidade;
    entrega.UF = e->SiglaUF;
}

void TGeradorCfeSat::PreencheItens() {
    TCFe& cfe = ACBrSAT->CFe();
    // Read back from the CF-e, where PreencheIdentificacao stored it, and the same for all items.
    const bool simples = cfe.Emit.cRegTrib == TpcnRegTrib::RTSimplesNacional;
    const TListaDocEmitidoItem* itens = Doc->Itens();
    const int total = itens != nullptr ? itens->Count() : 0;
    for (int n = 0; n < total; ++n) {
        const TDocEmitidoItem& i = *(*itens)[n];
        TCFeDet det;
        det.nItem = n + 1;
        TCFeProd& p = det.Prod;
        if (i.Produto) {
            p.cProd = i.Produto->CodigoFiscal;
            p.xProd = i.Produto->NomPro;
            p.NCM = i.Produto->CodNcm();
        }
        p.cEAN = i.EAN();
        p.CFOP = Copy(i.Cfop, 1, 4);
        p.uCom = i.Unidade ? i.Unidade->Chave : std::string();
        // The price is cut to two decimals and the quantity is then recomputed from the item's
        // total, IPI included, so that price times quantity still gives that total. A total of
        // 10.00 at 3.333 becomes price 3.33 and quantity 3.0030, whose product rounds to 10.00.
        double unitario = ArredondaValor(i.ValorUnitario, 2);
        // Keeps the division below away from zero: a price of 0.004 rounds to 0.00 and is sent as
        // 0.01, so a total of 0.04 becomes quantity 4.
        if (unitario <= 0)
            unitario = 0.01;
        p.vUnCom = unitario;
        p.qCom = Arredonda((i.ValorTotalSemIPI.Valor() + i.ValorIPI.Valor()).ToDouble() / unitario, 4);
        p.indRegra = TpcnindRegra::irArredondamento;
        // The item's share of the document discount is already in here. That is why vRatDesc below
        // and vDescSubtot in PreencheTotais are zero; filling them as well would take the discount
        // off twice.
        p.vDesc = i.Desconto.Valor() + i.DocDescontoRateado.Valor();
        p.vOutro = i.Acrescimo;
        p.vRatDesc = Currency();
        p.vRatAcr = i.DocAcrescimoRateado.Valor() + i.ValorFrete.Valor() + i.ValorSeguro.Valor();

        TCFeImposto& imp = det.Imposto;
        imp.vItem12741 = i.ImpostosTotaisIBPT;
        imp.ICMS.orig = TConvACBr::ConverteOrigemProduto(TEnum::OrigemProdutoToInt(i.OrigemProduto));
        // An item carries either a CSOSN or a CST, and the other field is explicitly set to its
        // empty value.
        if (simples) {
            imp.ICMS.CST = TpcnCSTIcms::cstVazio;
            imp.ICMS.CSOSN = TConvACBr::ConverteCSOSNDeICMS(i.CST_ICMS);
        } else {
            // Takes the second and third characters, since the first is the origin, which goes out
            // separately in orig: "060" gives "60".
            imp.ICMS.CST = TConvACBr::ConverteCSTDeICMS(Copy(i.CST_ICMS, 2, 2));
            imp.ICMS.CSOSN = TpcnCSOSNIcms::csosnVazio;
        }
        // The rate after the base reduction, kept as a percentage, unlike the PIS and COFINS rates
        // below, which are fractions. A rate of 18 with a reduction of 33.33 gives 18 * 0.6667 =
        // 12.0006, sent as 12.00.
        imp.ICMS.pICMS = Arredonda(i.AliquotaICMS.ToDouble() * (1 - i.AliquotaReducao.ToDouble() / 100), 2);
        imp.ICMS.vICMS = i.ValorICMS;
        imp.PIS.CST = TConvACBr::ConverteCSTDePIS(i.CST_PIS);
        imp.PIS.vBC = i.BasePIS;
        imp.PIS.pPIS = Fracao(i.AliquotaPIS);
        imp.PIS.vPIS = i.ValorPIS;
        imp.COFINS.CST = TConvACBr::ConverteCSTDeCOFINS(i.CST_COFINS);
        imp.COFINS.vBC = i.BaseCOFINS;
        imp.COFINS.pCOFINS = Fracao(i.AliquotaCOFINS);
        imp.COFINS.vCOFINS = i.ValorCOFINS;
        det.infAdProd = i.Observacao;
        cfe.Det.push_back(std::move(det));
    }
}

// Without a freight object nothing is added to the surcharges.
void TGeradorCfeSat::PreencheTotais() {
    TCFeTotal& t = ACBrSAT->CFe().Total;
    t.vCFeLei12741 = Doc->ImpostosTotais;
    t.DescAcrEntr.vDescSubtot = Currency();
    Currency acrescimo = Doc->Acrescimo;
    if (Doc->Frete != nullptr)
        acrescimo = acrescimo + Doc->Frete->ValorFrete + Doc->Frete->ValorSeguro;
    t.DescAcrEntr.vAcresSubtot = acrescimo;
    // IPI is added to the document total because the item quantities were computed from amounts
    // that include it.
    t.vCFe = Doc->TotalDocumento() + Doc->ValorIPI();
}

// Payments keep the order of the list; without a list the CF-e gets no payment entries from here.
void TGeradorCfeSat::PreenchePagamentos() {
    if (Pagamentos == nullptr)
        return;
    for (int n = 0; n < Pagamentos->Count(); ++n) {
        const TPagamento& p = *(*Pagamentos)[n];
        TCFeMP mp;
        mp.cMP = TConvACBr::ConverteMeioPagamento(p.TipoPagamento);
        mp.vMP = p.ValorPagamento;
        // The card acquirer's code is optional, and an empty one is skipped rather than converted
        // to a number.
        if (!p.CodigoCredenciadoraCartao.empty())
            mp.cAdmC = StrToInt(Trim(p.CodigoCredenciadoraCartao));
        ACBrSAT->CFe().Pagto.push_back(mp);
    }
}
