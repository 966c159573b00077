// The save of an issued document with 50 changed items, its row and two current-account entries, through the
// maintenance's data module (one transaction, the update objects' statements, the commit), against the same UPDATE
// statements with the same values and the commit sent through raw libpq on the same connection, the two taking turns
// inside each repetition (limit 1.5). Each side reads the rows again, untimed, after the other one wrote them.
// Server: the test cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its
// env file). On a busy machine use --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
// (medians are compared).
#include "platform/db/SqlScanner.h"
#include "platform/db/TDbConnection.h"
#include "platform/rtl/StrUtils.h"
#include "platform/testsupport/PgHandle.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RatioReporter.h"
#include "sales/followup/KVDCONNT.h"
#include "sales/foundation/KVUDialetoBanco.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kItens = 50;

std::unique_ptr<korvel::test::PgTestDatabase> gDb;
std::unique_ptr<TDbConnection> gConn;
std::unique_ptr<TDmConsultaNota> gDm;
int gVolta = 0;

void Prepara() {
    gDb = std::make_unique<korvel::test::PgTestDatabase>();
    gConn = std::make_unique<TDbConnection>();
    gConn->SetProviderName("PostgreSQL");
    gConn->SetServer(gDb->Host());
    gConn->SetPort(std::atoi(gDb->Port().c_str()));
    gConn->SetUsername(gDb->User());
    gConn->SetDatabase(gDb->Name());
    gConn->Open();
    gConn->ExecSQL("SELECT carrega_demo_notas_manutencao()");
    gConn->ExecSQL("INSERT INTO KV_IVE (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDMOV, VLRMOV, SITKIT,"
                   " SITMOV, CODENQ) SELECT '001', '      4807', n, '001', '004801', '00', 'UN', 1, 10, '2', 'V', 301"
                   " FROM generate_series(2, 50) n");
    gConn->ExecSQL("INSERT INTO KV_CCC (CODFIL, SEQUEN, FILCLI, CODCLI, TIPCCC, VLRLAN, STATUS, NUMDOC, CODVEN, SEQVEN)"
                   " VALUES ('001', '    480702', '001', '  4800', 1, 20, 'A', '4807-2', '001', '      4807')");
    gConn->ExecSQL("ANALYZE");
    gDm = std::make_unique<TDmConsultaNota>(gConn.get());
    gDm->AbreVenda("001", "1 ", "001", "  4807", 1);
    gDm->AbreItens(mkItens);
    gDm->AbreLancamentos();
}

// The edits of one save: the observation, every item's legal-framework code and every entry's complement.
void Altera(int pVolta) {
    const std::string marca = std::to_string(pVolta % 2);
    TDataSet& v = gDm->Venda;
    v.Edit();
    v.FieldByName("OBSERV").SetAsString("Observação " + marca);
    v.Post();
    TDataSet& i = gDm->qrDin_Itens;
    for (i.First(); !i.Eof(); i.Next()) {
        i.Edit();
        i.FieldByName("CODENQ").SetAsInteger(301 + pVolta % 2);
        i.Post();
    }
    TDataSet& l = gDm->qrLanca;
    for (l.First(); !l.Eof(); l.Next()) {
        l.Edit();
        l.FieldByName("COMPLE").SetAsString("Complemento " + marca);
        l.Post();
    }
}

// Which side wrote the rows last: the other one reads them again before its next write.
enum class TLado { Nenhum, Run, Floor };
TLado gUltimo = TLado::Nenhum;

// The run's set-up: its buffers read the rows again if the floor wrote them, then take the edits of one save.
void PreparaRun() {
    if (gUltimo != TLado::Run) {
        gDm->AbreVenda("001", "1 ", "001", "  4807", 1);
        gDm->AbreItens(mkItens);
        gDm->AbreLancamentos();
        gUltimo = TLado::Run;
    }
    Altera(++gVolta);
}

bool GravaRunUmaVez(benchmark::State& state) {
    try {
        gConn->StartTransaction();
        for (TDataSet* d : {static_cast<TDataSet*>(&gDm->Venda), static_cast<TDataSet*>(&gDm->qrLanca),
                            static_cast<TDataSet*>(&gDm->qrDin_Itens)})
            d->ApplyUpdates();
        gConn->Commit();
        for (TDataSet* d : {static_cast<TDataSet*>(&gDm->Venda), static_cast<TDataSet*>(&gDm->qrLanca),
                            static_cast<TDataSet*>(&gDm->qrDin_Itens)})
            d->CommitUpdates();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return false;
    }
    return true;
}

// The server moved the sale's version on; the next write compares against the stored one.
bool AvancaVersaoRun() {
    TDataSet& v = gDm->Venda;
    v.Edit();
    v.FieldByName("SIGNAT").SetAsInteger((v.FieldByName("SIGNAT").AsInteger() + 1) % 100000);
    v.Post();
    v.CommitUpdates();
    return true;
}

// One statement of the floor: its positional text and the values by parameter name, as the server's text.
struct TComando {
    TParsedSql Sql;
    std::vector<std::map<std::string, std::string>> Linhas; // one map per row written
};

