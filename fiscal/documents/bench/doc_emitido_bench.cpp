// PersisteDocumentoEmitido of a 50-item NF-e (savepoint, existence check, feature look-ups, header, items, salesman,
// customer), each in a transaction rolled back so that every iteration writes the same document, against its floor:
// the writer's statements with their parameter types through raw libpq, each prepared once (PQprepare) and run per
// row (PQexecPrepared), the values being those the writer sent in a first run. Server: a fresh database of the test
// cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its env file). The
// ratio run / floor is printed at the end with its limit (1.5); the two sides take turns inside each repetition, on one
// session.
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/documents/KVUDocEmitidoSaveDAO.h"
#include "fiscal/documents/tests/support/DocumentosTeste.h"
#include "platform/db/StatementObserver.h"
#include "platform/testsupport/PgHandle.h"
#include "platform/testsupport/RatioReporter.h"
#include "platform/testsupport/RawQueryFloor.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int Itens = 50;

TConexaoLojaneBancoDAO* gCon = nullptr;
TDocEmitidoSaveDAO* gDAO = nullptr;
korvel::test::TDocumentoTeste* gDoc = nullptr;
PGconn* gRaw = nullptr;
std::vector<TStatementSent> gEnviados;

// One row's values as the server stored them, in the statement's column order.
using TLinha = std::vector<std::string>;
TLinha gVenda, gVendedor;
std::vector<TLinha> gItens;
std::vector<bool> gNulosVenda, gNulosVendedor;
std::vector<std::vector<bool>> gNulosItens;

bool Executa(benchmark::State& state, PGresult* r) {
    const ExecStatusType s = PQresultStatus(r);
    const bool ok = s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
    if (!ok)
        state.SkipWithError(PQresultErrorMessage(r));
    PQclear(r);
    return ok;
}

bool Insere(benchmark::State& state, const char* nome, const TLinha& linha, const std::vector<bool>& nulo) {
    std::vector<const char*> valores;
    for (size_t i = 0; i < linha.size(); ++i)
        valores.push_back(nulo[i] ? nullptr : linha[i].c_str());
    return Executa(state,
                   PQexecPrepared(gRaw, nome, static_cast<int>(valores.size()), valores.data(), nullptr, nullptr, 0));
}

bool PreparaRaw() {
    // The writer's own statements with their parameter types, as the first run sent them.
    const std::pair<const char*, const char*> nomes[] = {{"existe", "SELECT COUNT(*) AS QTD FROM KV_VEN"},
                                                         {"funcionalidade", "SELECT COUNT(*) AS QTD FROM KV_FUN"},
                                                         {"venda", "INSERT INTO KV_VEN"},
                                                         {"item", "INSERT INTO KV_IVE"},
                                                         {"vendedor", "INSERT INTO KV_VDD"},
                                                         {"cliente", "UPDATE KV_CLI"}};
    for (const auto& [nome, inicio] : nomes) {
        const auto it = std::find_if(gEnviados.begin(), gEnviados.end(),
                                     [&](const TStatementSent& e) { return e.Sql.starts_with(inicio); });
        if (it == gEnviados.end())
            return false;
        if (!korvel::test::PrepareSent(gRaw, nome, *it))
            return false;
    }

    // The rows' values as the first run sent them; its rows are then removed.
    for (const TStatementSent& e : gEnviados) {
        TLinha linha;
        std::vector<bool> nulo;
        for (const auto& v : e.Values) {
            linha.push_back(v.value_or(std::string()));
            nulo.push_back(!v);
        }
        if (e.Sql.starts_with("INSERT INTO KV_VEN")) {
            gVenda = std::move(linha);
            gNulosVenda = std::move(nulo);
        } else if (e.Sql.starts_with("INSERT INTO KV_IVE")) {
            gItens.push_back(std::move(linha));
            gNulosItens.push_back(std::move(nulo));
        } else if (e.Sql.starts_with("INSERT INTO KV_VDD")) {
            gVendedor = std::move(linha);
            gNulosVendedor = std::move(nulo);
        }
    }
    PQclear(PQexec(gRaw, "DELETE FROM KV_VDD; DELETE FROM KV_IVE; DELETE FROM KV_VEN"));
    return true;
}

