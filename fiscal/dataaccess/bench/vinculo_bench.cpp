// PersisteVinculoDAV of a partial sale (3 of 10 units: the item marked sold, read back, rewritten with its part,
// the rest numbered, given a counter and inserted, the header marked), each in a transaction rolled back so that
// every iteration splits the same item.
// Floor: the same statements (the item read with the same joins, the item's whole row rewritten and inserted with the
// values the run sends) through raw prepared libpq, also rolled back.
// Server: a fresh database of the test cluster (start one with `scripts/pgcluster start build/ci/pg db`;
// KORVEL_PG_ENV may name its env file). The ratio run / floor is printed at the end with its limit (1.5); on a busy
// machine use --benchmark_repetitions=5 (medians).
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/dataaccess/KVUOrcamentoDAO.h"
#include "platform/db/StatementObserver.h"
#include "platform/db/TDbConnection.h"
#include "platform/testsupport/PgHandle.h"
#include "platform/testsupport/RatioReporter.h"
#include "platform/testsupport/RawQueryFloor.h"
#include "shared/dao/tests/support/DaoTestDatabase.h"
#include "shared/domain/KVUCupomFiscal.h"
#include "shared/domain/KVUDocEmitidoItem.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

TConexaoLojaneBancoDAO* gCon = nullptr;
TOrcamentoDAO* gDAO = nullptr;
// The sold part of the partial sale the run links (3 of 10 units), built once in main.
TDocEmitidoItem* gVenda = nullptr;
PGconn* gRaw = nullptr;

constexpr const char* Cadastro = R"(
INSERT INTO td_fil (codfil, ufloja, regesp, codcid) VALUES ('001', 'SP', 0, '3550308');
INSERT INTO kv_cfg (ckpapredec, oricre) VALUES (2, 'O');
INSERT INTO td_med (codtab, unimed, medati, desmed) VALUES (1, 'UN', 'T', 'Unidade');
INSERT INTO kv_pro (filmat, codmat, desmat, tippro, codfps) VALUES ('001', '   10', 'Parafuso', 0, '00');
INSERT INTO kv_gra (filmat, codmat, codcor, codtam, sequen, unidad) VALUES ('001', '   10', '1', '1', '0000000001', 1);
INSERT INTO kv_cod (filcod, codtab, ultcod) VALUES ('001', 'CRE', 0);
INSERT INTO kv_orc (codfil, tipped, numped, flgest, aprova, aprcli) VALUES ('001', 'O', '00000001', 'A', 'A', '1');
INSERT INTO kv_orc (codfil, tipped, numped, flgest, aprova, aprcli) VALUES ('001', 'O', '00000002', 'A', 'A', '1');
INSERT INTO kv_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, qtdite, vlrite, descon,
                    vlrpgt, vlrcus, flgest, tipent, qtdent, codmul, icmtip)
     VALUES ('001', 'O', '00000001', 1, 1, '001', '   10', '1', '1', 10, 10, -5, 100, 95, 'A', '0', 0, 0, '0');
)";

// The statements of the link, prepared once on the raw connection: name, text, parameter count.
struct TPasso {
    const char* Nome;
    const char* Texto;
};
constexpr TPasso Passos[] = {
    {"marca", "UPDATE KV_IOR SET FILIVE = $1, SEQIVE = $2, NUMIVE = $3::integer, COOVEN = $4::integer, ECFVEN = $5,"
              " QTDENT = $6::numeric, ATU_EM = Agora(), ENTREG = CASE WHEN TIPENT IN ('2', '5', '7') THEN ENTREG"
              " ELSE Agora() END, FLGEST = 'E' WHERE CODFIL = $7 AND TIPPED = $8 AND NUMPED = $9"
              " AND NUMITE = $10::integer AND FLGEST IN ('A', 'R', 'T', 'C')"},
    {"le",
     "SELECT IOR.*, GRA.SEQUEN AS GRASEQUEN, GRA.REFPRO, GRA.CODFIS, PRO.DESMAT, PRO.ESPMAT, DMED.UNIMED,"
     " DMED.DESMED, DMED.MEDATI, NVL(CFG.CKPAPREDEC, 2) AS CKPAPREDEC FROM KV_IOR IOR"
     " LEFT JOIN KV_PRO PRO ON PRO.FILMAT = IOR.FILMAT AND PRO.CODMAT = IOR.CODMAT"
     " LEFT JOIN KV_GRA GRA ON GRA.FILMAT = IOR.FILMAT AND GRA.CODMAT = IOR.CODMAT AND GRA.CODCOR = IOR.CODCOR"
     " AND GRA.CODTAM = IOR.CODTAM LEFT JOIN TD_MED DMED ON GRA.UNIDAD = DMED.CODTAB LEFT JOIN KV_CFG CFG ON 1 = 1"
     " WHERE IOR.CODFIL = $1 AND IOR.TIPPED = $2 AND IOR.NUMPED = $3 AND IOR.NUMITE = $4::integer"},
    {"agora", "SELECT Agora() AS DATA_ATUAL"},
    {"cod", "SELECT * FROM KV_COD WHERE FILCOD = $1 AND CODTAB = $2"},
    {"livre", "SELECT 1 FROM KV_IOR WHERE CODFIL = $1 AND NUMCRE = $2::bigint"},
    {"avanca", "UPDATE KV_COD SET ULTCOD = $1::numeric WHERE FILCOD = $2 AND CODTAB = $3 AND ULTCOD = $4::numeric"},
    {"origem", "SELECT ORICRE FROM KV_CFG"},
    {"numite", "SELECT MAX(NUMITE) + 1 AS NUMITE FROM KV_IOR WHERE CODFIL = $1 AND TIPPED = $2 AND NUMPED = $3"},
    {"cabecalho", "UPDATE KV_ORC SET FLGEST = 'Y' WHERE CODFIL = $1 AND TIPPED = $2 AND NUMPED = $3"},
};

