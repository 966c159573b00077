/*
 * Builds the receipt of a SAT sale, or of its cancellation, from the XML texts and sends it to the
 * POS printer. The XML is parsed and its root, infCFe and Id are checked first; small helpers then
 * add the issuer, consumer and footer blocks to a TReceiptLayout, which both kinds of receipt
 * share. Layout and LayoutCancelamento only return that layout and work without a printer, while
 * the two print methods demand one and pass the result on to it. Bad input raises EDFeError before
 * anything reaches the printer.
 */
#include "platform/dfe/SATExtratoESCPOS.h"

#include "platform/devices/PosPrinter.h"
#include "platform/dfe/DFeError.h"
#include "platform/dfe/ReceiptLayout.h"
#include "platform/dfe/XmlPath.h"
#include "platform/xml/TXMLDocument.h"

namespace {

// The receipt's masks are its format: with tdetInteger they still apply.
TCasasDecimais ComMascaras(TCasasDecimais c) {
    // Works on its own copy, so the caller's settings keep their format. An empty mask still ends
    // in the fixed decimals.
    c.Formato = TDetFormato::tdetMascara;
    return c;
}

using TAl = TReceiptLayout::TAlinhamento;

// The infCFe of a CFe or CFeCanc text; anything else raises.
TXMLElement InfCFe(const TXMLDocument& pDoc, const char* pRaiz) {
    const TXMLElement raiz = pDoc.DocumentElement();
    const TXMLElement inf = XmlFilho(raiz, "infCFe");
    // An Id is "CFe" and the 44 digits of the key, 47 characters in all. Chave relies on this
    // check when it drops the first three.
    if (raiz.IsNull() || raiz.LocalName() != pRaiz || inf.IsNull() || inf.Attribute("Id").size() != 47)
        throw EDFeError(std::string("XML do ") + (std::string(pRaiz) == "CFe" ? "CF-e" : "cancelamento do CF-e") +
                        " SAT inválido.");
    return inf;
}

TXMLDocument Le(const std::string& pXml) {
    try {
        return TXMLDocument::Parse(pXml, true);
    } catch (const std::exception& e) {
        // Parser errors become EDFeError, so a caller handles one type for malformed and for
        // unsuitable XML.
        throw EDFeError(std::string("XML do CF-e SAT inválido: ") + e.what());
    }
}

std::string Chave(TXMLElement inf) {
    return inf.Attribute("Id").substr(3);
}

double Numero(TXMLElement e, std::string_view caminho) {
    return XmlNumero(XmlValor(e, caminho));
}

// "20240315" and "103005" as "15/03/2024 - 10:30:05".
std::string DataHora(const std::string& d, const std::string& h) {
    // Values of another length are shown as they are, joined by a blank, because the cuts below
    // count on fixed positions.
    if (d.size() != 8 || h.size() != 6)
        return d + " " + h;
    return d.substr(6, 2) + "/" + d.substr(4, 2) + "/" + d.substr(0, 4) + " - " + h.substr(0, 2) + ":" +
           h.substr(2, 2) + ":" + h.substr(4, 2);
}

std::string Consumidor(TXMLElement inf) {
    const std::string cpf = XmlValor(inf, "dest/CPF");
    // The CPF goes first; the result is empty when the sale names no consumer.
    return cpf.empty() ? XmlValor(inf, "dest/CNPJ") : cpf;
}

// The QR code of a CF-e: key | date and time | total | consumer | the device's QR signature.
std::string DadosQRCode(TXMLElement inf) {
    const TXMLElement ide = XmlFilho(inf, "ide");
    // Date and time are joined without a separator, as in "20240315103005", and the total is taken
    // as the XML writes it, not in the receipt's format. Without a consumer the field stays empty
    // between its bars, so the signature remains the fifth field.
    return Chave(inf) + "|" + XmlValor(ide, "dEmi") + XmlValor(ide, "hEmi") + "|" + XmlValor(inf, "total/vCFe") + "|" +
           Consumidor(inf) + "|" + XmlValor(ide, "assinaturaQRCODE");
}

void Emitente(TReceiptLayout& r, TXMLElement inf) {
    const TXMLElement emit = XmlFilho(inf, "emit");
    const std::string fantasia = XmlValor(emit, "xFant");
    // Without a trade name the company name takes the bold first line, and the second line is left
    // out so that it is not printed twice.
    r.Linha(fantasia.empty() ? XmlValor(emit, "xNome") : fantasia, TAl::Centro, true);
    if (!fantasia.empty())
        r.Linha(XmlValor(emit, "xNome"), TAl::Centro);
    std::string endereco = XmlValor(emit, "enderEmit/xLgr");
    // Empty parts are skipped together with their separator; full ones read like "Rua A, 10 -
    // Centro".
    for (const char* c : {"enderEmit/nro", "enderEmit/xBairro", "enderEmit/xMun"})
        if (!XmlValor(emit, c).empty())
            endereco += (std::string(c) == "enderEmit/nro" ? ", " : " - ") + XmlValor(emit, c);
    r.Linha(endereco, TAl::Centro);
    std::string documentos = "CNPJ: " + FormataCNPJCPF(XmlValor(emit, "CNPJ")) + "  IE: " + XmlValor(emit, "IE");
    if (!XmlValor(emit, "IM").empty())
        documentos += "  IM: " + XmlValor(emit, "IM");
    r.Linha(documentos, TAl::Centro);
    r.Separador();
}

void Testes(TReceiptLayout& r, TXMLElement inf) {
    // Only tpAmb 2 prints the test notice; the row of ">" fills the receipt's width.
    if (XmlValor(inf, "ide/tpAmb") != "2")
        return;
    r.Linha("= T E S T E =", TAl::Centro, true);
    r.Linha(std::string(static_cast<size_t>(r.Colunas()), '>'));
}

void LinhaConsumidor(TReceiptLayout& r, TXMLElement inf) {
    const std::string doc = Consumidor(inf);
    r.Linha("CPF/CNPJ do Consumidor: " + (doc.empty() ? std::string("não informado") : FormataCNPJCPF(doc)));
    const std::string nome = XmlValor(inf, "dest/xNome");
    if (!nome.empty())
        r.Linha("Razão Social/Nome: " + nome);
}

// Serves the sale and the cancellation alike: the serial number, date, key and QR code come from
// whichever infCFe is passed in.
void Rodape(TReceiptLayout& r, TXMLElement inf, bool pQRCode) {
    const TXMLElement ide = XmlFilho(inf, "ide");
    r.Linha("SAT No. " + XmlValor(ide, "nserieSAT"), TAl::Centro, true);
    r.Linha(DataHora(XmlValor(ide, "dEmi"), XmlValor(ide, "hEmi")), TAl::Centro);
    r.Chave(Chave(inf));
    if (pQRCode)
        r.QRCode(DadosQRCode(inf));
}

} // namespace

