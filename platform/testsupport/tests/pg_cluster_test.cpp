/*
 * Checks through libpq that a PgTestDatabase accepts connections and queries, that two of them
 * share neither name nor tables, and that the Empty template starts without relations of its own
 * and in UTF8.
 */
#include "platform/testsupport/PgTestDatabase.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

using korvel::test::PgTestDatabase;

TEST(PgCluster, FreshDatabaseAnswersSelectOne) {
    PgTestDatabase db;
    PGconn* conn = PQconnectdb(db.ConnInfo().c_str());
    // PQconnectdb returns an object even when the connection fails, so the status tells, and the
    // object holds the error text.
    ASSERT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
    PGresult* res = PQexec(conn, "select 1");
    ASSERT_EQ(PQresultStatus(res), PGRES_TUPLES_OK) << PQresultErrorMessage(res);
    EXPECT_STREQ(PQgetvalue(res, 0, 0), "1");
    PQclear(res);
    PQfinish(conn);
}

TEST(PgCluster, DatabasesAreIndependent) {
    PgTestDatabase a;
    PgTestDatabase b;
    EXPECT_NE(a.Name(), b.Name());
    PGconn* ca = PQconnectdb(a.ConnInfo().c_str());
    ASSERT_EQ(PQstatus(ca), CONNECTION_OK);
    PQclear(PQexec(ca, "create table only_in_a (x int)"));
    PQfinish(ca);
    PGconn* cb = PQconnectdb(b.ConnInfo().c_str());
    ASSERT_EQ(PQstatus(cb), CONNECTION_OK);
    // to_regclass gives null for an unknown name instead of an error, so "t" shows that b does not
    // see a's table.
    PGresult* res = PQexec(cb, "select to_regclass('only_in_a') is null");
    EXPECT_STREQ(PQgetvalue(res, 0, 0), "t");
    PQclear(res);
    PQfinish(cb);
}

TEST(PgCluster, EmptyDatabaseHoldsNoBackOfficeSchema) {
    PgTestDatabase db(korvel::test::PgTestTemplate::Empty);
    PGconn* conn = PQconnectdb(db.ConnInfo().c_str());
    ASSERT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
    // Joins two results in one text: the number of relations outside the system schemas, indexes,
    // views and sequences included, and the encoding's name.
    PGresult* res =
        PQexec(conn, "select (select count(*) from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                     "where n.nspname not in ('pg_catalog', 'information_schema', 'pg_toast')) || '/' || "
                     "pg_encoding_to_char(encoding) from pg_database where datname = current_database()");
    ASSERT_EQ(PQresultStatus(res), PGRES_TUPLES_OK) << PQresultErrorMessage(res);
    EXPECT_STREQ(PQgetvalue(res, 0, 0), "0/UTF8");
    PQclear(res);
    PQfinish(conn);
}
