#include "platform/dfe/report/NFeDANFEData.h"

#include "platform/dfe/NFeEvents.h"
#include "platform/dfe/NFeNote.h"
#include "platform/dfe/XmlDateTime.h"
#include "platform/report/ReportError.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/xml/TXMLDocument.h"

#include <array>
#include <string_view>

namespace {

// The child of that local name, whatever its namespace; null when absent.
TXMLElement Filho(TXMLElement e, std::string_view nome) {
    if (e.IsNull())
        return e;
    for (TXMLElement f : e.Elements())
        if (f.LocalName() == nome)
            return f;
    return {};
}

// A path of child names ("enderEmit/xLgr"); the element's text, empty when any step is absent.
std::string Valor(TXMLElement e, std::string_view caminho) {
    while (!e.IsNull() && !caminho.empty()) {
        const auto barra = caminho.find('/');
        e = Filho(e, caminho.substr(0, barra));
        caminho = barra == std::string_view::npos ? std::string_view() : caminho.substr(barra + 1);
    }
    return e.IsNull() ? std::string() : e.Text();
}

// The first child of the group (ICMS/ICMS00, PIS/PISAliq…).
TXMLElement Grupo(TXMLElement e, std::string_view nome) {
    TXMLElement g = Filho(e, nome);
    if (g.IsNull())
        return g;
    const auto filhos = g.Elements();
    return filhos.empty() ? TXMLElement() : filhos.front();
}

double Numero(const std::string& texto) {
    if (texto.empty())
        return 0;
    try {
        return std::stod(texto); // the XML writes a point
    } catch (const std::exception&) {
        throw EReportError("Valor numérico inválido no XML da nota: " + texto);
    }
}

std::string Dinheiro(const std::string& texto) {
    return FormatFloat("#,##0.00", Numero(texto));
}

std::string Quantidade(const std::string& texto) {
    return FormatFloat("#,##0.0000", Numero(texto));
}

std::string Data(const std::string& texto, const char* formato) {
    TDateTime d;
    return !texto.empty() && TryXmlToDateTime(texto, d) ? FormatDateTime(formato, d) : std::string();
}

std::string Documento(const std::string& d) {
    if (d.size() == 14)
        return d.substr(0, 2) + "." + d.substr(2, 3) + "." + d.substr(5, 3) + "/" + d.substr(8, 4) + "-" + d.substr(12);
    if (d.size() == 11)
        return d.substr(0, 3) + "." + d.substr(3, 3) + "." + d.substr(6, 3) + "-" + d.substr(9);
    return d;
}

std::string Cep(const std::string& c) {
    return c.size() == 8 ? c.substr(0, 5) + "-" + c.substr(5) : c;
}

std::string DocumentoDe(TXMLElement e) {
    std::string d = Valor(e, "CNPJ");
    return Documento(d.empty() ? Valor(e, "CPF") : d);
}

std::string Endereco(TXMLElement ender) {
    std::string s = Valor(ender, "xLgr");
    if (const std::string nro = Valor(ender, "nro"); !nro.empty())
        s += ", " + nro;
    if (const std::string cpl = Valor(ender, "xCpl"); !cpl.empty())
        s += " - " + cpl;
    return s;
}

// The number as the layout prints it: 000.001.234.
std::string NumeroNota(const std::string& n) {
    std::string d = std::string(n.size() < 9 ? 9 - n.size() : 0, '0') + n;
    return d.substr(0, 3) + "." + d.substr(3, 3) + "." + d.substr(6);
}

constexpr std::array<std::string_view, 6> kModalidadeFrete{
    "0 - EMITENTE",          "1 - DESTINATÁRIO",         "2 - TERCEIROS",
    "3 - PRÓPRIO REMETENTE", "4 - PRÓPRIO DESTINATÁRIO", "9 - SEM FRETE"};

std::string ModalidadeFrete(const std::string& codigo) {
    for (std::string_view m : kModalidadeFrete)
        if (m.substr(0, 1) == codigo)
            return std::string(m);
    return codigo;
}

TXMLElement InfNFe(const TNotaFiscal& pNota) {
    TXMLElement raiz = pNota.Documento().DocumentElement();
    TXMLElement nfe = raiz.LocalName() == "NFe" ? raiz : Filho(raiz, "NFe");
    return Filho(nfe, "infNFe");
}

} // namespace

