#pragma once

#include <string>

// Prints DAV pNumero of branch pFilial and kind pTipoDAV ("O", "S", "P") into pPasta + pArquivo through
// the DAV print service, which opens its own connection. Raises the service's failure.
void ImprimeDAV(const std::string& pServidor, const std::string& pBanco, const std::string& pTipo,
                const std::string& pUsuario, const std::string& pSenha, const std::string& pPasta,
                const std::string& pArquivo, const std::string& pFilial, const std::string& pTipoDAV,
                const std::string& pNumero);
