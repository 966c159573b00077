// A bonus DAV of 50 items built and stored through GeraDAVBonus (with the bonus consumption and the writes of the
// redemption), against the statements it fixes with the same values through raw PQexecParams in one transaction:
// the header insert, per item the detail query, the item insert and the header update, the header re-read, the item
// query, the 50 item updates, the header update and the bonus-row updates, each text prepared once (limit 6). Both
// sides roll back, so every round writes the same rows.
// Server: the test cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its
// env file). On a busy machine use --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
// (medians are compared).
#include "platform/db/SqlScanner.h"
#include "platform/db/TDbConnection.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/testsupport/PgHandle.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RatioReporter.h"
#include "platform/testsupport/RawQueryFloor.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/BuscaParceiro.h"
#include "sales/finance/KVFCDBON.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/Sessao.h"

#include <QApplication>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kItens = 50;

std::unique_ptr<korvel::test::PgTestDatabase> gDb;
std::unique_ptr<TdmResgateBonus> gDm;
std::unique_ptr<TfrmResgateBonus> gTela;

TDbConnection& Conexao() {
    return dmGeral().Db;
}

void Prepara() {
    gDb = std::make_unique<korvel::test::PgTestDatabase>(
        std::vector<std::string>{"carrega_demo_vendalo", "carrega_demo_dav", "carrega_demo_dav_impostos"});
    TDbConnection& c = Conexao();
    c.SetProviderName("PostgreSQL");
    c.SetServer(gDb->Host());
    c.SetPort(std::atoi(gDb->Port().c_str()));
    c.SetUsername(gDb->User());
    c.SetDatabase(gDb->Name());
    c.Open();
    c.ExecSQL("UPDATE kv_cfg SET filpre = '001', codpre = 1, dias_bonus = 90, data_bonus = NULL, valor_bon = 1, "
              "vc_filpgt = '001', vc_codpgt = '000001'");
    c.ExecSQL("UPDATE kv_gra SET usabon = 'T', qtdbon = 1, precom = 10 WHERE refpro = 'RL23'");
    c.ExecSQL("INSERT INTO kv_bon (codfil, filusu, codusu, filcli, codcli, datope, vlrlan) VALUES ('001', '001', "
              "'000010', '001', '    12', Agora() - 1, 1000)");
    c.ExecSQL("ANALYZE");
    Sessao().FilialAtual = "001";
    Sessao().UsuarioFilial = "001";
    Sessao().UsuarioCodigo = "000010";
    DefineBuscaParceiro([](TTipoBuscaParceiro, std::string&, std::string&, bool) { return true; });
    gDm = std::make_unique<TdmResgateBonus>();
    gTela = std::make_unique<TfrmResgateBonus>(nullptr, gDm.get());
    gTela->DBParFil->SetValue("001");
    gTela->DBParCod->setText("12");
    gTela->DBParCodExit();
}

// The products page with 50 rows of the bonus roller.
void Produtos() {
    gTela->btCancelarClick(false);
    gTela->IniciaResgate("RP");
    TDataSet& p = gDm->qrResgateProduto;
    for (int i = 0; i < kItens; ++i) {
        p.Append();
        for (int f = 0; f < p.FieldCount(); ++f)
            p.Fields(f).SetReadOnly(false);
        p.FieldByName("FILMAT").SetAsString("001");
        p.FieldByName("CODMAT").SetAsString("000020");
        p.FieldByName("CODCOR").SetAsString("00");
        p.FieldByName("CODTAM").SetAsString("UN");
        p.FieldByName("REFPRO").SetAsString("RL23");
        p.FieldByName("DESMAT").SetAsString("Rolo de Lã");
        p.FieldByName("QTDBON").SetAsFloat(1);
        p.FieldByName("PRECOM").SetAsFloat(10);
        p.FieldByName("QTDREG").SetAsFloat(1);
        p.FieldByName("TOTBON").SetAsFloat(1);
        p.Post();
    }
}

// The redemption's work on the DAV and the bonus rows, left in the open transaction.
void Resgata() {
    gTela->ConsomeBonus(kItens, "", "");
    std::string erro, numero;
    if (!gTela->GeraDAVBonus(erro, numero))
        std::fprintf(stderr, "GeraDAVBonus: %s\n", erro.c_str());
    gDm->qrDAV.ApplyUpdates();
    gDm->qrItemDAV.ApplyUpdates();
    gDm->qrBonus.ApplyUpdates();
}

void DavBonusRun(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Produtos();
        Conexao().StartTransaction();
        state.ResumeTiming();
        Resgata();
        state.PauseTiming();
        Conexao().Rollback();
        state.ResumeTiming();
    }
    state.counters["itens"] = kItens;
}

// A value as the text a raw statement sends; null when empty.
std::string Texto(const Variant& v, bool& pNulo) {
    pNulo = v.IsClear();
    switch (v.VarType()) {
    case varDate:
        return FormatDateTime("yyyy-mm-dd hh:nn:ss", v.AsDateTime());
    case varDouble:
    case varCurrency: {
        char t[64];
        std::snprintf(t, sizeof t, "%.4f", v.AsDouble());
        return t;
    }
    case varInteger:
    case varInt64:
        return std::to_string(v.AsInt64());
    default:
        return pNulo ? std::string() : v.AsString();
    }
}

struct TComando {
    TParsedSql Sql;
    std::vector<std::string> Textos;
    std::vector<bool> Nulos;
    std::vector<const char*> Valores;
    std::string Nome; // of its prepared statement
};

