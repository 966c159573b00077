/*
 * Builds the NFC-e receipt from the note's XML and sends it to a POS printer or to PDF files. Both
 * outputs go through Layout, which reads the document and the report's settings into a
 * TReceiptLayout, section by section in printing order, and changes nothing in the report. The
 * layout is built afresh each time, so a setting changed between two runs shows in the next one.
 * Only printing needs PosPrinter; a PDF can be made without it.
 */
#include "platform/dfe/NFeDANFeESCPOS.h"

#include "platform/devices/PosPrinter.h"
#include "platform/dfe/DFeError.h"
#include "platform/dfe/NFeComponent.h"
#include "platform/dfe/ReceiptLayout.h"
#include "platform/dfe/XmlPath.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"

#include <filesystem>

namespace {

using TAl = TReceiptLayout::TAlinhamento;

std::string Valor(TXMLElement e, std::string_view caminho) {
    return XmlValor(e, caminho);
}

double Numero(TXMLElement e, std::string_view caminho) {
    return XmlNumero(XmlValor(e, caminho));
}

// "2024-03-15T10:30:00-03:00" as "15/03/2024 10:30:00".
std::string DataHora(const std::string& x) {
    // Nineteen characters reach the end of the seconds. A shorter text is shown as it came; what
    // follows them, such as the offset "-03:00", is dropped without converting the time.
    if (x.size() < 19)
        return x;
    return x.substr(8, 2) + "/" + x.substr(5, 2) + "/" + x.substr(0, 4) + " " + x.substr(11, 8);
}

// Pads on the left and never cuts: Zeros(7, 3) is "007", Zeros(1234, 3) stays "1234".
std::string Zeros(int n, int largura) {
    std::string s = std::to_string(n);
    return s.size() < static_cast<size_t>(largura) ? std::string(largura - s.size(), '0') + s : s;
}

// Milhar(1234) pads to "000001234" and gives "000.001.234".
std::string Milhar(int n) {
    const std::string s = Zeros(n, 9);
    return s.substr(0, 3) + "." + s.substr(3, 3) + "." + s.substr(6, 3);
}

// An authorized note comes wrapped in nfeProc together with its protocol, otherwise NFe itself is
// the root; callers get the NFe element in both cases.
TXMLElement Raiz(const TNotaFiscal& nota) {
    TXMLElement r = nota.Documento().DocumentElement();
    return r.LocalName() == "nfeProc" ? XmlFilho(r, "NFe") : r;
}

} // namespace

