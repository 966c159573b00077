#pragma once

#include <string>

namespace fiscora {

// The library's message routine: kinds and cut as the sales program's, kind 0 also written to the
// error log. A library shows no box: the installed answerer replies, and with none (every export)
// the box's first button comes back (idOK, idYes for kinds 3 and 4).
int ExibeMensagem(const std::string& pMensagem, const std::string& pCaption, int pTipo,
                  const std::string& pLocal = std::string());

} // namespace fiscora