// A prepared command with every value of every row touched.
void Executa(PGconn* pCon, const TComando& pComando) {
    PGresult* r = PQexecPrepared(pCon, pComando.Nome.c_str(), static_cast<int>(pComando.Valores.size()),
                                 pComando.Valores.data(), nullptr, nullptr, 0);
    const ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK)
        std::fprintf(stderr, "%s", PQresultErrorMessage(r));
    size_t total = 0;
    for (int i = 0; i < PQntuples(r); ++i)
        for (int j = 0; j < PQnfields(r); ++j)
            total += static_cast<size_t>(PQgetlength(r, i, j)) + (PQgetisnull(r, i, j) ? 0 : 1);
    benchmark::DoNotOptimize(total);
    PQclear(r);
}

// The statement with each parameter's value from the first source that has it (OLD_ names read the same field).
TComando Comando(const std::string& pSql, const std::function<Variant(const std::string&)>& pValor) {
    TComando c{ParseSqlParams(pSql), {}, {}, {}, {}};
    for (std::string n : c.Sql.Names) {
        if (n.rfind("OLD_", 0) == 0)
            n = n.substr(4);
        bool nulo = false;
        c.Textos.push_back(Texto(pValor(n), nulo));
        c.Nulos.push_back(nulo);
    }
    return c;
}

std::function<Variant(const std::string&)> De(std::vector<TDataSet*> pDados,
                                              std::vector<std::pair<std::string, Variant>> pFixos = {}) {
    return [pDados, pFixos](const std::string& n) {
        for (const auto& [nome, valor] : pFixos)
            if (nome == n)
                return valor;
        for (TDataSet* d : pDados)
            if (TField* f = d->FindField(n))
                return f->Value();
        return Variant::Null();
    };
}

void DavBonusFloor(benchmark::State& state) {
    TdmResgateBonus& d = *gDm;
    // the rows of one redemption, read before it rolls back
    Produtos();
    Conexao().StartTransaction();
    Resgata();
    std::vector<TComando> comandos;
    TDataSet& dav = d.qrDAV;
    TDataSet& itens = d.qrItemDAV;
    const std::vector<std::pair<std::string, Variant>> detalhe = {{"CODFIL", Variant(std::string("001"))},
                                                                  {"DCODFIL", Variant(std::string("001"))},
                                                                  {"UFCLIENTE", Variant::Null()},
                                                                  {"CODPRE", Variant(1)}};
    comandos.push_back(Comando(d.updDAV.InsertSQL().Text(), De({&dav})));
    for (itens.First(); !itens.Eof(); itens.Next()) {
        comandos.push_back(Comando(d.qrDetalhe.SQL().Text(), De({&itens, &dav}, detalhe)));
        comandos.push_back(Comando(d.updItemDAV.InsertSQL().Text(), De({&itens})));
        comandos.push_back(Comando(d.updDAV.ModifySQL().Text(), De({&dav})));
    }
    comandos.push_back(Comando(d.qrDAV.SQL().Text(), De({&dav})));
    comandos.push_back(Comando(d.qrItemDAV.SQL().Text(), De({&dav}, {{"FILPRE", Variant(std::string("001"))},
                                                                     {"CODPRE", Variant(1)},
                                                                     {"DCODFIL", Variant(std::string("001"))},
                                                                     {"UFCLIENTE", Variant::Null()}})));
    for (itens.First(); !itens.Eof(); itens.Next())
        comandos.push_back(Comando(d.updItemDAV.ModifySQL().Text(), De({&itens})));
    comandos.push_back(Comando(d.updDAV.ModifySQL().Text(), De({&dav})));
    TDataSet& bonus = d.qrBonus;
    for (bonus.First(); !bonus.Eof(); bonus.Next())
        comandos.push_back(Comando(d.updBonus.ModifySQL().Text(), De({&bonus}, {{"DATRES", Variant::Null()}})));
    Conexao().Rollback();
    // each text prepared once on the connection, as the redemption's datasets do
    PGconn* con = korvel::test::PgHandle(Conexao());
    std::map<std::string, std::string> preparados;
    for (TComando& c : comandos) {
        c.Valores.clear();
        for (size_t i = 0; i < c.Textos.size(); ++i)
            c.Valores.push_back(c.Nulos[i] ? nullptr : c.Textos[i].c_str());
        auto [p, novo] = preparados.emplace(c.Sql.Text, "bonus_" + std::to_string(preparados.size()));
        if (novo) {
            PGresult* r =
                PQprepare(con, p->second.c_str(), c.Sql.Text.c_str(), static_cast<int>(c.Valores.size()), nullptr);
            if (PQresultStatus(r) != PGRES_COMMAND_OK)
                std::fprintf(stderr, "%s", PQresultErrorMessage(r));
            PQclear(r);
        }
        c.Nome = p->second;
    }
    for (auto _ : state) {
        korvel::test::RunRawQuery(con, "BEGIN", {});
        for (const TComando& c : comandos)
            Executa(con, c);
        state.PauseTiming();
        korvel::test::RunRawQuery(con, "ROLLBACK", {});
        state.ResumeTiming();
    }
    state.counters["comandos"] = static_cast<double>(comandos.size());
}

} // namespace

// Iterations are counted by the wall clock: the program mostly waits for the server, whose work its CPU time
// misses.
BENCHMARK(DavBonusFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();
BENCHMARK(DavBonusRun)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
    const TMessageAnswererScope respostas([](const TMessageRequest& r) {
        std::fprintf(stderr, "message: %s\n", r.Text.c_str());
        return idOK;
    });
    Prepara();
    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double x = reporter.Ratio("DavBonusRun", "DavBonusFloor"); x > 0)
        std::printf("DavBonusRun %.3f x DavBonusFloor (limit 6.00) %s\n", x, x <= 6.0 ? "ok" : "OVER");
    gTela.reset();
    gDm.reset();
    dmGeral().Db.Close();
    gDb.reset();
    benchmark::Shutdown();
    return 0;
}
