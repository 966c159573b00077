-- Demo rows of the purchase simulation (db/62_simulacao_compra.sql), after the other demo data.
-- Not loaded into the test template: the tests that want them call carrega_demo_simulacao_compra() themselves.

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_simulacao_compra();
\endif
