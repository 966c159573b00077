-- Demo rows of the customer history (db/89_historico_parceiro.sql).
-- Not loaded into the test template: the tests that want them call carrega_demo_historico_parceiro() themselves.

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_historico_parceiro();
\endif
