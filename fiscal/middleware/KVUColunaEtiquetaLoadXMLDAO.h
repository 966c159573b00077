#pragma once

#include "fiscal/middleware/KVUColunaEtiquetaLoadDAO.h"

class TXMLColunaType;

// Reads a Coluna element: for each Linha, a text line when its Textos has a Fonte, then a bar-code line when
// its Barras has a TipoBarras.
class TColunaEtiquetaLoadXMLDAO : public TColunaEtiquetaLoadDAO {
public:
    explicit TColunaEtiquetaLoadXMLDAO(TXMLColunaType* pXMLColuna);

    std::unique_ptr<TColunaEtiqueta> newColunaEtiqueta() override;
    virtual std::unique_ptr<TColunaEtiqueta> CriaColunaEtiqueta(const std::string& pChave);

    // Raises: the loader reads one element, not rows.
    void CarregaLista() override;

private:
    TXMLColunaType* FXMLColuna;
};
