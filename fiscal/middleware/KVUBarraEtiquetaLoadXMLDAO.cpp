/*
 * Builds a label's bar-code line in two steps: the base class delivers the line with its common
 * values, then the bar values are read from the Barras element and converted from text.
 */
#include "fiscal/middleware/KVUBarraEtiquetaLoadXMLDAO.h"

#include "fiscal/middleware/KVUBarraEtiqueta.h"
#include "fiscal/middleware/KVUXMLEtiqueta.h"
#include "shared/base/KVUFuncoes.h"

TBarraEtiquetaLoadXMLDAO::TBarraEtiquetaLoadXMLDAO(TXMLLinhaType* pXMLLinha, TXMLBarrasType* pXMLBarras)
    : TLinhaEtiquetaLoadXMLDAO(pXMLLinha), FXMLBarras(pXMLBarras) {}

std::unique_ptr<TLinhaEtiqueta> TBarraEtiquetaLoadXMLDAO::newLinhaEtiqueta() {
    std::unique_ptr<TLinhaEtiqueta> linha = TLinhaEtiquetaLoadXMLDAO::newLinhaEtiqueta();
    // The cast is unchecked: it relies on the base method having got its object from the
    // CriaLinhaEtiqueta override, which makes a TBarraEtiqueta.
    PreencheBarraEtiqueta(static_cast<TBarraEtiqueta&>(*linha));
    return linha;
}

std::unique_ptr<TLinhaEtiqueta> TBarraEtiquetaLoadXMLDAO::CriaLinhaEtiqueta(const std::string& pChave) {
    return std::make_unique<TBarraEtiqueta>(pChave);
}

void TBarraEtiquetaLoadXMLDAO::PreencheBarraEtiqueta(TBarraEtiqueta& pBarra) {
    pBarra.TipoBarras = TEnum::TipoCodBarraImpressoraFromStr(FXMLBarras->TipoBarras());
    pBarra.LarguraBarraLarga = StrParaInt(FXMLBarras->LarguraBarraLarga());
    pBarra.LarguraBarraFina = StrParaInt(FXMLBarras->LarguraBarraFina());
    pBarra.AlturaCodBarras = StrParaInt(FXMLBarras->AlturaCodBarras());
    pBarra.ExibeCodigo = TEnum::ExibeCodigoBarraEtiquetaFromStr(FXMLBarras->ExibeCodigo());
}
