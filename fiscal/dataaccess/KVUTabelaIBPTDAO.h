#pragma once

#include "shared/dao/KVULojaneDAO.h"

class TDocEmitido;

// Approximate tax burden of the goods of a document from the IBPT table (KV_IBP).
class TTabelaIBPTDAO : public TLojaneDAO {
public:
    explicit TTabelaIBPTDAO(TConexaoLojaneBancoDAO* pDB) : TLojaneDAO(pDB) {}

    // Fills the federal, state and municipal amounts of every item that has a valid row for its NCM and the
    // state of the participant's first address, and the document's source text from the last such row. Items
    // without a row keep their amounts.
    void CalculaImpostosIBPT(TDocEmitido& pDoc);
};
