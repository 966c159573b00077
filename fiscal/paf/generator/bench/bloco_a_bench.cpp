// Block A of the register file from 50 000 signed cash operations of one month, against its floor: the same
// statement through raw libpq (PQexecParams) plus the same three row checks called directly on the values of
// every row. Server: a fresh database of the test cluster (start one with `scripts/pgcluster start build/ci/pg db`;
// KORVEL_PG_ENV may name its env file). The ratio run / floor is printed at the end with its limit (2.0); on a
// busy machine use --benchmark_repetitions=5 (medians; the repetitions run interleaved in random order).
// Block P runs beside it (bloco_p_bench.cpp).
// Block R of branch 002 from 2 000 signed coupons of three items and one payment each, against its floor: the same
// statements on sessions of their own through raw prepared libpq (PQprepare once a session, PQexecPrepared)
// (limit 3.0).
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/dataaccess/signatures/KVUConfereAssinatura.h"
#include "fiscal/paf/generator/KVURegistrosFiscora.h"
#include "fiscal/paf/generator/bench/bloco_p_bench.h"
#include "platform/rtl/Format.h"
#include "platform/testsupport/RatioReporter.h"
#include "shared/dao/tests/support/DaoTestDatabase.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Must equal the upper bound of generate_series in Cadastro. main compares it with the row count
// of the A2 view for branch 001 and exits with 1 when they differ, so change both together.
constexpr int kOperacoes = 50000;

// Points at an object on main's stack and owns nothing. main sets it before the benchmarks start,
// because registered benchmark functions take no arguments of their own.
TRegistrosFiscora* gGerador = nullptr;
PGconn* gRaw = nullptr;
// Filled in main rather than written here, because its date condition is the text that the
// generator's own PeriodoPAF returns.
std::string gSql;

// The day offset n % 31 keeps the rows inside January: n = 30 falls on the 31st and n = 31 is back
// on the 1st. Times run from 08:00 to 17:59 and amounts from 0.25 to 996.25. The kv_ope insert
// copies kv_lid without a branch filter, so this script has to run while kv_lid holds branch 001
// alone. The signature columns are left out here; main fills them afterwards.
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
    // Builds a list such as "NAME I, OTHER X", in the order of Campos. The lookup result is
    // dereferenced directly, so pTabela must be a table that TabelaAssinada knows.
    std::string campos;
    for (const TCampoAssinado& c : TabelaAssinada(pTabela)->Campos) {
        // The 64-bit integer form is sent as the same letter 'I' whatever its enumerator holds;
        // the other forms use their enumerator value as the letter.
        const char forma = c.Forma == TFormaAssinatura::Inteiro64 ? 'I' : static_cast<char>(c.Forma);
        campos += (campos.empty() ? "" : ", ") + std::string(c.Nome) + " " + forma;
    }
    return campos;
}

// The pointer leads into the result's own memory and dies with PQclear. A NULL field reads as an
// empty string.
const char* V(const PGresult* r, int i, int c) {
    return PQgetvalue(r, i, c);
}

// Copies the field by its reported length, so the string outlives the result. NULL and empty text
// both come back as "".
std::string S(const PGresult* r, int i, int c) {
    return std::string(PQgetvalue(r, i, c), static_cast<size_t>(PQgetlength(r, i, c)));
}

// NULL gives a default TDateTime. Otherwise the text must be in ISO order: "2025-01-15 08:14:00"
// fills six parts, while a plain date such as "2020-01-02" fills three and leaves the time at
// midnight. Fractions of a second are dropped.
TDateTime D(const PGresult* r, int i, int c) {
    if (PQgetisnull(r, i, c))
        return TDateTime();
    int a = 0, m = 0, d = 0, h = 0, n = 0, s = 0;
    std::sscanf(V(r, i, c), "%d-%d-%d %d:%d:%d", &a, &m, &d, &h, &n, &s);
    return EncodeDateTime(a, m, d, h, n, s, 0);
}

// Reads the text format, so a NULL field, being an empty string, becomes 0.
int I(const PGresult* r, int i, int c) {
    return std::atoi(V(r, i, c));
}

