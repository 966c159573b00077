#pragma once

// Registers the makers of the components that the lower layers ask for by interface: the CNPJ and CPF
// look-ups of the middleware sessions. Called when the library loads, after IniciaBibliotecaFiscora.
void RegistraComponentesFiscora();
