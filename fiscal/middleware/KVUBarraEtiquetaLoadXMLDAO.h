#pragma once

#include "fiscal/middleware/KVULinhaEtiquetaLoadXMLDAO.h"

class TBarraEtiqueta;
class TXMLBarrasType;

// A bar-code line: the Linha's own values, then the bars of its Barras element.
class TBarraEtiquetaLoadXMLDAO : public TLinhaEtiquetaLoadXMLDAO {
public:
    TBarraEtiquetaLoadXMLDAO(TXMLLinhaType* pXMLLinha, TXMLBarrasType* pXMLBarras);

    std::unique_ptr<TLinhaEtiqueta> newLinhaEtiqueta() override;
    std::unique_ptr<TLinhaEtiqueta> CriaLinhaEtiqueta(const std::string& pChave) override;

private:
    void PreencheBarraEtiqueta(TBarraEtiqueta& pBarra);
    TXMLBarrasType* FXMLBarras;
};
