#pragma once

#include <string>

// The copy of a transaction's markup that the back office may store: without passwords and card data, or empty
// when the markup does not parse, so that nothing in the clear reaches a table.
std::string CopiaTransacaoGravada(const std::string& pXML);
