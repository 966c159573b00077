// Note numbering against its floors, measured in the same run:
// - GetProximaNota of a block of 1 on the store against the same BEGIN, UPDATE, SELECT and COMMIT through raw
//   libpq on the same database, the UPDATE and the SELECT prepared once for the connection;
// - the middleware client's GetProximaNota against the same two POSTs (session, then call) with the same bodies
//   through raw libcurl to the same loopback middleware.
// Server: a fresh database of the test cluster (start one with `scripts/pgcluster start build/ci/pg db`;
// KORVEL_PG_ENV may name its env file). Each ratio is printed at the end with its limit (1.3); repetitions are
// interleaved at random and medians compared (on a busy machine use --benchmark_repetitions=5).
#include "fiscal/edocs/vault/KVUServicoConsultaProximoCodigoGuarda.h"
#include "fiscal/middleware/KVUClientKorvelMiddlewareService.h"
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "fiscal/middleware/KVUFabricaMiddlewareDAO.h"
#include "fiscal/middleware/tests/support/MiddlewareTeste.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RatioReporter.h"
#include "shared/json/KVUAPIResult.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <libpq-fe.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

TIniGuardaLocal gLocal;
PGconn* gRaw = nullptr;
korvel::test::MiddlewareTeste* gMiddleware = nullptr;
// The bodies the client sent: the session's and the call's.
std::string gCorpoSessao, gCorpoChamada;

bool ProximaNotaServico(benchmark::State& state, TServicoConsultaProximoCodigoGuarda& s) {
    const int n = s.GetProximaNota("1", "1", 1);
    if (n <= 0) {
        state.SkipWithError("no number");
        return false;
    }
    benchmark::DoNotOptimize(n);
    return true;
}

bool Comando(const char* sql) {
    PGresult* r = PQexec(gRaw, sql);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    return ok;
}

// The counter's UPDATE and SELECT, prepared once for the raw connection.
bool PreparaRaw() {
    const char* update = "UPDATE numeronota SET numnot_ultcod = numnot_ultcod + $1::int WHERE numnot_codfil = $2 AND "
                         "numnot_codser = $3 AND numnot_confirmado = $4";
    const char* select = "SELECT numnot_ultcod - $1::int + 1 AS codigo FROM numeronota WHERE numnot_codfil = $2 AND "
                         "numnot_codser = $3 AND numnot_confirmado = $4";
    bool ok = true;
    for (const auto& [nome, sql] : {std::pair{"incrementa", update}, std::pair{"le", select}}) {
        PGresult* r = PQprepare(gRaw, nome, sql, 4, nullptr);
        ok = ok && PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
    }
    return ok;
}

bool ProximaNotaRaw(benchmark::State& state) {
    const char* v[4] = {"1", "001", "1", "T"};
    bool ok = Comando("BEGIN");
    PGresult* u = PQexecPrepared(gRaw, "incrementa", 4, v, nullptr, nullptr, 0);
    ok = ok && PQresultStatus(u) == PGRES_COMMAND_OK;
    PQclear(u);
    PGresult* s = PQexecPrepared(gRaw, "le", 4, v, nullptr, nullptr, 0);
    ok = ok && PQresultStatus(s) == PGRES_TUPLES_OK && PQntuples(s) == 1;
    if (ok)
        benchmark::DoNotOptimize(atoi(PQgetvalue(s, 0, 0)));
    PQclear(s);
    ok = Comando("COMMIT") && ok;
    if (!ok)
        state.SkipWithError(PQerrorMessage(gRaw));
    return ok;
}

bool ProximaNotaCliente(TClientKorvelMiddlewareService& cliente) {
    const auto r = cliente.GetProximaNota("001", "1", 1);
    benchmark::DoNotOptimize(r->Conteudo().Int);
    return true;
}

size_t Recebe(char* dados, size_t tamanho, size_t n, void* destino) {
    static_cast<std::string*>(destino)->append(dados, tamanho * n);
    return tamanho * n;
}

// One POST as the middleware client makes it: a handle of its own, basic authentication, no proxy.
bool Posta(const std::string& url, const std::string& corpo, std::string& resposta) {
    CURL* h = curl_easy_init();
    curl_slist* cabecalhos = curl_slist_append(nullptr, "Content-Type: application/json;charset=UTF-8");
    resposta.clear();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, corpo.data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(corpo.size()));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, cabecalhos);
    curl_easy_setopt(h, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(h, CURLOPT_USERNAME, "korvel");
    curl_easy_setopt(h, CURLOPT_PASSWORD, TConfiguracaoFiscora::Atual()->MiddlewareSenha().c_str());
    curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Recebe);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &resposta);
    const bool ok = curl_easy_perform(h) == CURLE_OK;
    curl_slist_free_all(cabecalhos);
    curl_easy_cleanup(h);
    return ok;
}

