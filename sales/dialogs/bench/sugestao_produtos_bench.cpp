// Loading the product suggestions of a 20-item DAV over a catalogue of 100 000 grade cells, against its floor:
// the same statement with the same values through raw libpq (PQexecParams). The statement's plan is printed
// and the run fails when it reads the grade cells by a sequential scan.
// Server: a fresh database of the test cluster (start one with `scripts/pgcluster start build/ci/pg db`;
// KORVEL_PG_ENV may name its env file). The ratio run / floor is printed at the end with its limit (1.3); the two
// take turns (random interleaving); on a busy machine use --benchmark_repetitions=3 (medians are compared).
#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbConnection.h"
#include "platform/rtl/StrUtils.h"
#include "platform/testsupport/PgHandle.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RatioReporter.h"
#include "sales/dialogs/KVFSUGPRO.h"

#include <QApplication>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

TDbConnection* gConn = nullptr;
std::string gSQL;

// The DAV's header and items on their own datasets; only the loading without pricing is measured.
class TTelaBench : public TTelaSugestaoProdutos {
public:
    explicit TTelaBench(TDbConnection* c) : pedido(c), itens(c), cfg(c), sugestoes(c), saldo(c), uso(c), promocao(c) {
        pedido.SQL().SetText("SELECT * FROM KV_ORC WHERE CODFIL = '001' AND TIPPED = 'O' AND NUMPED = '00000900'");
        pedido.Open();
        itens.SQL().SetText("SELECT * FROM KV_IOR WHERE CODFIL = '001' AND TIPPED = 'O' AND NUMPED = '00000900'");
        itens.Open();
    }
    TDbConnection& Conexao() override { return *gConn; }
    std::string NumeroPedido() override { return "00000900"; }
    TDataSet& Pedido() override { return pedido; }
    TDataSet& Itens() override { return itens; }
    TDataSet& Configuracao() override { return cfg; }
    TDbDataSet& Sugestoes() override { return sugestoes; }
    TDbDataSet& SaldoSugestao() override { return saldo; }
    TDbDataSet& UsoGeral() override { return uso; }
    TDbDataSet& Promocao() override { return promocao; }
    bool EhProdutoPadraoTinta(const std::string&, const std::string&, const std::string&, const std::string&) override {
        return false;
    }
    double PrecoTinta(const std::string&, const std::string&, const std::string&, const std::string&) override {
        return 0;
    }
    void CarregaQueryPromocao(const std::string&, const std::string&, const std::string&, const std::string&,
                              const std::string&, const std::string&, const std::string&, const std::string&,
                              TDbDataSet&, const std::string&) override {}
    double QuantidadeVendidaPromocao(const std::string&, const std::string&, const std::string&, const std::string&,
                                     TDateTime, const std::string&) override {
        return 0;
    }
    bool PromocaoDisponivel(double, double, double) override { return true; }
    void DefineInserindoSugestao(bool) override {}
    void IniciaItem() override {}
    void EntradaCodigo(QObject*) override {}
    void PermiteInserirItens() override {}
    int ResultadoBuscaReferencia() override { return 0; }
    void AtualizaGridItens(const std::string&, const std::string&, const std::string&, int, int, const std::string&,
                           const std::string&, double) override {}

    TDbDataSet pedido, itens, cfg, sugestoes, saldo, uso, promocao;
};

TTelaBench* gTela = nullptr;
TfrmSugPro* gDialogo = nullptr;

// The dialog's statement with its named values as positional ones, and those values as texts (null: NULL).
std::vector<std::string> gValores;
std::vector<bool> gNulos;

std::string Posicional(TDbDataSet& q) {
    std::map<std::string, int> ordem;
    TDbParams& ps = q.Params();
    for (int i = 0; i < ps.Count(); ++i) {
        ordem[UpperCase(ps[i].Name())] = i + 1;
        gNulos.push_back(ps[i].IsNull());
        gValores.push_back(ps[i].IsNull() ? std::string() : ps[i].AsString());
    }
    const std::string sql = q.SQL().Text();
    std::string r;
    const auto nome = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (size_t i = 0; i < sql.size(); ++i) {
        if (sql[i] == ':' && i + 1 < sql.size() && nome(sql[i + 1]) && (i == 0 || sql[i - 1] != ':')) {
            size_t j = i + 1;
            while (j < sql.size() && nome(sql[j]))
                ++j;
            r += "$" + std::to_string(ordem.at(UpperCase(sql.substr(i + 1, j - i - 1))));
            i = j - 1;
        } else {
            r += sql[i];
        }
    }
    return r;
}

