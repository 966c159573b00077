/*
 * One object implements three service interfaces and passes each call on to a std::function that a
 * test may replace. The object is static and ParceiroTeste() registers it anew at each call, so
 * functions set through the returned reference last from one test to the next. A test therefore
 * ends with LimpaServicosParceiro(), or lambdas holding its dead locals could still be called.
 */
#pragma once

// The customer screens' services answered by a test's functions: ParceiroTeste() registers them, an operation
// whose function is not set raises an error naming it; LimpaServicosParceiro() forgets them all.
#include "platform/rtl/Exception.h"
#include "sales/customers/ServicosParceiro.h"

#include <functional>
#include <string>
#include <utility>

namespace korvel::test {

struct TServicosParceiroTeste final : IDialogosParceiro, IParceiroDAV, IPesquisaGradeParceiro {
    std::function<void()> AtualizaSimulacao;
    std::function<void(std::function<bool(const std::string&)>)> CNAE;
    std::function<void(const std::string&, const std::string&)> ParceiroDAV;
    std::function<bool(std::string&)> Grade;

    void AtualizaSimulacaoCompra() override { Exige(AtualizaSimulacao, "AtualizaSimulacaoCompra")(); }
    void ExibeCNAE(std::function<bool(const std::string&)> pReceptor) override {
        Exige(CNAE, "ExibeCNAE")(std::move(pReceptor));
    }
    void AtualizaParceiroDAV(const std::string& f, const std::string& c) override {
        Exige(ParceiroDAV, "AtualizaParceiroDAV")(f, c);
    }
    bool PesquisaGrade(std::string& r) override { return Exige(Grade, "PesquisaGrade")(r); }

private:
    // An empty std::function would throw bad_function_call without a name, so the check comes
    // first.
    template <class F> static const F& Exige(const F& pFuncao, const char* pNome) {
        if (!pFuncao)
            throw Exception(std::string("Serviço não registrado: ") + pNome);
        return pFuncao;
    }
};

inline TServicosParceiroTeste& ParceiroTeste() {
    static TServicosParceiroTeste servicos;
    Registra<IDialogosParceiro>(servicos);
    Registra<IParceiroDAV>(servicos);
    Registra<IPesquisaGradeParceiro>(servicos);
    return servicos;
}

inline void LimpaServicosParceiro() {
    // ParceiroTeste() registers the three services again while the functions are emptied, so the
    // Desregistra calls must follow this line.
    ParceiroTeste() = TServicosParceiroTeste{};
    Desregistra<IDialogosParceiro>();
    Desregistra<IParceiroDAV>();
    Desregistra<IPesquisaGradeParceiro>();
}

} // namespace korvel::test
