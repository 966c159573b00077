// LoadListOrcamento of one day of 2 000 signed DAVs (two items and two change rows each, one goods and one
// service product) with items and change log, against its floor: the same three statements through raw libpq
// (the list through PQexecParams, then the items and the change log of each DAV, prepared once) plus one MD5
// (OpenSSL EVP) of the text of every signed row the checks read. Server: a fresh database of the test cluster (start
// one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its env file). The ratio run / floor is
// printed at the end with its limit (2.0); on a busy machine use --benchmark_repetitions=5 (medians).
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/dataaccess/KVUOrcamentoDAO.h"
#include "fiscal/dataaccess/signatures/KVUAssinaturaTabela.h"
#include "fiscal/dataaccess/tests/support/DavAssinados.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/testsupport/RatioReporter.h"
#include "shared/dao/tests/support/DaoTestDatabase.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <openssl/evp.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Must equal the generate_series(1, 2000) of kv_orc in Cadastro: both benchmarks stop with an
// error when the list has another length.
constexpr int kDavs = 2000;

// Both are set by main before the benchmarks run. The DAO stays owned by main's unique_ptr; the
// raw connection is closed there with PQfinish.
TOrcamentoDAO* gDAO = nullptr;
PGconn* gRaw = nullptr;
std::string gSqlLista, gSqlItens, gSqlAlteracoes;

// The statement texts as the DAO writes them, with the DAO's names turned into positional parameters.
class TTextos : public TOrcamentoDAO {
public:
    // A name becomes the number of its place in the list, at each occurrence: {":DATINI",
    // ":DATFIM"} gives $1 and $2. Values must later be passed in that same order. A name that is
    // the beginning of another must come after the longer one, or it would replace part of it.
    static std::string Posicional(std::string pTexto, std::initializer_list<const char*> pNomes) {
        int n = 0;
        for (const char* nome : pNomes)
            pTexto = StringReplace(pTexto, nome, "$" + std::to_string(++n), rfReplaceAll);
        return pTexto;
    }
    static std::string Lista() { return Posicional(SqlLoadListOrcamento(false, false), {":DATINI", ":DATFIM"}); }
    // Branch, type and number are numbered 1 to 3 here and in Alteracoes, so one value list in
    // LoadListOrcamentoRaw serves both statements.
    static std::string Itens() {
        return Posicional(SqlCarregaItensOrcamento(true, false), {":CODFIL", ":TIPPED", ":NUMPED"});
    }
    static std::string Alteracoes() {
        return Posicional(SqlCarregaAlteracoesOrcamento(), {":CODFIL", ":TIPPED", ":NUMPED"});
    }
};

// The checked rows of a result: for each alias present, its signed columns and signature.
std::vector<std::vector<int>> GruposConferidos(const PGresult* r) {
    // Pairs the alias that prefixes a table's columns in the results with the table whose signed
    // fields are looked up.
    static const std::pair<const char*, const char*> linhas[] = {
        {"ORC", "KV_ORC"},  {"IOR", "KV_IOR"}, {"LIOR", "TL_IOR_PAF"}, {"PRO", "KV_PRO"}, {"GRA", "KV_GRA"},
        {"DMED", "TD_MED"}, {"CFG", "KV_CFG"}, {"IUF", "KV_IUF"},      {"ICM", "TD_ICM"}, {"IMU", "KV_IMU"},
        {"ISS", "TD_ISS"},  {"CLI", "KV_CLI"}, {"DECF", "TD_ECF"}};
    std::vector<std::vector<int>> grupos;
    for (const auto& [alias, tabela] : linhas) {
        // PQfnumber gives -1 for a column the result lacks. An alias without its signature column
        // (for ORC, "orcassina") is skipped, which lets the same table of aliases serve the list,
        // the items and the change log.
        const int assina = PQfnumber(r, LowerCase(std::string(alias) + "ASSINA").c_str());
        if (assina < 0)
            continue;
        std::vector<int> colunas{assina};
        for (const TCampoAssinado& c : TabelaAssinada(tabela)->Campos) {
            // A field not found under its own name falls back on the alias's PEDEM column (for
            // ORC, "orcpedem"). If that is absent too, the field is left out of the digested text.
            int i = PQfnumber(r, LowerCase(std::string(alias) + c.Nome).c_str());
            if (i < 0)
                i = PQfnumber(r, LowerCase(std::string(alias) + "PEDEM").c_str());
            if (i >= 0)
                colunas.push_back(i);
        }
        grupos.push_back(std::move(colunas));
    }
    return grupos;
}

