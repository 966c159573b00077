/*
 * Builds the sale and cancellation input XML in two passes: the helpers first hang nodes on an
 * in-memory tree, then one recursive walk turns the tree into text. Elements come out in the order
 * they were added, so the order of the calls is the order of the tags. Values are stored unescaped
 * and escaped only during the walk. The model is only read, and its values are written as given,
 * without checking or recalculating them.
 */
#include "platform/dfe/CFeWriter.h"

#include "platform/rtl/Format.h"
#include "platform/xml/TXMLWriter.h"

#include <memory>

namespace {

// An element built before it is written, so that one left without content becomes an empty-element tag.
struct TNo {
    std::string Nome;
    std::vector<std::pair<std::string, std::string>> Atributos;
    // Written only when the node has no children; a node given both loses its text.
    std::string Texto;
    // Held by pointer so that a node keeps its address while the vector grows: references returned
    // by Grupo stay usable after more siblings are added.
    std::vector<std::unique_ptr<TNo>> Filhos;

    explicit TNo(std::string pNome) : Nome(std::move(pNome)) {}

    // Always appends, never looks up: a repeated name gives a second sibling, which is how det and
    // MP repeat. The reference lives as long as the parent node.
    TNo& Grupo(const std::string& pNome) {
        Filhos.push_back(std::make_unique<TNo>(pNome));
        return *Filhos.back();
    }
    void Valor(const std::string& pNome, const std::string& pTexto) { Grupo(pNome).Texto = pTexto; }
    // Leaves the tag out for empty text, where Valor would write an empty-element tag.
    void ValorNaoVazio(const std::string& pNome, const std::string& pTexto) {
        if (!pTexto.empty())
            Valor(pNome, pTexto);
    }

