#pragma once

#include <string>

// The program's error log: the temporary folder + the executable's name with ".LOG".
std::string ArquivoLogErro();

// Appends one entry (an empty line; date and time "-" caption "-" place; the message), creating the
// file when missing. A file that cannot be opened or written raises EInOutError.
void GravaLogErro(const std::string& pMensagem, const std::string& pCaption, const std::string& pLocal);
