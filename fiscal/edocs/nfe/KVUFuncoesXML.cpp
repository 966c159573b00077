/*
 * Reads values and groups out of XML text by walking a path one name at a time. LeTag and LeGrupos
 * split the path with Nomes, then narrow the text with ExtraiGrupo, which parses it, finds the
 * group and serialises it again for the next name. Nothing is kept between calls, and a missing
 * group or field raises instead of giving an empty result.
 */
#include "fiscal/edocs/nfe/KVUFuncoesXML.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/xml/ElementXml.h"
#include "shared/base/KVUFuncoes.h"

#include <libxml/tree.h>

namespace {

// The names of a path, brackets dropped, "." and blanks separating them.
std::vector<std::string> Nomes(const std::string& pCaminho) {
    std::vector<std::string> nomes;
    std::string atual;
    for (char ch : pCaminho) {
        if (ch == '[' || ch == ']')
            continue;
        if (ch == '.' || ch == ' ' || ch == '\t') {
            // Separators in a row or at the start add no empty name: "[NFe] . [ide]" gives "NFe"
            // and "ide".
            if (!atual.empty())
                nomes.push_back(atual);
            atual.clear();
        } else {
            atual += ch;
        }
    }
    if (!atual.empty())
        nomes.push_back(atual);
    return nomes;
}

// Splits "name:suffix" of the last name.
std::string SeparaSufixo(std::string& pNome) {
    // The first colon cuts, so further ones stay in the suffix: "vNF:Currency:15:2" leaves "vNF"
    // and returns "Currency:15:2".
    const size_t p = pNome.find(':');
    if (p == std::string::npos)
        return {};
    std::string sufixo = pNome.substr(p + 1);
    pNome.erase(p);
    return sufixo;
}

int NumeroOuZero(const std::string& pTexto) {
    return StrToIntDef(Trim(pTexto), 0);
}

} // namespace

std::unique_ptr<TXMLDocument> TFuncoesXML::LeXML(const std::string& pConteudoXML) {
    // Tested outside the try, so an empty text raises its own message and is not logged.
    if (pConteudoXML.empty())
        throw Exception("Conteúdo vazio");
    try {
        return std::make_unique<TXMLDocument>(TXMLDocument::Parse(pConteudoXML));
    } catch (const std::exception& e) {
        GravaLog(std::string("ERRO na leitura XML: ") + e.what() + "\r\n" + pConteudoXML, true);
        throw Exception(std::string("Erro na leitura do XML: ") + e.what());
    }
}

std::shared_ptr<TXMLDocument> TFuncoesXML::GetXMLDocument(const std::string& pConteudoXML) {
    std::shared_ptr<TXMLDocument> doc = LeXML(pConteudoXML);
    if (doc->DocumentElement().IsNull())
        throw Exception("Documento não inicializado.");
    return doc;
}

std::string TFuncoesXML::ExtraiGrupo(const std::string& pXML, const std::string& pNome) {
    if (Trim(pXML).empty())
        throw Exception("XML não informado.");
    if (Trim(pNome).empty())
        throw Exception("Tag do Grupo não informado.");
    const auto doc = GetXMLDocument(pXML);
    const TXMLElement raiz = doc->DocumentElement();
    // The root itself may be the group, which lets a path start with the root's name. Otherwise
    // only its direct children are searched, so a deeper group needs its parents in the path.
    if (raiz.Name() == pNome)
        return ElementXml(raiz);
    for (const TXMLElement& filho : raiz.Elements())
        if (filho.Name() == pNome)
            return ElementXml(filho);
    throw Exception("XML do Grupo não encontrado.");
}

