#pragma once

#include "fiscal/paf/services/KVUVendaIdentificada.h"
#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/dao/KVULojaneDAO.h"

#include <memory>
#include <string>

// Reads the identified sales of the Z file.
class TBlocoZDAO : public TLojaneDAO {
public:
    using TLojaneDAO::TLojaneDAO;

    // Posted, not cancelled sales with a CPF or CNPJ (typed at the sale, else the customer's unless it is the
    // walk-in customer), summed per document in text order. The period runs from the start of pDatIni's day
    // to the end of pDatFim's day; an empty branch or filter is no condition. The list belongs to the caller.
    std::unique_ptr<TKorvelList<TVendaIdentificada>> LoadListVendaIdentificada(const std::string& pFilial,
                                                                               TDateTime pDatIni, TDateTime pDatFim,
                                                                               const std::string& pCNPJ_CPF);
};
