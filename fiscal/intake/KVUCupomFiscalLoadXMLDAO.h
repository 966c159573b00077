#pragma once

#include "fiscal/intake/KVUDocEmitidoLoadXMLDAO.h"
#include "shared/domain/KVUCupomFiscal.h"

// The fiscal-printer coupon of a "DocEmitido" element: the common steps, then the transaction's COO and CRO.
class TCupomFiscalLoadXMLDAO final : public TDocEmitidoLoadXMLDAO {
public:
    using TDocEmitidoLoadXMLDAO::TDocEmitidoLoadXMLDAO;

    std::unique_ptr<TDocEmitido> newDocEmitido() override;

protected:
    std::unique_ptr<TDocEmitido> CriaDocEmitido(const Variant& pChave) override;
    std::unique_ptr<TDocEmitidoItem> CriaDocEmitidoItem(const std::string& pChave, TDocEmitido* pDocEmitido) override;
};
