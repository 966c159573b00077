#pragma once

#include "fiscal/middleware/KVULinhaEtiquetaLoadDAO.h"

#include <string>

class TXMLLinhaType;

// Reads the key, orientation, position and text of a Linha element.
class TLinhaEtiquetaLoadXMLDAO : public TLinhaEtiquetaLoadDAO {
public:
    explicit TLinhaEtiquetaLoadXMLDAO(TXMLLinhaType* pXMLLinha);

    // A number element that holds no integer raises EConvertError.
    std::unique_ptr<TLinhaEtiqueta> newLinhaEtiqueta() override;
    virtual std::unique_ptr<TLinhaEtiqueta> CriaLinhaEtiqueta(const std::string& pChave);

    // Raises: the loader reads one element, not rows.
    void CarregaLista() override;

protected:
    TXMLLinhaType* FXMLLinha;
};