// One MD5 per checked row of each result row.
void Digere(const PGresult* r, EVP_MD_CTX* ctx) {
    // Column positions are the same for all rows of a result, so the lookup by name is done once
    // and its cost stays out of the row loop.
    const auto grupos = GruposConferidos(r);
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    std::string texto;
    for (int linha = 0; linha < PQntuples(r); ++linha)
        for (const auto& colunas : grupos) {
            texto.clear();
            // libpq returns an empty string for a null cell, so nulls add nothing to the text.
            for (int c : colunas)
                texto += PQgetvalue(r, linha, c);
            EVP_DigestInit_ex(ctx, EVP_md5(), nullptr);
            EVP_DigestUpdate(ctx, texto.data(), texto.size());
            EVP_DigestFinal_ex(ctx, md, &len);
            // Keeps the optimizer from discarding a digest that nothing else reads.
            benchmark::DoNotOptimize(md[0]);
        }
}

// Values go as text and their types are left for the server to infer; the final 0 asks for text
// results. The caller must release the result with PQclear.
PGresult* Executa(const std::string& pSql, std::initializer_list<const char*> pValores) {
    std::vector<const char*> v(pValores);
    return PQexecParams(gRaw, pSql.c_str(), static_cast<int>(v.size()), nullptr, v.data(), nullptr, nullptr, 0);
}

// The per-DAV statements prepared once, as the DAO plans them once per connection: without it the floor would
// be the planner's time (a dozen joins) rather than the rows'.
PGresult* ExecutaPreparado(const char* pNome, std::initializer_list<const char*> pValores) {
    // The vector only gathers pointers; the texts belong to the caller and must live until the
    // call returns.
    std::vector<const char*> v(pValores);
    return PQexecPrepared(gRaw, pNome, static_cast<int>(v.size()), v.data(), nullptr, nullptr, 0);
}

void LoadListOrcamentoRaw(benchmark::State& state) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    for (auto _ : state) {
        PGresult* lista = Executa(gSqlLista, {"2026-03-10 00:00:00", "2026-03-10 23:59:59.999"});
        // A short or failed list would make the floor look faster than it is, so the run stops
        // instead of being timed.
        if (PQresultStatus(lista) != PGRES_TUPLES_OK || PQntuples(lista) != kDavs) {
            state.SkipWithError(PQresultErrorMessage(lista));
            PQclear(lista);
            break;
        }
        Digere(lista, ctx);
        const int codfil = PQfnumber(lista, "codfil"), tipped = PQfnumber(lista, "tipped"),
                  numped = PQfnumber(lista, "numped");
        for (int i = 0; i < PQntuples(lista); ++i) {
            // These are the names main gives to PQprepare. With 2000 DAVs, one iteration sends 1 +
            // 2 * 2000 = 4001 statements.
            for (const char* nome : {"itens", "alteracoes"}) {
                PGresult* r = ExecutaPreparado(
                    nome, {PQgetvalue(lista, i, codfil), PQgetvalue(lista, i, tipped), PQgetvalue(lista, i, numped)});
                // Cadastro gives each DAV two items and one change row per item, so both
                // statements must return exactly two rows.
                if (PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) != 2)
                    state.SkipWithError("items or change log missing");
                Digere(r, ctx);
                PQclear(r);
            }
        }
        // Released only after the loop, because the key values passed to the prepared statements
        // point into this result.
        PQclear(lista);
    }
    EVP_MD_CTX_free(ctx);
}

void LoadListOrcamento(benchmark::State& state) {
    for (auto _ : state) {
        // The same day that the raw side writes as 00:00:00 to 23:59:59.999; change both together,
        // along with the dates in Cadastro.
        auto lista = gDAO->LoadListOrcamento("", EncodeDate(2026, 3, 10), EncodeDate(2026, 3, 10),
                                             TEnumTipoPedido::tpDAVNulo, true, true);
        // Besides the count, the first DAV and its second item are sampled: they must have passed
        // the signature check, which also shows that items were loaded.
        if (!lista || lista->Count() != kDavs || !(*lista)[0]->RegistroValido ||
            !(*(*lista)[0]->Itens())[1]->RegistroValido) {
            state.SkipWithError("list incomplete or invalid");
            break;
        }
        benchmark::DoNotOptimize(lista->Count());
    }
}

// Order matters: the items are selected from kv_orc and the change log from kv_ior. DAV n is
// stamped 08:00:00 plus n * 10 seconds, so the last, n = 2000, falls at 13:33:20 and all stay
// within the queried day. Even numbers are type O and odd ones S. Item 1 is product 10, the goods,
// and item 2 is product 20, the service.
constexpr const char* Cadastro = R"(
INSERT INTO td_fil (codfil, ufloja, regesp, codcid, cgcfil) VALUES ('001', 'SP', 0, '3550308', '11222333000181');
INSERT INTO kv_cfg (ckpapredec) VALUES (2);
INSERT INTO kv_cli (filcli, codcli, nomcli, numdoc, ultnom, flgtip) VALUES ('001', '     1', 'Ana Souza', '12345678909', 'Ana', 0);
INSERT INTO td_med (codtab, unimed, medati, desmed) VALUES (1, 'UN', 'T', 'Unidade');
INSERT INTO td_icm (codtab, resicm) VALUES (1, 18);
INSERT INTO td_iss (codtab, resiss) VALUES (1, 5);
INSERT INTO kv_pro (filmat, codmat, desmat, tippro, codfps, arrtru, iiptpr)
     VALUES ('001', '   10', 'Parafuso', 0, '00', 'A', 'T'), ('001', '   20', 'Montagem', 1, '09', 'A', 'P');
