#pragma once

#include "fiscal/intake/KVUDocEmitidoLoadXMLDAO.h"
#include "shared/domain/KVUDocEmitidoEletronico.h"

// The NF-e, NFC-e, CF-e SAT, receipt or RPS of a "DocEmitido" element: the common steps, then schema 4.00.
class TDocEmitidoEletronicoLoadXMLDAO final : public TDocEmitidoLoadXMLDAO {
public:
    using TDocEmitidoLoadXMLDAO::TDocEmitidoLoadXMLDAO;

    std::unique_ptr<TDocEmitido> newDocEmitido() override;

protected:
    std::unique_ptr<TDocEmitido> CriaDocEmitido(const Variant& pChave) override;
    std::unique_ptr<TDocEmitidoItem> CriaDocEmitidoItem(const std::string& pChave, TDocEmitido* pDocEmitido) override;
};
