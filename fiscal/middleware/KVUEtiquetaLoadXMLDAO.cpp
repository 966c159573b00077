#include "fiscal/middleware/KVUEtiquetaLoadXMLDAO.h"

#include "platform/rtl/Exception.h"
#include "shared/base/KVUFuncoes.h"

bool TEtiquetaLoadXMLDAO::addXML(const std::string& pXml) {
    try {
        if (pXml.empty())
            throw Exception("Conteúdo vazio");
        FXmlDoc = std::make_unique<TXMLDocument>(TXMLDocument::Parse(pXml));
        return true;
    } catch (const std::exception& e) {
        GravaLog("ERRO Ao ler XML: " + std::string(e.what()) + "\r\n" + pXml, true);
        return false;
    }
}

void TEtiquetaLoadXMLDAO::CarregaLista() {
    throw Exception("TEtiquetaLoadXMLDAO.CarregaLista não implementado.");
}
