/*
 * Gathers the registrations of the customer look-ups, the partner search from products and the
 * record panel in one call.
 */
#include "sales/customers/RegistroPesquisas.h"

#include "sales/customers/KVFLCCID.h"
#include "sales/customers/KVFLCDRO.h"
#include "sales/customers/RecordPanelDemo.h"
#include "sales/products/KVDLCPAR.h"
#include "sales/products/KVFLCPAR.h"

void RegistraPesquisasClientes() {
    RegistraModuloAchaPar();
    RegistraJanelaAchaPar();
    RegistraLccid();
    RegistraLcdro();
    RegistraRecordPanelDemo();
}
