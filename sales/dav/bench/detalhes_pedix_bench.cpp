// Recomputing and storing the detail rows of a tint item against its floor, measured side by side in one run:
// ModificaDetalheItem and PersisteDetalheItem (inside a transaction, with its commit) for a tint item of ten
// detail rows whose quantity changed.
// Floor: the reads of the change (the item's components, the cells' product detail, the reopen of the detail rows),
// the ten row updates of KV_IORXDET as the run sends them (quantity, values, taxes, cost, margin and user) and one
// commit, through raw libpq prepared statements (limit 1.5).
// Server: the test cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its
// env file). On a busy machine use --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true.
#include "sales/dav/KVFPEDIX.h"
#include "sales/dav/bench/PedixBench.h"

#include "platform/db/StatementObserver.h"
#include "platform/testsupport/PgHandle.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/tests/ControleTela.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using korvel::test::Controle;

constexpr int kLinhas = 10;

// The cost routines of other areas are not part of the measure.
class TPedixDetalhesBench : public TfrmPedix {
public:
    void CalculaCustoEmbalagem(TDataSet&, const std::string&, const std::string&, const std::string&,
                               const std::string&, const std::string&, const std::string&,
                               const std::string&) override {}
    void CalculaMargemProjetada(TDataSet&, TDataSet*) override {}
};

TPedixDetalhesBench* gTela = nullptr;
PGconn* gConexao = nullptr;
std::vector<std::string> gSequencias;

// A read as the screen sends it, kept to be sent again through raw libpq.
struct TLeitura {
    std::string Nome;
    std::vector<Oid> Tipos;
    std::vector<std::optional<std::string>> Valores;
    std::vector<const char*> Ponteiros;
};
TLeitura gComponentes, gCelulas, gDetalhes;
// The row updates of a change to quantity 3 and of the change back to 2, one statement text.
std::string gSqlAtualiza;
std::vector<unsigned int> gTiposAtualiza;
std::vector<TLeitura> gAtualiza[2];

void Exec(const char* sql) {
    PQclear(PQexec(gConexao, sql));
}

void Altera(double pQuantidade) {
    TdmPedix& dm = dmPedix();
    TDataSet& item = dm.qr_Item;
    TDbConnection& db = dmGeral().Db;
    item.First();
    item.Edit();
    TField& qtd = item.FieldByName("QTDITE");
    qtd.SetReadOnly(false);
    qtd.SetAsFloat(pQuantidade);
    item.Post();
    gTela->ModificaDetalheItem("001", "00000018", "O", 1, "001", "000140", "00", "UN", "001", "B10", 0, 0, 0, 0, 100,
                               50);
    db.StartTransaction();
    gTela->PersisteDetalheItem();
    db.Commit();
}