std::map<std::string, std::string> LeLinha(PGconn* pCon, const std::string& pSql) {
    std::map<std::string, std::string> valores;
    PGresult* r = PQexec(pCon, pSql.c_str());
    for (int c = 0; c < PQnfields(r); ++c)
        if (!PQgetisnull(r, 0, c))
            valores[UpperCase(PQfname(r, c))] = PQgetvalue(r, 0, c);
    PQclear(r);
    return valores;
}

void Executa(PGconn* pCon, const TComando& pComando, const std::map<std::string, std::string>& pNovos) {
    for (const auto& linha : pComando.Linhas) {
        std::vector<const char*> valores;
        for (const std::string& n : pComando.Sql.Names) {
            const bool antigo = n.rfind("OLD_", 0) == 0;
            const std::string campo = antigo ? n.substr(4) : n;
            auto novo = pNovos.find(campo);
            auto lido = linha.find(campo);
            valores.push_back(!antigo && novo != pNovos.end() ? novo->second.c_str()
                              : lido != linha.end()           ? lido->second.c_str()
                                                              : nullptr);
        }
        PGresult* r = PQexecParams(pCon, pComando.Sql.Text.c_str(), static_cast<int>(valores.size()), nullptr,
                                   valores.data(), nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_COMMAND_OK || std::string(PQcmdTuples(r)) != "1")
            std::fprintf(stderr, "floor: %s %s\n", PQresultErrorMessage(r), PQcmdTuples(r));
        PQclear(r);
    }
}

TComando gVenda, gItens, gLanca;

// The floor's set-up: its statements and the rows as stored, read again if the run wrote them.
void PreparaFloor() {
    if (gUltimo == TLado::Floor)
        return;
    gUltimo = TLado::Floor;
    PGconn* con = korvel::test::PgHandle(gConn);
    gVenda = {ParseSqlParams(gDm->upVenda.ModifySQL().Text()), {}};
    gItens = {ParseSqlParams(gDm->up_ive.ModifySQL().Text()), {}};
    gLanca = {ParseSqlParams(gDm->upLanca.ModifySQL().Text()), {}};
    gVenda.Linhas.push_back(LeLinha(con, "SELECT * FROM KV_VEN WHERE CODFIL = '001' AND SEQUEN = '      4807'"));
    for (int n = 1; n <= kItens; ++n)
        gItens.Linhas.push_back(LeLinha(con, "SELECT * FROM KV_IVE WHERE CODFIL = '001' AND SEQUEN = '      4807'"
                                             " AND NUMITE = " +
                                                 std::to_string(n)));
    for (const char* s : {"      4807", "    480702"})
        gLanca.Linhas.push_back(
            LeLinha(con, std::string("SELECT * FROM KV_CCC WHERE CODFIL = '001' AND SEQUEN = '") + s + "'"));
    if (gLanca.Linhas.front().empty())
        gLanca.Linhas.erase(gLanca.Linhas.begin());
}

bool GravaFloorUmaVez() {
    PGconn* con = korvel::test::PgHandle(gConn);
    const std::string marca = std::to_string(++gVolta % 2);
    PQclear(PQexec(con, "BEGIN"));
    Executa(con, gVenda, {{"OBSERV", "Observação " + marca}});
    Executa(con, gLanca, {{"COMPLE", "Complemento " + marca}});
    Executa(con, gItens, {{"CODENQ", std::to_string(301 + gVolta % 2)}});
    PQclear(PQexec(con, "COMMIT"));
    // the row read follows the committed values, as the cached old values do, the version moved on by the server
    gVenda.Linhas.front()["OBSERV"] = "Observação " + marca;
    auto& versao = gVenda.Linhas.front()["SIGNAT"];
    versao = std::to_string((std::atoi(versao.c_str()) + 1) % 100000);
    return true;
}

const korvel::test::PairedSide kFloor{PreparaFloor, GravaFloorUmaVez};

void GravaFloor(benchmark::State& state) {
    korvel::test::RunPaired(state, kFloor, {PreparaRun, [&] { return GravaRunUmaVez(state); }, AvancaVersaoRun});
    state.counters["itens"] = static_cast<double>(gItens.Linhas.size());
}

void GravaRun(benchmark::State& state) {
    korvel::test::RunPaired(state, {PreparaRun, [&] { return GravaRunUmaVez(state); }, AvancaVersaoRun}, kFloor);
    state.counters["itens"] = gDm->qrDin_Itens.RecordCount();
}

} // namespace

BENCHMARK(GravaFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseManualTime();
BENCHMARK(GravaRun)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseManualTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
    Prepara();
    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double x = reporter.Ratio("GravaRun", "GravaFloor"); x > 0)
        std::printf("GravaRun %.3f x GravaFloor (limit 1.50) %s\n", x, x <= 1.5 ? "ok" : "OVER");
    gVenda = gItens = gLanca = {};
    gDm.reset();
    gConn.reset();
    gDb.reset();
    benchmark::Shutdown();
    return 0;
}
