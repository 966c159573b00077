/*
 * Rewrites a row's version field in place and never stores 0: null becomes 3 going forward and -2
 * otherwise.
 */
#include "sales/foundation/AvancaSignat.h"

#include "platform/data/TField.h"

void AvancaSignat(bool pAvanca, TField& pCampo) {
    int valor = pCampo.IsNull() ? 0 : pCampo.AsInteger();
    if (valor == 0)
        valor = 2;
    if (!pAvanca)
        valor = -valor;
    else if (valor < 0)
        valor = valor < -97 ? -2 : valor - 1;
    else
        valor = valor < 98 ? valor + 1 : 2;
    pCampo.SetAsInteger(valor);
}