INSERT INTO kv_gra (filmat, codmat, codcor, codtam, sequen, refpro, unidad)
     VALUES ('001', '   10', '1', '1', '0000000001', '7891234567895', 1), ('001', '   20', '0', '0', '0000000002', NULL, 1);
INSERT INTO kv_iuf (filmat, codmat, estado, regesp, subtri, resicm)
     VALUES ('001', '   10', 'SP', 0, '0', 1), ('001', '   20', 'SP', 0, '0', 1);
INSERT INTO kv_imu (filmat, codmat, codcid, resiss) VALUES ('001', '   20', '3550308', 1);
INSERT INTO td_ecf (codtab, filecf, numecf, serecf, ecfmfa, ecftip, marecf, modecf, vswecf, dswecf, codori)
     VALUES (1, '001', '001', 'BE0910101000112', 'A', 'ECF-IF', 'MARCA', 'MODELO X', '01.00.00', '2020-01-02', '1');
INSERT INTO kv_orc (codfil, tipped, numped, flgest, numped_paf, ped_em, vlrtot, codemp, cooorc, numecf, filcli, codcli,
                    aprova, aprcli, tipent)
     SELECT '001', CASE WHEN n % 2 = 0 THEN 'O' ELSE 'S' END, lpad(n::text, 8, '0'), 'A', lpad(n::text, 13, '0'),
            TIMESTAMP '2026-03-10 08:00:00' + n * INTERVAL '10 second', 51, 0, n, '001', '001', '     1', 'A', '1', '0'
       FROM generate_series(1, 2000) n;
INSERT INTO kv_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, vlrite, descon, vlrpgt,
                    flgest, numite_paf, cooven, ecfven, datinc)
     SELECT codfil, tipped, numped, i, '001', CASE WHEN i = 1 THEN '   10' ELSE '   20' END,
            CASE WHEN i = 1 THEN '1' ELSE '0' END, CASE WHEN i = 1 THEN '1' ELSE '0' END, 2, 10.5, -1, 21, 'A', i,
            '000123', '001', ped_em
       FROM kv_orc, generate_series(1, 2) i;
INSERT INTO tl_ior_paf (codtab, codfil, tipped, numped, numite, tiplog, indcan, filmat, codmat, codcor, codtam, qtdite,
                        vlrite, descon, vlrpgt, datope, filusu, codusu)
     SELECT row_number() OVER (), codfil, tipped, numped, numite, 'I', 'F', filmat, codmat, codcor, codtam, qtdite,
            vlrite, descon, vlrpgt, datinc, '001', '000001'
       FROM kv_ior;
)";

} // namespace

BENCHMARK(LoadListOrcamentoRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadListOrcamento)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    korvel::test::DaoTestDatabase d;
    d.Exec(Cadastro);
    // Signing comes after all rows are inserted, since the signatures cover their contents, and
    // before any load, since LoadListOrcamento demands valid records.
    korvel::test::AssinaTabelasDav(d.conn);
    // Gives the planner statistics for the freshly filled tables before either side plans its
    // statements.
    d.Exec("ANALYZE");
    auto con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
    auto dao = TFabricaLojaneDAO::NewOrcamento(con.get());
    gDAO = dao.get();
    gSqlLista = TTextos::Lista();
    gSqlItens = TTextos::Itens();
    gSqlAlteracoes = TTextos::Alteracoes();
    // A session of its own, apart from the DAO's, so settings made on one do not reach the other.
    gRaw = PQconnectdb(d.db.ConnInfo().c_str());
    if (PQstatus(gRaw) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(gRaw));
        return 1;
    }
    // Must precede the PQprepare calls: the unqualified names in the DAO's texts are resolved
    // through this path when a statement is prepared.
    PQclear(PQexec(gRaw, "SET search_path = public, dialeto, oracle, pg_catalog"));
    // The results are not examined here; a statement that failed to prepare surfaces in
    // LoadListOrcamentoRaw, where its execution does not return PGRES_TUPLES_OK.
    PQclear(PQprepare(gRaw, "itens", gSqlItens.c_str(), 3, nullptr));
    PQclear(PQprepare(gRaw, "alteracoes", gSqlAlteracoes.c_str(), 3, nullptr));

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A negative ratio prints no line. Going over the limit changes only the printed word, not the
    // exit code.
    if (const double r = reporter.Ratio("LoadListOrcamento", "LoadListOrcamentoRaw"); r >= 0)
        std::printf("LoadListOrcamento %.3f x floor (limit 2.00) %s\n", r, r <= 2.0 ? "ok" : "OVER");
    PQfinish(gRaw);
    // The DAO was built on the connection's raw pointer, so it is released first; the test
    // database object d outlives both.
    dao.reset();
    con.reset();
    benchmark::Shutdown();
    return 0;
}
