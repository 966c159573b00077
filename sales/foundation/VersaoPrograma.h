#pragma once

#include <string>

// The program's three-character version code (the database version it was made for, "220"); prints show it as
// "Versão " + its first character + "." + the next two.
std::string CodigoVersaoPrograma();
// "Versão 2.20".
std::string RotuloVersaoPrograma();