TReceiptLayout TACBrNFeDANFeESCPOS::Layout(const TNotaFiscal& pNota) const {
    // Without a printer, as when only a PDF is wanted, the receipt is laid out on 48 columns.
    const int colunas = PosPrinter ? PosPrinter->Colunas : 48;
    TReceiptLayout r(colunas);
    const TXMLElement nfe = Raiz(pNota);
    const TXMLElement inf = XmlFilho(nfe, "infNFe");
    const TXMLElement emit = XmlFilho(inf, "emit");
    const TXMLElement ide = XmlFilho(inf, "ide");
    const TXMLElement tot = XmlFilho(XmlFilho(inf, "total"), "ICMSTot");
    const TXMLElement supl = XmlFilho(nfe, "infNFeSupl");
    // Sought from the document's root and not from nfe, since protNFe stands beside NFe in the
    // wrapper.
    const TXMLElement prot = XmlFilho(XmlFilho(pNota.Documento().DocumentElement(), "protNFe"), "infProt");

    // Issuer
    r.Linha(Valor(emit, "xFant").empty() ? Valor(emit, "xNome") : Valor(emit, "xFant"), TAl::Centro, true);
    r.Linha(Valor(emit, "xNome"), TAl::Centro);
    r.Linha("CNPJ: " + FormataCNPJCPF(Valor(emit, "CNPJ")) + "  IE: " + Valor(emit, "IE"), TAl::Centro);
    r.Linha(Valor(emit, "enderEmit/xLgr") + ", " + Valor(emit, "enderEmit/nro") + " - " +
                Valor(emit, "enderEmit/xBairro") + " - " + Valor(emit, "enderEmit/xMun") + " - " +
                Valor(emit, "enderEmit/UF"),
            TAl::Centro);
    r.Separador();
    r.Linha("DANFE NFC-e - Documento Auxiliar da", TAl::Centro, true);
    r.Linha("Nota Fiscal de Consumidor Eletrônica", TAl::Centro, true);
    if (Cancelada)
        r.Linha("NFC-e CANCELADA", TAl::Centro, true, true);
    r.Separador();

    // Items
    r.Linha("# CÓDIGO DESCRIÇÃO QTDE UN VL.UNIT VL.TOTAL");
    int itens = 0;
    // The det groups are direct children of infNFe, among emit, ide, total and others, so the rest
    // is passed over. Only det groups raise the count printed with the totals.
    for (TXMLElement det : inf.Elements()) {
        if (det.LocalName() != "det")
            continue;
        ++itens;
        const TXMLElement prod = XmlFilho(det, "prod");
        std::string descricao = Valor(prod, "xProd");
        // infAdProd belongs to det, not to prod. Depending on the setting it joins the description
        // here or gets its own line after the amounts.
        const std::string adicional = Valor(det, "infAdProd");
        if (!adicional.empty() && ExibeInformacoesAdicionais == TinfAdcProd::infDescricao)
            descricao += " - " + adicional;
        const std::string quantidade = FormataQuantidade(CasasDecimais, Numero(prod, "qCom")) + " " +
                                       Valor(prod, "uCom") + " X " +
                                       FormataValorUnitario(CasasDecimais, Numero(prod, "vUnCom"));
        // The leading "0" keeps std::stoi from raising on an empty nItem: "" reads as 0 and prints
        // "000", while "12" becomes "012" either way.
        const std::string cabeca = Zeros(std::stoi("0" + det.Attribute("nItem")), 3) + " " + Valor(prod, "cProd");
        if (ImprimeEmUmaLinha) {
            r.LinhaDupla(cabeca + " " + descricao + " " + quantidade, FormataDinheiro(Numero(prod, "vProd")));
        } else {
            r.Linha(cabeca + " " + descricao);
            r.LinhaDupla("    " + quantidade, FormataDinheiro(Numero(prod, "vProd")));
        }
        if (!adicional.empty() && ExibeInformacoesAdicionais == TinfAdcProd::infSeparadamente)
            r.Linha("    " + adicional);
        const double desconto = Numero(prod, "vDesc");
        // Freight and insurance count as additions along with vOutro: with vProd 100, vDesc 10 and
        // vFrete 5 the net line shows 95.
        const double acrescimo = Numero(prod, "vOutro") + Numero(prod, "vFrete") + Numero(prod, "vSeg");
        if (ImprimeDescAcrescItem && (desconto > 0 || acrescimo > 0)) {
            if (desconto > 0)
                r.LinhaDupla("    desconto", "-" + FormataDinheiro(desconto));
            if (acrescimo > 0)
                r.LinhaDupla("    acréscimo", "+" + FormataDinheiro(acrescimo));
            r.LinhaDupla("    valor líquido", FormataDinheiro(Numero(prod, "vProd") - desconto + acrescimo));
        }
    }
    r.Separador();

    // Totals, payments and change
    r.LinhaDupla("Qtde. total de itens", std::to_string(itens));
    const double desconto = Numero(tot, "vDesc");
    const double acrescimo = Numero(tot, "vOutro") + Numero(tot, "vFrete") + Numero(tot, "vSeg");
    // The sum of the products is shown only when a discount or an addition follows to explain the
    // step from it to vNF.
    if (desconto > 0 || acrescimo > 0)
        r.LinhaDupla("Valor total R$", FormataDinheiro(Numero(tot, "vProd")));
    if (desconto > 0)
        r.LinhaDupla("Desconto R$", "-" + FormataDinheiro(desconto));
    if (acrescimo > 0)
        r.LinhaDupla("Acréscimo R$", "+" + FormataDinheiro(acrescimo));
    // The setting changes the label only; the amount is vNF in both cases.
    r.LinhaDupla(ImprimeTotalLiquido ? "Valor a Pagar R$" : "Valor total R$", FormataDinheiro(Numero(tot, "vNF")),
                 true);
    r.LinhaDupla("FORMA PAGAMENTO", "VALOR PAGO R$");
    const TXMLElement pag = XmlFilho(inf, "pag");
    // A note may be paid in several ways, one detPag and one line each; vTroco is read from pag
    // itself, beside them.
    for (TXMLElement d : pag.Elements())
        if (d.LocalName() == "detPag")
            r.LinhaDupla(DescricaoPagamento(Valor(d, "tPag")), FormataDinheiro(Numero(d, "vPag")));
    if (Numero(pag, "vTroco") > 0)
        r.LinhaDupla("Troco R$", FormataDinheiro(Numero(pag, "vTroco")));
    r.Separador();

    // Query address and access key
    r.Linha("Consulte pela Chave de Acesso em", TAl::Centro, true);
    r.Linha(Valor(supl, "urlChave"), TAl::Centro);
    r.Chave(pNota.Chave());
    r.Separador();

    // Consumer
    const TXMLElement dest = XmlFilho(inf, "dest");
    // The CPF wins when both are filled; with neither, doc stays empty and idEstrangeiro decides.
    const std::string doc = Valor(dest, "CPF").empty() ? Valor(dest, "CNPJ") : Valor(dest, "CPF");
    if (doc.empty() && Valor(dest, "idEstrangeiro").empty()) {
        r.Linha("CONSUMIDOR NÃO IDENTIFICADO", TAl::Centro, true);
    } else {
        // Fourteen characters make a CNPJ, another filled document counts as a CPF, and an empty
        // one leaves idEstrangeiro, which the test above found filled.
        r.Linha("CONSUMIDOR - " +
                    std::string(doc.size() == 14 ? "CNPJ "
                                : doc.empty()    ? "Id. Estrangeiro "
                                                 : "CPF ") +
                    (doc.empty() ? Valor(dest, "idEstrangeiro") : FormataCNPJCPF(doc)),
                TAl::Centro, true);
        if (!Valor(dest, "xNome").empty())
            r.Linha(Valor(dest, "xNome"), TAl::Centro);
    }
    r.Separador();

    // Number, series, date; protocol or the contingency notice
    if (Valor(ide, "tpAmb") == "2") {
        // tpAmb "2" is the authority's test environment, hence the notice that the note has no
        // fiscal value.
        r.Linha("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO", TAl::Centro, true);
        r.Linha("SEM VALOR FISCAL", TAl::Centro, true);
    }
    r.Linha("NFC-e nº " + Milhar(std::stoi("0" + Valor(ide, "nNF"))) + " Série " +
                Zeros(std::stoi("0" + Valor(ide, "serie")), 3),
            TAl::Centro, true);
    r.Linha("Emissão: " + DataHora(Valor(ide, "dhEmi")), TAl::Centro);
    r.Linha(ViaConsumidor ? "Via Consumidor" : "Via Estabelecimento", TAl::Centro);
    // An emission type other than "1", a missing one included, gets the contingency notice even
    // when the document holds a protocol. A normal note without a protocol gets neither text.
    if (Valor(ide, "tpEmis") != "1") {
        r.Linha("EMITIDA EM CONTINGÊNCIA", TAl::Centro, true);
        r.Linha("Pendente de autorização", TAl::Centro);
    } else if (!prot.IsNull()) {
        r.Linha("Protocolo de Autorização: " + Valor(prot, "nProt"), TAl::Centro, true);
        r.Linha("Data de Autorização: " + DataHora(Valor(prot, "dhRecbto")), TAl::Centro);
    }

    // The note's QR code, the approximate taxes, the additional information
    const std::string qr = Valor(supl, "qrCode");
    if (!qr.empty())
        r.QRCode(qr);
    const double tributos = Numero(tot, "vTotTrib");
    // A total of 0 prints nothing. trbSeparadamente only adds the separator above; the lines
    // themselves are the same.
    if (ImprimeTributos != TpcnTributos::trbNenhum && tributos > 0) {
        if (ImprimeTributos == TpcnTributos::trbSeparadamente)
            r.Separador();
        r.LinhaDupla("Tributos Totais Incidentes", FormataDinheiro(tributos));
        r.Linha("(Lei Federal 12.741/2012)");
    }
    const std::string infCpl = Valor(inf, "infAdic/infCpl");
    if (!infCpl.empty()) {
        r.Separador();
        r.Linha(infCpl);
    }
    if (ExibeResumoRodape && !(Sistema.empty() && Site.empty())) {
        r.Separador();
        // The dash is written only between two filled texts: with Site empty, Sistema stands
        // alone.
        r.Linha(Sistema + (Sistema.empty() || Site.empty() ? "" : " - ") + Site, TAl::Centro);
    }
    return r;
}