Variant TFuncoesXML::LeTag(const std::string& pXML, const std::string& pTagCampo) {
    // 1.
    std::vector<std::string> nomes = Nomes(pTagCampo);
    std::string campo = nomes.empty() ? std::string() : nomes.back();
    if (!nomes.empty())
        nomes.pop_back();
    const std::string tipo = SeparaSufixo(campo);
    // 2.
    std::string x = pXML;
    for (const std::string& grupo : nomes)
        x = ExtraiGrupo(x, grupo);
    // 3.
    if (Trim(x).empty())
        throw Exception("XML não informado.");
    if (Trim(campo).empty())
        throw Exception("Tag do Campo não informado.");
    const auto doc = GetXMLDocument(x);
    const TXMLElement raiz = doc->DocumentElement();
    // 4.
    std::string texto;
    // A child element wins over an attribute of the same name and may be empty, while an attribute
    // must have text. "NFe.infNFe.Id" is read through the attribute branch.
    if (const TXMLElement e = raiz.FirstElement(campo); !e.IsNull() && e.Name() == campo) {
        texto = e.Text();
    } else {
        if (!raiz.HasAttribute(campo) || Trim(raiz.Attribute(campo)).empty())
            throw Exception("Tag do Campo não encontrada.");
        texto = raiz.Attribute(campo);
    }
    // 5. the type, then ":W" and ":D"; a single number is D
    const size_t p1 = tipo.find(':');
    const std::string nomeTipo = UpperCase(Trim(tipo.substr(0, p1)));
    int w = 0, d = 0;
    // For "Currency:15:2" w is 15 and d is 2. For "Currency:2" w stays 0, so the text is read with
    // its decimal point and d is not used.
    if (p1 != std::string::npos) {
        const std::string resto = tipo.substr(p1 + 1);
        const size_t p2 = resto.find(':');
        if (p2 == std::string::npos) {
            d = NumeroOuZero(resto);
        } else {
            w = NumeroOuZero(resto.substr(0, p2));
            d = NumeroOuZero(resto.substr(p2 + 1));
        }
    }
    if (nomeTipo == "INTEGER")
        return Variant(StrParaInt(texto));
    if (nomeTipo == "CURRENCY")
        return Variant(w == 0 ? TextoPontoParaCurr(texto) : TextoFixoParaCurr(texto, w, d));
    if (nomeTipo == "INT64")
        return Variant(static_cast<long long>(StrParaInt64(texto)));
    if (nomeTipo == "BOOLEAN")
        return Variant(StrParaBool(texto));
    if (nomeTipo == "DATETIME")
        return Variant(FormatDateTime("dd/mm/yyyy hh:nn:ss", TextoParaDataHora(texto)));
    if (nomeTipo == "DATE")
        return Variant(FormatDateTime("dd/mm/yyyy", TextoParaDataHora(texto)));
    // An absent or unknown type gives the text as it stands.
    return Variant(texto);
}

std::unique_ptr<TListaItemXML> TFuncoesXML::LeGrupos(const std::string& pXML, const std::string& pTagGrupo) {
    auto lista = std::make_unique<TListaItemXML>();
    // 1.
    std::vector<std::string> nomes = Nomes(pTagGrupo);
    // An empty path returns the whole text as one item with key "0", without parsing it.
    if (nomes.empty()) {
        auto item = std::make_unique<TItemXML>("0");
        item->XML = pXML;
        lista->push_back(std::move(item));
        return lista;
    }
    // 2.
    const std::string filtro = SeparaSufixo(nomes.back());
    std::string x = pXML;
    for (const std::string& grupo : nomes)
        x = ExtraiGrupo(x, grupo);
    // 3. positions count every child node as the parser gives them
    const auto doc = GetXMLDocument(x);
    int posicao = 0;
    // The step also counts the nodes that are skipped: children text, det, text, det give the keys
    // "1" and "3".
    for (xmlNodePtr n = doc->DocumentElement().Handle()->children; n != nullptr; n = n->next, ++posicao) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        const TXMLElement e(n);
        if (!filtro.empty() && e.Name() != filtro)
            continue;
        auto item = std::make_unique<TItemXML>(std::to_string(posicao));
        item->XML = ElementXml(e);
        lista->push_back(std::move(item));
    }
    return lista;
}

std::string TFuncoesXML::RemoveIDeCNF(const std::string& pXML) {
    std::string x = pXML;
    // The 52 characters are the 7 of Id="NFe, the 44 digits of the access key and the closing
    // quote, so the cut relies on a full-length key.
    if (x.find("<infNFe") != std::string::npos)
        if (const size_t p = x.find("Id=\"NFe"); p != std::string::npos)
            x.erase(p, 52);
    // Two tags of 5 and 6 characters and a code of eight digits make the 19.
    if (const size_t p = x.find("<cNF>"); p != std::string::npos)
        x.erase(p, 19);
    return x;
}
