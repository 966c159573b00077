-- Demo documents of the issued-document search and maintenance (db/89_notas_manutencao.sql).
-- Not loaded into the test template: the tests that want them call carrega_demo_notas_manutencao() themselves.

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_notas_manutencao();
\endif