// Here c holds ten column numbers in the order Colunas writes them, from coduid at 0 to assina at
// 9. The two functions share that order only by position, so a name added or moved in one must be
// moved in the other.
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

// Writes ten column numbers, so the caller's array needs at least ten places. The prefix selects
// the table: "uid_lid_" with "coduid" looks up uid_lid_coduid.
void Colunas(const PGresult* r, const char* pPrefixo, int* c) {
    int k = 0;
    for (const char* n :
         {"coduid", "useros", "datope", "nommaq", "verbas", "versis", "nomsis", "session_id", "codemp", "assina"})
        c[k++] = PQfnumber(r, (std::string(pPrefixo) + n).c_str());
}

void BlocoARaw(benchmark::State& state) {
    for (auto _ : state) {
        // One text parameter, the branch. The statement runs inside the timed loop, so the floor
        // includes the server's work and the transfer of the rows as well as the checks.
        const char* valores[] = {"001"};
        PGresult* r = PQexecParams(gRaw, gSql.c_str(), 1, nullptr, valores, nullptr, nullptr, 0);
        const int n = PQntuples(r);
        // Ten places each, one for each name listed in Colunas.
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
        // Positions follow nomes: 0 to 10 belong to the printer, 11 to 22 to the document and 23
        // to 45 to the operation. The checks below use these numbers directly, so inserting a name
        // in the middle shifts the later ones.
        int col[std::size(nomes)];
        for (size_t k = 0; k < std::size(nomes); ++k)
            col[k] = PQfnumber(r, nomes[k]);
        int validos = 0;
        for (int i = 0; i < n; ++i) {
            // The checks are chained with &&, so a row that fails one skips the rest. The floor
            // carries the full cost of three checks only for rows whose signatures hold.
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
        // Uses the count so that the compiler cannot drop the checks as dead work.
        benchmark::DoNotOptimize(validos);
        PQclear(r);
    }
}

// Times the whole PAF_A call on the one generator that main built, so constructing it and opening
// its connection stay outside the measurement.
void BlocoA(benchmark::State& state) {
    for (auto _ : state) {
        auto w = gGerador->PAF_A();
        benchmark::DoNotOptimize(w->RegistroA2().Count());
    }
}

} // namespace

// Must equal the generate_series bound of the coupons in CadastroR; main compares it with the R04
// count of the first R01 before anything is timed.
constexpr int kCupons = 2000;

TRegistrosFiscora* gGeradorR = nullptr;
// The January condition on DATFIS, spliced into the R02, R04 and R06 statements of the floor. It
// comes from the generator, so both sides filter by the same text.
std::string gPeriodoR;

// Daily closings fall on 2 to 21 January (n = 1 to 20) and coupons on the same days (n % 20 = 0 to
// 19), so each day has a closing and 100 coupons. Amounts agree: three items of 10 make the
// coupon's 30, paid by one operation of 30. Codes are padded with LPAD to six characters, which is
// why the customer is written '     1'. Later inserts select from earlier ones, so their order
// matters. The kv_cfg row comes from Cadastro.
constexpr const char* CadastroR = R"(
INSERT INTO td_fil (codfil, ufloja, cgcfil, ie_fil, razsoc, datest)
     VALUES ('002', 'SP', '11444777000161', '110042490114', 'LOJA DOIS', '2020-01-01');
INSERT INTO kv_cli (filcli, codcli, nomcli, numdoc, ultnom, flgtip) VALUES ('002', '     1', 'Ana', '12345678909', 'Souza', 0);
INSERT INTO td_med (codtab, unimed, medati, desmed) VALUES (1, 'UN', 'T', 'Unidade');
INSERT INTO kv_pro (filmat, codmat, desmat, tippro, codfps, arrtru, iiptpr, unidad)
SELECT '002', LPAD(n::text, 6), 'Produto ' || n, 0, '00', 'A', 'T', 1 FROM generate_series(1, 3) n;
INSERT INTO kv_gra (filmat, codmat, codcor, codtam, sequen, refpro, codfis, unidad)
SELECT filmat, codmat, '1', '1', LPAD(codmat, 10, '0'), 'REF', 'F' || TRIM(codmat), 1 FROM kv_pro WHERE filmat = '002';
INSERT INTO td_ecf (codtab, filecf, numecf, serecf, ecfmfa, ecftip, marecf, modecf, vswecf, dswecf, codori)
     VALUES (2, '002', '001', 'BE0910101000199', 'A', 'ECF-IF', 'MARCA', 'MODELO X', '01.00.00', '2020-01-02', '1');