    // Appends this node and its descendants to pSaida. With pIdentacao 2, a node at level 2 starts
    // on a new line after 4 blanks; the root at level 0 gets no leading line break. With 0
    // everything stays on one line.
    void Escreve(std::string& pSaida, int pIdentacao, int pNivel) const {
        if (pIdentacao > 0) {
            if (pNivel > 0)
                pSaida += '\n';
            pSaida.append(static_cast<std::size_t>(pIdentacao * pNivel), ' ');
        }
        pSaida += '<' + Nome;
        for (const auto& [nome, valor] : Atributos)
            pSaida += ' ' + nome + "=\"" + TXMLWriter::Escape(valor) + '"';
        if (Filhos.empty() && Texto.empty()) {
            pSaida += "/>";
            return;
        }
        pSaida += '>';
        // Text stays on the line of its tags even when indenting, since added blanks would become
        // part of the value.
        if (Filhos.empty()) {
            pSaida += TXMLWriter::Escape(Texto);
        } else {
            for (const auto& f : Filhos)
                f->Escreve(pSaida, pIdentacao, pNivel + 1);
            if (pIdentacao > 0) {
                pSaida += '\n';
                pSaida.append(static_cast<std::size_t>(pIdentacao * pNivel), ' ');
            }
        }
        pSaida += "</" + Nome + '>';
    }
};

std::string Valor(Currency pValor, const char* pMascara) {
    return TXMLWriter::AmountText(pValor, pMascara);
}

// Zero and negative amounts write no tag.
void Positivo(TNo& pNo, const std::string& pNome, Currency pValor) {
    if (pValor > Currency())
        pNo.Valor(pNome, Valor(pValor, "0.00"));
}

void Ide(TNo& pInf, const TCFeIdeEntrada& pIde) {
    TNo& ide = pInf.Grupo("ide");
    ide.Valor("CNPJ", pIde.CNPJ);
    ide.Valor("signAC", pIde.signAC);
    ide.Valor("numeroCaixa", TXMLWriter::IntegerText(pIde.numeroCaixa, 3));
}

void Dest(TNo& pInf, const TCFeDest& pDest, bool pComNome) {
    // Created even without a buyer, which then gives an empty dest tag.
    TNo& dest = pInf.Grupo("dest");
    if (!pDest.CNPJCPF.empty())
        dest.Valor(pDest.CNPJCPF.size() == 14 ? "CNPJ" : "CPF", pDest.CNPJCPF);
    if (pComNome)
        dest.ValorNaoVazio("xNome", pDest.xNome);
}

// The ICMS group the situation belongs to; without one, no group.
void ICMS(TNo& pImposto, const TCFeICMS& pICMS) {
    std::string grupo;
    bool comAliquota = false;
    // CSOSN is tested first, so it wins if both are filled, here and in the tag chosen below.
    if (pICMS.CSOSN != TpcnCSOSNIcms::csosnVazio) {
        comAliquota = pICMS.CSOSN == TpcnCSOSNIcms::csosn900;
        grupo = comAliquota ? "ICMSSN900" : "ICMSSN102";
    } else if (pICMS.CST != TpcnCSTIcms::cstVazio) {
        const TpcnCSTIcms c = pICMS.CST;
        const bool isento =
            c == TpcnCSTIcms::cst40 || c == TpcnCSTIcms::cst41 || c == TpcnCSTIcms::cst50 || c == TpcnCSTIcms::cst60;
        comAliquota = !isento;
        grupo = isento ? "ICMS40" : "ICMS00";
    } else {
        // Leaves before any node is created, so no empty ICMS tag appears.
        return;
    }
    TNo& g = pImposto.Grupo("ICMS").Grupo(grupo);
    g.Valor("Orig", TpcnOrigemMercadoriaToCodigo(pICMS.orig));
    if (pICMS.CSOSN != TpcnCSOSNIcms::csosnVazio)
        g.Valor("CSOSN", TpcnCSOSNIcmsToCodigo(pICMS.CSOSN));
    else
        g.Valor("CST", TpcnCSTIcmsToCodigo(pICMS.CST));
    if (comAliquota)
        g.Valor("pICMS", Valor(pICMS.pICMS, "0.00"));
}

// PIS and COFINS share their groups: by rate, by quantity, not taxed, Simples Nacional, other.
void Contribuicao(TNo& pImposto, const std::string& pTributo, const std::string& pCST, Currency pBC, Currency pAliquota,
                  Currency pQtde, Currency pValorAliquota) {
    // Compared as a number, so "01" matches 1; text that is not a number counts as 99 and lands in
    // Outr. For PIS, "03" gives PISQtde with qBCProd and vAliqProd.
    const int cst = StrToIntDef(pCST, 99);
    std::string sufixo;
    if (cst == 1 || cst == 2 || cst == 5)
        sufixo = "Aliq";
    else if (cst == 3)
        sufixo = "Qtde";
    else if (cst == 4 || (cst >= 6 && cst <= 9))
        sufixo = "NT";
    else if (cst == 49)
        sufixo = "SN";
    else
        sufixo = "Outr";
    TNo& g = pImposto.Grupo(pTributo).Grupo(pTributo + sufixo);
    g.Valor("CST", pCST);
    // NT and SN carry the CST alone. The rate's tag is built from the tax name, pPIS or pCOFINS,
    // and keeps four decimals because it is a fraction such as 0.0165.
    if (sufixo == "Aliq" || sufixo == "Outr") {
        g.Valor("vBC", Valor(pBC, "0.00"));
        g.Valor("p" + pTributo, Valor(pAliquota, "0.0000"));
    } else if (sufixo == "Qtde") {
        g.Valor("qBCProd", Valor(pQtde, "0.0000"));
        g.Valor("vAliqProd", Valor(pValorAliquota, "0.0000"));
    }
}

void Det(TNo& pInf, const TCFeDet& pDet) {
    TNo& det = pInf.Grupo("det");
    // The number comes from the caller; items are not renumbered by position.
    det.Atributos.emplace_back("nItem", std::to_string(pDet.nItem));
    const TCFeProd& p = pDet.Prod;
    TNo& prod = det.Grupo("prod");
    prod.Valor("cProd", p.cProd);
    prod.ValorNaoVazio("cEAN", p.cEAN);
    prod.Valor("xProd", p.xProd);
    prod.ValorNaoVazio("NCM", p.NCM);
    prod.Valor("CFOP", p.CFOP);
    prod.Valor("uCom", p.uCom);
    prod.Valor("qCom", Valor(p.qCom, "0.0000"));
    prod.Valor("vUnCom", TXMLWriter::AmountText(p.vUnCom, "0.00"));
    prod.Valor("indRegra", TpcnindRegraToCodigo(p.indRegra));
    Positivo(prod, "vDesc", p.vDesc);
    Positivo(prod, "vOutro", p.vOutro);

    const TCFeImposto& i = pDet.Imposto;
    TNo& imposto = det.Grupo("imposto");
    // Written even when zero, unlike the discounts above.
    imposto.Valor("vItem12741", Valor(i.vItem12741, "0.00"));
    ICMS(imposto, i.ICMS);
    Contribuicao(imposto, "PIS", TpcnCstPisToCodigo(i.PIS.CST), i.PIS.vBC, i.PIS.pPIS, i.PIS.qBCProd, i.PIS.vAliqProd);
    Contribuicao(imposto, "COFINS", TpcnCstCofinsToCodigo(i.COFINS.CST), i.COFINS.vBC, i.COFINS.pCOFINS,
                 i.COFINS.qBCProd, i.COFINS.vAliqProd);
    det.ValorNaoVazio("infAdProd", pDet.infAdProd);
}

std::string Texto(const TNo& pRaiz, int pIdentacao) {
    std::string s;
    pRaiz.Escreve(s, pIdentacao, 0);
    return s;
}

} // namespace