void TACBrNFeDANFeESCPOS::ImprimirDANFE() {
    if (!ACBrNFe() || ACBrNFe()->NotasFiscais.Count() == 0)
        throw EDFeError("Nenhuma nota carregada para imprimir.");
    if (!PosPrinter)
        throw EDFeError("ACBrPosPrinter não informado!");
    // The copies of a note come out together before the next note, and a NumCopias of 0 or less
    // still prints one.
    for (int i = 0; i < ACBrNFe()->NotasFiscais.Count(); ++i)
        for (int c = 0; c < (NumCopias < 1 ? 1 : NumCopias); ++c)
            Layout(ACBrNFe()->NotasFiscais.Items(i)).Imprime(*PosPrinter);
}

void TACBrNFeDANFeESCPOS::ImprimirDANFEPDF() {
    if (!ACBrNFe() || ACBrNFe()->NotasFiscais.Count() == 0)
        throw EDFeError("Nenhuma nota carregada para imprimir.");
    std::error_code ec;
    // An empty PathPDF means the current directory, here and in the file name below; a directory
    // that exists already is no error.
    std::filesystem::create_directories(PathPDF.empty() ? "." : PathPDF, ec);
    for (int i = 0; i < ACBrNFe()->NotasFiscais.Count(); ++i) {
        const TNotaFiscal& nota = ACBrNFe()->NotasFiscais.Items(i);
        const std::string arquivo =
            (std::filesystem::path(PathPDF.empty() ? "." : PathPDF) / (nota.Chave() + "-nfe.pdf")).string();
        Layout(nota).GravaPDF(arquivo, 80);
        // Set after the write, so when a later note raises, ArquivoPDF still names the last file
        // finished.
        FArquivoPDF = arquivo;
    }
}
