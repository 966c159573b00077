/*
 * Gives every caller the same service holder, built on first use.
 */
#include "sales/customers/ServicosParceiro.h"

TServicosParceiro& ServicosParceiro() {
    static TServicosParceiro servicos;
    return servicos;
}
