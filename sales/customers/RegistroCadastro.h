#pragma once

#include "sales/customers/ServicosParceiro.h"

// The customer registration's data modules and dialogs the start-up creates.
void RegistraCadastroClientes();

// The partner screen's grade search, for the composition root.
IPesquisaGradeParceiro& PesquisaGradeParceiro();
