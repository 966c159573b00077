// PersisteRetornoBancario of a return of 1 000 titles, each run in a transaction rolled back, against its floor:
// the same header, batch and 1 000 detail inserts through raw libpq, each table under a savepoint, each insert
// prepared once (PQprepare) and run (PQexecPrepared) with the values the writer stored in a first run. Server: a fresh
// database of the test cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its env
// file). The ratio run / floor is printed at the end with its limit (1.3); the two sides take turns inside each
// repetition.
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/documents/KVURetornoBancario.h"
#include "fiscal/documents/KVUTituloBancarioDAO.h"
#include "fiscal/documents/tests/support/DocumentosTeste.h"
#include "platform/testsupport/PgHandle.h"
#include "platform/testsupport/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Titulos = 1000;

// The three tables as the writer fills them: name, column list, order of the rows.
struct TTabela {
    const char* Nome;
    const char* Colunas;
    const char* Ordem;
};
constexpr TTabela Tabelas[] = {
    {"KV_HTB",
     "CODFIL, SEQUEN, CBANCO, TIPDOC, DOCEMP, CONVEN, CODAGE, DIGAGE, COD_CC, DIG_CC, DIGA_C, NOMEMP, NOMBCO, TIPENV, "
     "DATGER, CODARQ, LAYARQ, DENARQ, CAMEMP, IDEVAN, TIPSER, OCOCSP, QTDLOT, QTDREG, QTDCPC",
     "SEQUEN"},
    {"KV_LTB",
     "CODFIL, SEQARQ, CBANCO, CODLOT, LAYLOT, TIPDOC, DOCEMP, CONVEN, CODAGE, DIGAGE, COD_CC, DIG_CC, DIGA_C, NOMEMP, "
     "INFOR1, INFOR2, SEQRET, DATGRA, DATCRE, QTDREG, QTDTCS, VLRTCS, QTDTCV, VLRTCV, QTDTCO, QTDTCA, QTDTCD, VLRTCD, "
     "NUMAVI",
     "SEQARQ"},
    {"KV_RTB",
     "CODFIL, SEQARQ, CBANCO, CODLOT, SEQREG, CODMOV, CODAGE, DIGAGE, COD_CC, DIG_CC, DIGA_C, NOSNUM, CARTEI, NUMDOC, "
     "DATVEN, VLRTIT, BCOCOB, AGECOB, DIGACC, IDEEMP, CODMOE, TIPDOC, DOCCLI, NOMCLI, NUMCON, VLRTAR, MOTOCO, ACRESC, "
     "VLRDES, VLRABT, VLRIOF, VLRPAG, VLRCRE, VLRO_D, VLRO_C, DATOCO, DATCRE, CODO_S, DATO_S, VLRO_S, COMO_S, BCOCOR, "
     "NUMCOR, FLGEST, CODERR, DESRET, FLGNEW",
     "SEQREG"},
};

// The rows of one table as text, NULLs kept.
struct TLinhas {
    int Colunas = 0;
    std::vector<std::vector<std::string>> Valores;
    std::vector<std::vector<bool>> Nulos;
};

TConexaoLojaneBancoDAO* gCon = nullptr;
TTituloBancarioDAO* gDAO = nullptr;
TRetornoBancario* gRetorno = nullptr;
PGconn* gRaw = nullptr;
std::vector<TLinhas> gTabelas;

std::unique_ptr<TParceiro> Parceiro(const std::string& pDocumento, const std::string& pNome) {
    auto p = std::make_unique<TParceiro>("001     1");
    p->Documento = pDocumento;
    p->RazaoSocial = pNome;
    return p;
}

std::unique_ptr<TRetornoBancario> MontaRetorno() {
    auto r = std::make_unique<TRetornoBancario>();
    r->SetFilial("001");
    r->SetSequen("1");
    r->ContaBancaria = std::make_unique<TContaBancaria>();
    TContaBancaria& c = *r->ContaBancaria;
    c.SetCodigoBanco("1");
    c.NomeBanco = "Banco Nacional";
    c.NumeroAgencia = "01234";
    c.DigitoAgencia = "5";
    c.ContaCorrente = "12345";
    c.DigitoContaCorrente = "6";
    c.CodigoConvenio = "123456";
    c.CodigoCarteira = 18;
    c.SetTitular(Parceiro("11222333000181", "Comercial Centro Ltda"));
    r->NumeroArquivo = 77;
    r->DataGeracaoArquivo = EncodeDate(2026, 3, 10);
    r->DataCredito = EncodeDate(2026, 3, 11);
    for (int i = 1; i <= Titulos; ++i) {
        auto t = std::make_unique<TTituloBancario>("001/" + std::to_string(i), &c);
        t->SetNossoNumero("1234567" + std::to_string(i));
        t->NumeroDocumento = std::to_string(100000 + i);
        t->CodigoOcorrencia = "06";
        t->DescricaoOcorrencia = "Liquidação";
        t->SituacaoDeRetorno = i % 3 == 0 ? "R" : "P";
        t->CodigoMotivoOcorrencia = "00";
        t->DataOcorrencia = EncodeDate(2026, 3, 9);
        t->DataVencimento = EncodeDate(2026, 3, 8);
        t->ValorDocumento = Currency(100 + i);
        t->ValorPago = Currency(100 + i);
        t->ValorMoraJuros = Currency(1.5);
        t->SetSacado(Parceiro("12345678909", "Cliente " + std::to_string(i)));
        r->TitulosBancario.Add(std::move(t));
    }
    return r;
}

