/*
 * Tests the check made at program start from both sides: a complete registration leaves nothing
 * missing, and a service or form taken away is named in the error. The registrations outlive a
 * single test, so every test first registers everything again instead of relying on what an
 * earlier one left.
 */
#include "sales/app/ModulosVendalo.h"

#include "sales/shell/RegistroFormularios.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Empty text means that nothing was raised, which lets the tests compare success and failure alike
// as strings.
std::string ErroDaVerificacao() {
    try {
        VerificaModulosVendalo();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

TEST(ModulosVendalo, TheCompositionRootRegistersEveryServiceAndFormTheProgramNeeds) {
    RegistraModulosVendalo();
    EXPECT_EQ(ModulosAusentesVendalo(), std::vector<std::string>{});
    EXPECT_EQ(ErroDaVerificacao(), "");
    LimpaRegistroFormularios();
}

// Takes each service of the list away in turn: the check names it.
template <class... I> void ConfereCadaServico(TServicos<I...>) {
    // Registering everything again on each turn restores the service removed on the turn before,
    // so the exact message holds one name. The fold below walks the type list, so an interface
    // added to TServicosVendalo is covered without a change here.
    auto confere = []<class S>() {
        RegistraModulosVendalo();
        Desregistra<S>();
        EXPECT_EQ(ErroDaVerificacao(), fmt::format("Serviço não registrado: {}", S::Nome));
    };
    (confere.template operator()<I>(), ...);
}

TEST(ModulosVendalo, OneServiceLeftUnregisteredStopsTheStartNamingIt) {
    ConfereCadaServico(TServicosVendalo{});
    // the call of an unregistered service names the interface too
    EXPECT_THROW(Servico<IPlanosProduto>(), Exception);

    // the start reports it on stderr and stops
    RegistraModulosVendalo();
    Desregistra<IBloqueioAcesso>();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ConfereModulosVendalo());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Serviço não registrado: IBloqueioAcesso\n");
    RegistraModulosVendalo();
    EXPECT_TRUE(ConfereModulosVendalo());
    LimpaRegistroFormularios();
}

TEST(ModulosVendalo, TheFormsOfTheMainWindowsScreensAreCheckedByClass) {
    RegistraModulosVendalo();
    LimpaRegistroFormularios();
    const std::vector<std::string> ausentes = ModulosAusentesVendalo();
    for (const char* classe : {"TfrmPedix", "TfrmParceiro", "TfrmSalEst", "TfrmVendasPerdidas"})
        EXPECT_NE(std::find(ausentes.begin(), ausentes.end(), std::string("Formulário não registrado: ") + classe),
                  ausentes.end())
            << classe;
    // The error joins the missing names, so one is looked for inside it.
    EXPECT_NE(ErroDaVerificacao().find("Formulário não registrado: TfrmPedix"), std::string::npos);
}

} // namespace
