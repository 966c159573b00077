// Saving a renegotiation (the closing marks with their highest-RENEGO reads and the writes in one transaction) of two
// sales with six instalments into a twelve-row schedule, against the same statements with the same values through
// raw PQexecParams in one transaction, side by side in one run (limit 4). Both sides roll back, so every round
// writes the same rows.
// Server: the test cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its
// env file). On a busy machine use --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
// (medians are compared).
#include "platform/db/SqlScanner.h"
#include "platform/db/TDbConnection.h"
#include "platform/rtl/Format.h"
#include "platform/testsupport/PgHandle.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RatioReporter.h"
#include "platform/testsupport/RawQueryFloor.h"
#include "sales/finance/KVDRenegocia.h"
#include "sales/foundation/KVUDialetoBanco.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<korvel::test::PgTestDatabase> gDb;
std::unique_ptr<TDbConnection> gConn;
std::unique_ptr<TdmRenegocia> gDm;
TGravacaoRenegociacao gGravacao;

void Prepara() {
    gDb = std::make_unique<korvel::test::PgTestDatabase>();
    gConn = std::make_unique<TDbConnection>();
    gConn->SetProviderName("PostgreSQL");
    gConn->SetServer(gDb->Host());
    gConn->SetPort(std::atoi(gDb->Port().c_str()));
    gConn->SetUsername(gDb->User());
    gConn->SetDatabase(gDb->Name());
    gConn->Open();
    gConn->ExecSQL("SELECT carrega_demo_renegociacao()");
    // three open instalments on each of the two sales
    gConn->ExecSQL("INSERT INTO KV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, FLGEST, VLRPAR, DATVEN) VALUES "
                   "('001', '0000095001', 3, ' 0', 'A', 150, TIMESTAMP '2027-02-10'), "
                   "('001', '0000095002', 4, ' 0', 'A', 20, TIMESTAMP '2027-03-05')");
    gConn->ExecSQL("ANALYZE");
    gDm = std::make_unique<TdmRenegocia>(gConn.get());
    TdmRenegocia& d = *gDm;
    d.AbreCliente("001", " 52001");
    for (d.qrVendas.First(); !d.qrVendas.Eof(); d.qrVendas.Next()) {
        d.qrVendas.Edit();
        d.qrVendas.FieldByName("RENEG").SetAsString("T");
        d.qrVendas.Post();
    }
    d.FiltraParcelasSelecionadas();
    d.PreparaPlanos(d.SomasRenegociacao(), DateOf(Now()));
    d.qrPlanos.Locate("CODPGT", {Variant(std::string("000901"))});
    // an entry and eleven instalments
    d.qrPlanos.Edit();
    d.qrPlanos.FieldByName("QTDPAR").SetAsInteger(11);
    d.qrPlanos.FieldByName("VLRENT").SetAsFloat(60);
    d.qrPlanos.FieldByName("VLRPAR").SetAsFloat(60);
    d.qrPlanos.Post();
    gGravacao = {"001", "001", "000001", "1", Now(), DateOf(Now()) + 30};
    d.CriaVendaRenegociada(gGravacao, "RN");
}

// The cache as the screen leaves it before a save: the instalments read again and the new schedule built.
void Reconstroi() {
    TdmRenegocia& d = *gDm;
    d.FiltraParcelasSelecionadas();
    d.MontaSituacaoApos(Now());
    // the new sale pending again as an insert
    std::vector<Variant> valores;
    for (int i = 0; i < d.qr_VenApos.FieldCount(); ++i)
        valores.push_back(d.qr_VenApos.Fields(i).Value());
    d.qr_VenApos.Close();
    d.qr_VenApos.Open();
    d.qr_VenApos.Insert();
    for (int i = 0; i < d.qr_VenApos.FieldCount(); ++i) {
        d.qr_VenApos.Fields(i).SetReadOnly(false);
        d.qr_VenApos.Fields(i).SetValue(valores[i]);
    }
    d.qr_VenApos.Post();
}

void RenegociacaoRun(benchmark::State& state) {
    int linhas = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Reconstroi();
        gConn->StartTransaction();
        state.ResumeTiming();
        gDm->MarcaRenegociadas(gGravacao);
        gDm->AplicaRenegociacao(gGravacao);
        state.PauseTiming();
        linhas = gDm->qrApos.RecordCount();
        gConn->Rollback();
        state.ResumeTiming();
    }
    state.counters["parcelas"] = linhas;
}

