/*
 * Relies on the factory overrides to make the base loader fill coupon classes, so the code here
 * only finishes what the shared steps have already built.
 */
#include "fiscal/intake/KVUCupomFiscalLoadXMLDAO.h"

std::unique_ptr<TDocEmitido> TCupomFiscalLoadXMLDAO::newDocEmitido() {
    std::unique_ptr<TDocEmitido> d = TDocEmitidoLoadXMLDAO::newDocEmitido();
    // The cast is unchecked; it holds because the base creates the document through
    // CriaDocEmitido, which here makes a TCupomFiscal.
    auto& cupom = static_cast<TCupomFiscal&>(*d);
    cupom.Coo = FTransacao->COO;
    cupom.Cro = FTransacao->CRO;
    cupom.DocumentoParticipante = FXmlDocEmitido->ParticipanteDocumento();
    return d;
}

std::unique_ptr<TDocEmitido> TCupomFiscalLoadXMLDAO::CriaDocEmitido(const Variant& pChave) {
    return std::make_unique<TCupomFiscal>(pChave);
}

std::unique_ptr<TDocEmitidoItem> TCupomFiscalLoadXMLDAO::CriaDocEmitidoItem(const std::string& pChave,
                                                                            TDocEmitido* pDocEmitido) {
    return std::make_unique<TCupomFiscalItem>(pChave, pDocEmitido);
}
