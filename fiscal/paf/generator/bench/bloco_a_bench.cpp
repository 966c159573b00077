// Block A of the register file from 50 000 signed cash operations of one month, against its floor: the same
// statement through raw libpq (PQexecParams) plus the same three row checks called directly on the values of
// every row. Server: a fresh database of the test cluster (start one with `scripts/pgcluster start build/ci/pg db`;
// KORVEL_PG_ENV may name its env file). The ratio run / floor is printed at the end with its limit (2.0); on a
// busy machine use --benchmark_repetitions=5 (medians). Block P runs beside it (bloco_p_bench.cpp).
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/dataaccess/signatures/KVUConfereAssinatura.h"
#include "fiscal/paf/generator/KVURegistrosFiscora.h"
#include "fiscal/paf/generator/bench/bloco_p_bench.h"
#include "platform/rtl/Format.h"
#include "platform/testsupport/RatioReporter.h"
#include "shared/dao/tests/support/DaoTestDatabase.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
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
        // The columns, found once.
        static const char* const nomes[] = {
            "decf_assina", "decf_filecf", "decf_numecf", "decf_serecf", "decf_ecfmfa", "decf_ecftip", "decf_marecf",
            "decf_modecf", "decf_vswecf", "decf_dswecf", "decf_codori", "lid_assina",  "lid_codfil",  "lid_numecf",
            "lid_trn_id",  "lid_conccf",  "lid_concoo",  "lid_congnf",  "lid_concdc",  "lid_tipdoc",  "lid_dathor",
            "lid_congrg",  "lid_datfis",  "ope_assina",  "ope_codfil",  "ope_numecf",  "ope_trn_id",  "ope_vlrope",
            "ope_filrec",  "ope_seqrec",  "ope_filccc",  "ope_seqccc",  "ope_filchr",  "ope_seqchr",  "ope_filfin",
            "ope_seqfin",  "ope_filtef",  "ope_seqtef",  "ope_cartao",  "ope_outros",  "ope_cambio",  "ope_fildop",
            "ope_seqdop",  "ope_doctro",  "ope_filusu",  "ope_codusu"};
        int col[std::size(nomes)];
        for (size_t k = 0; k < std::size(nomes); ++k)
            col[k] = PQfnumber(r, nomes[k]);
        int validos = 0;
        for (int i = 0; i < n; ++i) {
            bool ok = ConfereAssinaturaTD_ECF(Acesso(r, i, udecf), S(r, i, col[0]), S(r, i, col[1]), S(r, i, col[2]),
                                              S(r, i, col[3]), S(r, i, col[4]), S(r, i, col[5]), S(r, i, col[6]),
                                              S(r, i, col[7]), S(r, i, col[8]), D(r, i, col[9]), S(r, i, col[10]));
            ok = ok && ConfereAssinaturaKV_LID(Acesso(r, i, ulid), S(r, i, col[11]), S(r, i, col[12]), S(r, i, col[13]),
                                               std::atoll(V(r, i, col[14])), I(r, i, col[15]), I(r, i, col[16]),
                                               I(r, i, col[17]), I(r, i, col[18]), S(r, i, col[19]), D(r, i, col[20]),
                                               I(r, i, col[21]), D(r, i, col[22]));
            ok = ok && ConfereAssinaturaKV_OPE(Acesso(r, i, uope), S(r, i, col[23]), S(r, i, col[24]), S(r, i, col[25]),
                                               std::atoll(V(r, i, col[26])), std::strtod(V(r, i, col[27]), nullptr),
                                               S(r, i, col[28]), S(r, i, col[29]), S(r, i, col[30]), S(r, i, col[31]),
                                               S(r, i, col[32]), S(r, i, col[33]), S(r, i, col[34]), S(r, i, col[35]),
                                               S(r, i, col[36]), S(r, i, col[37]), I(r, i, col[38]), I(r, i, col[39]),
                                               I(r, i, col[40]), S(r, i, col[41]), S(r, i, col[42]), S(r, i, col[43]),
                                               S(r, i, col[44]), S(r, i, col[45]));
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
    if (d.Inteiro("SELECT COUNT(*) FROM TV_REGISTROSFISCORA_A2") != kOperacoes || !blocop::Prepara(d))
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
    blocop::Usa(&gerador, gRaw);

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double r = reporter.Ratio("BlocoA", "BlocoARaw"); r >= 0)
        std::printf("BlocoA %.3f x floor (limit 2.00) %s\n", r, r <= 2.0 ? "ok" : "OVER");
    blocop::Relata(reporter);
    PQfinish(gRaw);
    benchmark::Shutdown();
    return 0;
}