// A field's value as the text a raw statement sends; null when empty.
std::string Texto(const TField& pCampo, bool& pNulo) {
    const Variant v = pCampo.Value();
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
};

// The statement with the values of the dataset's current row (OLD_ names read the same field).
TComando Comando(const std::string& pSql, TDataSet& pDados) {
    TComando c{ParseSqlParams(pSql), {}, {}, {}};
    for (std::string n : c.Sql.Names) {
        if (n.rfind("OLD_", 0) == 0)
            n = n.substr(4);
        bool nulo = false;
        c.Textos.push_back(Texto(pDados.FieldByName(n), nulo));
        c.Nulos.push_back(nulo);
    }
    return c;
}

void Liga(TComando& c) {
    c.Valores.clear();
    for (size_t i = 0; i < c.Textos.size(); ++i)
        c.Valores.push_back(c.Nulos[i] ? nullptr : c.Textos[i].c_str());
}

void RenegociacaoFloor(benchmark::State& state) {
    TdmRenegocia& d = *gDm;
    Reconstroi();
    // the rows the save writes, with the marks set
    d.MarcaRenegociadas(gGravacao);
    std::vector<TComando> comandos;
    comandos.push_back(Comando(d.up_VenApos.InsertSQL().Text(), d.qr_VenApos));
    const std::string renego =
        "SELECT RENEGO FROM KV_REC WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN AND RENEGO IS NOT NULL";
    for (d.qrRenegocia.First(); !d.qrRenegocia.Eof(); d.qrRenegocia.Next()) {
        comandos.push_back(Comando(renego, d.qrRenegocia));
        comandos.push_back(Comando(d.UpdRenegocia.ModifySQL().Text(), d.qrRenegocia));
    }
    for (d.qrApos.First(); !d.qrApos.Eof(); d.qrApos.Next())
        comandos.push_back(Comando(d.UpdApos.InsertSQL().Text(), d.qrApos));
    TComando ren{ParseSqlParams("INSERT INTO KV_REN (CODFIL, FILCLI, CODCLI, FILUSU, CODUSU, FILPGT, CODPGT, VLRPRI, "
                                "VLRPAR, QTDPAR, DATPRI, DATSEQ, DATOPE) VALUES ('001', '001', ' 52001', '001', "
                                "'000001', '001', '000901', 60, 60, 11, :DATPRI, :DATSEQ, AGORA())"),
                 {FormatDateTime("yyyy-mm-dd", DateOf(Now())), FormatDateTime("yyyy-mm-dd", gGravacao.DatSeq)},
                 {false, false},
                 {}};
    comandos.push_back(std::move(ren));
    for (const char* s : {"0000095001", "0000095002"})
        comandos.push_back(TComando{ParseSqlParams("UPDATE KV_VEN SET QTDREN = COALESCE(QTDREN, 0) + 1, FLGEST = 'Y' "
                                                   "WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN"),
                                    {"001", s},
                                    {false, false},
                                    {}});
    for (TComando& c : comandos)
        Liga(c);
    PGconn* con = korvel::test::PgHandle(gConn);
    for (auto _ : state) {
        korvel::test::RunRawQuery(con, "BEGIN", {});
        for (const TComando& c : comandos)
            korvel::test::RunRawQuery(con, c.Sql.Text, c.Valores);
        state.PauseTiming();
        korvel::test::RunRawQuery(con, "ROLLBACK", {});
        state.ResumeTiming();
    }
    state.counters["comandos"] = static_cast<double>(comandos.size());
}

} // namespace

BENCHMARK(RenegociacaoFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(RenegociacaoRun)->Unit(benchmark::kMillisecond)->MinTime(0.5);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
    Prepara();
    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double x = reporter.Ratio("RenegociacaoRun", "RenegociacaoFloor"); x > 0)
        std::printf("RenegociacaoRun %.3f x RenegociacaoFloor (limit 4.00) %s\n", x, x <= 4.0 ? "ok" : "OVER");
    gDm.reset();
    gConn.reset();
    gDb.reset();
    benchmark::Shutdown();
    return 0;
}
