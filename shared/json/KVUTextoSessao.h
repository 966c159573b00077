#pragma once

#include <string>

// The text cipher of the fiscal library over a signing session of company code 0: each call
// opens a session, and the signing routines check its hash before they cipher. Empty in, empty
// out. A failure raises the cipher's error, so that no caller takes it for a plain text.
std::string CriptografaTextoSessao(const std::string& pTexto);
std::string DescriptografaTextoSessao(const std::string& pTexto);
