// Storing a new vault row with GravaGuarda by key (look-up, sequence, insert through the lock and change-log
// triggers, commit) against its floor: one insert of the same row and its commit through raw PQexecParams.
// Server: a fresh database of the test cluster (start one with `scripts/pgcluster start build/ci/pg db`;
// KORVEL_PG_ENV may name its env file). The ratio run / floor is printed at the end with its limit (3.0);
// on a busy machine use --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true (medians).
#include "fiscal/middleware/KVUFabricaMiddlewareDAO.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

TConexaoMiddlewareBancoDAO* gLoja = nullptr;
PGconn* gRaw = nullptr;
// Document numbers go on across the runs the library makes of each benchmark, so every row is new.
int gNumnot = 0;

const char* const kXml = "<NFe><infNFe Id=\"NFe35260111222333000181650010000000011000000010\"><ide><cUF>35</cUF>"
                         "<natOp>VENDA</natOp><mod>65</mod><serie>1</serie></ide></infNFe></NFe>";

std::unique_ptr<TGuarda> Nota(int numnot) {
    auto g = std::make_unique<TGuarda>();
    g->CNPJ = "11222333000181";
    g->SetCodfil("001");
    g->SetNumecf("5");
    g->SetCodser("1");
    g->Numnot = numnot;
    g->ModeloFiscal = TEnumModeloDocumento::mdNFCe;
    g->Operacao = TEnumOperacaoGuarda::ogVenda;
    g->XMLSefaz = kXml;
    g->Mensagem = "Autorizado o uso da NF-e";
    g->ChaveAcesso = "35260111222333000181650010000000011000000010";
    return g;
}

void GravaGuardaPorChave(benchmark::State& state) {
    auto dao = TFabricaMiddlewareDAO::GetGuardaDAO(gLoja->TransacaoBancoDAO());
    for (auto _ : state) {
        auto g = Nota(++gNumnot);
        TRetorno r = dao->GravaGuarda(g->Codfil(), g->Numecf(), g->Codser(), g->Numnot, g.get());
        if (r.Tipo != tfOk) {
            state.SkipWithError(r.Mensagem.c_str());
            break;
        }
    }
}

// The same row's insert, committed on its own, with the values the DAO sends.
void InsertCommitRaw(benchmark::State& state) {
    const char* sql =
        "INSERT INTO guarda (gua_id, gua_cnpj, gua_numecf, gua_codser, gua_numnot, gua_codfil, gua_xml, gua_msg,"
        " gua_situacao, gua_modfis, gua_operacao, gua_chavea, gua_msgjson, gua_export, gua_propria, gua_imprimiu,"
        " gua_mensageria, gua_impressaoautomatica, gua_exptabfis)"
        " VALUES (nextval('sq_gua_id'), $1, $2, $3, $4::int, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15,"
        " $16::int, $17, $18)";
    const std::string msgjson = R"({"CodigoDeRetornoSAT":0,"MensagemDeRetornoSAT":"","CodigoDeErroSAT":0,)"
                                R"("MensagemDeErroSAT":"","MensagemSistemaSAT":""})";
    for (auto _ : state) {
        const std::string n = std::to_string(++gNumnot);
        const char* v[18] = {"11222333000181",
                             "6",
                             "1",
                             n.c_str(),
                             "001",
                             kXml,
                             "Autorizado o uso da NF-e",
                             "N",
                             "65",
                             "V",
                             "35260111222333000181650010000000011000000010",
                             msgjson.c_str(),
                             "F",
                             "T",
                             "F",
                             "0",
                             "T",
                             "F"};
        PGresult* r = PQexecParams(gRaw, sql, 18, nullptr, v, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            state.SkipWithError(PQresultErrorMessage(r));
            PQclear(r);
            break;
        }
        PQclear(r);
    }
}

} // namespace

BENCHMARK(InsertCommitRaw)->Unit(benchmark::kMicrosecond);
BENCHMARK(GravaGuardaPorChave)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    korvel::test::PgTestDatabase scratch(korvel::test::PgTestTemplate::Empty);
    auto loja = TFabricaMiddlewareDAO::NewConexao(bdPostGreSQL, scratch.Host() + ":" + scratch.Port(), scratch.Name(),
                                                  scratch.User(), "");
    TFabricaMiddlewareDAO::GetBaseDAO(loja->TransacaoBancoDAO())->MigraBase();
    gLoja = loja.get();
    gRaw = PQconnectdb(scratch.ConnInfo().c_str());
    if (PQstatus(gRaw) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(gRaw));
        return 1;
    }

    // The vault of a store in use: rows of another branch, analysed, so that the statements prepared by the
    // first write are planned on the table's statistics instead of those of an empty table (whose plan
    // would scan every row of the series until autovacuum analyses the table, some time into the run).
    PGresult* seed =
        PQexec(gRaw, "INSERT INTO guarda (gua_id, gua_cnpj, gua_numecf, gua_codser, gua_numnot, gua_codfil,"
                     " gua_xml, gua_msg, gua_situacao, gua_modfis, gua_operacao, gua_chavea)"
                     " SELECT nextval('sq_gua_id'), '11222333000262', '7', '1', n, '002', '<NFe/>',"
                     " 'Autorizado o uso da NF-e', '1', '65', 'V', '' FROM generate_series(1, 20000) n;"
                     " ANALYZE guarda");
    if (PQresultStatus(seed) != PGRES_COMMAND_OK) {
        std::fprintf(stderr, "%s", PQresultErrorMessage(seed));
        return 1;
    }
    PQclear(seed);

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double r = reporter.Ratio("GravaGuardaPorChave", "InsertCommitRaw"); r >= 0) {
        std::printf("GravaGuardaPorChave %.3f x floor (limit 3.00) %s\n", r, r <= 3.0 ? "ok" : "OVER");
    }
    PQfinish(gRaw);
    loja.reset();
    benchmark::Shutdown();
    return 0;
}