bool ProximaNotaCurl(benchmark::State& state) {
    const std::string sessao = gMiddleware->Endereco() + "TConexaoAPI/ConectaMiddleware";
    const std::string chamada = gMiddleware->Endereco() + "TNFeAPI/GetProximaNota";
    std::string resposta;
    if (!Posta(sessao, gCorpoSessao, resposta) || !Posta(chamada, gCorpoChamada, resposta)) {
        state.SkipWithError("POST failed");
        return false;
    }
    benchmark::DoNotOptimize(resposta.size());
    return true;
}

// Each side runs the other before each of its calls.
void GetProximaNotaServico(benchmark::State& state) {
    TServicoConsultaProximoCodigoGuarda s(nullptr, &gLocal);
    korvel::test::RunPaired(
        state, [&] { return ProximaNotaServico(state, s); }, [&] { return ProximaNotaRaw(state); });
}

void GetProximaNotaRaw(benchmark::State& state) {
    TServicoConsultaProximoCodigoGuarda s(nullptr, &gLocal);
    korvel::test::RunPaired(
        state, [&] { return ProximaNotaRaw(state); }, [&] { return ProximaNotaServico(state, s); });
}

void GetProximaNotaCliente(benchmark::State& state) {
    TClientKorvelMiddlewareService cliente(gMiddleware->Dados());
    korvel::test::RunPaired(
        state, [&] { return ProximaNotaCliente(cliente); }, [&] { return ProximaNotaCurl(state); });
}

void GetProximaNotaCurl(benchmark::State& state) {
    TClientKorvelMiddlewareService cliente(gMiddleware->Dados());
    korvel::test::RunPaired(
        state, [&] { return ProximaNotaCurl(state); }, [&] { return ProximaNotaCliente(cliente); });
}

} // namespace

// Timed by the wall clock: most of a call is waiting for the peer, so CPU time would stretch every run.
BENCHMARK(GetProximaNotaRaw)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(GetProximaNotaServico)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(GetProximaNotaCurl)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(GetProximaNotaCliente)->Unit(benchmark::kMicrosecond)->UseManualTime();

int main(int argc, char** argv) {
    korvel::test::InterleaveRepetitions(argc, argv);
    benchmark::Initialize(&argc, argv);
    korvel::test::PgTestDatabase scratch(korvel::test::PgTestTemplate::Empty);
    gLocal.host = scratch.Host() + ":" + scratch.Port();
    gLocal.database = scratch.Name();
    gLocal.usuario = scratch.User();
    {
        auto loja = TFabricaMiddlewareDAO::NewConexao(bdPostGreSQL, gLocal.host, gLocal.database, gLocal.usuario, "");
        TFabricaMiddlewareDAO::GetBaseDAO(loja->TransacaoBancoDAO())->MigraBase();
        TServicoConsultaProximoCodigoGuarda s(loja.get(), &gLocal);
        loja->StartTransaction();
        if (s.SetProximaNota("1", "1", 1).Tipo != tfOk) {
            std::fprintf(stderr, "counter not set\n");
            return 1;
        }
        loja->Commit();
    }
    gRaw = PQconnectdb(scratch.ConnInfo().c_str());
    if (PQstatus(gRaw) != CONNECTION_OK || !PreparaRaw()) {
        std::fprintf(stderr, "%s", PQerrorMessage(gRaw));
        return 1;
    }

    korvel::test::MiddlewareTeste::UsaConfiguracaoDeTeste();
    korvel::test::MiddlewareTeste middleware;
    middleware.Responde("GetProximaNota", [](const TJSONValue&) { return korvel::test::MiddlewareTeste::Ok(101); });
    gMiddleware = &middleware;
    // The raw POSTs send what the client sent.
    TClientKorvelMiddlewareService(middleware.Dados()).GetProximaNota("001", "1", 1);
    const auto pedidos = middleware.Servidor().Requests();
    if (pedidos.size() != 2) {
        std::fprintf(stderr, "the client made %zu requests\n", pedidos.size());
        return 1;
    }
    gCorpoSessao = pedidos[0].Body;
    gCorpoChamada = pedidos[1].Body;

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const struct {
        const char* run;
        const char* floor;
    } pares[] = {{"GetProximaNotaServico", "GetProximaNotaRaw"}, {"GetProximaNotaCliente", "GetProximaNotaCurl"}};
    for (const auto& p : pares)
        if (const double r = reporter.Ratio(p.run, p.floor); r >= 0)
            std::printf("%s %.3f x floor (limit 1.30) %s\n", p.run, r, r <= 1.3 ? "ok" : "OVER");
    PQfinish(gRaw);
    benchmark::Shutdown();
    return 0;
}
