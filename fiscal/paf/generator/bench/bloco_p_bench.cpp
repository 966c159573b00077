/*
 * Times the generator's block P next to a hand-written loop that queries, decodes and checks the
 * same price rows. Control runs through the four parts in a fixed order: Prepara loads and signs
 * the rows, Usa puts the generator, the connection and the rewritten SQL into file-level globals,
 * the registered benchmarks read those globals, and Relata looks their times up by name. Usa must
 * therefore have run before a benchmark starts. The raw loop also counts its valid rows, so that a
 * floor measured on missing or badly signed data is reported as an error.
 */
#include "fiscal/paf/generator/bench/bloco_p_bench.h"

#include "fiscal/dataaccess/signatures/KVUAssinaturaTabela.h"
#include "fiscal/paf/generator/KVURegistrosFiscora_assina.h"
#include "platform/rtl/Format.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

namespace blocop {
namespace {

// Must equal the upper bound of generate_series in Cadastro: Prepara compares the loaded rows with
// it and BlocoPRaw the rows that pass their check.
constexpr int kPrecos = 20000;

// Both pointers are borrowed from the caller of Usa and stay null until it runs; nothing here
// frees them.
TRegistrosFiscora* gGerador = nullptr;
PGconn* gRaw = nullptr;
// The P2 statement with its named parameters already turned into $1, $2 and $3.
std::string gSql;

// One product of goods under ICMS with 20 000 colours, each priced in table 1, and a service.
constexpr const char* Cadastro = R"(
INSERT INTO td_med (codtab, unimed, medati) VALUES (1, 'UN', 'T') ON CONFLICT DO NOTHING; -- block R's unit when run beside it
INSERT INTO td_icm (codtab, resicm) VALUES (1, 18);
INSERT INTO td_ipi (codtab, resipi) VALUES (1, 10);
INSERT INTO kv_tpr (codfil, codpre, despre) VALUES ('001', 1, 'VAREJO');
INSERT INTO kv_pro (filmat, codmat, desmat, tippro, arrtru, iiptpr, signat, codces, codncm, resipi)
     VALUES ('001', '   10', 'Parafuso', 0, 'A', 'T', 0, '1234567', '73181500', 1);
INSERT INTO kv_iuf (filmat, codmat, estado, regesp, subtri, resicm) VALUES ('001', '   10', 'SP', 0, '0', 1);
INSERT INTO kv_gra (filmat, codmat, codcor, codtam, sequen, refpro, codfis, unidad, graati)
SELECT '001', '   10', CAST(n AS VARCHAR), '1', LPAD(CAST(n AS VARCHAR), 10, '0'), 'R' || n,
       'P' || LPAD(CAST(n AS VARCHAR), 8, '0'), 1, 'T' FROM generate_series(1, 20000) n;
INSERT INTO kv_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov)
SELECT '001', 1, filmat, codmat, codcor, codtam, 1 + CAST(codcor AS INTEGER) / 100.0 FROM kv_gra
 WHERE codmat = '   10';
)";

// Describes the signed fields of a table as text for assina_linhas_demo, a name and a form letter
// for each, in the order of Campos. That order comes from the same definition the program uses, so
// the SQL side needs no list of its own.
std::string CamposAssinados(const char* pTabela) {
    std::string campos;
    for (const TCampoAssinado& c : TabelaAssinada(pTabela)->Campos) {
        // The value of the enumerator is itself the letter, except for Inteiro64, which is passed
        // as I.
        const char forma = c.Forma == TFormaAssinatura::Inteiro64 ? 'I' : static_cast<char>(c.Forma);
        campos += (campos.empty() ? "" : ", ") + std::string(c.Nome) + " " + forma;
    }
    return campos;
}

