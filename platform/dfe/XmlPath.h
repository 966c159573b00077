#pragma once

#include "platform/xml/TXMLDocument.h"

#include <string>
#include <string_view>

// The first child of that local name, whatever its namespace; null when absent.
TXMLElement XmlFilho(TXMLElement pElemento, std::string_view pNome);
// A path of child names ("enderEmit/xLgr"); the element's text, empty when any step is absent.
std::string XmlValor(TXMLElement pElemento, std::string_view pCaminho);
// The XML's decimal text as a number; empty reads 0; anything else raises EDFeError.
double XmlNumero(const std::string& pTexto);