bool GravaUmaVez(benchmark::State& state) {
    static const char* existe[] = {"001", "1 ", "001", "   456", "0"};
    static const char* funcionalidade[] = {"ICMSEFET%"};
    static const char* cliente[] = {"001", "    77"};
    PQclear(PQexec(gRaw, "BEGIN"));
    bool ok = Executa(state, PQexec(gRaw, "SAVEPOINT kv_bench")) &&
              Executa(state, PQexecPrepared(gRaw, "existe", 5, existe, nullptr, nullptr, 0)) &&
              Executa(state, PQexecPrepared(gRaw, "funcionalidade", 1, funcionalidade, nullptr, nullptr, 0)) &&
              Insere(state, "venda", gVenda, gNulosVenda);
    for (size_t i = 0; ok && i < gItens.size(); ++i)
        ok = Executa(state, PQexecPrepared(gRaw, "funcionalidade", 1, funcionalidade, nullptr, nullptr, 0)) &&
             Insere(state, "item", gItens[i], gNulosItens[i]);
    ok = ok && Insere(state, "vendedor", gVendedor, gNulosVendedor) &&
         Executa(state, PQexecPrepared(gRaw, "cliente", 2, cliente, nullptr, nullptr, 0)) &&
         Executa(state, PQexec(gRaw, "RELEASE SAVEPOINT kv_bench"));
    PQclear(PQexec(gRaw, "ROLLBACK"));
    return ok;
}

bool PersisteUmaVez(benchmark::State& state) {
    gCon->StartTransaction();
    const TRetorno r = gDAO->PersisteDocumentoEmitido(*gDoc->Doc, &gDoc->Configuracoes, nullptr, false);
    gCon->Rollback();
    if (r.Tipo != tfOk) {
        state.SkipWithError(r.Mensagem.c_str());
        return false;
    }
    return true;
}

// Rolled-back inserts leave dead rows and index entries that later inserts of the same keys walk until a vacuum
// comes; each call starts on tables vacuumed untimed, so that neither side meets the other's leftovers.
void Limpa() {
    for (const char* tabela : {"KV_VEN", "KV_IVE", "KV_VDD"})
        PQclear(PQexec(gRaw, (std::string("VACUUM ") + tabela).c_str()));
}

void GravaRaw(benchmark::State& state) {
    korvel::test::RunPaired(state, {Limpa, [&] { return GravaUmaVez(state); }},
                            {Limpa, [&] { return PersisteUmaVez(state); }});
}

void PersisteDocumentoEmitido(benchmark::State& state) {
    korvel::test::RunPaired(state, {Limpa, [&] { return PersisteUmaVez(state); }},
                            {Limpa, [&] { return GravaUmaVez(state); }});
}

} // namespace

BENCHMARK(GravaRaw)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PersisteDocumentoEmitido)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    korvel::test::InterleaveRepetitions(argc, argv);
    benchmark::Initialize(&argc, argv);
    korvel::test::PreparaAmbienteDocumentos();
    korvel::test::DaoTestDatabase d;
    korvel::test::CadastroDocumentos(d);
    d.Exec("ANALYZE");
    auto con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
    auto dao = TFabricaLojaneDAO::GetDocEmitidoEletronicoSaveDAO(con.get(), TEnumModeloDocumento::mdNFe);
    auto documento = korvel::test::NovaNFeImportacao(Itens);
    gCon = con.get();
    gDAO = dao.get();
    gDoc = documento.get();
    // The floor runs on the writer's own session, so that both sides meet the same server process.
    gRaw = korvel::test::PgHandle(con->Conn());
    if (!gRaw) {
        std::fprintf(stderr, "no libpq session\n");
        return 1;
    }
    // A first run stores the rows whose values the floor sends, and fixes the document's sequence.
    SetStatementValuesObserver(*con->Conn(), [](const TStatementSent& s) { gEnviados.push_back(s); });
    const TRetorno primeira = dao->PersisteDocumentoEmitido(*documento->Doc, &documento->Configuracoes, nullptr, false);
    SetStatementValuesObserver(*con->Conn(), {});
    if (primeira.Tipo != tfOk) {
        std::fprintf(stderr, "%s\n", primeira.Mensagem.c_str());
        return 1;
    }
    if (!PreparaRaw())
        return 1;

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double r = reporter.Ratio("PersisteDocumentoEmitido", "GravaRaw"); r >= 0)
        std::printf("PersisteDocumentoEmitido %.3f x floor (limit 1.50) %s\n", r, r <= 1.5 ? "ok" : "OVER");
    dao.reset();
    con.reset();
    korvel::test::LiberaAmbienteDocumentos();
    benchmark::Shutdown();
    return 0;
}
