/*
 * Tells the XML layer which binding class to create for each nested element of the label layout,
 * from Etiqueta down to Textos and Barras.
 */
#include "fiscal/middleware/KVUXMLEtiqueta.h"

// These names must match the ones the header passes to Child.
void TXMLLinhaType::AfterConstruction() {
    RegisterChildNodes({{"Textos", MakeXMLNode<TXMLTextosType>}, {"Barras", MakeXMLNode<TXMLBarrasType>}});
}

void TXMLLinhasType::AfterConstruction() {
    RegisterItem("Linha", MakeXMLNode<TXMLLinhaType>);
}

void TXMLColunaType::AfterConstruction() {
    RegisterChildNodes({{"Linhas", MakeXMLNode<TXMLLinhasType>}});
}

void TXMLColunasType::AfterConstruction() {
    RegisterItem("Coluna", MakeXMLNode<TXMLColunaType>);
}

void TXMLEtiquetaType::AfterConstruction() {
    RegisterChildNodes({{"Colunas", MakeXMLNode<TXMLColunasType>}});
}

TXMLEtiquetaType* GetEtiqueta(TXMLDocument& Doc) {
    return BindDocumentElement<TXMLEtiquetaType>(Doc, "Etiqueta");
}
