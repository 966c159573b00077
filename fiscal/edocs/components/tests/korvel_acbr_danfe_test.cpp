#include "fiscal/edocs/components/KVUKorvelACBrUtil.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "platform/dfe/NFeComponent.h"
#include "platform/dfe/report/NFeDANFEReport.h"
#include "platform/report/ReportError.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/CupsTestScheduler.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace korvel::test;

namespace {

// The workstation is the private "local" scheduler, with its BOBINA and ARQUIVO queues.
class DANFEFabrica : public ::testing::Test {
protected:
    void SetUp() override {
        FAntes = std::filesystem::current_path();
        std::filesystem::current_path(FPasta.Path());
        const std::string ini = FPasta.Path() + "fiscora.ini";
        std::ofstream(ini) << "[Impressao]\r\nTentativasInstalacao=1\r\nPausaInstalacaoMs=10\r\n";
        setenv("KORVEL_FISCORA_SETTINGS", ini.c_str(), 1);
        setenv("CUPS_SERVER", CupsSchedulers::Get().Local.c_str(), 1);
        cupsSetServer(nullptr);
    }
    void TearDown() override {
        unsetenv("KORVEL_FISCORA_SETTINGS");
        std::filesystem::current_path(FAntes);
    }
    std::string Pasta() const { return FPasta.Path(); }

    static std::unique_ptr<TCfgEmpresa> Empresa() {
        auto e = std::make_unique<TCfgEmpresa>();
        TCfgImpressaoNFe& i = *e->ImpressaoNFe.Get();
        i.LogoMarca = "logo.png";
        i.WebSite = "www.loja.com.br";
        i.UsaCodigoEan = true;
        i.PathPDF = "/var/pdf";
        i.Impressora = "BOBINA";
        i.NumeroVias = 2;
        i.MargemEsquerda = "abc";
        i.MargemSuperior = "1,5";
        i.MargemDireita = "";
        i.MargemInferior = "";
        return e;
    }

private:
    TTempDirectory FPasta{"acbr_danfe"};
    std::filesystem::path FAntes;
};

} // namespace

TEST_F(DANFEFabrica, ConfiguracaoDaEmpresa) {
    TACBrNFe nfe;
    auto empresa = Empresa();
    auto danfe = TKorvelACBrHelper::ACBrNFeDANFEFRNew(&nfe, empresa.get(), "", true);
    EXPECT_EQ(nfe.DANFE, danfe.get());
    const TACBrNFeDANFEFR padrao;
    EXPECT_EQ(danfe->Logo, "logo.png");
    EXPECT_EQ(danfe->Sistema, "Korvel Lojane");
    EXPECT_EQ(danfe->Site, "www.loja.com.br");
    EXPECT_TRUE(danfe->ImprimeCodigoEan);
    EXPECT_EQ(danfe->PathPDF, "/var/pdf");
    EXPECT_EQ(danfe->Impressora, "BOBINA"); // the company's printer, checked with the print system
    EXPECT_EQ(danfe->NumCopias, 2);
    EXPECT_EQ(danfe->MargemEsquerda, 0);
    EXPECT_EQ(danfe->MargemSuperior, 1.5);
    EXPECT_EQ(danfe->MargemDireita, padrao.MargemDireita);
    EXPECT_EQ(danfe->MargemInferior, padrao.MargemInferior);
    EXPECT_EQ(danfe->TipoDANFE, TpcnTipoImpressao::tiRetrato);
    EXPECT_EQ(danfe->FastFile, Pasta() + "Report/DANFeRetrato_Korvel.fr3");
    EXPECT_EQ(danfe->FastFileEvento, Pasta() + "Report/EVENTOS.fr3");
    EXPECT_EQ(danfe->FastFileInutilizacao, Pasta() + "Report/INUTILIZACAO.fr3");
    EXPECT_TRUE(danfe->ModoSilencioso);
    EXPECT_FALSE(danfe->ImprimeTotalLiquido || danfe->PdfFundo || danfe->PdfFontesEmbutidas || danfe->MostraPreview);

    // A printer that prints on no paper is refused; without pSetImpressora none is chosen.
    empresa->ImpressaoNFe->Impressora = "ARQUIVO";
    TKorvelACBrHelper::ConfiguracaoTACBrNFeDANFEFR(danfe.get(), empresa.get(), "", true);
    EXPECT_EQ(danfe->Impressora, "");
    TKorvelACBrHelper::ConfiguracaoTACBrNFeDANFEFR(danfe.get(), empresa.get(), "BOBINA", false);
    EXPECT_EQ(danfe->Impressora, "");

    empresa->ImpressaoNFe->TipoImpressao = TEnumTipoImpressao::TEnumTipoImpressao_Paisagem;
    TKorvelACBrHelper::ConfiguracaoTACBrNFeDANFEFR(danfe.get(), empresa.get(), "", false);
    EXPECT_EQ(danfe->TipoDANFE, TpcnTipoImpressao::tiPaisagem);
    EXPECT_EQ(danfe->FastFile, Pasta() + "Report/DANFePaisagem_Korvel.fr3");

    // The event report is portrait, one copy.
    auto evento = TKorvelACBrHelper::ACBrNFeDANFEFREventoNew(&nfe, empresa.get(), "", false);
    EXPECT_EQ(evento->TipoDANFE, TpcnTipoImpressao::tiRetrato);
    EXPECT_EQ(evento->NumCopias, 1);
    EXPECT_EQ(nfe.DANFE, evento.get());
    evento.reset();
    EXPECT_EQ(nfe.DANFE, nullptr);

    // A missing template is an error when printing, not when configuring.
    EXPECT_THROW(TACBrNFeDANFEFR::CarregaModelo(danfe->FastFile), EReportError);

    EXPECT_THROW(TKorvelACBrHelper::ConfiguracaoTACBrNFeDANFEFR(nullptr, empresa.get(), "", false), std::exception);
    EXPECT_THROW(TKorvelACBrHelper::ConfiguracaoTACBrNFeDANFEFR(danfe.get(), nullptr, "", false), std::exception);
}
