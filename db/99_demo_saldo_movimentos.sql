-- Demo rows of the stock queries (db/89_estoque_consultas.sql) over those of the balance by grade (loaded before).
-- Not loaded into the test template: the tests that want them call the functions themselves.

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_estoque_consultas();
\endif
