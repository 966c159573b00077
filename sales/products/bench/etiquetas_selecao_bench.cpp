// A mode-0 label search over 100 000 purchase items of today (2 000 purchases of 50 items over 500 cells) against
// its floor: the same statement with the same values through raw libpq PQexecParams, every row read, the two taking
// turns inside each repetition.
// Server: a fresh database of the test cluster (start one with `scripts/pgcluster start build/ci/pg db`;
// KORVEL_PG_ENV may name its env file). The ratio run / floor is printed at the end with its limit (1.3).
#include "platform/db/TDbConnection.h"
#include "platform/rtl/Format.h"
#include "platform/testsupport/PgHandle.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RatioReporter.h"
#include "platform/testsupport/RawQueryFloor.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/products/KVDETQPR.h"
#include "shared/db/KVUSQLAD.h"

#include <benchmark/benchmark.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

TDbConnection* gConn = nullptr;
TFiltrosEtiquetas gFiltros;
std::string gSql;
std::vector<std::string> gValores;
std::vector<bool> gNulos;

// The text with each :NAME (outside quotes) as $n, and its bound values as text (dates in ISO form).
void Posicional(TDbDataSet& q) {
    std::map<std::string, int> numeros;
    const std::string texto = q.SQL().Text();
    bool aspas = false;
    for (size_t i = 0; i < texto.size(); ++i) {
        const char ch = texto[i];
        if (ch == '\'')
            aspas = !aspas;
        if (aspas || ch != ':' || i + 1 >= texto.size() || !std::isalpha(static_cast<unsigned char>(texto[i + 1]))) {
            gSql += ch;
            continue;
        }
        size_t fim = i + 1;
        while (fim < texto.size() && (std::isalnum(static_cast<unsigned char>(texto[fim])) || texto[fim] == '_'))
            ++fim;
        const std::string nome = texto.substr(i + 1, fim - i - 1);
        auto [it, novo] = numeros.emplace(nome, static_cast<int>(numeros.size()) + 1);
        if (novo) {
            const TDbParam& p = q.ParamByName(nome);
            const bool data = p.DataType() == ftDateTime || p.DataType() == ftDate;
            gValores.push_back(p.IsNull() ? std::string()
                               : data     ? FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", p.AsDateTime())
                                          : p.AsString());
            gNulos.push_back(p.IsNull());
        }
        gSql += "$" + std::to_string(it->second);
        i = fim - 1;
    }
}

bool SelecaoUmaVez(TDbDataSet& d, double& linhas) {
    d.Close();
    d.SQL().Clear();
    TSqlAdd sql(&d.Query(), false);
    MontaSelecaoEtiquetas(sql, gFiltros);
    d.Open();
    double soma = 0;
    for (d.First(); !d.Eof(); d.Next())
        soma += d.FieldByName("QTDETI").AsFloat();
    benchmark::DoNotOptimize(soma);
    linhas = d.RecordCount();
    return true;
}

std::vector<const char*> Valores() {
    std::vector<const char*> valores;
    for (size_t i = 0; i < gValores.size(); ++i)
        valores.push_back(gNulos[i] ? nullptr : gValores[i].c_str());
    return valores;
}

bool FloorUmaVez(PGconn* c, const std::vector<const char*>& valores) {
    korvel::test::RunRawQuery(c, gSql, valores);
    return true;
}

void Run(benchmark::State& state) {
    TDbDataSet d(gConn);
    PGconn* c = korvel::test::PgHandle(gConn);
    const std::vector<const char*> valores = Valores();
    double linhas = 0;
    korvel::test::RunPaired(
        state, [&] { return SelecaoUmaVez(d, linhas); }, [&] { return FloorUmaVez(c, valores); });
    state.counters["linhas"] = linhas;
}

void Floor(benchmark::State& state) {
    TDbDataSet d(gConn);
    PGconn* c = korvel::test::PgHandle(gConn);
    const std::vector<const char*> valores = Valores();
    double linhas = 0;
    korvel::test::RunPaired(
        state, [&] { return FloorUmaVez(c, valores); }, [&] { return SelecaoUmaVez(d, linhas); });
}

} // namespace

