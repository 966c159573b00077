#pragma once

#include "platform/data/TDataSet.h"
#include "platform/rtl/TDateTime.h"
#include "sales/dav/CamposLinha.h"
#include "shared/base/KVUFuncoes.h"

#include <cmath>

// The installments' terms in days and the header's entry, shared by the document's rebuild of the rows and the
// screen's editing of them.
namespace parcelas_pedix {

// Whole days from one date to another.
inline int DiasEntre(TDateTime pDe, TDateTime pAte) {
    return static_cast<int>(std::lround(DateOf(pAte).Val - DateOf(pDe).Val));
}

// Days from today to a due date, negative for a past one.
inline int DiasDeHoje(TDateTime pData) {
    return DiasEntre(Date(), pData);
}

// Without an entry the first row is the first installment, due on DATSEG.
inline bool TemEntrada(TDataSet& h) {
    return ArredondaValor(campos_linha::Numero(h, "SINAL"), 4) > 0;
}

} // namespace parcelas_pedix
