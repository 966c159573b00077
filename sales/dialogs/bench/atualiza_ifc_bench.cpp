// A "CFG" run of the supplier-tax update (every KV_IFC row re-created under the other purchasing branch and
// recomputed) against its floor: the engine's own CalculaImpostos on the same inputs plus the same deletion,
// insertions and updates through raw libpq prepared statements in one transaction.
// Server: a fresh database of the test cluster (start one with `scripts/pgcluster start build/ci/pg db`;
// KORVEL_PG_ENV may name its env file). The ratio run / floor is printed at the end with its limit (1.5); on a
// busy machine use --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true (medians are compared).
#include "platform/db/TDbConnection.h"
#include "platform/testsupport/PgHandle.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RatioReporter.h"
#include "sales/dialogs/KVDATUIFC.h"
#include "shared/tax/KVUImpostos.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Points at the connection in main, which must set it before Exec or a benchmark runs.
TDbConnection* gConn = nullptr;
constexpr int kCores = 100, kTamanhos = 100; // 10 000 cells

void Exec(const std::string& sql) {
    gConn->ExecSQL(sql);
}

// Builds the tax input of one colour and size cell by hand. The DFil values repeat what main
// inserts for branch 002, so change both together. ChaveFil is the branch plus "0": "002" gives
// "0020".
TLinhaIFC Linha(int cor, int tam, const std::string& filcmp) {
    TLinhaIFC l;
    l.Chave = {"001", "00100", cor, tam, "001", "000502", "MG", filcmp};
    l.FlgSub = "F";
    l.IcmTip = "0";
    l.FlgRedIcmPST = "F";
    l.PerIPI = 5;
    l.PerICMIntOrig = 18;
    l.PerICMIntDest = 18;
    l.PerICMForDest = 12;
    l.DFilRegTri = "N";
    l.DFilIEFil = "110042490114";
    l.DFilUFLoja = "SP";
    l.DFilDesIPI = "F";
    l.DFilRegTriLuc = "R";
    l.ChaveFil = filcmp + "0";
    return l;
}

// Times the whole update, from marking the pending entries to the commit, in one transaction like
// the floor. The data module is built outside the loop, so its construction is not measured.
void CfgRun(benchmark::State& state) {
    TdmAtualizaIFC dm(gConn);
    bool segunda = false;
    for (auto _ : state) {
        // The configuration change and the pending "CFG" entry are set up off the clock. The
        // branch alternates from one iteration to the next: 002, 001, 002.
        state.PauseTiming();
        Exec(segunda ? "UPDATE KV_CFG SET FILCMP = '001'" : "UPDATE KV_CFG SET FILCMP = '002'");
        Exec("INSERT INTO TM_IFC (ORIGEM, FLGEST) VALUES ('CFG', 'N')");
        segunda = !segunda;
        state.ResumeTiming();
        gConn->StartTransaction();
        dm.MarcaPendencias();
        dm.LimpaListas();
        for (const auto& [o, r] : dm.AbrePendencias())
            dm.ProcessaRegistro(o, r);
        dm.ProcessaListas();
        dm.ApagaProcessadas();
        gConn->Commit();
    }
}

// PQprepare reads only the first n types, so one table serves all three statements: none for
// "del", 8 key columns for "ins" and all 14 for "upd". The parameters must therefore keep this
// order.
void Prepara(PGconn* c, const char* nome, const char* sql, int n) {
    // key: six texts, colour and size integers; then numbers
    Oid tipos[14] = {1043, 1043, 23, 23, 1043, 1043, 1043, 1043, 1700, 1700, 1700, 1700, 1700, 1700};
    PGresult* r = PQprepare(c, nome, sql, n, tipos);
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        std::fprintf(stderr, "%s: %s", nome, PQresultErrorMessage(r));
    PQclear(r);
}

