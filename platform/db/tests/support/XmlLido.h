/*
 * Parses an XML string with libxml2 and lets a test read values from it by XPath. The constructor
 * parses and registers the prefixes, Texto evaluates an expression and returns its string value,
 * and the destructor frees what was made. After a failed parse Ok is false and Texto returns a
 * marker text.
 */
#pragma once

#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <string>

namespace korvel::test {

// A persisted-rowset document read back, with its prefixes (s, dt, rs, z) bound for XPath.
class XmlLido {
public:
    explicit XmlLido(const std::string& xml)
        : doc_(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "mem.xml", nullptr, XML_PARSE_NONET)) {
        if (!doc_)
            return;
        ctx_ = xmlXPathNewContext(doc_);
        // XPath matches namespaces by URI through prefixes registered on the context; those
        // declared in the document do not count.
        Ns("s", "uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882");
        Ns("dt", "uuid:C2F41010-65B3-11d1-A29F-00AA00C14882");
        Ns("rs", "urn:schemas-microsoft-com:rowset");
        Ns("z", "#RowsetSchema");
    }
    ~XmlLido() {
        // The context refers to the document, so it is freed first.
        if (ctx_)
            xmlXPathFreeContext(ctx_);
        if (doc_)
            xmlFreeDoc(doc_);
    }
    // A copy would free the same pointers a second time.
    XmlLido(const XmlLido&) = delete;
    XmlLido& operator=(const XmlLido&) = delete;

    bool Ok() const { return doc_ != nullptr; }
    // The text of an XPath expression's value (string(...), count(...)).
    std::string Texto(const std::string& expr) const {
        if (!ctx_)
            return "<sem documento>";
        xmlXPathObjectPtr o = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expr.c_str()), ctx_);
        if (!o)
            return "<erro de XPath>";
        xmlChar* s = xmlXPathCastToString(o);
        std::string r(reinterpret_cast<const char*>(s));
        xmlFree(s);
        xmlXPathFreeObject(o);
        return r;
    }

private:
    void Ns(const char* p, const char* uri) {
        xmlXPathRegisterNs(ctx_, reinterpret_cast<const xmlChar*>(p), reinterpret_cast<const xmlChar*>(uri));
    }
    xmlDocPtr doc_;
    xmlXPathContextPtr ctx_ = nullptr;
};

} // namespace korvel::test