// The columns of a raw result, by name.
class TLinha {
public:
    // Keeps just the pointer, so the result must not be cleared while the reader is in use.
    TLinha(const PGresult* pRes) : FRes(pRes) {}
    // PQfnumber searches by name and gives -1 for a column the result lacks. BlocoPRaw looks each
    // index up once per result, outside the row loop.
    int Coluna(const char* pNome) const { return PQfnumber(FRes, pNome); }
    // A null column comes out as an empty string, since libpq returns an empty value of length 0
    // for it.
    std::string S(int i, int c) const {
        return std::string(PQgetvalue(FRes, i, c), static_cast<size_t>(PQgetlength(FRes, i, c)));
    }
    int I(int i, int c) const { return PQgetisnull(FRes, i, c) ? 0 : std::atoi(PQgetvalue(FRes, i, c)); }
    double V(int i, int c) const { return PQgetisnull(FRes, i, c) ? 0 : std::strtod(PQgetvalue(FRes, i, c), nullptr); }
    // Expects text that starts as year-month-day. A null gives a default TDateTime.
    TDateTime D(int i, int c) const {
        if (PQgetisnull(FRes, i, c))
            return TDateTime();
        // Parts that the text lacks keep their zero: 2025-01-20 alone becomes midnight. A fraction
        // after the seconds is ignored.
        int a = 0, m = 0, d = 0, h = 0, n = 0, s = 0;
        std::sscanf(PQgetvalue(FRes, i, c), "%d-%d-%d %d:%d:%d", &a, &m, &d, &h, &n, &s);
        return EncodeDateTime(a, m, d, h, n, s, 0);
    }
    // The access row under pPrefixo ("uid_pro").
    struct TAcesso {
        // Column indexes in the order of the name list in Acesso; Le reads them by position, so
        // the two must change together.
        int c[10];
    };
    // Joins prefix and field name without a separator: uid_pro and coduid give uid_procoduid.
    TAcesso Acesso(const std::string& pPrefixo) const {
        TAcesso a{};
        int k = 0;
        for (const char* n :
             {"coduid", "useros", "datope", "nommaq", "verbas", "versis", "nomsis", "session_id", "codemp", "assina"})
            a.c[k++] = Coluna((pPrefixo + n).c_str());
        return a;
    }
    TAcessoAssinatura Le(int i, const TAcesso& a) const {
        TAcessoAssinatura r;
        r.CodUid = I(i, a.c[0]);
        r.UserOs = S(i, a.c[1]);
        r.DatOpe = D(i, a.c[2]);
        r.NomMaq = S(i, a.c[3]);
        r.VerBas = I(i, a.c[4]);
        r.VerSis = S(i, a.c[5]);
        r.NomSis = S(i, a.c[6]);
        r.SessionId = I(i, a.c[7]);
        r.CodEmp = S(i, a.c[8]);
        r.Assina = S(i, a.c[9]);
        return r;
    }

private:
    const PGresult* FRes;
};

