// PersisteDocumentoEmitido of a 50-item NF-e (savepoint, existence check, feature look-ups, header, items, salesman,
// customer), each in a transaction rolled back so that every iteration writes the same document, against its floor:
// the same statements with the same parameters through raw libpq, each prepared once (PQprepare) and run per row
// (PQexecPrepared), the values being those the writer stored in a first run. Server: a fresh database of the test
// cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its env file). The
// ratio run / floor is printed at the end with its limit (1.5); the repetitions of the two run interleaved in random
// order, so that both meet the same load (medians are compared).
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/documents/KVUDocEmitidoSaveDAO.h"
#include "fiscal/documents/KVUDocEmitidoSaveDAO_colunas.h"
#include "fiscal/documents/tests/support/DocumentosTeste.h"
#include "platform/testsupport/RatioBenchmark.h"
#include "platform/testsupport/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Itens = 50;

TConexaoLojaneBancoDAO* gCon = nullptr;
TDocEmitidoSaveDAO* gDAO = nullptr;
korvel::test::TDocumentoTeste* gDoc = nullptr;
PGconn* gRaw = nullptr;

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

std::string Posicional(const std::string& pTabela, const std::string& pColunas, int n) {
    std::string valores;
    for (int i = 1; i <= n; ++i)
        valores += (i > 1 ? ", $" : "$") + std::to_string(i);
    return "INSERT INTO " + pTabela + " (" + pColunas + ") VALUES (" + valores + ")";
}

// The stored row read back as text, NULLs kept.
void Le(PGconn* c, const std::string& sql, std::vector<TLinha>& linhas, std::vector<std::vector<bool>>& nulos) {
    PGresult* r = PQexec(c, sql.c_str());
    for (int i = 0; i < PQntuples(r); ++i) {
        TLinha linha;
        std::vector<bool> nulo;
        for (int j = 0; j < PQnfields(r); ++j) {
            linha.emplace_back(PQgetvalue(r, i, j));
            nulo.push_back(PQgetisnull(r, i, j));
        }
        linhas.push_back(std::move(linha));
        nulos.push_back(std::move(nulo));
    }
    PQclear(r);
}

bool Insere(benchmark::State& state, const char* nome, const TLinha& linha, const std::vector<bool>& nulo) {
    std::vector<const char*> valores;
    for (size_t i = 0; i < linha.size(); ++i)
        valores.push_back(nulo[i] ? nullptr : linha[i].c_str());
    return Executa(state,
                   PQexecPrepared(gRaw, nome, static_cast<int>(valores.size()), valores.data(), nullptr, nullptr, 0));
}

void PreparaRaw() {
    using namespace docemitidosave;
    const std::string ven = ListaColunas(ColunasVenda()), ive = ListaColunas(ColunasItem(false));
    const char* vdd = "CODFIL, FILVEN, SEQVEN, FILVDD, CODVDD, TIPVDD, VLRBAS";
    PQclear(PQprepare(gRaw, "existe",
                      "SELECT COUNT(*) AS QTD FROM KV_VEN WHERE CODFIL = $1 AND CODSER = $2 AND NUMECF = $3 AND "
                      "NUMNOT = $4 AND CNT_RO = $5",
                      5, nullptr));
    PQclear(PQprepare(gRaw, "funcionalidade", "SELECT COUNT(*) AS QTD FROM KV_FUN WHERE NOMFUN LIKE $1", 1, nullptr));
    PQclear(PQprepare(gRaw, "venda", Posicional("KV_VEN", ven, static_cast<int>(ColunasVenda().size())).c_str(), 0,
                      nullptr));
    PQclear(PQprepare(gRaw, "item", Posicional("KV_IVE", ive, static_cast<int>(ColunasItem(false).size())).c_str(), 0,
                      nullptr));
    PQclear(PQprepare(gRaw, "vendedor", Posicional("KV_VDD", vdd, 7).c_str(), 0, nullptr));
    PQclear(
        PQprepare(gRaw, "cliente", "UPDATE KV_CLI SET ULTCOM = Agora() WHERE FILCLI = $1 AND CODCLI = $2", 2, nullptr));

    // The rows of a first run, then removed.
    std::vector<TLinha> linhas;
    std::vector<std::vector<bool>> nulos;
    Le(gRaw, "SELECT " + ven + " FROM KV_VEN", linhas, nulos);
    gVenda = linhas.at(0);
    gNulosVenda = nulos.at(0);
    Le(gRaw, "SELECT " + ive + " FROM KV_IVE ORDER BY NUMITE", gItens, gNulosItens);
    linhas.clear();
    nulos.clear();
    Le(gRaw, std::string("SELECT ") + vdd + " FROM KV_VDD", linhas, nulos);
    gVendedor = linhas.at(0);
    gNulosVendedor = nulos.at(0);
    PQclear(PQexec(gRaw, "DELETE FROM KV_VDD; DELETE FROM KV_IVE; DELETE FROM KV_VEN"));
}

void GravaRaw(benchmark::State& state) {
    const char* existe[] = {"001", "1 ", "001", "   456", "0"};
    const char* funcionalidade[] = {"ICMSEFET%"};
    const char* cliente[] = {"001", "    77"};
    for (auto _ : state) {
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
        if (!ok)
            break;
    }
}

void PersisteDocumentoEmitido(benchmark::State& state) {
    for (auto _ : state) {
        gCon->StartTransaction();
        const TRetorno r = gDAO->PersisteDocumentoEmitido(*gDoc->Doc, &gDoc->Configuracoes, nullptr, false);
        gCon->Rollback();
        if (r.Tipo != tfOk) {
            state.SkipWithError(r.Mensagem.c_str());
            break;
        }
    }
}

} // namespace

BENCHMARK(GravaRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(PersisteDocumentoEmitido)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    korvel::test::InitializeRatioBenchmark(argc, argv);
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
    gRaw = PQconnectdb(d.db.ConnInfo().c_str());
    if (PQstatus(gRaw) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(gRaw));
        return 1;
    }
    PQclear(PQexec(gRaw, "SET search_path = public, dialeto, oracle, pg_catalog"));
    // A first run stores the rows whose values the floor sends, and fixes the document's sequence.
    const TRetorno primeira = dao->PersisteDocumentoEmitido(*documento->Doc, &documento->Configuracoes, nullptr, false);
    if (primeira.Tipo != tfOk) {
        std::fprintf(stderr, "%s\n", primeira.Mensagem.c_str());
        return 1;
    }
    PreparaRaw();

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double r = reporter.Ratio("PersisteDocumentoEmitido", "GravaRaw"); r >= 0)
        std::printf("PersisteDocumentoEmitido %.3f x floor (limit 1.50) %s\n", r, r <= 1.5 ? "ok" : "OVER");
    PQfinish(gRaw);
    dao.reset();
    con.reset();
    korvel::test::LiberaAmbienteDocumentos();
    benchmark::Shutdown();
    return 0;
}