std::string ChaveEmGrupos(const std::string& pChave) {
    std::string s;
    for (size_t i = 0; i < pChave.size(); i += 4) {
        if (i > 0)
            s += ' ';
        s += pChave.substr(i, 4);
    }
    return s;
}

TLinhaRelatorio DadosNotaDANFE(const TNotaFiscal& pNota, const TOpcoesDANFE& pOpcoes) {
    const TXMLElement inf = InfNFe(pNota);
    const TXMLElement ide = Filho(inf, "ide"), emit = Filho(inf, "emit"), dest = Filho(inf, "dest");
    const TXMLElement enderEmit = Filho(emit, "enderEmit"), enderDest = Filho(dest, "enderDest");
    const TXMLElement tot = Filho(Filho(inf, "total"), "ICMSTot");
    const TXMLElement transp = Filho(inf, "transp"), transporta = Filho(transp, "transporta");
    const TXMLElement veic = Filho(transp, "veicTransp"), vol = Filho(transp, "vol");
    const TNFeProcNFe& prot = pNota.NFe().procNFe;
    TLinhaRelatorio r;
    const std::string chave = pNota.Chave();
    r["CHAVE"] = chave;
    r["CHAVE_FORMATADA"] = ChaveEmGrupos(chave);
    r["PROTOCOLO"] =
        !pOpcoes.Protocolo.empty()
            ? pOpcoes.Protocolo
            : (prot.nProt.empty() ? std::string()
                                  : prot.nProt + " " + FormatDateTime("dd/mm/yyyy hh:nn:ss", prot.dhRecbto));
    r["NATOP"] = Valor(ide, "natOp");
    r["NUMERO"] = NumeroNota(Valor(ide, "nNF"));
    r["SERIE"] = Valor(ide, "serie");
    r["TPNF"] = Valor(ide, "tpNF");
    std::string emissao = Valor(ide, "dhEmi");
    if (emissao.empty())
        emissao = Valor(ide, "dEmi");
    r["DATA_EMISSAO"] = Data(emissao, "dd/mm/yyyy");
    const std::string saida = Valor(ide, "dhSaiEnt");
    r["DATA_SAIDA"] = Data(saida, "dd/mm/yyyy");
    r["HORA_SAIDA"] = Data(saida, "hh:nn:ss");

    r["EMIT_NOME"] = Valor(emit, "xNome");
    r["EMIT_ENDERECO"] = Endereco(enderEmit);
    r["EMIT_BAIRRO_CEP"] = Valor(enderEmit, "xBairro") + " - CEP " + Cep(Valor(enderEmit, "CEP"));
    r["EMIT_MUNICIPIO_UF"] = Valor(enderEmit, "xMun") + " - " + Valor(enderEmit, "UF");
    r["EMIT_FONE"] = Valor(enderEmit, "fone");
    r["EMIT_CNPJ"] = DocumentoDe(emit);
    r["EMIT_IE"] = Valor(emit, "IE");
    r["EMIT_IEST"] = Valor(emit, "IEST");

    r["DEST_NOME"] = Valor(dest, "xNome");
    r["DEST_CNPJ"] = DocumentoDe(dest);
    r["DEST_ENDERECO"] = Endereco(enderDest);
    r["DEST_BAIRRO"] = Valor(enderDest, "xBairro");
    r["DEST_CEP"] = Cep(Valor(enderDest, "CEP"));
    r["DEST_MUNICIPIO"] = Valor(enderDest, "xMun");
    r["DEST_UF"] = Valor(enderDest, "UF");
    r["DEST_FONE"] = Valor(enderDest, "fone");
    r["DEST_IE"] = Valor(dest, "IE");

    for (const char* campo :
         {"vBC", "vICMS", "vBCST", "vST", "vProd", "vFrete", "vSeg", "vDesc", "vOutro", "vIPI", "vNF", "vTotTrib"})
        r[std::string("TOT_") + campo] = Dinheiro(Valor(tot, campo));

    r["MODFRETE"] = ModalidadeFrete(Valor(transp, "modFrete"));
    r["TRANSP_NOME"] = Valor(transporta, "xNome");
    r["TRANSP_CNPJ"] = DocumentoDe(transporta);
    r["TRANSP_IE"] = Valor(transporta, "IE");
    r["TRANSP_ENDERECO"] = Valor(transporta, "xEnder");
    r["TRANSP_MUNICIPIO"] = Valor(transporta, "xMun");
    r["TRANSP_UF"] = Valor(transporta, "UF");
    r["VEIC_PLACA"] = Valor(veic, "placa");
    r["VEIC_UF"] = Valor(veic, "UF");
    r["VEIC_ANTT"] = Valor(veic, "RNTC");
    r["VOL_QTD"] = Valor(vol, "qVol");
    r["VOL_ESP"] = Valor(vol, "esp");
    r["VOL_MARCA"] = Valor(vol, "marca");
    r["VOL_NUM"] = Valor(vol, "nVol");
    r["VOL_PESOL"] = Valor(vol, "pesoL").empty() ? "" : FormatFloat("#,##0.000", Numero(Valor(vol, "pesoL")));
    r["VOL_PESOB"] = Valor(vol, "pesoB").empty() ? "" : FormatFloat("#,##0.000", Numero(Valor(vol, "pesoB")));

    std::string adic = Valor(Filho(inf, "infAdic"), "infCpl");
    if (Valor(ide, "tpAmb") == "2")
        adic = "NF-E EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL" + (adic.empty() ? "" : "\n" + adic);
    r["INF_CPL"] = adic;
    r["INF_FISCO"] = Valor(Filho(inf, "infAdic"), "infAdFisco");
    r["CANHOTO"] = "RECEBEMOS DE " + r["EMIT_NOME"] +
                   " OS PRODUTOS E/OU SERVIÇOS CONSTANTES DA NOTA FISCAL "
                   "ELETRÔNICA INDICADA AO LADO";
    r["RESUMO_CANHOTO"] = pOpcoes.ExibeResumoCanhoto ? pOpcoes.TextoResumoCanhoto : std::string();
    r["SISTEMA"] = pOpcoes.Sistema;
    r["SITE"] = pOpcoes.Site;
    r["LOGO"] = pOpcoes.Logo;
    return r;
}

