// The customer save (every check, then the one transaction) of a customer with three addresses, two contacts, a
// vehicle and two limits, each of them changed, against its floor: the same update statements of the customer, its
// addresses, contacts, vehicle and limits with the same values through raw PQexecParams in one transaction
// (limit 6: the save also runs its checks, the postal-code and district look-ups, the relations and the reload
// of the screen). The load of the customer before each save is not timed.
// Server: a private cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its
// env file). On a busy machine use --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true.
#include "platform/data/EditMode.h"
#include "platform/db/SqlScanner.h"
#include "platform/db/TDbConnection.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/testsupport/PgHandle.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RatioReporter.h"
#include "platform/ui/ModalDialog.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/KVFPARCEIRO.h"
#include "sales/customers/ServicosParceiro.h"
#include "sales/customers/tests/ServicosParceiroTeste.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/ValoresAtuais.h"
#include "sales/shell/ServicosTelas.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/tests/ServicosTelasTeste.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

std::unique_ptr<korvel::test::PgTestDatabase> gDb;
std::unique_ptr<TdmParceiro> gDm;
std::unique_ptr<TfrmParceiro> gTela;
int gVolta = 0;

void Prepara() {
    gDb = std::make_unique<korvel::test::PgTestDatabase>();
    TDbConnection& c = dmGeral().Db;
    c.SetProviderName("PostgreSQL");
    c.SetServer(gDb->Host());
    c.SetPort(std::atoi(gDb->Port().c_str()));
    c.SetUsername(gDb->User());
    c.SetDatabase(gDb->Name());
    c.Open();
    c.ExecSQL("SELECT carrega_demo_pesquisas()");
    c.ExecSQL("SELECT carrega_demo_cadastro_parceiros()");
    c.ExecSQL(
        "INSERT INTO KV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, NUMDOC, FLGTIP, CODPAI, CODSEX, ESTCIV, ESTRAN, "
        "SIGNAT, EDICRE) VALUES ('001', '  7020', 'RITA', 'MOREIRA', '28461739078', 0, '1058', 2, 1, 'F', 2, 'T')");
    c.ExecSQL("INSERT INTO KV_END (FILCLI, CODCLI, FILEND, NUMEND, TIPEND, ENDERE, NUMERO, BAIRRO, CODCEP, CODLOG, "
              "NOMCID, SIGEST, CODIBG, CODPAI, SIGNAT) SELECT '001', '  7020', '001', n, 12 + n, 'SETE DE SETEMBRO', "
              "n::text, 'CENTRO', '29010', '130', 'Vitória', 'ES', 3205309, '1058', 0 FROM generate_series(1, 3) n");
    c.ExecSQL("UPDATE TD_END SET USOEND = 'F', DUPEND = 'T' WHERE CODTAB IN (13, 14, 15)");
    c.ExecSQL("INSERT INTO TD_END (CODTAB, DESEND, ENDATV, DUPEND, USOEND) VALUES (15, 'TRABALHO', 'T', 'T', 'F') "
              "ON CONFLICT DO NOTHING");
    c.ExecSQL("INSERT INTO KV_CON (FILCLI, CODCLI, NUMCON, CONTAT, CODREL, SEXCON, DDDCON, TELCON) VALUES "
              "('001', '  7020', 1, 'ANA MOREIRA', 21, 1, '27', '33001100'), "
              "('001', '  7020', 2, 'LUIS MOREIRA', 22, 0, '27', '33001101')");
    c.ExecSQL("INSERT INTO KV_VEI (PLACAS, FILCLI, CODCLI, VEIATI, CODTIP, CODCOR, MARVEI, MODVEI, ANOVEI, TRAFEG, "
              "NACION, SIGEST) VALUES ('BEN7020', '001', '  7020', 'T', 2, 1, 'FIAT', 'UNO', 2015, 'F', 'T', 'ES')");
    c.ExecSQL("INSERT INTO KV_LIM (FILCLI, CODCLI, TIPCCC, LIMCCC, VSALDO, FILPGT, CODPGT, FILCOB, ENDCOB, CODCOB, "
              "TIPCOB, FATEND) VALUES ('001', '  7020', 1, 1000, 1000, '001', '   902', '001', 1, 31, 'P', 'F'), "
              "('001', '  7020', 2, 500, 500, '001', '   901', '001', 1, 31, 'P', 'F')");
    c.ExecSQL("ANALYZE");
    Sessao().FilialAtual = Sessao().UsuarioFilial = "001";
    Sessao().UsuarioCodigo = "     1";
    Sessao().Permissoes.assign(TSessao::QuantidadePermissoes, true);
    DefineParceiroAtual("", "");
    korvel::test::ParceiroTeste().AtualizaSimulacao = [] {};
    korvel::test::ParceiroTeste().ParceiroDAV = [](const std::string&, const std::string&) {};
    gDm = std::make_unique<TdmParceiro>(&c);
    gTela = std::make_unique<TfrmParceiro>(gDm.get());
    gTela->FormShow();
}

void Edita(TDataSet& d, const char* pCampo, const std::string& pValor) {
    if (!IsEditing(d))
        d.Edit();
    d.FieldByName(pCampo).SetAsString(pValor);
    d.Post();
}

