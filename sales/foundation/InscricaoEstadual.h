#pragma once

#include <functional>
#include <string>

// Shows a plain message; the screens pass their message box, tests a recorder.
using TExibeMensagemIE = std::function<void(const std::string&)>;

// File name of the outside state-registration checker, looked up beside the program.
inline constexpr const char* cDllInscricaoEstadual = "DllInscE32.so";

// Loads the checker for this call, asks ConsisteInscricaoEstadual (number without dots, state)
// and releases it. 0 valid, 1 invalid, any other value invalid parameters. With pExibe the
// answer is shown through pExibeMensagem.
unsigned char ConsisteInscricaoEstadualDll(const std::string& pUF, const std::string& pInscricao, bool pExibe,
                                           const TExibeMensagemIE& pExibeMensagem = {});
// The same with the checker's file given.
unsigned char ConsisteInscricaoEstadualArquivo(const std::string& pArquivo, const std::string& pUF,
                                               const std::string& pInscricao, bool pExibe,
                                               const TExibeMensagemIE& pExibeMensagem = {});
