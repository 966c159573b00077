// ConsultaProdutoServico listing 10 000 changed cells as TProduct records, against its floor: the routine's two
// statements (the branch of the CNPJ, then the listing) through raw libpq (PQexecParams), every column of every row
// read. Server: a fresh database of the test cluster (start one with `scripts/pgcluster start build/ci/pg db`;
// KORVEL_PG_ENV may name its env file). The ratio run / floor is printed at the end with its limit (1.3); the
// repetitions of the two run interleaved in random order and each call of one side follows a call of the other, so
// that both meet the same load (medians are compared).
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/documents/KVUPosControleDAO.h"
#include "fiscal/documents/tests/support/DocumentosTeste.h"
#include "platform/rtl/StrUtils.h"
#include "platform/testsupport/RatioReporter.h"
#include "shared/domain/KVUProduct.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Must equal the upper bound of generate_series in Cadastra: both sides compare their count with
// it and skip the run with an error when it differs.
constexpr int Celulas = 10000;
// The same window as the two dates ConsultaUmaVez encodes, here as text for libpq. Cadastra stamps
// its products 2026-03-15 10:00:00, inside it, so a change to one of these three places needs the
// others.
constexpr const char* Inicio = "2026-03-01 00:00:00";
constexpr const char* Fim = "2026-03-31 00:00:00";

TPosControleDAO* gDAO = nullptr;
PGconn* gRaw = nullptr;
std::string gSqlRaw;

void Cadastra(korvel::test::DaoTestDatabase& d) {
    // One product per c, and one cell, tax row, price and bar code derived from it, so the listing
    // stays at 10 000 rows. The order matters: kv_gra and kv_iuf select from kv_pro, then kv_pre
    // and kv_ean from kv_gra. For c = 42 the product code is 42 padded with blanks to five
    // characters, the reference REF42 and the bar code 0000000000042. ANALYZE comes last so that
    // the planner has statistics of the filled tables.
    d.Exec(R"(
UPDATE td_fil SET cgcfil = '11222333000181', red_cf = 'T', venpis = 1.65, vencof = 7.6, regesp = 0 WHERE codfil = '001';
UPDATE kv_cfg SET filpre = '001', codpre = 1, regra_codfis = 1, atu_em = '2026-01-01';
INSERT INTO td_nat (codtab, nature, natden) VALUES (5, 'Venda', 5102);
INSERT INTO kv_atu (desatu, atu_em) VALUES ('CONFIGURACAO', '2026-01-01');
INSERT INTO td_div (codtab, nomdiv) VALUES (1, 'Cor');
INSERT INTO kv_div (coddiv, codite, nomite) VALUES (1, '1', 'Azul');
INSERT INTO td_sub (codtab, nomsub) VALUES (1, 'Tamanho');
INSERT INTO kv_sub (codsub, codite, nomite, fatcon) VALUES (1, '1', 'M', 1);
INSERT INTO td_dep (codtab, desdep, codpos_ddep) VALUES (3, 'Tintas', 'G3');
INSERT INTO td_med (codtab, unimed, desmed, codpos_dmed) VALUES (1, 'UN', 'Unidade', 'U1');
INSERT INTO td_icm (codtab, resicm) VALUES (1, 18);
INSERT INTO td_ire (codtab, icmsre, aplcon) VALUES (1, 33.33, 'D');
INSERT INTO td_ean (codtab, desean) VALUES (1, 'Venda');
INSERT INTO kv_pro (filmat, codmat, desmat, depart, signat, oripro, iiptpr, codncm, codces, sitpis, sitcof, atu_em)
SELECT '001', lpad(c::text, 5), 'Produto ' || c, '3', 1, 0, 'T', '32091000', '2400100', '01', '01',
       '2026-03-15 10:00:00'
  FROM generate_series(1, 10000) c;
INSERT INTO kv_gra (filmat, codmat, codcor, codtam, sequen, unidad, graati, refpro, codfis)
SELECT filmat, codmat, '1', '1', lpad(trim(codmat), 10), 1, 'T', 'REF' || trim(codmat), 'F' || trim(codmat)
  FROM kv_pro;
INSERT INTO kv_iuf (filmat, codmat, estado, regesp, subtri, resicm, redali, codben_20)
SELECT filmat, codmat, 'SP', 0, (c % 4)::text, 1, 1, 'B20'
  FROM (SELECT filmat, codmat, row_number() OVER () AS c FROM kv_pro) p;
INSERT INTO kv_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov)
SELECT '001', 1, filmat, codmat, codcor, codtam, 12.5 FROM kv_gra;
INSERT INTO kv_ean (codean, filmat, codmat, codcor, codtam, usoean)
SELECT lpad(trim(codmat), 13, '0'), filmat, codmat, codcor, codtam, 1 FROM kv_gra;
ANALYZE;
)");
}