bool PreparaPassos() {
    for (const TPasso& p : Passos) {
        PGresult* r = PQprepare(gRaw, p.Nome, p.Texto, 0, nullptr);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok)
            std::fprintf(stderr, "%s: %s", p.Nome, PQresultErrorMessage(r));
        PQclear(r);
        if (!ok)
            return false;
    }
    return true;
}

// The rewrite of the sold part and the insert of the open rest as the run sends them: every column of the item's
// row, recorded from one link (rolled back, so every link sends the same values).
struct TGravacao {
    std::vector<std::optional<std::string>> Valores;
    std::vector<const char*> Ponteiros;
};
TGravacao gVendida, gInsere;

bool CapturaGravacoes() {
    std::vector<TStatementSent> enviados;
    SetStatementValuesObserver(*gCon->Conn(), [&](const TStatementSent& s) { enviados.push_back(s); });
    gCon->Conn()->StartTransaction();
    const TRetorno r = gDAO->PersisteVinculoDAV(*gVenda);
    gCon->Conn()->Rollback();
    SetStatementValuesObserver(*gCon->Conn(), nullptr);
    if (r.Tipo != tfOk) {
        std::fprintf(stderr, "%s\n", r.Mensagem.c_str());
        return false;
    }
    bool vendida = false, insere = false;
    for (const TStatementSent& s : enviados) {
        const bool eVendida = !vendida && s.Sql.rfind("UPDATE KV_IOR SET QTDITE", 0) == 0;
        const bool eInsere = !insere && s.Sql.rfind("INSERT INTO KV_IOR", 0) == 0;
        if (!eVendida && !eInsere)
            continue;
        if (!korvel::test::PrepareSent(gRaw, eVendida ? "vendida" : "insere", s))
            return false;
        TGravacao& g = eVendida ? gVendida : gInsere;
        g.Valores = s.Values;
        for (const auto& v : g.Valores)
            g.Ponteiros.push_back(v ? v->c_str() : nullptr);
        (eVendida ? vendida : insere) = true;
    }
    if (!vendida || !insere)
        std::fprintf(stderr, "the link sent no item rewrite or no insert\n");
    return vendida && insere;
}

bool Grava(const char* pNome, const TGravacao& pGravacao) {
    PGresult* r = PQexecPrepared(gRaw, pNome, static_cast<int>(pGravacao.Ponteiros.size()), pGravacao.Ponteiros.data(),
                                 nullptr, nullptr, 0);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    return ok;
}

