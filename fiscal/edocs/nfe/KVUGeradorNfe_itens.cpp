// The item step of the NF-e generator: one det per item, with its taxes, and the items' part of the totals.
#include "fiscal/edocs/components/KVUConversoesACBr.h"
#include "fiscal/edocs/nfe/KVUDescricaoANP.h"
#include "fiscal/edocs/nfe/KVUGeradorNfe.h"
#include "fiscal/edocs/nfe/KVUGeradorNfe_contexto.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/domain/KVUDeclaracaoImportacao.h"

#include <fmt/format.h>

#include <cmath>

namespace {

// The national list of services of the municipal service tax (items 1.01 to 40.01), without the dot.
bool ItemListaServicos(int codigo) {
    // Both ends of a pair are included and a code is the group times 100 plus a two-digit subitem,
    // so 14.01 is looked up as 1401. Gaps are deliberate refusals: 301 and 1301 lie in no range. A
    // subitem written with one digit fails too, since 1.9 without its dot is 19.
    static const int itens[][2] = {
        {101, 109},   {201, 201},   {302, 305},   {401, 423},   {501, 509},   {601, 606},   {701, 722},   {801, 802},
        {901, 903},   {1001, 1010}, {1101, 1105}, {1201, 1217}, {1302, 1305}, {1401, 1414}, {1501, 1518}, {1601, 1602},
        {1701, 1725}, {1801, 1801}, {1901, 1901}, {2001, 2003}, {2101, 2101}, {2201, 2201}, {2301, 2301}, {2401, 2401},
        {2501, 2505}, {2601, 2601}, {2701, 2701}, {2801, 2801}, {2901, 2901}, {3001, 3001}, {3101, 3101}, {3201, 3201},
        {3301, 3301}, {3401, 3401}, {3501, 3501}, {3601, 3601}, {3701, 3701}, {3801, 3801}, {3901, 3901}, {4001, 4001}};
    for (const auto& faixa : itens)
        if (codigo >= faixa[0] && codigo <= faixa[1])
            return true;
    return false;
}

// A destination rate given as a factor (1.18) is written as a percentage (18).
Currency AliquotaST(Currency a) {
    // Both bounds are exclusive: 1.18 gives (1.18 - 1) * 100 = 18, while 0, 1, 2 and 18 come back
    // unchanged.
    if (a > Currency(1) && a < Currency(2))
        return (a - Currency(1)) * 100.0;
    return a;
}

// Names the item in the exceptions of ConfereDevolucao and Item. Both pass the number counted
// without kit headers, so the user sees the number the det has in the XML.
std::string Rotulo(int nItem, const std::string& xProd) {
    return "[Item " + std::to_string(nItem) + " - " + xProd + "]";
}

} // namespace

// Reads the document without changing it, and stops at the first offending item. Its loop must
// skip and count just as Itens does, or the number in the message would point to another det.
void TGeradorNfe::ConfereDevolucao(const TDocEmitidoEletronico& doc) {
    // Only a return divides by the origin quantity, so other finalities pass unchecked. A null
    // list passes as well, because Itens then has nothing to generate.
    if (doc.FinalidadeNfe != TEnumFinalidadeNfe::fnDevolucao || !doc.Itens())
        return;
    int nItem = 0;
    for (int i = 0; i < doc.Itens()->Count(); ++i) {
        const TDocEmitidoItem* item = (*doc.Itens())[i];
        // The header of a kit is skipped before the counter moves, which keeps the numbers
        // consecutive: header, A, B gives A the number 1 and B the number 2.
        if (item->SitKit == TEnumSitKit::skHeader)
            continue;
        ++nItem;
        // The return's share divides by it.
        if (item->OrigemQtd == Currency())
            throw Exception("Quantidade de origem não informada para o " +
                            Rotulo(nItem, item->Produto ? item->Produto->NomPro : std::string()) + " da devolução.");
    }
}

