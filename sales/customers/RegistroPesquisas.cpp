#include "sales/customers/RegistroPesquisas.h"

#include "sales/customers/KVDLCPAR.h"
#include "sales/customers/KVFLCPAR.h"

void RegistraPesquisasClientes() {
    RegistraModuloAchaPar();
    RegistraJanelaAchaPar();
}
