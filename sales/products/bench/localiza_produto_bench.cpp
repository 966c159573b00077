// The finder's find and detail statements for one code over 100 000 grade cells, against their floor: the same
// statement texts through raw libpq PQexecParams, every row read, in the same run; the two take turns inside each
// repetition.
// Server: a fresh database of the test cluster (start one with `scripts/pgcluster start build/ci/pg db`;
// KORVEL_PG_ENV may name its env file). The ratio run / floor is printed at the end with its limit (1.3).
#include "platform/db/TDbConnection.h"
#include "platform/testsupport/PgHandle.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RatioReporter.h"
#include "platform/testsupport/RawQueryFloor.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/products/KVDLCREF.h"
#include "sales/shell/Sessao.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

TDbConnection* gConn = nullptr;
const std::string kCodigo = "REF-00500-05-05";
TParametrosGrade Grade() {
    return {"001", "B00500", "001", "001", "001", "000001", 1, false};
}

// The statement with its :NAMES numbered as libpq wants them, and the values in that order.
struct TTexto {
    std::string Sql;
    std::vector<std::string> Valores;
};

TTexto Numera(const std::string& pSql, const std::map<std::string, std::string>& pValores) {
    TTexto t;
    std::map<std::string, int> numeros;
    std::regex nome(R"(:([A-Z_][A-Z0-9_]*))");
    std::string resto = pSql;
    std::smatch m;
    while (std::regex_search(resto, m, nome)) {
        t.Sql += m.prefix().str();
        auto [it, novo] = numeros.emplace(m[1].str(), static_cast<int>(numeros.size()) + 1);
        if (novo)
            t.Valores.push_back(pValores.at(m[1].str()));
        t.Sql += "$" + std::to_string(it->second);
        resto = m.suffix().str();
    }
    t.Sql += resto;
    return t;
}

TTexto gBusca, gConsulta;

bool BuscaUmaVez(TDbDataSet& busca, TDbDataSet& consulta) {
    MontaBuscaGrade(busca, kCodigo, false);
    benchmark::DoNotOptimize(busca.RecordCount());
    MontaConsultaGrade(consulta, Grade());
    benchmark::DoNotOptimize(consulta.RecordCount());
    busca.Close();
    consulta.Close();
    return true;
}

void LeTudo(PGconn* c, const TTexto& t) {
    std::vector<const char*> v;
    for (const std::string& s : t.Valores)
        v.push_back(s.c_str());
    korvel::test::RunRawQuery(c, t.Sql, v);
}

bool FloorUmaVez(PGconn* c) {
    LeTudo(c, gBusca);
    LeTudo(c, gConsulta);
    return true;
}

void Run(benchmark::State& state) {
    TDbDataSet busca(gConn), consulta(gConn);
    PGconn* c = korvel::test::PgHandle(gConn);
    korvel::test::RunPaired(
        state, [&] { return BuscaUmaVez(busca, consulta); }, [&] { return FloorUmaVez(c); });
}

void Floor(benchmark::State& state) {
    TDbDataSet busca(gConn), consulta(gConn);
    PGconn* c = korvel::test::PgHandle(gConn);
    korvel::test::RunPaired(
        state, [&] { return FloorUmaVez(c); }, [&] { return BuscaUmaVez(busca, consulta); });
}

} // namespace

// Each side takes turns with the other inside each repetition, timed by the wall clock.
BENCHMARK(Floor)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseManualTime();
BENCHMARK(Run)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseManualTime();

int main(int argc, char** argv) {
    korvel::test::InterleaveRepetitions(argc, argv);
    benchmark::Initialize(&argc, argv);
    korvel::test::PgTestDatabase scratch;
    TDbConnection& conn = dmGeral().Db;
    conn.SetProviderName("PostgreSQL");
    korvel::test::OpenTestConnection(conn, scratch);
    gConn = &conn;
    vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
    Sessao().FilialAtual = "001";
    conn.ExecSQL("INSERT INTO td_fil (codfil, nomfil, filati) VALUES ('001', 'Loja 1', 'T') ON CONFLICT DO NOTHING");
    // 1 000 products of 10 colours by 10 sizes, each cell priced and in stock
    conn.ExecSQL("INSERT INTO kv_pro (filmat, codmat, desmat, refbas, tippro, usalot, signat)"
                 " SELECT '001', 'B' || lpad(p::text, 5, '0'), 'Produto ' || p, 'RB' || p, 0, 'F', 1"
                 " FROM generate_series(1, 1000) p");
    conn.ExecSQL("INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro, itediv, itesub)"
                 " SELECT '001', 'B' || lpad(p::text, 5, '0'), lpad(c::text, 2, '0'), lpad(t::text, 2, '0'),"
                 " 'REF-' || lpad(p::text, 5, '0') || '-' || lpad(c::text, 2, '0') || '-' || lpad(t::text, 2, '0'),"
                 " 'Cor ' || c, 'Tam ' || t"
                 " FROM generate_series(1, 1000) p, generate_series(1, 10) c, generate_series(1, 10) t");
    conn.ExecSQL("INSERT INTO kv_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, flgest, sequen)"
                 " SELECT '001', 1, filmat, codmat, codcor, codtam, 10, 'T', codmat || codcor || codtam FROM kv_gra"
                 " WHERE codmat LIKE 'B%'");
    conn.ExecSQL("INSERT INTO kv_sal (codfil, filmat, codmat, codcor, codtam, codmul, qtdest, reserv)"
                 " SELECT '001', filmat, codmat, codcor, codtam, 0, 5, 1 FROM kv_gra WHERE codmat LIKE 'B%'");
    conn.ExecSQL("ANALYZE");

    TDbDataSet q(gConn);
    const TParametrosGrade g = Grade();
    MontaBuscaGrade(q, kCodigo, false);
    gBusca = Numera(q.SQL().Text(), {{"CODIGO", kCodigo}});
    MontaConsultaGrade(q, g);
    gConsulta = Numera(q.SQL().Text(), {{"CODFIL", g.CODFIL},
                                        {"FILMAT", g.FILMAT},
                                        {"CODMAT", g.CODMAT},
                                        {"FILPRE", g.FILPRE},
                                        {"CODPRE", std::to_string(g.CODPRE)},
                                        {"FILPGT", g.FILPGT},
                                        {"CODPGT", g.CODPGT},
                                        {"FILLOG", "001"}});
    q.Close();

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double r = reporter.Ratio("Run", "Floor"); r >= 0)
        std::printf("LocalizaProduto queries %.3f x floor (limit 1.30) %s\n", r, r <= 1.3 ? "ok" : "OVER");
    benchmark::Shutdown();
    return 0;
}
