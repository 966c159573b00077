-- Demo rows of the goods separation of a DAV (db/86_dav_separacao.sql), after the DAV area's demo rows.
-- Not loaded into the test template: the tests that want them call carrega_demo_separacao() themselves.

SELECT current_database() <> 'korvel_template' AS carrega_demo \gset
\if :carrega_demo
SET search_path = public, dialeto, oracle, pg_catalog;
SELECT carrega_demo_separacao();
\endif
