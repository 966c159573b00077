#pragma once

#include <functional>
#include <string>
#include <vector>

// The program's command-line parameters 1 to n, kept apart from the argument memory: the passwords of an
// unattended login (parameters 3 and 4) are overwritten there at start, so that no process list shows them.
void CapturaParametros(int pArgc, char* pArgv[]);
// Parameter n (1-based); empty when there is none.
std::string ParametroPrograma(int n);
void DefineParametrosPrograma(std::vector<std::string> pParametros);

// Asks the application to end with the exit code (a launcher sees a failure); the tests replace it.
void EncerraAplicacao(int pCodigo);
void DefineEncerramentoAplicacao(std::function<void(int)> pEncerra);
// The code of the last request (0 when none): it wins over the event loop's own.
int CodigoEncerramentoPedido();
