#pragma once

#include "platform/data/TDbDataSet.h"

#include <vector>

// The data module of the additional-service suggestion: the services tied to a grade cell that quotes suggest.
class TdmSugestaoServicosAdicionais {
public:
    TdmSugestaoServicosAdicionais();

    // KV_SAD with its definition TD_SAD, the cell's TV_IPR row and the text of FLGPES; parameters FILMAT, CODMAT,
    // CODCOR, CODTAM. The rows stay in memory (cached): VIRTUAL, QTDSAD, QTDSADORI and VLRTOT are the dialog's.
    TDbDataSet qr_SugestaoSAV;
    // QTD: the tied services of the cell that quotes suggest; the same four parameters.
    TDbDataSet qrExisteSAD;

    std::vector<TDataSet*> DataSets() { return {&qr_SugestaoSAV, &qrExisteSAD}; }
};

TdmSugestaoServicosAdicionais& dmSugestaoServicosAdicionais();
