#pragma once

#include "fiscal/middleware/KVUListDAO.h"
#include "platform/xml/TXMLDocument.h"

#include <memory>
#include <string>

// The loader of a label layout from its XML text. It opens no query and is not used as a list: it
// holds the parsed document for the reading of the layout.
class TEtiquetaLoadXMLDAO : public TListDAO<> {
public:
    TEtiquetaLoadXMLDAO() = default;

    // Parses the text into the loader's document. An empty or malformed text gives false, with the
    // reason and the text in the plain log.
    bool addXML(const std::string& pXml);

    // Null until addXML succeeded.
    const TXMLDocument* Documento() const noexcept { return FXmlDoc.get(); }

    // Raises: the loader reads one document, not rows.
    void CarregaLista() override;

protected:
    std::unique_ptr<TXMLDocument> FXmlDoc;
};
