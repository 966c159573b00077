// The customer save (every check, then the one transaction, then the reload of the screen and the questionnaire)
// of a customer with three addresses, two contacts, a vehicle and two limits, each of them changed, against its
// floor: the statements that save sends, recorded from one save and sent again with the same values through raw
// libpq prepared once, in one transaction where the save has it (limit 6). The load of the customer before each save
// is not timed.
// Server: a private cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its
// env file). The repetitions of the run and its floor are taken in random turns (medians are compared).
#include "platform/data/EditMode.h"
#include "platform/db/StatementObserver.h"
#include "platform/db/TDbConnection.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/testsupport/PgHandle.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RatioReporter.h"
#include "platform/testsupport/RawQueryFloor.h"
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
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <map>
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
    t.Controle<QLineEdit>("EditCodigo")->setText("7020");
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

// A statement of the save as it went out, and whether it ran inside the save's transaction.
struct TEnviado {
    TStatementSent Comando;
    bool EmTransacao = false;
    // for a write checked by row version: the statement that puts the version back where the replay looks for it
    std::string Restaura;
};
std::vector<TEnviado> gEnviados;

// The statements of one save, recorded after two saves have brought the screen to its steady state.
void GravaUmaVez() {
    for (int volta = 0; volta < 3; ++volta) {
        CarregaEAltera();
        TDbConnection& c = dmGeral().Db;
        if (volta == 2)
            SetStatementValuesObserver(c, [&c](const TStatementSent& s) {
                gEnviados.push_back({s, c.InTransaction(), {}});
            });
        const bool gravou = gTela->GravaParceiro();
        SetStatementValuesObserver(c, {});
        if (!gravou)
            std::fprintf(stderr, "the save was refused\n");
    }
    // a row version moved on by the save is looked for and written as the save left it, so that every replay
    // finds its row
    for (TEnviado& e : gEnviados) {
        TStatementSent& s = e.Comando;
        const size_t onde = s.Sql.find("WHERE");
        const size_t versao = s.Sql.find("COALESCE(SIGNAT, 0) = COALESCE($", onde == std::string::npos ? 0 : onde);
        const size_t posta = s.Sql.find("SIGNAT = $");
        if (s.Sql.rfind("UPDATE", 0) != 0 || versao == std::string::npos || posta == std::string::npos || posta > onde)
            continue;
        const size_t lida = std::stoul(s.Sql.substr(versao + 32)) - 1;
        const size_t nova = std::stoul(s.Sql.substr(posta + 10)) - 1;
        if (lida >= s.Values.size() || nova >= s.Values.size())
            continue;
        s.Values[lida] = s.Values[nova];
        const size_t inicio = s.Sql.rfind("AND", versao), fim = s.Sql.find(", 0)", versao + 32) + 4;
        e.Restaura = s.Sql.substr(0, s.Sql.find(" SET ")) + " SET SIGNAT = $" + std::to_string(nova + 1) + " " +
                     s.Sql.substr(onde, inicio - onde) + s.Sql.substr(fim);
    }
}

// The row versions as the recorded save left them, should a save of the screen have moved them on meanwhile.
void RestauraVersoes(benchmark::State& state, PGconn* pConexao) {
    for (const TEnviado& e : gEnviados) {
        if (e.Restaura.empty())
            continue;
        const TStatementSent& s = e.Comando;
        std::vector<const char*> v;
        for (const auto& x : s.Values)
            v.push_back(x ? x->c_str() : nullptr);
        const std::vector<Oid> tipos(s.Types.begin(), s.Types.end());
        PGresult* r = PQexecParams(pConexao, e.Restaura.c_str(), static_cast<int>(v.size()), tipos.data(), v.data(),
                                   nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            state.SkipWithError(PQresultErrorMessage(r));
        PQclear(r);
    }
}

void GravacaoFloor(benchmark::State& state) {
    PGconn* pg = korvel::test::PgHandle(dmGeral().Db);
    const auto executa = [&](const char* pSql) { PQclear(PQexec(pg, pSql)); };
    // each distinct text prepared once for the session
    std::map<std::string, std::string> nomes;
    for (const TEnviado& e : gEnviados) {
        const TStatementSent& s = e.Comando;
        if (nomes.count(s.Sql))
            continue;
        const std::string nome = "chao_gravacao_" + std::to_string(nomes.size());
        if (!korvel::test::PrepareSent(pg, nome, s))
            state.SkipWithError("the save's statement was refused");
        nomes[s.Sql] = nome;
    }
    RestauraVersoes(state, pg);
    std::vector<std::vector<const char*>> valores;
    std::vector<const std::string*> preparados;
    for (const TEnviado& e : gEnviados) {
        std::vector<const char*> v;
        for (const auto& x : e.Comando.Values)
            v.push_back(x ? x->c_str() : nullptr);
        valores.push_back(std::move(v));
        preparados.push_back(&nomes[e.Comando.Sql]);
    }
    for (auto _ : state) {
        bool aberta = false;
        for (size_t i = 0; i < gEnviados.size(); ++i) {
            if (gEnviados[i].EmTransacao != aberta) {
                executa(aberta ? "COMMIT" : "BEGIN");
                aberta = !aberta;
            }
            PGresult* r = PQexecPrepared(pg, preparados[i]->c_str(), static_cast<int>(valores[i].size()),
                                         valores[i].data(), nullptr, nullptr, 0);
            const ExecStatusType st = PQresultStatus(r);
            if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
                state.SkipWithError(PQresultErrorMessage(r));
            else if (gEnviados[i].Comando.Sql.rfind("UPDATE", 0) == 0 && std::string(PQcmdTuples(r)) == "0")
                state.SkipWithError("an update of the save found no row");
            size_t total = 0;
            for (int l = 0; l < PQntuples(r); ++l)
                for (int k = 0; k < PQnfields(r); ++k)
                    total += static_cast<size_t>(PQgetlength(r, l, k));
            benchmark::DoNotOptimize(total);
            PQclear(r);
        }
        if (aberta)
            executa("COMMIT");
    }
    for (const auto& [sql, nome] : nomes)
        executa(("DEALLOCATE " + nome).c_str());
    state.counters["comandos"] = static_cast<double>(gEnviados.size());
}

} // namespace

BENCHMARK(GravacaoFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();
BENCHMARK(GravacaoRun)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();

int main(int argc, char** argv) {
    korvel::test::InterleaveRepetitions(argc, argv);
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
    GravaUmaVez();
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