INSERT INTO tr_ecf (codfil, numecf, cnt_rz, datope, cnt_ro, interv, cupini, cupfim, datfec, gt_ini, gt_fim, dissqn)
SELECT '002', '001', n, TIMESTAMP '2025-01-01' + n * INTERVAL '1 day', 1, 1, 1, 1, TIMESTAMP '2025-01-01 22:00:00'
       + n * INTERVAL '1 day', 0, 100, 'N'
  FROM generate_series(1, 20) n;
INSERT INTO kv_ecf (codfil, numecf, cnt_rz, totpar, datope, totali, tiptot, vlrtot, vlrbas)
SELECT codfil, numecf, cnt_rz, t, datope, t, 'M', 10, 10 FROM tr_ecf, unnest(ARRAY['01T1800', 'F1', 'DT']) t
 WHERE codfil = '002';
INSERT INTO kv_lid (codfil, numecf, trn_id, conccf, concoo, congnf, concdc, tipdoc, dathor, congrg, datfis, tipope)
SELECT '002', '001', n, n, n, NULL, 0, 'RV', TIMESTAMP '2025-01-02 08:00:00' + (n % 20) * INTERVAL '1 day', 0,
       TIMESTAMP '2025-01-02' + (n % 20) * INTERVAL '1 day', 'VEN'
  FROM generate_series(1, 2000) n;
INSERT INTO kv_ven (codfil, sequen, numecf, codser, numnot, trn_id, filcli, codcli, codusu, dathor, datfis, subtot,
                    descon, tipdes, acresc, tipacr, vlrliq, indcan, can_ad, orddes)
SELECT codfil, trn_id::text, numecf, 'CF', conccf::text, trn_id, '002', '     1', '000001', dathor, datfis, 30, 0,
       'V', 0, 'V', 30, 'N', 0, 'D'
  FROM kv_lid WHERE codfil = '002';
INSERT INTO kv_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrori, vlrmov, vlrdes, vlracr,
                    totali, indcan, qtdcan, vlacan, decqtd, dec_vl, ven_dathor)
SELECT ven.codfil, ven.sequen, i, '002', LPAD(i::text, 6), '1', '1', 1, 10, 10, 0, 0, '01T1800', 'N', 0, 0, 2, 2,
       ven.dathor
  FROM kv_ven ven, generate_series(1, 3) i WHERE ven.codfil = '002';
INSERT INTO kv_ope (codfil, numecf, trn_id, vlrope, datope, filusu, codusu)
SELECT codfil, numecf, trn_id, 30, dathor, '002', '000001' FROM kv_lid WHERE codfil = '002';
)";

// Carries the date style and search path as connection options, so a new session starts with them
// and the floor spends no extra round trip on SET.
std::string gInfoR;

// One session of block R's floor: each statement prepared on its first use with the parameter types the run binds
// (varchar texts, int4 counters), then executed by name, as the run's queries do on their own session.
class TSessaoR {
public:
    // Connecting happens here, inside the timed loop that creates the session. A failed connection
    // shows only through Ok().
    TSessaoR() : c_(PQconnectdb(gInfoR.c_str())) {}
    ~TSessaoR() { PQfinish(c_); }
    // The object owns its connection; a copy would close it twice.
    TSessaoR(const TSessaoR&) = delete;
    TSessaoR& operator=(const TSessaoR&) = delete;
    bool Ok() const { return PQstatus(c_) == CONNECTION_OK; }