// One prepared step; its first cell (or "" when none) is kept in pValor.
bool Passo(const char* pNome, std::initializer_list<const char*> pValores, std::string* pValor = nullptr) {
    const std::vector<const char*> valores(pValores);
    PGresult* r = PQexecPrepared(gRaw, pNome, static_cast<int>(valores.size()), valores.data(), nullptr, nullptr, 0);
    const ExecStatusType st = PQresultStatus(r);
    const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    if (ok && pValor)
        *pValor = PQntuples(r) > 0 && PQnfields(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    return ok;
}

bool Comando(const char* pTexto) {
    PGresult* r = PQexec(gRaw, pTexto);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    return ok;
}

// The floor: the statements the link of a partial sale needs (mark sold, read back, server time, rewrite, the
// counter's read, free-check and advance, the request origin, the next item number, server time, insert, header),
// through raw prepared libpq statements, in a transaction rolled back like the run's.
bool VinculoRawUmaVez(benchmark::State& state) {
    std::string agora, ultcod, numite, livre, origem, item;
    bool ok = Comando("BEGIN") &&
              Passo("marca", {"001", "0000001234", "1", "4321", "003", "3", "001", "O", "00000001", "1"}) &&
              Passo("le", {"001", "O", "00000001", "1"}, &item) && Passo("agora", {}, &agora) &&
              Grava("vendida", gVendida) && Passo("cod", {"001", "CRE"}, &ultcod);
    const std::string proximo = std::to_string(std::atoll(ultcod.c_str()) + 1);
    ok = ok && Passo("livre", {"001", proximo.c_str()}, &livre) &&
         Passo("avanca", {proximo.c_str(), "001", "CRE", ultcod.empty() ? "0" : ultcod.c_str()}) &&
         Passo("origem", {}, &origem) && Passo("numite", {"001", "O", "00000001"}, &numite) &&
         Passo("agora", {}, &agora) && Grava("insere", gInsere) && Passo("cabecalho", {"001", "O", "00000001"}) &&
         Comando("ROLLBACK");
    if (!ok)
        state.SkipWithError(PQerrorMessage(gRaw));
    return ok;
}

bool PersisteUmaVez(benchmark::State& state) {
    gCon->Conn()->StartTransaction();
    const TRetorno r = gDAO->PersisteVinculoDAV(*gVenda);
    gCon->Conn()->Rollback();
    if (r.Tipo != tfOk)
        state.SkipWithError(r.Mensagem.c_str());
    return r.Tipo == tfOk;
}

// Each side runs the other, untimed, before each of its own calls: both meet the same load and the same rows
// left behind by the rolled back links.
void VinculoRaw(benchmark::State& state) {
    korvel::test::RunPaired(
        state, [&] { return VinculoRawUmaVez(state); }, [&] { return PersisteUmaVez(state); });
}

void PersisteVinculoDAV(benchmark::State& state) {
    korvel::test::RunPaired(
        state, [&] { return PersisteUmaVez(state); }, [&] { return VinculoRawUmaVez(state); });
}

} // namespace

BENCHMARK(VinculoRaw)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(PersisteVinculoDAV)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    korvel::test::InterleaveRepetitions(argc, argv);
    benchmark::Initialize(&argc, argv);
    korvel::test::DaoTestDatabase d;
    d.Exec(Cadastro);
    d.Exec("ANALYZE");
    auto con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
    auto dao = TFabricaLojaneDAO::NewOrcamento(con.get());
    gCon = con.get();
    gDAO = dao.get();
    TCupomFiscal cupom{Variant(std::string("0010000001234"))};
    cupom.Chave = "0010000001234";
    cupom.Filial = "001";
    cupom.Sequen = "0000001234";
    cupom.NumeroECF = "003";
    cupom.Coo = 4321;
    TDocEmitidoItem venda("00100000012341", &cupom);
    venda.NumeroItem = 1;
    venda.Quantidade = Currency(3);
    venda.OrcamentoItemVinculado = std::make_unique<TOrcamentoItemVinculado>();
    venda.OrcamentoItemVinculado->FilialPedido = "001";
    venda.OrcamentoItemVinculado->TipoPedido = TEnumTipoPedido::tpDAV;
    venda.OrcamentoItemVinculado->SetNumeroPedido("1");
    venda.OrcamentoItemVinculado->Item = 1;
    gVenda = &venda;
    // The floor runs on the DAO's own session: both sides meet the same server process.
    gRaw = korvel::test::PgHandle(con->Conn());
    if (gRaw == nullptr) {
        std::fprintf(stderr, "no PostgreSQL session\n");
        return 1;
    }
    if (!PreparaPassos() || !CapturaGravacoes())
        return 1;

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double r = reporter.Ratio("PersisteVinculoDAV", "VinculoRaw"); r >= 0)
        std::printf("PersisteVinculoDAV %.3f x floor (limit 1.50) %s\n", r, r <= 1.5 ? "ok" : "OVER");
    dao.reset();
    con.reset();
    benchmark::Shutdown();
    return 0;
}
