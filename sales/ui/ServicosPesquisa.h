#pragma once

#include <functional>
#include <string>

// What the search dialogs take from the shell, which sets these at start-up: the logged-in user's nickname,
// the partner registration action of the main menu and the key-help window. A call whose hook is not set
// raises an error naming it.
struct TServicosPesquisa {
    std::function<std::string()> ApelidoUsuario;
    std::function<void()> CadastroParceiro;
    std::function<void()> AjudaTeclas;
};

TServicosPesquisa& ServicosPesquisa();

namespace servicos {
std::string ApelidoUsuario();
void CadastroParceiro();
void AjudaTeclas();
} // namespace servicos
