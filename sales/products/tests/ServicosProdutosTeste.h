/*
 * Function-local statics implement the two service interfaces, so a registered object lives until
 * the program ends and a test changes only its members. A call goes through the registered object
 * to the function set at that moment, so an answer may be replaced after registration. This state
 * outlives a test: whoever sets an answer must clear it afterwards.
 */
#pragma once

// The product dialogs' services answered by a test's functions: ...Teste() registers the service, Limpa...
// unregisters it. Unset, the DAV values are empty and the tint price raises an error.
#include "platform/rtl/Exception.h"
#include "sales/products/ServicosProdutos.h"

#include <functional>
#include <string>

namespace korvel::test {

struct TValoresPedixTeste final : IValoresPedix {
    std::function<std::string()> Fonetico, Titulo1, Titulo2;
    TDataSet* Kit = nullptr;
    std::function<TPrecoTintaPedix(const std::string&, const std::string&, const std::string&, const std::string&)>
        PrecoTinta;
    std::string TextoFonetico() override { return Fonetico ? Fonetico() : std::string(); }
    TDataSet* ItensKit() override { return Kit; }
    std::string TituloPlano1() override { return Titulo1 ? Titulo1() : std::string(); }
    std::string TituloPlano2() override { return Titulo2 ? Titulo2() : std::string(); }
    TPrecoTintaPedix ConsultaPrecoTinta(const std::string& a, const std::string& b, const std::string& c,
                                        const std::string& d) override {
        if (!PrecoTinta)
            throw Exception("Serviço não registrado: ConsultaPrecoTinta");
        return PrecoTinta(a, b, c, d);
    }
};
inline TValoresPedixTeste& ValoresPedixTeste() {
    static TValoresPedixTeste valores;
    Registra<IValoresPedix>(valores);
    return valores;
}
// The order matters: ValoresPedixTeste() registers the object again as a side effect, so
// unregistering first would leave the service registered.
inline void LimpaValoresPedixTeste() {
    ValoresPedixTeste() = TValoresPedixTeste{};
    Desregistra<IValoresPedix>();
}

struct TPesquisaDavEtiquetasTeste final : IPesquisaDavEtiquetas {
    std::function<bool(std::string&, std::string&)> Resposta;
    // Resposta is called unchecked, and an empty std::function throws;
    // RespondePesquisaDavEtiquetas therefore unregisters the service when given an empty one.
    bool PesquisaDav(std::string& f, std::string& n) override { return Resposta(f, n); }
};
inline void RespondePesquisaDavEtiquetas(std::function<bool(std::string&, std::string&)> pResposta) {
    static TPesquisaDavEtiquetasTeste pesquisa;
    pesquisa.Resposta = std::move(pResposta);
    if (pesquisa.Resposta)
        Registra<IPesquisaDavEtiquetas>(pesquisa);
    else
        Desregistra<IPesquisaDavEtiquetas>();
}

} // namespace korvel::test