// The floor: one query for the price tables, then the P2 statement for each of them, with every
// row copied into a TDadosP2 and checked in turn. Queries, decoding and clearing the results all
// lie inside the timed loop.
void BlocoPRaw(benchmark::State& state) {
    for (auto _ : state) {
        PGresult* tabelas = PQexec(gRaw, "SELECT * FROM KV_TPR");
        int validos = 0;
        for (int t = 0; t < PQntuples(tabelas); ++t) {
            // The order is that of $1, $2 and $3 in gSql: branch, branch of the price table, price
            // table. The last two point into tabelas, which is therefore cleared after the loop.
            const char* valores[] = {"001", PQgetvalue(tabelas, t, PQfnumber(tabelas, "codfil")),
                                     PQgetvalue(tabelas, t, PQfnumber(tabelas, "codpre"))};
            // Parameters go as text with no declared types, and the final 0 asks for text results,
            // which the readers of TLinha parse.
            PGresult* r = PQexecParams(gRaw, gSql.c_str(), 3, nullptr, valores, nullptr, nullptr, 0);
            const TLinha l(r);
            const auto uPro = l.Acesso("uid_pro"), uGra = l.Acesso("uid_gra"), uPre = l.Acesso("uid_pre"),
                       uIuf = l.Acesso("uid_iuf"), uIcm = l.Acesso("uid_icm"), uImu = l.Acesso("uid_imu"),
                       uIss = l.Acesso("uid_iss"), uDmed = l.Acesso("uid_dmed");
            const int proAssina = l.Coluna("pro_assina"), filmat = l.Coluna("filmat"), codmat = l.Coluna("codmat"),
                      desmat = l.Coluna("desmat"), arrtru = l.Coluna("arrtru"), iiptpr = l.Coluna("iiptpr"),
                      tippro = l.Coluna("tippro"), graAssina = l.Coluna("gra_assina"), codfis = l.Coluna("codfis"),
                      refpro = l.Coluna("refpro"), codcor = l.Coluna("codcor"), codtam = l.Coluna("codtam"),
                      preAssina = l.Coluna("preassina"), filpre = l.Coluna("filpre"), codpre = l.Coluna("codpre"),
                      preFilmat = l.Coluna("prefilmat"), preCodmat = l.Coluna("precodmat"),
                      preCodcor = l.Coluna("precodcor"), preCodtam = l.Coluna("precodtam"),
                      prePrecov = l.Coluna("preprecov"), iufAssina = l.Coluna("iufassina"),
                      iufFilmat = l.Coluna("iuffilmat"), iufCodmat = l.Coluna("iufcodmat"), estado = l.Coluna("estado"),
                      regesp = l.Coluna("regesp"), subtri = l.Coluna("subtri"), iufResicm = l.Coluna("iuf_resicm"),
                      icmAssina = l.Coluna("icmassina"), codtab = l.Coluna("codtab"), resicm = l.Coluna("resicm"),
                      imuAssina = l.Coluna("imuassina"), imuFilmat = l.Coluna("imufilmat"),
                      imuCodmat = l.Coluna("imucodmat"), imuCodcid = l.Coluna("imucodcid"),
                      imuResiss = l.Coluna("imuresiss"), issAssina = l.Coluna("issassina"),
                      issCodtab = l.Coluna("isscodtab"), issResiss = l.Coluna("issresiss"),
                      dmedAssina = l.Coluna("dmedassina"), dmedUnimed = l.Coluna("dmedunimed"),
                      dmedCodtab = l.Coluna("dmedcodtab");
            for (int i = 0; i < PQntuples(r); ++i) {
                TDadosP2 d;
                d.UID_PRO = l.Le(i, uPro);
                d.vPRO_ASSINA = l.S(i, proAssina);
                d.vFILMAT = l.S(i, filmat);
                d.vCODMAT = l.S(i, codmat);
                d.vDESMAT = l.S(i, desmat);
                d.vARRTRU = l.S(i, arrtru);
                d.vIIPTPR = l.S(i, iiptpr);
                d.vTIPPRO = l.I(i, tippro);
                d.UID_GRA = l.Le(i, uGra);
                d.vGRA_ASSINA = l.S(i, graAssina);
                d.vCODFIS = l.S(i, codfis);
                d.vREFPRO = l.S(i, refpro);
                d.vCODCOR = l.I(i, codcor);
                d.vCODTAM = l.I(i, codtam);
                d.UID_PRE = l.Le(i, uPre);
                d.vPREASSINA = l.S(i, preAssina);
                d.vFILPRE = l.S(i, filpre);
                d.vCODPRE = l.I(i, codpre);
                d.vPREFILMAT = l.S(i, preFilmat);
                d.vPRECODMAT = l.S(i, preCodmat);
                d.vPRECODCOR = l.I(i, preCodcor);
                d.vPRECODTAM = l.I(i, preCodtam);
                d.vPREPRECOV = l.V(i, prePrecov);
                d.UID_IUF = l.Le(i, uIuf);
                d.vIUFASSINA = l.S(i, iufAssina);
                d.vIUFFILMAT = l.S(i, iufFilmat);
                d.vIUFCODMAT = l.S(i, iufCodmat);
                d.vESTADO = l.S(i, estado);
                d.vREGESP = l.I(i, regesp);
                d.vSUBTRI = l.S(i, subtri);
                d.vIUF_RESICM = l.I(i, iufResicm);
                d.UID_ICM = l.Le(i, uIcm);
                d.vICMASSINA = l.S(i, icmAssina);
                d.vCODTAB = l.I(i, codtab);
                d.vRESICM = l.V(i, resicm);
                d.UID_IMU = l.Le(i, uImu);
                d.vIMUASSINA = l.S(i, imuAssina);
                d.vIMUFILMAT = l.S(i, imuFilmat);
                d.vIMUCODMAT = l.S(i, imuCodmat);
                d.vIMUCODCID = l.S(i, imuCodcid);
                d.vIMURESISS = l.I(i, imuResiss);
                d.UID_ISS = l.Le(i, uIss);
                d.vISSASSINA = l.S(i, issAssina);
                d.vISSCODTAB = l.I(i, issCodtab);
                d.vISSCODTABStr = l.S(i, issCodtab);
                d.vISSRESISS = l.V(i, issResiss);
                d.UID_DMED = l.Le(i, uDmed);
                d.vDMEDASSINA = l.S(i, dmedAssina);
                d.vDMEDUNIMED = l.S(i, dmedUnimed);
                d.vDMEDCODTAB = l.I(i, dmedCodtab);
                validos += ConfereDadosP2(d);
            }
            PQclear(r);
        }
        PQclear(tabelas);
        // A failed query has no rows and so ends here too, with a sum of 0 instead of 20000.
        if (validos != kPrecos)
            state.SkipWithError("linhas que não conferem");
        benchmark::DoNotOptimize(validos);
    }
}