// Each side takes turns with the other inside each repetition, timed by the wall clock.
BENCHMARK(Floor)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseManualTime();
BENCHMARK(Run)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseManualTime();

int main(int argc, char** argv) {
    korvel::test::InterleaveRepetitions(argc, argv);
    benchmark::Initialize(&argc, argv);
    korvel::test::PgTestDatabase scratch;
    TDbConnection& conn = dmGeral().Db;
    conn.SetProviderName("PostgreSQL");
    korvel::test::OpenTestConnection(conn, scratch);
    gConn = &conn;
    vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
    conn.ExecSQL("INSERT INTO td_fil (codfil, nomfil, filati) VALUES ('001', 'Loja', 'T') ON CONFLICT DO NOTHING");
    conn.ExecSQL("INSERT INTO kv_tpr (codfil, codpre, despre, signat) VALUES ('001', 1, 'Varejo', 2)");
    conn.ExecSQL("INSERT INTO kv_pro (filmat, codmat, desmat, refbas, tippro, signat, fatcon)"
                 " SELECT '001', lpad(p::text, 6, '0'), 'Produto ' || p, 'B' || p, 0, 1, 1"
                 " FROM generate_series(1, 100) p");
    conn.ExecSQL("INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro) SELECT pro.filmat, pro.codmat,"
                 " lpad(t::text, 2, '0'), 'UN', pro.refbas || '-' || t FROM kv_pro pro, generate_series(1, 5) t");
    conn.ExecSQL("INSERT INTO kv_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, sequen)"
                 " SELECT '001', 1, filmat, codmat, codcor, codtam, 10, 'P' || row_number() OVER () FROM kv_gra");
    conn.ExecSQL("INSERT INTO kv_sal (codfil, filmat, codmat, codcor, codtam, codmul, qtdest, reserv)"
                 " SELECT '001', filmat, codmat, codcor, codtam, 0, 7, 1 FROM kv_gra");
    conn.ExecSQL("INSERT INTO kv_com (codfil, sequen, numnot, datope, flgest, finnfe)"
                 " SELECT '001', lpad(c::text, 10, '0'), c::text, date_trunc('day', agora()), 'N', '1'"
                 " FROM generate_series(1, 2000) c");
    conn.ExecSQL("INSERT INTO kv_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdcom, sitmov,"
                 " com_datope, codmul, lanest)"
                 " SELECT '001', lpad(c::text, 10, '0'), i, gra.filmat, gra.codmat, gra.codcor, gra.codtam, 3, 'N',"
                 " date_trunc('day', agora()) + interval '9 hours', 0, 'S'"
                 " FROM generate_series(1, 2000) c, generate_series(1, 50) i,"
                 " (SELECT g.*, row_number() OVER (ORDER BY codmat, codcor) - 1 AS ordem FROM kv_gra g) gra"
                 " WHERE gra.ordem = (c * 7 + i) % 500");
    conn.ExecSQL("ANALYZE");

    gFiltros.Modo = meCompra;
    gFiltros.FilialLogin = "001";
    gFiltros.FilialTabela1 = gFiltros.FilialTabela2 = "001";
    gFiltros.CodigoTabela1 = gFiltros.CodigoTabela2 = 1;
    const double hoje = std::floor(Now().Val);
    gFiltros.Inicio = TDateTime(hoje);
    gFiltros.Fim = TDateTime(hoje + 86399.999 / 86400.0);
    TDbDataSet d(gConn);
    TSqlAdd sql(&d.Query(), false);
    MontaSelecaoEtiquetas(sql, gFiltros);
    Posicional(d);

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double r = reporter.Ratio("Run", "Floor"); r >= 0)
        std::printf("Label selection %.3f x floor (limit 1.30) %s\n", r, r <= 1.3 ? "ok" : "OVER");
    benchmark::Shutdown();
    return 0;
}
