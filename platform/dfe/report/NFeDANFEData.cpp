/*
 * Turns the XML of a note, its items and its events into rows of ready-to-print texts, then serves
 * such rows to the report engine through a cursor. The Dados functions walk the document with
 * XmlFilho and XmlValor, where an absent group simply yields empty texts. Event rows start from
 * the note's row and add their own fields. TLinhasPipeline raises an error for a field its current
 * row lacks, so the builders set their fields even when the value is blank.
 */
#include "platform/dfe/report/NFeDANFEData.h"

#include "platform/dfe/NFeEvents.h"
#include "platform/dfe/NFeNote.h"
#include "platform/dfe/ReceiptKinds.h"
#include "platform/dfe/XmlDateTime.h"
#include "platform/dfe/XmlPath.h"
#include "platform/report/ReportError.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/xml/TXMLDocument.h"

#include <array>
#include <string_view>

namespace {

// The first child of the group (ICMS/ICMS00, PIS/PISAliq…).
TXMLElement Grupo(TXMLElement e, std::string_view nome) {
    TXMLElement g = XmlFilho(e, nome);
    if (g.IsNull())
        return g;
    // The child's name varies with the tax situation, so it is taken by position; an empty group
    // reads as null.
    const auto filhos = g.Elements();
    return filhos.empty() ? TXMLElement() : filhos.front();
}

// stod reports bad text and out-of-range values with standard exceptions; both become
// EReportError, the type report callers handle.
double Numero(const std::string& texto) {
    if (texto.empty())
        return 0;
    try {
        return std::stod(texto); // the XML writes a point
    } catch (const std::exception&) {
        throw EReportError("Valor numérico inválido no XML da nota: " + texto);
    }
}

// An absent value counts as 0, so it prints as a formatted zero and not as a blank.
std::string Dinheiro(const std::string& texto) {
    return FormatFloat("#,##0.00", Numero(texto));
}

std::string Quantidade(const std::string& texto) {
    return FormatFloat("#,##0.0000", Numero(texto));
}

// An empty or malformed date prints blank instead of stopping the report.
std::string Data(const std::string& texto, const char* formato) {
    TDateTime d;
    return !texto.empty() && TryXmlToDateTime(texto, d) ? FormatDateTime(formato, d) : std::string();
}

// Eight characters are split five and three, "01310100" to "01310-100"; other lengths pass
// unchanged.
std::string Cep(const std::string& c) {
    return c.size() == 8 ? c.substr(0, 5) + "-" + c.substr(5) : c;
}

// The CNPJ wins, and the CPF is read only when there is none.
std::string DocumentoDe(TXMLElement e) {
    std::string d = XmlValor(e, "CNPJ");
    return FormataCNPJCPF(d.empty() ? XmlValor(e, "CPF") : d);
}

// Number and complement bring their separators with them: "Rua A, 10 - Sala 2", or "Rua A" when
// both are absent.
std::string Endereco(TXMLElement ender) {
    std::string s = XmlValor(ender, "xLgr");
    if (const std::string nro = XmlValor(ender, "nro"); !nro.empty())
        s += ", " + nro;
    if (const std::string cpl = XmlValor(ender, "xCpl"); !cpl.empty())
        s += " - " + cpl;
    return s;
}

// The number as the layout prints it: 000.001.234.
std::string NumeroNota(const std::string& n) {
    // "1234" is padded to "000001234" and cut into threes. The size test keeps the unsigned
    // subtraction from wrapping; beyond nine digits, the extra ones stay in the last group.
    std::string d = std::string(n.size() < 9 ? 9 - n.size() : 0, '0') + n;
    return d.substr(0, 3) + "." + d.substr(3, 3) + "." + d.substr(6);
}

// The first character of each entry is the code it is found by, so a new entry has to begin with
// its own one-digit code.
constexpr std::array<std::string_view, 6> kModalidadeFrete{
    "0 - EMITENTE",          "1 - DESTINATÁRIO",         "2 - TERCEIROS",
    "3 - PRÓPRIO REMETENTE", "4 - PRÓPRIO DESTINATÁRIO", "9 - SEM FRETE"};

std::string ModalidadeFrete(const std::string& codigo) {
    for (std::string_view m : kModalidadeFrete)
        if (m.substr(0, 1) == codigo)
            return std::string(m);
    // An unknown or empty code is printed as it came.
    return codigo;
}

// Accepts both a bare NFe and one wrapped in another root, such as nfeProc. If neither fits, the
// result is null and the fields read from it come out empty.
TXMLElement InfNFe(const TNotaFiscal& pNota) {
    TXMLElement raiz = pNota.Documento().DocumentElement();
    TXMLElement nfe = raiz.LocalName() == "NFe" ? raiz : XmlFilho(raiz, "NFe");
    return XmlFilho(nfe, "infNFe");
}

} // namespace

