#include "sales/products/RegistroPesquisas.h"

#include "sales/products/KVDLCCLA.h"
#include "sales/products/KVFLCCLA.h"

void RegistraPesquisasProdutos() {
    RegistraModuloLccla();
    RegistraJanelaLccla();
}
