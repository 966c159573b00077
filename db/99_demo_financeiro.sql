-- Demo rows of the financial update (db/89_financeiro.sql), after the sale of carrega_demo_dav_clientes().
-- Not loaded into the test template: the tests that want them call carrega_demo_financeiro() themselves.

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_financeiro();
\endif
