#pragma once

#include <string>

// The cashier day of a checkout in KV_CCX. Both raise their message for the frame, which puts the
// export's prefix before it, rolls back and disconnects.

// Opens the day of the server's date ("A") unless it is open or closed already.
void AberturaCaixaOnline(const std::string& pServidor, const std::string& pBanco, const std::string& pTipo,
                         const std::string& pUsuario, const std::string& pSenha, const std::string& pRegistra,
                         const std::string& pFilial, const std::string& pNumEcf, const std::string& pFilUsu,
                         const std::string& pCodUsu);

// Closes the day opened on pDataAbertura (DD/MM/YYYY); a day that is not open changes nothing. Answers
// "T" when no other ECF of the branch has closed a day of that date, else "F".
std::string FechamentoCaixaOnline(const std::string& pServidor, const std::string& pBanco, const std::string& pTipo,
                                  const std::string& pUsuario, const std::string& pSenha, const std::string& pRegistra,
                                  const std::string& pFilial, const std::string& pNumEcf, const std::string& pFilUsu,
                                  const std::string& pCodUsu, const std::string& pDataAbertura);
