#pragma once

#include "platform/rtl/TStringList.h"

#include <string>

// The trimmed text centred in pLargura characters filled with the character of code pCodigo, the odd one on
// the right; a longer text gets no fill.
std::string CentralizaTexto(const std::string& pTexto, int pCodigo, int pLargura);
// Adds the names of the sub-folders matching the pattern (a folder followed by "\*.*" or "/*"), sorting the
// list when any was found.
void ListaSubpastas(const std::string& pPadrao, TStringList& pLista);
// Adds the names of the plain files matching the pattern, hidden ones (a name starting with ".") left out,
// sorting the list when any was found.
void ListaArquivos(const std::string& pPadrao, TStringList& pLista);
