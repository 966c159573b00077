#pragma once

// What the DAV screen's benchmarks share: the 100-item DAV and the run of one benchmark pair on a logged-in screen.
#include "platform/db/StatementObserver.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RatioReporter.h"
#include "platform/testsupport/RawQueryFloor.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/tests/PedixTesteBanco.h"
#include "sales/foundation/KVDDB.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/tests/AmbienteShell.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pedix_bench {

// DAV 00000100 of branch 001 with 100 items of the generated catalogue and 20 more plans of branch 002, opened with
// its items and the plans. pDepoisDosPlanos runs after the demo plans are loaded.
inline void PreparaDavCemItens(const char* pDepoisDosPlanos = nullptr) {
    TDbConnection& db = dmGeral().Db;
    db.ExecSQL("SELECT gera_catalogo_dav(10000)");
    db.ExecSQL("SELECT carrega_demo_planos()");
    if (pDepoisDosPlanos)
        db.ExecSQL(pDepoisDosPlanos);
    db.ExecSQL(
        "INSERT INTO KV_PLA (FILPGT, CODPGT, DESPGT, APEPGT, APLICA, PROPOR, RENEGO, SIGNAT, PRAIDE, PARIDE, PRIIDE,"
        " DE1IDE, JURTOT, ENTVLR, PERIOD) SELECT '002', lpad(n::text, 6, '0'), 'Plano ' || n, 'P' || n, 2, 'F', 'F', 2,"
        " 30, 1 + n % 12, CASE WHEN n % 3 = 0 THEN 0 ELSE 20 END, n % 5 - 2, n % 2, 'F', 0"
        " FROM generate_series(1, 20) n");
    db.ExecSQL("INSERT INTO KV_ORC (CODFIL, TIPPED, NUMPED, FILCLI, CODCLI, FLGEST, VLRTOT, VLRFRE, VLRDES,"
               " FILPGT, CODPGT, TIPENT, FILVEN, CODVEN, FILUSU, CODUSU, FILPRE, CODPRE, FILENT, NUMENT,"
               " SIGNAT, SINAL, QTDPAR, VLRPAR, DATPRI, DATSEG)"
               " VALUES ('001', 'O', '00000100', '001', '000100', 'A', 1000, 0, 0, '002', '000011', '1',"
               " '001', '000010', '001', '000011', '001', 1, '001', 1, 1, 250, 11, 250, TRUNC(AGORA()) + 30,"
               " TRUNC(AGORA()) + 60)");
    db.ExecSQL(
        "INSERT INTO KV_IOR (CODFIL, TIPPED, NUMPED, NUMITE, ORDITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDITE,"
        " VLRITE, VLRENT, FLGEST, PROMOC, FLGENC, TIPENT, FILRES, CODMUL, SIGNAT)"
        " SELECT '001', 'O', '00000100', n, n, '002', lpad((n % 100 + 1)::text, 6, '0'), '01', '01', 1 + n % 3, 10,"
        " 11, CASE WHEN n % 10 = 0 THEN 'C' ELSE 'A' END, CASE WHEN n % 7 = 0 THEN 'Q' ELSE 'N' END, 'F', '1',"
        " '001', 0, 1 FROM generate_series(1, 100) n");
    db.ExecSQL("ANALYZE");
    TdmPedix& dm = dmPedix();
    dm.AbreQueryPedido("001", "O", "00000100");
    dm.AbreQueryItens("001", "O", "00000100", "001", "1", "001", "IOR.NUMITE", false);
    dm.qr_Plano.Close();
    dm.qr_Plano.SetFiltered(false);
    dm.qr_Plano.Open();
}

