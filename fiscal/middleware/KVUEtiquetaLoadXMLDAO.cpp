/*
 * Turns the XML text of a label into a TEtiqueta in two steps: addXML parses and keeps the
 * document, then newEtiqueta builds a layout from it. newEtiqueta does not consume the document,
 * so it can be called again and gives a new object each time.
 */
#include "fiscal/middleware/KVUEtiquetaLoadXMLDAO.h"

#include "fiscal/middleware/KVUColunaEtiquetaLoadXMLDAO.h"
#include "fiscal/middleware/KVUXMLEtiqueta.h"
#include "platform/rtl/Exception.h"
#include "shared/base/KVUFuncoes.h"

bool TEtiquetaLoadXMLDAO::addXML(const std::string& pXml) {
    try {
        if (pXml.empty())
            throw Exception("Conteúdo vazio");
        // Assigned only after Parse has returned, so a refused text leaves an earlier document
        // loaded.
        FXmlDoc = std::make_unique<TXMLDocument>(TXMLDocument::Parse(pXml));
        return true;
    } catch (const std::exception& e) {
        GravaLog("ERRO Ao ler XML: " + std::string(e.what()) + "\r\n" + pXml, true);
        return false;
    }
}

std::unique_ptr<TEtiqueta> TEtiquetaLoadXMLDAO::newEtiqueta() {
    TXMLEtiquetaType* xml = nullptr;
    try {
        if (!FXmlDoc)
            throw Exception("Nenhum XML carregado");
        xml = GetEtiqueta(*FXmlDoc);
    } catch (const std::exception& e) {
        GravaLog("ERRO ao ler XML de etiquetas: " + std::string(e.what()) + "\r\n" +
                     (FXmlDoc ? FXmlDoc->SaveToText() : std::string()),
                 true);
        return nullptr;
    }

    // From here on nothing is caught: a bad value raises to the caller instead of giving null.
    auto etiqueta = std::make_unique<TEtiqueta>();
    etiqueta->Avanco = StrParaInt(xml->Avanco());
    etiqueta->Detalhamento = xml->Detalhamento();
    // Without a Colunas element the label keeps an empty column list, which is not an error.
    if (xml->HasChild("Colunas")) {
        TXMLColunasType* colunas = xml->Colunas();
        for (int i = 0; i < colunas->Count(); ++i) {
            TColunaEtiquetaLoadXMLDAO dao(colunas->Coluna(i));
            etiqueta->Colunas.Add(dao.newColunaEtiqueta());
        }
    }
    return etiqueta;
}

void TEtiquetaLoadXMLDAO::CarregaLista() {
    throw Exception("TEtiquetaLoadXMLDAO.CarregaLista não implementado.");
}
