#include "sales/app/ModulosVendalo.h"

#include "sales/customers/ServicosParceiro.h"
#include "sales/dav/PlanosProduto.h"
#include "sales/dialogs/KVFSUGESTAO.h"
#include "sales/products/ServicosProdutos.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/ServicosTelas.h"
#include "sales/ui/ServicosPesquisa.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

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

TEST(ModulosVendalo, OneServiceLeftUnregisteredStopsTheStartNamingIt) {
    struct Caso {
        std::function<void()> Tira;
        const char* Erro;
    };
    const Caso casos[] = {
        {[] { Desregistra<IServicosPesquisa>(); }, "Serviço não registrado: IServicosPesquisa"},
        {[] { Desregistra<IBloqueioAcesso>(); }, "Serviço não registrado: IBloqueioAcesso"},
        {[] { Desregistra<IIdentificacaoUsuario>(); }, "Serviço não registrado: IIdentificacaoUsuario"},
        {[] { Desregistra<ISolicitacaoAutorizacao>(); }, "Serviço não registrado: ISolicitacaoAutorizacao"},
        {[] { Desregistra<IDataPromessa>(); }, "Serviço não registrado: IDataPromessa"},
        {[] { Desregistra<ILancamentosFinanceiros>(); }, "Serviço não registrado: ILancamentosFinanceiros"},
        {[] { Desregistra<IValoresPedix>(); }, "Serviço não registrado: IValoresPedix"},
        {[] { Desregistra<IBuscaSimilar>(); }, "Serviço não registrado: IBuscaSimilar"},
        {[] { Desregistra<IPesquisaDavEtiquetas>(); }, "Serviço não registrado: IPesquisaDavEtiquetas"},
        {[] { Desregistra<IDialogosParceiro>(); }, "Serviço não registrado: IDialogosParceiro"},
        {[] { Desregistra<IParceiroDAV>(); }, "Serviço não registrado: IParceiroDAV"},
        {[] { Desregistra<IPesquisaGradeParceiro>(); }, "Serviço não registrado: IPesquisaGradeParceiro"},
        {[] { Desregistra<IDavSugestao>(); }, "Serviço não registrado: IDavSugestao"},
        {[] { Desregistra<IPlanosProduto>(); }, "Serviço não registrado: IPlanosProduto"},
    };
    for (const Caso& c : casos) {
        RegistraModulosVendalo();
        c.Tira();
        EXPECT_EQ(ErroDaVerificacao(), c.Erro);
    }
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
    EXPECT_NE(ErroDaVerificacao().find("Formulário não registrado: TfrmPedix"), std::string::npos);
}

} // namespace
