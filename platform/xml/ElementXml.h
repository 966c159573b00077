#pragma once

#include "platform/xml/TXMLDocument.h"

#include <string>

// The element's markup on its own (UTF-8, no indentation, no declaration): the namespaces it uses that were
// declared above it are declared on it, so the text loads by itself.
std::string ElementXml(const TXMLElement& element);
