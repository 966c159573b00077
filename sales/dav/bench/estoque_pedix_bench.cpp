// The stock validation before saving against its floor, measured side by side in one run: ValidaEstoqueItens with
// the items kind over a DAV of 100 items at 20 stock positions (all covered), against the statements it sends per
// position (the component check, the kit check, the balance and the DAV's own reservation) run through raw
// PQexecParams (limit 1.3).
// Server: the test cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its
// env file). On a busy machine use --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true.
#include "sales/dav/KVFPEDIX.h"

#include "platform/testsupport/PgHandle.h"
#include "sales/dav/bench/PedixBench.h"
#include "sales/foundation/KVUValidacaoEstoque.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <string>

namespace {

TfrmPedix* gTela = nullptr;
PGconn* gConexao = nullptr;

void Prepara() {
    TDbConnection& db = dmGeral().Db;
    db.ExecSQL("SELECT gera_catalogo_dav(2000)");
    db.ExecSQL("UPDATE KV_PRO SET VALEST = 'T' WHERE FILMAT = '002'");
    db.ExecSQL("INSERT INTO KV_ORC (CODFIL, TIPPED, NUMPED, FILCLI, CODCLI, FLGEST, VLRTOT, VLRFRE, VLRDES, FILPGT,"
               " CODPGT, TIPENT, FILVEN, CODVEN, FILUSU, CODUSU, FILPRE, CODPRE, SIGNAT)"
               " VALUES ('001', 'O', '00000441', '001', '000100', 'A', 0, 0, 0, '001', '000001', '1', '001',"
               " '000010', '001', '000011', '001', 1, 1)");
    db.ExecSQL("INSERT INTO KV_IOR (CODFIL, TIPPED, NUMPED, NUMITE, ORDITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDITE,"
               " VLRITE, VLRENT, FLGEST, PROMOC, FLGENC, TIPENT, FILRES, CODMUL, SIGNAT)"
               " SELECT '001', 'O', '00000441', n, n, '002', lpad((n % 20 + 1)::text, 6, '0'), '01', '01',"
               " 1 + n % 3, 10, 10, 'A', 'N', 'F', '1', '001', 0, 1 FROM generate_series(1, 100) n");
    db.ExecSQL("ANALYZE");
    TdmPedix& dm = dmPedix();
    dm.AbreQueryPedido("001", "O", "00000441");
    dm.AbreQueryItens("001", "O", "00000441", "001", "1", "001", "IOR.NUMITE", false);
    gConexao = korvel::test::PgHandle(db);
}

void ValidaRun(benchmark::State& state) {
    const TStringList autorizacoes;
    for (auto _ : state) {
        TValidacaoEstoqueRetorno r;
        gTela->ValidaEstoqueItens(autorizacoes, TfrmPedix::veItens, r);
        if (!r.Valido)
            state.SkipWithError("a position is short");
    }
}

void Consulta(const char* pSql, int pN, const char* const* pValores) {
    PGresult* r = PQexecParams(gConexao, pSql, pN, nullptr, pValores, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        std::fprintf(stderr, "%s\n", PQresultErrorMessage(r));
    PQclear(r);
}

void ValidaFloor(benchmark::State& state) {
    for (auto _ : state) {
        for (int p = 1; p <= 20; ++p) {
            char codmat[8];
            std::snprintf(codmat, sizeof codmat, "%06d", p);
            const char* celula[4] = {"002", codmat, "01", "01"};
            Consulta("SELECT COUNT(*) AS QTD FROM KV_KIT WHERE FILMAT = $1 AND CODMAT = $2 AND CODCOR = $3"
                     " AND CODTAM = $4",
                     4, celula);
            Consulta("SELECT COUNT(*) AS QTD FROM KV_KIT KIT JOIN KV_GRA GRA ON GRA.FILMAT = KIT.FILMAT"
                     " AND GRA.CODMAT = KIT.CODMAT AND GRA.CODCOR = KIT.CODCOR AND GRA.CODTAM = KIT.CODTAM"
                     " WHERE KIT.FILMAT = $1 AND KIT.CODMAT = $2 AND KIT.CODCOR = $3 AND KIT.CODTAM = $4",
                     4, celula);
            const char* saldo[6] = {"001", "002", codmat, "01", "01", "0"};
            Consulta("SELECT SALREA FROM TV_SLE WHERE CODFIL = $1 AND FILMAT = $2 AND CODMAT = $3 AND CODCOR = $4"
                     " AND TAMORI = $5 AND CODMUL = $6::integer",
                     6, saldo);
            const char* reserva[8] = {"001", "O", "00000441", "002", codmat, "01", "01", "001"};
            Consulta("SELECT COALESCE(SUM(QTDITE),0) AS RESERVA FROM KV_IOR WHERE CODFIL = $1 AND TIPPED = $2"
                     " AND NUMPED = $3 AND FILMAT = $4 AND CODMAT = $5 AND CODCOR = $6 AND CODTAM = $7"
                     " AND FLGEST = 'R' AND FILRES = $8",
                     8, reserva);
        }
    }
}

} // namespace

BENCHMARK(ValidaFloor)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(ValidaRun)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

int main(int argc, char** argv) {
    return pedix_bench::Roda(argc, argv, gTela, Prepara, "ValidaRun", "ValidaFloor", 1.3);
}
