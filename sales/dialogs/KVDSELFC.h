#pragma once

#include "platform/data/TDbDataSet.h"

class TDbConnection;

// The queries of the tint-manufacturing search on the general connection: the manufacturings of a branch
// (cached) and the colourants of one of them.
class TdmSelfColor {
public:
    explicit TdmSelfColor(TDbConnection* pConexao = nullptr);
    TdmSelfColor(const TdmSelfColor&) = delete;
    TdmSelfColor& operator=(const TdmSelfColor&) = delete;

    TDbDataSet qr_BaseCor, qr_Colorantes;
};