TLinhaRelatorio DadosNotaDANFE(const TNotaFiscal& pNota, const TOpcoesDANFE& pOpcoes) {
    const TXMLElement inf = InfNFe(pNota);
    const TXMLElement ide = XmlFilho(inf, "ide"), emit = XmlFilho(inf, "emit"), dest = XmlFilho(inf, "dest");
    const TXMLElement enderEmit = XmlFilho(emit, "enderEmit"), enderDest = XmlFilho(dest, "enderDest");
    const TXMLElement tot = XmlFilho(XmlFilho(inf, "total"), "ICMSTot");
    const TXMLElement transp = XmlFilho(inf, "transp"), transporta = XmlFilho(transp, "transporta");
    const TXMLElement veic = XmlFilho(transp, "veicTransp"), vol = XmlFilho(transp, "vol");
    const TNFeProcNFe& prot = pNota.NFe().procNFe;
    TLinhaRelatorio r;
    const std::string chave = pNota.Chave();
    r["CHAVE"] = chave;
    r["CHAVE_FORMATADA"] = ChaveEmGrupos(chave);
    // A protocol given in the options wins over the one stored with the note; with neither, the
    // field is blank.
    r["PROTOCOLO"] =
        !pOpcoes.Protocolo.empty()
            ? pOpcoes.Protocolo
            : (prot.nProt.empty() ? std::string()
                                  : prot.nProt + " " + FormatDateTime("dd/mm/yyyy hh:nn:ss", prot.dhRecbto));
    r["NATOP"] = XmlValor(ide, "natOp");
    r["NUMERO"] = NumeroNota(XmlValor(ide, "nNF"));
    r["SERIE"] = XmlValor(ide, "serie");
    r["TPNF"] = XmlValor(ide, "tpNF");
    // dhEmi carries date and time, dEmi the date alone. Data reads both forms, so the fallback
    // needs no separate format.
    std::string emissao = XmlValor(ide, "dhEmi");
    if (emissao.empty())
        emissao = XmlValor(ide, "dEmi");
    r["DATA_EMISSAO"] = Data(emissao, "dd/mm/yyyy");
    const std::string saida = XmlValor(ide, "dhSaiEnt");
    r["DATA_SAIDA"] = Data(saida, "dd/mm/yyyy");
    // Uses the same text as the date above; a dhSaiEnt holding a date alone would print midnight.
    r["HORA_SAIDA"] = Data(saida, "hh:nn:ss");

    r["EMIT_NOME"] = XmlValor(emit, "xNome");
    r["EMIT_ENDERECO"] = Endereco(enderEmit);
    r["EMIT_BAIRRO_CEP"] = XmlValor(enderEmit, "xBairro") + " - CEP " + Cep(XmlValor(enderEmit, "CEP"));
    r["EMIT_MUNICIPIO_UF"] = XmlValor(enderEmit, "xMun") + " - " + XmlValor(enderEmit, "UF");
    r["EMIT_FONE"] = XmlValor(enderEmit, "fone");
    r["EMIT_CNPJ"] = DocumentoDe(emit);
    r["EMIT_IE"] = XmlValor(emit, "IE");
    r["EMIT_IEST"] = XmlValor(emit, "IEST");

    r["DEST_NOME"] = XmlValor(dest, "xNome");
    r["DEST_CNPJ"] = DocumentoDe(dest);
    r["DEST_ENDERECO"] = Endereco(enderDest);
    r["DEST_BAIRRO"] = XmlValor(enderDest, "xBairro");
    r["DEST_CEP"] = Cep(XmlValor(enderDest, "CEP"));
    r["DEST_MUNICIPIO"] = XmlValor(enderDest, "xMun");
    r["DEST_UF"] = XmlValor(enderDest, "UF");
    r["DEST_FONE"] = XmlValor(enderDest, "fone");
    r["DEST_IE"] = XmlValor(dest, "IE");

    // The layout's own names form the keys, as in TOT_vBC, so a name added here becomes a template
    // field without further code.
    for (const char* campo :
         {"vBC", "vICMS", "vBCST", "vST", "vProd", "vFrete", "vSeg", "vDesc", "vOutro", "vIPI", "vNF", "vTotTrib"})
        r[std::string("TOT_") + campo] = Dinheiro(XmlValor(tot, campo));

    r["MODFRETE"] = ModalidadeFrete(XmlValor(transp, "modFrete"));
    r["TRANSP_NOME"] = XmlValor(transporta, "xNome");
    r["TRANSP_CNPJ"] = DocumentoDe(transporta);
    r["TRANSP_IE"] = XmlValor(transporta, "IE");
    r["TRANSP_ENDERECO"] = XmlValor(transporta, "xEnder");
    r["TRANSP_MUNICIPIO"] = XmlValor(transporta, "xMun");
    r["TRANSP_UF"] = XmlValor(transporta, "UF");
    r["VEIC_PLACA"] = XmlValor(veic, "placa");
    r["VEIC_UF"] = XmlValor(veic, "UF");
    r["VEIC_ANTT"] = XmlValor(veic, "RNTC");
    r["VOL_QTD"] = XmlValor(vol, "qVol");
    r["VOL_ESP"] = XmlValor(vol, "esp");
    r["VOL_MARCA"] = XmlValor(vol, "marca");
    r["VOL_NUM"] = XmlValor(vol, "nVol");
    // Weights are tested for empty first because Numero would read 0 and print a zero weight;
    // totals do print that zero.
    r["VOL_PESOL"] = XmlValor(vol, "pesoL").empty() ? "" : FormatFloat("#,##0.000", Numero(XmlValor(vol, "pesoL")));
    r["VOL_PESOB"] = XmlValor(vol, "pesoB").empty() ? "" : FormatFloat("#,##0.000", Numero(XmlValor(vol, "pesoB")));

    std::string adic = XmlValor(XmlFilho(inf, "infAdic"), "infCpl");
    // In the test environment the notice goes ahead of the issuer's text, on its own line when
    // there is such text.
    if (XmlValor(ide, "tpAmb") == "2")
        adic = "NF-E EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL" + (adic.empty() ? "" : "\n" + adic);
    r["INF_CPL"] = adic;
    r["INF_FISCO"] = XmlValor(XmlFilho(inf, "infAdic"), "infAdFisco");
    // Reads EMIT_NOME back from the row, so it has to stay after the issuer's fields are filled.
    r["CANHOTO"] = "RECEBEMOS DE " + r["EMIT_NOME"] +
                   " OS PRODUTOS E/OU SERVIÇOS CONSTANTES DA NOTA FISCAL "
                   "ELETRÔNICA INDICADA AO LADO";
    r["RESUMO_CANHOTO"] = pOpcoes.ExibeResumoCanhoto ? pOpcoes.TextoResumoCanhoto : std::string();
    r["SISTEMA"] = pOpcoes.Sistema;
    r["SITE"] = pOpcoes.Site;
    r["LOGO"] = pOpcoes.Logo;
    return r;
}