// The customer loaded and every one of its rows changed, as a user would before saving.
void CarregaEAltera() {
    TfrmParceiro& t = *gTela;
    t.EditCodigo->setText("7020");
    t.EditCodigoExit();
    const std::string marca = std::to_string(++gVolta % 1000);
    TDataSet& c = gDm->Clientes;
    if (c.State() != dsEdit)
        c.Edit();
    c.FieldByName("OBSOUT").SetAsString("volta " + marca);
    for (TDataSet* d : {static_cast<TDataSet*>(&gDm->Enderecos), static_cast<TDataSet*>(&gDm->Parentes),
                        static_cast<TDataSet*>(&gDm->Veiculo), static_cast<TDataSet*>(&gDm->qrlim)}) {
        const char* campo = d == &gDm->Enderecos  ? "COMPLE"
                            : d == &gDm->Parentes ? "NOMTRA"
                            : d == &gDm->Veiculo  ? "MODVEI"
                                                  : "OBSERV";
        for (d->First(); !d->Eof(); d->Next())
            Edita(*d, campo, "volta " + marca);
    }
}

void GravacaoRun(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        CarregaEAltera();
        state.ResumeTiming();
        if (!gTela->GravaParceiro())
            state.SkipWithError("the save was refused");
    }
}

// A field's value as the server reads text: null, ISO dates and numbers with a point.
std::optional<std::string> Texto(TField& f, bool pAntigo) {
    const Variant v = pAntigo ? f.OldValue() : f.Value();
    if (v.IsClear() || (v.IsEmpty() && pAntigo))
        return std::nullopt;
    switch (f.DataType()) {
    case ftDate:
    case ftDateTime:
    case ftTime:
        return FormatDateTime("yyyy-mm-dd hh:nn:ss", v.AsDateTime());
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return fmt::format("{}", v.AsDouble());
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
        return std::to_string(v.AsInt64());
    default:
        return v.AsString();
    }
}

struct TComando {
    std::string Sql;
    std::vector<std::optional<std::string>> Valores;
};

// The modify statement of each changed row, with its values, in the order the save writes the tables.
std::vector<TComando> Comandos() {
    std::vector<TComando> r;
    const auto de = [&](TDataSet& d, const char* pObjeto) {
        TKORVELUpdateSQL& up = gDm->Atualizacao(pObjeto);
        const TParsedSql s = ParseSqlParams(up.ModifySQL().Text());
        for (d.First(); !d.Eof(); d.Next()) {
            TComando k{s.Text, {}};
            for (const std::string& n : s.Names) {
                const bool antigo = n.rfind("OLD_", 0) == 0;
                TField* f = d.FindField(antigo ? n.substr(4) : n);
                k.Valores.push_back(f ? Texto(*f, antigo) : std::nullopt);
            }
            r.push_back(std::move(k));
        }
    };
    de(gDm->Clientes, "UpdateCliente");
    de(gDm->Parentes, "upparentes");
    de(gDm->Enderecos, "upEnderecos");
    de(gDm->Veiculo, "upVeiculo");
    de(gDm->qrlim, "uplim");
    return r;
}

void GravacaoFloor(benchmark::State& state) {
    CarregaEAltera();
    for (TDataSet* d : gDm->DataSets())
        if (d->Active() && IsEditing(*d))
            d->Post();
    const std::vector<TComando> comandos = Comandos();
    PGconn* pg = korvel::test::PgHandle(dmGeral().Db);
    const auto executa = [&](const char* pSql) { PQclear(PQexec(pg, pSql)); };
    executa("SET DateStyle = 'ISO, YMD'");
    for (auto _ : state) {
        executa("BEGIN");
        for (const TComando& k : comandos) {
            std::vector<const char*> v;
            for (const auto& x : k.Valores)
                v.push_back(x ? x->c_str() : nullptr);
            PGresult* res =
                PQexecParams(pg, k.Sql.c_str(), static_cast<int>(v.size()), nullptr, v.data(), nullptr, nullptr, 0);
            if (PQresultStatus(res) != PGRES_COMMAND_OK || std::string(PQcmdTuples(res)) != "1")
                state.SkipWithError(PQresultErrorMessage(res));
            PQclear(res);
        }
        executa("COMMIT");
    }
    executa("RESET DateStyle");
    for (TDataSet* d : gDm->DataSets())
        if (d->Active() && d->UpdatesPending())
            d->CancelUpdates();
    gTela->BtnDesfazClick();
}

} // namespace

BENCHMARK(GravacaoFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(GravacaoRun)->Unit(benchmark::kMillisecond)->MinTime(0.5);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
    const TMessageAnswerer anterior = SetMessageAnswerer([](const TMessageRequest&) { return idYes; });
    TModalDialogScope semDialogo([](QDialog&) { return QDialog::Rejected; });
    // the workstation's password prompt of each operation, answered by the logged user himself
    korvel::test::RespondeAutorizacao(
        [](std::string& pFilial, std::string& pCodigo, std::string& pPermissoes, int pPermissao, bool) {
            pFilial = Sessao().UsuarioFilial;
            pCodigo = Sessao().UsuarioCodigo;
            pPermissoes.clear();
            for (bool b : Sessao().Permissoes)
                pPermissoes += b ? 'S' : 'N';
            return Sessao().Permitido(pPermissao) ? 0 : 1;
        });
    Prepara();
    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double x = reporter.Ratio("GravacaoRun", "GravacaoFloor"); x > 0)
        std::printf("GravacaoRun %.3f x GravacaoFloor (limit 6.00) %s\n", x, x <= 6.0 ? "ok" : "OVER");
    gTela.reset();
    gDm.reset();
    korvel::test::LimpaServicosParceiro();
    korvel::test::RespondeAutorizacao(nullptr);
    dmGeral().Db.Close();
    gDb.reset();
    SetMessageAnswerer(anterior);
    benchmark::Shutdown();
    return 0;
}
