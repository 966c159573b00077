#pragma once

// Registers the product searches and look-ups and their data modules with the application, which creates them
// at start-up.
void RegistraPesquisasProdutos();
