#pragma once

#include <string>

// The standard text of a return code (EEEEE) of the four device functions the system calls, as the
// device library documents it; "Código de retorno desconhecido: " and the code for any other.
std::string SATReturnCodeText(int pCodigo);
