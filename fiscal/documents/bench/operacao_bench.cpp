// PersisteInsertOpe of 1 000 cashier operations (withdrawals, card operations, cheques and cash in turn), each run in
// a transaction rolled back, against its floor: the writer's insert with its parameter types through raw libpq,
// prepared once (PQprepare) and run 1 000 times (PQexecPrepared) with the values the writer stored in a first run.
// Server: a fresh database of the test cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV
// may name its env file). The ratio run / floor is printed at the end with its limit (1.2). Each of the two runs the
// other, untimed, before every timed call, and their repetitions are interleaved in random order, so that both meet the
// same load (medians are compared).
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/documents/KVUOperacaoSaveDAO.h"
#include "fiscal/documents/tests/support/DocumentosTeste.h"
#include "platform/db/StatementObserver.h"
#include "platform/testsupport/PgHandle.h"
#include "platform/testsupport/RatioReporter.h"
#include "shared/domain/KVUCheque.h"
#include "shared/domain/KVUFinanceiro.h"
#include "shared/domain/KVUSangriaOuReforco.h"
#include "shared/domain/KVUTEF.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Operacoes = 1000;
constexpr const char* Colunas = "CODFIL, NUMECF, TRN_ID, NUMITE, VLROPE, DATOPE, FILUSU, CODUSU, CUPFIS, MEIPGT, "
                                "FILREC, SEQREC, NUMPAR, SUBPAR, CAMBIO, FILFIN, SEQFIN, CODCAI, FILCCC, SEQCCC, "
                                "FILTEF, SEQTEF, CARTAO, FILCHR, SEQCHR, OUTROS, TIPCAR, FILRTT, SEQRTT";
constexpr int NumeroColunas = 29;

TConexaoLojaneBancoDAO* gCon = nullptr;
TOperacaoSaveDAO* gDAO = nullptr;
PGconn* gRaw = nullptr;

// What the operations point to.
struct TReferencias {
    TUsuario Usuario{"001000001"};
    TFinanceiro Financeiro;
    TSangriaOuReforco Sangria;
    TTEF TEF;
    TCheque Cheque;
};
TReferencias* gRef = nullptr;
TKorvelList<TOperacaoCaixa>* gLista = nullptr;

std::vector<std::vector<std::string>> gLinhas;
std::vector<std::vector<bool>> gNulos;

void MontaOperacoes(TKorvelList<TOperacaoCaixa>& pLista, TReferencias& r) {
    r.Financeiro.Filial = "001";
    r.Financeiro.Sequen = "      0071";
    r.Sangria.Financeiro = &r.Financeiro;
    r.TEF.Filial = "001";
    r.TEF.Sequen = "      0033";
    r.TEF.CartaoChave = 17;
    r.TEF.TipoOperacao = TEnumTipoOperacaoTEF::toCredito;
    r.Cheque.Filial = "001";
    r.Cheque.Sequen = "      0012";
    for (int i = 1; i <= Operacoes; ++i) {
        auto o = std::make_unique<TOperacaoCaixa>();
        o->Filial = "001";
        o->Numecf = "001";
        o->Trn_id = 5001;
        o->Numite = i;
        o->Vlrope = Currency(i * 0.25);
        o->Datope = EncodeDateTime(2026, 3, 15, 10, 20, 30, 0);
        o->Usuario = &r.Usuario;
        o->Cupfis = "   123";
        o->Meipgt = true;
        switch (i % 4) {
        case 0:
            o->SangriaOuReforco = &r.Sangria;
            o->CodigoCaixa = "4";
            break;
        case 1:
            o->TEF = &r.TEF;
            break;
        case 2:
            o->cheque = &r.Cheque;
            break;
        default:
            o->CodigoMoeda = "2";
        }
        pLista.Add(std::move(o));
    }
}

bool Executa(benchmark::State& state, PGresult* r) {
    const ExecStatusType s = PQresultStatus(r);
    const bool ok = s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
    if (!ok)
        state.SkipWithError(PQresultErrorMessage(r));
    PQclear(r);
    return ok;
}

