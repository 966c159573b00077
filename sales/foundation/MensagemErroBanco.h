#pragma once

#include <exception>
#include <string>

// The text a screen shows for a failed operation. A database error becomes a Portuguese sentence that names
// the operation (pOperacao, an infinitive: "gravar o DAV") and the kind of failure, the server's own text
// going to the error log only; any other error is already the system's text and is returned as it is.
std::string MensagemErro(const std::exception& pErro, const std::string& pOperacao);