    // pTipos: 'v' varchar, 'i' int4, one per value.
    PGresult* Executa(const std::string& pSql, const char* pTipos, std::initializer_list<std::string> pValores) {
        // Statements are found by their full text. The types given at the first use stay in force,
        // so later calls with the same text have their pTipos ignored.
        auto it = nomes_.find(pSql);
        if (it == nomes_.end()) {
            std::vector<Oid> tipos;
            // Any letter other than 'i' is bound as varchar.
            for (const char* t = pTipos; *t; ++t)
                tipos.push_back(*t == 'i' ? 23 : 1043);
            // The map only grows, so its size gives a fresh name each time: r0, r1, r2.
            const std::string nome = "r" + std::to_string(nomes_.size());
            PQclear(PQprepare(c_, nome.c_str(), pSql.c_str(), static_cast<int>(tipos.size()), tipos.data()));
            it = nomes_.emplace(pSql, nome).first;
        }
        // Holds pointers into the caller's strings without copying them. The initializer list
        // lives until the call returns, which is long enough. Integers also travel as text and the
        // server converts them to the prepared type.
        std::vector<const char*> v;
        for (const std::string& s : pValores)
            v.push_back(s.c_str());
        // The caller owns the result and has to PQclear it.
        return PQexecPrepared(c_, it->second.c_str(), static_cast<int>(v.size()), v.data(), nullptr, nullptr, 0);
    }
    // For statements run once in a session: nothing is prepared by name or remembered, and the
    // server infers the parameter types. The caller clears the result here too.
    PGresult* Direto(const std::string& pSql, std::initializer_list<std::string> pValores) {
        std::vector<const char*> v;
        for (const std::string& s : pValores)
            v.push_back(s.c_str());
        return PQexecParams(c_, pSql.c_str(), static_cast<int>(v.size()), nullptr, v.data(), nullptr, nullptr, 0);
    }

private:
    PGconn* c_;
    // Statement text to prepared name. Prepared names belong to one server session, so the map
    // lives and dies with the connection.
    std::map<std::string, std::string> nomes_;
};

