#pragma once

// What the DAV screen's benchmarks share: the 100-item DAV and the run of one benchmark pair on a logged-in screen.
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RatioReporter.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/tests/PedixTesteBanco.h"
#include "sales/foundation/KVDDB.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/tests/AmbienteShell.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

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

// Logs in to the test database, opens a TTela as pTela, runs pPrepara and the registered benchmarks, and prints
// the ratio of pRun to pFloor against pLimite.
template <class TTela>
int Roda(int argc, char** argv, TTela*& pTela, void (*pPrepara)(), const char* pRun, const char* pFloor,
         double pLimite) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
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
