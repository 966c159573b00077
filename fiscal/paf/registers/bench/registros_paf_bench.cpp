// Saving a register file of 20 000 DAVs with ten items each, beside converting the same finished text to
// Windows-1252 with iconv and writing it with one fwrite, in the same iterations; the counter "ratio" is the
// saving's time over the conversion's.

#include "fiscal/paf/registers/ACBrPAF.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFile.h"

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <chrono>
#include <cstdio>

namespace {

// Twenty thousand D2 lines with ten D3 lines each make 220,000 lines, plus the U1 line that opens
// the file.
constexpr int kDAVs = 20000;
constexpr int kItens = 10;

double Segundos(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Saving empties the component's records, so this has to run again before each measured save;
// without it the second iteration would write little more than the U1 line.
void Preenche(TACBrPAF& paf) {
    TRegistroU1& u1 = paf.PAF_U().RegistroU1();
    u1.CNPJ = "11222333000181";
    u1.IE = "251040852";
    u1.RAZAOSOCIAL = "LOJA EXEMPLO LTDA";
    TRegistroD1& d1 = paf.PAF_D().RegistroD1();
    d1.CNPJ = u1.CNPJ;
    d1.IE = u1.IE;
    for (int d = 0; d < kDAVs; ++d) {
        TRegistroD2& d2 = paf.PAF_D().RegistroD2().New();
        d2.NUM_FAB = "BE091010100011223344";
        d2.MF_ADICIONAL = "N";
        d2.TIPO_ECF = "ECF-IF";
        d2.MARCA_ECF = "MARCA";
        d2.MODELO_ECF = "MODELO 1";
        d2.COO = std::to_string(100000 + d);
        d2.NUM_DAV = std::to_string(5000000 + d);
        // The dates cycle through thirty days, from 45292 (2024-01-01) to 45321 (2024-01-30).
        d2.DT_DAV = 45292 + d % 30;
        d2.TIT_DAV = "PEDIDO";
        d2.VLT_DAV = Currency(1234.5);
        d2.NOME_CLIENTE = "CONSUMIDOR FINAL DA SILVA";
        d2.CPF_CNPJ = "12345678909";
        for (int i = 1; i <= kItens; ++i) {
            TRegistroD3& d3 = d2.RegistroD3.New();
            d3.DT_INCLUSAO = d2.DT_DAV;
            d3.NUM_ITEM = i;
            d3.COD_ITEM = std::to_string(7890000 + i);
            // The º, Ç and Ã take two bytes each in UTF-8 and one in Windows-1252, so both sides
            // have real conversion to do.
            d3.DESC_ITEM = "PRODUTO DE TESTE Nº " + std::to_string(i) + " COM DESCRIÇÃO";
            d3.QTDE_ITEM = Currency(2.5);
            d3.DEC_QTDE_ITEM = 3;
            d3.UNI_ITEM = "UN";
            d3.VL_UNIT = Currency(12.34);
            d3.DEC_VL_UNIT = 2;
            d3.VL_TOTAL = Currency(30.85);
            d3.SIT_TRIB = "T";
            d3.ALIQ = Currency(18);
            d3.IND_CANC = "N";
        }
    }
}

// The floor: one iconv pass over the whole text and one fwrite of the result.
void ConverteEGrava(iconv_t cd, const std::string& utf8, std::string& saida, const std::string& arquivo) {
    // iconv takes a non-const input pointer but changes the pointer, not the text behind it.
    char* entrada = const_cast<char*>(utf8.data());
    size_t restaEntrada = utf8.size();
    char* destino = saida.data();
    size_t restaSaida = saida.size();
    // Null buffers put the descriptor back into its initial state before it is used again.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // The output cannot run out of room: saida is as long as the UTF-8 text, and Windows-1252
    // needs at most as many bytes. iconv lowers restaSaida by what it writes, so the difference
    // below is the converted length.
    iconv(cd, &entrada, &restaEntrada, &destino, &restaSaida);
    FILE* f = std::fopen(arquivo.c_str(), "wb");
    std::fwrite(saida.data(), 1, saida.size() - restaSaida, f);
    std::fclose(f);
}

void BM_RegistrosPAF_versus_iconv(benchmark::State& state) {
    TTempDirectory pasta("pafbench");
    const std::string arquivo = pasta.Path() + "registros.txt";
    const std::string piso = pasta.Path() + "piso.txt";
    iconv_t cd = iconv_open("WINDOWS-1252", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        state.SkipWithError("iconv has no WINDOWS-1252");
        return;
    }
    std::string texto;
    std::string saida;
    double salvar = 0;
    double converter = 0;
    TACBrPAF paf;
    // Signing would add the cost of an RSA signature, which the conversion has no counterpart for.
    paf.SetAssinarArquivo(false);
    for (auto _ : state) {
        state.PauseTiming();
        Preenche(paf);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        paf.SaveToFile_RegistrosPAF(arquivo);
        const auto t1 = std::chrono::steady_clock::now();
        // Done in the first iteration alone and between the two measured spans, so it enters
        // neither sum. The records are the same in each iteration, so the text stays valid for the
        // later ones.
        if (texto.empty()) {
            texto = Win1252ToUtf8(ReadFileBytes(arquivo));
            saida.resize(texto.size());
        }
        const auto t2 = std::chrono::steady_clock::now();
        ConverteEGrava(cd, texto, saida, piso);
        const auto t3 = std::chrono::steady_clock::now();
        salvar += Segundos(t1 - t0);
        converter += Segundos(t3 - t2);
    }
    iconv_close(cd);
    // The sum in seconds becomes milliseconds, and kAvgIterations divides it by the number of
    // iterations.
    state.counters["salvar_ms"] = benchmark::Counter(salvar * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["iconv_fwrite_ms"] = benchmark::Counter(converter * 1e3, benchmark::Counter::kAvgIterations);
    // A quotient of two sums needs no averaging; 0 stands for a conversion too short to measure.
    state.counters["ratio"] = converter > 0 ? salvar / converter : 0;
    state.counters["limit"] = 4;
}
BENCHMARK(BM_RegistrosPAF_versus_iconv)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
