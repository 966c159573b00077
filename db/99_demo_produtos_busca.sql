-- Demo rows of the product finders (db/88_produtos_busca.sql).
-- Not loaded into the test template: the tests that want them call carrega_demo_produtos_busca() themselves.

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_produtos_busca();
\endif
