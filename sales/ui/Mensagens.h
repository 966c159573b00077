#pragma once

#include <string>

// Shows a message in the program's box and returns the button pressed (1 OK, 2 Cancel, 6 Yes, 7 No).
// Kinds: 0 error (logged), 1 warning, 2 information, 3 Yes/No, 4 Yes/No/Cancel, 5 OK/Cancel; any
// other value shows an error box with OK and logs nothing. Texts longer than 4,096 characters are cut.
int ExibeMensagem(const std::string& pMensagem, const std::string& pCaption, int pTipo,
                  const std::string& pLocal = "");

// Shows and logs the message followed by the causing exception's text, as an error.
void ExibeErroOriginal(const std::string& pMensagem, const std::string& pMensagemOriginal);
