// One KV_VEN row check of a row signed in the access form, beside one MD5 (OpenSSL EVP) of the same
// row text, in the same iterations; the counter "ratio" is the check's time over the digest's.

#include "fiscal/dataaccess/signatures/KVUConfereAssinatura.h"
#include "fiscal/dataaccess/signatures/tests/support/AssinadorLinhas.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <chrono>

namespace {

using namespace korvel::test;

double Segundos(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void BM_ConfereKV_VEN_versus_MD5(benchmark::State& state) {
    // Must precede the signing below, so that the row is signed and checked with the same keys.
    UsaChavesDesenvolvimento();
    const TAcessoAssinatura acesso = AcessoExemplo(1234, "3");
    const TLinhaTeste linha(*TabelaAssinada("KV_VEN"));
    const std::string assina = linha.Assina(acesso, TTextoLinha::Acesso, TFormaGuardada::Biblioteca);
    // The digest runs over the row text that the access form of the check rebuilds, so both
    // timings depend on the same row length.
    const std::string texto = TextoLinhaAcesso(linha.Tabela(), acesso, linha.Valores());
    const auto s = [&](std::size_t i) { return std::string(std::get<std::string>(linha.Valor(i))); };
    const auto i = [&](std::size_t n) { return static_cast<int>(std::get<std::int64_t>(linha.Valor(n))); };
    const auto v = [&](std::size_t n) { return std::get<double>(linha.Valor(n)); };
    // The indices are positions in KV_VEN's field list. The strings are copied out here, before
    // the clock starts, so the copying is not timed.
    const std::string codfil = s(0), numecf = s(1), codser = s(2), numnot = s(3), flgest = s(6), serext = s(7),
                      modnot = s(8), chavea = s(9), filusu = s(10), codusu = s(11), docnfp = s(13), notman = s(15);
    const TDateTime dathor = std::get<TDateTime>(linha.Valor(14));
    // A row that fails would go through the plain form as well and time a different path, so one
    // check must pass before measuring.
    if (!ConfereAssinaturaKV_VEN(acesso, assina, codfil, numecf, codser, numnot, i(4), v(5), flgest, serext, modnot,
                                 chavea, filusu, codusu, v(12), docnfp, dathor, notman)) {
        state.SkipWithError("the row does not check");
        return;
    }
    // Clock reads enclose 200 calls at a time, which keeps their own cost small beside the work.
    constexpr int Lote = 200;
    double confere = 0;
    double md5 = 0;
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    // Both loops run in the same iteration, so a change in machine load tends to touch both sums.
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int k = 0; k < Lote; ++k)
            benchmark::DoNotOptimize(ConfereAssinaturaKV_VEN(acesso, assina, codfil, numecf, codser, numnot, i(4), v(5),
                                                             flgest, serext, modnot, chavea, filusu, codusu, v(12),
                                                             docnfp, dathor, notman));
        const auto t1 = std::chrono::steady_clock::now();
        for (int k = 0; k < Lote; ++k) {
            // The one-shot call includes setting up and releasing the digest context, not just the
            // hashing.
            EVP_Digest(texto.data(), texto.size(), d, &n, EVP_md5(), nullptr);
            benchmark::DoNotOptimize(d);
        }
        const auto t2 = std::chrono::steady_clock::now();
        confere += Segundos(t1 - t0);
        md5 += Segundos(t2 - t1);
    }
    // kAvgIterations divides by the iteration count, which leaves microseconds per call: 0.01 s
    // over 10 iterations is 0.01 * 1e6 / 200 = 50, then 50 / 10 = 5.
    state.counters["confere_us"] = benchmark::Counter(confere * 1e6 / Lote, benchmark::Counter::kAvgIterations);
    state.counters["md5_us"] = benchmark::Counter(md5 * 1e6 / Lote, benchmark::Counter::kAvgIterations);
    // Both sums cover the same number of calls, so their quotient is already the ratio per call; a
    // zero digest time gives 0 instead of a division by zero.
    state.counters["ratio"] = md5 > 0 ? confere / md5 : 0;
    state.counters["limit"] = 12;
}
BENCHMARK(BM_ConfereKV_VEN_versus_MD5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
