#pragma once

#include "platform/data/TDataSet.h"

#include <array>
#include <string>

// What the writes of a DAV's items share: the values whose change writes an item again and the item's values as
// the detail-row routines take them.
namespace itens_gravados {

// The five values whose change makes an item be written again, with the columns that hold them as last written.
struct TValorVigiado {
    const char* campo;
    const char* anterior;
    bool decimal;
};
constexpr std::array<TValorVigiado, 5> kVigiados = {{{"VLRITE", "OLD_VLRITE2", true},
                                                     {"VLRCUS", "OLD_VLRCUS", true},
                                                     {"TAXDES", "OLD_TAXDES", true},
                                                     {"FLGEST", "OLD_FLGEST", false},
                                                     {"ORDITE", "OLD_ORDITE", false}}};

// The current item's values as the detail-row routines take them.
struct TArgumentosDetalhe {
    std::string CodFil, NumPed, TipPed, FilMat, CodMat, CodCor, CodTam, FilTin, SeqTin, DesMat;
    int NumIte;
    double VlrDes, DesRat, VlrFre, VlrSeg, VlrCus, VlrEnt;
};

inline TArgumentosDetalhe ArgumentosDetalhe(TDataSet& i) {
    const auto texto = [&](const char* c) { return i.FieldByName(c).AsString(); };
    const auto valor = [&](const char* c) { return i.FieldByName(c).AsFloat(); };
    return {texto("CODFIL"),
            texto("NUMPED"),
            texto("TIPPED"),
            texto("FILMAT"),
            texto("CODMAT"),
            texto("CODCOR"),
            texto("CODTAM"),
            texto("FILTIN"),
            texto("SEQTIN"),
            texto("DESMAT"),
            i.FieldByName("NUMITE").AsInteger(),
            valor("VLRDES"),
            valor("DESRAT"),
            valor("VLRFRE"),
            valor("VLRSEG"),
            valor("VLRCUS"),
            valor("VLRENT")};
}

} // namespace itens_gravados
