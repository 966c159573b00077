/*
 * Loads a text line of a label in two steps: the base loader builds the line from its Linha
 * element, then the font values are read from Textos. The numbers and the flag arrive as text and
 * are converted here.
 */
#include "fiscal/middleware/KVUTextoEtiquetaLoadXMLDAO.h"

#include "fiscal/middleware/KVUTextoEtiqueta.h"
#include "fiscal/middleware/KVUXMLEtiqueta.h"
#include "shared/base/KVUFuncoes.h"

TTextoEtiquetaLoadXMLDAO::TTextoEtiquetaLoadXMLDAO(TXMLLinhaType* pXMLLinha, TXMLTextosType* pXMLTextos)
    : TLinhaEtiquetaLoadXMLDAO(pXMLLinha), FXMLTextos(pXMLTextos) {}

std::unique_ptr<TLinhaEtiqueta> TTextoEtiquetaLoadXMLDAO::newLinhaEtiqueta() {
    std::unique_ptr<TLinhaEtiqueta> linha = TLinhaEtiquetaLoadXMLDAO::newLinhaEtiqueta();
    // The cast is unchecked: it relies on the base returning the object made by the
    // CriaLinhaEtiqueta override below, so that override must keep making a TTextoEtiqueta.
    PreencheTextoEtiqueta(static_cast<TTextoEtiqueta&>(*linha));
    return linha;
}

std::unique_ptr<TLinhaEtiqueta> TTextoEtiquetaLoadXMLDAO::CriaLinhaEtiqueta(const std::string& pChave) {
    return std::make_unique<TTextoEtiqueta>(pChave);
}

void TTextoEtiquetaLoadXMLDAO::PreencheTextoEtiqueta(TTextoEtiqueta& pTexto) {
    pTexto.Fonte = FXMLTextos->Fonte();
    pTexto.MultiplicadorH = StrParaInt(FXMLTextos->MultiplicadorH());
    pTexto.MultiplicadorV = StrParaInt(FXMLTextos->MultiplicadorV());
    pTexto.SubFonte = StrParaInt(FXMLTextos->SubFonte());
    pTexto.ImprimirReverso = StrParaBool(FXMLTextos->ImprimirReverso());
}
