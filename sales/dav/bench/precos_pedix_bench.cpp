// Repricing of a DAV against its floor, measured side by side in one run: AtualizaTodosPrecos over 100 items,
// a third of them under a promotion with a quota, against the same promotion statements and quota counts run
// through raw libpq (limit 1.5).
// Server: the test cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its
// env file). On a busy machine use --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true.
#include "platform/db/SqlScanner.h"
#include "platform/testsupport/PgHandle.h"
#include "sales/dav/KVFPEDIX.h"
#include "sales/dav/bench/PedixBench.h"
#include "sales/shell/ConfiguracaoEstacao.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Costs and agreements belong to their own area; the pricing runs alone.
class TPedixBench : public TfrmPedix {
public:
    void CalculaMargemProjetada(TDataSet&, TDataSet*) override {}
    void AplicaAcordoComercial(TDataSet&, TDataSet&) override {}
};

TPedixBench* gTela = nullptr;
PGconn* gConexao = nullptr;

// A statement of the screen with its values, for libpq.
struct TComando {
    std::string Sql;
    std::vector<std::string> Nomes;
};

TComando Positional(TDbDataSet& q) {
    const TParsedSql p = ParseSqlParams(q.SQL().Text());
    return {p.Text, p.Names};
}

struct TItemBench {
    std::string CodMat;
    bool Cota;
};

TComando gPromocao, gVendida;
std::vector<TItemBench> gItens;

void Prepara() {
    gConexao = korvel::test::PgHandle(dmGeral().Db);
    dmGeral().Db.ExecSQL("SELECT gera_catalogo_dav(10000)");
    dmGeral().Db.ExecSQL("UPDATE KV_PRE SET SEQUEN = CODMAT || CODCOR || CODTAM WHERE FILMAT = '002'");
    dmGeral().Db.ExecSQL(
        "INSERT INTO KV_ORC (CODFIL, TIPPED, NUMPED, FILCLI, CODCLI, FLGEST, FILPGT, CODPGT, TIPENT,"
        " FILVEN, CODVEN, FILUSU, CODUSU, FILPRE, CODPRE, SIGNAT)"
        " SELECT '001', 'O', n, '001', '000100', 'A', '001', '000001', '1', '001', '000010', '001', '000011',"
        " '001', 1, 1 FROM (VALUES ('00000100'), ('00000200')) AS d (n)");
    // Every third product of the DAV has a promotion with a quota, part of it taken by other DAVs.
    dmGeral().Db.ExecSQL(
        "INSERT INTO KV_CPM (CODFIL, SEQUEN, FILMAT, CODMAT, CODCOR, CODTAM, DATINI, DATFIM, PRECPM, FILPRE, SEQPRE,"
        " QTDCPM) SELECT '001', 'B' || n, '002', lpad(n::text, 6, '0'), '01', '01', TRUNC(AGORA()) - 3,"
        " TRUNC(AGORA()) + 3, 9, '001', lpad(n::text, 6, '0') || '0101', 1000"
        " FROM generate_series(3, 100, 3) n");
    dmGeral().Db.ExecSQL(
        "INSERT INTO KV_IOR (CODFIL, TIPPED, NUMPED, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDITE, FLGEST, PROMOC,"
        " DATINC) SELECT '001', 'O', '00000200', n, '002', lpad(n::text, 6, '0'), '01', '01', 2, 'R', 'Q',"
        " localtimestamp(0) FROM generate_series(3, 100, 3) n");
    dmGeral().Db.ExecSQL(
        "INSERT INTO KV_IOR (CODFIL, TIPPED, NUMPED, NUMITE, ORDITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDITE,"
        " VLRITE, VLRENT, FLGEST, PROMOC, FLGENC, TIPENT, FILRES, CODMUL, SIGNAT)"
        " SELECT '001', 'O', '00000100', n, n, '002', lpad(n::text, 6, '0'), '01', '01', 1 + n % 3, 10, 11, 'A', 'N',"
        " 'F', '1', '001', 0, 1 FROM generate_series(1, 100) n");
    dmGeral().Db.ExecSQL("ANALYZE");
    DefineConfig("Preco", "FilialPreco", std::string("001"));
    DefineConfig("Preco", "CodigoPreco", std::string("1"));
    TdmPedix& dm = dmPedix();
    dm.qr_TabPre.Close();
    dm.qr_TabPre.ParamByName("CODFIL").SetAsString("001");
    dm.qr_TabPre.Open();
    dm.AbreQueryPedido("001", "O", "00000100");
    dm.AbreQueryItens("001", "O", "00000100", "001", "1", "001", "IOR.NUMITE", false);
    for (int n = 1; n <= 100; ++n)
        gItens.push_back({std::string(6 - std::to_string(n).size(), '0') + std::to_string(n), n % 3 == 0});
    // The statements the screen runs, with their parameters made positional.
    gTela->Precos.CarregaQueryPromocao("002", "000003", "01", "01", "001", "1", "001", "000001", "", "", dm.qr_Promocao,
                                       "001", 1);
    gPromocao = Positional(dm.qr_Promocao);
    gTela->Precos.QuantidadeVendidaPromocao("002", "000003", "01", "01", TDateTime(Date() - 3), "001", "00000100", "O",
                                            3, "", "", false);
    gVendida = Positional(dm.qr_TotVndCpm);
}

