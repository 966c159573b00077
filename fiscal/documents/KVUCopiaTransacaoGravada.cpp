/*
 * Returns the masked markup; just EXMLError becomes an empty string, other exceptions reach the
 * caller.
 */
#include "fiscal/documents/KVUCopiaTransacaoGravada.h"

#include "fiscal/intake/KVUCopiaTransacao.h"
#include "platform/xml/XmlError.h"

std::string CopiaTransacaoGravada(const std::string& pXML) {
    try {
        return MascaraXMLTransacao(pXML);
    } catch (const EXMLError&) {
        return std::string();
    }
}
