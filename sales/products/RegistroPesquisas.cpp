#include "sales/products/RegistroPesquisas.h"

#include "sales/products/KVDLCCLA.h"
#include "sales/products/KVDLCTIN.h"
#include "sales/products/KVFLCCLA.h"
#include "sales/products/KVFLCTIN.h"

void RegistraPesquisasProdutos() {
    RegistraModuloLccla();
    RegistraJanelaLccla();
    RegistraModuloAchaTinta();
    RegistraJanelaAchaTinta();
}
