// Writing a typed DAV against its floor, measured side by side in one run: GravaDavPreVenda after a price
// change of one item of a 20-item DAV (its own transaction, the item's modify statement with the version
// check, the commit), against one single-row UPDATE of KV_IOR and its commit through raw PQexecParams
// (limit 3).
// Server: the test cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its
// env file). On a busy machine use --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true.
#include "platform/testsupport/PgHandle.h"
#include "sales/dav/KVFPEDIX.h"
#include "sales/dav/bench/PedixBench.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int kItens = 20;

TfrmPedix* gTela = nullptr;
PGconn* gConexao = nullptr;

void Escreve(TDataSet& d, const char* campo, const Variant& valor) {
    TField& f = d.FieldByName(campo);
    f.SetReadOnly(false);
    f.SetValue(valor);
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
}

void GravaRun(benchmark::State& state) {
    TDataSet& itens = dmPedix().qr_Item;
    double preco = 50;
    for (auto _ : state) {
        itens.Locate("NUMITE", Variant(kItens / 2));
        itens.Edit();
        Escreve(itens, "VLRITE", Variant(preco += 0.01));
        itens.Post();
        gTela->GravaDavPreVenda("bench");
    }
    state.counters["itens"] = itens.RecordCount();
}

void Exec(const char* sql) {
    PQclear(PQexec(gConexao, sql));
}

void GravaFloor(benchmark::State& state) {
    double preco = 50;
    for (auto _ : state) {
        const std::string valor = std::to_string(preco += 0.01);
        const char* valores[1] = {valor.c_str()};
        Exec("BEGIN");
        PGresult* r = PQexecParams(gConexao,
                                   "UPDATE KV_IOR SET VLRITE = $1::numeric WHERE CODFIL = '001' AND TIPPED = 'O'"
                                   " AND NUMPED = '00000090' AND NUMITE = 1",
                                   1, nullptr, valores, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            std::fprintf(stderr, "%s", PQresultErrorMessage(r));
        PQclear(r);
        Exec("COMMIT");
    }
}

} // namespace

BENCHMARK(GravaFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(GravaRun)->Unit(benchmark::kMillisecond)->MinTime(0.5);

int main(int argc, char** argv) {
    return pedix_bench::Roda(argc, argv, gTela, Prepara, "GravaRun", "GravaFloor", 3.0);
}