// Block R's statements with the same parameters through raw prepared libpq, the rows left unread: the period's
// start read on a session of its own, then the printers on a new session and every view query prepared once on it.
void BlocoRRaw(benchmark::State& state) {
    // Built once outside the loop; its unchanged text is the key under which Executa finds the
    // prepared statement for each coupon.
    const std::string r07 = "SELECT * FROM TV_MOVECF_R07 WHERE CODFIL = $1 AND NUMECF = $2 AND CONCOO = $3"
                            " AND CONCCF = $4 AND CODSER IN ('CF', '--') AND (VLROPE > 0 OR (VLROPE < 0 AND"
                            " TIPOPE IN ('LAN_REFSAN', 'GRAVASLDCC', 'VEN'))) AND (CONCCF IS NOT NULL OR CONGNF IS"
                            " NOT NULL) ORDER BY CODFIL, NUMECF, CONCOO, CONCCF, CONGNF, MEIO_PAGAMENTO";
    for (auto _ : state) {
        {
            // The inner block closes this session before the next one opens.
            TSessaoR cfg;
            PQclear(cfg.Direto("SELECT DATPAF FROM KV_CFG", {}));
        }
        // A new session in each iteration means the statements are prepared again each time, so
        // that cost is part of the floor.
        TSessaoR s;
        if (!s.Ok()) {
            // SkipWithError only marks the run as failed; the loop still has to be left by break.
            state.SkipWithError("raw connection failed");
            break;
        }
        // The printer list is fetched for its cost alone. The statements below name printer 001
        // directly, the only one CadastroR creates for this branch.
        PQclear(s.Direto("SELECT ECF.FILECF, ECF.NUMECF FROM TD_ECF ECF WHERE ECF.FILECF = $1 AND EXISTS (SELECT 1"
                         " FROM TR_ECF RZ WHERE RZ.CODFIL = ECF.FILECF AND RZ.NUMECF = ECF.NUMECF)",
                         {"002"}));
        PQclear(s.Executa("SELECT * FROM TV_MOVECF_R01 WHERE FILECF = $1 AND NUMECF = $2 ORDER BY FILECF, NUMECF", "vv",
                          {"002", "001"}));
        PGresult* rz = s.Executa("SELECT * FROM TV_MOVECF_R02 WHERE CODFIL = $1 AND NUMECF = $2 AND " + gPeriodoR +
                                     " ORDER BY CODFIL, NUMECF, CNT_RZ",
                                 "vv", {"002", "001"});
        // One R03 query for each closing returned, with the statement prepared in the first round
        // and only executed in the later ones.
        for (int i = 0; i < PQntuples(rz); ++i)
            PQclear(s.Executa("SELECT * FROM TV_MOVECF_R03 WHERE CODFIL = $1 AND NUMECF = $2 AND CNT_RZ = $3"
                              " ORDER BY CODFIL, NUMECF, CNT_RZ, TOTALI",
                              "vvi", {"002", "001", S(rz, i, PQfnumber(rz, "cnt_rz"))}));
        PQclear(rz);
        PGresult* cupons = s.Executa("SELECT * FROM TV_MOVECF_R04 WHERE CODFIL = $1 AND NUMECF = $2 AND " + gPeriodoR +
                                         " ORDER BY CODFIL, NUMECF, LID_CONCOO",
                                     "vv", {"002", "001"});
        // Column numbers are looked up once, ahead of the loop over the coupons.
        const int sequen = PQfnumber(cupons, "sequen"), concoo = PQfnumber(cupons, "concoo"),
                  numnot = PQfnumber(cupons, "numnot");
        // Two executions for each coupon, so 2000 coupons make 4000 round trips, far more than the
        // rest of the iteration.
        for (int i = 0; i < PQntuples(cupons); ++i) {
            PQclear(s.Executa("SELECT * FROM TV_MOVECF_R05 WHERE CODFIL = $1 AND SEQUEN = $2"
                              " ORDER BY CODFIL, NUMECF, NUMNOT, NUMITE",
                              "vv", {"002", S(cupons, i, sequen)}));
            // The note number is passed as CONCCF because CadastroR stores conccf in numnot. Both
            // counters go in as int4, hence "vvii".
            PQclear(s.Executa(r07, "vvii", {"002", "001", S(cupons, i, concoo), S(cupons, i, numnot)}));
        }
        benchmark::DoNotOptimize(PQntuples(cupons));
        PQclear(cupons);
        PQclear(s.Executa("SELECT * FROM TV_MOVECF_R06 WHERE CODFIL = $1 AND NUMECF = $2 AND " + gPeriodoR +
                              " ORDER BY CODFIL, NUMECF, LID_CONCOO",
                          "vv", {"002", "001"}));
    }
}

// Times the whole PAF_R call against the statements replayed in BlocoRRaw. The generator is shared
// between iterations and built outside the timing.
void BlocoR(benchmark::State& state) {
    for (auto _ : state) {
        auto w = gGeradorR->PAF_R();
        benchmark::DoNotOptimize(w->RegistroR01().Count());
    }
}

