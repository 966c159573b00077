-- Demo rows of the complementary-product suggestions of the DAV (rules in KV_CXG, db/84_dav_gravacao.sql).

SET search_path = public, dialeto, oracle, pg_catalog;

