// Block A of the register file from 50 000 signed cash operations of one month, against its floor: the same
// statement through raw libpq (PQexecParams) plus the same three row checks called directly on the values of
// every row. Server: a fresh database of the test cluster (start one with `scripts/pgcluster start build/ci/pg db`;
// KORVEL_PG_ENV may name its env file). The ratio run / floor is printed at the end with its limit (2.0); on a
// busy machine use --benchmark_repetitions=5 (medians).
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/dataaccess/signatures/KVUConfereAssinatura.h"
#include "fiscal/paf/generator/KVURegistrosFiscora.h"
#include "platform/rtl/Format.h"
#include "platform/testsupport/RatioReporter.h"
#include "shared/dao/tests/support/DaoTestDatabase.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int kOperacoes = 50000;

TRegistrosFiscora* gGerador = nullptr;
PGconn* gRaw = nullptr;
std::string gSql;

constexpr const char* Cadastro = R"(
INSERT INTO td_fil (codfil, ufloja, cgcfil, razsoc) VALUES ('001', 'SP', '11222333000181', 'LOJA');
INSERT INTO kv_cfg (ckpapredec, datpaf) VALUES (2, '2025-01-01');
INSERT INTO td_ecf (codtab, filecf, numecf, serecf, ecfmfa, ecftip, marecf, modecf, vswecf, dswecf, codori)
     VALUES (1, '001', '001', 'BE0910101000112', 'A', 'ECF-IF', 'MARCA', 'MODELO X', '01.00.00', '2020-01-02', '1');
INSERT INTO kv_lid (codfil, numecf, trn_id, conccf, concoo, congnf, concdc, tipdoc, dathor, congrg, datfis, tipope)
SELECT '001', '001', n, n, n, n, 0, CASE WHEN n % 4 = 0 THEN 'CN' ELSE 'RV' END,
       TIMESTAMP '2025-01-01 08:00:00' + (n % 31) * INTERVAL '1 day' + (n % 600) * INTERVAL '1 minute', 0,
       TIMESTAMP '2025-01-01' + (n % 31) * INTERVAL '1 day', 'VEN'
  FROM generate_series(1, 50000) n;
INSERT INTO kv_ope (codfil, numecf, trn_id, vlrope, cartao, datope, filusu, codusu)
SELECT codfil, numecf, trn_id, (trn_id % 997) + 0.25, CASE WHEN trn_id % 3 = 0 THEN 1 END, dathor, '001', '000001'
  FROM kv_lid;
)";

// The table's signed fields for the database-side signer.
std::string CamposAssinados(const char* pTabela) {
    std::string campos;
    for (const TCampoAssinado& c : TabelaAssinada(pTabela)->Campos) {
        const char forma = c.Forma == TFormaAssinatura::Inteiro64 ? 'I' : static_cast<char>(c.Forma);
        campos += (campos.empty() ? "" : ", ") + std::string(c.Nome) + " " + forma;
    }
    return campos;
}

const char* V(const PGresult* r, int i, int c) {
    return PQgetvalue(r, i, c);
}

std::string S(const PGresult* r, int i, int c) {
    return std::string(PQgetvalue(r, i, c), static_cast<size_t>(PQgetlength(r, i, c)));
}

TDateTime D(const PGresult* r, int i, int c) {
    if (PQgetisnull(r, i, c))
        return TDateTime();
    int a = 0, m = 0, d = 0, h = 0, n = 0, s = 0;
    std::sscanf(V(r, i, c), "%d-%d-%d %d:%d:%d", &a, &m, &d, &h, &n, &s);
    return EncodeDateTime(a, m, d, h, n, s, 0);
}

int I(const PGresult* r, int i, int c) {
    return std::atoi(V(r, i, c));
}

TAcessoAssinatura Acesso(const PGresult* r, int i, const int* c) {
    TAcessoAssinatura a;
    a.CodUid = I(r, i, c[0]);
    a.UserOs = S(r, i, c[1]);
    a.DatOpe = D(r, i, c[2]);
    a.NomMaq = S(r, i, c[3]);
    a.VerBas = I(r, i, c[4]);
    a.VerSis = S(r, i, c[5]);
    a.NomSis = S(r, i, c[6]);
    a.SessionId = I(r, i, c[7]);
    a.CodEmp = S(r, i, c[8]);
    a.Assina = S(r, i, c[9]);
    return a;
}

void Colunas(const PGresult* r, const char* pPrefixo, int* c) {
    int k = 0;
    for (const char* n :
         {"coduid", "useros", "datope", "nommaq", "verbas", "versis", "nomsis", "session_id", "codemp", "assina"})
        c[k++] = PQfnumber(r, (std::string(pPrefixo) + n).c_str());
}

