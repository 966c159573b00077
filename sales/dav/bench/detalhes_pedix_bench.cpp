// Recomputing and storing the detail rows of a tint item against its floor, measured side by side in one run:
// ModificaDetalheItem and PersisteDetalheItem (inside a transaction, with its commit) for a tint item of ten
// detail rows whose quantity changed, against the same ten row updates of KV_IORXDET and one commit through raw
// libpq prepared statements (limit 2).
// Server: the test cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its
// env file). On a busy machine use --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true.
#include "sales/dav/KVFPEDIX.h"
#include "sales/dav/bench/PedixBench.h"

#include "platform/ui/TMappedComboBox.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kLinhas = 10;

// The cost routines of other areas are not part of the measure.
class TPedixDetalhesBench : public TfrmPedix {
public:
    void CalculaCustoEmbalagem(TDataSet&, const std::string&, const std::string&, const std::string&,
                               const std::string&, const std::string&, const std::string&,
                               const std::string&) override {}
    void CalculaMargemProjetada(TDataSet&, TDataSet*) override {}
};

TPedixDetalhesBench* gTela = nullptr;
PGconn* gConexao = nullptr;
std::vector<std::string> gSequencias;

void Exec(const char* sql) {
    PQclear(PQexec(gConexao, sql));
}

// DAV 00000018 of the demo with one tint item of a formula of ten active lines, its rows stored once.
void Prepara() {
    TDbConnection& db = dmGeral().Db;
    gConexao = db.Handle();
    db.ExecSQL("SELECT carrega_demo_dav_tintas()");
    db.ExecSQL("INSERT INTO KV_TIN (CODFIL, SEQUEN, DESMAT, SISTIN) VALUES ('001', 'B10', 'Dez linhas', 0)");
    db.ExecSQL("INSERT INTO KV_ITI (CODFIL, SEQUEN, NUMITE, TIPITI, FLGATI, FILCXS, ID_CXS, QTDITE)"
               " SELECT '001', 'B10', n, CASE WHEN n = 1 THEN 'B' ELSE 'C' END, 'T', '001',"
               " CASE WHEN n = 1 THEN 1 ELSE 2 + n % 3 END, 0.1 * n FROM generate_series(1, 10) n");
    db.ExecSQL("INSERT INTO KV_IOR (CODFIL, TIPPED, NUMPED, NUMITE, ORDITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDITE,"
               " VLRITE, VLRENT, VLRCUS, FLGEST, PROMOC, TIPENT, FILRES, CODMUL, TIPDET, SIGNAT) VALUES"
               " ('001', 'O', '00000018', 1, 1, '001', '000140', '00', 'UN', 2, 50, 50, 100, 'A', 'N', '1', '001', 0,"
               " 'T', 0)");
    db.ExecSQL("INSERT INTO KV_BSC (CODFIL, ID, FILPED, TIPPED, NUMPED, ITEPED, FLGEST, FLGORI, TIP_FORMULA, FILTIN,"
               " SEQTIN) VALUES ('001', 900, '001', 'O', '00000018', 1, 'A', 'O', 'P', '001', 'B10')");
    db.ExecSQL("ANALYZE");
    Sessao().UsuarioFilial = "001";
    Sessao().UsuarioCodigo = "000011";
    gTela->EditFilial->SetValue("001");
    gTela->FilialPrecoTela = "001";
    gTela->CodigoPrecoTela = "1";
    gTela->LeProdutoPadraoTinta();
    TdmPedix& dm = dmPedix();
    dm.AbreQueryPedido("001", "O", "00000018");
    dm.AbreQueryItens("001", "O", "00000018", "001", "1", "001", "IOR.NUMITE", false);
    TDataSet& i = dm.qr_Item;
    i.First();
    gTela->IncluirDetalheItem("001", "00000018", "O", 1, "001", "000140", "00", "UN", "001", "B10", "Dez linhas", 0, 0,
                              0, 0, 100, 50);
    db.StartTransaction();
    gTela->PersisteDetalheItem();
    db.Commit();
    TDataSet& det = dm.qr_IORXDET;
    for (det.First(); !det.Eof(); det.Next())
        gSequencias.push_back(det.FieldByName("SEQUEN").AsString());
    if (gSequencias.size() != kLinhas)
        std::fprintf(stderr, "%zu detail rows instead of %d\n", gSequencias.size(), kLinhas);
    PQclear(PQprepare(gConexao, "detalhe_qtd",
                      "UPDATE KV_IORXDET SET QTDITE = $1::numeric WHERE CODFIL = '001'"
                      " AND SEQUEN = $2",
                      2, nullptr));
}

void DetalhesRun(benchmark::State& state) {
    TdmPedix& dm = dmPedix();
    TDataSet& item = dm.qr_Item;
    TDbConnection& db = dmGeral().Db;
    double quantidade = 2;
    for (auto _ : state) {
        quantidade = quantidade == 2 ? 3 : 2;
        item.First();
        item.Edit();
        TField& qtd = item.FieldByName("QTDITE");
        qtd.SetReadOnly(false);
        qtd.SetAsFloat(quantidade);
        item.Post();
        gTela->ModificaDetalheItem("001", "00000018", "O", 1, "001", "000140", "00", "UN", "001", "B10", 0, 0, 0, 0,
                                   100, 50);
        db.StartTransaction();
        gTela->PersisteDetalheItem();
        db.Commit();
    }
    state.counters["linhas"] = dm.qr_IORXDET.RecordCount();
}

void DetalhesFloor(benchmark::State& state) {
    double quantidade = 2;
    for (auto _ : state) {
        quantidade = quantidade == 2 ? 3 : 2;
        Exec("BEGIN");
        for (size_t n = 0; n < gSequencias.size(); ++n) {
            const std::string valor = std::to_string(quantidade * 0.1 * static_cast<double>(n + 1));
            const char* valores[2] = {valor.c_str(), gSequencias[n].c_str()};
            PGresult* r = PQexecPrepared(gConexao, "detalhe_qtd", 2, valores, nullptr, nullptr, 0);
            if (PQresultStatus(r) != PGRES_COMMAND_OK)
                std::fprintf(stderr, "%s", PQresultErrorMessage(r));
            PQclear(r);
        }
        Exec("COMMIT");
    }
}

} // namespace

BENCHMARK(DetalhesFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(DetalhesRun)->Unit(benchmark::kMillisecond)->MinTime(0.5);

int main(int argc, char** argv) {
    return pedix_bench::Roda(argc, argv, gTela, Prepara, "DetalhesRun", "DetalhesFloor", 2.0);
}