// A change to 3 and back to 2 as the run makes them, keeping the statements and values of the three reads and of
// the row updates, each text prepared again.
void CapturaLeituras() {
    TdmPedix& dm = dmPedix();
    TDbConnection& db = dmGeral().Db;
    TLeitura* alvo = nullptr;
    std::vector<TLeitura>* atualizacoes = nullptr;
    std::string sqlComponentes, sqlCelulas, sqlDetalhes;
    dm.qr_KITXGRA.BeforeOpen = [&](TDataSet&) { alvo = &gComponentes; };
    dm.qr_DetalheCelulas.BeforeOpen = [&](TDataSet&) { alvo = &gCelulas; };
    dm.qr_IORXDET.BeforeOpen = [&](TDataSet&) { alvo = &gDetalhes; };
    dm.qr_KITXGRA.AfterOpen = dm.qr_DetalheCelulas.AfterOpen =
        dm.qr_IORXDET.AfterOpen = [&](TDataSet&) { alvo = nullptr; };
    SetStatementValuesObserver(db, [&](const TStatementSent& s) {
        if (!alvo) {
            if (atualizacoes && s.Sql.rfind("UPDATE KV_IORXDET", 0) == 0) {
                gSqlAtualiza = s.Sql;
                gTiposAtualiza.assign(s.Types.begin(), s.Types.end());
                atualizacoes->push_back({"detalhe_atualiza", {}, s.Values, {}});
            }
            return;
        }
        alvo->Tipos.assign(s.Types.begin(), s.Types.end());
        alvo->Valores = s.Values;
        (alvo == &gComponentes ? sqlComponentes : alvo == &gCelulas ? sqlCelulas : sqlDetalhes) = s.Sql;
    });
    atualizacoes = &gAtualiza[0];
    Altera(3);
    atualizacoes = &gAtualiza[1];
    Altera(2);
    SetStatementValuesObserver(db, nullptr);
    dm.qr_KITXGRA.BeforeOpen = dm.qr_DetalheCelulas.BeforeOpen = dm.qr_IORXDET.BeforeOpen = nullptr;
    dm.qr_KITXGRA.AfterOpen = dm.qr_DetalheCelulas.AfterOpen = dm.qr_IORXDET.AfterOpen = nullptr;
    auto prepara = [](const std::string& sql, const char* nome, int n, const std::vector<Oid>& tipos) {
        if (sql.empty())
            std::fprintf(stderr, "the %s statement was not seen\n", nome);
        PGresult* r = PQprepare(gConexao, nome, sql.c_str(), n, tipos.empty() ? nullptr : tipos.data());
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            std::fprintf(stderr, "%s", PQresultErrorMessage(r));
        PQclear(r);
    };
    auto ponteiros = [](TLeitura& l) {
        for (const auto& v : l.Valores)
            l.Ponteiros.push_back(v ? v->c_str() : nullptr);
    };
    for (auto [l, sql, nome] :
         {std::tuple{&gComponentes, &sqlComponentes, "componentes"}, std::tuple{&gCelulas, &sqlCelulas, "celulas"},
          std::tuple{&gDetalhes, &sqlDetalhes, "detalhes"}}) {
        l->Nome = nome;
        ponteiros(*l);
        prepara(*sql, nome, static_cast<int>(l->Valores.size()), l->Tipos);
    }
    for (auto& lista : gAtualiza) {
        if (lista.size() != kLinhas)
            std::fprintf(stderr, "%zu row updates instead of %d\n", lista.size(), kLinhas);
        for (TLeitura& l : lista)
            ponteiros(l);
    }
    const std::vector<Oid> tipos(gTiposAtualiza.begin(), gTiposAtualiza.end());
    prepara(gSqlAtualiza, "detalhe_atualiza",
            gAtualiza[0].empty() ? 0 : static_cast<int>(gAtualiza[0][0].Valores.size()), tipos);
}

