#pragma once

#include <string>

class QApplication;

// The registry INI of the workstation: "KORVEL2000.INI" in the configuration folder.
std::string ArquivoRegistroIni();

// The body of the sales program: single instance, waiting form, main window and the forms of the start-up
// table, database-error handlers, then the message loop. Returns the process's exit code.
int ExecutaVendalo(QApplication& pAplicacao);

// Step 2 alone: true when this copy may go on; otherwise the running copy was asked to come forward (or the
// message was shown) and the caller ends with code 0.
class TInstanciaUnica;
bool VerificaInstanciaUnica(TInstanciaUnica& pInstancia);
