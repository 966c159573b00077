// A quantity change of one item of a 50-item DAV, from the grid's field event to the committed save, against its
// floor, measured side by side in one run.
// Floor: the change's reads (tint item, kit check, stock, tint manufacturing), the save (BEGIN, server time, the
// item's UPDATE with its version, COMMIT) and the pricing reads, through raw libpq prepared statements (limit 8).
// Server: the test cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its
// env file). On a busy machine use --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true.
#include "sales/dav/KVFPEDIX.h"

#include "platform/db/StatementObserver.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/testsupport/PgHandle.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/bench/PedixBench.h"
#include "sales/shell/ConfiguracaoEstacao.h"

#include <QLineEdit>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The additional-services and delivery routines of their own areas are left out.
class TPedixAlteracaoBench : public TfrmPedix {
public:
    void CancelaSrvAdicionalItem(int, const std::string&) override {}
    bool SugereServicosAdicionaisItem() override { return false; }
    void cb_IorTipentCloseUp() override {}
    void ck_FreteManualClick() override {}
    void DefineDataEntregaItem() override {}
    void ReadOnlyTIPPGT(const std::string&, const std::string&) override {}
};

TPedixAlteracaoBench* gTela = nullptr;
PGconn* gConexao = nullptr;
std::unique_ptr<TMessageAnswererScope> gRespostas;

// A statement of the change as the screen sends it, prepared again on the raw session.
struct TComando {
    std::string Nome;
    std::vector<std::optional<std::string>> Valores;
    std::vector<const char*> Ponteiros;
};
std::vector<TComando> gComandos;
size_t gInicioGravacao = 0, gFimGravacao = 0; // [BEGIN before, COMMIT after] these statements
int gVersaoFloor = 0;                         // version of the item the floor writes
std::vector<size_t> gVersao;                  // its parameters in the UPDATE

void Exec(const char* sql) {
    PQclear(PQexec(gConexao, sql));
}

// The positions of the parameters a statement assigns to pColuna ("COLUNA = $n").
std::vector<size_t> Parametros(const std::string& pSql, const std::string& pColuna) {
    std::vector<size_t> r;
    const std::string chave = pColuna + " = $";
    for (size_t p = pSql.find(chave); p != std::string::npos; p = pSql.find(chave, p + 1))
        if (p == 0 || !std::isalnum(static_cast<unsigned char>(pSql[p - 1])))
            r.push_back(std::stoul(pSql.substr(p + chave.size())) - 1);
    return r;
}

void QuantidadeItem(double pQuantidade) {
    TDataSet& itens = dmPedix().qr_Item;
    DefineValores(itens, {{"QTDITE", Variant(pQuantidade)}});
    gTela->gd_ItemFieldChanged(itens.FieldByName("QTDITE"));
}

// One change as the run makes it, keeping its statements and values. The floor writes item 26 with the values of
// item 25, so that the run's copy of item 25's version stays right.
void CapturaComandos() {
    TDbConnection& db = dmGeral().Db;
    std::vector<TStatementSent> enviados;
    SetStatementValuesObserver(db, [&](const TStatementSent& s) { enviados.push_back(s); });
    QuantidadeItem(3);
    SetStatementValuesObserver(db, nullptr);
    PGresult* v = PQexec(gConexao, "SELECT SIGNAT FROM KV_IOR WHERE CODFIL = '001' AND TIPPED = 'O'"
                                   " AND NUMPED = '00000150' AND NUMITE = 26");
    gVersaoFloor = PQntuples(v) == 1 ? std::atoi(PQgetvalue(v, 0, 0)) : 0;
    PQclear(v);
    for (const TStatementSent& s : enviados) {
        TComando c{"alteracao" + std::to_string(gComandos.size()), s.Values, {}};
        if (s.Sql.rfind("SELECT Agora()", 0) == 0)
            gInicioGravacao = gComandos.size();
        if (s.Sql.rfind("UPDATE KV_IOR", 0) == 0) {
            gFimGravacao = gComandos.size();
            for (const char* coluna : {"NUMITE", "ORDITE"})
                for (size_t n : Parametros(s.Sql, coluna))
                    c.Valores[n] = "26";
            gVersao = Parametros(s.Sql, "SIGNAT");
        }
        PGresult* r = PQprepare(gConexao, c.Nome.c_str(), s.Sql.c_str(), static_cast<int>(s.Values.size()),
                                s.Types.empty() ? nullptr : s.Types.data());
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            std::fprintf(stderr, "%s", PQresultErrorMessage(r));
        PQclear(r);
        gComandos.push_back(std::move(c));
    }
    for (TComando& c : gComandos)
        for (const auto& valor : c.Valores)
            c.Ponteiros.push_back(valor ? valor->c_str() : nullptr);
    if (gComandos.size() < 8 || gFimGravacao <= gInicioGravacao || gVersao.empty())
        std::fprintf(stderr, "the change sent %zu statements, its save not seen\n", gComandos.size());
}

// DAV 00000150 with 50 items of the catalogue, loaded on the screen as the salesperson opens it.
void Prepara() {
    gConexao = korvel::test::PgHandle(dmGeral().Db);
    pedix_bench::PreparaDavCinquentaItens();
    Sessao().VALIDA_ESTOQUE_PEDIX = true;
    gRespostas = std::make_unique<TMessageAnswererScope>([](const TMessageRequest&) { return idYes; });
    gTela->show();
    gTela->CarregaComboTipped();
    gTela->cbTipOrc->SetValue("O");
    gTela->EditCodigo->setText("150");
    gTela->EditCodigoExit();
    dmPedix().qr_Item.Locate("NUMITE", Variant(25));
    CapturaComandos();
}

// The quantity of item 25 alternates between 2 and 3.
void AlteracaoRun(benchmark::State& state) {
    TDataSet& itens = dmPedix().qr_Item;
    itens.Locate("NUMITE", Variant(25));
    double quantidade = 2;
    for (auto _ : state) {
        QuantidadeItem(quantidade);
        quantidade = quantidade == 2 ? 3 : 2;
    }
    state.counters["itens"] = itens.RecordCount();
}

void AlteracaoFloor(benchmark::State& state) {
    TComando& gravacao = gComandos[gFimGravacao];
    std::string versao;
    for (auto _ : state) {
        versao = std::to_string(gVersaoFloor);
        for (size_t n : gVersao)
            gravacao.Ponteiros[n] = versao.c_str();
        for (size_t n = 0; n < gComandos.size(); ++n) {
            if (n == gInicioGravacao)
                Exec("BEGIN");
            const TComando& c = gComandos[n];
            PGresult* r = PQexecPrepared(gConexao, c.Nome.c_str(), static_cast<int>(c.Ponteiros.size()),
                                         c.Ponteiros.data(), nullptr, nullptr, 0);
            const ExecStatusType st = PQresultStatus(r);
            if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK)
                std::fprintf(stderr, "%s", PQresultErrorMessage(r));
            PQclear(r);
            if (n == gFimGravacao)
                Exec("COMMIT");
        }
        gVersaoFloor = (gVersaoFloor + 1) % 100000;
    }
}

} // namespace

BENCHMARK(AlteracaoFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();
BENCHMARK(AlteracaoRun)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();

int main(int argc, char** argv) {
    const int r = pedix_bench::Roda(argc, argv, gTela, &Prepara, "AlteracaoRun", "AlteracaoFloor", 8.0);
    gRespostas.reset();
    return r;
}
