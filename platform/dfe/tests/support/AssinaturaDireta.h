#pragma once

// The floor of the signing benchmarks: a note's infNFe signed straight through xmlsec1, as the layout asks.

#include <libxml/tree.h>
#include <libxml/valid.h>
#include <xmlsec/crypto.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmltree.h>

#include <stdexcept>
#include <string>

namespace korvel::test {

// infNFe signed by its Id with RSA-SHA1, C14N and the certificate in KeyInfo.
inline void AssinaNFeDireto(xmlDocPtr doc, xmlSecKeyPtr key) {
    xmlNodePtr nfe = xmlDocGetRootElement(doc);
    xmlNodePtr inf = xmlFirstElementChild(nfe);
    xmlAttrPtr id = xmlHasProp(inf, BAD_CAST "Id");
    xmlChar* value = xmlNodeListGetString(doc, id->children, 1);
    xmlAddID(nullptr, doc, value, id);
    const std::string uri = "#" + std::string(reinterpret_cast<const char*>(value));
    xmlFree(value);
    xmlNodePtr sig = xmlSecTmplSignatureCreate(doc, xmlSecTransformInclC14NId, xmlSecTransformRsaSha1Id, nullptr);
    xmlAddChild(nfe, sig);
    xmlNodePtr ref =
        xmlSecTmplSignatureAddReference(sig, xmlSecTransformSha1Id, nullptr, BAD_CAST uri.c_str(), nullptr);
    xmlSecTmplReferenceAddTransform(ref, xmlSecTransformEnvelopedId);
    xmlSecTmplReferenceAddTransform(ref, xmlSecTransformInclC14NId);
    xmlSecTmplX509DataAddCertificate(xmlSecTmplKeyInfoAddX509Data(xmlSecTmplSignatureEnsureKeyInfo(sig, nullptr)));
    xmlSecDSigCtxPtr ctx = xmlSecDSigCtxCreate(nullptr);
    ctx->signKey = xmlSecKeyDuplicate(key);
    const int r = xmlSecDSigCtxSign(ctx, sig);
    xmlSecDSigCtxDestroy(ctx);
    if (r < 0)
        throw std::runtime_error("xmlsec1 signing failed");
}

} // namespace korvel::test