bool ListaUmaVez(benchmark::State& state) {
    const char* cnpj[] = {"11222333000181"};
    // With no parameter types given, the server infers the type of $1 from the column it is
    // compared with.
    PGresult* f =
        PQexecParams(gRaw, "SELECT CODFIL FROM TD_FIL WHERE CGCFIL = $1", 1, nullptr, cnpj, nullptr, nullptr, 0);
    const bool achou = PQresultStatus(f) == PGRES_TUPLES_OK && PQntuples(f) == 1;
    // Copied into a string because PQclear frees the memory PQgetvalue points to, and the listing
    // still needs the branch.
    const std::string filial = achou ? PQgetvalue(f, 0, 0) : "";
    PQclear(f);
    if (!achou) {
        state.SkipWithError("branch not found");
        return false;
    }
    // The order follows the numbers main puts into gSqlRaw: $1 branch, $2 start, $3 end.
    const char* valores[] = {filial.c_str(), Inicio, Fim};
    PGresult* r = PQexecParams(gRaw, gSqlRaw.c_str(), 3, nullptr, valores, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        state.SkipWithError(PQresultErrorMessage(r));
        PQclear(r);
        return false;
    }
    size_t bytes = 0;
    // Each value is copied into a string of its own, so the floor also pays for taking the text
    // out of the result. A NULL counts as zero bytes.
    for (int i = 0; i < PQntuples(r); ++i)
        for (int j = 0; j < PQnfields(r); ++j)
            bytes += std::string(PQgetvalue(r, i, j), PQgetlength(r, i, j)).size();
    benchmark::DoNotOptimize(bytes);
    // Taken before PQclear, since the row count belongs to the result.
    const bool ok = PQntuples(r) == Celulas;
    if (!ok)
        state.SkipWithError("unexpected row count");
    PQclear(r);
    return ok;
}

bool ConsultaUmaVez(benchmark::State& state) {
    const TDateTime inicio = EncodeDateTime(2026, 3, 1, 0, 0, 0, 0);
    const TDateTime fim = EncodeDateTime(2026, 3, 31, 0, 0, 0, 0);
    try {
        auto lista = gDAO->ConsultaProdutoServico("11222333000181", inicio, fim);
        // A short list would take less time and flatter the ratio, so a wrong count ends the run
        // as an error.
        if (lista->Count() != Celulas) {
            state.SkipWithError("unexpected product count");
            return false;
        }
        benchmark::DoNotOptimize(lista);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return false;
    }
    return true;
}

// Each side runs the other, untimed, before each timed call of its own, so that both meet the same load.
void ListaRaw(benchmark::State& state) {
    korvel::test::RunPaired(
        state, [&] { return ListaUmaVez(state); }, [&] { return ConsultaUmaVez(state); });
}

void ConsultaProdutoServico(benchmark::State& state) {
    korvel::test::RunPaired(
        state, [&] { return ConsultaUmaVez(state); }, [&] { return ListaUmaVez(state); });
}

} // namespace

// With manual time the library reports the time the body hands it and not that of the whole loop,
// which keeps the untimed partner calls out of the figure.
BENCHMARK(ListaRaw)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ConsultaProdutoServico)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    korvel::test::InterleaveRepetitions(argc, argv);
    benchmark::Initialize(&argc, argv);
    korvel::test::PreparaAmbienteDocumentos();
    korvel::test::DaoTestDatabase d;
    korvel::test::CadastroDocumentos(d);
    // Runs after CadastroDocumentos because it updates branch 001 and the settings row; an UPDATE
    // that finds no row changes nothing and raises no error.
    Cadastra(d);
    auto con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
    auto dao = TFabricaLojaneDAO::NewPosControleDAO(con.get());
    gDAO = dao.get();
    // The text comes from the DAO itself, so the floor follows a change of the query. A new named
    // parameter there needs its own replacement below and a value in ListaUmaVez.
    gSqlRaw = TPosControleDAO::SqlConsultaProdutoServico(1);
    gSqlRaw = StringReplace(gSqlRaw, ":CODFIL", "$1", rfReplaceAll);
    // The cast gives the server the type, as ListaUmaVez sends these values as untyped text.
    // Replacing every occurrence lets a repeated name share one number.
    gSqlRaw = StringReplace(gSqlRaw, ":DATULTATU", "$2::timestamp", rfReplaceAll);
    gSqlRaw = StringReplace(gSqlRaw, ":DATFIM", "$3::timestamp", rfReplaceAll);
    gRaw = PQconnectdb(d.db.ConnInfo().c_str());
    if (PQstatus(gRaw) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(gRaw));
        return 1;
    }
    // The listing names its tables without a schema, so the raw session needs this path. Naming
    // pg_catalog last lets the schemas before it win over built-in names; left out, it would be
    // searched first.
    PQclear(PQexec(gRaw, "SET search_path = public, dialeto, oracle, pg_catalog"));

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A negative ratio prints nothing. Going over the limit changes only the printed word, not the
    // exit code.
    if (const double r = reporter.Ratio("ConsultaProdutoServico", "ListaRaw"); r >= 0)
        std::printf("ConsultaProdutoServico %.3f x floor (limit 1.30) %s\n", r, r <= 1.3 ? "ok" : "OVER");
    PQfinish(gRaw);
    // The DAO was made from the connection, so it goes first. gDAO dangles from here on, and no
    // benchmark may run after this point.
    dao.reset();
    con.reset();
    korvel::test::LiberaAmbienteDocumentos();
    benchmark::Shutdown();
    return 0;
}
