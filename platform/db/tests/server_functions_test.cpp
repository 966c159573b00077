/*
 * Calls every function that the catalogue query returns through two connections to one test
 * database, libpq and ODBC, and expects the same answer text from both. FuncoesDoCatalogo reads
 * names, argument modes and types from the server, so a function added to the schema is tested
 * with no change here. TipoDe and Valor turn a server type into a parameter type and a sample
 * value. Chama builds the call from them, runs it in a transaction that it rolls back, and writes
 * the outputs or the refusal as one string for the test to compare.
 */
#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/db/TDbStoredProc.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The back office's server functions the programs call: the catalogue of public, as db/README.md lists it
// (no trigger functions, demo loaders, aggregates or extension members).
struct TFuncao {
    std::string Nome;
    std::string Retorno;
    bool Conjunto = false;
    // Per argument: its mode (i, o, b, t) and type.
    std::vector<char> Modos;
    // Runs parallel to Modos, one entry per argument; Chama reads both with the same index.
    std::vector<std::string> Tipos;
    // May be shorter than Tipos, or hold empty names; Chama then makes a name from the position.
    std::vector<std::string> Nomes;
};

// An empty part in the middle is kept but one at the end is lost: "a||b" gives three parts, "a|"
// gives one. Names can therefore come out shorter than types, which Chama allows for.
std::vector<std::string> Partes(const std::string& s) {
    std::vector<std::string> out;
    if (s.empty())
        return out;
    std::stringstream in(s);
    std::string item;
    while (std::getline(in, item, '|'))
        out.push_back(item);
    return out;
}

std::vector<TFuncao> FuncoesDoCatalogo(TDbConnection& conn) {
    TDbQuery q(&conn);
    q.SQL().Add(
        "SELECT upper(p.proname) AS NOME, format_type(p.prorettype, NULL) AS RETORNO, p.proretset AS CONJUNTO,");
    // The catalogue leaves proargmodes null when all arguments are plain inputs, so an 'i' is
    // filled in for each of them.
    q.SQL().Add(
        "  array_to_string(COALESCE(p.proargmodes, array_fill('i'::\"char\", ARRAY[p.pronargs])), '|') AS MODOS,");
    // proallargtypes is null in that same case, and proargtypes lists the inputs instead. The
    // ordinality keeps the types in argument order, in step with the modes.
    q.SQL().Add("  array_to_string(ARRAY(SELECT format_type(t, NULL) FROM unnest(COALESCE(p.proallargtypes,");
    q.SQL().Add("    p.proargtypes::oid[])) WITH ORDINALITY u(t, n) ORDER BY n), '|') AS TIPOS,");
    q.SQL().Add("  array_to_string(p.proargnames, '|') AS NOMES");
    q.SQL().Add("  FROM pg_proc p JOIN pg_namespace s ON s.oid = p.pronamespace");
    q.SQL().Add(" WHERE s.nspname = 'public' AND p.prokind = 'f' AND p.prorettype <> 'trigger'::regtype");
    q.SQL().Add("   AND p.proname NOT LIKE 'carrega\\_demo%'");
    q.SQL().Add("   AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.classid = 'pg_proc'::regclass");
    q.SQL().Add("                   AND d.objid = p.oid AND d.deptype = 'e')");
    // Overloads share a name, so the type list (column 5) gives them a fixed order.
    q.SQL().Add(" ORDER BY 1, 5");
    q.Open();
    std::vector<TFuncao> out;
    for (; !q.Eof(); q.Next()) {
        TFuncao f;
        f.Nome = q.FieldByName("NOME").AsString();
        f.Retorno = q.FieldByName("RETORNO").AsString();
        f.Conjunto = q.FieldByName("CONJUNTO").AsBoolean();
        for (const std::string& m : Partes(q.FieldByName("MODOS").AsString()))
            f.Modos.push_back(m.empty() ? 'i' : m[0]);
        f.Tipos = Partes(q.FieldByName("TIPOS").AsString());
        f.Nomes = Partes(q.FieldByName("NOMES").AsString());
        out.push_back(std::move(f));
    }
    return out;
}

// The parameter type of a server type and a value that each function takes of it.
TFieldType TipoDe(const std::string& t) {
    if (t == "integer" || t == "smallint")
        return ftInteger;
    if (t == "bigint")
        return ftLargeint;
    if (t == "numeric" || t == "double precision" || t == "real")
        return ftBCD;
    if (t == "boolean")
        return ftBoolean;
    if (t == "date")
        return ftDate;
    // The server spells the type out as "timestamp without time zone" or "timestamp with time
    // zone", so only the start is compared.
    if (t.rfind("timestamp", 0) == 0)
        return ftDateTime;
    return ftString;
}