// Gives one row per det, in document order. Absent tax groups print as zeros, so an item without
// IPITrib shows zero IPI value and rate.
std::vector<TLinhaRelatorio> DadosItensDANFE(const TNotaFiscal& pNota, bool pCodigoEan) {
    std::vector<TLinhaRelatorio> itens;
    for (TXMLElement det : InfNFe(pNota).Elements()) {
        if (det.LocalName() != "det")
            continue;
        const TXMLElement prod = XmlFilho(det, "prod"), imposto = XmlFilho(det, "imposto");
        const TXMLElement icms = Grupo(imposto, "ICMS"), ipi = XmlFilho(imposto, "IPI");
        const TXMLElement ipiTrib = XmlFilho(ipi, "IPITrib");
        TLinhaRelatorio r;
        const std::string ean = XmlValor(prod, "cEAN");
        // "SEM GTIN" is what the layout writes for a product without a barcode, so it counts as no
        // EAN and the product code is printed even when pCodigoEan is set.
        const bool temEan = !ean.empty() && ean != "SEM GTIN";
        r["CODIGO"] = pCodigoEan && temEan ? ean : XmlValor(prod, "cProd");
        r["DESCRICAO"] = XmlValor(prod, "xProd");
        r["NCM"] = XmlValor(prod, "NCM");
        // Issuers under Simples Nacional write CSOSN in place of CST. The origin digit goes in
        // front of either: 0 and 102 give "0102", 0 and 00 give "000".
        const std::string csosn = XmlValor(icms, "CSOSN");
        r["CST"] = XmlValor(icms, "orig") + (csosn.empty() ? XmlValor(icms, "CST") : csosn);
        r["CFOP"] = XmlValor(prod, "CFOP");
        r["UNIDADE"] = XmlValor(prod, "uCom");
        r["QUANTIDADE"] = Quantidade(XmlValor(prod, "qCom"));
        // Shows at least two decimals and up to four: 1.5 keeps two, 1.2345 keeps all four.
        r["VALOR_UNITARIO"] = FormatFloat("#,##0.00##", Numero(XmlValor(prod, "vUnCom")));
        r["VALOR_TOTAL"] = Dinheiro(XmlValor(prod, "vProd"));
        r["BC_ICMS"] = Dinheiro(XmlValor(icms, "vBC"));
        r["VALOR_ICMS"] = Dinheiro(XmlValor(icms, "vICMS"));
        r["VALOR_IPI"] = Dinheiro(XmlValor(ipiTrib, "vIPI"));
        r["ALIQ_ICMS"] = FormatFloat("0.00", Numero(XmlValor(icms, "pICMS")));
        r["ALIQ_IPI"] = FormatFloat("0.00", Numero(XmlValor(ipiTrib, "pIPI")));
        itens.push_back(std::move(r));
    }
    return itens;
}

