// CarregaDocumentoEmitido of a 50-item NF-e in full (header, items and their tax look-ups, goods lines, bonus)
// against its floor: the statements the reader sent in a first load, with the same parameters, each distinct text
// prepared once (PQprepare) and run through raw PQexecPrepared with every column of every row read. Server: a fresh
// database of the test cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its
// env file). The ratio run / floor is printed at the end with its limit (1.5); the two sides take turns inside each
// repetition, on one session.
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/documents/KVUDocEmitidoDAO.h"
#include "fiscal/documents/KVUDocEmitidoSaveDAO.h"
#include "fiscal/documents/tests/support/DocumentosTeste.h"
#include "platform/db/StatementObserver.h"
#include "platform/testsupport/PgHandle.h"
#include "platform/testsupport/RatioReporter.h"
#include "platform/testsupport/RawQueryFloor.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int Itens = 50;

TDocEmitidoDAO* gDAO = nullptr;
std::string gSequen;
PGconn* gRaw = nullptr;
std::vector<TStatementSent> gEnviados;

// The prepared statement of each sent statement, one per distinct text and parameter types.
std::vector<std::string> gPreparados;

bool PreparaRaw() {
    std::map<std::pair<std::string, std::vector<unsigned int>>, std::string> nomes;
    for (const TStatementSent& s : gEnviados) {
        auto [it, novo] = nomes.try_emplace({s.Sql, s.Types}, "leitura_" + std::to_string(nomes.size() + 1));
        if (novo && !korvel::test::PrepareSent(gRaw, it->second, s))
            return false;
        gPreparados.push_back(it->second);
    }
    return true;
}

// The values of each sent statement, as libpq takes them.
std::vector<std::vector<const char*>> gValores;

bool LeUmaVez(benchmark::State& state) {
    for (size_t i = 0; i < gEnviados.size(); ++i) {
        PGresult* r = PQexecPrepared(gRaw, gPreparados[i].c_str(), static_cast<int>(gValores[i].size()),
                                     gValores[i].data(), nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            state.SkipWithError(PQresultErrorMessage(r));
            PQclear(r);
            return false;
        }
        size_t total = 0;
        for (int l = 0; l < PQntuples(r); ++l)
            for (int c = 0; c < PQnfields(r); ++c)
                total += static_cast<size_t>(PQgetlength(r, l, c)) + (PQgetisnull(r, l, c) ? 0 : 1);
        benchmark::DoNotOptimize(total);
        PQclear(r);
    }
    return true;
}

bool CarregaUmaVez(benchmark::State& state) {
    auto doc = gDAO->CarregaDocumentoEmitido("001", gSequen, false, false, true, true);
    if (!doc || doc->Itens()->Count() != Itens) {
        state.SkipWithError("documento não lido");
        return false;
    }
    benchmark::DoNotOptimize(doc);
    return true;
}

void LeituraRaw(benchmark::State& state) {
    korvel::test::RunPaired(
        state, [&] { return LeUmaVez(state); }, [&] { return CarregaUmaVez(state); });
}

void CarregaDocumentoEmitido(benchmark::State& state) {
    korvel::test::RunPaired(
        state, [&] { return CarregaUmaVez(state); }, [&] { return LeUmaVez(state); });
}

} // namespace

BENCHMARK(LeituraRaw)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CarregaDocumentoEmitido)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    korvel::test::InterleaveRepetitions(argc, argv);
    benchmark::Initialize(&argc, argv);
    korvel::test::PreparaAmbienteDocumentos();
    korvel::test::DaoTestDatabase d;
    korvel::test::CadastroDocumentos(d);
    korvel::test::CadastroLeitura(d);
    auto con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
    auto documento = korvel::test::NovaNFeImportacao(Itens);
    {
        auto escritor = TFabricaLojaneDAO::GetDocEmitidoEletronicoSaveDAO(con.get(), TEnumModeloDocumento::mdNFe);
        con->StartTransaction();
        const TRetorno r =
            escritor->PersisteDocumentoEmitido(*documento->Doc, &documento->Configuracoes, nullptr, false);
        con->Commit();
        if (r.Tipo != tfOk) {
            std::fprintf(stderr, "%s\n", r.Mensagem.c_str());
            return 1;
        }
    }
    d.Exec("ANALYZE");
    gSequen = documento->Doc->Sequen;
    auto dao = TFabricaLojaneDAO::NewDocEmitido(con.get());
    gDAO = dao.get();
    // A first load gives the statements and parameters of the floor.
    SetStatementValuesObserver(*con->Conn(), [](const TStatementSent& s) { gEnviados.push_back(s); });
    auto primeira = dao->CarregaDocumentoEmitido("001", gSequen, false, false, true, true);
    SetStatementValuesObserver(*con->Conn(), {});
    if (!primeira || primeira->Itens()->Count() != Itens) {
        std::fprintf(stderr, "documento não lido\n");
        return 1;
    }
    // The floor runs on the reader's own session, so that both sides meet the same server process.
    gRaw = korvel::test::PgHandle(con->Conn());
    if (!gRaw) {
        std::fprintf(stderr, "no libpq session\n");
        return 1;
    }
    if (!PreparaRaw())
        return 1;
    for (const TStatementSent& s : gEnviados) {
        std::vector<const char*> v;
        for (const auto& valor : s.Values)
            v.push_back(valor ? valor->c_str() : nullptr);
        gValores.push_back(std::move(v));
    }

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double r = reporter.Ratio("CarregaDocumentoEmitido", "LeituraRaw"); r >= 0)
        std::printf("CarregaDocumentoEmitido %.3f x floor (limit 1.50) %s\n", r, r <= 1.5 ? "ok" : "OVER");
    primeira.reset();
    dao.reset();
    con.reset();
    korvel::test::LiberaAmbienteDocumentos();
    benchmark::Shutdown();
    return 0;
}
