#pragma once

#include "platform/rtl/Variant.h"
#include "platform/xml/TXMLDocument.h"
#include "shared/base/KVUKorvelObject.h"

#include <memory>
#include <string>
#include <vector>

// One child group of a path: its key is its position among the parent's child nodes (text nodes counted).
class TItemXML : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;
    std::string XML;
};

using TListaItemXML = std::vector<std::unique_ptr<TItemXML>>;

// Reading of XML texts by dotted paths ("NFe.infNFe.ide.nNF:Integer"; square brackets ignored, blanks also
// separate names, a suffix after ":" on the last name gives the value type or the child filter).
class TFuncoesXML {
public:
    TFuncoesXML() = delete;

    // A new document of the text; "Conteúdo vazio" for an empty one. A text that does not load is logged
    // ("ERRO na leitura XML: ") and raises "Erro na leitura do XML: " and the parser's message.
    static std::unique_ptr<TXMLDocument> LeXML(const std::string& pConteudoXML);
    // The same, shared, and with a document element ("Documento não inicializado.").
    static std::shared_ptr<TXMLDocument> GetXMLDocument(const std::string& pConteudoXML);
    // A field's value: text, Integer, Int64, Currency[:W[:D]], Boolean, DateTime or Date (as text).
    static Variant LeTag(const std::string& pXML, const std::string& pTagCampo);
    // The child elements of the path's last group, those of the filter's name only when one is given.
    static std::unique_ptr<TListaItemXML> LeGrupos(const std::string& pXML, const std::string& pTagGrupo);
    // Without infNFe's Id attribute and the cNF element (the emitter receives the note without them).
    static std::string RemoveIDeCNF(const std::string& pXML);

private:
    static std::string ExtraiGrupo(const std::string& pXML, const std::string& pNome);
};
