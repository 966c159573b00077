#pragma once

// Registers the search dialogs and look-ups of this folder and their data modules with the application, which
// creates them at start-up.
void RegistraPesquisasClientes();
