-- Demo DAVs of the DAV search dialog (db/89_dav_pesquisa.sql).
-- Not loaded into the test template: the tests that want them call carrega_demo_pesquisa_dav() themselves.

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_pesquisa_dav();
\endif