// The rows of a first run read back as text, NULLs kept, then removed; the floor's statement prepared.
void PreparaRaw(const TStatementSent& pInsert) {
    const std::vector<Oid> tipos(pInsert.Types.begin(), pInsert.Types.end());
    PQclear(PQprepare(gRaw, "ope", pInsert.Sql.c_str(), static_cast<int>(tipos.size()),
                      tipos.empty() ? nullptr : tipos.data()));
    PGresult* r = PQexec(gRaw, (std::string("SELECT ") + Colunas + " FROM KV_OPE ORDER BY NUMITE").c_str());
    for (int i = 0; i < PQntuples(r); ++i) {
        std::vector<std::string> linha;
        std::vector<bool> nulo;
        for (int j = 0; j < PQnfields(r); ++j) {
            linha.emplace_back(PQgetvalue(r, i, j));
            nulo.push_back(PQgetisnull(r, i, j));
        }
        gLinhas.push_back(std::move(linha));
        gNulos.push_back(std::move(nulo));
    }
    PQclear(r);
    PQclear(PQexec(gRaw, "DELETE FROM KV_OPE"));
}

// The 1 000 inserts of the floor in one transaction, rolled back.
bool InsereUmaVez(benchmark::State& state) {
    static std::vector<const char*> valores(NumeroColunas);
    PQclear(PQexec(gRaw, "BEGIN"));
    bool ok = true;
    for (size_t i = 0; ok && i < gLinhas.size(); ++i) {
        for (int j = 0; j < NumeroColunas; ++j)
            valores[j] = gNulos[i][j] ? nullptr : gLinhas[i][j].c_str();
        ok = Executa(state, PQexecPrepared(gRaw, "ope", NumeroColunas, valores.data(), nullptr, nullptr, 0));
    }
    PQclear(PQexec(gRaw, "ROLLBACK"));
    return ok;
}

// The writer's run of the 1 000 operations in one transaction, rolled back.
bool PersisteUmaVez(benchmark::State& state) {
    gCon->StartTransaction();
    try {
        gDAO->PersisteInsertOpe(*gLista);
    } catch (const std::exception& e) {
        gCon->Rollback();
        state.SkipWithError(e.what());
        return false;
    }
    gCon->Rollback();
    return true;
}

// Rolled-back inserts leave dead rows and index entries that later inserts of the same keys walk until a vacuum
// comes; each call starts on a table vacuumed untimed, so that neither side meets the other's leftovers.
void Limpa() {
    PQclear(PQexec(gRaw, "VACUUM KV_OPE"));
}

void InsereRaw(benchmark::State& state) {
    korvel::test::RunPaired(state, {Limpa, [&] { return InsereUmaVez(state); }},
                            {Limpa, [&] { return PersisteUmaVez(state); }});
}

void PersisteInsertOpe(benchmark::State& state) {
    korvel::test::RunPaired(state, {Limpa, [&] { return PersisteUmaVez(state); }},
                            {Limpa, [&] { return InsereUmaVez(state); }});
}

} // namespace

BENCHMARK(InsereRaw)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PersisteInsertOpe)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    korvel::test::InterleaveRepetitions(argc, argv);
    benchmark::Initialize(&argc, argv);
    korvel::test::PreparaAmbienteDocumentos();
    korvel::test::DaoTestDatabase d;
    korvel::test::CadastroDocumentos(d);
    auto con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
    auto dao = TFabricaLojaneDAO::GetOperacaoSaveDAO(con->TransacaoBancoDAO());
    auto referencias = std::make_unique<TReferencias>();
    TKorvelList<TOperacaoCaixa> lista;
    MontaOperacoes(lista, *referencias);
    gCon = con.get();
    gDAO = dao.get();
    gRef = referencias.get();
    gLista = &lista;
    // The floor runs on the writer's own session, so that both sides meet the same server process.
    gRaw = korvel::test::PgHandle(con->Conn());
    if (!gRaw) {
        std::fprintf(stderr, "no libpq session\n");
        return 1;
    }
    // A first run stores the rows whose values the floor sends, and shows the insert with its parameter types.
    static TStatementSent insert;
    SetStatementValuesObserver(*con->Conn(), [](const TStatementSent& s) {
        if (insert.Sql.empty() && s.Sql.starts_with("INSERT INTO KV_OPE"))
            insert = s;
    });
    try {
        dao->PersisteInsertOpe(lista);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    SetStatementValuesObserver(*con->Conn(), {});
    PreparaRaw(insert);
    d.Exec("ANALYZE");

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double r = reporter.Ratio("PersisteInsertOpe", "InsereRaw"); r >= 0)
        std::printf("PersisteInsertOpe %.3f x floor (limit 1.20) %s\n", r, r <= 1.2 ? "ok" : "OVER");
    dao.reset();
    con.reset();
    korvel::test::LiberaAmbienteDocumentos();
    benchmark::Shutdown();
    return 0;
}
