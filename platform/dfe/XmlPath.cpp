/*
 * Walks child elements by local name and turns absent nodes into null elements or empty texts, so
 * callers can chain lookups without testing each step.
 */
#include "platform/dfe/XmlPath.h"

#include "platform/dfe/DFeError.h"

#include <cstdlib>

TXMLElement XmlFilho(TXMLElement pElemento, std::string_view pNome) {
    if (pElemento.IsNull())
        return pElemento;
    for (TXMLElement f : pElemento.Elements())
        if (f.LocalName() == pNome)
            return f;
    return {};
}

std::string XmlValor(TXMLElement pElemento, std::string_view pCaminho) {
    // For "enderEmit/xLgr" the first pass moves to enderEmit and leaves "xLgr"; the second leaves
    // an empty path, which ends the loop.
    while (!pElemento.IsNull() && !pCaminho.empty()) {
        const auto barra = pCaminho.find('/');
        pElemento = XmlFilho(pElemento, pCaminho.substr(0, barra));
        pCaminho = barra == std::string_view::npos ? std::string_view() : pCaminho.substr(barra + 1);
    }
    return pElemento.IsNull() ? std::string() : pElemento.Text();
}

double XmlNumero(const std::string& pTexto) {
    if (pTexto.empty())
        return 0;
    char* fim = nullptr;
    const double v = std::strtod(pTexto.c_str(), &fim); // the XML writes a point
    // strtod stops at the first character it can't use, so "12x" is refused here.
    if (fim != pTexto.c_str() + pTexto.size())
        throw EDFeError("Valor numérico inválido no XML: " + pTexto);
    return v;
}