// Times one whole call of PAF_P, including the release of the writer it returns at the end of each
// pass.
void BlocoP(benchmark::State& state) {
    TRegistroX1 x1;
    x1.CNPJ = "11222333000181";
    for (auto _ : state) {
        auto w = gGerador->PAF_P(x1);
        benchmark::DoNotOptimize(w->RegistroP2().Count());
    }
}

// Relata finds the two results by these function names, so a renamed benchmark must be renamed
// there as well.
BENCHMARK(BlocoPRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BlocoP)->Unit(benchmark::kMillisecond);

} // namespace

// Signing needs the rows in place, so it follows the inserts.
bool Prepara(korvel::test::DaoTestDatabase& pBanco) {
    pBanco.Exec(Cadastro);
    for (const char* t : {"TD_MED", "TD_ICM", "KV_PRO", "KV_IUF", "KV_GRA", "KV_PRE"})
        pBanco.Exec("SELECT assina_linhas_demo('" + std::string(t) + "', 'ASSINA', '" + CamposAssinados(t) + "')");
    // Gives the planner statistics on the freshly filled tables before anything is timed.
    pBanco.Exec("ANALYZE");
    // Counts the whole table, so price rows that were there before would also make this false.
    return pBanco.Inteiro("SELECT COUNT(*) FROM KV_PRE") == kPrecos;
}

// In the replacement text $$ stands for one dollar sign, so :CODFIL becomes $1. The word boundary
// keeps a longer name that merely starts the same from being replaced. The price table gets a cast
// to INTEGER because its value is sent as text. The numbering must match the array valores in
// BlocoPRaw.
void Usa(TRegistrosFiscora* pGerador, PGconn* pRaw) {
    gGerador = pGerador;
    gRaw = pRaw;
    gSql = std::regex_replace(
        std::regex_replace(std::regex_replace(TRegistrosFiscora::SqlPAF_P2(), std::regex(":CODFIL\\b"), "$$1"),
                           std::regex(":FILPRE\\b"), "$$2"),
        std::regex(":CODPRE\\b"), "$$3::INTEGER");
}

// Prints nothing when the ratio is negative. A ratio of exactly 1.5 still counts as ok; the
// verdict is printed and not returned.
void Relata(const korvel::test::RatioReporter& pRelator) {
    if (const double r = pRelator.Ratio("BlocoP", "BlocoPRaw"); r >= 0)
        std::printf("BlocoP %.3f x floor (limit 1.50) %s\n", r, r <= 1.5 ? "ok" : "OVER");
}

} // namespace blocop