TLinhaRelatorio DadosEventoDANFE(const TNotaFiscal& pNota, const TProcEventoNFe& pEvento, const TOpcoesDANFE& pOpcoes) {
    // Starting from the note's row lets an event template use the note's fields too; the EVENTO_
    // prefix keeps the added ones from overwriting them.
    TLinhaRelatorio r = DadosNotaDANFE(pNota, pOpcoes);
    TXMLDocument doc = TXMLDocument::Parse(pEvento.XMLOriginal, true);
    const TXMLElement inf = XmlFilho(XmlFilho(doc.DocumentElement(), "evento"), "infEvento");
    const TXMLElement det = XmlFilho(inf, "detEvento");
    // The event's own key comes first; the note's key fills in when the event has none.
    r["EVENTO_CHAVE"] = pEvento.chNFe.empty() ? pNota.Chave() : pEvento.chNFe;
    r["EVENTO_CHAVE_FORMATADA"] = ChaveEmGrupos(r["EVENTO_CHAVE"]);
    r["EVENTO_TIPO"] = pEvento.tpEvento;
    r["EVENTO_DESCRICAO"] = XmlValor(det, "descEvento");
    // Two event types have fixed titles; for the others the description from the XML is put in
    // capitals.
    r["EVENTO_TITULO"] = pEvento.tpEvento == "110111"   ? "CANCELAMENTO"
                         : pEvento.tpEvento == "110110" ? "CARTA DE CORREÇÃO ELETRÔNICA"
                                                        : AnsiUpperCase(XmlValor(det, "descEvento"));
    r["EVENTO_ORGAO"] = XmlValor(inf, "cOrgao");
    // Only "1" prints as production; any other value, or none, prints as homologation.
    r["EVENTO_AMBIENTE"] = XmlValor(inf, "tpAmb") == "1" ? "1 - PRODUÇÃO" : "2 - HOMOLOGAÇÃO";
    r["EVENTO_DATA"] = FormatDateTime("dd/mm/yyyy hh:nn:ss", pEvento.dhEvento);
    r["EVENTO_SEQUENCIA"] = std::to_string(pEvento.nSeqEvento);
    r["EVENTO_VERSAO"] = XmlValor(inf, "verEvento");
    r["EVENTO_STATUS"] = std::to_string(pEvento.cStat) + " - " + pEvento.xMotivo;
    r["EVENTO_PROTOCOLO"] = pEvento.nProt;
    r["EVENTO_REGISTRO"] = FormatDateTime("dd/mm/yyyy hh:nn:ss", pEvento.dhRegEvento);
    r["EVENTO_CONDICAO"] = XmlValor(det, "xCondUso");
    // A correction letter carries xCorrecao and a cancellation xJust. Whether the first is present
    // picks both the heading and the text, so the two stay in step.
    const std::string correcao = XmlValor(det, "xCorrecao");
    r["EVENTO_TEXTO_TITULO"] = correcao.empty() ? "JUSTIFICATIVA" : "CORREÇÃO";
    r["EVENTO_TEXTO"] = correcao.empty() ? XmlValor(det, "xJust") : correcao;
    return r;
}