// Null lengths and formats tell libpq that the values are zero-terminated text, and the last 0
// asks for text results. An error is printed and the run goes on; the result is freed either way.
void Executa(PGconn* c, const char* nome, int n, const char* const* valores) {
    PGresult* r = PQexecPrepared(c, nome, n, valores, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        std::fprintf(stderr, "%s: %s", nome, PQresultErrorMessage(r));
    PQclear(r);
}

void CfgFloor(benchmark::State& state) {
    // This is the handle of gConn itself, so the raw statements run inside the transaction that
    // gConn opens below.
    PGconn* c = korvel::test::PgHandle(gConn);
    Prepara(c, "del", "DELETE FROM KV_IFC", 0);
    // Once the table is emptied, the NOT EXISTS test finds no row for a key, so each cell inserts
    // one.
    Prepara(c, "ins",
            "INSERT INTO KV_IFC (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, UF_ORI, FILCMP)"
            " SELECT $1, $2, $3::int, $4::int, $5, $6, $7, $8 WHERE NOT EXISTS (SELECT 1 FROM KV_IFC"
            " WHERE FILMAT = $1 AND CODMAT = $2 AND CODCOR = $3::int AND CODTAM = $4::int"
            " AND FILFOR = $5 AND CODFOR = $6 AND UF_ORI = $7 AND FILCMP = $8)",
            8);
    Prepara(c, "upd",
            "UPDATE KV_IFC SET BASICM = $9::numeric, VLRICM = $10::numeric, BASIPI = $11::numeric,"
            " VLRIPI = $12::numeric, BAS_ST = $13::numeric, VLR_ST = $14::numeric WHERE FILMAT = $1"
            " AND CODMAT = $2 AND CODCOR = $3::int AND CODTAM = $4::int AND FILFOR = $5 AND CODFOR = $6"
            " AND UF_ORI = $7 AND FILCMP = $8",
            14);
    bool segunda = false;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string filcmp = segunda ? "001" : "002";
        segunda = !segunda;
        // The 100 x 100 = 10 000 documents are built with the clock stopped, leaving only the
        // calculation and the SQL in the floor. They are made anew for each iteration because
        // CalculaImpostos writes its results into them.
        std::vector<std::unique_ptr<TImpostos>> entradas;
        entradas.reserve(kCores * kTamanhos);
        for (int cor = 1; cor <= kCores; ++cor)
            for (int tam = 1; tam <= kTamanhos; ++tam) {
                const TLinhaIFC l = Linha(cor, tam, filcmp);
                // 230, 0 and 15 are the figures main stores in KV_PXF for the run, so both sides
                // calculate from the same prices.
                entradas.push_back(MontaDocumentoFornecedor(l, {230, 0, 15}));
                AdicionaItemFornecedor(*entradas.back(), l, {230, 0, 15});
            }
        state.ResumeTiming();
        gConn->StartTransaction();
        Executa(c, "del", 0, nullptr);
        // k follows the same colour and size order as the loops that filled entradas: colour 2,
        // size 1 is k = 100.
        size_t k = 0;
        for (int cor = 1; cor <= kCores; ++cor)
            for (int tam = 1; tam <= kTamanhos; ++tam, ++k) {
                const std::string sc = std::to_string(cor), st = std::to_string(tam);
                const char* chave[8] = {"001", "00100", sc.c_str(), st.c_str(), "001", "000502", "MG", filcmp.c_str()};
                Executa(c, "ins", 8, chave);
                entradas[k]->CalculaImpostos();
                const TImpostosItemDocumento& i = *entradas[k]->Documento->ItemDocumentoList[0];
                std::string v[6] = {std::to_string(i.BaseICMS), std::to_string(i.ValorICMS), std::to_string(i.BaseIPI),
                                    std::to_string(i.ValorIPI), std::to_string(i.BaseST),    std::to_string(i.ValorST)};
                const char* todos[14] = {chave[0],     chave[1],     chave[2],     chave[3],     chave[4],
                                         chave[5],     chave[6],     chave[7],     v[0].c_str(), v[1].c_str(),
                                         v[2].c_str(), v[3].c_str(), v[4].c_str(), v[5].c_str()};
                Executa(c, "upd", 14, todos);
            }
        gConn->Commit();
    }
}

} // namespace

// The function names are also the keys main gives to the ratio, so renaming one means changing it
// there too.
BENCHMARK(CfgFloor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(CfgRun)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Declared before conn and so destroyed after it: the connection goes away before the test
    // database does.
    korvel::test::PgTestDatabase scratch;
    TDbConnection conn;
    korvel::test::OpenTestConnection(conn, scratch);
    gConn = &conn;
    // The demo data comes first, since the statements below add to it or replace parts of it.
    Exec("SELECT carrega_demo_simulacao_compra()");
    Exec("INSERT INTO td_fil (codfil, nomfil, ufloja, regtri, ie_fil, desipi, tipluc)"
         " VALUES ('002', 'Filial 2', 'SP', 'N', '110042490114', 'F', 'R')");
    Exec("DELETE FROM KV_PXF");
    Exec("DELETE FROM KV_GRA WHERE CODMAT = '00100'");
    // The ranges 1 to 100 here and in the next two inserts must match kCores and kTamanhos, or the
    // run and the floor would handle different numbers of cells.
    Exec("INSERT INTO KV_GRA (FILMAT, CODMAT, CODCOR, CODTAM) SELECT '001', '00100', c::text, t::text"
         " FROM generate_series(1, 100) c, generate_series(1, 100) t");
    Exec("INSERT INTO KV_PXF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, TIPFOR, PRESIM, DACSIM, FRESIM)"
         " SELECT '001', '00100', c, t, '001', '000502', 'F', 230, 0, 15"
         " FROM generate_series(1, 100) c, generate_series(1, 100) t");
    Exec("INSERT INTO KV_IFC (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, UF_ORI, FILCMP)"
         " SELECT '001', '00100', c, t, '001', '000502', 'MG', '001'"
         " FROM generate_series(1, 100) c, generate_series(1, 100) t");

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A negative ratio prints nothing. Exactly 1.5 still counts as ok, and the verdict is only
    // printed: the exit code is 0 in both cases.
    if (const double r = reporter.Ratio("CfgRun", "CfgFloor"); r >= 0) {
        std::printf("CfgRun %.3f x floor (limit 1.50) %s\n", r, r <= 1.5 ? "ok" : "OVER");
    }
    benchmark::Shutdown();
    return 0;
}
