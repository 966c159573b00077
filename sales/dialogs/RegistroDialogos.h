#pragma once

#include "sales/products/ServicosProdutos.h"

// Registers the look-up dialogs of the DAV screen and their data modules with the application.
void RegistraPesquisasDialogos();
// The similar-products search the grade search offers, for the composition root.
IBuscaSimilar& BuscaSimilarDialogos();