std::vector<TLinhaRelatorio> DadosItensDANFE(const TNotaFiscal& pNota, bool pCodigoEan) {
    std::vector<TLinhaRelatorio> itens;
    for (TXMLElement det : InfNFe(pNota).Elements()) {
        if (det.LocalName() != "det")
            continue;
        const TXMLElement prod = Filho(det, "prod"), imposto = Filho(det, "imposto");
        const TXMLElement icms = Grupo(imposto, "ICMS"), ipi = Filho(imposto, "IPI");
        const TXMLElement ipiTrib = Filho(ipi, "IPITrib");
        TLinhaRelatorio r;
        const std::string ean = Valor(prod, "cEAN");
        const bool temEan = !ean.empty() && ean != "SEM GTIN";
        r["CODIGO"] = pCodigoEan && temEan ? ean : Valor(prod, "cProd");
        r["DESCRICAO"] = Valor(prod, "xProd");
        r["NCM"] = Valor(prod, "NCM");
        const std::string csosn = Valor(icms, "CSOSN");
        r["CST"] = Valor(icms, "orig") + (csosn.empty() ? Valor(icms, "CST") : csosn);
        r["CFOP"] = Valor(prod, "CFOP");
        r["UNIDADE"] = Valor(prod, "uCom");
        r["QUANTIDADE"] = Quantidade(Valor(prod, "qCom"));
        r["VALOR_UNITARIO"] = FormatFloat("#,##0.00##", Numero(Valor(prod, "vUnCom")));
        r["VALOR_TOTAL"] = Dinheiro(Valor(prod, "vProd"));
        r["BC_ICMS"] = Dinheiro(Valor(icms, "vBC"));
        r["VALOR_ICMS"] = Dinheiro(Valor(icms, "vICMS"));
        r["VALOR_IPI"] = Dinheiro(Valor(ipiTrib, "vIPI"));
        r["ALIQ_ICMS"] = FormatFloat("0.00", Numero(Valor(icms, "pICMS")));
        r["ALIQ_IPI"] = FormatFloat("0.00", Numero(Valor(ipiTrib, "pIPI")));
        itens.push_back(std::move(r));
    }
    return itens;
}

