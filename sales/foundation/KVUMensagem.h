#pragma once

#include <string>

// The program's message box. Kinds: 0 error (also written to the error log), 1 warning, 2 information,
// 3 Yes/No, 4 Yes/No/Cancel, 5 OK/Cancel, any other an error without log. The text is cut to 4 096
// characters. Returns the button's identifier (1 OK, 2 Cancel, 6 Yes, 7 No).
int ExibeMensagem(const std::string& pMensagem, const std::string& pCaption, int pTipo,
                  const std::string& pLocal = std::string());

// The message, two carriage returns, "*** Mensagem original:", a carriage return and the causing error's
// text, shown and logged as an error.
void ExibeErroOriginal(const std::string& pMensagem, const std::string& pErroOriginal);
