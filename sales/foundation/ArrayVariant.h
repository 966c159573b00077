#pragma once

#include "platform/rtl/Variant.h"

#include <string>
#include <vector>

// A one-dimensional array of rows, each row an array of values.
using TArrayVariant = std::vector<std::vector<Variant>>;

// Appends one row holding the values and returns its index (0 for the first).
int AdicionaLinhaArrayVariant(TArrayVariant& pArray, const std::vector<Variant>& pValores);

// Clears the array, then appends one row per piece of the text between separators, each piece without
// its leading blanks; after a piece only the separator's first character is taken away.
void TextoParaArrayVariant(std::string pTexto, const std::string& pSeparador, TArrayVariant& pArray);