bool Executa(benchmark::State& state, PGresult* r) {
    const ExecStatusType s = PQresultStatus(r);
    const bool ok = s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
    if (!ok)
        state.SkipWithError(PQresultErrorMessage(r));
    PQclear(r);
    return ok;
}

// The rows of a first run read back, then removed; each table's insert prepared.
void PreparaRaw() {
    for (const auto& t : Tabelas) {
        PGresult* r =
            PQexec(gRaw, (std::string("SELECT ") + t.Colunas + " FROM " + t.Nome + " ORDER BY " + t.Ordem).c_str());
        TLinhas linhas;
        linhas.Colunas = PQnfields(r);
        for (int i = 0; i < PQntuples(r); ++i) {
            std::vector<std::string> valores;
            std::vector<bool> nulos;
            for (int j = 0; j < PQnfields(r); ++j) {
                valores.emplace_back(PQgetvalue(r, i, j));
                nulos.push_back(PQgetisnull(r, i, j));
            }
            linhas.Valores.push_back(std::move(valores));
            linhas.Nulos.push_back(std::move(nulos));
        }
        PQclear(r);
        std::string parametros;
        for (int i = 1; i <= linhas.Colunas; ++i)
            parametros += (i > 1 ? ", $" : "$") + std::to_string(i);
        PQclear(PQprepare(
            gRaw, t.Nome,
            (std::string("INSERT INTO ") + t.Nome + " (" + t.Colunas + ") VALUES (" + parametros + ")").c_str(), 0,
            nullptr));
        PQclear(PQexec(gRaw, (std::string("DELETE FROM ") + t.Nome).c_str()));
        gTabelas.push_back(std::move(linhas));
    }
}

bool InsereUmaVez(benchmark::State& state) {
    PQclear(PQexec(gRaw, "BEGIN"));
    bool ok = true;
    // Each table under a savepoint of its own, as the writer keeps the rows of a step when a later one fails.
    for (size_t k = 0; ok && k < gTabelas.size(); ++k) {
        const TLinhas& l = gTabelas[k];
        std::vector<const char*> valores(static_cast<size_t>(l.Colunas));
        ok = Executa(state, PQexec(gRaw, "SAVEPOINT kv_bench"));
        for (size_t i = 0; ok && i < l.Valores.size(); ++i) {
            for (int j = 0; j < l.Colunas; ++j)
                valores[static_cast<size_t>(j)] =
                    l.Nulos[i][static_cast<size_t>(j)] ? nullptr : l.Valores[i][static_cast<size_t>(j)].c_str();
            ok = Executa(state, PQexecPrepared(gRaw, Tabelas[k].Nome, l.Colunas, valores.data(), nullptr, nullptr, 0));
        }
        ok = ok && Executa(state, PQexec(gRaw, "RELEASE SAVEPOINT kv_bench"));
    }
    PQclear(PQexec(gRaw, "ROLLBACK"));
    return ok;
}

bool PersisteUmaVez(benchmark::State& state) {
    gCon->StartTransaction();
    try {
        gDAO->PersisteRetornoBancario(*gRetorno);
    } catch (const std::exception& e) {
        gCon->Rollback();
        state.SkipWithError(e.what());
        return false;
    }
    gCon->Rollback();
    return true;
}

// Rolled-back inserts leave dead rows and index entries that later inserts of the same keys walk until a vacuum
// comes; each call starts on tables vacuumed untimed, so that neither side meets the other's leftovers.
void Limpa() {
    for (const auto& t : Tabelas)
        PQclear(PQexec(gRaw, (std::string("VACUUM ") + t.Nome).c_str()));
}

void InsereRaw(benchmark::State& state) {
    korvel::test::RunPaired(state, {Limpa, [&] { return InsereUmaVez(state); }},
                            {Limpa, [&] { return PersisteUmaVez(state); }});
}

void PersisteRetornoBancario(benchmark::State& state) {
    korvel::test::RunPaired(state, {Limpa, [&] { return PersisteUmaVez(state); }},
                            {Limpa, [&] { return InsereUmaVez(state); }});
}

} // namespace

BENCHMARK(InsereRaw)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PersisteRetornoBancario)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    korvel::test::InterleaveRepetitions(argc, argv);
    benchmark::Initialize(&argc, argv);
    korvel::test::PreparaAmbienteDocumentos();
    korvel::test::DaoTestDatabase d;
    auto con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
    auto dao = TFabricaLojaneDAO::NewTituloBancarioDAO(con.get());
    auto retorno = MontaRetorno();
    gCon = con.get();
    gDAO = dao.get();
    gRetorno = retorno.get();
    // The floor runs on the writer's own session, so that both sides meet the same server process.
    gRaw = korvel::test::PgHandle(con->Conn());
    if (!gRaw) {
        std::fprintf(stderr, "no libpq session\n");
        return 1;
    }
    // A first run stores the rows whose values the floor sends.
    try {
        dao->PersisteRetornoBancario(*retorno);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    PreparaRaw();
    d.Exec("ANALYZE");

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double r = reporter.Ratio("PersisteRetornoBancario", "InsereRaw"); r >= 0)
        std::printf("PersisteRetornoBancario %.3f x floor (limit 1.30) %s\n", r, r <= 1.3 ? "ok" : "OVER");
    dao.reset();
    con.reset();
    korvel::test::LiberaAmbienteDocumentos();
    benchmark::Shutdown();
    return 0;
}