std::string GerarXMLCFe(const TCFeVenda& pCFe, int pIdentacao) {
    TNo raiz("CFe");
    TNo& inf = raiz.Grupo("infCFe");
    // The default raw value 700 is written as "0.07".
    inf.Atributos.emplace_back("versaoDadosEnt", Valor(pCFe.infCFe.versaoDadosEnt, "0.00"));
    Ide(inf, pCFe.ide);

    TNo& emit = inf.Grupo("emit");
    emit.Valor("CNPJ", pCFe.Emit.CNPJ);
    emit.Valor("IE", pCFe.Emit.IE);
    emit.ValorNaoVazio("IM", pCFe.Emit.IM);
    // A kind whose code is empty writes no tag.
    emit.ValorNaoVazio("cRegTribISSQN", TpcnRegTribISSQNToCodigo(pCFe.Emit.cRegTribISSQN));
    emit.Valor("indRatISSQN", TpcnindRatISSQNToCodigo(pCFe.Emit.indRatISSQN));

    Dest(inf, pCFe.Dest, true);
    const TCFeEntrega& e = pCFe.Entrega;
    // The street alone decides: without it the other address fields are ignored.
    if (!e.xLgr.empty()) {
        TNo& entrega = inf.Grupo("entrega");
        entrega.Valor("xLgr", e.xLgr);
        entrega.Valor("nro", e.nro);
        entrega.ValorNaoVazio("xCpl", e.xCpl);
        entrega.Valor("xBairro", e.xBairro);
        entrega.Valor("xMun", e.xMun);
        entrega.Valor("UF", e.UF);
    }
    for (const TCFeDet& det : pCFe.Det)
        Det(inf, det);

    TNo& total = inf.Grupo("total");
    const TCFeDescAcrEntr& da = pCFe.Total.DescAcrEntr;
    // Tested before the group is created, otherwise two zero amounts would leave an empty
    // DescAcrEntr tag.
    if (da.vDescSubtot > Currency() || da.vAcresSubtot > Currency()) {
        TNo& g = total.Grupo("DescAcrEntr");
        Positivo(g, "vDescSubtot", da.vDescSubtot);
        Positivo(g, "vAcresSubtot", da.vAcresSubtot);
    }
    total.Valor("vCFeLei12741", Valor(pCFe.Total.vCFeLei12741, "0.00"));

    // Null only when there are no payments, and then the loop below does not run; this also avoids
    // an empty pgto tag.
    TNo* pgto = pCFe.Pagto.empty() ? nullptr : &inf.Grupo("pgto");
    for (const TCFeMP& mp : pCFe.Pagto) {
        TNo& g = pgto->Grupo("MP");
        g.Valor("cMP", TpcnCodigoMPToCodigo(mp.cMP));
        g.Valor("vMP", Valor(mp.vMP, "0.00"));
        if (mp.cAdmC != 0)
            g.Valor("cAdmC", TXMLWriter::IntegerText(mp.cAdmC, 3));
    }
    if (!pCFe.InfAdic.infCpl.empty())
        inf.Grupo("infAdic").Valor("infCpl", pCFe.InfAdic.infCpl);
    return Texto(raiz, pIdentacao);
}

std::string GerarXMLCFeCanc(const TCFeCancelamento& pCFeCanc, int pIdentacao) {
    TNo raiz("CFeCanc");
    TNo& inf = raiz.Grupo("infCFe");
    inf.Atributos.emplace_back("chCanc", pCFeCanc.ChaveCancelamento);
    Ide(inf, pCFeCanc.ide);
    // emit and total get no content and come out as empty-element tags, holding their place around
    // dest.
    inf.Grupo("emit");
    Dest(inf, pCFeCanc.Dest, false);
    inf.Grupo("total");
    return Texto(raiz, pIdentacao);
}
