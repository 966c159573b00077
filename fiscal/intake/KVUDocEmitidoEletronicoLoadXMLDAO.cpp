/*
 * Lets the shared loader do the reading and only picks the electronic document and item classes
 * through the factory overrides.
 */
#include "fiscal/intake/KVUDocEmitidoEletronicoLoadXMLDAO.h"

std::unique_ptr<TDocEmitido> TDocEmitidoEletronicoLoadXMLDAO::newDocEmitido() {
    std::unique_ptr<TDocEmitido> d = TDocEmitidoLoadXMLDAO::newDocEmitido();
    // The version is fixed here and not read from the element, so it is the same for all models
    // this loader builds.
    d->VersaoSchema = TEnumVersaoNfe::vn400;
    return d;
}

std::unique_ptr<TDocEmitido> TDocEmitidoEletronicoLoadXMLDAO::CriaDocEmitido(const Variant& pChave) {
    return std::make_unique<TDocEmitidoEletronico>(pChave);
}

std::unique_ptr<TDocEmitidoItem> TDocEmitidoEletronicoLoadXMLDAO::CriaDocEmitidoItem(const std::string& pChave,
                                                                                     TDocEmitido* pDocEmitido) {
    return std::make_unique<TDocEmitidoEletronicoItem>(pChave, pDocEmitido);
}
