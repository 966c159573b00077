#pragma once

#include "sales/products/ServicosProdutos.h"

// Registers the DAV search, the issued-document search and the document maintenance with their data modules;
// the application creates the start-up ones at start-up and the maintenance when the menu opens it.
void RegistraPesquisasAcompanhamento();
// The DAV search of the label screen, for the composition root.
IPesquisaDavEtiquetas& PesquisaDavEtiquetas();
