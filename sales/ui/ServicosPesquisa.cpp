/*
 * Passes calls from the search dialogs to functions held in one shared object. Each wrapper tests
 * its function first, so an operation nobody has set ends in an Exception naming it rather than in
 * a call to an empty function.
 */
#include "sales/ui/ServicosPesquisa.h"

#include "platform/rtl/Exception.h"

namespace {

[[noreturn]] void Ausente(const char* pServico) {
    throw Exception(std::string("Operação ainda não disponível: ") + pServico);
}

} // namespace

TServicosPesquisa& ServicosPesquisa() {
    static TServicosPesquisa servicos;
    return servicos;
}

namespace servicos {

std::string ApelidoUsuario() {
    if (!ServicosPesquisa().ApelidoUsuario)
        Ausente("UsuarioLogado.APEUSU");
    return ServicosPesquisa().ApelidoUsuario();
}

void CadastroParceiro() {
    if (!ServicosPesquisa().CadastroParceiro)
        Ausente("TfrmMenu.acParceiroExecute");
    ServicosPesquisa().CadastroParceiro();
}

void AjudaTeclas() {
    if (!ServicosPesquisa().AjudaTeclas)
        Ausente("TFormTeclas");
    ServicosPesquisa().AjudaTeclas();
}

} // namespace servicos
