-- Demo rows of the renegotiation (db/89_renegociacao.sql).
-- Not loaded into the test template: the tests that want them call carrega_demo_renegociacao() themselves.

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_renegociacao();
\endif
