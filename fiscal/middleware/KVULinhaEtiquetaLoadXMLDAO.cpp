/*
 * Turns one Linha element into a label line. The line is made by the virtual CriaLinhaEtiqueta, so
 * a descendant chooses the concrete class while the common fields are filled here.
 */
#include "fiscal/middleware/KVULinhaEtiquetaLoadXMLDAO.h"

#include "fiscal/middleware/KVUXMLEtiqueta.h"
#include "platform/rtl/Exception.h"
#include "shared/base/KVUFuncoes.h"

TLinhaEtiquetaLoadXMLDAO::TLinhaEtiquetaLoadXMLDAO(TXMLLinhaType* pXMLLinha) : FXMLLinha(pXMLLinha) {}

std::unique_ptr<TLinhaEtiqueta> TLinhaEtiquetaLoadXMLDAO::newLinhaEtiqueta() {
    FLinhaEtiqueta = CriaLinhaEtiqueta(FXMLLinha->Id());
    FLinhaEtiqueta->Orientacao = TEnum::OrientacaoEtiquetaFromInt(StrParaInt(FXMLLinha->Orientacao()));
    FLinhaEtiqueta->Vertical = StrParaInt(FXMLLinha->Vertical());
    FLinhaEtiqueta->Horizontal = StrParaInt(FXMLLinha->Horizontal());
    FLinhaEtiqueta->Texto = FXMLLinha->Texto();
    // The move empties the member, so each call builds a fresh line and the DAO keeps no pointer
    // to one it gave away.
    return std::move(FLinhaEtiqueta);
}

std::unique_ptr<TLinhaEtiqueta> TLinhaEtiquetaLoadXMLDAO::CriaLinhaEtiqueta(const std::string& pChave) {
    return std::make_unique<TLinhaEtiqueta>(pChave);
}

void TLinhaEtiquetaLoadXMLDAO::CarregaLista() {
    throw Exception("TLinhaEtiquetaLoadXMLDAO.CarregaLista não implementado.");
}
