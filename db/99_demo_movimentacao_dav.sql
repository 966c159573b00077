-- Demo rows of the DAV movement screen and the online-shop sales control (db/89_movimentacao_dav.sql).
-- Not loaded into the test template: the tests that want them call carrega_demo_movimentacao_dav() themselves.

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_movimentacao_dav();
\endif
