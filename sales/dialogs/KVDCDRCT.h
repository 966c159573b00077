#pragma once

#include "platform/data/TDbDataSet.h"
#include "sales/foundation/KVUUpSQL.h"

#include <string>
#include <vector>

class TDbConnection;

// The prescriptions (KV_RCT): the register's new row and the chooser's list, both with cached updates.
class TdmCadRct {
public:
    TdmCadRct();

    TDbDataSet qr_rct, qrDin_rct;
    TKORVELUpdateSQL up_rct, upDin_rct;

    void Liga(TDbConnection& pConexao);
    // The prescriptions of the trimmed number, by buyer.
    void AbreReceitas(const std::string& pNumero);
    std::vector<TDataSet*> DataSets() { return {&qr_rct, &qrDin_rct}; }
};

TdmCadRct& dmCadRct();
