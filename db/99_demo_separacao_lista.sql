-- Demo rows of the separation list (db/89_separacao_lista.sql), after the goods separation's demo rows.
-- Not loaded into the test template: the tests that want them call carrega_demo_separacao_lista() themselves.

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_separacao_lista();
\endif