void Le(const TLeitura& pLeitura) {
    PGresult* r = PQexecPrepared(gConexao, pLeitura.Nome.c_str(), static_cast<int>(pLeitura.Ponteiros.size()),
                                 pLeitura.Ponteiros.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        std::fprintf(stderr, "%s", PQresultErrorMessage(r));
    PQclear(r);
}

// DAV 00000018 of the demo with one tint item of a formula of ten active lines, its rows stored once.
void Prepara() {
    TDbConnection& db = dmGeral().Db;
    gConexao = korvel::test::PgHandle(db);
    db.ExecSQL("SELECT carrega_demo_dav_tintas()");
    db.ExecSQL("INSERT INTO KV_TIN (CODFIL, SEQUEN, DESMAT, SISTIN) VALUES ('001', 'B10', 'Dez linhas', 0)");
    db.ExecSQL("INSERT INTO KV_ITI (CODFIL, SEQUEN, NUMITE, TIPITI, FLGATI, FILCXS, ID_CXS, QTDITE)"
               " SELECT '001', 'B10', n, CASE WHEN n = 1 THEN 'B' ELSE 'C' END, 'T', '001',"
               " CASE WHEN n = 1 THEN 1 ELSE 2 + n % 3 END, 0.1 * n FROM generate_series(1, 10) n");
    db.ExecSQL("INSERT INTO KV_IOR (CODFIL, TIPPED, NUMPED, NUMITE, ORDITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDITE,"
               " VLRITE, VLRENT, VLRCUS, FLGEST, PROMOC, TIPENT, FILRES, CODMUL, TIPDET, SIGNAT) VALUES"
               " ('001', 'O', '00000018', 1, 1, '001', '000140', '00', 'UN', 2, 50, 50, 100, 'A', 'N', '1', '001', 0,"
               " 'T', 0)");
    db.ExecSQL("INSERT INTO KV_BSC (CODFIL, ID, FILPED, TIPPED, NUMPED, ITEPED, FLGEST, FLGORI, TIP_FORMULA, FILTIN,"
               " SEQTIN) VALUES ('001', 900, '001', 'O', '00000018', 1, 'A', 'O', 'P', '001', 'B10')");
    db.ExecSQL("ANALYZE");
    Sessao().UsuarioFilial = "001";
    Sessao().UsuarioCodigo = "000011";
    Controle<TMappedComboBox>(*gTela, "EditFilial").SetValue("001");
    gTela->Precos.FilialPrecoTela = "001";
    gTela->Precos.CodigoPrecoTela = "1";
    gTela->LeProdutoPadraoTinta();
    TdmPedix& dm = dmPedix();
    dm.AbreQueryPedido("001", "O", "00000018");
    dm.AbreQueryItens("001", "O", "00000018", "001", "1", "001", "IOR.NUMITE", false);
    TDataSet& i = dm.qr_Item;
    i.First();
    gTela->IncluirDetalheItem("001", "00000018", "O", 1, "001", "000140", "00", "UN", "001", "B10", "Dez linhas", 0, 0,
                              0, 0, 100, 50);
    db.StartTransaction();
    gTela->PersisteDetalheItem();
    db.Commit();
    TDataSet& det = dm.qr_IORXDET;
    for (det.First(); !det.Eof(); det.Next())
        gSequencias.push_back(det.FieldByName("SEQUEN").AsString());
    if (gSequencias.size() != kLinhas)
        std::fprintf(stderr, "%zu detail rows instead of %d\n", gSequencias.size(), kLinhas);
    CapturaLeituras();
}

// One change of the run, the quantity flipped between 2 and 3.
bool AlteraUmaVez() {
    static double quantidade = 2;
    quantidade = quantidade == 2 ? 3 : 2;
    Altera(quantidade);
    return true;
}

// The floor of one change, the row updates of its quantity.
bool EnviaFloor() {
    static size_t volta = 0;
    const std::vector<TLeitura>& atualizacoes = gAtualiza[volta++ % 2];
    Le(gComponentes);
    Le(gCelulas);
    Exec("BEGIN");
    for (const TLeitura& a : atualizacoes) {
        PGresult* r = PQexecPrepared(gConexao, a.Nome.c_str(), static_cast<int>(a.Ponteiros.size()), a.Ponteiros.data(),
                                     nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            std::fprintf(stderr, "%s", PQresultErrorMessage(r));
        PQclear(r);
    }
    Le(gDetalhes);
    Exec("COMMIT");
    return true;
}

void DetalhesRun(benchmark::State& state) {
    korvel::test::RunPaired(state, AlteraUmaVez, EnviaFloor);
    state.counters["linhas"] = dmPedix().qr_IORXDET.RecordCount();
}

void DetalhesFloor(benchmark::State& state) {
    korvel::test::RunPaired(state, EnviaFloor, AlteraUmaVez);
}

} // namespace

// Each side runs the other before each of its calls, timed by the wall clock.
BENCHMARK(DetalhesFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseManualTime();
BENCHMARK(DetalhesRun)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseManualTime();

int main(int argc, char** argv) {
    return pedix_bench::Roda(argc, argv, gTela, Prepara, "DetalhesRun", "DetalhesFloor", 1.5);
}
