#include "platform/dfe/NFeComponent.h"
#include "platform/dfe/NFeWebServices.h"
#include "platform/dfe/tests/support/PostagemCrua.h"
#include "platform/dfe/tests/support/SefazStandIn.h"
#include "platform/rtl/Streams.h"
#include "platform/testsupport/RatioReporter.h"
#include "platform/testsupport/TestCertificates.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// A synchronous sending of a signed note through the component against raw libcurl posting the same envelope
// with the same client certificate to the same stand-in, a new handle per call as the component makes. The
// stand-in's own checks are off: both sides measure the transport and the component's work around it. The two
// sides take turns inside each repetition; the note is reloaded into the component untimed before each sending.

namespace {

std::unique_ptr<korvel::test::TSefazStandIn> StandIn;
std::string NotaAssinada;
std::string Envelope;
std::string UrlAutorizacao;

void Configura(TACBrNFe& nfe) {
    const auto& certs = korvel::test::TestCertificates::Get();
    auto& c = nfe.Configuracoes();
    c.Certificados.ArquivoPFX = certs.CompanyPkcs12;
    c.Certificados.Senha = certs.CompanyPkcs12Password;
    c.WebServices.UF = "SP";
    c.WebServices.Ambiente = TDFeEnvironment::Homologation;
    c.WebServices.ArquivoCA = certs.CaCert;
    c.WebServices.ArquivoServicos = StandIn->ArquivoServicos();
    c.WebServices.TimeOut = 10000;
}

void Prepara() {
    StandIn = std::make_unique<korvel::test::TSefazStandIn>();
    StandIn->Verificar = false;
    TACBrNFe nfe;
    Configura(nfe);
    nfe.NotasFiscais.LoadFromString(
        ReadFileBytes(std::string(KORVEL_SOURCE_DIR) + "/platform/dfe/tests/data/nfe_3itens.xml"));
    nfe.NotasFiscais.Assinar();
    NotaAssinada = nfe.NotasFiscais[0].XMLOriginal();
    nfe.Enviar(1, false, true);
    Envelope = StandIn->Servidor().Requests().back().Body;
    UrlAutorizacao = StandIn->Url("NFeAutorizacao");
}

bool EnviaUmaVez(benchmark::State& state, TACBrNFe& nfe) {
    nfe.Enviar(1, false, true);
    if (nfe.WebServices().Enviar.cStat != 100) {
        state.SkipWithError("nota não autorizada");
        return false;
    }
    return true;
}

bool EnviaCruUmaVez(benchmark::State& state) {
    const bool ok = korvel::test::PostaAutorizacaoCrua(UrlAutorizacao, Envelope);
    if (!ok)
        state.SkipWithError("envio cru falhou");
    return ok;
}

// The component's side: the note is reloaded, untimed, before each sending.
korvel::test::PairedSide LadoComponente(benchmark::State& state, TACBrNFe& nfe) {
    return {.SetUp =
                [&nfe] {
                    nfe.NotasFiscais.Clear();
                    nfe.NotasFiscais.LoadFromString(NotaAssinada);
                },
            .Call = [&state, &nfe] { return EnviaUmaVez(state, nfe); }};
}

korvel::test::PairedSide LadoCru(benchmark::State& state) {
    return {.Call = [&state] { return EnviaCruUmaVez(state); }};
}

void BM_EnviarSincrono(benchmark::State& state) {
    TACBrNFe nfe;
    Configura(nfe);
    korvel::test::RunPaired(state, LadoComponente(state, nfe), LadoCru(state));
}
BENCHMARK(BM_EnviarSincrono)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseManualTime();

void BM_EnviarSincronoFloor(benchmark::State& state) {
    TACBrNFe nfe;
    Configura(nfe);
    korvel::test::RunPaired(state, LadoCru(state), LadoComponente(state, nfe));
}
BENCHMARK(BM_EnviarSincronoFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    korvel::test::InterleaveRepetitions(argc, argv);
    benchmark::Initialize(&argc, argv);
    Prepara();
    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double x = reporter.Ratio("BM_EnviarSincrono", "BM_EnviarSincronoFloor"); x > 0)
        std::printf("BM_EnviarSincrono %.3f x BM_EnviarSincronoFloor (limit 1.30) %s\n", x, x <= 1.3 ? "ok" : "OVER");
    StandIn.reset();
    benchmark::Shutdown();
    return 0;
}
