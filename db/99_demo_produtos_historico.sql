-- Demo rows of the product history (db/89_historico_produto.sql) over the product finders' rows (loaded before).
-- Not loaded into the test template: the tests that want them call the function themselves.

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_historico_produto();
\endif