// The sale receipt from top to bottom; the order of the calls is the order on paper. Most values
// come straight from the XML, but the item discounts and surcharges are summed here while the
// items are written.
TReceiptLayout TACBrSATExtratoESCPOS::Layout(const std::string& pXmlCFe) const {
    const TXMLDocument doc = Le(pXmlCFe);
    const TXMLElement inf = InfCFe(doc, "CFe");
    // 48 columns stand in when no printer is set, so the layout can still be built, for instance
    // for a PDF.
    TReceiptLayout r(PosPrinter ? PosPrinter->Colunas : 48);
    const TCasasDecimais casas = ComMascaras(CasasDecimais);
    Emitente(r, inf);
    r.Linha("Extrato No. " + XmlValor(inf, "ide/nCFe"), TAl::Centro, true);
    r.Linha("CUPOM FISCAL ELETRÔNICO - SAT", TAl::Centro, true);
    Testes(r, inf);
    r.Separador();
    LinhaConsumidor(r, inf);
    r.Separador();

    r.Linha("# COD DESC QTD UN VL UN R$ VL ITEM R$");
    double descontos = 0, acrescimos = 0;
    // The items lie directly under infCFe beside ide, emit, total and others, so anything not
    // named det is passed over.
    for (TXMLElement det : inf.Elements()) {
        if (det.LocalName() != "det")
            continue;
        const TXMLElement prod = XmlFilho(det, "prod");
        // Two units at 3.5 read "2,00 UN X 3,50" with the default masks and a decimal comma.
        const std::string quantidade = FormataQuantidade(casas, Numero(prod, "qCom")) + " " + XmlValor(prod, "uCom") +
                                       " X " + FormataValorUnitario(casas, Numero(prod, "vUnCom"));
        const std::string cabeca =
            det.Attribute("nItem") + " " + XmlValor(prod, "cProd") + " " + XmlValor(prod, "xProd");
        const std::string valor = FormataDinheiro(Numero(prod, "vProd"));
        // On a single line the heading shares the width with the amount and is not wrapped. In the
        // two-line form Linha wraps a long product name, and only the quantity stands beside the
        // amount.
        if (ImprimeEmUmaLinha) {
            r.LinhaDupla(cabeca + " " + quantidade, valor);
        } else {
            r.Linha(cabeca);
            r.LinhaDupla("    " + quantidade, valor);
        }
        const double desconto = Numero(prod, "vDesc"), acrescimo = Numero(prod, "vOutro");
        if (desconto > 0)
            r.LinhaDupla("    desconto sobre item", "-" + FormataDinheiro(desconto));
        if (acrescimo > 0)
            r.LinhaDupla("    acréscimo sobre item", "+" + FormataDinheiro(acrescimo));
        // Summed for the totals below: items with discounts of 1.00 and 0.50 give one line of
        // 1.50. Discounts on the subtotal are not part of it and have their own line.
        descontos += desconto;
        acrescimos += acrescimo;
    }
    r.Separador();

    const TXMLElement total = XmlFilho(inf, "total");
    r.LinhaDupla("Total bruto de itens", FormataDinheiro(Numero(total, "ICMSTot/vProd")));
    if (descontos > 0)
        r.LinhaDupla("Total de descontos sobre item", "-" + FormataDinheiro(descontos));
    if (acrescimos > 0)
        r.LinhaDupla("Total de acréscimos sobre item", "+" + FormataDinheiro(acrescimos));
    if (Numero(total, "DescAcrEntr/vDescSubtot") > 0)
        r.LinhaDupla("Desconto sobre subtotal", "-" + FormataDinheiro(Numero(total, "DescAcrEntr/vDescSubtot")));
    if (Numero(total, "DescAcrEntr/vAcresSubtot") > 0)
        r.LinhaDupla("Acréscimo sobre subtotal", "+" + FormataDinheiro(Numero(total, "DescAcrEntr/vAcresSubtot")));
    r.LinhaDupla("TOTAL R$", FormataDinheiro(Numero(total, "vCFe")), true);
    const TXMLElement pgto = XmlFilho(inf, "pgto");
    // One line for each MP in the order of the XML; two payments with the same code stay separate.
    for (TXMLElement mp : pgto.Elements())
        if (mp.LocalName() == "MP")
            r.LinhaDupla(DescricaoPagamento(XmlValor(mp, "cMP")), FormataDinheiro(Numero(mp, "vMP")));
    // Printed even when there is no change, unlike the optional lines above.
    r.LinhaDupla("Troco R$", FormataDinheiro(Numero(pgto, "vTroco")));
    r.Separador();

    const std::string observacoes = XmlValor(inf, "infAdic/infCpl");
    // The heading appears when there is either a text or an approximate tax value, so it never
    // stands alone.
    if (!observacoes.empty() || Numero(total, "vCFeLei12741") > 0) {
        r.Linha("OBSERVAÇÕES DO CONTRIBUINTE", TAl::Esquerda, true);
        if (!observacoes.empty())
            r.Linha(observacoes);
        if (Numero(total, "vCFeLei12741") > 0)
            r.LinhaDupla("Valor aproximado dos tributos deste cupom R$",
                         FormataDinheiro(Numero(total, "vCFeLei12741")));
        r.Separador();
    }
    Rodape(r, inf, ImprimeQRCode);
    if (!(Sistema.empty() && Site.empty())) {
        r.Separador();
        // The dash is added only when both texts are filled in.
        r.Linha(Sistema + (Sistema.empty() || Site.empty() ? "" : " - ") + Site, TAl::Centro);
    }
    return r;
}

