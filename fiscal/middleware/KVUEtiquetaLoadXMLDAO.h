#pragma once

#include "fiscal/middleware/KVUEtiquetaLoadDAO.h"
#include "platform/xml/TXMLDocument.h"

#include <memory>
#include <string>

// The loader of a label layout from its XML text. It opens no query and is not used as a list: it
// holds the parsed document for the reading of the layout.
class TEtiquetaLoadXMLDAO : public TEtiquetaLoadDAO {
public:
    TEtiquetaLoadXMLDAO() = default;

    // Parses the text into the loader's document. An empty or malformed text gives false, with the
    // reason and the text in the plain log.
    bool addXML(const std::string& pXml);

    // Null until addXML succeeded.
    const TXMLDocument* Documento() const noexcept { return FXmlDoc.get(); }

    // The loaded layout; null, with the reason and the document in the plain log, when there is no document or
    // its element is not Etiqueta. A number element that holds no integer raises EConvertError.
    std::unique_ptr<TEtiqueta> newEtiqueta() override;

    // Raises: the loader reads one document, not rows.
    void CarregaLista() override;

protected:
    std::unique_ptr<TXMLDocument> FXmlDoc;
};
