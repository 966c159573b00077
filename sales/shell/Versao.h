#pragma once

#include <string>

// Version constants of the sales program besides its identity (shared/system/KVUIdentidadePrograma.h).
inline const std::string DetalheVersaoSistema;
inline const std::string VersaoPersonalizadaSistema;

// The module name: "Pedix".
std::string NomeModulo();
// The version written with one decimal and no separator: "55".
std::string VersaoExecutavel();
// The name of the single-instance lock: the title without blanks, "KorvelLojanePedix".
std::string IdentificadorSistema();
