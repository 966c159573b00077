-- Demo rows of the stock balance screen (db/89_estoque_consultas.sql) over those of the balance by grade and of
-- the movements (loaded before). Not loaded into the test template: the tests call the function themselves.

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_saldo_estoque();
\endif
