// A layout pass of a 50-child panel with nothing changed (solved equations re-evaluated only) side by side with
// the first pass (rules prepared and solved). The ratio is printed at the end with its limit (0.25).
#include "platform/testsupport/RatioReporter.h"
#include "sales/shell/LOPanel.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kFilhos = 50;

struct Painel {
    TLayoutPanel P;
    std::vector<std::unique_ptr<TLayoutControle>> Filhos;
    Painel() {
        P.ClientWidth = 800;
        P.ClientHeight = 600;
        for (int i = 0; i < kFilhos; ++i) {
            Filhos.push_back(std::make_unique<TLayoutControle>(TLayoutControle{"C" + std::to_string(i), 0, 0, 40, 20}));
            P.AdicionaFilho(Filhos.back().get());
        }
        // each child after the previous one's right edge, the first centred; half of them with a minimum width
        for (int i = 0; i < kFilhos; ++i) {
            TLayoutControle* ant = i ? Filhos[i - 1].get() : nullptr;
            const TLayoutRegra regras[4] = {ant ? TLayoutRegra{ant, lbEsquerda, false, lbDireita, ltDepois, 2}
                                                : TLayoutRegra{nullptr, lbCentro, false, lbCentro, ltEm, 0},
                                            TLayoutRegra{nullptr, lbTopo, false, lbTopo, ltPercentual, 10},
                                            TLayoutRegra{nullptr, lbLargura, false, lbLargura, ltManter, 0},
                                            TLayoutRegra{nullptr, lbBase, false, lbBase, ltAntes, 4}};
            const int limites[4] = {i % 2 ? 30 : 0, 0, 0, 0};
            P.DefineRegras(Filhos[i].get(), regras, limites);
        }
    }
};

void PrimeiraPassagem(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto p = std::make_unique<Painel>();
        state.ResumeTiming();
        p->P.Layout();
        benchmark::DoNotOptimize(p->Filhos.back()->Left);
        state.PauseTiming();
        p.reset();
        state.ResumeTiming();
    }
}

void PassagemSemMudanca(benchmark::State& state) {
    Painel p;
    p.P.Layout();
    for (auto _ : state) {
        p.P.Layout();
        benchmark::DoNotOptimize(p.Filhos.back()->Left);
    }
}

} // namespace

BENCHMARK(PrimeiraPassagem)->Unit(benchmark::kMicrosecond);
BENCHMARK(PassagemSemMudanca)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double r = reporter.Ratio("PassagemSemMudanca", "PrimeiraPassagem"); r >= 0) {
        std::printf("PassagemSemMudanca %.3f x first pass (limit 0.25) %s\n", r, r <= 0.25 ? "ok" : "OVER");
    }
    benchmark::Shutdown();
    return 0;
}
