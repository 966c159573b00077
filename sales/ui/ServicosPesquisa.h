#pragma once

#include "sales/foundation/Servico.h"

#include <string>

// What the search dialogs take from the shell: the logged-in user's nickname, the partner registration action
// of the main menu and the key-help window.
class IServicosPesquisa {
public:
    static constexpr const char* Nome = "IServicosPesquisa";
    virtual ~IServicosPesquisa() = default;
    virtual std::string ApelidoUsuario() = 0;
    virtual void CadastroParceiro() = 0;
    virtual void AjudaTeclas() = 0;
};