PGresult* Executa(const std::string& sql) {
    std::vector<const char*> valores;
    for (size_t i = 0; i < gValores.size(); ++i)
        valores.push_back(gNulos[i] ? nullptr : gValores[i].c_str());
    PGresult* r = PQexecParams(korvel::test::PgHandle(gConn), sql.c_str(), static_cast<int>(valores.size()), nullptr,
                               valores.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        throw std::runtime_error(PQresultErrorMessage(r));
    return r;
}

bool CarregaUmaVez(int& pLinhas) {
    gDialogo->CarregaSugestoes(false);
    pLinhas = gTela->sugestoes.RecordCount();
    return true;
}

bool ExecutaUmaVez(int& pLinhas) {
    PGresult* r = Executa(gSQL);
    pLinhas = PQntuples(r);
    PQclear(r);
    return true;
}

void CarregaRun(benchmark::State& state) {
    int linhas = 0, outras = 0;
    korvel::test::RunPaired(
        state, [&] { return CarregaUmaVez(linhas); }, [&] { return ExecutaUmaVez(outras); });
    state.counters["linhas"] = linhas;
}

void CarregaFloor(benchmark::State& state) {
    int linhas = 0, outras = 0;
    korvel::test::RunPaired(
        state, [&] { return ExecutaUmaVez(linhas); }, [&] { return CarregaUmaVez(outras); });
    state.counters["linhas"] = linhas;
}

void Exec(const std::string& sql) {
    gConn->ExecSQL(sql);
}

// 1 000 products of 100 cells each; the DAV holds one cell of each of 20 products. Each item's product suggests
// one cell of another product and every cell of size "01" of its own class (50 classes).
void Prepara() {
    Exec("SELECT gera_catalogo_dav(100000)");
    Exec("UPDATE kv_pro SET signat = 1, class1 = 'C' || (codmat::int % 50), decima = 1 WHERE filmat = '002'");
    Exec("INSERT INTO kv_orc (codfil, tipped, numped, filcli, codcli, flgest, filpgt, codpgt, tipent, filven, codven,"
         " filusu, codusu, filpre, codpre, signat) VALUES ('001', 'O', '00000900', '001', '000100', 'A', '001',"
         " '000001', '1', '001', '000010', '001', '000011', '001', 1, 1)");
    Exec("INSERT INTO kv_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, qtdite, vlrite,"
         " vlrent, flgest, promoc, flgenc, tipent, filres, codmul, signat)"
         " SELECT '001', 'O', '00000900', i, i, '002', lpad((i * 37)::text, 6, '0'), '01', '01', 1, 11, 11, 'A', 'N',"
         " 'F', '1', '001', 0, 1 FROM generate_series(1, 20) i");
    Exec("INSERT INTO kv_cxg (filmat, codmat, filcxg, codcxg, corcxg, tamcxg)"
         " SELECT '002', lpad((i * 37)::text, 6, '0'), '002', lpad((i * 37 + 1)::text, 6, '0'), '02', '03'"
         " FROM generate_series(1, 20) i");
    Exec("INSERT INTO kv_cxg (filmat, codmat, class1, depart)"
         " SELECT '002', lpad((i * 37)::text, 6, '0'), 'C' || ((i * 37) % 50), NULL FROM generate_series(1, 2) i");
    Exec("UPDATE kv_pro SET depart = 'D' WHERE filmat = '002'");
    Exec("ANALYZE kv_pro");
    Exec("ANALYZE kv_cxg");
    Exec("ANALYZE kv_ior");
}

} // namespace

// Iterations are timed by the wall clock (manual time): the program mostly waits for the server, whose work its CPU
// time misses. Each side runs the other before every timed call of its own, so that both meet the same load.
BENCHMARK(CarregaFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseManualTime();
BENCHMARK(CarregaRun)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseManualTime();

int main(int argc, char** argv) {
    korvel::test::InterleaveRepetitions(argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    korvel::test::PgTestDatabase scratch;
    TDbConnection conn;
    korvel::test::OpenTestConnection(conn, scratch);
    gConn = &conn;
    Exec("SELECT carrega_demo_vendalo()");
    Exec("SELECT carrega_demo_dav()");
    Prepara();

    TTelaBench tela(&conn);
    TfrmSugPro dialogo(tela);
    gTela = &tela;
    gDialogo = &dialogo;
    dialogo.CarregaSugestoes(false);
    gSQL = Posicional(tela.sugestoes);
    std::printf("%d suggested cells\n", tela.sugestoes.RecordCount());

    PGresult* plano = Executa("EXPLAIN " + gSQL);
    bool sequencial = false;
    for (int i = 0; i < PQntuples(plano); ++i) {
        const std::string linha = PQgetvalue(plano, i, 0);
        std::printf("%s\n", linha.c_str());
        if (linha.find("Seq Scan on kv_gra") != std::string::npos)
            sequencial = true;
    }
    PQclear(plano);
    if (sequencial) {
        std::printf("FAIL: the grade cells are read by a sequential scan\n");
        return 1;
    }

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    int rc = 0;
    if (const double r = reporter.Ratio("CarregaRun", "CarregaFloor"); r >= 0) {
        std::printf("CarregaRun %.3f x floor (limit 1.30) %s\n", r, r <= 1.3 ? "ok" : "OVER");
        rc = r <= 1.3 ? 0 : 1;
    }
    benchmark::Shutdown();
    return rc;
}
