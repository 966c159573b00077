#pragma once

// The customer registration's data modules and dialogs the start-up creates.
void RegistraCadastroClientes();
