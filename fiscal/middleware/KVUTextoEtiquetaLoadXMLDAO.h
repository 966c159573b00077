#pragma once

#include "fiscal/middleware/KVULinhaEtiquetaLoadXMLDAO.h"

class TTextoEtiqueta;
class TXMLTextosType;

// A text line: the Linha's own values, then the font of its Textos element.
class TTextoEtiquetaLoadXMLDAO : public TLinhaEtiquetaLoadXMLDAO {
public:
    TTextoEtiquetaLoadXMLDAO(TXMLLinhaType* pXMLLinha, TXMLTextosType* pXMLTextos);

    std::unique_ptr<TLinhaEtiqueta> newLinhaEtiqueta() override;
    std::unique_ptr<TLinhaEtiqueta> CriaLinhaEtiqueta(const std::string& pChave) override;

private:
    void PreencheTextoEtiqueta(TTextoEtiqueta& pTexto);
    TXMLTextosType* FXMLTextos;
};
