#pragma once

#include <string>

// Splits an entry typed into the DAV's product field, parts of a number and an operator ("*" quantity, "$" or
// "/" value, "%" discount) ending with the product code, as in "2*15,90$789". The outputs are only assigned,
// never cleared; quantity, value and discount lose their thousands separators. True when the whole text was
// read, ended with a code, and no quantity, value or discount holds an ASCII letter. With pApostrofoNoCodigo the
// code may hold apostrophes (a reference such as "RDA'9"); a number that holds one still ends the entry as false.
bool InterpretaCodigoDigitado(const std::string& pTexto, std::string& Quantidade, std::string& Valor,
                              std::string& Desconto, std::string& Codigo, bool pApostrofoNoCodigo = false);