void TLinhasPipeline::First() {
    FAtual = 0;
    // With no rows the cursor is at the end at once, so a loop that tests for the end before
    // reading does nothing.
    FEof = FLinhas.empty();
}

// The index stops at the last row and only the end flag changes. With three rows, the third Next
// leaves FAtual at 2 and sets FEof, so Texto still has a valid row to read.
void TLinhasPipeline::Next() {
    if (FAtual + 1 < FLinhas.size())
        ++FAtual;
    else
        FEof = true;
}

void TLinhasPipeline::Prior() {
    // The test keeps the unsigned index from wrapping below 0; at the first row the cursor stays
    // put.
    if (FAtual > 0)
        --FAtual;
    FEof = false;
}

const std::string& TLinhasPipeline::Texto(const std::string& field) const {
    // The result is a reference, so the empty answer needs a string that outlives the call.
    static const std::string vazio;
    // Without rows there is nothing to check the name against, so every field reads empty.
    if (FLinhas.empty())
        return vazio;
    const TLinhaRelatorio& linha = FLinhas[FAtual];
    auto it = linha.find(field);
    // A misspelled field in a template stops the report with its name and the pipeline's, instead
    // of printing a silent blank.
    if (it == linha.end())
        throw EReportError("Campo '" + field + "' não encontrado no pipeline " + Name());
    return it->second;
}

Variant TLinhasPipeline::Value(const std::string& field) {
    return Variant(Texto(field));
}

TFieldType TLinhasPipeline::FieldType(const std::string&) {
    // The builders have already formatted the values, so all fields are declared as text and the
    // name isn't checked here.
    return ftString;
}

std::string TLinhasPipeline::DisplayText(const std::string& field) {
    return Texto(field);
}

std::string TLinhasPipeline::Bytes(const std::string& field) {
    const std::string& texto = Texto(field);
    // LOGO holds a file path, and its bytes are the file's content; an empty path or a missing
    // file gives no bytes, not an error. Other fields return their text.
    if (field == "LOGO")
        return texto.empty() || !FileExists(texto) ? std::string() : ReadFileBytes(texto);
    return texto;
}
