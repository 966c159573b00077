#pragma once

#include <string>
#include <vector>

// The program's composition root: the screens, dialogs and searches of the higher folders registered with the
// shell, and the implementations of the interfaces the lower folders call, before the program starts.
void RegistraModulosVendalo();

// What the program needs and nobody registered: each interface ("Serviço não registrado: IBloqueioAcesso") and
// each form class the main window's screens open ("Formulário não registrado: TfrmPedix").
std::vector<std::string> ModulosAusentesVendalo();
// Raises one error naming every missing one; nothing when all are registered.
void VerificaModulosVendalo();
// The start's check: false when something is missing, its names then on stderr and, when the program has a
// display, in a message box.
bool ConfereModulosVendalo();
