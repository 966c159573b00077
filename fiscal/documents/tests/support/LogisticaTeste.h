#pragma once

#include "shared/dao/tests/support/DaoTestDatabase.h"

namespace korvel::test {

// Branch 001 (CadastroDocumentos) with the supplier "001", "    77" and its main address, the cells "    10"
// (no decimals, multiple 0) and "    11" (decimals, multiple 0.5), colour and size 1; the purchase order
// 001/"     100" of the supplier with item 1 (QTDITE 10, QTDPED 1, VALCON 10, VLRITE 100, BASICM 100, ICMS 18)
// and item 2 (2 of the cell "    11"); the DAV O 00000090 with item 1 (10 of "    10", VLRCUS 50) and item 2
// (10 of "    11", ordered from the supplier: FLGENC 'T' and the supplier order 001/901 of 10 on purchase item 1).
void CadastroLogistica(DaoTestDatabase& d);

} // namespace korvel::test
