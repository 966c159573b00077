// PersisteVinculoDAV of a partial sale (3 of 10 units: the item marked sold, read back, rewritten with its part,
// the rest numbered, given a counter and inserted, the header marked), each in a transaction rolled back so that
// every iteration splits the same item, against its floor: one single-row insert of KV_IOR committed on its own
// (autocommit) through raw PQexecParams. Server: a fresh database of the test cluster (start one with
// `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its env file). The ratio run / floor is printed
// at the end with its limit (10.0); on a busy machine use --benchmark_repetitions=5 (medians).
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/dataaccess/KVUOrcamentoDAO.h"
#include "platform/testsupport/RatioReporter.h"
#include "shared/dao/tests/support/DaoTestDatabase.h"
#include "shared/domain/KVUCupomFiscal.h"
#include "shared/domain/KVUDocEmitidoItem.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

TConexaoLojaneBancoDAO* gCon = nullptr;
TOrcamentoDAO* gDAO = nullptr;
PGconn* gRaw = nullptr;

constexpr const char* Cadastro = R"(
INSERT INTO td_fil (codfil, ufloja, regesp, codcid) VALUES ('001', 'SP', 0, '3550308');
INSERT INTO kv_cfg (ckpapredec, oricre) VALUES (2, 'O');
INSERT INTO td_med (codtab, unimed, medati, desmed) VALUES (1, 'UN', 'T', 'Unidade');
INSERT INTO kv_pro (filmat, codmat, desmat, tippro, codfps) VALUES ('001', '   10', 'Parafuso', 0, '00');
INSERT INTO kv_gra (filmat, codmat, codcor, codtam, sequen, unidad) VALUES ('001', '   10', '1', '1', '0000000001', 1);
INSERT INTO kv_cod (filcod, codtab, ultcod) VALUES ('001', 'CRE', 0);
INSERT INTO kv_orc (codfil, tipped, numped, flgest, aprova, aprcli) VALUES ('001', 'O', '00000001', 'A', 'A', '1');
INSERT INTO kv_orc (codfil, tipped, numped, flgest, aprova, aprcli) VALUES ('001', 'O', '00000002', 'A', 'A', '1');
INSERT INTO kv_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, qtdite, vlrite, descon,
                    vlrpgt, vlrcus, flgest, tipent, qtdent, codmul, icmtip)
     VALUES ('001', 'O', '00000001', 1, 1, '001', '   10', '1', '1', 10, 10, -5, 100, 95, 'A', '0', 0, 0, '0');
)";

// Item numbers go on across the library's repeated runs of the benchmark.
int gNumite = 0;

void InsereItemRaw(benchmark::State& state) {
    for (auto _ : state) {
        const std::string numero = std::to_string(++gNumite);
        const char* valores[] = {numero.c_str()};
        PGresult* r = PQexecParams(gRaw,
                                   "INSERT INTO kv_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor,"
                                   " codtam, qtdite, vlrite, flgest) VALUES ('001', 'O', '00000002', $1::integer,"
                                   " $1::integer, '001', '   10', '1', '1', 7, 10, 'A')",
                                   1, nullptr, valores, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            state.SkipWithError(PQresultErrorMessage(r));
        PQclear(r);
    }
}

void PersisteVinculoDAV(benchmark::State& state) {
    TCupomFiscal cupom{Variant(std::string("0010000001234"))};
    cupom.Chave = "0010000001234";
    cupom.Filial = "001";
    cupom.Sequen = "0000001234";
    cupom.NumeroECF = "003";
    cupom.Coo = 4321;
    TDocEmitidoItem venda("00100000012341", &cupom);
    venda.NumeroItem = 1;
    venda.Quantidade = Currency(3);
    venda.OrcamentoItemVinculado = std::make_unique<TOrcamentoItemVinculado>();
    venda.OrcamentoItemVinculado->FilialPedido = "001";
    venda.OrcamentoItemVinculado->TipoPedido = TEnumTipoPedido::tpDAV;
    venda.OrcamentoItemVinculado->SetNumeroPedido("1");
    venda.OrcamentoItemVinculado->Item = 1;
    for (auto _ : state) {
        gCon->Conn()->StartTransaction();
        const TRetorno r = gDAO->PersisteVinculoDAV(venda);
        gCon->Conn()->Rollback();
        if (r.Tipo != tfOk) {
            state.SkipWithError(r.Mensagem.c_str());
            break;
        }
    }
}

} // namespace

BENCHMARK(InsereItemRaw)->Unit(benchmark::kMicrosecond);
BENCHMARK(PersisteVinculoDAV)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    korvel::test::DaoTestDatabase d;
    d.Exec(Cadastro);
    d.Exec("ANALYZE");
    auto con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
    auto dao = TFabricaLojaneDAO::NewOrcamento(con.get());
    gCon = con.get();
    gDAO = dao.get();
    gRaw = PQconnectdb(d.db.ConnInfo().c_str());
    if (PQstatus(gRaw) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(gRaw));
        return 1;
    }
    PQclear(PQexec(gRaw, "SET search_path = public, dialeto, oracle, pg_catalog"));

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double r = reporter.Ratio("PersisteVinculoDAV", "InsereItemRaw"); r >= 0)
        std::printf("PersisteVinculoDAV %.3f x floor (limit 10.00) %s\n", r, r <= 10.0 ? "ok" : "OVER");
    PQfinish(gRaw);
    dao.reset();
    con.reset();
    benchmark::Shutdown();
    return 0;
}