// Step 17.
void TGeradorNfe::Itens(TContexto& c) {
    // A null list is accepted and adds no det to the note.
    TListaDocEmitidoItem* itens = c.Doc.Itens();
    if (!itens)
        return;
    int nItem = 0;
    for (int i = 0; i < itens->Count(); ++i) {
        TDocEmitidoItem* item = (*itens)[i];
        if (item->SitKit == TEnumSitKit::skHeader)
            continue;
        // The cast serves only as a type check, since Item takes the base class. The message
        // carries the item's own NumeroItem because the counter has not advanced yet.
        if (!dynamic_cast<TDocEmitidoEletronicoItem*>(item))
            throw Exception("O item " + std::to_string(item->NumeroItem) +
                            " do documento não é um item de documento emitido eletrônico.");
        // The increment comes before the call, so the first det is number 1 whatever NumeroItem
        // says.
        Item(c, *item, ++nItem);
    }
}

// Fills a local det from the item, product and document, and appends it to the note as the last
// act. Totals are added along the way, so an exception drops the det but not the sums already
// made; the note in the context must not be used after a failure.
void TGeradorNfe::Item(TContexto& c, TDocEmitidoItem& it, int nItem) {
    TDocEmitidoEletronico& doc = c.Doc;
    if (!it.Produto)
        throw Exception("Produto não informado para o item " + std::to_string(nItem) + ".");
    TProdutoServico& produto = *it.Produto;
    // The two flags exclude each other. Material gets ICMS, the destination share and import data,
    // a service gets ISSQN, and an item of another type gets none of these groups.
    const bool servico = it.TipoProduto == TEnumTipoProduto::tfServico;
    const bool material = it.TipoProduto == TEnumTipoProduto::tfMaterial;
    const bool nfce = doc.Modelo == TEnumModeloDocumento::mdNFCe;
    const bool devolucao = doc.FinalidadeNfe == TEnumFinalidadeNfe::fnDevolucao;
    nfe::TDet det;
    det.nItem = nItem;

    // 1
    nfe::TProd& p = det.prod;
    p.cProd = produto.CodigoFiscal;
    p.xProd = produto.NomPro;
    // A service has no goods classification, so the fixed "00" takes the place of the product's
    // NCM.
    p.NCM = servico ? "00" : produto.CodNcm();
    p.EXTIPI = produto.CodigoExcessaoIPI != 0 ? std::to_string(produto.CodigoExcessaoIPI) : std::string();
    // Copy counts from 1, so this keeps the first four characters: "510201" gives "5102".
    p.CFOP = Copy(it.Cfop, 1, 4);
    p.uCom = it.Unidade ? it.Unidade->Chave : std::string();
    p.uTrib = it.UnidadeTributada ? it.UnidadeTributada->Chave : std::string();
    // From here on most quantities and amounts lose their sign, so an item stored with negative
    // values still gives positive ones in the XML.
    p.qCom = Abs(it.Quantidade);
    p.qTrib = Abs(it.QuantidadeTributada);
    p.vUnCom = std::fabs(it.ValorUnitario);
    p.vUnTrib = std::fabs(it.ValorUnitarioTributado);
    // NFC-e gets no IPI group in step 5, so its IPI is put into the product value. With 100 of
    // goods and 5 of IPI, NFC-e shows 105 and NF-e shows 100.
    p.vProd = nfce ? Abs(it.ValorTotalSemIPI) + Abs(it.ValorIPI) : Abs(it.ValorTotalSemIPI);
    p.vFrete = Abs(it.ValorFrete);
    p.vSeg = Abs(it.ValorSeguro);
    // Here only the item's share of the document's discount and surcharge counts; its own Desconto
    // and Acrescimo are left out. With an own discount of 3 and a share of 2, vDesc is 2 here and
    // 5 in the other branch.
    if (doc.Devolucao || doc.ReimpressaoCFemNF) {
        p.vDesc = Abs(it.DocDescontoRateado);
        p.vOutro = Abs(it.DocAcrescimoRateado) + Abs(it.OutrasTaxas);
    } else {
        p.vDesc = Abs(it.Desconto) + Abs(it.DocDescontoRateado);
        p.vOutro = Abs(it.Acrescimo) + Abs(it.DocAcrescimoRateado) + Abs(it.OutrasTaxas);
    }
    p.CEST = it.CESTChave;
    // The padded number is never empty: an order is there only when one was given.
    if (it.OrcamentoItemVinculado && it.OrcamentoItemVinculado->TemNumeroPedido()) {
        p.xPed = it.OrcamentoItemVinculado->NumeroPedido();
        // The item number of the order is padded with zeros to six digits: 3 becomes "000003".
        p.nItemPed = fmt::format("{:06d}", it.OrcamentoItemVinculado->Item);
    }
    // Without a positive ANP code the fuel group stays off, and the state of consumption is not
    // passed on.
    if (it.CodigoANP > 0) {
        p.TemComb = true;
        p.comb.cProdANP = it.CodigoANP;
        p.comb.descANP = DescricaoANP(it.CodigoANP);
        p.comb.UFcons = it.UFConsumoCombustivel;
    }
    p.cBenef = it.CodigoBeneficioFiscal;
    p.nFCI = it.NumeroFCI;
    // The cut comes last, so the limit of 500 characters holds for the text after its line breaks
    // have been replaced.
    det.infAdProd = Copy(TrocaQuebraLinha(Trim(it.Observacao), ";"), 1, 500);
    nfe::TImposto& imp = det.imposto;
    imp.vTotTrib = it.ImpostosTotaisIBPT;
    // GTIN rule
    p.cEAN = Trim(produto.CodEan());
    p.cEANTrib = Trim(produto.CodEanTrib());
    // A code present on one side only is copied to the other, so the commercial and the taxable
    // GTIN are either both filled or both empty when this chain ends.
    if (p.cEAN.empty() && !p.cEANTrib.empty()) {
        p.cEAN = p.cEANTrib;
    } else if (!p.cEAN.empty() && p.cEANTrib.empty()) {
        p.cEANTrib = p.cEAN;
    } else if (p.cEAN.empty() && p.cEANTrib.empty()) {
        const TIniMiddleware* ini = GetMiddleware().Ini();
        // The literal is written only when an ini exists, its SemGtinVazio is off and the note is
        // not V310. In the other cases both codes stay empty.
        if (ini && !ini->SemGtinVazio && !c.V310) {
            p.cEAN = "SEM GTIN";
            p.cEANTrib = "SEM GTIN";
        }
    }

    nfe::TICMSTot& tot = c.N.total.ICMSTot;
    // 2
    if (material) {
        nfe::TICMS& s = imp.ICMS;
        // The issuer's regime decides which code is filled, CSOSN for Simples Nacional and CST
        // otherwise. The other one is cleared so that the group never holds both.
        if (c.Emissor.RegimeTributario == TEnumRegimeTributario::rtSimplesNacional) {
            s.CST.clear();
            s.CSOSN = TpcnCSOSNIcmsToCodigo(TConvACBr::ConverteCSOSNDeICMS(it.CST_ICMS));
        } else {
            // Skips the leading origin digit of the stored code, so "060" gives "60". The origin
            // itself goes out in its own field from OrigemProduto.
            s.CST = TpcnCSTIcmsToCodigo(TConvACBr::ConverteCSTDeICMS(Copy(it.CST_ICMS, 2, 2)));
            s.CSOSN.clear();
        }
        s.orig = std::to_string(static_cast<int>(it.OrigemProduto));
        s.modBC = TpcnDeterminacaoBaseIcmsToCodigo(TConvACBr::ConverteModalidadeBC(it.ModalidadeBC));
        s.vBC = Abs(it.BaseICMS);
        s.pRedBC = it.AliquotaReducao;
        s.pICMS = it.AliquotaICMS;
        s.vICMS = Abs(it.ValorICMS);
        // Without an MVA the item's own ST modality is ignored and the value of the operation is
        // used.
        s.modBCST = TpcnDeterminacaoBaseIcmsSTToCodigo(TConvACBr::ConverteModalidadeBCST(
            it.MVA != Currency() ? it.ModalidadeBCST : TEnumModalidadeBCST::bsValordaOperacao));
        s.pMVAST = it.MVA;
        s.pRedBCST = it.AliquotaReducaoBaseST;
        s.vBCST = Abs(it.BaseST);
        s.vICMSST = Abs(it.ValorST);
        // The stored rate may be a factor or a percentage; AliquotaST brings 1.18 and 18 to the
        // same 18.
        s.pICMSST = AliquotaST(it.AliquotaICMS_UFDestino);
        s.pCredSN = it.AliquotaCreditoSimples;
        s.vCredICMSSN = Abs(it.ValorCreditoSimples);
        s.vBCSTDest = Abs(it.BaseST);
        s.vICMSSTDest = Abs(it.ValorST);
        s.pDif = it.PercentualDiferimento;
        s.vICMSDif = Abs(it.ValorICMSDiferido);
        s.vICMSOp = Abs(it.ValorICMSSemDiferimento);
        s.vICMSDeson = Abs(it.ValorICMSDesonerado);
        // The reason travels only with a relieved amount; without one the reason may be unset.
        if (s.vICMSDeson != Currency())
            s.motDesICMS =
                TpcnMotivoDesoneracaoICMSToCodigo(TConvACBr::ConverteMotivoDesoneracao(it.MotivoDesoneracao));
        // Applies to NF-e items with a destination base. UFST is read from the note and not from
        // the document, so Destinatario must have filled the recipient before Itens runs.
        if (doc.Modelo == TEnumModeloDocumento::mdNFe && it.BaseICMSDestino != Currency()) {
            if (it.ValorST != Currency())
                s.UFST = c.N.dest.enderDest.UF;
            // The base percentage of the own operation is what the destination share leaves over:
            // a share of 40 gives 60. A zero share leaves the field untouched.
            if (it.PercentualPartilhaICMSDest > Currency())
                s.pBCOp = Currency(100) - it.PercentualPartilhaICMSDest;
        }
        const int n = StrParaInt(it.CST_ICMS);
        if (n == 60 || n == 500) {
            s.vBCSTRet = Abs(it.BaseStCompra);
            s.vICMSSTRet = Abs(it.ValorStCompra);
            s.pST = it.PercetualConsumidorST;
            s.vBCFCPSTRet = it.BaseFcpRetida;
            s.pFCPSTRet = it.PercentualFcpRetido;
            s.vFCPSTRet = it.ValorFcpRetido;
            if (c.GeravIcmsSubstituto)
                s.vICMSSubstituto = it.ValorICMSCompra;
        } else if (n == 10 || n == 30 || n == 70 || n == 201 || n == 202) {
            s.vBCFCPST = it.BaseFcpST;
            s.pFCPST = it.PercentualFcpST;
            s.vFCPST = it.ValorFcpST;
        } else {
            s.vBCFCP = it.BaseFCP;
            s.pFCP = it.PercentualFCP;
            s.vFCP = it.ValorFCP;
        }
        // The effective ICMS fields are filled only for notes that are not V310; otherwise they
        // keep their defaults.
        if (!c.V310) {
            s.pRedBCEfet = it.AliquotaReducaoICMSEfetivo;
            s.vBCEfet = it.BaseICMSEfetivo;
            s.pICMSEfet = it.AliquotaICMSEfetivo;
            s.vICMSEfet = it.ValorICMSEfetivo;
        }

        // 3
        imp.TemICMSUFDest = it.BaseICMSDestino != Currency();
        nfe::TICMSUFDest& u = imp.ICMSUFDest;
        u.vBCUFDest = Abs(it.BaseICMSDestino);
        u.pFCPUFDest = it.PercentualFundoPobrezaDest;
        // The base of the poverty fund is given only along with a positive rate, although the ICMS
        // base of the destination is filled in any case.
        if (u.pFCPUFDest > Currency())
            u.vBCFCPUFDest = Abs(it.BaseICMSDestino);
        u.pICMSUFDest = it.AliquotaPartilhaICMSDest;
        u.pICMSInter = it.AliquotaPartilhaICMSInter;
        u.pICMSInterPart = it.PercentualPartilhaICMSDest;
        u.vFCPUFDest = Abs(it.ValorICMSFundoPobrezaDest);
        u.vICMSUFDest = Abs(it.ValorICMSDest);
        u.vICMSUFRemet = Abs(it.ValorICMSOri);
        // The sums use the values just written to the det, not the item's raw fields, so the
        // totals carry the same signs and choices as the items. Item must therefore run once per
        // det.
        tot.vFCPUFDest += u.vFCPUFDest;
        tot.vICMSUFDest += u.vICMSUFDest;
        tot.vICMSUFRemet += u.vICMSUFRemet;
        tot.vFCP += s.vFCP;
        tot.vFCPST += s.vFCPST;
        tot.vFCPSTRet += s.vFCPSTRet;
    }

    // 4
    if (devolucao) {
        // The divisor is nonzero because ConfereDevolucao has refused returns without an origin
        // quantity, so that check has to come first. Returning 2 of 8 units gives 25 percent.
        det.TemDevol = true;
        det.pDevol = Abs(it.QuantidadeTributada / CurrToDouble(it.OrigemQtd) * 100.0);
        // The IPI of a return is stated here. Outside V310 it also enters the total and step 5
        // leaves the IPI group's amounts out, so the same tax is not declared twice.
        det.vIPIDevol = Abs(it.ValorIPI);
        if (!c.V310)
            tot.vIPIDevol += det.vIPIDevol;
    }

    // 5
    imp.TemIPI = !nfce;
    nfe::TIPI& ipi = imp.IPI;
    // A service gets the fixed code and NFC-e only a code, with no amounts. For NFC-e the group
    // stays off all the same, as TemIPI is already false.
    if (nfce || servico) {
        ipi.CST = servico ? "00" : Trim(it.CST_IPI);
    } else {
        ipi.cEnq = it.CodEnqIPI;
        ipi.CST = Trim(it.CST_IPI);
        // False only for a return outside V310, whose IPI already went to vIPIDevol in step 4.
        if (!(devolucao && !c.V310)) {
            ipi.vBC = Abs(it.BaseIPI);
            ipi.pIPI = it.AliquotaIPI;
            ipi.vIPI = Abs(it.ValorIPI);
        }
    }
    // Restores a lost leading zero, so "1" becomes "01". An empty code is not padded; it switches
    // the whole group off below.
    if (ipi.CST.size() == 1)
        ipi.CST = "0" + ipi.CST;
    if (ipi.CST.empty())
        imp.TemIPI = false;

    // 6, 7
    imp.PIS.CST = TpcnCstPisToCodigo(TConvACBr::ConverteCSTDePIS(it.CST_PIS));
    // These two codes are charged per unit, so quantity and amount per unit replace base and
    // percentage. The tax itself is taken from the item in both cases and not recalculated.
    if (imp.PIS.CST == "03" || imp.PIS.CST == "04") {
        imp.PIS.qBCProd = Abs(it.QuantidadeTributada);
        imp.PIS.vAliqProd = it.AliquotaPISPorValor;
    } else {
        imp.PIS.vBC = Abs(it.BasePIS);
        imp.PIS.pAliq = it.AliquotaPIS;
    }
    imp.PIS.vValor = Abs(it.ValorPIS);
    imp.COFINS.CST = TpcnCstCofinsToCodigo(TConvACBr::ConverteCSTDeCOFINS(it.CST_COFINS));
    // COFINS is decided by its own code, so one item may carry PIS by percentage and COFINS by
    // unit.
    if (imp.COFINS.CST == "03" || imp.COFINS.CST == "04") {
        imp.COFINS.qBCProd = Abs(it.QuantidadeTributada);
        imp.COFINS.vAliqProd = it.AliquotaCOFINSPorValor;
    } else {
        imp.COFINS.vBC = Abs(it.BaseCOFINS);
        imp.COFINS.pAliq = it.AliquotaCOFINS;
    }
    imp.COFINS.vValor = Abs(it.ValorCOFINS);

    // 8
    if (servico) {
        imp.Servico = true;
        nfe::TISSQN& s = imp.ISSQN;
        s.vBC = Abs(it.BaseISS);
        s.vAliq = it.AliquotaISS;
        s.vISSQN = Abs(it.ValorISS);
        // The municipality of the taxable event is that of the issuer's address, not the
        // recipient's.
        s.cMunFG = static_cast<int>(c.EndEmissor.CodIbg);
        s.indIncentivo = "2";
        s.vDescIncond = Abs(it.Desconto) + Abs(it.DocDescontoRateado);
        s.vOutro = Abs(it.Acrescimo) + Abs(it.DocAcrescimoRateado) + Abs(it.OutrasTaxas);
        // The enumeration's codes count from 0 (0 exigível); the layout's from 1.
        const int exigibilidade = StrToIntDef(TEnum::ExigibilidadeISSToStr(it.ExigibilidadeISSQN), -1);
        // Code 0 gives "1" and code 6 gives "7". Text that is no number arrives as -1 and, like
        // any code out of range, falls back to "1".
        s.indISS = exigibilidade >= 0 && exigibilidade <= 6 ? std::to_string(exigibilidade + 1) : "1";
        const std::string codigo = Trim(produto.CodSrv);
        if (codigo.empty() || codigo == "0")
            throw Exception("Código da Lista de Serviços não informado para o " + Rotulo(nItem, p.xProd));
        // The code without dots is stored back in the caller's product, so the change outlasts
        // this call. It must precede GetCodSrvFormatado, which is asked for the code only after
        // the list has accepted it.
        produto.CodSrv = StringReplace(codigo, ".", "", rfReplaceAll);
        int numero = 0;
        if (!TryStrToInt(produto.CodSrv, numero) || !ItemListaServicos(numero))
            throw Exception("Código da Lista de Serviços informado para o " + Rotulo(nItem, p.xProd) + " é inválido");
        s.cListServ = produto.GetCodSrvFormatado();
    }

    // 9
    if (material) {
        imp.TemII = true;
        imp.II.vBC = Abs(it.BaseII);
        imp.II.vDespAdu = Abs(it.ValorDespAduaneiras);
        imp.II.vII = Abs(it.ValorII);
        imp.II.vIOF = Abs(it.ValorIOF);
        // Each link of the chain may be absent. One null pointer is enough to leave d null, and
        // the item then gets no import declaration.
        auto* mercadoria = dynamic_cast<const TMercadoriaDI*>(it.MercadoriaDI.get());
        const TAdicaoDeclaracaoImportacao* adicao = mercadoria ? mercadoria->AdicaoDI : nullptr;
        const TDeclaracaoImportacao* d = adicao ? adicao->DeclaracaoImportacao : nullptr;
        if (d) {
            nfe::TDI di;
            di.nDI = d->Numero;
            di.dDI = d->DataOperacao;
            di.xLocDesemb = d->Desembaraco.FLocal;
            di.UFDesemb = d->Desembaraco.FUF;
            di.dDesemb = d->Desembaraco.FData;
            di.tpViaTransp = TEnum::ViaTransporteDIToInt(d->ViaTransporte);
            di.vAFRMM = d->ValorAFRMM;
            di.tpIntermedio = TEnum::IntermediacaoDIToInt(d->Intermediacao);
            // A code typed in the declaration wins; otherwise the supplier's FilCli and CodCli are
            // joined, and with no supplier the field is empty. The manufacturer below follows the
            // same order.
            di.cExportador = !Trim(d->CodigoExportador).empty() ? d->CodigoExportador
                             : adicao->Fornecedor ? adicao->Fornecedor->FilCli + adicao->Fornecedor->CodCli
                                                  : std::string();
            di.CNPJ = d->CNPJAdquierente;
            di.UFTerceiro = d->UFAdquirente;
            nfe::TAdi a;
            a.nAdicao = adicao->Numite;
            a.nSeqAdi = adicao->Sequenciador;
            a.cFabricante = !Trim(adicao->CodigoFabricante).empty() ? adicao->CodigoFabricante
                            : adicao->Fabricante ? adicao->Fabricante->FilCli + adicao->Fabricante->CodCli
                                                 : std::string();
            a.vDescDI = adicao->ValorDesconto;
            // Zero means no drawback, and the field then stays empty instead of showing "0".
            if (adicao->Drawback > 0)
                a.nDraw = std::to_string(adicao->Drawback);
            // The addition must be complete before it goes into the declaration, and the
            // declaration before it goes into the product, because push_back stores copies. Each
            // item carries at most one of each.
            di.adi.push_back(a);
            p.DI.push_back(di);
        }
        // The II group is written only for an import: with a declaration or any of its amounts.
        imp.TemII = !p.DI.empty() || imp.II.vBC != Currency() || imp.II.vDespAdu != Currency() ||
                    imp.II.vII != Currency() || imp.II.vIOF != Currency();
    }
    // p, imp and the other references point into det, so nothing may use them after this move.
    c.N.det.push_back(std::move(det));
}