void RepricingRun(benchmark::State& state) {
    for (auto _ : state)
        gTela->AtualizaTodosPrecos("PRECOV", false, true);
    state.counters["itens"] = dmPedix().qr_Item.RecordCount();
}

// Runs a statement with the named values; the rows are read as the screen reads its first one.
double Executa(const TComando& c, const std::map<std::string, std::string>& valores, const char* pCampo) {
    std::vector<const char*> v;
    for (const std::string& nome : c.Nomes) {
        const auto i = valores.find(nome);
        v.push_back(i == valores.end() ? nullptr : i->second.c_str());
    }
    PGresult* r =
        PQexecParams(gConexao, c.Sql.c_str(), static_cast<int>(v.size()), nullptr, v.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        std::fprintf(stderr, "%s", PQresultErrorMessage(r));
    double lido = 0;
    if (PQntuples(r) > 0) {
        const int coluna = PQfnumber(r, pCampo);
        for (int f = 0; f < PQnfields(r); ++f)
            benchmark::DoNotOptimize(PQgetvalue(r, 0, f));
        lido = coluna >= 0 ? std::atof(PQgetvalue(r, 0, coluna)) : 0;
    }
    PQclear(r);
    return lido;
}

void RepricingFloor(benchmark::State& state) {
    std::map<std::string, std::string> valores = {
        {"CODCOR", "01"},     {"CODTAM", "01"},       {"FILPRE", "001"}, {"CODPRE", "1"},   {"FILPGT", "001"},
        {"CODPGT", "000001"}, {"FILPRO", "001"},      {"CODFIL", "001"}, {"FILMAT", "002"}, {"QUANTIDADE", "2"},
        {"DESDE", ""},        {"NUMPED", "00000100"}, {"TIPPED", "O"},   {"NUMITE", "1"}};
    for (auto _ : state) {
        int numite = 0;
        for (const TItemBench& i : gItens) {
            valores["CODMAT"] = i.CodMat;
            valores["NUMITE"] = std::to_string(++numite);
            Executa(gPromocao, valores, "PROMOC");
            if (i.Cota) {
                valores["DESDE"] = "2000-01-01 00:00:00";
                benchmark::DoNotOptimize(Executa(gVendida, valores, "QTDMOV"));
            }
        }
    }
}

} // namespace

BENCHMARK(RepricingFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(RepricingRun)->Unit(benchmark::kMillisecond)->MinTime(0.5);

int main(int argc, char** argv) {
    return pedix_bench::Roda(argc, argv, gTela, Prepara, "RepricingRun", "RepricingFloor", 1.5);
}