// The function names become the benchmark names that main passes to Ratio, so renaming a function
// means changing those strings too.
BENCHMARK(BlocoARaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BlocoA)->Unit(benchmark::kMillisecond);
BENCHMARK(BlocoRRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BlocoR)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Works on the raw arguments, so it comes before Initialize, which consumes the benchmark
    // flags.
    korvel::test::InterleaveRepetitions(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Declared ahead of the connections and generators below, so it is destroyed after them.
    korvel::test::DaoTestDatabase d;
    // The order matters: Cadastro copies kv_lid as a whole into kv_ope, so with CadastroR first it
    // would also add branch 002's rows, and with other amounts.
    d.Exec(Cadastro);
    d.Exec(CadastroR);
    // Signing follows both scripts, so the rows of both branches are covered in one pass over each
    // table. A signed table added to the scripts needs its name here.
    for (const char* t : {"TD_FIL", "KV_CLI", "TD_MED", "KV_PRO", "KV_GRA", "TD_ECF", "TR_ECF", "KV_ECF", "KV_LID",
                          "KV_VEN", "KV_IVE", "KV_OPE"})
        d.Exec("SELECT assina_linhas_demo('" + std::string(t) + "', 'ASSINA', '" + CamposAssinados(t) + "')");
    // Refreshes the planner's statistics after the bulk load, so that the plans do not depend on
    // when autovacuum gets to the tables.
    d.Exec("ANALYZE");
    // Block P is prepared only when the A2 count is right, because || stops at the first true
    // condition.
    if (d.Inteiro("SELECT COUNT(*) FROM TV_REGISTROSFISCORA_A2 WHERE CODFIL = '001'") != kOperacoes ||
        !blocop::Prepara(d))
        return 1;
    // Both generators receive this connection as a plain pointer, so it is declared first and
    // outlives them.
    auto con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
    TRegistrosFiscora gerador(con.get(), "/tmp/", "bench.txt", "001", "01/01/2025", "31/01/2025", "001",
                              "11222333000181", "", "", "SOFTWARE", "APP", "1.0", "MD5", "0206");
    gGerador = &gerador;
    TRegistrosFiscora geradorR(con.get(), "/tmp/", "bench.txt", "002", "01/01/2025", "31/01/2025", "001",
                               "11222333000181", "", "", "SOFTWARE", "APP", "1.0", "MD5", "0206");
    gGeradorR = &geradorR;
    // These dates must match the period given to the constructors above; otherwise the floor would
    // read other rows than the generator.
    gPeriodoR = geradorR.PeriodoPAF("DATFIS", EncodeDate(2025, 1, 1), EncodeDate(2025, 1, 31));
    // A full untimed run of block R. A different coupon count would make the ratio compare unequal
    // work, so the program stops here.
    if (const int n = geradorR.PAF_R()->RegistroR01().Items(0).RegistroR04().Count(); n != kCupons) {
        std::fprintf(stderr, "block R: %d coupons, not %d\n", n, kCupons);
        return 1;
    }
    // Assembled after the generator exists, since PeriodoPAF supplies the condition. The branch
    // stays as $1 and is bound in BlocoARaw.
    gSql = "SELECT * FROM TV_REGISTROSFISCORA_A2 WHERE CODFIL = $1 AND " +
           gerador.PeriodoPAF("DATFIS", EncodeDate(2025, 1, 1), EncodeDate(2025, 1, 31)) +
           " ORDER BY DATOPE, TIPDOC, CODSER, TIPOPE, MEIO_PAGAMENTO";
    gInfoR = d.db.ConnInfo() + " options='-c datestyle=ISO -c search_path=public,dialeto,oracle,pg_catalog'";
    // One session stays open for the whole of block A's floor, unlike block R, whose floor
    // connects anew in each iteration.
    gRaw = PQconnectdb(d.db.ConnInfo().c_str());
    if (PQstatus(gRaw) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(gRaw));
        return 1;
    }
    // The same schema order that gInfoR sets through its connection options.
    PQclear(PQexec(gRaw, "SET search_path = public, dialeto, oracle, pg_catalog"));
    // Handed over before the benchmarks run; gRaw then has to stay open until they have finished.
    blocop::Usa(&gerador, gRaw);

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A negative ratio prints nothing. With a floor of 100 ms and a run of 150 ms the line shows
    // 1.500 and ok. Going over the limit changes only the printed word; the exit status stays 0.
    if (const double r = reporter.Ratio("BlocoA", "BlocoARaw"); r >= 0)
        std::printf("BlocoA %.3f x floor (limit 2.00) %s\n", r, r <= 2.0 ? "ok" : "OVER");
    blocop::Relata(reporter);
    if (const double r = reporter.Ratio("BlocoR", "BlocoRRaw"); r >= 0)
        std::printf("BlocoR %.3f x floor (limit 3.00) %s\n", r, r <= 3.0 ? "ok" : "OVER");
    PQfinish(gRaw);
    benchmark::Shutdown();
    return 0;
}
