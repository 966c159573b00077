// Writing a typed DAV against its floor, measured side by side in one run: GravaDavPreVenda after a price
// change of one item of a 20-item DAV (its own transaction, the item's modify statement with the version
// check, the commit).
// Floor: BEGIN, the server time, the item's UPDATE with its version and COMMIT, through raw libpq prepared
// statements (limit 3); the two sides take turns in each repetition.
// Server: the test cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its
// env file). On a busy machine use --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true.
#include "platform/testsupport/PgHandle.h"
#include "platform/testsupport/RatioReporter.h"
#include "sales/dav/KVFPEDIX.h"
#include "sales/dav/bench/PedixBench.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int kItens = 20;

TfrmPedix* gTela = nullptr;
PGconn* gConexao = nullptr;
pedix_bench::TComandosFloor gFloor;
double gPreco = 50;

void Escreve(TDataSet& d, const char* campo, const Variant& valor) {
    TField& f = d.FieldByName(campo);
    f.SetReadOnly(false);
    f.SetValue(valor);
}

// The price of the middle item changed and the DAV written.
void MudaPreco() {
    TDataSet& itens = dmPedix().qr_Item;
    itens.Locate("NUMITE", Variant(kItens / 2));
    itens.Edit();
    Escreve(itens, "VLRITE", Variant(gPreco += 0.01));
    itens.Post();
    gTela->GravaDavPreVenda("bench");
}

// A new DAV of kItens items, written once through the screen.
void Prepara() {
    gConexao = korvel::test::PgHandle(dmGeral().Db);
    TdmPedix& dm = dmPedix();
    dm.AbreQueryPedido("001", "O", "");
    TDataSet &cab = dm.qr_Pedido, &itens = dm.qr_Item;
    cab.Append();
    for (const auto& [c, v] : {std::pair<const char*, const char*>{"CODFIL", "001"},
                               {"TIPPED", "O"},
                               {"NUMPED", "00000090"},
                               {"FILUSU", "001"},
                               {"CODUSU", "000011"},
                               {"FLGEST", "A"},
                               {"DAV_GRAVAR", "T"},
                               {"INSERINDO", "T"}})
        Escreve(cab, c, Variant(std::string(v)));
    Escreve(cab, "SIGNAT", Variant(1));
    cab.Post();
    dm.AbreQueryItens("001", "O", "00000090", "001", "1", "001", "IOR.NUMITE", true);
    for (int n = 1; n <= kItens; ++n) {
        itens.Append();
        for (const auto& [c, v] : {std::pair<const char*, const char*>{"CODFIL", "001"},
                                   {"TIPPED", "O"},
                                   {"NUMPED", "00000090"},
                                   {"FLGEST", "A"},
                                   {"PROMOC", "N"},
                                   {"FILMAT", "001"},
                                   {"CODMAT", "000020"},
                                   {"CODCOR", "00"},
                                   {"CODTAM", "UN"},
                                   {"FILRES", "001"},
                                   {"MONTAR", "F"},
                                   {"TIPENT", "1"},
                                   {"FLGENC", "F"},
                                   {"PROSUG", "F"},
                                   {"ITEM_INSERIR", "T"},
                                   {"ITEM_EXCLUIR", "F"}})
            Escreve(itens, c, Variant(std::string(v)));
        for (const char* c : {"NUMITE", "ORDITE"})
            Escreve(itens, c, Variant(n));
        for (const char* c : {"QTDITE", "VLRITE", "VLRENT", "VLRPGT", "VLRCUS"})
            Escreve(itens, c, Variant(10.0 + n));
        for (const char* c : {"QTDENT", "TAXDES"})
            Escreve(itens, c, Variant(0.0));
        Escreve(itens, "CODMUL", Variant(0));
        Escreve(itens, "SIGNAT", Variant(0));
        itens.Post();
    }
    gTela->Editavel = true;
    gTela->GravaDavPreVenda("bench");
    // As on the screen, the DAV's additional services are open (and have nothing pending).
    gTela->AbreQueryServicosAdicionais();
    // One change as the run makes it, once the grid stands on the item; the floor writes a copy
    // of that item.
    MudaPreco();
    gFloor.Captura(
        gConexao, dmGeral().Db, [] { MudaPreco(); }, "00000090", "00000091");
}

bool GravaUmaVez() {
    MudaPreco();
    return true;
}

bool GravaFloorUmaVez() {
    gFloor.Envia();
    return true;
}

void GravaRun(benchmark::State& state) {
    korvel::test::RunPaired(state, GravaUmaVez, GravaFloorUmaVez);
    state.counters["itens"] = dmPedix().qr_Item.RecordCount();
}

void GravaFloor(benchmark::State& state) {
    korvel::test::RunPaired(state, GravaFloorUmaVez, GravaUmaVez);
    state.counters["comandos"] = static_cast<double>(gFloor.Quantidade());
}

} // namespace

BENCHMARK(GravaFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseManualTime();
BENCHMARK(GravaRun)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseManualTime();

int main(int argc, char** argv) {
    return pedix_bench::Roda(argc, argv, gTela, Prepara, "GravaRun", "GravaFloor", 3.0);
}