// DAV 00000150 of branch 001 with 50 items of the generated catalogue, and a session of a salesperson with every
// permission and the price table 001/1.
inline void PreparaDavCinquentaItens() {
    TDbConnection& db = dmGeral().Db;
    db.ExecSQL("SELECT gera_catalogo_dav(10000)");
    db.ExecSQL("INSERT INTO KV_ORC (CODFIL, TIPPED, NUMPED, FILCLI, CODCLI, FLGEST, VLRTOT, VLRFRE, VLRDES,"
               " FILPGT, CODPGT, TIPENT, FILVEN, CODVEN, FILUSU, CODUSU, FILPRE, CODPRE, FILENT, NUMENT, SIGNAT,"
               " DATVAL) VALUES ('001', 'O', '00000150', '001', '000100', 'A', 1000, 0, 0, '001', '000001', '1',"
               " '001', '000010', '001', '000011', '001', 1, '001', 1, 1, localtimestamp + interval '7 days')");
    db.ExecSQL("INSERT INTO KV_IOR (CODFIL, TIPPED, NUMPED, NUMITE, ORDITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDITE,"
               " VLRITE, VLRENT, FLGEST, PROMOC, FLGENC, TIPENT, FILRES, CODMUL, SIGNAT)"
               " SELECT '001', 'O', '00000150', n, n, '002', lpad(n::text, 6, '0'), '01', '01', 1, 11, 11, 'A', 'N',"
               " 'F', '1', '001', 0, 1 FROM generate_series(1, 50) n");
    db.ExecSQL("UPDATE kv_cli SET categ1 = NULL");
    db.ExecSQL("ANALYZE");
    TSessao& s = Sessao();
    s.UsuarioFilial = s.VendedorFilial = s.ConsumidorFilial = "001";
    s.UsuarioCodigo = s.VendedorCodigo = "000010";
    s.ConsumidorCodigo = "000001";
    s.OperacoesDisponiveis = "O,S,P,";
    s.BancoPostgreSQL = true;
    s.Permissoes.assign(TSessao::QuantidadePermissoes, true);
    s.ConfiguracaoAlterada = false;
    s.ValidadeOrcamento = 10;
    DefineConfig("Preco", "FilialPreco", std::string("001"));
    DefineConfig("Preco", "CodigoPreco", std::string("1"));
}

// The statements one operation of the screen sends, kept with their values and prepared again on the raw session,
// for a floor that sends them in the same order: BEGIN before the server-time read of the save, COMMIT after the
// item's UPDATE. The UPDATE goes to a copy of the item under DAV pNumPedFloor, whose version the floor keeps, so that
// the rows the screen reads and writes are left to it alone.
class TComandosFloor {
public:
    void Captura(PGconn* pConexao, TDbConnection& pDb, const std::function<void()>& pOperacao, const char* pNumPed,
                 const char* pNumPedFloor) {
        conexao_ = pConexao;
        std::vector<TStatementSent> enviados;
        SetStatementValuesObserver(pDb, [&](const TStatementSent& s) { enviados.push_back(s); });
        pOperacao();
        SetStatementValuesObserver(pDb, nullptr);
        for (const TStatementSent& s : enviados) {
            TComando c{"floor" + std::to_string(comandos_.size()), s.Values, {}};
            if (s.Sql.rfind("SELECT Agora()", 0) == 0)
                inicio_ = comandos_.size();
            if (s.Sql.rfind("UPDATE KV_IOR", 0) == 0) {
                fim_ = comandos_.size();
                const std::vector<size_t> item = Parametros(s.Sql, "NUMITE");
                if (!item.empty() && c.Valores[item[0]])
                    CopiaItem(pNumPed, pNumPedFloor, *c.Valores[item[0]]);
                for (size_t n : Parametros(s.Sql, "NUMPED"))
                    c.Valores[n] = pNumPedFloor;
                parametrosVersao_ = Parametros(s.Sql, "SIGNAT");
            }
            korvel::test::PrepareSent(conexao_, c.Nome, s);
            comandos_.push_back(std::move(c));
        }
        for (TComando& c : comandos_)
            for (const auto& valor : c.Valores)
                c.Ponteiros.push_back(valor ? valor->c_str() : nullptr);
        if (!inicio_ || !fim_ || *fim_ < *inicio_ || parametrosVersao_.empty())
            std::fprintf(stderr, "%zu statements sent, the save not among them\n", comandos_.size());
    }

    // The statements once, as the operation sent them.
    void Envia() {
        const std::string versao = std::to_string(versao_);
        if (fim_)
            for (size_t n : parametrosVersao_)
                comandos_[*fim_].Ponteiros[n] = versao.c_str();
        for (size_t n = 0; n < comandos_.size(); ++n) {
            if (n == inicio_)
                Exec("BEGIN");
            const TComando& c = comandos_[n];
            PGresult* r = PQexecPrepared(conexao_, c.Nome.c_str(), static_cast<int>(c.Ponteiros.size()),
                                         c.Ponteiros.data(), nullptr, nullptr, 0);
            const ExecStatusType st = PQresultStatus(r);
            if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK)
                std::fprintf(stderr, "%s", PQresultErrorMessage(r));
            PQclear(r);
            if (n == fim_)
                Exec("COMMIT");
        }
        versao_ = (versao_ + 1) % 100000;
    }

    size_t Quantidade() const { return comandos_.size(); }