TLinhaRelatorio DadosEventoDANFE(const TNotaFiscal& pNota, const TProcEventoNFe& pEvento, const TOpcoesDANFE& pOpcoes) {
    TLinhaRelatorio r = DadosNotaDANFE(pNota, pOpcoes);
    TXMLDocument doc = TXMLDocument::Parse(pEvento.XMLOriginal, true);
    const TXMLElement inf = Filho(Filho(doc.DocumentElement(), "evento"), "infEvento");
    const TXMLElement det = Filho(inf, "detEvento");
    r["EVENTO_CHAVE"] = pEvento.chNFe.empty() ? pNota.Chave() : pEvento.chNFe;
    r["EVENTO_CHAVE_FORMATADA"] = ChaveEmGrupos(r["EVENTO_CHAVE"]);
    r["EVENTO_TIPO"] = pEvento.tpEvento;
    r["EVENTO_DESCRICAO"] = Valor(det, "descEvento");
    r["EVENTO_TITULO"] = pEvento.tpEvento == "110111"   ? "CANCELAMENTO"
                         : pEvento.tpEvento == "110110" ? "CARTA DE CORREÇÃO ELETRÔNICA"
                                                        : AnsiUpperCase(Valor(det, "descEvento"));
    r["EVENTO_ORGAO"] = Valor(inf, "cOrgao");
    r["EVENTO_AMBIENTE"] = Valor(inf, "tpAmb") == "1" ? "1 - PRODUÇÃO" : "2 - HOMOLOGAÇÃO";
    r["EVENTO_DATA"] = FormatDateTime("dd/mm/yyyy hh:nn:ss", pEvento.dhEvento);
    r["EVENTO_SEQUENCIA"] = std::to_string(pEvento.nSeqEvento);
    r["EVENTO_VERSAO"] = Valor(inf, "verEvento");
    r["EVENTO_STATUS"] = std::to_string(pEvento.cStat) + " - " + pEvento.xMotivo;
    r["EVENTO_PROTOCOLO"] = pEvento.nProt;
    r["EVENTO_REGISTRO"] = FormatDateTime("dd/mm/yyyy hh:nn:ss", pEvento.dhRegEvento);
    r["EVENTO_CONDICAO"] = Valor(det, "xCondUso");
    const std::string correcao = Valor(det, "xCorrecao");
    r["EVENTO_TEXTO_TITULO"] = correcao.empty() ? "JUSTIFICATIVA" : "CORREÇÃO";
    r["EVENTO_TEXTO"] = correcao.empty() ? Valor(det, "xJust") : correcao;
    return r;
}

void TLinhasPipeline::First() {
    FAtual = 0;
    FEof = FLinhas.empty();
}

void TLinhasPipeline::Next() {
    if (FAtual + 1 < FLinhas.size())
        ++FAtual;
    else
        FEof = true;
}

void TLinhasPipeline::Prior() {
    if (FAtual > 0)
        --FAtual;
    FEof = false;
}

const std::string& TLinhasPipeline::Texto(const std::string& field) const {
    static const std::string vazio;
    if (FLinhas.empty())
        return vazio;
    const TLinhaRelatorio& linha = FLinhas[FAtual];
    auto it = linha.find(field);
    if (it == linha.end())
        throw EReportError("Campo '" + field + "' não encontrado no pipeline " + Name());
    return it->second;
}

Variant TLinhasPipeline::Value(const std::string& field) {
    return Variant(Texto(field));
}

TFieldType TLinhasPipeline::FieldType(const std::string&) {
    return ftString;
}

std::string TLinhasPipeline::DisplayText(const std::string& field) {
    return Texto(field);
}

std::string TLinhasPipeline::Bytes(const std::string& field) {
    const std::string& texto = Texto(field);
    if (field == "LOGO")
        return texto.empty() || !FileExists(texto) ? std::string() : ReadFileBytes(texto);
    return texto;
}
