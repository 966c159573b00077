#pragma once

#include "platform/xml/TXMLDocument.h"

#include <string>
#include <vector>

enum class TCanonicalForm {
    C14N10,         // inclusive C14N 1.0
    C14N10Comments, // inclusive C14N 1.0 with comments
    ExcC14N10,      // exclusive C14N 1.0
    ExcC14N10Comments,
    C14N11,
    C14N11Comments,
};

// The canonical bytes of the whole document, or of one element's subtree.
std::string Canonicalize(const TXMLDocument& document, TCanonicalForm form);
std::string Canonicalize(const TXMLDocument& document, TXMLElement element, TCanonicalForm form,
                         const std::vector<std::string>& inclusivePrefixes = {});