private:
    struct TComando {
        std::string Nome;
        std::vector<std::optional<std::string>> Valores;
        std::vector<const char*> Ponteiros;
    };

    // The positions of the parameters a statement assigns to pColuna ("COLUNA = $n").
    static std::vector<size_t> Parametros(const std::string& pSql, const std::string& pColuna) {
        std::vector<size_t> r;
        const std::string chave = pColuna + " = $";
        for (size_t p = pSql.find(chave); p != std::string::npos; p = pSql.find(chave, p + 1))
            if (p == 0 || !std::isalnum(static_cast<unsigned char>(pSql[p - 1])))
                r.push_back(std::stoul(pSql.substr(p + chave.size())) - 1);
        return r;
    }

    void Exec(const char* pSql) { PQclear(PQexec(conexao_, pSql)); }

    // The DAV's header and item pNumIte copied under pCopia, and the copy's version.
    void CopiaItem(const std::string& pNumPed, const std::string& pCopia, const std::string& pNumIte) {
        const std::string chave = "CODFIL = '001' AND TIPPED = 'O' AND NUMPED = '" + pNumPed + "'";
        const std::string sql = "CREATE TEMP TABLE floor_orc AS SELECT * FROM KV_ORC WHERE " + chave +
                                ";"
                                " UPDATE floor_orc SET NUMPED = '" +
                                pCopia +
                                "'; INSERT INTO KV_ORC SELECT * FROM floor_orc;"
                                " CREATE TEMP TABLE floor_ior AS SELECT * FROM KV_IOR WHERE " +
                                chave + " AND NUMITE = " + pNumIte +
                                ";"
                                " UPDATE floor_ior SET NUMPED = '" +
                                pCopia +
                                "'; INSERT INTO KV_IOR SELECT * FROM floor_ior;"
                                " DROP TABLE floor_orc; DROP TABLE floor_ior;"
                                " SELECT SIGNAT FROM KV_IOR WHERE CODFIL = '001' AND TIPPED = 'O' AND NUMPED = '" +
                                pCopia + "' AND NUMITE = " + pNumIte;
        PGresult* r = PQexec(conexao_, sql.c_str());
        if (PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) != 1)
            std::fprintf(stderr, "the floor's copy of the item failed: %s", PQresultErrorMessage(r));
        else
            versao_ = std::atoi(PQgetvalue(r, 0, 0));
        PQclear(r);
    }

    PGconn* conexao_ = nullptr;
    std::vector<TComando> comandos_;
    std::optional<size_t> inicio_, fim_;
    std::vector<size_t> parametrosVersao_;
    int versao_ = 0;
};

// Logs in to the test database, opens a TTela as pTela, runs pPrepara and the registered benchmarks, and prints
// the ratio of pRun to pFloor against pLimite.
template <class TTela>
int Roda(int argc, char** argv, TTela*& pTela, void (*pPrepara)(), const char* pRun, const char* pFloor,
         double pLimite) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    korvel::test::InterleaveRepetitions(argc, argv);
    benchmark::Initialize(&argc, argv);
    {
        korvel::test::TAmbienteShell ambiente;
        TDUMMY dummy;
        TfrmMenu frm;
        korvel::test::PgTestDatabase db{DemoPedix()};
        AbreBancosPedix(db, frm);
        Sessao().FilialAtual = "001";
        auto tela = std::make_unique<TTela>();
        pTela = tela.get();
        pPrepara();

        korvel::test::RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        if (const double x = reporter.Ratio(pRun, pFloor); x >= 0)
            std::printf("%s %.3f x %s (limit %.2f) %s\n", pRun, x, pFloor, pLimite, x <= pLimite ? "ok" : "OVER");
        pTela = nullptr;
        tela.reset();
        dmGeral().Db.Close();
    }
    benchmark::Shutdown();
    return 0;
}

} // namespace pedix_bench