void Valor(TDbParam& p, const std::string& t) {
    switch (TipoDe(t)) {
    case ftInteger:
    case ftLargeint:
        p.SetAsInteger(1);
        break;
    case ftBCD:
        p.SetAsString("2.5");
        break;
    case ftBoolean:
        p.SetAsBoolean(true);
        break;
    case ftDate:
        p.SetAsString("2026-03-31");
        break;
    case ftDateTime:
        p.SetAsString("2026-03-31 10:20:30");
        break;
    default:
        p.SetAsString(t == "character" ? "T" : "001");
        break;
    }
    // Set after the value, so the mapped type stands even where the sample was given as text, such
    // as "2.5" for ftBCD.
    p.SetDataType(TipoDe(t));
}

// What one call answered: each output parameter as "NAME=value" (or NAME null), or the server's refusal.
std::string Chama(TDbConnection& conn, const TFuncao& f) {
    TDbStoredProc sp(&conn);
    sp.SetStoredProcName(f.Nome);
    // With any output argument the answer comes back in the parameters, and no Result is created.
    // Modes i, i returning integer give Result first and then two inputs; modes i, o give just
    // those two parameters.
    const bool porParametros = std::count_if(f.Modos.begin(), f.Modos.end(), [](char m) { return m != 'i'; }) > 0;
    if (!porParametros && f.Retorno != "void")
        sp.Params().CreateParam(TipoDe(f.Retorno), "Result", ptResult);
    for (size_t i = 0; i < f.Tipos.size(); ++i) {
        const char m = f.Modos[i];
        const std::string nome = i < f.Nomes.size() && !f.Nomes[i].empty() ? f.Nomes[i] : "P" + std::to_string(i + 1);
        const TParamType d = m == 'i' ? ptInput : m == 'b' ? ptInputOutput : ptOutput;
        TDbParam& p = sp.Params().CreateParam(TipoDe(f.Tipos[i]), nome, d);
        if (d != ptOutput)
            Valor(p, f.Tipos[i]);
    }
    std::string out;
    // Rolled back after an answer and after a refusal alike, so rows written by one call are
    // neither seen nor waited for by the same call on the other connection.
    conn.StartTransaction();
    try {
        sp.ExecProc();
        for (int i = 0; i < sp.Params().Count(); ++i) {
            const TDbParam& p = sp.Params()[i];
            if (p.ParamType() != ptInput)
                out += p.Name() + (p.IsNull() ? " null; " : "=" + p.AsString() + "; ");
        }
    } catch (const EDbError& e) {
        // Replaces whatever was gathered; the test knows a refusal by the leading "erro".
        out = "erro " + e.SqlState() + ": " + e.Message();
    }
    conn.Rollback();
    return out;
}

TEST(ServerFunctions, EachOneAnswersAlikeThroughLibpqAndThroughTheOdbcCallEscape) {
    korvel::test::PgTestDatabase db;
    TDbConnection pq, odbc;
    for (TDbConnection* c : {&pq, &odbc}) {
        c->SetServer(db.Host());
        c->SetPort(std::stoi(db.Port()));
        c->SetUsername(db.User());
        c->SetDatabase(db.Name());
    }
    korvel::test::UseTestOdbcDrivers();
    odbc.SpecificOptions().SetValue("transport", "odbc");
    odbc.SpecificOptions().SetValue("odbc_driver", korvel::test::TestOdbcDriver());
    pq.Open();
    odbc.Open();
    // Without this check a connection that ignored the transport option would compare libpq with
    // itself and pass.
    ASSERT_EQ(odbc.Driver()->SessionKind(), TDbSessionKind::PostgreSQLOdbc);

    // Their answers depend on the moment or the session by nature: only whether they answered is compared.
    const std::set<std::string> doMomento{"AGORA", "CONECTAUID"};
    const std::vector<TFuncao> funcoes = FuncoesDoCatalogo(pq);
    // A catalogue query that found almost nothing would otherwise leave the loop with nothing to
    // compare.
    ASSERT_GT(funcoes.size(), 50u);
    int responderam = 0;
    for (const TFuncao& f : funcoes) {
        const std::string a = Chama(pq, f), b = Chama(odbc, f);
        // Only the libpq answers are counted. With 60 functions the limit below is 45, so at least
        // 46 must answer.
        if (a.rfind("erro", 0) != 0)
            ++responderam;
        if (doMomento.count(f.Nome))
            EXPECT_EQ(a.rfind("erro", 0), b.rfind("erro", 0)) << f.Nome << ": " << a << " / " << b;
        else
            EXPECT_EQ(a, b) << f.Nome;
    }
    // Most of them take the sample values; a refusal is compared too, but it must not be the rule.
    EXPECT_GT(responderam, static_cast<int>(funcoes.size()) * 3 / 4);
}

} // namespace