void BlocoARaw(benchmark::State& state) {
    for (auto _ : state) {
        const char* valores[] = {"001"};
        PGresult* r = PQexecParams(gRaw, gSql.c_str(), 1, nullptr, valores, nullptr, nullptr, 0);
        const int n = PQntuples(r);
        int udecf[10], ulid[10], uope[10];
        Colunas(r, "uid_decf_", udecf);
        Colunas(r, "uid_lid_", ulid);
        Colunas(r, "uid_ope_", uope);
        auto f = [r](const char* c) { return PQfnumber(r, c); };
        int validos = 0;
        for (int i = 0; i < n; ++i) {
            bool ok = ConfereAssinaturaTD_ECF(
                Acesso(r, i, udecf), S(r, i, f("decf_assina")), S(r, i, f("decf_filecf")), S(r, i, f("decf_numecf")),
                S(r, i, f("decf_serecf")), S(r, i, f("decf_ecfmfa")), S(r, i, f("decf_ecftip")),
                S(r, i, f("decf_marecf")), S(r, i, f("decf_modecf")), S(r, i, f("decf_vswecf")),
                D(r, i, f("decf_dswecf")), S(r, i, f("decf_codori")));
            ok = ok &&
                 ConfereAssinaturaKV_LID(Acesso(r, i, ulid), S(r, i, f("lid_assina")), S(r, i, f("lid_codfil")),
                                         S(r, i, f("lid_numecf")), std::atoll(V(r, i, f("lid_trn_id"))),
                                         I(r, i, f("lid_conccf")), I(r, i, f("lid_concoo")), I(r, i, f("lid_congnf")),
                                         I(r, i, f("lid_concdc")), S(r, i, f("lid_tipdoc")), D(r, i, f("lid_dathor")),
                                         I(r, i, f("lid_congrg")), D(r, i, f("lid_datfis")));
            ok = ok &&
                 ConfereAssinaturaKV_OPE(Acesso(r, i, uope), S(r, i, f("ope_assina")), S(r, i, f("ope_codfil")),
                                         S(r, i, f("ope_numecf")), std::atoll(V(r, i, f("ope_trn_id"))),
                                         std::strtod(V(r, i, f("ope_vlrope")), nullptr), S(r, i, f("ope_filrec")),
                                         S(r, i, f("ope_seqrec")), S(r, i, f("ope_filccc")), S(r, i, f("ope_seqccc")),
                                         S(r, i, f("ope_filchr")), S(r, i, f("ope_seqchr")), S(r, i, f("ope_filfin")),
                                         S(r, i, f("ope_seqfin")), S(r, i, f("ope_filtef")), S(r, i, f("ope_seqtef")),
                                         I(r, i, f("ope_cartao")), I(r, i, f("ope_outros")), I(r, i, f("ope_cambio")),
                                         S(r, i, f("ope_fildop")), S(r, i, f("ope_seqdop")), S(r, i, f("ope_doctro")),
                                         S(r, i, f("ope_filusu")), S(r, i, f("ope_codusu")));
            validos += ok;
        }
        benchmark::DoNotOptimize(validos);
        PQclear(r);
    }
}

void BlocoA(benchmark::State& state) {
    for (auto _ : state) {
        auto w = gGerador->PAF_A();
        benchmark::DoNotOptimize(w->RegistroA2().Count());
    }
}

} // namespace

BENCHMARK(BlocoARaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BlocoA)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    korvel::test::DaoTestDatabase d;
    d.Exec(Cadastro);
    for (const char* t : {"TD_ECF", "KV_LID", "KV_OPE"})
        d.Exec("SELECT assina_linhas_demo('" + std::string(t) + "', 'ASSINA', '" + CamposAssinados(t) + "')");
    d.Exec("ANALYZE");
    if (d.Inteiro("SELECT COUNT(*) FROM TV_REGISTROSFISCORA_A2") != kOperacoes)
        return 1;
    auto con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
    TRegistrosFiscora gerador(con.get(), "/tmp/", "bench.txt", "001", "01/01/2025", "31/01/2025", "001",
                              "11222333000181", "", "", "SOFTWARE", "APP", "1.0", "MD5", "0206");
    gGerador = &gerador;
    gSql = "SELECT * FROM TV_REGISTROSFISCORA_A2 WHERE CODFIL = $1 AND " +
           gerador.PeriodoPAF("DATFIS", EncodeDate(2025, 1, 1), EncodeDate(2025, 1, 31)) +
           " ORDER BY DATOPE, TIPDOC, CODSER, TIPOPE, MEIO_PAGAMENTO";
    gRaw = PQconnectdb(d.db.ConnInfo().c_str());
    if (PQstatus(gRaw) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(gRaw));
        return 1;
    }
    PQclear(PQexec(gRaw, "SET search_path = public, dialeto, oracle, pg_catalog"));

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double r = reporter.Ratio("BlocoA", "BlocoARaw"); r >= 0)
        std::printf("BlocoA %.3f x floor (limit 2.00) %s\n", r, r <= 2.0 ? "ok" : "OVER");
    PQfinish(gRaw);
    benchmark::Shutdown();
    return 0;
}
