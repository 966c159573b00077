#pragma once

#include <string>

// The markup of a transaction as it may be stored or logged: the same markup, serialised once, with the
// values of "Atual" and "Nova" of every "TrocaDeSenha" emptied (the elements kept), the "Cartao" of every
// "CartaoManual" reduced to its last four characters (the earlier ones "*") and its "AnoValidade" and
// "MesValidade" made "*" of the same length. A malformed text raises EXMLError; the caller then leaves
// the markup out of what it stores or logs.
std::string MascaraXMLTransacao(const std::string& text);