// Needs both documents: the issuer, consumer and total are read from the sale, the extract number
// from the cancellation. Each document then gets its own footer with its key and, if wanted, its
// QR code.
TReceiptLayout TACBrSATExtratoESCPOS::LayoutCancelamento(const std::string& pXmlCFe,
                                                         const std::string& pXmlCancelamento) const {
    const TXMLDocument venda = Le(pXmlCFe);
    const TXMLDocument cancelamento = Le(pXmlCancelamento);
    const TXMLElement inf = InfCFe(venda, "CFe");
    const TXMLElement canc = InfCFe(cancelamento, "CFeCanc");
    // chCanc carries the whole Id with its "CFe" prefix, so it is compared with the Id and not
    // with the bare key. A cancellation of another sale stops here, before any line is laid out.
    if (canc.Attribute("chCanc") != inf.Attribute("Id"))
        throw EDFeError("O cancelamento não é do CF-e SAT " + Chave(inf) + ".");
    TReceiptLayout r(PosPrinter ? PosPrinter->Colunas : 48);
    Emitente(r, inf);
    r.Linha("Extrato No. " + XmlValor(canc, "ide/nCFe"), TAl::Centro, true);
    r.Linha("CUPOM FISCAL ELETRÔNICO - SAT", TAl::Centro, true);
    r.Linha("CANCELAMENTO", TAl::Centro, true);
    // The test notice follows the environment of the sale, not that of the cancellation.
    Testes(r, inf);
    r.Separador();
    r.Linha("DADOS DO CUPOM FISCAL ELETRÔNICO CANCELADO", TAl::Centro, true);
    LinhaConsumidor(r, inf);
    r.LinhaDupla("TOTAL R$", FormataDinheiro(Numero(XmlFilho(inf, "total"), "vCFe")), true);
    Rodape(r, inf, ImprimeQRCode);
    r.Separador();
    r.Linha("DADOS DO CUPOM FISCAL ELETRÔNICO DE CANCELAMENTO", TAl::Centro, true);
    Rodape(r, canc, ImprimeQRCode);
    return r;
}

void TACBrSATExtratoESCPOS::ImprimirExtrato(const std::string& pXmlCFe) {
    // Checked here because Layout accepts a missing printer, while Imprime needs a real object to
    // refer to.
    if (!PosPrinter)
        throw EDFeError("ACBrPosPrinter não informado!");
    Layout(pXmlCFe).Imprime(*PosPrinter);
}

void TACBrSATExtratoESCPOS::ImprimirExtratoCancelamento(const std::string& pXmlCFe,
                                                        const std::string& pXmlCancelamento) {
    if (!PosPrinter)
        throw EDFeError("ACBrPosPrinter não informado!");
    // The layout is complete before Imprime starts, so an invalid document or a mismatched pair
    // raises with nothing sent.
    LayoutCancelamento(pXmlCFe, pXmlCancelamento).Imprime(*PosPrinter);
}
